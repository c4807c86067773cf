// Misbehaviour on request, for testing how the links cope.
#include "tool_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Starts from the rig's fixed options and replaces the faults alone, so a test here differs from a
// normal run by its fault.
CamSimOptions withFaults(const CamSimFaults& faults)
{
    CamSimOptions options = CamRig::fixedOptions();
    options.faults = faults;
    return options;
}

const char* READ_REG0 = "78 FF FF 64 04 0C 00 01 8A";
const char* PING = "FF FF 64 02 01 98";
const char* READY = "FF FF 64 02 00 99";

}  // namespace

TEST(Faults, NeverAnswerKeepsQuietButStillListens)
{
    CamSimFaults faults;
    faults.neverAnswer = true;
    CamRig rig(withFaults(faults));
    EXPECT_EQ(rig.tool.ask(hex(READ_REG0), 1, 200).size(), 0u);
    // The request must have arrived complete; otherwise the silence above could just as well come
    // from a lost command.
    EXPECT_EQ(rig.sim.bytesIn(), hex(READ_REG0));
    EXPECT_TRUE(rig.sim.registerWrites().empty());
}

TEST(Faults, ShortCaptureSendsOneByteLess)
{
    CamSimFaults faults;
    faults.shortCapture = true;
    CamRig rig(withFaults(faults));
    EXPECT_EQ(rig.tool.ask(hex("FF FE 0F 00 00 0F"), 19200, 300).size(), 19199u);
}

// Only the capture asked for comes short; those before and after are whole.
TEST(Faults, ShortCaptureAtOnePictureOnly)
{
    CamSimFaults faults;
    faults.shortCaptureAt = 1;
    CamRig rig(withFaults(faults));
    EXPECT_EQ(rig.tool.ask(hex("FF FE 0F 00 00 0F"), 19200).size(), 19200u);
    EXPECT_EQ(rig.tool.ask(hex("FF FE 0F 00 00 0F"), 19199).size(), 19199u);
    EXPECT_EQ(rig.tool.readFor(100).size(), 0u) << "the second picture came whole";
    EXPECT_EQ(rig.tool.ask(hex("FF FE 0F 00 00 0F"), 19200).size(), 19200u);
}

TEST(Faults, BadLutModeAnswerDoesNotEnterTheMode)
{
    CamSimFaults faults;
    faults.badLutModeAnswer = true;
    CamRig rig(withFaults(faults));
    Bytes answer = rig.tool.ask(hex("78 FF FF 64 02 10 89"), 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0], '*');
    // In LUT mode 'e' is acknowledged with one byte, so silence here shows from the wire that the
    // mode was not entered, and inLutMode() confirms it from inside.
    EXPECT_EQ(rig.tool.ask({'e'}, 1, 100).size(), 0u);
    EXPECT_FALSE(rig.sim.inLutMode());
}

TEST(Faults, DroppedAcknowledgementOfOneWord)
{
    CamSimFaults faults;
    // Words are counted from zero: 1,1 is word 0, 2,2 is word 1, and 3,3 is word 2, whose
    // acknowledgement goes missing. Word 3 is answered again, so the fault strikes once.
    faults.dropWordAck = 2;
    CamRig rig(withFaults(faults));
    ASSERT_EQ(rig.tool.ask(hex("78 FF FF 64 02 10 89"), 1).size(), 1u);
    ASSERT_EQ(rig.tool.ask({'e', 'A', 0x80, 0x00}, 2).size(), 2u);
    EXPECT_EQ(rig.tool.ask({'w', 1, 1}, 1).size(), 1u);
    EXPECT_EQ(rig.tool.ask({'w', 2, 2}, 1).size(), 1u);
    EXPECT_EQ(rig.tool.ask({'w', 3, 3}, 1, 100).size(), 0u);  // word 2
    EXPECT_EQ(rig.tool.ask({'w', 4, 4}, 1).size(), 1u);
}

TEST(Faults, NeverReadyKeepsThePollBusy)
{
    CamSimFaults faults;
    faults.neverReady = true;
    CamRig rig(withFaults(faults));
    rig.tool.send(hex("78 FF FF 64 02 15 84"));
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Bytes answer = rig.tool.ask(hex(PING), 6);
        // The length is checked as well because an empty answer would also differ from READY; a
        // busy camera has to reply with a full packet.
        EXPECT_EQ(answer.size(), 6u);
        EXPECT_NE(hexText(answer), READY);
    }
}

// Ready only 1.2 s after the trigger: still busy after one second (the
// link's polling limit), ready a little later.
TEST(Faults, LateReadyAfterOnePointTwoSeconds)
{
    CamSimFaults faults;
    faults.lateReady = true;
    CamRig rig(withFaults(faults));
    // Both waits are measured from this one moment, so time spent in the first poll does not push
    // back the second. The polls at 1050 and 1300 ms leave 150 ms and 100 ms around the 1.2 s
    // mark.
    auto trigger = std::chrono::steady_clock::now();
    rig.tool.send(hex("78 FF FF 64 02 15 84"));
    std::this_thread::sleep_until(trigger + std::chrono::milliseconds(1050));
    EXPECT_NE(hexText(rig.tool.ask(hex(PING), 6)), READY);
    std::this_thread::sleep_until(trigger + std::chrono::milliseconds(1300));
    EXPECT_EQ(hexText(rig.tool.ask(hex(PING), 6)), READY);
}

TEST(Faults, StrayBytesComeAheadOfEveryReply)
{
    CamSimFaults faults;
    faults.strayBytes = {0x5A, 0xA5};
    CamRig rig(withFaults(faults));
    // Two stray bytes plus the six-byte ready packet make 8; the bare one-byte register answer
    // below makes 3.
    EXPECT_EQ(hexText(rig.tool.ask(hex(PING), 8)), "5A A5 FF FF 64 02 00 99");
    EXPECT_EQ(hexText(rig.tool.ask(hex("FF FE 0C 00 01 0D"), 3)), "5A A5 42");
}

TEST(Faults, HangUpMidTransferClosesThePty)
{
    CamSimFaults faults;
    faults.hangUpAfterBytes = 1000;
    CamRig rig(withFaults(faults));
    Bytes part = rig.tool.ask(hex("78 FF FF 64 02 17 82"), 19200, 1000);
    EXPECT_LE(part.size(), 1000u);
    EXPECT_TRUE(rig.tool.hungUp());
    // The emulator may notice the end a little after the tool does, so it gets up to 100 waits of
    // 5 ms.
    for (int i = 0; i < 100 && rig.sim.serving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(rig.sim.serving());
    EXPECT_FALSE(rig.pty.ok());
}

TEST(Faults, CanBeSwitchedWhileServing)
{
    CamRig rig;
    EXPECT_EQ(rig.tool.ask(hex(PING), 6).size(), 6u);
    CamSimFaults faults;
    faults.neverAnswer = true;
    rig.sim.setFaults(faults);
    EXPECT_EQ(rig.tool.ask(hex(PING), 6, 150).size(), 0u);
    // Default-constructed faults switch the misbehaviour off again without restarting the
    // emulator.
    rig.sim.setFaults(CamSimFaults());
    EXPECT_EQ(hexText(rig.tool.ask(hex(PING), 6)), READY);
}
