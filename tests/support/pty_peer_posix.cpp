#include "pty_peer.h"

#include "ptyport.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct PtyPeer::Impl {
    explicit Impl(int port) : pty(port), dirScope(pty.dir()) {}

    void serve();
    bool send(const Bytes& bytes);

    PtyPort pty;
    ComPortDirScope dirScope;
    std::vector<PeerStep> steps;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    Bytes log;
    size_t played = 0;  // steps of the script played so far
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
    impl_->stopRequested = false;
    impl_->played = 0;
    impl_->thread = std::thread(&Impl::serve, impl_.get());
}

void PtyPeer::stop()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopRequested = true;
    }
    // Joined outside the lock: serve() needs the same mutex to see the flag, so holding it here
    // would deadlock.
    if (impl_->thread.joinable())
        impl_->thread.join();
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

bool PtyPeer::waitPlayed(size_t steps, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return impl_->played >= steps; });
}

bool PtyPeer::send(const Bytes& bytes) { return impl_->send(bytes); }

void PtyPeer::hangUp()
{
    // The thread has to be gone first, since serve() uses the master descriptor without a lock.
    stop();
    impl_->pty.hangUp();
}

bool PtyPeer::Impl::send(const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the bytes, so the next round resumes at done.
        ssize_t n = write(pty.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void PtyPeer::Impl::serve()
{
    size_t step = 0;
    size_t stepStart = 0;  // log size when the current step began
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
        if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                log.insert(log.end(), buf, buf + n);
                changed.notify_all();
            }
        }
        while (step < steps.size()) {
            size_t have;
            {
                std::lock_guard<std::mutex> lock(mutex);
                have = log.size() - stepStart;
            }
            const PeerStep& s = steps[step];
            if (have < s.waitFor)
                break;
            if (s.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
            if (!s.reply.empty())
                send(s.reply);
            stepStart += s.waitFor;
            ++step;
            {
                std::lock_guard<std::mutex> lock(mutex);
                played = step;
                changed.notify_all();
            }
            if (s.hangUp) {
                pty.hangUp();
                return;
            }
        }
    }
}
