/*
 * Checks the serial unit against a pseudo-terminal device on COM3, and its time measurement
 * against a counter set by hand. The port tests judge each call by its result: a byte count, 0 for
 * a silent line, -1 for a closed or failed port. The last two tests need no port: they replace the
 * counter source, so time moves only when gFakeNow is changed. The port, the time-out and the
 * counter source are shared by the whole process, so the fixture and FakeClock undo their changes
 * at the end of each test.
 */
#include "bus_hal.h"
#include "bus_hal_clock.h"
#include "pty_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class SerialPort : public ::testing::Test {
protected:
    void TearDown() override { bus_hal_close(); }
    PtyPeer peer{3};
};

}  // namespace

TEST_F(SerialPort, MovesBytesBothWaysOnRawLine)
{
    ASSERT_TRUE(peer.ok());
    // The peer answers once it has received three bytes, so the reply follows the write below.
    peer.start({{3, 0, hexBytes("0D 0A 11 13 00 FF"), false}});
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    const unsigned char out[] = {0xFF, 0x0A, 0x0D};
    EXPECT_EQ(bus_hal_tx(out, 3), 3);
    ASSERT_TRUE(peer.waitReceived(3, 1000));
    EXPECT_EQ(toHex(peer.received()), "FF 0A 0D");

    // Line ends, flow-control characters and 0xFF arrive untranslated.
    unsigned char in[16] = {};
    int got = 0;
    // The reply may come in pieces, so each read asks only for the bytes still missing. An empty
    // read waits about a millisecond, which bounds the loop to roughly a second.
    for (int i = 0; i < 1000 && got < 6; ++i) {
        int n = bus_hal_rx(in + got, 6 - got);
        ASSERT_GE(n, 0);
        got += n;
    }
    EXPECT_EQ(toHex(Bytes(in, in + got)), "0D 0A 11 13 00 FF");
}

TEST_F(SerialPort, ReopeningClosesThePreviousPortEvenWhenTheNewOpenFails)
{
    ASSERT_TRUE(peer.ok());
    const unsigned char b = 0x55;
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    EXPECT_EQ(bus_hal_tx(&b, 1), 1);
    EXPECT_EQ(bus_hal_open(7, 1000000.0f), 0);  // no COM7 in the folder
    EXPECT_EQ(bus_hal_tx(&b, 1), -1);
    unsigned char in;
    EXPECT_EQ(bus_hal_rx(&in, 1), -1);
}

TEST(ClosedPort, FailsWithoutCrashing)
{
    bus_hal_close();
    bus_hal_close();  // twice is harmless
    bus_hal_clear();
    unsigned char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(bus_hal_tx(buf, 4), -1);
    EXPECT_EQ(bus_hal_rx(buf, 4), -1);
}

TEST_F(SerialPort, SilentReadReturnsZeroAfterAboutOneMillisecond)
{
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    unsigned char buf[8];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(bus_hal_rx(buf, 8), 0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 0.5);   // it did wait for the line
    EXPECT_LT(ms, 100.0);  // and did not block
}

TEST_F(SerialPort, ClearDropsPendingInput)
{
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    peer.send(hexBytes("01 02 03"));
    // The bytes must have reached the input queue before the clear; any arriving later would be
    // read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bus_hal_clear();
    unsigned char buf[8];
    EXPECT_EQ(bus_hal_rx(buf, 8), 0);
}

TEST_F(SerialPort, VanishedDeviceGivesMinusOne)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine reports a closed pseudo-terminal as a silent line, not as a failed read";
#endif
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    peer.hangUp();
    unsigned char buf[8];
    int result = 0;
    // A read may still see silence just after the hang-up, so zeros are retried and the first
    // other result decides.
    for (int i = 0; i < 200 && result == 0; ++i)
        result = bus_hal_rx(buf, 8);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(bus_hal_tx(buf, 8), -1);  // no SIGPIPE death either
}

TEST_F(SerialPort, ReplyTimeoutLengthFollowsTheByteTime)
{
    ASSERT_TRUE(peer.ok());
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    // A byte takes ten bits on the line: 10 / 1000000 s is 0.01 ms, and 10 / 57600 s is about
    // 0.1736 ms.
    EXPECT_FLOAT_EQ(bus_hal_ms_per_byte(), 0.01f);
    bus_hal_set_timeout(6);
    // 34 ms plus six bytes of 0.01 ms each.
    EXPECT_NEAR(bus_hal_reply_timeout_ms(), 34.06f, 1e-4);
    ASSERT_EQ(bus_hal_open(3, 57600.0f), 1);
    EXPECT_NEAR(bus_hal_ms_per_byte(), 0.1736f, 1e-4);
}

namespace {
BusCounter gFakeNow = 0;
BusCounter fakeCounter() { return gFakeNow; }
// One second is as many ticks as the counter frequency, so ms is scaled by frequency / 1000.
BusCounter msTicks(double ms) { return BusCounter(ms * double(bus_hal_counter_frequency()) / 1000.0); }

// Installs the fake counter for one scope; the destructor removes it even when a failed ASSERT
// leaves the test early.
struct FakeClock {
    FakeClock() { bus_hal_set_counter_source(fakeCounter); }
    ~FakeClock() { bus_hal_set_counter_source(nullptr); }
};
}  // namespace

TEST(Stopwatch, ExceedsOnlyStrictlyAboveTheLimit)
{
    FakeClock clock;
    gFakeNow = msTicks(5000);
    BusCounter start;
    bus_hal_start(&start);
    // Exactly at the limit does not count as exceeded; a single tick more does.
    gFakeNow = start + msTicks(1000);
    EXPECT_DOUBLE_EQ(elapsedMs(&start), 1000.0);
    EXPECT_FALSE(elapsedExceeds(&start, 1000));
    gFakeNow += 1;
    EXPECT_TRUE(elapsedExceeds(&start, 1000));
}

TEST(ReplyTimeout, ExpiresAfterItsLengthAndRestartsWhenTheCounterGoesBack)
{
    FakeClock clock;
    gFakeNow = msTicks(100);
    // With no bytes to wait for, the byte time left by an earlier test has no influence.
    bus_hal_set_timeout(0);  // 34 ms with any byte time
    float length = bus_hal_reply_timeout_ms();
    gFakeNow = msTicks(100 + length - 0.5);
    EXPECT_EQ(bus_hal_timeout(), 0);
    gFakeNow = msTicks(100 + length + 0.5);
    EXPECT_EQ(bus_hal_timeout(), 1);

    bus_hal_set_timeout(0);
    // The time-out started at 134.5 ms and the counter now reads 84.5 ms. The next call notices
    // this and starts the 34 ms again from there, so the expiry moves to 118.5 ms: 118 is still in
    // time, 119 is not.
    gFakeNow -= msTicks(50);  // counter reads lower than the start
    EXPECT_EQ(bus_hal_timeout(), 0);
    BusCounter restarted = gFakeNow;
    gFakeNow = restarted + msTicks(length - 0.5);
    EXPECT_EQ(bus_hal_timeout(), 0);
    gFakeNow = restarted + msTicks(length + 0.5);
    EXPECT_EQ(bus_hal_timeout(), 1);
}
