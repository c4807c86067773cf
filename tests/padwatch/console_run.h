// Runs a console program on a fresh pseudo-terminal, the way a user runs it
// in a terminal window: the test types keys and reads what the program
// prints, with deadlines instead of sleeps.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

class ConsoleRun {
public:
    struct Setup {
        std::vector<std::string> args;  // after the program name
        std::string workDir;            // current folder of the program
        std::string comPortDir;         // its COM_PORT_DIR
        bool pipedKeys = false;         // keys come through a pipe instead of the terminal
        bool noInput = false;           // standard input closed (as with <&-)
        long fileSizeLimit = -1;        // files it writes stop growing here (a full disk)
        std::string stdoutPath = "";    // standard output goes there instead of the terminal
        bool stdoutClosedPipe = false;  // standard output is a pipe nobody reads (as in | head -c 0)
    };

    ConsoleRun(const std::string& program, const Setup& setup);
    ~ConsoleRun();  // kills the program if it still runs
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    bool started() const { return pid_ > 0; }

    // Everything printed so far.
    std::string output();
    // Waits until the output contains text; false on time-out.
    bool waitOutput(const std::string& text, int timeoutMs = 10000);

    // Waits until the terminal reads single keys without echo.
    bool waitKeyMode(int timeoutMs = 10000);
    // Types on the terminal (or writes to the key pipe).
    void type(const std::string& keys);
    // Ends the key pipe (end of input).
    void closeKeys();

    // The terminal's modes now, and as they were before the program started.
    termios modes() const;
    const termios& modesBefore() const { return before_; }

    void sendSignal(int sig);
    // Processor time the program has taken so far, user and system, in
    // clock ticks; -1 when it cannot be read.
    long cpuTicks() const;
    // The wait status of the ended program, or -1 when it still runs at the
    // deadline.
    int waitExit(int timeoutMs = 10000);

private:
    void drain(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int keyPipe_ = -1;
    int status_ = -1;
    termios before_{};
    std::string output_;
};

// A fresh empty folder under /tmp, removed with its files by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
