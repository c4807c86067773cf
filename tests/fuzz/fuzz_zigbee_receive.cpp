// The ZigBee receive path (zgb_rx_check, zgb_rx_data) on fuzzed bytes.
//
// Input: one byte of read pattern (how the bytes trickle in, see
// fake_zgb_hal.h), then the bytes the adapter receives.
//
// Oracles:
// - no word is handed out without its packet FF 55 lo ~lo hi ~hi in the
//   stream, each found after the packet of the word before it;
// - no word is lost: the words are exactly those of the packets met when
//   the stream is read from the front, taking each good packet whole and
//   moving on by one byte where none starts, so that a damaged packet or a
//   stray FF 55 never hides a packet that starts inside it;
// - a failed read is reported (zgb_port_failed), and nothing else is.
#include "fake_zgb_hal.h"
#include "zigbee.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes packet(int word)
{
    uint8_t low = uint8_t(word & 0xFF);
    uint8_t high = uint8_t(word >> 8);
    return {0xFF, 0x55, low, uint8_t(~low), high, uint8_t(~high)};
}

bool goodPacketAt(const Bytes& stream, size_t i)
{
    return i + 6 <= stream.size() && stream[i] == 0xFF && stream[i + 1] == 0x55 &&
           stream[i + 2] == uint8_t(~stream[i + 3]) && stream[i + 4] == uint8_t(~stream[i + 5]);
}

std::vector<int> wordsInStream(const Bytes& stream)
{
    std::vector<int> words;
    for (size_t i = 0; i < stream.size();) {
        if (goodPacketAt(stream, i)) {
            words.push_back(stream[i + 4] * 256 + stream[i + 2]);
            i += 6;
        } else {
            ++i;
        }
    }
    return words;
}

// Polls as padwatch does, taking each word at once, until every byte was
// read and a few polls more found nothing new.
std::vector<int> receiveAll(size_t streamSize)
{
    std::vector<int> words;
    const size_t pollLimit = 64 * (streamSize + 16);
    int idlePolls = 0;
    for (size_t polls = 0; fake_zgb_unread() > 0 || idlePolls < 16; ++polls) {
        if (polls > pollLimit) {
            fprintf(stderr, "the receive path stopped taking bytes (%zu unread)\n", fake_zgb_unread());
            abort();
        }
        if (fake_zgb_unread() == 0)
            ++idlePolls;
        if (zgb_rx_check() == 1)
            words.push_back(zgb_rx_data());
    }
    return words;
}

[[noreturn]] void fail(const char* what, const std::vector<int>& got, const std::vector<int>& expected)
{
    fprintf(stderr, "%s\nhanded out:", what);
    for (int w : got)
        fprintf(stderr, " %d", w);
    fprintf(stderr, "\nin the stream:");
    for (int w : expected)
        fprintf(stderr, " %d", w);
    fprintf(stderr, "\n");
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Bytes stream(data + 1, data + size);
    fake_zgb_reset(data[0]);
    fake_zgb_feed(stream.data(), stream.size());
    if (zgb_initialize(3) != 1)
        abort();
    std::vector<int> got = receiveAll(stream.size());
    if ((zgb_port_failed() == 1) != fake_zgb_read_failed()) {
        fprintf(stderr, "a failed read %s reported\n", fake_zgb_read_failed() ? "was not" : "was wrongly");
        abort();
    }
    zgb_terminate();

    std::vector<int> expected = wordsInStream(stream);
    size_t from = 0;
    for (int word : got) {
        Bytes p = packet(word);
        size_t at = from;
        while (at + 6 <= stream.size() && !std::equal(p.begin(), p.end(), stream.begin() + long(at)))
            ++at;
        if (at + 6 > stream.size())
            fail("a word was handed out without its packet in the stream", got, expected);
        from = at + 6;
    }
    if (got != expected)
        fail("a word in the stream was lost", got, expected);
    return 0;
}
