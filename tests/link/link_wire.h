// Shared pieces of the link tests: a pseudo-terminal camera stand-in on
// COM3, a fixture that opens it for one link, and byte helpers.
#pragma once

#include "datalink.h"
#include "pty_peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

const int TEST_PORT = 3;

// A step that waits for n bytes from the link, then answers.
PeerStep expect(size_t n, Bytes reply = {}, int delayMs = 0);
// A step that waits for the bytes of a hex text, then answers.
PeerStep expect(const char* request, Bytes reply = {}, int delayMs = 0);

// A camera status packet FF FF 64 length status data checksum.
Bytes statusPacket(uint8_t status, const Bytes& data = {});
// n bytes of a repeatable pseudo-random pattern.
Bytes pattern(size_t n, unsigned seed);
Bytes concat(std::initializer_list<Bytes> parts);

class LinkWire : public ::testing::Test {
protected:
    // Opens the port for the link directly at the link's rate (openPort is
    // tested on its own: it writes controller lines and pauses).
    void openFor(DataLink* link, float baudrate);
    void TearDown() override;

    // Starts the scripted peer; bytes logged before count as already seen.
    void play(std::vector<PeerStep> steps);
    // The bytes the link sent since play(), once the line has gone quiet
    // (waits up to 10 s for the first one).
    Bytes sent();
    // True when the link sent nothing since play().
    bool nothingSent();

    PtyPeer peer{TEST_PORT};
    size_t base = 0;
};
