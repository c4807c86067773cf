#include "pty_peer.h"

#include "ptyport.h"
#include "serving_threads.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct PtyPeer::Impl {
    explicit Impl(int port) : pty(port), dirScope(pty.dir()) {}

    void serve();
    bool playSteps();
    bool send(const Bytes& bytes);

    PtyPort pty;
    ComPortDirScope dirScope;
    std::vector<PeerStep> steps;
    size_t step = 0;       // the step being played
    size_t stepStart = 0;  // bytes received before it (counted from the first byte)
    ServingThreads servers;  // one serving thread per processor, taking turns
    std::mutex mutex;
    std::condition_variable changed;
    Bytes log;
    bool stopRequested = false;
};

PtyPeer::PtyPeer(int port) : impl_(new Impl(port)) {}

PtyPeer::~PtyPeer() { stop(); }

bool PtyPeer::ok() const { return impl_->pty.ok(); }

std::string PtyPeer::dir() const { return impl_->pty.dir(); }

PtyPort& PtyPeer::pty() { return impl_->pty; }

void PtyPeer::start(std::vector<PeerStep> steps)
{
    stop();
    impl_->steps = std::move(steps);
    impl_->step = 0;
    impl_->stepStart = 0;
    impl_->stopRequested = false;
    impl_->servers.start([this] { impl_->serve(); });
}

void PtyPeer::stop()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopRequested = true;
    }
    impl_->servers.join();
}

Bytes PtyPeer::received()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->log;
}

bool PtyPeer::waitReceived(size_t n, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return impl_->log.size() >= n; });
}

bool PtyPeer::send(const Bytes& bytes) { return impl_->send(bytes); }

void PtyPeer::hangUp()
{
    stop();
    impl_->pty.hangUp();
}

bool PtyPeer::Impl::send(const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(pty.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void PtyPeer::Impl::serve()
{
    uint8_t buf[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopRequested)
                return;
        }
        int fd = pty.masterFd();
        if (fd < 0)
            return;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
        std::unique_lock<std::mutex> turn = servers.tryTurn();
        if (!turn.owns_lock()) {
            // Another serving thread is at work; the bytes are its to take.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Looked at again in turn: another thread may have taken the bytes.
        pollfd now{fd, POLLIN, 0};
        if (poll(&now, 1, 0) > 0 && (now.revents & POLLIN)) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                log.insert(log.end(), buf, buf + n);
                changed.notify_all();
            }
        }
        if (!playSteps())
            return;
    }
}

// Plays every step whose bytes have come; false once a step hung up.
bool PtyPeer::Impl::playSteps()
{
    while (step < steps.size()) {
        size_t have;
        {
            std::lock_guard<std::mutex> lock(mutex);
            have = log.size() - stepStart;
        }
        const PeerStep& s = steps[step];
        if (have < s.waitFor)
            return true;
        if (s.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
        if (!s.reply.empty())
            send(s.reply);
        stepStart += s.waitFor;
        ++step;
        if (s.hangUp) {
            pty.hangUp();
            return false;
        }
    }
    return true;
}
