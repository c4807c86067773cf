// Line settings and port naming of the POSIX serial backend.
#include "bus_hal.h"
#include "bus_packet.h"
#include "pty_peer.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Reads the line settings of the peer's tty as the kernel holds them.
struct termios2 lineSettings(PtyPeer& peer)
{
    struct termios2 tio {};
    EXPECT_EQ(ioctl(peer.pty().slaveFd(), TCGETS2, &tio), 0);
    return tio;
}

class PosixSerialPort : public ::testing::Test {
protected:
    void TearDown() override { bus_hal_close(); }
    PtyPeer peer{3};
};

}  // namespace

TEST(PortName, FollowsComPortDir)
{
    struct Case {
        const char* dir;  // nullptr: unset
        int index;
        const char* expected;
    } cases[] = {
        {"/tmp/ports", 3, "/tmp/ports/COM3"},
        {"/tmp/ports", 0, "/tmp/ports/COM0"},
        {"/tmp/ports", 17, "/tmp/ports/COM17"},
        {nullptr, 3, "/dev/ttyUSB3"},
        {"", 5, "/dev/ttyUSB5"},
    };
    const char* old = getenv("COM_PORT_DIR");
    std::string saved = old ? old : "";
    for (const Case& c : cases) {
        if (c.dir)
            setenv("COM_PORT_DIR", c.dir, 1);
        else
            unsetenv("COM_PORT_DIR");
        char name[256];
        EXPECT_STREQ(bus_hal_port_name(c.index, name, sizeof name), c.expected);
    }
    if (old)
        setenv("COM_PORT_DIR", saved.c_str(), 1);
    else
        unsetenv("COM_PORT_DIR");
}

TEST_F(PosixSerialPort, SetsRawEightBitLineAtAnyRate)
{
    ASSERT_TRUE(peer.ok());
    struct {
        float baud;
        unsigned expected;
    } rates[] = {{1000000.0f, 1000000}, {57600.0f, 57600}, {2000000.0f / 35.0f, 57142}, {115200.0f, 115200}};
    for (auto& r : rates) {
        ASSERT_EQ(bus_hal_open(3, r.baud), 1) << r.baud;
        struct termios2 tio = lineSettings(peer);
        EXPECT_EQ(tio.c_ospeed, r.expected);
        EXPECT_EQ(tio.c_cflag & CSIZE, unsigned(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    }
}

TEST_F(PosixSerialPort, RefusesADeviceThatIsNotATerminal)
{
    ASSERT_TRUE(peer.ok());
    std::string notTty = peer.dir() + "/COM8";
    FILE* f = fopen(notTty.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    const unsigned char b = 0x55;
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    EXPECT_EQ(bus_hal_open(8, 1000000.0f), 0);
    EXPECT_EQ(bus_hal_tx(&b, 1), -1);  // nothing left open
    unlink(notTty.c_str());
}

TEST_F(PosixSerialPort, PacketLayerOpensAtTwoMegabaudOverBaudNumberPlusOne)
{
    ASSERT_TRUE(peer.ok());
    struct {
        int baudNumber;
        unsigned expected;
    } cases[] = {{1, 1000000}, {34, 57142}, {16, 117647}};
    for (auto& c : cases) {
        ASSERT_EQ(bus_initialize(3, c.baudNumber), 1);
        EXPECT_EQ(lineSettings(peer).c_ospeed, c.expected) << c.baudNumber;
    }
}
