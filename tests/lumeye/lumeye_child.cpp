#include "lumeye_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

std::string makeWorkFolder(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in the string itself, so the buffer then holds the real path. An
    // empty string means failure.
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

bool removeWorkFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

extern char** environ;

namespace {

// The program's arguments and environment, made before the fork: the test
// process has other threads (the camera emulator's), so the child may only
// make calls that take no lock, and allocating memory takes one.
struct ExecArguments {
    ExecArguments(const std::vector<std::string>& args, const LumeyeRunOptions& options)
    {
        if (!options.smallDiskFolder.empty()) {
            // unshare -rm sh -c 'mount a tmpfs over $1, then run the rest' sh FOLDER lumeye ARGS
            diskSize = "size=" + std::to_string(options.smallDiskBytes);
            for (const char* word : {UNSHARE, "-rm", "/bin/sh", "-c", SMALL_DISK_SCRIPT, "sh"})
                argv.push_back(const_cast<char*>(word));
            argv.push_back(const_cast<char*>(diskSize.c_str()));
            argv.push_back(const_cast<char*>(options.smallDiskFolder.c_str()));
        }
        argv.push_back(const_cast<char*>(LUMEYE_PROGRAM));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // lumeye needs no display and no platform plugin: it gets neither.
        for (char** variable = environ; *variable; ++variable)
            if (!startsWithAny(*variable, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}))
                envp.push_back(*variable);
        envp.push_back(nullptr);
    }
    static bool startsWithAny(const char* variable, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            if (std::strncmp(variable, name, std::strlen(name)) == 0)
                return true;
        return false;
    }
    static constexpr const char* UNSHARE = "/usr/bin/unshare";
    static constexpr const char* SMALL_DISK_SCRIPT =
        "mount -t tmpfs -o \"$1\" lumeye-test \"$2\" || exit 127; shift 2; exec \"$@\"";
    std::string diskSize;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

[[noreturn]] void execLumeye(const char* outPath, const char* errPath, ExecArguments& exec,
                             const LumeyeRunOptions& options, int closedPipe)
{
    const long fileSizeLimit = options.fileSizeLimit;
    int out = closedPipe >= 0 ? closedPipe : open(outPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0644);
    int err = closedPipe >= 0 ? closedPipe : open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    rlimit noCore{0, 0};  // a program ended by SIGQUIT leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    if (fileSizeLimit >= 0) {
        // SIGXFSZ keeps its default action: the program itself must turn
        // a write past the limit into a failed write.
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Ignored, it stays ignored across execve.
    if (options.interruptIgnored)
        signal(SIGINT, SIG_IGN);
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(127);
}

}  // namespace

LumeyeRun runLumeye(const std::string& workDir, const std::vector<std::string>& args,
                    const LumeyeRunOptions& options)
{
    using Clock = std::chrono::steady_clock;
    LumeyeRun r;
    const std::string outPath = options.stdoutPath.empty() ? workDir + "/stdout" : options.stdoutPath;
    const std::string errPath = workDir + "/stderr";
    const Clock::time_point start = Clock::now();
    ExecArguments exec(args, options);
    int closedPipe[2] = {-1, -1};
    if (options.closedPipeOutput && pipe2(closedPipe, O_CLOEXEC) == 0)
        close(closedPipe[0]);  // nobody will ever read it
    pid_t pid = fork();
    if (pid == 0)
        execLumeye(outPath.c_str(), errPath.c_str(), exec, options, closedPipe[1]);
    if (closedPipe[1] >= 0)
        close(closedPipe[1]);
    if (options.interruptWhen) {
        for (int waited = 0; waited < 10000 && !options.interruptWhen(); waited += 5)
            usleep(5000);
        kill(pid, options.interruptSignal);
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, options.killAfterMs > 0 ? WNOHANG : 0) == pid)
            break;
        const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (ran > options.killAfterMs) {
            r.killed = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(2000);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const bool collected = !options.closedPipeOutput;
    r.out = collected && options.stdoutPath.empty() ? readWhole(outPath) : std::string();
    r.err = collected ? readWhole(errPath) : std::string();
    return r;
}

bool smallDisksAvailable()
{
    const std::string folder = makeWorkFolder("lumeye-disk");
    if (folder.empty())
        return false;
    LumeyeRunOptions options;
    options.smallDiskFolder = folder;
    const LumeyeRun run = runLumeye(folder, {"--help"}, options);
    removeWorkFolder(folder);
    return run.code == 0;
}
