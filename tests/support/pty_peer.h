// A scripted serial device for tests: a pseudo-terminal linked as COM<n>
// whose far end records every byte the program sends and answers as the
// test script says.
//
// On Linux the device is served by a thread of the test itself.  A Windows
// test (run under Wine) asks the peer daemon, a Linux program, to serve it
// and to map COM<n> of the Wine prefix onto the pseudo-terminal; the test
// code is the same on both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include "ptyport.h"
#endif

using Bytes = std::vector<uint8_t>;

struct PeerStep {
    size_t waitFor = 0;   // bytes to receive (counted from the end of the previous step)
    int delayMs = 0;      // pause before answering
    Bytes reply;          // bytes to send back
    bool hangUp = false;  // then close the device (the port vanishes)
};

class PtyPeer {
public:
    // Creates the device as COM<port> and points COM_PORT_DIR at its folder
    // for the peer's lifetime.
    explicit PtyPeer(int port = 3);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const;
    // Folder holding the COM<port> link.
    std::string dir() const;

    // Starts serving: records incoming bytes and plays the steps in order.
    // Without steps the device only listens.
    void start(std::vector<PeerStep> steps = {});
    // Stops serving (the device stays); safe to call twice.
    void stop();

    // Every byte the program has sent so far.
    Bytes received();
    // Waits until at least n bytes were received; false on time-out.
    bool waitReceived(size_t n, int timeoutMs);
    // Waits until the first `steps` steps of the script have been played
    // (their replies written to the line); false on time-out.
    bool waitPlayed(size_t steps, int timeoutMs);
    // Sends bytes to the program now (outside any script).
    bool send(const Bytes& bytes);
    // Closes the device: the program's port sees it vanish.
    void hangUp();

#ifndef _WIN32
    PtyPort& pty();
#endif

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Small helpers for readable expectations.
Bytes hexBytes(const char* text);  // "FF FF 64 02" -> {0xFF, 0xFF, 0x64, 0x02}
std::string toHex(const Bytes& bytes);
