// End to end: every connection type against the camera emulator, which
// accepts only that connection's framing.
#include "bus_hal.h"
#include "camsim.h"
#include "datalink.h"
#include "ptyport.h"

#include "recorded_progress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace {

const int PORT = 3;

struct Connection {
    const char* name;
    CamFraming framing;
    std::function<DataLink*()> make;
    bool knowsStatusByte;  // bus framing: the status byte tells models 10 and 15 apart
};

const Connection CONNECTIONS[] = {
    {"USB2Dynamixel", CamFraming::Bus, [] { return new DataLinkUSB2Dyn; }, true},
    {"RoboBuilder", CamFraming::RBC, [] { return new DataLinkRoboBuilder; }, false},
    {"CM5", CamFraming::CM5, [] { return new DataLinkCM5; }, true},
    {"CM510", CamFraming::CM5, [] { return new DataLinkCM5; }, true},
    {"Direct", CamFraming::Short, [] { return new DataLinkDirectConn; }, false},
};

void PrintTo(const Connection& c, std::ostream* out) { *out << c.name; }

// A camera emulator serving COM3 with one connection's framing.
class EmulatedCamera {
public:
    EmulatedCamera(CamFraming framing, int model) : scope_(pty_.dir()), sim_(options(framing, model))
    {
        sim_.start(pty_.masterFd());
    }
    CamSim& sim() { return sim_; }

private:
    static CamSimOptions options(CamFraming framing, int model)
    {
        CamSimOptions o;
        o.framing = framing;
        o.model = model;
        o.processingMs = 150;
        return o;
    }
    PtyPort pty_{PORT};
    ComPortDirScope scope_;
    CamSim sim_;
};

class CamsimLinks : public ::testing::TestWithParam<Connection> {
protected:
    void TearDown() override
    {
        if (link)
            link->closePort();
    }
    void connect(int model = 20)
    {
        camera.reset();  // the previous camera's port folder goes first
        camera.reset(new EmulatedCamera(GetParam().framing, model));
        link.reset(GetParam().make());
        ASSERT_TRUE(link->openPort(PORT));
    }
    std::unique_ptr<EmulatedCamera> camera;
    std::unique_ptr<DataLink> link;

};

std::string checkMessage(DataLink& link, bool* answered)
{
    char message[64];
    *answered = link.checkCamera(message, sizeof message);
    return message;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Emulator, CamsimLinks, ::testing::ValuesIn(CONNECTIONS),
                         [](const ::testing::TestParamInfo<Connection>& info) {
                             return std::string(info.param.name);
                         });

TEST_P(CamsimLinks, WholeSession)
{
    connect(20);
    CamSim& sim = camera->sim();
    bool answered = false;
    EXPECT_EQ(checkMessage(*link, &answered), "Check Camera: Lumeye2 Found");
    EXPECT_TRUE(answered);
    EXPECT_EQ(link->camModel, 20);

    {
        SCOPED_TRACE("capture");
        static unsigned char frame[FRAME_SIZE];
        RecordedProgress progress;
        ASSERT_TRUE(link->captureImage(frame, &progress));
        const CamBytes sent = sim.lastFrame();
        ASSERT_EQ(sent.size(), size_t(FRAME_SIZE));
        EXPECT_EQ(memcmp(frame, sent.data(), FRAME_SIZE), 0);
    }
    {
        SCOPED_TRACE("registers");
        EXPECT_TRUE(link->writeRegister(0x5A, 0x33));
        EXPECT_EQ(sim.registers()[0x5A], 0x33);
        unsigned char value = 0;
        ASSERT_TRUE(link->readRegisters(0x5A, 1, &value));
        EXPECT_EQ(value, 0x33);
        unsigned char block[160];
        ASSERT_TRUE(link->readRegisters(0, 160, block));
        const auto regs = sim.registers();
        EXPECT_EQ(memcmp(block, regs.data(), 160), 0);
    }
    {
        SCOPED_TRACE("LUT round trip");
        std::mt19937 random(42);
        CamBytes table(LUT_SIZE);
        for (auto& entry : table)
            entry = uint8_t(random() % 8);
        RecordedProgress progress;
        ASSERT_TRUE(link->writeLut(table.data(), &progress));
        EXPECT_EQ(sim.lut(), table);
        unsigned char back[LUT_SIZE] = {0};
        ASSERT_TRUE(link->readLut(back, &progress));
        EXPECT_EQ(CamBytes(back, back + LUT_SIZE), table);
    }
    {
        SCOPED_TRACE("regions");
        RegionTable table;
        memset(&table, 0xEE, sizeof table);
        char message[1024] = "msg:";
        ASSERT_TRUE(link->readRegions(&table, message, sizeof message)) << message;
        const CamBytes memory = sim.regionMemory();
        for (int k = 1; k < 16; ++k) {
            const RegionRecord& r = table.entry[k];
            const uint8_t* m = memory.data() + 16 * k;
            EXPECT_EQ(r.tag, m[0]);
            EXPECT_EQ(r.color, m[1]);
            EXPECT_EQ(r.pixelCount, m[2] | (m[3] << 8));
            EXPECT_EQ(r.maxX, m[12]);
            EXPECT_EQ(r.minY, m[15]);
        }
        EXPECT_EQ(table.entry[0].tag, 0xEE);
    }
    {
        SCOPED_TRACE("grid and GVG");
        GridResult grid;
        GvgResult gvg;
        char message[8] = " ";
        ASSERT_TRUE(link->readGriding(&grid, message, sizeof message));
        EXPECT_EQ(CamBytes(grid.cell, grid.cell + 768), sim.gridResult());
        ASSERT_TRUE(link->readGVG(&gvg, message, sizeof message));
        EXPECT_EQ(CamBytes(gvg.cell, gvg.cell + 320), sim.gvgResult());
        EXPECT_STREQ(message, " ");
    }
    EXPECT_EQ(sim.ignoredCommands(), 0);
}

TEST_P(CamsimLinks, ModelsAreToldApartAsFarAsTheFramingAllows)
{
    struct Case {
        int model;
        const char* bus;
        const char* shortCommands;
    } cases[] = {
        {10, "Check Camera: Lumeye Found", "Check Camera: Not found"},
        {15, "Check Camera: Lumeye1.5 Found", "Check Camera: Lumeye2 Found"},
        {30, "Check Camera: Lumeye3.0 Found", "Check Camera: Lumeye3.0 Found"},
    };
    // The controller links pause on every open; one model is enough there.
    const bool slowOpen = GetParam().framing == CamFraming::CM5 || GetParam().framing == CamFraming::RBC;
    for (const Case& c : cases) {
        if (slowOpen && c.model != 30)
            continue;
        link.reset();
        connect(c.model);
        bool answered = false;
        EXPECT_EQ(checkMessage(*link, &answered), GetParam().knowsStatusByte ? c.bus : c.shortCommands)
            << "model " << c.model;
        EXPECT_TRUE(answered);
        link->closePort();
    }
}

TEST_P(CamsimLinks, CaptureOnTheControllerSetsRegister16AroundIt)
{
    connect(20);
    static unsigned char frame[FRAME_SIZE];
    ASSERT_TRUE(link->captureImage(frame, nullptr));
    const std::vector<CamRegisterWrite> writes = camera->sim().registerWrites();
    if (GetParam().framing == CamFraming::CM5) {
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0], (CamRegisterWrite{16, 3}));
        EXPECT_EQ(writes[1], (CamRegisterWrite{16, 0}));
    } else {
        EXPECT_TRUE(writes.empty());
    }
}

TEST_P(CamsimLinks, SilentCameraGivesNoPingResponse)
{
    connect(20);
    CamSimFaults faults;
    faults.neverAnswer = true;
    camera->sim().setFaults(faults);
    link->camModel = 15;
    bool answered = true;
    EXPECT_EQ(checkMessage(*link, &answered), "Check Camera: No PING Resp.");
    EXPECT_FALSE(answered);
    EXPECT_EQ(link->camModel, 15);
}

namespace {

// The two links that frame on the camera's bus: their status replies carry
// the header FF FF 64, which the link looks for.
class BusFramedLinks : public CamsimLinks {
protected:
    void connectWithFaults(const CamSimFaults& faults)
    {
        connect(20);
        camera->sim().setFaults(faults);
    }
};

const Connection BUS_CONNECTIONS[] = {CONNECTIONS[0], CONNECTIONS[2]};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Emulator, BusFramedLinks, ::testing::ValuesIn(BUS_CONNECTIONS),
                         [](const ::testing::TestParamInfo<Connection>& info) {
                             return std::string(info.param.name);
                         });

// Bytes on the line ahead of a reply (noise after the purge) are skipped up
// to the header, also when they hold a lone FF or an FF FF of their own.
TEST_P(BusFramedLinks, StatusRepliesAfterStrayBytesGiveTheRightData)
{
    CamSimFaults faults;
    faults.strayBytes = {0xFF, 0x0A, 0xFF, 0xFF, 0x14, 0xFF};
    connectWithFaults(faults);
    CamSim& sim = camera->sim();
    bool answered = false;
    EXPECT_EQ(checkMessage(*link, &answered), "Check Camera: Lumeye2 Found");

    EXPECT_TRUE(link->writeRegister(0x5A, 0x33));
    EXPECT_EQ(sim.registers()[0x5A], 0x33);
    unsigned char block[160];
    ASSERT_TRUE(link->readRegisters(0, 160, block));
    const auto regs = sim.registers();
    EXPECT_EQ(CamBytes(block, block + 160), CamBytes(regs.begin(), regs.begin() + 160));

    RegionTable table;
    memset(&table, 0, sizeof table);
    char message[1024] = "msg:";
    ASSERT_TRUE(link->readRegions(&table, message, sizeof message)) << message;
    const CamBytes memory = sim.regionMemory();
    EXPECT_EQ(CamBytes(reinterpret_cast<uint8_t*>(&table.entry[1]), reinterpret_cast<uint8_t*>(&table.entry[16])),
              CamBytes(memory.begin() + 16, memory.end()));
    GridResult grid;
    GvgResult gvg;
    ASSERT_TRUE(link->readGriding(&grid, message, sizeof message));
    EXPECT_EQ(CamBytes(grid.cell, grid.cell + 768), sim.gridResult());
    ASSERT_TRUE(link->readGVG(&gvg, message, sizeof message));
    EXPECT_EQ(CamBytes(gvg.cell, gvg.cell + 320), sim.gvgResult());
}

// Replies without their header are no replies: each operation fails as if
// the camera had not answered, and leaves its output untouched.  Noise in
// front makes each of them as long as a whole reply, so counting bytes alone
// would take it.
TEST_P(BusFramedLinks, HeaderThatNeverComesIsNoReply)
{
    CamSimFaults faults;
    faults.headerless = true;
    faults.strayBytes = {0x11, 0x22, 0x33};
    connectWithFaults(faults);
    link->camModel = 15;
    bool answered = true;
    EXPECT_EQ(checkMessage(*link, &answered), "Check Camera: No PING Resp.");
    EXPECT_FALSE(answered);
    EXPECT_EQ(link->camModel, 15);

    EXPECT_FALSE(link->writeRegister(0x5A, 0x33));
    unsigned char value = 0xEE;
    EXPECT_FALSE(link->readRegisters(0x00, 1, &value));
    EXPECT_EQ(value, 0xEE);

    RegionTable table;
    memset(&table, 0xEE, sizeof table);
    char message[1024] = "msg:";
    EXPECT_FALSE(link->readRegions(&table, message, sizeof message));
    EXPECT_EQ(table.entry[1].tag, 0xEE);
    GridResult grid;
    EXPECT_FALSE(link->readGriding(&grid, message, sizeof message));
}

// A picture has no framing, so noise ahead of it shifts it and leaves its
// last bytes on the line.  Every link refuses such a picture, leaves the
// frame as it was, counts the extra bytes and takes them off the line; the
// next capture on a clean line is the camera's picture byte for byte.
TEST_P(CamsimLinks, PictureShiftedByNoiseIsRefusedAndTheLineDrained)
{
    connect(20);
    CamSim& sim = camera->sim();
    bool answered = false;
    ASSERT_EQ(checkMessage(*link, &answered), "Check Camera: Lumeye2 Found");
    CamSimFaults noise;
    noise.strayBytes = {0x5A, 0xA5};
    sim.setFaults(noise);
    static unsigned char frame[FRAME_SIZE];
    memset(frame, 0xEE, sizeof frame);
    EXPECT_FALSE(link->captureImage(frame, nullptr));
    EXPECT_EQ(captureExtraBytes(), 2);
    EXPECT_EQ(CamBytes(frame, frame + FRAME_SIZE), CamBytes(FRAME_SIZE, 0xEE)) << "the frame is untouched";
    unsigned char rest[64];
    EXPECT_EQ(bus_hal_rx_now(rest, sizeof rest), 0) << "the picture's tail was left on the line";

    sim.setFaults(CamSimFaults());
    ASSERT_TRUE(link->captureImage(frame, nullptr));
    EXPECT_EQ(captureExtraBytes(), 0);
    EXPECT_EQ(CamBytes(frame, frame + FRAME_SIZE), sim.lastFrame());
}

// A camera that vanishes is noticed by the first read: the operation fails
// at once instead of waiting out its time-out, and the link says so.
TEST_P(CamsimLinks, VanishedCameraFailsAtOnce)
{
    connect(20);
    EXPECT_FALSE(link->portLost());
    camera.reset();  // the emulator stops and its pty closes
    static unsigned char frame[FRAME_SIZE];
    EXPECT_FALSE(link->captureImage(frame, nullptr));
    EXPECT_TRUE(link->portLost());
    unsigned char lut[LUT_SIZE] = {0};
    RecordedProgress progress;
    EXPECT_FALSE(link->readLut(lut, &progress));
    link->closePort();
    EXPECT_FALSE(link->portLost());
}
