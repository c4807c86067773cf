// A pseudo-terminal that stands in for a serial device.
//
// The slave side is linked as COM<n> in a folder, so that the serial code of
// both programs opens it by port number when COM_PORT_DIR points at that
// folder.  The master side is the "device": whatever the program writes to
// its port can be read from masterFd(), and whatever is written to masterFd()
// arrives at the program.
//
// A program holds its port in exclusive mode (TIOCEXCL).  That mode is a
// flag of the terminal, and the terminal lives as long as the emulator
// keeps its own descriptor of the slave: a program that dies without
// ending the mode would leave the device closed to every later program of
// an ordinary user.  So by default a watcher thread notices each close of
// the slave (inotify), and when exclusive mode is still on but no process
// holds the slave any more (as far as /proc shows: other users' processes
// are not seen), ends it through that descriptor, ready for the next
// program.
#pragma once

#include <string>
#include <thread>

class PtyPort {
public:
    enum class StaleLocks {
        Release,  // end exclusive mode whenever the slave is closed
        Keep,     // leave it as the program left it (for tests of programs)
    };
    // Creates the pair and links the slave as <dir>/COM<port>.  An empty
    // dir makes a fresh temporary folder, removed again by the destructor.
    explicit PtyPort(int port, const std::string& dir = std::string(), StaleLocks locks = StaleLocks::Release);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool ok() const { return masterFd_ >= 0; }
    int port() const { return port_; }
    int masterFd() const { return masterFd_; }
    // The emulator's own descriptor of the slave (the program opens another).
    int slaveFd() const { return slaveFd_; }
    const std::string& dir() const { return dir_; }
    const std::string& linkPath() const { return linkPath_; }
    const std::string& slavePath() const { return slavePath_; }

    // Closes both ends held here: the program's port sees the device vanish.
    void hangUp();

    // True while the slave is in exclusive mode.
    bool exclusive() const;

private:
    void watchCloses();
    bool heldElsewhere() const;
    void startWatching();
    void stopWatching();

    int port_;
    int masterFd_ = -1;
    int slaveFd_ = -1;  // kept open so the master never reads EIO between opens
    int closesFd_ = -1;  // inotify: closes of the slave
    int stopFd_ = -1;    // eventfd that ends the watcher
    std::thread watcher_;
    bool ownDir_ = false;
    std::string dir_;
    std::string linkPath_;
    std::string slavePath_;
};

// Sets COM_PORT_DIR for this process (and its children) for as long as the
// object lives, then restores the previous value.
class ComPortDirScope {
public:
    explicit ComPortDirScope(const std::string& dir);
    ~ComPortDirScope();
    ComPortDirScope(const ComPortDirScope&) = delete;
    ComPortDirScope& operator=(const ComPortDirScope&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};
