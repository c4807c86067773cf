// lumeye end to end: the program runs as a child process against the
// camera emulator serving COM3.
#include "camsim.h"
#include "camsim_scene.h"
#include "dialog_answer.h"
#include "framefile.h"
#include "lumeye_cli.h"
#include "lumeyegui.h"
#include "lutcolor.h"
#include "lumeye_child.h"
#include "lutview.h"
#include "ptyport.h"
#include "special_files.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = LumeyeRun;

// The last chunks of the emulator's wire log, with their times: what a
// failed transfer looked like on the line.
std::string wireTail(CamSim& sim, size_t chunks)
{
    // Works on a copy of the log, so the emulator may go on adding chunks while the text is built.
    const std::vector<CamWireChunk> log = sim.wireLog();
    std::string text;
    // Comparing before subtracting keeps the unsigned index from wrapping: with 12 chunks wanted,
    // a log of 30 starts at 18 and a log of 5 starts at 0.
    for (size_t i = log.size() > chunks ? log.size() - chunks : 0; i < log.size(); ++i) {
        char line[64];
        snprintf(line, sizeof line, "\n%9.4f s %s", log[i].seconds, log[i].out ? "out" : "in ");
        text += line;
        // Eight bytes are enough to recognise a chunk; longer ones are cut so that the failure
        // message stays readable.
        for (size_t k = 0; k < log[i].bytes.size() && k < 8; ++k) {
            snprintf(line, sizeof line, " %02X", log[i].bytes[k]);
            text += line;
        }
    }
    return text;
}

std::string bytesOf(const CamBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Counts newline characters, so "\r\n" is one line and text after the last newline is not counted:
// "a\nb" gives 1.
int countLines(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

class LumeyeCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = makeWorkFolder("lumeye-cli");
        ASSERT_FALSE(work.empty());
    }
    void TearDown() override
    {
        camera.reset();
        EXPECT_TRUE(removeWorkFolder(work));
    }

    // A model-20 camera on COM3 speaking the given framing.
    void startCamera(CamFraming framing = CamFraming::Auto, int model = 20)
    {
        // The new Camera is built before the old one is destroyed. A test that replaces a running
        // camera therefore resets the pointer first, or the old ComPortDirScope would end after
        // the new one had begun.
        camera.reset(new Camera(framing, model));
    }
    // Needs a started camera: the pointer is dereferenced unchecked.
    CamSim& sim() { return camera->sim; }

    std::string file(const char* name) { return work + "/" + name; }

    // Runs lumeye with the arguments; stdout and stderr are collected.  With
    // interruptWhen it gets a SIGINT (Ctrl-C) once that condition holds.
    Result run(const std::vector<std::string>& args, std::function<bool()> interruptWhen = nullptr,
               long fileSizeLimit = -1)
    {
        // killAfterMs keeps its default of 0, so a run through here is waited for without limit.
        // Tests that expect a possible hang call runLumeye with a limit of their own.
        LumeyeRunOptions options;
        options.interruptWhen = interruptWhen;
        options.fileSizeLimit = fileSizeLimit;
        return runLumeye(work, args, options);
    }

    struct Camera {
        Camera(CamFraming framing, int model, int paceBaud = 0) : Camera(options(framing, model, paceBaud)) {}
        explicit Camera(const CamSimOptions& options) : scope(pty.dir()), sim(options) { sim.start(pty.masterFd()); }
        static CamSimOptions options(CamFraming framing, int model, int paceBaud)
        {
            CamSimOptions o;
            o.framing = framing;
            o.model = model;
            o.paceBaud = paceBaud;
            return o;
        }
        PtyPort pty{3};
        ComPortDirScope scope;
        CamSim sim;
    };

    std::string work;
    std::unique_ptr<Camera> camera;
};

}  // namespace

TEST_F(LumeyeCli, UsageErrorsExitTwoWithTheUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--link", "usb3", "check"},
        {"--port", "x", "check"},
        {"capture"},
        {"check", "extra"},
        {"reg-read", "0x100"},
        {"reg-write", "5"},
        {"--png", "a.png", "capture", "b.png"},
        {"--bogus", "check"},
        {"overlay"},
        {"overlay", "--lut", "t.lut", "--png", "o.png"},
        {"overlay", "--frame", "f.raw"},
        {"overlay", "extra", "--lut", "t.lut", "--frame", "f.raw", "--png", "o.png"},
        {"capture", "--count", "5"},
        {"--count", "5", "check"},
        {"--lut", "t.lut", "check"},
        {"--frame", "f.raw", "regions"},
        {"settings"},
        {"lock", "extra"},
        {"--png", "s.png", "settings", "s.txt"},
        {"teach", "out.lut"},
        {"--tolerance", "5", "check"},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        EXPECT_EQ(r.code, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("Usage: lumeye"), std::string::npos);
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(LumeyeCli, HelpDocumentsEveryCommandAndOption)
{
    Result r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"ports", "check", "capture FILE", "flash-lut FILE", "read-lut FILE", "regions", "grid",
                             "gvg", "reg-read ADDR [COUNT]", "reg-write ADDR VALUE", "factory FILE",
                             "settings FILE", "lock", "overlay", "teach OUT",
                             "--link", "--port", "--png", "--lut", "--frame", "--count", "--box", "--class",
                             "--tolerance", "--exact", "usb2dyn", "rbc", "cm510", "direct",
                             "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(LumeyeCli, HelpNamesEveryOptionTheParserTakes)
{
    Result r = run({"-h"});
    EXPECT_EQ(r.code, 0);
    // The names come from the program's own list, so an option added there without a line in the
    // help fails this test.
    const std::vector<std::string> names = commandLineOptionNames();
    // Without a minimum, an empty list would pass the loop below without checking anything.
    EXPECT_GE(names.size(), 4u);
    // Each as an option of its own: "-h" inside "--help" does not count.
    for (const std::string& name : names) {
        bool listed = false;
        // Six combinations are tried, a space or comma before the name and a space, comma or
        // equals sign after it. Inside "--help" the text "-h" follows a hyphen, so it matches none
        // of them.
        for (const char* before : {" ", ","})
            for (const char* after : {" ", ",", "="})
                listed = listed || r.out.find(before + name + after) != std::string::npos;
        EXPECT_TRUE(listed) << name;
    }
}

TEST_F(LumeyeCli, OptionsTakeEitherFormAnywhereAndTheLastCounts)
{
    startCamera(CamFraming::RBC, 30);
    // In the third case port 7 and link cm5 are given first and overridden later; if either still
    // counted, the RBC camera on port 3 would not answer. The last case ends the options with
    // "--".
    const std::vector<std::vector<std::string>> cases = {
        {"--link=rbc", "--port=3", "check"},
        {"check", "--link", "rbc", "--port", "3"},
        {"--port", "7", "--link", "cm5", "check", "--port", "3", "--link=rbc"},
        {"--link", "rbc", "--port", "3", "--", "check"},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "Check Camera: Lumeye3.0 Found\n") << args[0];
    }
}

TEST_F(LumeyeCli, PortsListsTheCameraPortOrFails)
{
    startCamera();
    Result r = run({"ports"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "3\n");
    // The camera's scope has to end before the next one begins, so that the two do not overlap.
    camera.reset();

    // A device does exist here, but on port 30, and the command must still report that there is no
    // serial port.
    PtyPort elsewhere(30);
    ComPortDirScope scope(elsewhere.dir());
    r = run({"ports"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("no serial port"), std::string::npos);
}

TEST_F(LumeyeCli, CheckOverEveryConnectionType)
{
    struct Case {
        const char* link;
        CamFraming framing;
    } cases[] = {{"usb2dyn", CamFraming::Bus},
                 {"rbc", CamFraming::RBC},
                 {"cm510", CamFraming::CM5},
                 {"direct", CamFraming::Short}};
    for (const Case& c : cases) {
        // Ends the previous camera before startCamera builds the next, because replacing it in one
        // step would let their port scopes overlap.
        camera.reset();
        startCamera(c.framing, 30);
        Result r = run({"--link", c.link, "--port", "3", "check"});
        EXPECT_EQ(r.code, 0) << c.link << ": " << r.err;
        EXPECT_EQ(r.out, "Check Camera: Lumeye3.0 Found\n") << c.link;
    }
}

TEST_F(LumeyeCli, CheckFailuresExitOne)
{
    Result r = run({"--port", "3", "check"});  // no device at all
    EXPECT_EQ(r.code, 1);
    // For the check command this line is the result and goes to standard output. The other
    // commands report their check on standard error, as the reg-read below shows.
    EXPECT_EQ(r.out, "Check Camera: COM not open\n");
    EXPECT_NE(r.err.find("cannot open port 3"), std::string::npos);

    startCamera();
    CamSimFaults silent;
    silent.neverAnswer = true;
    // Faults can be changed while the emulator runs, so the same camera falls silent without being
    // restarted.
    sim().setFaults(silent);
    r = run({"--port", "3", "reg-read", "0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Check Camera: No PING Resp."), std::string::npos);
    EXPECT_TRUE(r.out.empty());
}

// An answer that names no camera model this tool knows is no camera: the
// check fails, and no other command goes on talking to whatever answered.
TEST_F(LumeyeCli, CameraNotFoundIsAFailure)
{
    startCamera(CamFraming::Short, 10);  // model 1 cannot be recognised over short commands
    Result r = run({"--link", "direct", "--port", "3", "check"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Check Camera: Not found\n");
    EXPECT_NE(r.err.find("no known camera on port 3"), std::string::npos) << r.err;

    // Empties the record, so that a register write found afterwards can only come from the
    // reg-write that follows.
    sim().clearRegisterWrites();
    r = run({"--link", "direct", "--port", "3", "reg-write", "0x5A", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Check Camera: Not found"), std::string::npos) << r.err;
    // The failed check must stop the command before it writes, not merely change its exit status.
    EXPECT_TRUE(sim().registerWrites().empty());
    r = run({"--link", "direct", "--port", "3", "capture", file("frame.raw")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(readWhole(file("frame.raw")).empty());
}

// Output files appear only complete: a write that comes up short (a full
// disk) leaves an existing file as it was, and no half file behind.
TEST_F(LumeyeCli, OutputFilesAreReplacedOnlyWhenComplete)
{
    startCamera(CamFraming::Bus);
    const std::string old = "the previous contents";
    // Each case names its output apart from the arguments, because the file is filled beforehand
    // and compared afterwards.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {"raw capture", {"capture", file("out.raw")}, "out.raw"},
        {"png capture", {"capture", file("out.png")}, "out.png"},
        {"table read", {"read-lut", file("out.lut")}, "out.lut"},
        {"drawn regions", {"regions", "--png", file("out2.png")}, "out2.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWhole(file(c.output), old);
        std::vector<std::string> args = {"--port", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The limit of 1000 is far below the 19,200 bytes of a raw frame and the 4,096 of a table,
        // so the write breaks off part-way.
        Result r = run(args, nullptr, 1000);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_EQ(readWhole(file(c.output)), old);
        // The same command without the limit must succeed and change the file, which shows that
        // the limit, and nothing else, caused the failure above.
        r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(readWhole(file(c.output)), old);
    }
    // No temporary file is left behind by the failed writes.
    std::set<std::string> names;
    if (DIR* dir = opendir(work.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        closedir(dir);
    }
    // Besides the four outputs only stdout and stderr may be there, the files through which
    // runLumeye collects the program's text.
    EXPECT_EQ(names, (std::set<std::string>{"out.raw", "out.png", "out.lut", "out2.png", "stdout", "stderr"}));
}

TEST_F(LumeyeCli, CaptureWritesRawBytesOrATrueColourPng)
{
    startCamera(CamFraming::Bus);
    Result r = run({"--port", "3", "capture", file("frame.raw")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Check Camera: Lumeye2 Found"), std::string::npos);
    // Fetched after the run, when the emulator's last frame is the one lumeye received.
    const CamBytes raw = sim().lastFrame();
    EXPECT_EQ(readWhole(file("frame.raw")), std::string(raw.begin(), raw.end()));

    // The file name's ending selects the format: .png gives a picture, other names the bytes as
    // sent.
    r = run({"--port", "3", "capture", file("frame.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    QImage png(QString::fromStdString(file("frame.png")));
    ASSERT_EQ(png.size(), QSize(160, 120));
    EXPECT_FALSE(png.hasAlphaChannel());
    // The expected picture is drawn by LUTView from the same bytes, so the test compares the
    // program with the library's own rendering instead of a stored image.
    LUTView view;
    // Asked for again, since the PNG came from a second capture and the frame saved above belongs
    // to the first.
    const CamBytes frame = sim().lastFrame();
    memcpy(view.frameData(), frame.data(), FRAME_SIZE);
    QImage expected;
    view.renderFrame(expected);
    // The mask drops the top byte, alpha, which may differ between image formats while the colours
    // agree.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(png.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;

    // The folder "missing" does not exist, so the capture works but its file cannot be created.
    r = run({"--port", "3", "capture", work + "/missing/frame.png"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

// The usage errors of --count, each with its reason; nothing reaches the
// camera.
TEST_F(LumeyeCli, CountUsageErrorsSayWhy)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"capture", "--count", "0", "c.clip"}, "--count needs a number of pictures from 1 to 1,000, not '0'"},
        {{"capture", "--count", "1001", "c.clip"}, "--count needs a number of pictures from 1 to 1,000, not '1001'"},
        {{"capture", "--count=five", "c.clip"}, "--count needs a number of pictures from 1 to 1,000, not 'five'"},
        {{"capture", "--count", "-3", "c.clip"}, "--count needs a number of pictures from 1 to 1,000, not '-3'"},
        {{"read-lut", "--count", "5", "t.lut"}, "--count goes with capture"},
        {{"capture", "--count", "5", "c.PNG"}, "capture --count writes a clip of raw frames, not a picture"},
    };
    startCamera(CamFraming::Bus);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        std::vector<std::string> args = {"--port", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(std::string("lumeye: ") + c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: lumeye"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(sim().bytesIn().empty());
}

// capture --count N: the N pictures the camera sent, in order, each byte
// for byte as it left the emulator, over each kind of link.  The scene moves
// and its light changes between pictures, so each picture is compared with
// the one the emulator sent in its place.
TEST_F(LumeyeCli, CaptureCountWritesTheCamerasPicturesBackToBack)
{
    struct Case {
        const char* link;
        CamFraming framing;
    } cases[] = {{"usb2dyn", CamFraming::Bus}, {"cm510", CamFraming::CM5}, {"direct", CamFraming::Short}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        CamSimOptions options;
        options.framing = c.framing;
        options.lightEvery = 1;
        camera.reset();  // its port first: the new one takes the same COM3
        camera.reset(new Camera(options));
        const int count = 5;
        Result r = run({"--link", c.link, "--port", "3", "capture", "--count", std::to_string(count), file("five.clip")});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.out.empty());
        const std::string clip = readWhole(file("five.clip"));
        const std::string sent = bytesOf(sim().picturesSent());
        ASSERT_EQ(sent.size(), size_t(count * FRAME_SIZE)) << "the emulator sent another number of pictures";
        ASSERT_EQ(clip.size(), sent.size());
        for (int k = 0; k < count; ++k) {
            const std::string written = clip.substr(size_t(k * FRAME_SIZE), FRAME_SIZE);
            EXPECT_EQ(written, sent.substr(size_t(k * FRAME_SIZE), FRAME_SIZE)) << "picture " << k + 1;
            if (k > 0) {
                EXPECT_NE(written, clip.substr(size_t((k - 1) * FRAME_SIZE), FRAME_SIZE))
                    << "pictures " << k << " and " << k + 1 << " alike: the comparison would not see a mix-up";
            }
        }
    }
    // To standard output, and one picture: a clip of one frame, a raw frame.
    sim().clearWireLog();
    Result r = run({"--link", "direct", "--port", "3", "capture", "--count", "2", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, bytesOf(sim().picturesSent()));
    r = run({"--link", "direct", "--port", "3", "capture", "--count", "1", file("one.raw")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readWhole(file("one.raw")), bytesOf(sim().lastFrame()));
}

// A picture that fails ends the capture: the message names it and says
// that nothing was written, and an existing file stays as it was.
TEST_F(LumeyeCli, CaptureCountThatFailsPartWayNamesThePictureAndWritesNothing)
{
    struct Case {
        const char* name;
        CamSimFaults faults;
        int count;
        const char* message;
    } cases[] = {
        {"third picture short", [] {
             CamSimFaults f;
             f.shortCaptureAt = 2;
             return f;
         }(), 5, "lumeye: capture failed on picture 3 of 5: no complete image arrived; nothing written\n"},
        {"noise from the start", [] {
             CamSimFaults f;
             f.strayBytes = {0x5A, 0xA5, 0x00};
             return f;
         }(), 4, "lumeye: capture failed on picture 1 of 4: damaged picture: 3 extra bytes; nothing written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.reset();
        startCamera(CamFraming::Bus);
        sim().setFaults(c.faults);
        writeWhole(file("old.clip"), "the previous clip");
        Result r = run({"--port", "3", "capture", "--count", std::to_string(c.count), file("old.clip")});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(readWhole(file("old.clip")), "the previous clip");
        if (c.faults.shortCaptureAt >= 0) {
            // The pictures after the short one come whole again.
            r = run({"--port", "3", "capture", "--count", "2", file("old.clip")});
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(readWhole(file("old.clip")).size(), size_t(2 * FRAME_SIZE));
        }
    }
}

TEST_F(LumeyeCli, LutFlashAndReadBackRoundTrip)
{
    startCamera(CamFraming::Short);
    // A fixed seed gives the same table on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string table(LUT_SIZE, '\0');
    for (char& c : table)
        c = char(random() % 8);
    writeWhole(file("in.lut"), table);
    Result r = run({"--link", "direct", "--port", "3", "flash-lut", file("in.lut")});
    ASSERT_EQ(r.code, 0) << r.err << wireTail(sim(), 12);
    // The emulator's copy is compared before the table is read back. A round trip alone would miss
    // an error that flashing and reading make in opposite ways, such as the same swap of bytes.
    const CamBytes inCamera = sim().lut();
    EXPECT_EQ(std::string(inCamera.begin(), inCamera.end()), table);

    r = run({"--link", "direct", "--port", "3", "read-lut", file("out.lut")});
    ASSERT_EQ(r.code, 0) << r.err << wireTail(sim(), 12);
    EXPECT_EQ(readWhole(file("out.lut")), table);

    // Cut from 4,096 to 4,000 bytes. The refusal has to state both sizes, with thousands
    // separators.
    writeWhole(file("short.lut"), table.substr(0, 4000));
    r = run({"--link", "direct", "--port", "3", "flash-lut", file("short.lut")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("short.lut has 4,000 bytes, a table has 4,096"), std::string::npos) << r.err;
}

TEST_F(LumeyeCli, LutFailuresExitOne)
{
    startCamera();
    CamSimFaults faults;
    // The one fault serves both directions: flashing and reading each fail on this answer, with a
    // message of their own.
    faults.badLutModeAnswer = true;
    sim().setFaults(faults);
    writeWhole(file("in.lut"), std::string(LUT_SIZE, '\1'));
    Result r = run({"--port", "3", "flash-lut", file("in.lut")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("LUT flash failed"), std::string::npos);
    r = run({"--port", "3", "read-lut", file("out.lut")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("LUT read failed"), std::string::npos);
    EXPECT_TRUE(readWhole(file("out.lut")).empty());
}

TEST_F(LumeyeCli, ResultsPrintAndDrawOverACapturedFrame)
{
    startCamera(CamFraming::Bus);
    Result r = run({"--port", "3", "regions"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.compare(0, 7, "msg:   "), 0);
    // One line for each of the regions 1 to 15. They end in "\r\n", which countLines counts once.
    EXPECT_EQ(countLines(r.out), 15);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");

    r = run({"--port", "3", "grid", "--png", file("grid.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(countLines(r.out), 24);
    const CamBytes grid = sim().gridResult();
    // Two cells of three characters and the terminating zero take 7 of the 8 chars.
    char firstRow[8];
    snprintf(firstRow, sizeof firstRow, "%02X %02X ", grid[0], grid[1]);
    EXPECT_EQ(r.out.substr(0, 6), firstRow);
    // A row is 32 cells of three characters, the last ending in the newline instead of a space, so
    // the first newline stands at 32 * 3 - 1 = 95.
    EXPECT_EQ(r.out.find('\n'), size_t(32 * 3 - 1));
    EXPECT_EQ(QImage(QString::fromStdString(file("grid.png"))).size(), QSize(160, 120));

    r = run({"--port", "3", "gvg"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(countLines(r.out), 16);
    // Here a row has 20 cells, which puts the first newline at index 59.
    EXPECT_EQ(r.out.find('\n'), size_t(20 * 3 - 1));

    r = run({"--port", "3", "regions", "--png", file("regions.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(file("regions.png"))).size(), QSize(160, 120));
}

TEST_F(LumeyeCli, RegistersAreReadAndWritten)
{
    startCamera(CamFraming::RBC);
    // The address is hexadecimal and the value decimal, so both notations are tried in one
    // command; 51 is 0x33, the first byte read back below.
    Result r = run({"--link", "rbc", "--port", "3", "reg-write", "0x5A", "51"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sim().registers()[0x5A], 51);

    // Set in the emulator directly, so the read is also checked against a value that lumeye did
    // not write.
    sim().setRegister(0x5B, 0xC4);
    r = run({"--link", "rbc", "--port", "3", "reg-read", "0x5A", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    char expected[16];
    // 33 is the value written above and C4 the one set in the emulator; the third register is
    // whatever the emulator holds there.
    snprintf(expected, sizeof expected, "33 C4 %02X\n", sim().registers()[0x5C]);
    EXPECT_EQ(r.out, expected);
}

TEST_F(LumeyeCli, FactoryFileWritesItsPairsOrNothing)
{
    startCamera();
    // Pairs may be split by spaces, tabs or newlines and use small letters. The numbers are
    // hexadecimal without a prefix: "10" writes 0x10.
    writeWhole(file("camerareg15.txt"), "5A 10\n5b 2F\t70 28\n");
    Result r = run({"--port", "3", "factory", file("camerareg15.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<CamRegisterWrite> expected = {{0x5A, 0x10}, {0x5B, 0x2F}, {0x70, 0x28}};
    EXPECT_EQ(sim().registerWrites(), expected);

    // The window's parser and messages: any bad word, or a number that would
    // wrap (register 100 onto register 0, value 180 to 80), writes nothing;
    // the camera is not even asked.
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } bad[] = {
        {"word.txt", "5A 10\n5B zz\n", "word.txt line 2: 'zz' is not a hexadecimal number; nothing written"},
        {"register.txt", "5A 10\n100 05\n", "register.txt line 2: register 100 is outside 00..FF; nothing written"},
        {"value.txt", "5A 10\n5B 180\n", "value.txt line 2: value 180 is outside 00..FF; nothing written"},
        {"empty.txt", "", "empty.txt holds no register pairs; nothing written"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each case, so the checks for silence below concern this run
        // alone.
        sim().clearWireLog();
        sim().clearRegisterWrites();
        writeWhole(file(c.name), c.text);
        r = run({"--port", "3", "factory", file(c.name)});
        EXPECT_EQ(r.code, 1);
        // The message starts with the file's full path, hence the folder in front of the expected
        // text.
        EXPECT_NE(r.err.find(work + "/" + c.message), std::string::npos) << r.err;
        EXPECT_TRUE(sim().registerWrites().empty());
        EXPECT_TRUE(sim().bytesIn().empty());
    }
}

namespace {

// The registers of the settings write sequence (models other than 30), in
// order, and settings in them that differ register by register; the three
// registers whose writes encode only some bits hold those bits alone.
const int SETTINGS_SEQUENCE[] = {0x73, 0x74, 0x75, 0x14, 0x15, 0x16, 0x17, 0x5A, 0x5B, 0x5C, 0x01, 0x70, 0x80};

void setDistinctSettings(CamSim& sim, uint8_t seed)
{
    for (size_t i = 0; i < 10; ++i)
        sim.setRegister(SETTINGS_SEQUENCE[i], uint8_t(seed + 7 * i));
    sim.setRegister(0x01, 0x31);
    sim.setRegister(0x70, 0x29);
    sim.setRegister(0x80, 0x08);
}

std::string settingsText(CamSim& sim)
{
    const std::array<uint8_t, 256> registers = sim.registers();
    std::string text;
    for (int address : SETTINGS_SEQUENCE) {
        char line[16];
        snprintf(line, sizeof line, "%02X %02X\n", address, registers[size_t(address)]);
        text += line;
    }
    return text;
}

std::vector<CamRegisterWrite> sequenceWrites(CamSim& sim)
{
    std::vector<CamRegisterWrite> writes;
    for (int address : SETTINGS_SEQUENCE)
        writes.push_back({uint8_t(address), sim.registers()[size_t(address)]});
    return writes;
}

}  // namespace

// settings writes what the read-back found, one pair a line in the order of
// the settings write sequence; factory writes it back register for
// register, into another camera too.
TEST_F(LumeyeCli, SettingsFileRoundTripsThroughFactory)
{
    startCamera(CamFraming::Bus, 15);
    setDistinctSettings(sim(), 0x21);
    sim().clearRegisterWrites();
    Result r = run({"--port", "3", "settings", file("robot.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string saved = settingsText(sim());
    EXPECT_EQ(readWhole(file("robot.txt")), saved);
    EXPECT_EQ(saved.substr(0, 6), "73 21\n");
    // The read-back is all it sends besides the check.
    EXPECT_EQ(sim().registerWrites(), (std::vector<CamRegisterWrite>{{0x02, 0x00}}));
    const std::vector<CamRegisterWrite> expected = sequenceWrites(sim());

    camera.reset();
    startCamera(CamFraming::Bus, 20);
    setDistinctSettings(sim(), 0x42);
    sim().setRegister(0x70, 0x28);
    sim().setRegister(0x80, 0x18);
    sim().clearRegisterWrites();
    r = run({"--port", "3", "factory", file("robot.txt")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sim().registerWrites(), expected);
    EXPECT_EQ(settingsText(sim()), saved);

    // And a read-back of that camera gives the same file.
    r = run({"--port", "3", "settings", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, saved);
}

// lock: the read-back, then the settings write sequence in its order with
// both automatic modes off and every value as read back.
TEST_F(LumeyeCli, LockWritesTheReadBackWithTheAutomaticModesOff)
{
    startCamera(CamFraming::RBC, 20);
    setDistinctSettings(sim(), 0x10);
    sim().setRegister(0x73, 0x01);  // exposure 76,864
    sim().setRegister(0x74, 0x2C);
    sim().setRegister(0x75, 0x40);
    sim().setRegister(0x17, 51);
    sim().setRegister(0x14, 33);
    sim().setRegister(0x15, 16);
    sim().setRegister(0x16, 42);
    sim().setRegister(0x80, 0x18);
    std::vector<CamRegisterWrite> expected = {{0x02, 0x00}};
    for (const CamRegisterWrite& write : sequenceWrites(sim()))
        expected.push_back(write);
    expected[12].value = 0x28;  // 0x70: automatic exposure off
    expected[13].value = 0x08;  // 0x80: automatic white balance off
    sim().clearRegisterWrites();
    Result r = run({"--link", "rbc", "--port", "3", "lock"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Colours locked: exposure 76,864, gain 51, colour gains 33, 16, 42\n");
    EXPECT_EQ(sim().registerWrites(), expected);
}

// A model-3.0 camera has no read-back: both commands say why, exit 1 and
// neither write a register nor the file.
TEST_F(LumeyeCli, Model30IsRefusedAndNothingIsWritten)
{
    startCamera(CamFraming::Bus, 30);
    sim().clearRegisterWrites();
    Result r = run({"--port", "3", "settings", file("robot.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("lumeye: settings: a model 3.0 camera cannot read its settings back; nothing written"),
              std::string::npos)
        << r.err;
    EXPECT_NE(access(file("robot.txt").c_str(), F_OK), 0) << "no file";
    r = run({"--port", "3", "lock"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("lumeye: lock: a model 3.0 camera cannot read its settings back; nothing written"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(sim().registerWrites().empty());
}

// A file holding terminal control sequences puts none of them on the
// terminal through the error message.
TEST_F(LumeyeCli, FileTextInMessagesIsQuoted)
{
    // No camera is started: the file is parsed before the port matters, so the error is about its
    // second line and not about a missing device.
    writeWhole(file("escape.txt"), "10 20\n\x1b[31mred\x1b[0m 5\n");
    Result r = run({"--port", "3", "factory", file("escape.txt")});
    EXPECT_EQ(r.code, 1);
    // No raw escape character may come through; the next check wants it spelled out as the four
    // characters \x1b.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 2: '\\x1b[31mred\\x1b[0m' is not a hexadecimal number"), std::string::npos) << r.err;
}

namespace {

// Waits (up to 10 s) until the condition holds.
bool waitFor(const std::function<bool()>& condition)
{
    // The steady clock is not moved by changes to the system time, so the limit stays at 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns at once
    // without a sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST_F(LumeyeCli, InterruptedFlashEndsTheTransferModeCleanly)
{
    // Answers paced at 9600 baud: the whole table would take seconds.
    camera.reset(new Camera(CamFraming::Bus, 20, 9600));
    writeWhole(file("in.lut"), std::string(LUT_SIZE, '\3'));
    // Interrupted once a few hundred LUT words have gone out.
    Result r = run({"--port", "3", "flash-lut", file("in.lut")}, [this] { return sim().bytesIn().size() > 1000; });
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("LUT flash interrupted"), std::string::npos) << r.err;
    // The program's last bytes may still be on their way to the emulator
    // on a busy machine: the closing 'x' takes it out of the transfer mode.
    waitFor([this] { return !sim().inLutMode(); });
    const CamBytes in = sim().bytesIn();
    ASSERT_FALSE(in.empty());
    EXPECT_EQ(in.back(), 'x');
    EXPECT_FALSE(sim().inLutMode());
    const CamBytes lut = sim().lut();
    EXPECT_NE(std::string(lut.begin(), lut.end()), std::string(LUT_SIZE, '\3')) << "stopped part-way";
}

// The offline overlay is the window's LUT Overlap of the same frame and
// table, pixel for pixel, the window given both through its own Load LUT
// and Load Image. It needs no port and says nothing to the camera on one.
TEST_F(LumeyeCli, OverlayIsTheWindowsOverlayWithoutACamera)
{
    startCamera(CamFraming::Bus);
    Result r = run({"--port", "3", "capture", file("frame.raw")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::mt19937 random(11);
    std::string table(LUT_SIZE, '\0');
    for (char& c : table)
        c = char(random() % 3 == 0 ? random() % 8 : 0);
    table[lutIndex(8, 8, 8)] = char(200);  // no class: drawn black
    writeWhole(file("table.lut"), table);

    sim().clearWireLog();
    const std::vector<std::string> overlay = {"overlay", "--lut", file("table.lut"), "--frame", file("frame.raw"),
                                              "--png", file("overlay.png")};
    std::vector<std::string> onCameraPort = {"--port", "3"};
    onCameraPort.insert(onCameraPort.end(), overlay.begin(), overlay.end());
    r = run(onCameraPort);
    ASSERT_EQ(r.code, 0) << r.err;
    // Besides the picture, the frame's one line of class shares.
    EXPECT_EQ(countLines(r.out), 1) << r.out;
    EXPECT_EQ(r.out.compare(0, 2, "1 "), 0) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(sim().bytesIn().empty());
    camera.reset();
    r = run(overlay);  // no device on any port
    ASSERT_EQ(r.code, 0) << r.err;

    LumeyeGUI window;
    {
        DialogAnswer answer(QString::fromStdString(file("table.lut")));
        window.loadLutClicked();
    }
    {
        DialogAnswer answer(QString::fromStdString(file("frame.raw")));
        window.loadImageClicked();
    }
    ASSERT_EQ(window.ui.status->text(), "Image Loaded Successfully");
    const QImage shown = window.ui.overlayImage->pixmap(Qt::ReturnByValue).toImage();
    const QImage original = window.ui.originalImage->pixmap(Qt::ReturnByValue).toImage();
    const QImage png(QString::fromStdString(file("overlay.png")));
    ASSERT_EQ(png.size(), QSize(160, 120));
    ASSERT_EQ(shown.size(), QSize(160, 120));
    int classified = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            ASSERT_EQ(png.pixel(x, y) & 0xFFFFFF, shown.pixel(x, y) & 0xFFFFFF) << x << "," << y;
            classified += shown.pixel(x, y) != original.pixel(x, y);
        }
    EXPECT_GT(classified, 0) << "the table classifies part of the frame";
}

TEST_F(LumeyeCli, OverlayRefusesFilesOfTheWrongSize)
{
    writeWhole(file("table.lut"), std::string(LUT_SIZE, '\1'));
    writeWhole(file("frame.raw"), std::string(FRAME_SIZE, '\x44'));
    struct Case {
        const char* name;
        const char* lut;
        const char* frame;
        const char* reason;
    } cases[] = {
        {"short frame", "table.lut", "short.raw", "short.raw has 19,199 bytes, a camera frame has 19,200"},
        {"missing frame", "table.lut", "missing.raw", "missing.raw cannot be opened: No such file or directory"},
        {"short table", "short.lut", "frame.raw", "short.lut has 4,095 bytes, a table has 4,096"},
        {"clip of a frame and a byte", "table.lut", "broken.clip",
         "broken.clip has 19,201 bytes, not a whole number of 19,200-byte camera frames"},
    };
    writeWhole(file("short.raw"), std::string(FRAME_SIZE - 1, '\x44'));
    writeWhole(file("broken.clip"), std::string(FRAME_SIZE + 1, '\x44'));
    writeWhole(file("short.lut"), std::string(LUT_SIZE - 1, '\1'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run({"overlay", "--lut", file(c.lut), "--frame", file(c.frame), "--png", file("out.png")});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(readWhole(file("out.png")).empty());
    }
}

namespace {

// A clip made here: the emulator's scene under each of its lights in turn,
// moving on between frames.
std::string sceneClip(int frames)
{
    std::string clip;
    for (int f = 0; f < frames; ++f) {
        CamBytes frame(FRAME_SIZE);
        camsim_render_scene(f, 1, camsim_light(f), frame.data());
        clip += bytesOf(frame);
    }
    return clip;
}

// A table with the orange ball of the first frame in class 1 and a few
// thousand random cells in the other classes and in no class (200).
std::string clipTable()
{
    std::mt19937 random(5);
    std::string table(LUT_SIZE, '\0');
    for (char& entry : table)
        entry = char(random() % 2 == 0 ? 0 : random() % 3 == 0 ? 200 : 2 + random() % 6);
    const SceneObject ball = camsim_scene_objects(0, 1)[0];
    table[size_t(ball.y * 256 + ball.cr * 16 + ball.cb)] = 1;
    return table;
}

// Per class 0..7 the pixels of the frame whose cell the table gives that
// class, the frame decoded as the camera's pixel format is laid out: column
// by column, Y in the high nibble, Cr of the even and Cb of the odd columns
// carried along the rows, the very first Cb the neutral 8.
std::vector<int> classPixels(const std::string& frame, const std::string& table)
{
    std::vector<int> pixels(8, 0);
    int cr = 8, cb = 8;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const int byte = static_cast<unsigned char>(frame[size_t(120 * x + y)]);
            (x % 2 == 0 ? cr : cb) = byte & 0x0F;
            const int entry = static_cast<unsigned char>(table[size_t((byte >> 4) * 256 + cr * 16 + cb)]);
            if (entry < 8)
                ++pixels[size_t(entry)];
        }
    return pixels;
}

std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

// overlay over a clip: a line per frame, its number from 1 and the shares
// of Background and Color 1 to Color 7 in percent with two decimals, each
// as the test counts it from the frame's pixels.
TEST_F(LumeyeCli, OverlayPrintsEachFramesClassSharesAsCountedFromItsPixels)
{
    const int frames = 6;
    const std::string clip = sceneClip(frames);
    const std::string table = clipTable();
    writeWhole(file("scene.clip"), clip);
    writeWhole(file("table.lut"), table);
    Result r = run({"overlay", "--lut", file("table.lut"), "--frame", file("scene.clip")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int number = 0;
    std::vector<double> ballShares;
    while (std::getline(lines, line)) {
        ++number;
        SCOPED_TRACE(line);
        ASSERT_LE(number, frames);
        const std::vector<std::string> words = wordsOf(line);
        ASSERT_EQ(words.size(), 9u);
        EXPECT_EQ(words[0], std::to_string(number));
        const std::vector<int> pixels = classPixels(clip.substr(size_t((number - 1) * FRAME_SIZE), FRAME_SIZE), table);
        for (int c = 0; c < 8; ++c) {
            const std::string& share = words[size_t(c) + 1];
            ASSERT_EQ(share.find('.'), share.size() - 3) << "two decimals: " << share;
            EXPECT_NEAR(std::stod(share), 100.0 * pixels[size_t(c)] / FRAME_SIZE, 0.005 + 1e-9) << "class " << c;
        }
        ballShares.push_back(std::stod(words[2]));
    }
    EXPECT_EQ(number, frames);
    // Trained on the first frame's ball, class 1 covers it only under the
    // same light: what the clip is for.
    ASSERT_EQ(ballShares.size(), size_t(frames));
    EXPECT_GT(ballShares[0], 1.0);
    for (int f = 1; f < frames; ++f)
        if (f % CAMSIM_LIGHT_COUNT != 0) {
            EXPECT_LT(ballShares[size_t(f)], ballShares[0] / 4) << "frame " << f + 1;
        }
    // Without --png nothing but the lines.
    EXPECT_EQ(countLines(readWhole(file("stdout"))), frames);
}

// With --png, one picture per frame under numbered names, each the overlay
// of its own frame: its pixels in the class colours number what the test
// counts for that frame.  A one-frame clip writes exactly the file named;
// standard output takes a one-frame clip only.
TEST_F(LumeyeCli, OverlayDrawsEachFrameOfAClipIntoNumberedPictures)
{
    const int frames = 5;
    const std::string clip = sceneClip(frames);
    const std::string table = clipTable();
    writeWhole(file("scene.clip"), clip);
    writeWhole(file("table.lut"), table);
    ASSERT_EQ(mkdir(file("out").c_str(), 0755), 0);
    Result r = run({"overlay", "--lut", file("table.lut"), "--frame", file("scene.clip"), "--png", file("out/o.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(countLines(r.out), frames);
    std::set<std::string> names;
    if (DIR* dir = opendir(file("out").c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.insert(entry->d_name);
        closedir(dir);
    }
    EXPECT_EQ(names, (std::set<std::string>{"o-001.png", "o-002.png", "o-003.png", "o-004.png", "o-005.png"}));
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f + 1);
        char name[32];
        snprintf(name, sizeof name, "out/o-%03d.png", f + 1);
        const QImage png(QString::fromStdString(file(name)));
        ASSERT_EQ(png.size(), QSize(160, 120));
        const std::vector<int> pixels = classPixels(clip.substr(size_t(f * FRAME_SIZE), FRAME_SIZE), table);
        int cyan = 0, red = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                cyan += QColor(png.pixel(x, y)) == QColor(Qt::cyan);
                red += QColor(png.pixel(x, y)) == QColor(Qt::red);
            }
        EXPECT_EQ(cyan, pixels[1]);
        EXPECT_EQ(red, pixels[2]);
    }

    writeWhole(file("one.clip"), clip.substr(FRAME_SIZE, FRAME_SIZE));
    r = run({"overlay", "--lut", file("table.lut"), "--frame", file("one.clip"), "--png", file("one.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(file("one.png"))).size(), QSize(160, 120));
    EXPECT_NE(access(file("one-001.png").c_str(), F_OK), 0);
    EXPECT_EQ(r.out.compare(0, 2, "1 "), 0) << r.out;

    r = run({"overlay", "--lut", file("table.lut"), "--frame", file("scene.clip"), "--png", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("lumeye: --png - takes a one-frame clip; " + file("scene.clip") + " has 5 frames"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty());
}

namespace {

// The input's name must not be table.lut or frame.raw: runWith writes those two after the special
// file has been made, and would write into it.
struct SpecialInputCase {
    const char* name;
    std::vector<std::string> args;  // "@" is the input's path
    const char* input;              // the file made special
};

// Found by the test framework through the argument's type; it prints the case's name in place of
// the raw bytes of the struct.
void PrintTo(const SpecialInputCase& c, std::ostream* out) { *out << c.name; }

// LumeyeCli is already a test class, so just the parameter interface is added; TestWithParam would
// bring in a second Test base.
class LumeyeSpecialInput : public LumeyeCli, public ::testing::WithParamInterface<SpecialInputCase> {
protected:
    Result runWith(const std::string& special)
    {
        // Ordinary, well-sized companions for the overlay cases, so that a refusal can only be due
        // to the special input.
        writeWhole(file("table.lut"), std::string(LUT_SIZE, '\1'));
        writeWhole(file("frame.raw"), std::string(FRAME_SIZE, '\x44'));
        std::vector<std::string> args = {"--port", "3"};
        // Three forms of argument: "@" alone is the special input, "@frame.raw" is that name in
        // the work folder, and the rest is passed as it stands.
        for (const std::string& arg : GetParam().args)
            args.push_back(arg == "@" ? special : arg[0] == '@' ? file(arg.c_str() + 1) : arg);
        LumeyeRunOptions options;
        // A lumeye that waited on its input would otherwise hold up the test; after 10 s it is
        // killed and r.killed tells.
        options.killAfterMs = 10000;
        return runLumeye(work, args, options);
    }
};

// Refused at once, before the port opens: the camera hears nothing.
TEST_P(LumeyeSpecialInput, FifoIsRefusedWithoutWaiting)
{
    startCamera();
    const std::string fifo = file(GetParam().input);
    // Watches the FIFO during the run. released() turning true means that lumeye had to be freed
    // from waiting, which fails the test even if its message is right.
    FifoGuard guard(fifo);
    ASSERT_TRUE(guard.ok());
    Result r = runWith(fifo);
    EXPECT_FALSE(guard.released()) << "lumeye waited on the FIFO for a writer";
    EXPECT_FALSE(r.killed);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string(GetParam().input) + " is a FIFO, not a regular file"), std::string::npos)
        << r.err;
    EXPECT_TRUE(sim().bytesIn().empty());
}

TEST_P(LumeyeSpecialInput, FolderAndDeviceAreRefused)
{
    startCamera();
    const std::string folder = file(GetParam().input);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Result r = runWith(folder);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string(GetParam().input) + " is a folder, not a regular file"), std::string::npos)
        << r.err;
    // This device yields zeros without end, so a program that read its input whole before judging
    // it would not finish.
    r = runWith("/dev/zero");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/dev/zero is a device, not a regular file"), std::string::npos) << r.err;
    // Covers both runs above, the folder and the device.
    EXPECT_TRUE(sim().bytesIn().empty());
}

const SpecialInputCase SPECIAL_INPUTS[] = {
    {"FlashLut", {"flash-lut", "@"}, "in.lut"},
    {"Factory", {"factory", "@"}, "camerareg15.txt"},
    {"OverlayTable", {"overlay", "--lut", "@", "--frame", "@frame.raw", "--png", "@out.png"}, "in.lut"},
    {"OverlayFrame", {"overlay", "--lut", "@table.lut", "--frame", "@", "--png", "@out.png"}, "in.raw"},
    {"TeachTable", {"teach", "--lut", "@", "--frame", "@frame.raw", "--box", "0,0,9,9", "--class", "1", "@out.lut"},
     "in.lut"},
    {"TeachFrame", {"teach", "--frame", "@", "--box", "0,0,9,9", "--class", "1", "@out.lut"}, "in.raw"},
};

INSTANTIATE_TEST_SUITE_P(
    Inputs, LumeyeSpecialInput, ::testing::ValuesIn(SPECIAL_INPUTS),
    [](const ::testing::TestParamInfo<SpecialInputCase>& info) { return std::string(info.param.name); });

// sent is called only when png is false, so PNG cases leave it null. The suffix is part of the
// case because capture chooses its format by the name.
struct OutputCase {
    const char* name;
    std::vector<std::string> args;  // "@" is the output
    const char* suffix;             // of the output's name
    bool png;                       // a 160 x 120 PNG, else the bytes of sent()
    std::function<std::string(CamSim&)> sent;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class LumeyeOutput : public LumeyeCli, public ::testing::WithParamInterface<OutputCase> {
protected:
    // The base comes first, since it makes the work folder that the files below go into.
    void SetUp() override
    {
        LumeyeCli::SetUp();
        startCamera(CamFraming::Bus);
        // The camera's table is given a known pattern, so read-lut has more to deliver than the
        // emulator's initial contents.
        sim().setLut(tablePattern());
        writeWhole(file("table.lut"), bytesOf(tablePattern()));
        writeWhole(file("frame.raw"), std::string(FRAME_SIZE, '\x5A'));
    }
    static CamBytes tablePattern()
    {
        CamBytes table(LUT_SIZE);
        // The eight values come in the order 0, 3, 6, 1, 4, 7, 2, 5 and then repeat, so
        // neighbouring bytes differ.
        for (int i = 0; i < LUT_SIZE; ++i)
            table[size_t(i)] = uint8_t(i * 3 % 8);
        return table;
    }
    Result runInto(const std::string& output)
    {
        std::vector<std::string> args = {"--port", "3"};
        // "@" alone becomes the output, which may also be "-", and a longer "@name" one of the
        // test's own files.
        for (const std::string& arg : GetParam().args)
            args.push_back(arg == "@" ? output : arg[0] == '@' ? file(arg.c_str() + 1) : arg);
        LumeyeRunOptions options;
        options.killAfterMs = 20000;
        return runLumeye(work, args, options);
    }
    // Takes the bytes wherever they were collected, from a pipe or from standard output. It
    // returns void because ASSERT needs that.
    void expectWritten(const std::string& bytes)
    {
        if (GetParam().png) {
            QImage png;
            // The format is named, so bytes of another image type would not be accepted.
            ASSERT_TRUE(png.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG"));
            EXPECT_EQ(png.size(), QSize(160, 120));
        } else {
            EXPECT_EQ(bytes, GetParam().sent(sim()));
        }
    }
    // What is in the work folder besides the test's own files.
    std::set<std::string> newNames()
    {
        std::set<std::string> names;
        if (DIR* dir = opendir(work.c_str())) {
            while (dirent* entry = readdir(dir))
                names.insert(entry->d_name);
            closedir(dir);
        }
        // Names with a leading dot are kept apart from "." and "..", so a hidden temporary file
        // left behind would be reported too.
        for (const char* own : {".", "..", "stdout", "stderr", "table.lut", "frame.raw"})
            names.erase(own);
        return names;
    }
};

// A device is written in place and stays a device.
TEST_P(LumeyeOutput, IntoACharacterDevice)
{
    std::string whyNot;
    const std::string name = std::string("null") + GetParam().suffix;
    // Making a device node usually takes privileges, so the test is skipped with the reason where
    // that fails.
    if (!makeNullDevice(file(name.c_str()), &whyNot))
        GTEST_SKIP() << whyNot;
    Result r = runInto(file(name.c_str()));
    EXPECT_EQ(r.code, 0) << r.err;
    // A program that wrote a temporary file and renamed it over the output would have put a
    // regular file here.
    EXPECT_TRUE(isCharacterDevice(file(name.c_str())));
    EXPECT_EQ(newNames(), std::set<std::string>{name});
}

TEST_P(LumeyeOutput, IntoAFifoWithAReader)
{
    const std::string pipe = file((std::string("pipe") + GetParam().suffix).c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The reader has to be there before lumeye starts, because opening a FIFO for writing normally
    // waits for one.
    FifoReader reader(pipe);
    ASSERT_TRUE(reader.ok());
    Result r = runInto(pipe);
    // Ends the reading and yields all that arrived, before the exit status is judged.
    const std::string bytes = reader.finish();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(isFifo(pipe));
    expectWritten(bytes);
    // The pipe itself is the one new name; a temporary file beside it would make two.
    EXPECT_EQ(newNames().size(), 1u);
}

TEST_P(LumeyeOutput, DashIsStandardOutput)
{
    Result r = runInto("-");
    EXPECT_EQ(r.code, 0) << r.err;
    // Singles out the PNG capture. The overlay case also has the suffix .png, but it writes a PNG
    // to "-" because --png asks for one whatever the name.
    if (std::string(GetParam().suffix) == ".png" && GetParam().args[0] == "capture") {
        // "-" does not end in .png: capture writes the raw frame there.
        EXPECT_EQ(r.out, bytesOf(sim().lastFrame()));
    } else {
        expectWritten(r.out);
    }
    EXPECT_TRUE(newNames().empty());
}

// A folder or socket is no output: refused, and left as it was.
TEST_P(LumeyeOutput, FolderIsRefused)
{
    const std::string folder = std::string("folder") + GetParam().suffix;
    ASSERT_EQ(mkdir(file(folder.c_str()).c_str(), 0700), 0);
    Result r = runInto(file(folder.c_str()));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot write " + file(folder.c_str()) + ": is a folder"), std::string::npos) << r.err;
    // The folder is still there under its name and nothing was put next to it.
    EXPECT_EQ(newNames(), std::set<std::string>{folder});
}

const OutputCase OUTPUTS[] = {
    {"RawCapture", {"capture", "@"}, "", false, [](CamSim& sim) { return bytesOf(sim.lastFrame()); }},
    {"PngCapture", {"capture", "@"}, ".png", true, nullptr},
    {"LutRead", {"read-lut", "@"}, "", false, [](CamSim& sim) { return bytesOf(sim.lut()); }},
    {"ClipCapture", {"capture", "--count", "3", "@"}, "", false,
     [](CamSim& sim) { return bytesOf(sim.picturesSent()); }},
    {"Overlay", {"overlay", "--lut", "@table.lut", "--frame", "@frame.raw", "--png", "@"}, ".png", true, nullptr},
    {"Settings", {"settings", "@"}, ".txt", false, [](CamSim& sim) { return settingsText(sim); }},
    // Every pixel of frame.raw (0x5A) in cell (5, 10, 10); the very first
    // pairs with the neutral Cb 8.
    {"Teach", {"teach", "--frame", "@frame.raw", "--box", "0,0,159,119", "--class", "1", "--exact", "@"}, "", false,
     [](CamSim&) {
         std::string table(LUT_SIZE, '\0');
         table[size_t(lutIndex(5, 10, 10))] = table[size_t(lutIndex(5, 10, 8))] = 1;
         return table;
     }},
};

INSTANTIATE_TEST_SUITE_P(Outputs, LumeyeOutput, ::testing::ValuesIn(OUTPUTS),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// The drawn results and the printed results would share standard output.
TEST_F(LumeyeCli, PngToStandardOutputBesidePrintedResultsIsAUsageError)
{
    for (const char* command : {"regions", "grid", "gvg"}) {
        Result r = run({"--port", "3", command, "--png", "-"});
        // No camera is started, so status 2 shows that the combination is refused from the
        // arguments and not for want of a device.
        EXPECT_EQ(r.code, 2) << command;
        EXPECT_NE(r.err.find("--png - would mix"), std::string::npos) << r.err;
    }
}

}  // namespace

// Output that cannot reach standard output is a failure, whatever the
// command: the write error is reported and the exit status is 1.
TEST_F(LumeyeCli, StandardOutputThatCannotBeWrittenIsAFailure)
{
    startCamera(CamFraming::Bus);
    // One case without a camera, one with a single line of output and one with a whole table of
    // it.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--port", "3", "check"},
        {"--port", "3", "grid"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        LumeyeRunOptions options;
        // Writes to this device fail as on a full disk. Small output may sit in a buffer until the
        // program flushes it, so the error can appear as late as the end of the run.
        options.stdoutPath = "/dev/full";
        Result r = runLumeye(work, args, options);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("lumeye: cannot write standard output"), std::string::npos) << r.err;
        // The same arguments with a working standard output must succeed, which ties the failure
        // above to the output alone.
        r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
}

// Noise ahead of a picture shifts it by the noise's length: the picture is
// refused and says by how much, nothing is written, and the next capture on
// a clean line is the camera's picture byte for byte.
TEST_F(LumeyeCli, DamagedPictureIsRefusedAndTheNextCaptureIsExact)
{
    startCamera(CamFraming::Bus);
    CamSimFaults noise;
    // Three bytes, which is the number the message has to give.
    noise.strayBytes = {0x5A, 0xA5, 0x00};
    sim().setFaults(noise);
    Result r = run({"--port", "3", "capture", file("frame.raw")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("lumeye: capture failed: damaged picture: 3 extra bytes"), std::string::npos) << r.err;
    EXPECT_NE(access(file("frame.raw").c_str(), F_OK), 0);

    // A default CamSimFaults switches the noise off while the camera keeps running, so the second
    // capture also shows that the damaged one left nothing behind to spoil it.
    sim().setFaults(CamSimFaults());
    r = run({"--port", "3", "capture", file("frame.raw")});
    ASSERT_EQ(r.code, 0) << r.err;
    const CamBytes raw = sim().lastFrame();
    EXPECT_EQ(readWhole(file("frame.raw")), std::string(raw.begin(), raw.end()));
}

// A second program on the port while a flash runs is refused and told
// why, also when run by root (whom the exclusive mode does not stop: the
// advisory lock does); it leaves the flash's exclusive mode alone, and the
// flash completes.
TEST_F(LumeyeCli, SecondProgramOnAPortInUseIsRefusedWhileTheFlashCompletes)
{
    // Answers paced at 9600 baud: the flash takes seconds.
    camera.reset(new Camera(CamFraming::Bus, 20, 9600));
    std::string table(LUT_SIZE, '\0');
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = char(i % 7);
    writeWhole(file("in.lut"), table);
    // Written by the flashing thread and read after join; reading it earlier would be a data race.
    Result flash;
    std::thread flashing([&] { flash = run({"--port", "3", "flash-lut", file("in.lut")}); });
    // Stored and asserted after the join. An ASSERT here would leave the function with the thread
    // still joinable, and its destructor would end the whole test program.
    const bool flashRunning = waitFor([this] { return sim().bytesIn().size() > 200; });

    // The second run needs a folder of its own, because runLumeye uses the same file names for
    // stdout and stderr in whatever folder it is given.
    const std::string other = makeWorkFolder("lumeye-second");
    Result second = runLumeye(other, {"--port", "3", "check"});
    // Read before the join, while the flash should still hold the port; afterwards the mode would
    // be gone in any case.
    const bool stillExclusive = camera->pty.exclusive();
    removeWorkFolder(other);
    flashing.join();
    ASSERT_TRUE(flashRunning);
    EXPECT_TRUE(stillExclusive) << "the refused program ended the flash's exclusive mode";
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("lumeye: port 3 is in use by another program"), std::string::npos) << second.err;
    EXPECT_EQ(flash.code, 0) << flash.err;
    const CamBytes inCamera = sim().lut();
    // The table must be complete in the camera, so the refused program did not disturb the bytes
    // on the line either.
    EXPECT_EQ(std::string(inCamera.begin(), inCamera.end()), table);
}

// The signals whose default action ends a program, sent from outside.
std::vector<int> endingSignals()
{
    std::vector<int> endings = {SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP, SIGSTKFLT};
    endings.push_back(SIGRTMIN);
    endings.push_back(SIGRTMAX);
    return endings;
}

// A port that an ordinary user can open: not in exclusive mode, and it
// opens (as root it would open anyway).
void expectPortOpenable(PtyPort& port)
{
    EXPECT_FALSE(port.exclusive()) << "the port is still in exclusive mode";
    const int fd = open(port.linkPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0) << strerror(errno);
    if (fd >= 0)
        close(fd);
}

// Ended by any signal whose default action ends a program, in the middle
// of an operation, lumeye ends the port's exclusive mode on the way out and
// ends with that signal's usual status.  The emulator here keeps its side
// open and never clears the mode itself, as a real device driver would not:
// a mode left behind would keep every ordinary user out.
TEST_F(LumeyeCli, EndedBySignalsItLeavesThePortOpenableForEveryone)
{
    PtyPort port(3, std::string(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(port.ok());
    ComPortDirScope scope(port.dir());
    CamSimOptions options;
    options.paceBaud = 9600;
    writeWhole(file("in.lut"), std::string(LUT_SIZE, '\2'));
    for (int signal : endingSignals()) {
        SCOPED_TRACE(strsignal(signal));
        // A fresh camera each time: the last one was left in the middle of
        // a LUT word, where it would take the next command for its data.
        CamSim sim(options);
        ASSERT_TRUE(sim.start(port.masterFd()));
        LumeyeRunOptions stop;
        stop.interruptSignal = signal;
        stop.interruptWhen = [&] { return port.exclusive() && sim.bytesIn().size() > 200; };
        Result r = runLumeye(work, {"--port", "3", "flash-lut", file("in.lut")}, stop);
        EXPECT_EQ(r.signal, signal) << r.err;
        expectPortOpenable(port);
    }
}

// A port left in exclusive mode with nobody's lock on it (a program that
// ended without giving it back): the message says so and how to free it,
// instead of blaming another program.  Root opens such a port anyway, and
// closing it ends the mode, as the message tells.
TEST_F(LumeyeCli, PortLeftInExclusiveModeIsNamedWithTheWayToFreeIt)
{
    PtyPort port(3, std::string(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(port.ok());
    ComPortDirScope scope(port.dir());
    CamSim sim{CamSimOptions()};
    ASSERT_TRUE(sim.start(port.masterFd()));
    ASSERT_EQ(ioctl(port.slaveFd(), TIOCEXCL), 0);
    Result r = runLumeye(work, {"--port", "3", "check"});
    if (geteuid() == 0) {
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(port.exclusive());
        return;
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("lumeye: port 3 is held exclusively, perhaps left so by a program that ended; it is a "
                         "pseudo-terminal: restart the program that provides it, or free it by running \"lumeye "
                         "--port 3 check\" once as root\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("in use by another program"), std::string::npos) << r.err;
    EXPECT_TRUE(port.exclusive()) << "the mode is left as it was";
}

// What the program's own writes raise does not end it: output into a pipe
// nobody reads ("lumeye ... 2>&1 | true") and files past the file-size
// limit ("ulimit -f") are failed writes, and the transfer under way
// completes.  Either way the port is given back.
TEST_F(LumeyeCli, ClosedPipeAndFileSizeLimitAreFailedWritesAndThePortIsGivenBack)
{
    PtyPort port(3, std::string(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(port.ok());
    ComPortDirScope scope(port.dir());
    CamSim sim{CamSimOptions()};
    ASSERT_TRUE(sim.start(port.masterFd()));
    std::string table(LUT_SIZE, '\0');
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = char(i % 5);
    writeWhole(file("in.lut"), table);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool closedPipe;
        long fileSizeLimit;
        int code;
    } cases[] = {
        {"flash, all output into a closed pipe", {"flash-lut", file("in.lut")}, true, -1, 0},
        {"table to standard output, a closed pipe", {"read-lut", "-"}, true, -1, 1},
        {"table into a file past the size limit", {"read-lut", file("out.lut")}, false, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.setLut(CamBytes(LUT_SIZE, 0));
        LumeyeRunOptions options;
        options.closedPipeOutput = c.closedPipe;
        options.fileSizeLimit = c.fileSizeLimit;
        std::vector<std::string> args = {"--port", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = runLumeye(work, args, options);
        EXPECT_EQ(r.signal, 0) << "ended by " << strsignal(r.signal);
        EXPECT_EQ(r.code, c.code) << r.err;
        expectPortOpenable(port);
        if (c.fileSizeLimit >= 0) {
            EXPECT_NE(r.err.find("lumeye: cannot write " + file("out.lut") + ": cannot be written"),
                      std::string::npos)
                << r.err;
        }
        if (c.args[0] == "flash-lut") {
            const CamBytes flashed = sim.lut();
            EXPECT_EQ(std::string(flashed.begin(), flashed.end()), table) << "the flash completed";
        }
    }
}

// An output that cannot be written is found before the port opens: the
// camera receives nothing, however long the transfer would have taken.
TEST_F(LumeyeCli, OutputThatCannotBeWrittenFailsBeforeTheCameraWorks)
{
    startCamera(CamFraming::Bus);
    writeWhole(file("plain"), "a file, not a folder");
    ASSERT_EQ(mkdir(file("folder").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {"table into a missing folder", {"read-lut", file("missing/x.lut")}, "its folder does not exist"},
        {"picture into a missing folder", {"capture", file("missing/x.png")}, "its folder does not exist"},
        {"raw frame under a file", {"capture", file("plain/x.raw")}, "its folder is not a folder"},
        {"clip into a missing folder", {"capture", "--count", "4", file("missing/x.clip")}, "its folder does not exist"},
        {"drawn regions into a missing folder", {"regions", "--png", file("missing/r.png")}, "its folder does not exist"},
        {"table onto a folder", {"read-lut", file("folder")}, "is a folder"},
        {"settings into a missing folder", {"settings", file("missing/s.txt")}, "its folder does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--port", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("lumeye: cannot write "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_TRUE(sim().bytesIn().empty()) << "the camera received bytes";
    }
    // A folder that an ordinary user may not write (root may).
    ASSERT_EQ(chmod(file("folder").c_str(), 0555), 0);
    Result r = run({"--port", "3", "read-lut", file("folder/x.lut")});
    chmod(file("folder").c_str(), 0755);
    if (geteuid() != 0) {
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("its folder may not be written"), std::string::npos) << r.err;
        EXPECT_TRUE(sim().bytesIn().empty()) << "the camera received bytes";
    } else {
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

// File names reach the terminal quoted as file contents do: a name made
// of escape sequences cannot set the terminal's title or colours.
TEST_F(LumeyeCli, FileNamesInMessagesAreQuoted)
{
    const std::string name = "\x1b]0;owned\x07\x1b[31mred";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[31mred";
    ASSERT_EQ(mkdir(file(name.c_str()).c_str(), 0755), 0);
    writeWhole(file(name.c_str()) + "/f.txt", "10 zz\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"flash-lut", {"--port", "3", "flash-lut", file(name.c_str())}},
        {"factory", {"--port", "3", "factory", file(name.c_str()) + "/f.txt"}},
        {"read-lut", {"--port", "3", "read-lut", file(name.c_str()) + "/missing/x.lut"}},
        {"overlay", {"overlay", "--lut", file(name.c_str()), "--frame", "f.raw", "--png", "o.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
    }
}

// A write that stops part-way, past the file-size limit ("ulimit -f") or
// on a disk that fills during the save, gives the system's reason, for
// every output a command writes into a named file.
TEST_F(LumeyeCli, OutputCutShortGivesTheSystemsReason)
{
    startCamera(CamFraming::Bus);
    const bool smallDisks = smallDisksAvailable();
    ASSERT_EQ(mkdir(file("disk").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // the output's name last, in the folder
    } cases[] = {
        {"raw frame", {"capture", "frame.raw"}},
        {"picture", {"capture", "frame.png"}},
        {"clip", {"capture", "--count", "2", "pictures.clip"}},
        {"table", {"read-lut", "table.lut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--port", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string output = file("disk") + "/" + args.back();
        args.back() = output;

        LumeyeRunOptions limited;
        limited.fileSizeLimit = 1000;
        Result r = runLumeye(work, args, limited);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("lumeye: cannot write " + output + ": cannot be written: " + strerror(EFBIG) + "\n"),
                  std::string::npos)
            << r.err;

        // A table fits on the smallest disk: only the pictures fill it.
        if (!smallDisks || c.args[0] == std::string("read-lut"))
            continue;
        LumeyeRunOptions small;
        small.smallDiskFolder = file("disk");
        small.smallDiskBytes = 4096;
        r = runLumeye(work, args, small);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("lumeye: cannot write " + output + ": cannot be written: " + strerror(ENOSPC) + "\n"),
                  std::string::npos)
            << r.err;
    }
    if (!smallDisks)
        GTEST_SKIP() << "no mount namespace of its own here (unshare -rm): the full disk was left out";
}

// Started with SIGINT ignored (a background job of a shell without job
// control), every command keeps it ignored: a Ctrl-C sent to the whole
// group neither ends a capture nor stops a LUT transfer, which completes.
TEST_F(LumeyeCli, IgnoredInterruptStaysIgnoredInEveryCommand)
{
    // At the line's own speed: a capture must come within its second.
    camera.reset(new Camera(CamFraming::Bus, 20, -1));
    std::string table(LUT_SIZE, '\0');
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = char(i % 7);
    writeWhole(file("in.lut"), table);
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"flash-lut", {"--port", "3", "flash-lut", file("in.lut")}},
        {"read-lut", {"--port", "3", "read-lut", file("out.lut")}},
        {"capture", {"--port", "3", "capture", file("frame.raw")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool flash = c.args[2] == "flash-lut";
        // The flash must bring the table; the read finds it there.
        sim().setLut(flash ? CamBytes(LUT_SIZE, 0) : CamBytes(table.begin(), table.end()));
        const size_t inBefore = sim().bytesIn().size();
        const size_t outBefore = sim().bytesOut().size();
        LumeyeRunOptions options;
        options.interruptIgnored = true;
        // Once the camera is well into the command's transfer.
        options.interruptWhen = [&] {
            return sim().bytesIn().size() > inBefore + 300 || sim().bytesOut().size() > outBefore + 2000;
        };
        Result r = runLumeye(work, c.args, options);
        EXPECT_EQ(r.signal, 0) << "ended by " << strsignal(r.signal);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("interrupted"), std::string::npos) << r.err;
        if (flash) {
            EXPECT_TRUE(bytesOf(sim().lut()) == table) << "the flash stopped part-way";
        }
    }
    EXPECT_TRUE(readWhole(file("out.lut")) == table);
    EXPECT_TRUE(readWhole(file("frame.raw")) == bytesOf(sim().lastFrame()));
}

// The numbered pictures of a clip have as many digits as the help says:
// at least three, and four for a clip of 1,000 frames.
TEST_F(LumeyeCli, NumberedPicturesAreAsWideAsTheHelpSays)
{
    Result help = run({"--help"});
    ASSERT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("at least\n                three digits"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("of 1,000 frames out-0001.png to out-1000.png"), std::string::npos) << help.out;

    writeWhole(file("long.clip"), std::string(size_t(MAX_CLIP_FRAMES) * FRAME_SIZE, '\x44'));
    writeWhole(file("table.lut"), std::string(LUT_SIZE, '\1'));
    ASSERT_EQ(mkdir(file("out").c_str(), 0755), 0);
    Result r = run({"overlay", "--lut", file("table.lut"), "--frame", file("long.clip"), "--png", file("out/o.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(access(file("out/o-0001.png").c_str(), F_OK), 0);
    EXPECT_EQ(access(file("out/o-1000.png").c_str(), F_OK), 0);
    EXPECT_NE(access(file("out/o-001.png").c_str(), F_OK), 0);
    int pictures = 0;
    if (DIR* dir = opendir(file("out").c_str())) {
        while (dirent* entry = readdir(dir))
            pictures += entry->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(pictures, MAX_CLIP_FRAMES);
}

// A capture over the slow CM-5 link, ended by a signal in the middle of
// its 3.3 s picture, leaves the camera sending the rest of it: the next
// command, started at once, takes that off the line before its check and
// finds the camera.
TEST_F(LumeyeCli, CommandRightAfterAnInterruptedSlowCaptureFindsTheCamera)
{
    camera.reset(new Camera(CamFraming::CM5, 20, -1));
    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> capture;
    } cases[] = {
        {"a picture, Ctrl-C", SIGINT, {"capture", file("a.raw")}},
        {"a clip, SIGTERM", SIGTERM, {"capture", "--count", "3", file("a.clip")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sentBefore = sim().bytesOut().size();
        LumeyeRunOptions stop;
        stop.interruptSignal = c.signal;
        // A fifth of the picture is on its way.
        stop.interruptWhen = [&] { return sim().bytesOut().size() > sentBefore + FRAME_SIZE / 5; };
        std::vector<std::string> args = {"--link", "cm5", "--port", "3"};
        args.insert(args.end(), c.capture.begin(), c.capture.end());
        Result r = runLumeye(work, args, stop);
        EXPECT_EQ(r.signal, c.signal) << r.err;
        ASSERT_LT(sim().bytesOut().size(), sentBefore + FRAME_SIZE) << "the picture was over before the signal";

        Result check = run({"--link", "cm5", "--port", "3", "check"});
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        EXPECT_EQ(check.out, "Check Camera: Lumeye2 Found\n") << check.err;
    }
}
