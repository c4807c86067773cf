// A scripted serial device for tests: a PtyPort whose master side is served
// by a background thread that records every byte the program sends and
// answers as the test script says.
#pragma once

#include "ptyport.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PeerStep {
    size_t waitFor = 0;   // bytes to receive (counted from the end of the previous step)
    int delayMs = 0;      // pause before answering
    Bytes reply;          // bytes to send back
    bool hangUp = false;  // then close the device (the port vanishes)
};

class PtyPeer {
public:
    // Creates the device as COM<port> in a fresh folder and points
    // COM_PORT_DIR at it for the peer's lifetime.
    explicit PtyPeer(int port = 3);
    ~PtyPeer();

    bool ok() const { return pty_.ok(); }
    PtyPort& pty() { return pty_; }

    // Starts serving: records incoming bytes and plays the steps in order.
    // Without steps the device only listens.
    void start(std::vector<PeerStep> steps = {});
    // Stops the thread (keeps the pty open); safe to call twice.
    void stop();

    // Every byte the program has sent so far.
    Bytes received();
    // Waits until at least n bytes were received; false on time-out.
    bool waitReceived(size_t n, int timeoutMs);
    // Sends bytes to the program now (outside any script).
    bool send(const Bytes& bytes);

private:
    void serve();

    PtyPort pty_;
    ComPortDirScope dirScope_;
    std::vector<PeerStep> steps_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes log_;
    bool running_ = false;
    bool stopRequested_ = false;
};

// Small helpers for readable expectations.
Bytes hexBytes(const char* text);  // "FF FF 64 02" -> {0xFF, 0xFF, 0x64, 0x02}
std::string toHex(const Bytes& bytes);
