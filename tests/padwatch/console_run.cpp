#include "console_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

using Clock = std::chrono::steady_clock;

// The result points into texts, which must outlive it unchanged; the closing null ends the list
// for execve.
static std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(&t[0]);
    out.push_back(nullptr);
    return out;
}

// The environment of the test with COM_PORT_DIR replaced.
static std::vector<std::string> childEnvironment(const std::string& comPortDir)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // 13 counts the equals sign too, so a variable whose name merely starts with COM_PORT_DIR
        // is kept.
        if (strncmp(*e, "COM_PORT_DIR=", 13) != 0)
            env.push_back(*e);
    }
    env.push_back("COM_PORT_DIR=" + comPortDir);
    return env;
}

ConsoleRun::ConsoleRun(const std::string& program, const Setup& setup)
{
    // An ordinary line-editing terminal, except that line ends are not
    // turned into CR LF, so the output is exactly what the program wrote.
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        return;
    termios t;
    tcgetattr(slave_, &t);
    t.c_oflag &= ~OPOST;
    tcsetattr(slave_, TCSANOW, &t);
    tcgetattr(slave_, &before_);

    int keys[2] = {-1, -1};
    if (setup.pipedKeys && pipe(keys) != 0)
        return;
    int output = -1;
    if (!setup.stdoutPath.empty())
        output = open(setup.stdoutPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    int closedPipe[2] = {-1, -1};
    if (setup.stdoutClosedPipe && pipe2(closedPipe, O_CLOEXEC) == 0) {
        close(closedPipe[0]);  // nobody will ever read it
        output = closedPipe[1];
    }

    // Everything the child needs is prepared before the fork: only
    // async-signal-safe calls may follow it.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), setup.args.begin(), setup.args.end());
    std::vector<std::string> env = childEnvironment(setup.comPortDir);
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    const char* workDir = setup.workDir.c_str();
    const bool noInput = setup.noInput;
    const long fileSizeLimit = setup.fileSizeLimit;

    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        if (setup.pipedKeys)
            close(keys[1]);
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(setup.pipedKeys ? keys[0] : slave_, 0);
        dup2(output >= 0 ? output : slave_, 1);
        dup2(slave_, 2);
        if (noInput)
            close(0);
        if (fileSizeLimit >= 0) {
            // SIGXFSZ keeps its default action: the program itself must
            // turn a write past the limit into a failed write.
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(workDir) != 0)
            _exit(126);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    if (setup.pipedKeys) {
        close(keys[0]);
        keyPipe_ = keys[1];
    }
    if (output >= 0)
        close(output);
}

ConsoleRun::~ConsoleRun()
{
    if (pid_ > 0 && status_ == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    closeKeys();
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
}

// Takes at most one read of 4096 bytes, waiting up to timeoutMs for it; on a timeout output_ stays
// as it was.
void ConsoleRun::drain(int timeoutMs)
{
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0)
        output_.append(buf, size_t(n));
}

std::string ConsoleRun::output()
{
    // Whatever the program wrote before now has reached the terminal.
    for (int i = 0; i < 100; ++i) {
        size_t before = output_.size();
        drain(0);
        if (output_.size() == before)
            break;
    }
    return output_;
}

// Searches everything gathered so far, so text printed before the call matches at once.
bool ConsoleRun::waitOutput(const std::string& text, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline)
            return false;
        drain(10);
    }
    return true;
}

bool ConsoleRun::waitKeyMode(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (modes().c_lflag & (ICANON | ECHO)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Keys sent through master_ pass the terminal's line editing and echo; those sent through the pipe
// bypass both.
void ConsoleRun::type(const std::string& keys)
{
    int fd = keyPipe_ >= 0 ? keyPipe_ : master_;
    if (write(fd, keys.data(), keys.size()) != ssize_t(keys.size()))
        return;
}

void ConsoleRun::closeKeys()
{
    if (keyPipe_ >= 0) {
        close(keyPipe_);
        keyPipe_ = -1;
    }
}

termios ConsoleRun::modes() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

long ConsoleRun::cpuTicks() const
{
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text;
    std::getline(stat, text);
    // Fields after the command name in parentheses: state is the 3rd, utime
    // and stime the 14th and 15th.
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long utime = -1, stime = -1;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

void ConsoleRun::sendSignal(int sig)
{
    if (pid_ > 0 && status_ == -1)
        kill(pid_, sig);
}

// Returns the raw wait status, so exit code 127 comes back as 32512, or -1 on a timeout, after
// which it can be called again.
int ConsoleRun::waitExit(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (status_ == -1 && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (Clock::now() >= deadline)
            return -1;
        // Draining while waiting keeps a talkative child from blocking on a full terminal and
        // never exiting.
        drain(5);
    }
    return status_;
}

TempFolder::TempFolder()
{
    char tmpl[] = "/tmp/padwatch-test-XXXXXX";
    if (mkdtemp(tmpl))
        path_ = tmpl;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }
