// Paths that are no regular files, for tests of what the programs read and
// write: a character device of the test's own, and FIFOs with a reader or
// with a guard against a program that waits on one for ever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Makes the null device (1, 3) at path. Only root may; where it may not, or
// the folder's file system does not allow devices, false with the reason
// to skip the test.
bool makeNullDevice(const std::string& path, std::string* whyNot);

bool isCharacterDevice(const std::string& path);
bool isFifo(const std::string& path);

// Reads everything a program writes into the FIFO at path. The read end is
// open from construction on (without waiting), so a writer that refuses a
// FIFO nobody reads finds this reader there; a thread collects the bytes.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();

    bool ok() const { return fd_ >= 0; }
    // Waits until a writer has come and gone (at most 10 s) and returns the
    // bytes it wrote.
    std::string finish();

private:
    void collect();

    int fd_;
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Makes a FIFO for a test where the program must refuse it as an input.
// Should the program open it and wait for a writer, the guard opens the
// write end after 10 s and closes it again, so the program reads an empty
// input and the test ends (with released() set) instead of hanging.
class FifoGuard {
public:
    explicit FifoGuard(const std::string& path);
    ~FifoGuard();

    bool ok() const { return ok_; }
    // Ends the guard; true when it had to release a waiting program.
    bool released();

private:
    void watch();

    std::string path_;
    bool ok_;
    bool stop_ = false;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};
