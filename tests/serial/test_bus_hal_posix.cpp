// Line settings and port naming of the POSIX serial backend.
#include "bus_hal.h"
#include "bus_packet.h"
#include "pty_peer.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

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

// The look at an idle port finds a vanished device without taking any of
// the bytes it sent: they are still there for the next read.
TEST_F(PosixSerialPort, LookForAVanishedDeviceLeavesTheReceivedBytes)
{
    ASSERT_TRUE(peer.ok());
    EXPECT_EQ(bus_hal_check_lost(), 0) << "no port open";
    ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    peer.start();
    const Bytes sent = {0x11, 0x22, 0x33};
    ASSERT_TRUE(peer.send(sent));
    unsigned char first = 0;
    for (int wait = 0; wait < 10000 && bus_hal_rx(&first, 1) == 0; ++wait) {
    }
    ASSERT_EQ(first, 0x11);
    EXPECT_EQ(bus_hal_check_lost(), 0);
    EXPECT_EQ(bus_hal_lost(), 0);
    unsigned char rest[2] = {0, 0};
    int got = 0;
    for (int wait = 0; wait < 10000 && got < 2; ++wait) {
        const int n = bus_hal_rx(rest + got, 2 - got);
        if (n > 0)
            got += n;
    }
    EXPECT_EQ(Bytes(rest, rest + 2), Bytes(sent.begin() + 1, sent.end()));

    peer.hangUp();
    EXPECT_EQ(bus_hal_check_lost(), 1);
    EXPECT_EQ(bus_hal_lost(), 1) << "the lost state stays until the port is closed";
    bus_hal_close();
    EXPECT_EQ(bus_hal_lost(), 0);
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

namespace {

using Clock = std::chrono::steady_clock;

// The port_holder program on COM3 of a pseudo-terminal: a stand-in for
// LumeyeGUI holding its port.
class PortHolder {
public:
    PortHolder(const PtyPort& pty, const char* how = nullptr)
    {
        ComPortDirScope scope(pty.dir());
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = PORT_HOLDER;
        std::string port = std::to_string(pty.port());
        char* argv[] = {&program[0], &port[0], const_cast<char*>(how), nullptr};
        if (posix_spawn(&pid_, PORT_HOLDER, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~PortHolder()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    // Waits until the program says it holds the port.
    bool waitOpen()
    {
        std::string said;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (said.find("open\n") == std::string::npos && Clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            char buf[64];
            if (poll(&p, 1, 100) > 0) {
                ssize_t n = read(out_, buf, sizeof buf);
                if (n <= 0)
                    return false;
                said.append(buf, size_t(n));
            }
        }
        return said.find("open\n") != std::string::npos;
    }

    // Sends sig (0: none) and returns the wait status.
    int end(int sig)
    {
        if (sig)
            kill(pid_, sig);
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

bool ended(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }

struct WayOut {
    const char* how;
    int signal;        // sent to the program (0: it crashes by itself)
    bool exactSignal;  // the program must end by this very signal
};

std::string wayOutName(const ::testing::TestParamInfo<WayOut>& info) { return info.param.how; }
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.how; }

class PortGivenBack : public ::testing::TestWithParam<WayOut> {};

}  // namespace

// Exclusive mode outlives a program killed while it holds the port, as long
// as the device stays open elsewhere; the release handlers end it first.
// Sanitizer builds may report a crash signal themselves, so only the plain
// ending signals must come back exactly.
TEST_P(PortGivenBack, ExclusiveModeEndsWhenTheProgramIsEndedFromOutsideOrCrashes)
{
    const WayOut& w = GetParam();
    PtyPort pty(3, std::string(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(pty.ok());
    PortHolder holder(pty, w.signal ? nullptr : "crash");
    ASSERT_TRUE(holder.waitOpen());
    int status = holder.end(w.signal);
    EXPECT_TRUE(ended(status)) << status;
    if (w.exactSignal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), w.signal);
    }
    EXPECT_FALSE(pty.exclusive()) << "the port is still in exclusive mode";
}

INSTANTIATE_TEST_SUITE_P(Posix, PortGivenBack,
                         ::testing::Values(WayOut{"SIGINT", SIGINT, true}, WayOut{"SIGTERM", SIGTERM, true},
                                           WayOut{"SIGHUP", SIGHUP, true}, WayOut{"SIGQUIT", SIGQUIT, true},
                                           WayOut{"SIGSEGV", SIGSEGV, false}, WayOut{"SIGABRT", SIGABRT, false},
                                           WayOut{"BadMemoryAccess", 0, false}),
                         wayOutName);

// SIGKILL leaves the program no way to clean up: the emulator's side of the
// pseudo-terminal ends the exclusive mode once the program's descriptor is
// closed, so the next program can open the port.
TEST(EmulatorPort, EndsTheExclusiveModeAKilledProgramLeft)
{
    PtyPort pty(3);
    ASSERT_TRUE(pty.ok());
    for (int run = 1; run <= 2; ++run) {
        PortHolder holder(pty);
        ASSERT_TRUE(holder.waitOpen()) << "run " << run;
        EXPECT_TRUE(pty.exclusive()) << "the program holds the port exclusively";
        int status = holder.end(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status));
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (pty.exclusive() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(pty.exclusive()) << "run " << run;
    }
}

// Closes beside a program that still holds the port (its own reopen, or a
// descriptor opened before it claimed the port) leave its exclusive mode
// alone.
TEST(EmulatorPort, KeepsTheExclusiveModeOfAProgramStillHoldingThePort)
{
    PtyPort pty(3);
    ASSERT_TRUE(pty.ok());
    ComPortDirScope scope(pty.dir());
    int before = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(before, 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(bus_hal_open(3, 1000000.0f), 1);
    close(before);
    // Give the watcher the time to act on those closes if it were to.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(pty.exclusive());
    bus_hal_close();
    EXPECT_FALSE(pty.exclusive());
}
