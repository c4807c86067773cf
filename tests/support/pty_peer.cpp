/*
 * Plays a scripted device on the master side of a pseudo-terminal. A thread logs incoming bytes
 * and works through the steps, each starting once enough bytes have arrived. The log and the stop
 * flag are shared under mutex_, while steps_ is replaced only when no thread runs, so serve()
 * reads it without locking.
 */
#include "pty_peer.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

PtyPeer::PtyPeer(int port) : pty_(port), dirScope_(pty_.dir()) {}

PtyPeer::~PtyPeer() { stop(); }

void PtyPeer::start(std::vector<PeerStep> steps)
{
    // Joins any earlier thread: it may still be reading steps_, and assigning to a joinable
    // std::thread ends the program.
    stop();
    steps_ = std::move(steps);
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread(&PtyPeer::serve, this);
}

void PtyPeer::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    // Joined outside the lock, since serve() needs the mutex to see the flag. Steps already due,
    // with their delays, are finished first.
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

Bytes PtyPeer::received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

bool PtyPeer::waitReceived(size_t n, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases the mutex so serve() can add bytes; on timeout the result is whether n
    // bytes are there by then.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return log_.size() >= n; });
}

bool PtyPeer::send(const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the data, so the loop continues from what was accepted.
        ssize_t n = write(pty_.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void PtyPeer::serve()
{
    size_t step = 0;
    size_t stepStart = 0;  // log size when the current step began
    uint8_t buf[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopRequested_)
                return;
        }
        int fd = pty_.masterFd();
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        // The 5 ms limit lets a silent line still reach the stop check and steps that wait for no
        // bytes.
        if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                log_.insert(log_.end(), buf, buf + n);
                changed_.notify_all();
            }
        }
        // One read can satisfy several steps, so the loop runs until one lacks bytes.
        while (step < steps_.size()) {
            size_t have;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                have = log_.size() - stepStart;
            }
            const PeerStep& s = steps_[step];
            if (have < s.waitFor)
                break;
            if (s.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
            if (!s.reply.empty())
                send(s.reply);
            // Advances by what the step needed, not by what had arrived, so surplus counts for the
            // next. With 6 bytes logged and steps waiting for 4 and 2, the second finds 6 - 4 = 2
            // and runs at once.
            stepStart += s.waitFor;
            ++step;
            if (s.hangUp) {
                pty_.hangUp();
                return;
            }
        }
    }
}

Bytes hexBytes(const char* text)
{
    Bytes out;
    char* end = nullptr;
    for (const char* p = text; *p;) {
        // strtoul skips leading blanks and reads a whole run of digits, so bytes must be
        // separated: "1B 40" gives two bytes, "1B40" just 0x40.
        unsigned long v = strtoul(p, &end, 16);
        // Nothing was converted, as with trailing blanks or other text; going on would loop for
        // ever.
        if (end == p)
            break;
        out.push_back(uint8_t(v));
        p = end;
    }
    return out;
}

std::string toHex(const Bytes& bytes)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    return s;
}
