// The threads that serve the device's end of a pseudo-terminal in an
// emulator or a test peer: one pinned to each processor the program may
// use, taking turns.
//
// Why more than one: on a busy virtual machine the host takes a processor
// away for about 100 ms at a time, several times a minute (a real-time
// thread pinned to that processor then wakes 100 ms late from a 1 ms
// sleep).  A single serving thread that waits on that processor answers
// 100 ms late, and 100 ms is the tool's shortest reply deadline.  With one
// thread on each processor, whichever processor runs takes the bytes and
// answers.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ServingThreads {
public:
    ServingThreads() = default;
    ~ServingThreads() { join(); }
    ServingThreads(const ServingThreads&) = delete;
    ServingThreads& operator=(const ServingThreads&) = delete;

    // Runs serve on each thread until it returns.  A serving pass holds
    // the turn (tryTurn) so that one thread at a time handles the device.
    void start(const std::function<void()>& serve);
    void join();
    bool running() const { return !threads_.empty(); }

    // The turn to serve: a thread that does not get it leaves the pass to
    // the one that has it.
    std::unique_lock<std::mutex> tryTurn() { return std::unique_lock<std::mutex>(turn_, std::try_to_lock); }

private:
    std::vector<std::thread> threads_;
    std::mutex turn_;
};
