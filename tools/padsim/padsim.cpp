/*
 * Plays the device end of a serial line on a pseudo-terminal, exchanging six-byte packets that
 * carry one 16-bit word. The thread begun by start() logs incoming bytes and feeds them to take(),
 * which rebuilds packets, records their words and may echo them or call back. Log, words, echo
 * switch and stop flag are shared under one mutex, and changed_ wakes the waiting methods. Sending
 * happens on the caller's own thread.
 */
#include "padsim.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

static const uint8_t HEAD0 = 0xFF;
static const uint8_t HEAD1 = 0x55;
static const size_t PACKET_BYTES = 6;

PadSim::PadSim(int port, const std::string& dir) : pty_(port, dir) {}

PadSim::~PadSim() { stop(); }

void PadSim::setEcho(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = on;
}

// Takes no lock, so call it before start(). The callback runs on the serving thread and must not
// call stop(), which would join that thread to itself.
void PadSim::onWord(void (*callback)(int, void*), void* context)
{
    callback_ = callback;
    callbackContext_ = context;
}

void PadSim::start()
{
    stop();
    stopRequested_ = false;
    thread_ = std::thread(&PadSim::serve, this);
}

void PadSim::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    // Joined with the mutex released, because serve() needs it to see the stop flag.
    if (thread_.joinable())
        thread_.join();
}

void PadSim::hangUp()
{
    stop();
    pty_.hangUp();
}

// Low byte first, each byte followed by its complement: 0x1234 becomes FF 55 34 CB 12 ED.
PadSim::Bytes PadSim::packet(int word)
{
    uint8_t low = uint8_t(word & 0xFF);
    uint8_t high = uint8_t((word >> 8) & 0xFF);
    return {HEAD0, HEAD1, low, uint8_t(~low), high, uint8_t(~high)};
}

bool PadSim::sendWord(int word) { return write(packet(word)); }

bool PadSim::sendNoise(const Bytes& bytes) { return write(bytes); }

bool PadSim::sendBadComplement(int word)
{
    Bytes bytes = packet(word);
    bytes[3] ^= 0x01;
    return write(bytes);
}

PadSim::Bytes PadSim::received()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<int> PadSim::words()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return words_;
}

bool PadSim::waitReceived(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return log_.size() >= count; });
}

bool PadSim::waitWords(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return words_.size() >= count; });
}

bool PadSim::write(const Bytes& bytes)
{
    int fd = pty_.masterFd();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Collects a packet: anything before FF 55 is noise; a complete packet
// with a wrong complement is dropped whole.
void PadSim::take(uint8_t byte)
{
    pending_.push_back(byte);
    // A lone FF is kept until its successor arrives; in FF FF 55 only the first FF is dropped, so
    // the header is still found.
    while (!pending_.empty() &&
           !(pending_[0] == HEAD0 && (pending_.size() < 2 || pending_[1] == HEAD1)))
        pending_.erase(pending_.begin());
    if (pending_.size() < PACKET_BYTES)
        return;
    const Bytes& p = pending_;
    bool intact = p[2] == uint8_t(~p[3]) && p[4] == uint8_t(~p[5]);
    int word = p[4] * 256 + p[2];
    pending_.clear();
    if (!intact)
        return;
    bool echo;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        words_.push_back(word);
        echo = echo_;
        changed_.notify_all();
    }
    // Echo and callback run after the lock is released, so the callback may call words() or
    // received() without deadlock.
    if (echo)
        sendWord(word);
    if (callback_)
        callback_(word, callbackContext_);
}

void PadSim::serve()
{
    uint8_t buf[256];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopRequested_)
                return;
        }
        // The 5 ms timeout lets an idle thread notice a stop request soon.
        pollfd p{pty_.masterFd(), POLLIN, 0};
        if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
            continue;
        ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.insert(log_.end(), buf, buf + n);
            changed_.notify_all();
        }
        for (ssize_t i = 0; i < n; ++i)
            take(buf[i]);
    }
}
