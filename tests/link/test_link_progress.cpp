// A link operation run without a progress dialog, as the window's camera
// worker runs it: progress goes to the thread's hook, and a stop asked for
// through the hook ends a reply wait at once and a LUT transfer cleanly at
// its next block.
#include "link_wire.h"

#include "linkprogress.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

const Bytes ACK = {0x2E};
const Bytes STAR = {'*'};

// Records what the link reports, and asks it to stop once the reported
// progress reaches stopAt (never when negative; at once when 0). An exact
// hook waits for that very value: a LUT transfer reports its mode
// command's one-byte reply (0, then 100) before its blocks.
class RecordingHook : public LinkProgress {
public:
    explicit RecordingHook(int stopAt, bool exact = false) : stopAt_(stopAt), exact_(exact) {}
    void report(int percent) override
    {
        reports.push_back(percent);
        if (stopAt_ >= 0 && (exact_ ? percent == stopAt_ : percent >= stopAt_))
            stop_ = true;
    }
    bool stopRequested() override
    {
        if (stopAt_ == 0)
            stop_ = true;
        if (stop_)
            ++stopsSeen;
        return stop_;
    }
    std::vector<int> reports;
    int stopsSeen = 0;

private:
    int stopAt_;
    bool exact_;
    bool stop_ = false;
};

class HookedWire : public LinkWire {
protected:
    void SetUp() override { openFor(&link, 1000000.0f); }
    DataLinkUSB2Dyn link;
};

// A peer that acknowledges every step of a LUT write.
std::vector<PeerStep> ackWholeWrite()
{
    std::vector<PeerStep> steps = {expect(7, STAR), expect(1, ACK), expect(3, ACK)};
    for (int b = 0; b < 64; ++b) {
        for (int w = 0; w < 33; ++w)
            steps.push_back(expect(3, ACK));
        steps.push_back(expect(1, ACK));
    }
    return steps;
}

}  // namespace

TEST_F(HookedWire, LutWriteReportsEachBlockAndStopsCleanlyAtTheNextOne)
{
    const Bytes lut = pattern(LUT_SIZE, 21);
    play(ackWholeWrite());
    RecordingHook hook(50, true);  // before block 32 (100 * 32 / 63)
    LinkProgressScope scope(&hook);
    EXPECT_TRUE(link.writeLut(lut.data(), nullptr)) << "a stop ends the transfer cleanly";
    const Bytes wire = sent();
    // 11 bytes of mode, 'e' and address; 32 blocks of 100; then 'x'.
    ASSERT_EQ(wire.size(), 11u + 32 * 100 + 1);
    EXPECT_EQ(wire.back(), 'x');
    EXPECT_GT(hook.stopsSeen, 0);
    for (int b = 0; b <= 32; ++b)
        EXPECT_NE(std::find(hook.reports.begin(), hook.reports.end(), 100 * b / 63), hook.reports.end()) << b;
    EXPECT_EQ(hook.reports.back(), 50) << "no block after the stop";
}

TEST_F(HookedWire, LutReadReportsItsBlocksAndStopsCleanlyAtTheNextOne)
{
    std::vector<PeerStep> steps = {expect(7, STAR), expect(3, ACK)};
    for (int w = 0; w < 2048; ++w)
        steps.push_back(expect(1, Bytes{0x01, 0x02}));
    play(steps);
    unsigned char back[LUT_SIZE] = {0};
    {
        RecordingHook whole(-1);
        LinkProgressScope scope(&whole);
        EXPECT_TRUE(link.readLut(back, nullptr));
        EXPECT_EQ(whole.stopsSeen, 0);
        EXPECT_EQ(whole.reports.back(), 100);
    }
    const Bytes wholeWire = sent();
    ASSERT_EQ(wholeWire.size(), 7u + 3 + 2048 + 3);
    EXPECT_EQ(toHex(Bytes(wholeWire.end() - 3, wholeWire.end())), "78 78 78");

    play(steps);
    RecordingHook stopping(50, true);  // before block 32
    LinkProgressScope scope(&stopping);
    EXPECT_TRUE(link.readLut(back, nullptr)) << "a stop ends the transfer cleanly";
    const Bytes wire = sent();
    ASSERT_EQ(wire.size(), 7u + 3 + 32 * 32 + 3);
    EXPECT_EQ(toHex(Bytes(wire.end() - 4, wire.end())), "52 78 78 78");
    EXPECT_GT(stopping.stopsSeen, 0);
}

// The peer sends half a picture, then the rest 300 ms later: without the
// stop the capture would complete.
TEST_F(HookedWire, CaptureStopsWhileThePictureArrives)
{
    const Bytes picture = pattern(FRAME_SIZE, 22);
    const Bytes first(picture.begin(), picture.begin() + 10000);
    const Bytes rest(picture.begin() + 10000, picture.end());
    play({expect("78 FF FF 64 02 17 82", first), PeerStep{0, 300, rest, false}});
    RecordingHook hook(50);
    LinkProgressScope scope(&hook);
    unsigned char frame[FRAME_SIZE];
    EXPECT_FALSE(link.captureImage(frame, nullptr));
    EXPECT_GT(hook.stopsSeen, 0);
    ASSERT_FALSE(hook.reports.empty());
    EXPECT_LT(*std::max_element(hook.reports.begin(), hook.reports.end()), 100);
}

// A stop already asked for: the trigger goes out (it awaits no reply),
// and the wait for the result ends at its first poll instead of polling
// for a second.
TEST_F(HookedWire, ResultWaitEndsAtItsFirstPoll)
{
    play({});
    RecordingHook hook(0);
    LinkProgressScope scope(&hook);
    GridResult grid;
    char message[8] = " ";
    EXPECT_FALSE(link.readGriding(&grid, message, sizeof message));
    EXPECT_EQ(toHex(sent()), "78 FF FF 64 02 15 84 FF FF 64 02 01 98");
}

// The hook belongs to the thread that installed it, and a scope restores
// the one before.
TEST(LinkProgressHook, BelongsToItsThreadAndScope)
{
    RecordingHook outer(-1), inner(-1);
    EXPECT_EQ(linkProgressHook(), nullptr);
    {
        LinkProgressScope a(&outer);
        {
            LinkProgressScope b(&inner);
            EXPECT_EQ(linkProgressHook(), &inner);
            LinkProgress* elsewhere = &inner;
            std::thread([&elsewhere] { elsewhere = linkProgressHook(); }).join();
            EXPECT_EQ(elsewhere, nullptr);
        }
        EXPECT_EQ(linkProgressHook(), &outer);
    }
    EXPECT_EQ(linkProgressHook(), nullptr);
}
