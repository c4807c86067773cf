#include "ptyport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

PtyPort::PtyPort(int port, const std::string& dir, StaleLocks locks) : port_(port), dir_(dir)
{
    if (dir_.empty()) {
        char tmpl[] = "/tmp/lumeye-com-XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir_ = tmpl;
        ownDir_ = true;
    }
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return;
    // Programs started from here must not inherit the device's end: a
    // hang-up only reaches the program once every copy is closed.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        close(master);
        return;
    }
    const char* name = ptsname(master);
    if (!name) {
        close(master);
        return;
    }
    slavePath_ = name;
    slaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0) {
        close(master);
        return;
    }
    // Raw from the start: a default pty would echo and translate line ends
    // for any bytes that arrive before the program configures the port.
    termios tio;
    if (tcgetattr(slaveFd_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slaveFd_, TCSANOW, &tio);
    }
    linkPath_ = dir_ + "/COM" + std::to_string(port);
    unlink(linkPath_.c_str());
    if (symlink(name, linkPath_.c_str()) != 0) {
        close(slaveFd_);
        slaveFd_ = -1;
        close(master);
        linkPath_.clear();
        return;
    }
    masterFd_ = master;
    if (locks == StaleLocks::Release)
        startWatching();
}

PtyPort::~PtyPort()
{
    hangUp();
    if (!linkPath_.empty())
        unlink(linkPath_.c_str());
    if (ownDir_)
        rmdir(dir_.c_str());
}

bool PtyPort::exclusive() const
{
    int on = 0;
    return slaveFd_ >= 0 && ioctl(slaveFd_, TIOCGEXCL, &on) == 0 && on != 0;
}

// Without inotify (too many instances) the port still works, only without
// the release.
void PtyPort::startWatching()
{
    closesFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (closesFd_ >= 0 && stopFd_ >= 0 &&
        inotify_add_watch(closesFd_, slavePath_.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) >= 0) {
        watcher_ = std::thread(&PtyPort::watchCloses, this);
        return;
    }
    stopWatching();
}

void PtyPort::stopWatching()
{
    if (watcher_.joinable()) {
        uint64_t one = 1;
        ssize_t written = write(stopFd_, &one, sizeof one);
        (void)written;  // an eventfd write of 1 cannot fail here
        watcher_.join();
    }
    for (int* fd : {&closesFd_, &stopFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// True when a descriptor other than our own slave descriptor refers to the
// slave, in any process whose descriptors we may look at.
bool PtyPort::heldElsewhere() const
{
    struct stat own;
    if (fstat(slaveFd_, &own) != 0)
        return false;
    std::string self = std::to_string(getpid());
    std::string ownFd = std::to_string(slaveFd_);
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool held = false;
    while (!held) {
        dirent* process = readdir(proc);
        if (!process)
            break;
        std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string fdDir = "/proc/" + pid + "/fd";
        DIR* fds = opendir(fdDir.c_str());  // fails for other users' processes
        if (!fds)
            continue;
        while (dirent* fd = readdir(fds)) {
            if (pid == self && fd->d_name == ownFd)
                continue;
            struct stat target;
            std::string path = fdDir + "/" + fd->d_name;
            if (stat(path.c_str(), &target) == 0 && S_ISCHR(target.st_mode) && target.st_rdev == own.st_rdev) {
                held = true;
                break;
            }
        }
        closedir(fds);
    }
    closedir(proc);
    return held;
}

// A close that leaves the slave in exclusive mode with nobody else holding
// it is a program that died holding the port.  (A program that reopens
// the port, or a second descriptor closed beside a live program, leaves a
// holder, so their exclusive mode stays.)
void PtyPort::watchCloses()
{
    for (;;) {
        pollfd fds[2] = {{stopFd_, POLLIN, 0}, {closesFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;  // interrupted
        if (fds[0].revents)
            return;
        char events[4096];
        while (read(closesFd_, events, sizeof events) > 0) {
        }
        if (exclusive() && !heldElsewhere())
            ioctl(slaveFd_, TIOCNXCL);
    }
}

void PtyPort::hangUp()
{
    stopWatching();
    if (masterFd_ >= 0) {
        close(masterFd_);
        masterFd_ = -1;
    }
    if (slaveFd_ >= 0) {
        close(slaveFd_);
        slaveFd_ = -1;
    }
}

ComPortDirScope::ComPortDirScope(const std::string& dir)
{
    if (const char* old = getenv("COM_PORT_DIR")) {
        hadOld_ = true;
        old_ = old;
    }
    setenv("COM_PORT_DIR", dir.c_str(), 1);
}

ComPortDirScope::~ComPortDirScope()
{
    if (hadOld_)
        setenv("COM_PORT_DIR", old_.c_str(), 1);
    else
        unsetenv("COM_PORT_DIR");
}
