#include "ptyport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

PtyPort::PtyPort(int port, const std::string& dir) : port_(port), dir_(dir)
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
}

PtyPort::~PtyPort()
{
    hangUp();
    if (!linkPath_.empty())
        unlink(linkPath_.c_str());
    if (ownDir_)
        rmdir(dir_.c_str());
}

void PtyPort::hangUp()
{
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
