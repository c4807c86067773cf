// The camsim program: serves COM<n> in a folder until SIGTERM, then tidies
// up, and keeps the pace of the line the tool sets up.
#include "bus_hal.h"
#include "camsim_scene.h"
#include "tool_end.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs camsim as a child process and holds its output pipe. The constructor returns once the
// export line has been read or the output has ended; exportedDir stays empty in the second case,
// which is how a refused start shows. The destructor stops the child, so a test that fails early
// leaves no process behind.
struct Program {
    pid_t pid = -1;
    FILE* out = nullptr;
    std::string exportedDir;

    explicit Program(std::vector<std::string> args)
    {
        int pipeFds[2];
        // With no pipe nothing is started: pid stays -1 and out stays null, and the destructor
        // then has nothing to do.
        if (pipe(pipeFds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            std::vector<char*> argv{const_cast<char*>(CAMSIM_PROGRAM)};
            // The pointers refer to the strings in args, which stay alive and unchanged until
            // execv; the list must end in a null pointer.
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(CAMSIM_PROGRAM, argv.data());
            // Reached only when execv fails. _exit keeps the forked copy of the test program from
            // running the parent's exit handlers.
            _exit(127);
        }
        ::close(pipeFds[1]);
        out = fdopen(pipeFds[0], "r");
        char line[512];
        // The loop also ends if the child exits without printing the line. That depends on the
        // parent having closed its own write end above, or the read would wait forever.
        while (out && fgets(line, sizeof line, out)) {
            const char* prefix = "export COM_PORT_DIR=";
            if (strncmp(line, prefix, strlen(prefix)) == 0) {
                exportedDir = line + strlen(prefix);
                exportedDir.erase(exportedDir.find_last_not_of("\r\n") + 1);
                break;
            }
        }
    }

    int terminate()
    {
        int status = -1;
        // The guard matters because kill with pid -1 would signal every process the user may
        // signal. Clearing pid afterwards lets the destructor follow an explicit terminate()
        // harmlessly.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            pid = -1;
        }
        return status;
    }

    ~Program()
    {
        terminate();
        if (out)
            fclose(out);
    }
};

const int PICTURE_BYTES = 19200;

bool exists(const std::string& path)
{
    // lstat looks at the link itself, so a COM7 link left behind still counts as existing when its
    // target is gone.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(Program, ServesTheChosenPortInTheChosenFolderAndRemovesItsLink)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char base[] = "/tmp/camsim-prog-XXXXXX";
    ASSERT_TRUE(mkdtemp(base));
    std::string dir = std::string(base) + "/com";
    {
        Program camsim({"--dir", dir, "--port", "7", "--model", "30"});
        ASSERT_EQ(camsim.exportedDir, dir);
        ToolEnd tool(dir + "/COM7");
        ASSERT_TRUE(tool.ok());
        // Like a port scan followed by a connection: open and close many times.
        for (int i = 0; i < 20; ++i)
            tool.reopen();
        EXPECT_EQ(hexText(tool.ask(hex("FF FE 0C 1D 01 10"), 1)), "A2");
        tool.close();
        tool.reopen();
        Bytes reply = tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7);
        ASSERT_EQ(reply.size(), 7u);
        EXPECT_EQ(reply[4], 30);
        int status = camsim.terminate();
        // A program simply killed by SIGTERM would fail WIFEXITED; exit code 0 shows that it
        // caught the signal and finished in its own way.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_FALSE(exists(dir + "/COM7"));
    EXPECT_FALSE(exists(dir));  // it made the folder, so it removes it
    rmdir(base);
}

TEST(Program, DefaultsToATemporaryFolderAndComThree)
{
    std::string dir;
    {
        Program camsim({});
        dir = camsim.exportedDir;
        ASSERT_FALSE(dir.empty());
        ToolEnd tool(dir + "/COM3");
        ASSERT_TRUE(tool.ok());
        EXPECT_EQ(hexText(tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7)), "FF FF 64 03 14 42 42");
        EXPECT_EQ(camsim.terminate() == 0, true);
    }
    EXPECT_FALSE(exists(dir));
}

TEST(Program, RefusesUnknownOptions)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--model", "25"}, {"--vary-light", "0"}, {"--vary-light"}, {"--short-capture-at", "-1"},
        {"--scene", "photo"}, {"--scene", "Shaded"}, {"--scene"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : std::string()));
        Program camsim(args);
        EXPECT_TRUE(camsim.exportedDir.empty());
        int status = camsim.terminate();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    }
}

// --vary-light N: the light of the cycle changes every N pictures, here on
// a fixed scene, so that only the light tells the pictures apart; on the
// shaded scene (the program's own) as on the flat one.
TEST(Program, VaryLightChangesTheLightEveryNPicturesOnEitherScene)
{
    const struct {
        std::vector<std::string> sceneArgs;
        CamScene scene;
    } cases[] = {{{}, CamScene::Shaded}, {{"--scene", "shaded"}, CamScene::Shaded}, {{"--scene", "flat"}, CamScene::Flat}};
    for (const auto& c : cases) {
        SCOPED_TRACE(camsim_scene_name(c.scene) + std::string(c.sceneArgs.empty() ? " by default" : ""));
        std::vector<std::string> args = {"--no-pace", "--fixed", "--frame", "4", "--vary-light", "2"};
        args.insert(args.end(), c.sceneArgs.begin(), c.sceneArgs.end());
        Program camsim(args);
        ASSERT_FALSE(camsim.exportedDir.empty());
        ToolEnd tool(camsim.exportedDir + "/COM3");
        ASSERT_TRUE(tool.ok());
        Bytes previous;
        for (int picture = 0; picture < 6; ++picture) {
            SCOPED_TRACE(picture);
            const Bytes frame = fromInterlaced(tool.ask(hex("78 FF FF 64 02 17 82"), PICTURE_BYTES));
            Bytes expected(PICTURE_BYTES);
            camsim_render_scene(4, 1, c.scene, camsim_light(picture / 2), expected.data());
            EXPECT_EQ(frame, expected) << camsim_light(picture / 2).name;
            if (picture % 2 == 1) {
                EXPECT_EQ(frame, previous) << "the light holds for two pictures";
            } else if (picture > 0) {
                EXPECT_NE(frame, previous) << "the light changed";
            }
            previous = frame;
        }
    }
}

namespace {

// A program that holds the port exclusively and is then killed outright.
void holdExclusivelyAndDie(const std::string& path)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        // The byte goes out only after the exclusive claim has succeeded. On a failure the child
        // exits, the pipe closes, and the parent's read returns 0 instead of 1.
        if (fd >= 0 && ioctl(fd, TIOCEXCL) == 0 && write(ready[1], "x", 1) == 1)
            pause();
        _exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder could not claim the port";
    ::close(ready[0]);
    // SIGKILL cannot be caught, so the holder gets no chance to lift the exclusive mode itself.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// True when the port can be opened and is not in exclusive mode (root may
// open a port in exclusive mode, so the mode itself is looked at).
bool portFree(const std::string& path)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Starts at 1 so that a failed query counts as not free.
    int exclusive = 1;
    ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive == 0;
}

}  // namespace

TEST(Program, TheNextClientCanOpenThePortAfterOneWasKilledHoldingItExclusively)
{
    Program camsim({});
    ASSERT_FALSE(camsim.exportedDir.empty());
    std::string path = camsim.exportedDir + "/COM3";
    holdExclusivelyAndDie(path);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Freeing the port takes the emulator a moment after the holder's death, so it is polled for
    // up to ten seconds.
    while (!portFree(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(portFree(path));
    ToolEnd tool(path);
    ASSERT_TRUE(tool.ok());
    EXPECT_EQ(hexText(tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7)), "FF FF 64 03 14 42 42");
}

namespace {

// Line time of bytes at baud, ten bits a byte, in milliseconds.
double lineMs(int bytes, int baud)
{
    return bytes * 10.0 * 1000.0 / baud;
}

// A capture as the USB2Dynamixel link makes it, through the serial layer on
// COM3 in dir opened at baud: the milliseconds until the whole picture was
// in, or -1 when it was not in within waitMs.
double captureMs(const std::string& dir, int baud, int waitMs)
{
    ComPortDirScope scope(dir);
    if (!bus_hal_open(3, float(baud)))
        return -1;
    const unsigned char capture[] = {0x78, 0xFF, 0xFF, 0x64, 0x02, 0x17, 0x82};
    std::vector<unsigned char> picture(PICTURE_BYTES);
    BusCounter start;
    bus_hal_start(&start);
    bus_hal_tx(capture, int(sizeof capture));
    int received = 0;
    while (received < PICTURE_BYTES && !elapsedExceeds(&start, waitMs)) {
        const int n = bus_hal_rx(picture.data() + received, PICTURE_BYTES - received);
        if (n > 0)
            received += n;
    }
    const double ms = elapsedMs(&start);
    bus_hal_close();
    return received == PICTURE_BYTES ? ms : -1;
}

struct PaceCase {
    const char* name;
    std::vector<std::string> options;
    int portBaud;  // what the tool sets on its port
    bool paced;
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

// The program keeps the pace of the line the tool set up, as a real camera
// does, unless told not to.
const PaceCase PACE_CASES[] = {
    {"DefaultAtUsb2Dynamixel", {}, 1000000, true},
    {"DefaultFollowsThePortSpeed", {}, 115200, true},
    // Paced, this picture would take 20 s.
    {"NoPace", {"--no-pace"}, 9600, false},
};

class ProgramPace : public ::testing::TestWithParam<PaceCase> {};

}  // namespace

TEST_P(ProgramPace, APictureTakesTheLineTimeOfItsBytesOnlyWhenPaced)
{
    const PaceCase& c = GetParam();
    Program camsim(c.options);
    ASSERT_FALSE(camsim.exportedDir.empty());
    const double line = lineMs(PICTURE_BYTES, c.portBaud);
    const int waitMs = c.paced ? int(line) + 10000 : int(line / 2);
    const double ms = captureMs(camsim.exportedDir, c.portBaud, waitMs);
    ASSERT_GE(ms, 0) << "no whole picture within " << waitMs << " ms";
    if (c.paced)
        EXPECT_GE(ms, line);
    else
        EXPECT_LT(ms, line / 2);
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramPace, ::testing::ValuesIn(PACE_CASES),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return info.param.name; });
