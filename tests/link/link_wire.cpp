/*
 * Gives link tests a scripted peer at the far end of the bus port and a view of the bytes that
 * reach it. openFor() opens the port, play() starts the peer's script, and sent() or nothingSent()
 * then judges the traffic. They share base, the byte count at the last play(), so earlier bytes
 * are left out.
 */
#include "link_wire.h"

#include "bus_hal.h"

#include <chrono>
#include <thread>

PeerStep expect(size_t n, Bytes reply, int delayMs)
{
    PeerStep s;
    s.waitFor = n;
    s.reply = std::move(reply);
    s.delayMs = delayMs;
    return s;
}

PeerStep expect(const char* request, Bytes reply, int delayMs)
{
    // Only the request's length counts; its bytes are not compared here.
    return expect(hexBytes(request).size(), std::move(reply), delayMs);
}

Bytes statusPacket(uint8_t status, const Bytes& data)
{
    // The length byte counts status and checksum too. With status 0 and no data, 64 02 00 sums to
    // 0x66, so the checksum is 0x99.
    Bytes p = {0xFF, 0xFF, 0x64, uint8_t(data.size() + 2), status};
    p.insert(p.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (size_t i = 2; i < p.size(); ++i)
        sum += p[i];
    p.push_back(uint8_t(~sum));
    return p;
}

Bytes pattern(size_t n, unsigned seed)
{
    Bytes b(n);
    unsigned v = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        v = v * 1103515245u + 12345u;
        // The low bits of this generator repeat soon, so bits 16 to 23 are taken.
        b[i] = uint8_t(v >> 16);
    }
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void LinkWire::openFor(DataLink* link, float baudrate)
{
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(bus_hal_open(TEST_PORT, baudrate), 1);
    // Set by hand, as the port was opened without the link.
    link->portOpen = true;
}

void LinkWire::TearDown()
{
    bus_hal_close();
    peer.stop();
}

void LinkWire::play(std::vector<PeerStep> steps)
{
    peer.stop();
    base = peer.received().size();
    // This step takes up the bytes already received, so the caller's steps count new ones.
    steps.insert(steps.begin(), expect(base));
    peer.start(std::move(steps));
}

Bytes LinkWire::sent()
{
    // The first byte may take a while on a loaded machine; after it, the
    // line must stay quiet for 40 ms.
    peer.waitReceived(base + 1, 10000);
    size_t last = peer.received().size();
    for (int waited = 0; waited < 10000; waited += 40) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        size_t now = peer.received().size();
        if (now == last)
            break;
        last = now;
    }
    Bytes all = peer.received();
    return Bytes(all.begin() + long(base), all.end());
}

bool LinkWire::nothingSent()
{
    // Nothing can be waited for: give a byte on its way time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return peer.received().size() == base;
}
