// Commands and answers in every framing, as the links put them on the wire.
#include "camsim_scene.h"
#include "tool_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace {

CamSimOptions modelOptions(int model, CamFraming framing = CamFraming::Auto)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.model = model;
    options.framing = framing;
    return options;
}

// Adds up the bytes between the two FF and the last one and compares the complement with that last
// byte. For FF FF 64 02 00 99 the sum is 0x66 and its complement 0x99. Packets under six bytes are
// refused, and that test comes before back(), which an empty packet does not allow.
bool checksumOk(const Bytes& packet)
{
    unsigned sum = 0;
    for (size_t i = 2; i + 1 < packet.size(); ++i)
        sum += packet[i];
    return packet.size() >= 6 && uint8_t(~sum) == packet.back();
}

// Renders the expected picture directly from the options' frame number and seed, so it can be
// compared with what came over the wire. It needs a fixed frame; a moving scene would have gone
// on.
Bytes sceneFrame(const CamSimOptions& options)
{
    Bytes frame(CAMSIM_FRAME_SIZE);
    camsim_render_scene(options.fixedFrame, options.seed, frame.data());
    return frame;
}

}  // namespace

// The identification read 78 FF FF 64 04 0C 00 01 8A answered with the
// status byte and register 0 that tell the models apart.
struct IdentityCase {
    int model;
    const char* answer;
};

// GoogleTest finds this overload through the type's namespace and prints the model in messages
// instead of the raw bytes of the struct.
void PrintTo(const IdentityCase& c, std::ostream* out) { *out << "model " << c.model; }

class Identification : public ::testing::TestWithParam<IdentityCase> {};

// Neither byte identifies a model alone: 10 and 15 share status 00 and differ in register 0 (40
// and 42), while 15 and 20 share register 0 and differ in status (00 and 14).
TEST_P(Identification, RegisterZeroReadAnswersStatusAndModelByte)
{
    CamRig rig(modelOptions(GetParam().model));
    ASSERT_TRUE(rig.tool.ok());
    Bytes reply = rig.tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7);
    EXPECT_EQ(hexText(reply), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Models, Identification,
                         ::testing::Values(IdentityCase{10, "FF FF 64 03 00 40 58"},
                                           IdentityCase{15, "FF FF 64 03 00 42 56"},
                                           IdentityCase{20, "FF FF 64 03 14 42 42"}),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) {
                             // Names the cases Model10, Model15 and Model20; GoogleTest allows no
                             // spaces or punctuation here.
                             return "Model" + std::to_string(info.param.model);
                         });

TEST(Identification30, StatusThirtyWithARegisterZeroThatIsNotModelTwo)
{
    CamRig rig(modelOptions(30));
    Bytes reply = rig.tool.ask(hex("78 FF FF 64 04 0C 00 01 8A"), 7);
    // Stops the test before the slice and the index below could run past a short reply.
    ASSERT_EQ(reply.size(), 7u);
    // The fifth byte is the status, 0x1E = 30. Register 0 is merely required to differ from model
    // 20's 0x42, so its value can change without breaking this test.
    EXPECT_EQ(hexText(Bytes(reply.begin(), reply.begin() + 5)), "FF FF 64 03 1E");
    EXPECT_NE(reply[5], 0x42);
    EXPECT_TRUE(checksumOk(reply));
}

// The two probes of the short-command links, with their bare one-byte
// answers: register 0 first, register 29 only when register 0 is not 0x42.
TEST(ShortProbes, ModelTwentyAnswersTheFirstProbeModelThirtyTheSecond)
{
    CamRig model20(modelOptions(20, CamFraming::Short));
    // The last byte of a short command is the XOR of the three before it, here 0C ^ 00 ^ 01 = 0D.
    EXPECT_EQ(hexText(model20.tool.ask(hex("FF FE 0C 00 01 0D"), 1)), "42");

    CamRig model30(modelOptions(30, CamFraming::Short));
    Bytes first = model30.tool.ask(hex("FF FE 0C 00 01 0D"), 1);
    ASSERT_EQ(first.size(), 1u);
    // This is the condition that sends a link on to the second probe.
    EXPECT_NE(first[0], 0x42);
    EXPECT_EQ(hexText(model30.tool.ask(hex("FF FE 0C 1D 01 10"), 1)), "A2");
}

TEST(Registers, BusAndShortWritesAreStoredLoggedAndReadBack)
{
    CamRig rig;
    // 78 FF FF 64 04 0D 05 07 goes out with its checksum 7E.
    EXPECT_EQ(hexText(rig.tool.ask(hex("78 FF FF 64 04 0D 05 07 7E"), 6)), "FF FF 64 02 00 99");
    // The same write as a short command: FF FE 0D 05 07 0F; two bare bytes.
    EXPECT_EQ(rig.tool.ask(hex("FF FE 0D 06 09 02"), 2).size(), 2u);
    // A short write is answered by two bare bytes; anything further would mean a packet was
    // wrapped around them.
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);

    // One read of two registers from 5 covers both writes, the 7 that came by bus packet and the 9
    // that came by short command.
    EXPECT_EQ(hexText(rig.tool.ask(shortCommand(0x0C, 5, 2), 2)), "07 09");
    // The log keeps address and value in order of arrival, whichever framing carried them.
    std::vector<CamRegisterWrite> expected = {{5, 7}, {6, 9}};
    EXPECT_EQ(rig.sim.registerWrites(), expected);
    EXPECT_EQ(rig.sim.registers()[5], 7);
}

TEST(Registers, BlockOf160AnswersCountPlusSixBytes)
{
    CamRig rig;
    // 0x9F is register 159, the last of the block, so its mark has to appear at 5 + 159 = 164 in
    // the reply. A block cut short or shifted would miss it.
    rig.sim.setRegister(0x9F, 0x5D);
    Bytes reply = rig.tool.ask(busPacket(true, 0x0C, {0, 160}), 166);
    ASSERT_EQ(reply.size(), 166u);
    EXPECT_TRUE(checksumOk(reply));
    std::array<uint8_t, 256> regs = rig.sim.registers();
    EXPECT_EQ(Bytes(reply.begin() + 5, reply.begin() + 165), Bytes(regs.begin(), regs.begin() + 160));
    EXPECT_EQ(reply[164], 0x5D);
}

TEST(Ping, ReadyCameraAnswersTheReadyPacketOrTwoZeroBytes)
{
    CamRig rig;
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)), "FF FF 64 02 00 99");
    // The XOR of 01, 98 and 00 is 0x99, yet the command ends in 19: the check byte goes out with
    // its top bit cleared.
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FE 01 98 00 19"), 2)), "00 00");
}

// Triggers answer nothing; the camera then reports busy until its
// processing time has passed.
struct TriggerCase {
    const char* name;
    const char* trigger;
    const char* ping;
    size_t pingLength;
    const char* ready;
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

class Triggers : public ::testing::TestWithParam<TriggerCase> {};

// The processing time is long enough that the first poll comes while the
// camera is still busy, even when the test loses its processor for a while.
TEST_P(Triggers, AnswerNothingAndMakeThePollBusyForAWhile)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.processingMs = 1000;
    CamRig rig(options);
    const TriggerCase& c = GetParam();
    rig.tool.send(hex(c.trigger));
    // Silence right after the trigger shows that it has no answer of its own. Any such bytes would
    // otherwise be taken for the reply to the poll that follows.
    EXPECT_EQ(rig.tool.readFor(50).size(), 0u);

    Bytes busy = rig.tool.ask(hex(c.ping), c.pingLength);
    // A busy camera still answers at full length; the content tells busy from ready, not a missing
    // reply.
    EXPECT_EQ(busy.size(), c.pingLength);
    EXPECT_NE(hexText(busy), c.ready);

    // Kept outside the loop so that, after a timeout, the failure message shows the last answer
    // received.
    std::string last;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (last != c.ready && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        last = hexText(rig.tool.ask(hex(c.ping), c.pingLength));
    }
    EXPECT_EQ(last, c.ready);
}

INSTANTIATE_TEST_SUITE_P(
    AllFramings, Triggers,
    ::testing::Values(
        TriggerCase{"BusRegions", "78 FF FF 64 02 0E 8B", "FF FF 64 02 01 98", 6, "FF FF 64 02 00 99"},
        TriggerCase{"BusGrid", "78 FF FF 64 02 15 84", "FF FF 64 02 01 98", 6, "FF FF 64 02 00 99"},
        TriggerCase{"BusGvg", "78 FF FF 64 02 1D 7C", "FF FF 64 02 01 98", 6, "FF FF 64 02 00 99"},
        TriggerCase{"ShortRegions", "FF FE 0E 8B 00 05", "FF FE 01 98 00 19", 2, "00 00"},
        TriggerCase{"ShortGrid", "FF FE 15 84 00 11", "FF FE 01 98 00 19", 2, "00 00"},
        TriggerCase{"ShortGvg", "FF FE 1D 8C 00 11", "FF FE 01 98 00 19", 2, "00 00"}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

// A frame reordered from its wire order is the scene, byte for byte.
struct CaptureCase {
    const char* name;
    // Sent ahead of the command without waiting for a reply. CM5 and RBC framing need it before
    // they accept anything.
    const char* preamble;  // controller lines or forward command
    const char* command;
    CamFraming framing;
    // Selects the function that undoes the wire order: fromBanded when true, fromInterlaced
    // otherwise.
    bool banded;
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class Capture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(Capture, ReorderedFrameEqualsTheScene)
{
    const CaptureCase& c = GetParam();
    CamSimOptions options = modelOptions(20, c.framing);
    CamRig rig(options);
    rig.tool.send(hex(c.preamble));
    // 19200 is one byte for each pixel of the 160 by 120 picture.
    Bytes wire = rig.tool.ask(hex(c.command), 19200, 3000);
    ASSERT_EQ(wire.size(), 19200u);
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);  // no packet framing around it
    Bytes frame = c.banded ? fromBanded(wire) : fromInterlaced(wire);
    // Two comparisons with different reach: the first against a picture rendered independently of
    // the emulator, the second against the frame the emulator says it sent.
    EXPECT_EQ(frame, sceneFrame(options));
    EXPECT_EQ(frame, rig.sim.lastFrame());
}

// Command 0x17 sends the interlaced order and 0x0F the banded one. The banded order is tried over
// three routes: behind the controller lines, as a plain short command, and through the forwarding
// controller.
INSTANTIATE_TEST_SUITE_P(
    WireOrders, Capture,
    ::testing::Values(CaptureCase{"Interlaced", "", "78 FF FF 64 02 17 82", CamFraming::Bus, false},
                      CaptureCase{"BandedAfterControllerLines", "0D 0A 00 74 6F 73 73 0D 0A 00",
                                  "78 FF FF 64 02 0F 8A", CamFraming::CM5, true},
                      CaptureCase{"BandedShortCommand", "", "FF FE 0F 00 00 0F", CamFraming::Short, true},
                      CaptureCase{"BandedThroughController",
                                  "FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00", "FF FE 0F 00 00 0F",
                                  CamFraming::RBC, true}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

TEST(Scene, LivingSceneMovesFromCaptureToCapture)
{
    // Plain default options are used on purpose, because CamRig::fixedOptions() would hold the
    // scene still. The second rig shows the opposite case, where two captures match byte for byte
    // and can be compared in wire order.
    CamSimOptions options;
    options.processingMs = 20;
    CamRig rig(options);
    Bytes first = fromInterlaced(rig.tool.ask(hex("78 FF FF 64 02 17 82"), 19200));
    Bytes second = fromInterlaced(rig.tool.ask(hex("78 FF FF 64 02 17 82"), 19200));
    // Makes sure a full second picture arrived, so the difference below is one of content.
    ASSERT_EQ(second.size(), 19200u);
    EXPECT_NE(first, second);

    CamRig fixed;
    Bytes a = fixed.tool.ask(hex("78 FF FF 64 02 17 82"), 19200);
    Bytes b = fixed.tool.ask(hex("78 FF FF 64 02 17 82"), 19200);
    EXPECT_EQ(a, b);
}

// With a varying light each picture is the scene under the next light of
// the cycle (here on a fixed scene, so only the light changes), and the
// emulator keeps every picture it sent, back to back; on either scene.
TEST(Scene, VaryingLightChangesFromPictureToPictureAndThePicturesAreKept)
{
    for (CamScene scene : {CamScene::Flat, CamScene::Shaded}) {
        SCOPED_TRACE(camsim_scene_name(scene));
        CamSimOptions options = CamRig::fixedOptions();
        options.lightEvery = 1;
        options.scene = scene;
        CamRig rig(options);
        Bytes sent;
        for (int picture = 0; picture < CAMSIM_LIGHT_COUNT + 2; ++picture) {
            SCOPED_TRACE(picture);
            const Bytes frame = fromInterlaced(rig.tool.ask(hex("78 FF FF 64 02 17 82"), 19200));
            Bytes expected(CAMSIM_FRAME_SIZE);
            camsim_render_scene(options.fixedFrame, options.seed, scene, camsim_light(picture), expected.data());
            EXPECT_EQ(frame, expected) << camsim_light(picture).name;
            sent.insert(sent.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(rig.sim.picturesSent(), sent);
        rig.sim.clearWireLog();
        EXPECT_TRUE(rig.sim.picturesSent().empty());
    }
}

// What is answered depends on the framing the emulator is held to.
struct StrictCase {
    const char* name;
    CamFraming framing;
    const char* preamble;
    const char* command;
    size_t answer;  // 0: ignored
};

void PrintTo(const StrictCase& c, std::ostream* out) { *out << c.name; }

class StrictFraming : public ::testing::TestWithParam<StrictCase> {};

// A command of another framing is refused (counted as ignored) and gets no
// answer; the refusal is waited for, so a busy machine cannot make an
// unanswered command look refused or the other way round.
TEST_P(StrictFraming, AnswersOnlyItsOwnFraming)
{
    const StrictCase& c = GetParam();
    CamRig rig(modelOptions(20, c.framing));
    rig.tool.send(hex(c.preamble));
    // For an answered case the ignored count must stay zero too, which also shows that the
    // preamble was accepted and not counted as a refused command.
    if (c.answer) {
        EXPECT_EQ(rig.tool.ask(hex(c.command), c.answer).size(), c.answer);
        EXPECT_EQ(rig.sim.ignoredCommands(), 0);
        return;
    }
    rig.tool.send(hex(c.command));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.sim.ignoredCommands() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(rig.sim.ignoredCommands(), 0);
    // Looked at only after the refusal has been counted, so an answer sent in spite of it would
    // still be caught.
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);
}

// The cases come in pairs around one rule. Bus packets need the 78 lead byte, but the ping must
// come without it. CM5 accepts packets only after both controller lines, the wake line and the one
// spelling "toss". RBC accepts short commands only after the forward command and refuses bus
// packets even then. Short framing takes short commands and nothing else listed here.
INSTANTIATE_TEST_SUITE_P(
    Framings, StrictFraming,
    ::testing::Values(
        StrictCase{"BusAnswersLeadPacket", CamFraming::Bus, "", "78 FF FF 64 04 0C 00 01 8A", 7},
        StrictCase{"BusAnswersPingWithoutLead", CamFraming::Bus, "", "FF FF 64 02 01 98", 6},
        StrictCase{"BusIgnoresRegisterReadWithoutLead", CamFraming::Bus, "", "FF FF 64 04 0C 00 01 8A", 0},
        StrictCase{"BusIgnoresPingWithLead", CamFraming::Bus, "", "78 FF FF 64 02 01 98", 0},
        StrictCase{"BusIgnoresShortCommand", CamFraming::Bus, "", "FF FE 0C 00 01 0D", 0},
        StrictCase{"Cm5IgnoresPacketsBeforeTheLines", CamFraming::CM5, "", "78 FF FF 64 04 0C 00 01 8A", 0},
        StrictCase{"Cm5IgnoresPacketsAfterTheWakeLineOnly", CamFraming::CM5, "0D 0A 00",
                   "78 FF FF 64 04 0C 00 01 8A", 0},
        StrictCase{"Cm5AnswersAfterTossLine", CamFraming::CM5, "0D 0A 00 74 6F 73 73 0D 0A 00",
                   "78 FF FF 64 04 0C 00 01 8A", 7},
        StrictCase{"RbcIgnoresShortCommandsBeforeForwarding", CamFraming::RBC, "", "FF FE 0C 00 01 0D", 0},
        StrictCase{"RbcAnswersAfterForwardCommand", CamFraming::RBC,
                   "FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00", "FF FE 0C 00 01 0D", 1},
        StrictCase{"RbcIgnoresBusPackets", CamFraming::RBC, "FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00",
                   "78 FF FF 64 04 0C 00 01 8A", 0},
        StrictCase{"ShortAnswersShortCommand", CamFraming::Short, "", "FF FE 0C 00 01 0D", 1},
        StrictCase{"ShortIgnoresBusPackets", CamFraming::Short, "", "78 FF FF 64 04 0C 00 01 8A", 0},
        StrictCase{"ShortIgnoresForwardCommand", CamFraming::Short, "",
                   "FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00", 0}),
    [](const ::testing::TestParamInfo<StrictCase>& info) { return info.param.name; });

// In auto mode every framing is recognised command by command, and bytes
// that belong to no command are skipped.
TEST(AutoFraming, MixedFramingsAndJunkAreSortedOut)
{
    CamRig rig;
    Bytes stream = hex("0D 0A 00 74 6F 73 73 0D 0A 00");  // controller lines
    Bytes forward = hex("FF FF AA 55 AA 55 37 BA 10 00 00 00 00 01 01 01 00");
    stream.insert(stream.end(), forward.begin(), forward.end());
    // Contains an FF and a 78, which can each begin a command but are followed by the wrong byte
    // here. The parser has to give them up without losing the commands behind them.
    Bytes junk = hex("00 12 FF 34 78 56");
    stream.insert(stream.end(), junk.begin(), junk.end());
    // The right checksum is 8A, so this otherwise complete register read has to stay unanswered.
    Bytes badChecksum = hex("78 FF FF 64 04 0C 00 01 8B");
    stream.insert(stream.end(), badChecksum.begin(), badChecksum.end());
    Bytes read = hex("FF FE 0C 00 01 0D");
    stream.insert(stream.end(), read.begin(), read.end());
    Bytes ping = hex("FF FF 64 02 01 98");
    stream.insert(stream.end(), ping.begin(), ping.end());
    // Seven bytes are one bare 42 for the short read plus six for the ping. The whole stream goes
    // out in one piece, so commands are told apart by their bytes and not by pauses.
    EXPECT_EQ(hexText(rig.tool.ask(stream, 7)), "42 FF FF 64 02 00 99");
    EXPECT_EQ(rig.tool.readFor(30).size(), 0u);
}

TEST(AutoFraming, UnfinishedPacketIsDroppedOnceTheLineFallsQuiet)
{
    CamRig rig;
    rig.tool.send(hex("FF FF 64 09 0C"));  // promises nine more bytes that never come
    // Without the pause the ping would be swallowed as the rest of the unfinished packet. The wait
    // has to stay longer than the silence after which the emulator gives up on a packet.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)), "FF FF 64 02 00 99");
}

TEST(Port, ProgramMayOpenAndCloseThePortAnyNumberOfTimes)
{
    CamRig rig;
    for (int i = 0; i < 25; ++i) {
        rig.tool.reopen();
        ASSERT_TRUE(rig.tool.ok());
        // Pings on rounds 0, 5, 10, 15 and 20; the other rounds just open and close, as a port
        // scan does.
        if (i % 5 == 0) {
            ASSERT_EQ(hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)), "FF FF 64 02 00 99") << i;
        }
    }
    // An answer sent while nobody holds the port goes nowhere, as on a real
    // line, and does not hold up the next one.
    rig.tool.send(busPacket(true, 0x17));
    rig.tool.close();
    // Leaves time for the picture to be sent with nobody listening. The exact ready packet
    // afterwards shows that no leftover picture bytes were waiting in front of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    rig.tool.reopen();
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FF 64 02 01 98"), 6)), "FF FF 64 02 00 99");
    EXPECT_TRUE(rig.sim.serving());
}

TEST(WireLog, RecordsEveryByteWithDirectionAndTime)
{
    CamRig rig;
    Bytes command = hex("78 FF FF 64 04 0C 00 01 8A");
    Bytes reply = rig.tool.ask(command, 7);
    rig.tool.ask(hex("FF FE 01 98 00 19"), 2);
    // The emulator logs a chunk just after writing it.
    for (int i = 0; i < 100 && rig.sim.bytesOut().size() < 9; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    std::vector<CamWireChunk> log = rig.sim.wireLog();
    // Two commands and two answers give at least four chunks. More are allowed, since a command
    // may arrive in several pieces, and so the contents are compared as joined bytes further down.
    ASSERT_GE(log.size(), 4u);
    EXPECT_FALSE(log.front().out);
    EXPECT_TRUE(log.back().out);
    // Equal times are allowed, because neighbouring chunks can fall on the same clock reading.
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_LE(log[i - 1].seconds, log[i].seconds);
    Bytes in = command;
    Bytes ping = hex("FF FE 01 98 00 19");
    in.insert(in.end(), ping.begin(), ping.end());
    EXPECT_EQ(rig.sim.bytesIn(), in);
    Bytes out = reply;
    out.insert(out.end(), {0x00, 0x00});
    EXPECT_EQ(rig.sim.bytesOut(), out);
}

TEST(WireLog, GoesToAFileWhenAsked)
{
    char path[] = "/tmp/camsim-log-XXXXXX";
    // mkstemp creates the file and fills in its name. The name is all that is needed, so the
    // descriptor is closed and the emulator opens the file itself.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CamSimOptions options = CamRig::fixedOptions();
    options.wireLogFile = path;
    {
        // The rig lives in a block of its own, so the emulator is gone before the log is read
        // back.
        CamRig rig(options);
        rig.tool.ask(hex("FF FF 64 02 01 98"), 6);
    }
    FILE* f = fopen(path, "r");
    ASSERT_TRUE(f);
    char line[256];
    std::vector<std::string> lines;
    while (fgets(line, sizeof line, f))
        lines.push_back(line);
    fclose(f);
    unlink(path);
    // One command and one answer give two lines, one per chunk. "in" is padded with a second space
    // so that the bytes line up with those after "out".
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("in  FF FF 64 02 01 98"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("out FF FF 64 02 00 99"), std::string::npos) << lines[1];
}

// Pacing holds replies to the line's byte rate: 261 bytes at 57,600 baud
// take at least 45 ms of line time.
TEST(Pacing, RepliesTakeTheLineTimeOfTheirBytes)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.paceBaud = 57600;
    CamRig rig(options);
    auto start = std::chrono::steady_clock::now();
    // A count of 255 gives 255 + 6 = 261 reply bytes. At ten bits a byte that is 2610 bits, or
    // 45.3 ms at 57,600 baud; the check below asks for 40 to leave some slack. There is no upper
    // limit, so a slow machine cannot fail the test.
    Bytes reply = rig.tool.ask(busPacket(true, 0x0C, {0, 255}), 261);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(reply.size(), 261u);
    EXPECT_GE(ms, 40.0);

    // Following the program's own port speed.
    CamSimOptions automatic = CamRig::fixedOptions();
    // With -1 the pace comes from the speed set on the port, so setBaud has to be called before
    // the request is sent.
    automatic.paceBaud = -1;
    CamRig rig2(automatic);
    ASSERT_TRUE(rig2.tool.setBaud(57600));
    start = std::chrono::steady_clock::now();
    reply = rig2.tool.ask(busPacket(true, 0x0C, {0, 255}), 261);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(reply.size(), 261u);
    EXPECT_GE(ms, 40.0);
}
