/*
 * Creates and recognises device nodes and FIFOs, and runs a helper thread for each FIFO object. A
 * reader's thread drains the pipe into bytes_, which finish() reads only after joining it. A
 * guard's thread sleeps until released() stops it or its time runs out. Both destructors join
 * before the members go away.
 */
#include "special_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
const auto LONGEST_WAIT = std::chrono::seconds(10);
}

bool makeNullDevice(const std::string& path, std::string* whyNot)
{
    if (geteuid() != 0) {
        *whyNot = "making a device node needs root";
        return false;
    }
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        *whyNot = std::string("mknod: ") + strerror(errno);
        return false;
    }
    // A file system mounted nodev keeps the node but refuses to open it.
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        *whyNot = std::string("the device node does not open here: ") + strerror(errno);
        // Removes the unusable node, so that this failure leaves nothing behind at path.
        unlink(path.c_str());
        return false;
    }
    close(fd);
    return true;
}

bool isCharacterDevice(const std::string& path)
{
    struct stat info;
    // lstat() looks at the path itself, so a symbolic link to a device does not count as one.
    return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool isFifo(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

FifoReader::FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK))
{
    if (fd_ >= 0)
        thread_ = std::thread(&FifoReader::collect, this);
}

FifoReader::~FifoReader()
{
    // collect() polls for at most 20 ms at a time, so it soon sees the flag. The descriptor is
    // closed only after the join, when the thread no longer uses it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

// A read end opened before any writer reports no hang-up until a writer has
// come and gone, so polling waits for the writer's bytes and its end.
void FifoReader::collect()
{
    const auto deadline = std::chrono::steady_clock::now() + LONGEST_WAIT;
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        pollfd wait = {fd_, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            bytes_.append(chunk, size_t(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // Zero bytes mean the last writer has closed. EAGAIN and EINTR only mean nothing was
            // read this time, so they keep the loop going.
            break;
        }
    }
}

std::string FifoReader::finish()
{
    if (thread_.joinable())
        thread_.join();
    return bytes_;
}

FifoGuard::FifoGuard(const std::string& path) : path_(path), ok_(mkfifo(path.c_str(), 0600) == 0)
{
    if (ok_)
        thread_ = std::thread(&FifoGuard::watch, this);
}

FifoGuard::~FifoGuard()
{
    released();
}

void FifoGuard::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // True means released() came in time and the FIFO is left alone.
    if (wake_.wait_for(lock, LONGEST_WAIT, [this] { return stop_; }))
        return;
    // Opens only when a reader waits on the other end.
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        released_ = true;
        // Closing the only write end gives the waiting reader its end of file.
        close(fd);
    }
}

bool FifoGuard::released()
{
    {
        // Setting the flag under the mutex keeps watch() from missing the wake-up between testing
        // stop_ and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    return released_;
}
