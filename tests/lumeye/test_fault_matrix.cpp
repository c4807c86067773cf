// Every fault the camera emulator can act out, on every connection type,
// against every lumeye command that talks to the camera: each run must end
// with the right data or with exit status 1, within the time-outs the
// command's operations allow plus a margin, and never hang.
#include "camsim.h"
#include "lumeye_child.h"
#include "ptyport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Added once to each run's own budget in runCommand. Raising it only delays the report of a hang;
// lowering it risks killing a slow run that would have ended correctly.
const int MARGIN_MS = 10000;  // process start-up and a loaded machine

// One table entry acts out one fault: set is applied to a default CamSimFaults, so the entry's
// field is the one thing changed. The name becomes part of a test name and may hold just letters,
// digits and underscores.
struct Fault {
    const char* name;
    std::function<void(CamSimFaults&)> set;
};

const Fault FAULTS[] = {
    {"NeverAnswer", [](CamSimFaults& f) { f.neverAnswer = true; }},
    {"ShortCapture", [](CamSimFaults& f) { f.shortCapture = true; }},
    {"BadLutMode", [](CamSimFaults& f) { f.badLutModeAnswer = true; }},
    {"DropWordAck", [](CamSimFaults& f) { f.dropWordAck = 100; }},
    {"NeverReady", [](CamSimFaults& f) { f.neverReady = true; }},
    {"LateReady", [](CamSimFaults& f) { f.lateReady = true; }},
    {"Stray", [](CamSimFaults& f) { f.strayBytes = {0x5A, 0xA5}; }},
    {"Headerless", [](CamSimFaults& f) { f.headerless = true; }},
    {"HangUp", [](CamSimFaults& f) { f.hangUpAfterBytes = 200; }},
};

// The name serves twice, as the --link value and as the end of the test name, so a link spelled
// with a hyphen would need a separate test name.
struct Link {
    const char* name;  // as lumeye's --link takes it
    CamFraming framing;
    int openMs;   // the controller's pause on opening
    int checkMs;  // the camera check: one probe on the bus, up to two in short commands
    bool bus;     // status packets with a header
};

// openMs and checkMs are summed with the command's own time. Running grid over rbc gives 200 + 600
// + (300 + 1210 + 48 * 200) + 10000 = 21910 ms before the run counts as hung.
const Link LINKS[] = {
    {"usb2dyn", CamFraming::Bus, 0, 300, true},
    {"rbc", CamFraming::RBC, 200, 600, false},
    {"cm510", CamFraming::CM5, 1000, 300, true},
    {"direct", CamFraming::Short, 0, 600, false},
};

// Takes the bytes row by row and needs at least rows * columns of them, as nothing here checks the
// size. A cell is two digits, a space or newline, and the terminating zero, which fills the four
// chars exactly.
std::string hexRows(const CamBytes& bytes, int rows, int columns)
{
    std::string text;
    char cell[4];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            snprintf(cell, sizeof cell, c + 1 < columns ? "%02X " : "%02X\n", bytes[size_t(columns * r + c)]);
            text += cell;
        }
    return text;
}

// Builds the text regions should print from the emulator's memory: 16-byte records, of which
// record 0 is skipped, so 256 bytes are needed. Bytes 2 and 3 form n with the low byte first: 2C
// 01 prints as 300.
std::string regionLines(const CamBytes& memory)
{
    std::string text;
    char line[96];
    for (int k = 1; k < 16; ++k) {
        const uint8_t* m = memory.data() + 16 * k;
        snprintf(line, sizeof line, "   f:%d,c:%d,n:%d,(%d,%d)-(%d,%d)\r\n", m[0], m[1], m[2] | (m[3] << 8), m[13],
                 m[15], m[12], m[14]);
        text += line;
    }
    return text;
}

// The size test must come first: with a tail longer than the text the subtraction would wrap and
// compare would throw.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The emulator's settings registers as the settings write sequence writes
// them, one pair a line.
std::string settingsFileOf(CamSim& sim)
{
    const auto regs = sim.registers();
    std::string text;
    char line[16];
    for (int address : {0x73, 0x74, 0x75, 0x14, 0x15, 0x16, 0x17, 0x5A, 0x5B, 0x5C, 0x01, 0x70, 0x80}) {
        snprintf(line, sizeof line, "%02X %02X\n", address, regs[size_t(address)]);
        text += line;
    }
    return text;
}

// Values stay in 0..7. i * 5 alone repeats every 8 entries, so blocks of 128 would look alike; i
// >> 7 shifts each block against its neighbour (entry 0 is 0, entry 128 is 641 % 8 = 1), which
// lets a block written to its neighbour's place show up.
CamBytes tablePattern()
{
    CamBytes table(4096);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t((i * 5 + (i >> 7)) % 8);
    return table;
}

// One command: its arguments, what the camera and the folder hold before,
// and whether a run that exited 0 delivered the right data.
struct Command {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the work folder
    // A run that fails must leave this file absent; nullptr skips that test.
    const char* output;             // file it writes, if any
    // Time for the command's own work, without opening the port and checking the camera, which the
    // link accounts for. That is why check itself returns 0.
    std::function<int(const Link&)> operationMs;
    std::function<void(CamSim&, const std::string& work)> prepare;
    // Asked only after exit status 0, and judged against what the emulator holds once the run is
    // over.
    std::function<bool(const LumeyeRun&, CamSim&, const std::string& work)> rightData;
};

const Command COMMANDS[] = {
    {"check", {"check"}, nullptr, [](const Link&) { return 0; }, nullptr,
     [](const LumeyeRun& r, CamSim&, const std::string&) { return r.out == "Check Camera: Lumeye2 Found\n"; }},
    {"capture", {"capture", "@/frame.raw"}, "frame.raw",
     [](const Link& l) { return l.framing == CamFraming::Bus ? 1000 : 10000 + 2 * 300 + 100; }, nullptr,
     [](const LumeyeRun&, CamSim& sim, const std::string& work) {
         const CamBytes frame = sim.lastFrame();
         return readWhole(work + "/frame.raw") == std::string(frame.begin(), frame.end());
     }},
    {"flash-lut", {"flash-lut", "@/in.lut"}, nullptr, [](const Link&) { return 300 + 1000; },
     [](CamSim&, const std::string& work) {
         const CamBytes table = tablePattern();
         writeWhole(work + "/in.lut", std::string(table.begin(), table.end()));
     },
     [](const LumeyeRun&, CamSim& sim, const std::string&) { return sim.lut() == tablePattern(); }},
    {"read-lut", {"read-lut", "@/out.lut"}, "out.lut", [](const Link&) { return 300 + 100; },
     [](CamSim& sim, const std::string&) { sim.setLut(tablePattern()); },
     [](const LumeyeRun&, CamSim&, const std::string& work) {
         const CamBytes table = tablePattern();
         return readWhole(work + "/out.lut") == std::string(table.begin(), table.end());
     }},
    {"regions", {"regions"}, nullptr,
     [](const Link& l) { return 300 + 100 + 1000 + 100 + 10 + 15 * (l.bus ? 200 : 100); }, nullptr,
     [](const LumeyeRun& r, CamSim& sim, const std::string&) {
         // The short-command links add no region lines to the message.
         return r.out.compare(0, 4, "msg:") == 0 &&
                (endsWith(r.out, regionLines(sim.regionMemory())) || r.out == "msg:\n");
     }},
    {"grid", {"grid"}, nullptr, [](const Link&) { return 300 + 1210 + 48 * 200; }, nullptr,
     [](const LumeyeRun& r, CamSim& sim, const std::string&) { return r.out == hexRows(sim.gridResult(), 24, 32); }},
    {"gvg", {"gvg"}, nullptr, [](const Link&) { return 300 + 1210 + 20 * 200; }, nullptr,
     [](const LumeyeRun& r, CamSim& sim, const std::string&) { return r.out == hexRows(sim.gvgResult(), 16, 20); }},
    {"reg-read", {"reg-read", "0x10", "4"}, nullptr, [](const Link&) { return 300; }, nullptr,
     [](const LumeyeRun& r, CamSim& sim, const std::string&) {
         const auto regs = sim.registers();
         char text[16];
         snprintf(text, sizeof text, "%02X %02X %02X %02X\n", regs[0x10], regs[0x11], regs[0x12], regs[0x13]);
         return r.out == text;
     }},
    {"reg-write", {"reg-write", "0x5B", "0x77"}, nullptr, [](const Link&) { return 300; }, nullptr,
     [](const LumeyeRun&, CamSim& sim, const std::string&) { return sim.registers()[0x5B] == 0x77; }},
    {"factory", {"factory", "@/camerareg15.txt"}, nullptr, [](const Link&) { return 2 * 300; },
     [](CamSim&, const std::string& work) { writeWhole(work + "/camerareg15.txt", "50 80\n51 81\n"); },
     [](const LumeyeRun&, CamSim& sim, const std::string&) {
         return sim.registerWrites() == std::vector<CamRegisterWrite>{{0x50, 0x80}, {0x51, 0x81}};
     }},
    // The read-back: one write, one read of 160 registers.
    {"settings", {"settings", "@/camera.txt"}, "camera.txt", [](const Link&) { return 2 * 300; }, nullptr,
     [](const LumeyeRun&, CamSim& sim, const std::string& work) {
         return readWhole(work + "/camera.txt") == settingsFileOf(sim);
     }},
    // The read-back and the 13 writes of the settings sequence.
    {"lock", {"lock"}, nullptr, [](const Link&) { return 2 * 300 + 13 * 300; }, nullptr,
     [](const LumeyeRun& r, CamSim& sim, const std::string&) {
         const auto regs = sim.registers();
         return r.out.compare(0, 16, "Colours locked: ") == 0 && regs[0x70] == 0x28 && regs[0x80] == 0x08;
     }},
};

// A model-2 camera on COM3 of its own folder, with one fault.
struct FaultyCamera {
    FaultyCamera(const Link& link, const Fault& fault) : scope(pty.dir()), sim(options(link, fault, pty))
    {
        sim.start(pty.masterFd());
    }
    // Static because it runs in the initialiser list, before sim exists. The hangUp callback keeps
    // a reference to the pty, which must therefore outlive the emulator.
    static CamSimOptions options(const Link& link, const Fault& fault, PtyPort& pty)
    {
        CamSimOptions o;
        o.framing = link.framing;
        o.model = 20;
        fault.set(o.faults);
        o.hangUp = [&pty] { pty.hangUp(); };
        return o;
    }
    // The order of these members matters: pty is built first because scope and sim are made from
    // it, and it is destroyed last, after the emulator whose callback refers to it.
    PtyPort pty{3};
    ComPortDirScope scope;
    CamSim sim;
};

// The parameter is a pair of indices, the first into FAULTS and the second into LINKS.
class FaultMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        work = makeWorkFolder("lumeye-faults");
        ASSERT_FALSE(work.empty());
    }
    void TearDown() override { EXPECT_TRUE(removeWorkFolder(work)); }

    // The ASSERTs return from this function alone, so after a hang the caller's loop still goes on
    // to the remaining commands. A new camera and folder for each command keep registers, tables
    // and files of one run out of the next.
    void runCommand(const Fault& fault, const Link& link, const Command& command)
    {
        SCOPED_TRACE(command.name);
        const std::string folder = work + "/" + command.name;
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        FaultyCamera camera(link, fault);
        if (command.prepare)
            command.prepare(camera.sim, folder);
        std::vector<std::string> args = {"--link", link.name, "--port", "3"};
        // Only the leading @ is replaced: "@/frame.raw" becomes the command's folder followed by
        // "/frame.raw".
        for (const std::string& arg : command.args)
            args.push_back(arg[0] == '@' ? folder + arg.substr(1) : arg);

        LumeyeRunOptions options;
        options.killAfterMs = link.openMs + link.checkMs + command.operationMs(link) + MARGIN_MS;
        const LumeyeRun r = runLumeye(folder, args, options);
        ASSERT_FALSE(r.killed) << "still running after " << options.killAfterMs << " ms";
        // Either outcome is accepted, since some faults can be survived; what may not happen is
        // status 0 with wrong data.
        if (r.code == 0) {
            EXPECT_TRUE(command.rightData(r, camera.sim, folder)) << "exit 0 with wrong data:\n" << r.out;
        } else {
            // A crash is caught here too, because a run ended by a signal has code -1.
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("lumeye: "), std::string::npos) << "a failure says why";
            if (command.output) {
                EXPECT_NE(access((folder + "/" + command.output).c_str(), F_OK), 0) << "no output on failure";
            }
        }
    }

    std::string work;
};

TEST_P(FaultMatrix, EveryCommandEndsInTheRightDataOrAFailure)
{
    const Fault& fault = FAULTS[std::get<0>(GetParam())];
    const Link& link = LINKS[std::get<1>(GetParam())];
    for (const Command& command : COMMANDS)
        runCommand(fault, link, command);
}

std::string matrixName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    // Turns the indices into a readable name such as ShortCapture_rbc.
    return std::string(FAULTS[std::get<0>(info.param)].name) + "_" + LINKS[std::get<1>(info.param)].name;
}

// Range leaves out its end, so the array sizes cover every index and a new table entry joins by
// itself. Nine faults on four links make 36 tests of ten commands each.
INSTANTIATE_TEST_SUITE_P(EachFaultAndLink, FaultMatrix,
                         ::testing::Combine(::testing::Range(0, int(sizeof FAULTS / sizeof FAULTS[0])),
                                            ::testing::Range(0, int(sizeof LINKS / sizeof LINKS[0]))),
                         matrixName);

}  // namespace
