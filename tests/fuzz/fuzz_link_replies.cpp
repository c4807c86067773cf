// The camera links' reply handling on fuzzed answers: identification,
// registers, capture, the LUT transfer and the processing results, over each
// of the four link classes, through the real link code on the fake port.
//
// Input: byte 0 picks the link (bits 0-1: USB2Dynamixel, CM-5, RoboBuilder,
// direct) and the operation (bits 2-5, see runOperation); bit 6 makes the
// device vanish once it has said everything.  Byte 1: bits 0-2 the most bytes
// one read returns (0: all there are), bits 3-4 the camera model the link
// believes in (0, 20, 30), bits 5-7 the register count of a register read.
// The rest is the device's answers: segments of one length byte and that
// many bytes (a length of 255 goes on into the next segment, so a picture
// fits); the first arrives at once, each further one in answer to the next
// write of the link.
//
// Oracles (no wrong bytes passed as success):
// - on the bus-framed links a status reply counts only from its header
//   FF FF 64: whatever an operation takes from a status reply is the bytes
//   after the first header it read;
// - a capture that succeeds holds, reordered, bytes that arrived in one
//   piece, and no byte that had arrived after them is left unread (such a
//   picture was shifted by noise); one that fails leaves the frame as it
//   was;
// - the LUT transfer puts nothing on the wire but its own protocol with the
//   table's bytes, all of it when it reports success, and a read that
//   succeeds holds the words that came;
// - a register read that fails leaves its destination alone;
// - a device that is gone ends the operation at once: no waiting out a
//   time-out once a read has found it gone;
// - and, as everywhere, no crash, no hang (time is virtual).
#include "datalink.h"
#include "fake_bus_hal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes HEADER = {0xFF, 0xFF, CAMERA_ID};

[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "oracle: %s\n", what);
    abort();
}

DataLink* makeLink(int kind)
{
    switch (kind) {
    case 0: return new DataLinkUSB2Dyn;
    case 1: return new DataLinkCM5;
    case 2: return new DataLinkRoboBuilder;
    default: return new DataLinkDirectConn;
    }
}

bool busFramed(int kind) { return kind < 2; }

// The bytes read since mark.
Bytes readSince(size_t mark)
{
    const Bytes& received = fake_bus_received();
    return Bytes(received.begin() + long(mark), received.end());
}

// Where the first header stands in the bytes, or -1.
long firstHeader(const Bytes& bytes)
{
    auto at = std::search(bytes.begin(), bytes.end(), HEADER.begin(), HEADER.end());
    return at == bytes.end() ? -1 : at - bytes.begin();
}

// True when the data follow a header (and two bytes of length and status)
// somewhere in the bytes: what a result block must have come in.
bool cameAfterAHeader(const Bytes& bytes, const uint8_t* data, size_t size)
{
    for (size_t p = 0; p + 5 + size <= bytes.size(); ++p)
        if (std::equal(HEADER.begin(), HEADER.end(), bytes.begin() + long(p)) &&
            std::equal(data, data + size, bytes.begin() + long(p + 5)))
            return true;
    return false;
}

bool cameInOnePiece(const Bytes& bytes, const uint8_t* data, size_t size)
{
    return std::search(bytes.begin(), bytes.end(), data, data + size) != bytes.end();
}

int busModel(int s, int d)
{
    if (s == 0)
        return d == 0x40 ? CAM_MODEL_10 : d == 0x42 ? CAM_MODEL_15 : CAM_MODEL_NONE;
    if (s == 20)
        return d == 0x42 ? CAM_MODEL_20 : CAM_MODEL_NONE;
    if (s == 30)
        return CAM_MODEL_30;
    return d == 0x42 ? CAM_MODEL_15 : CAM_MODEL_NONE;
}

void checkIdentification(DataLink& link, int kind)
{
    const size_t mark = fake_bus_received().size();
    const int before = link.camModel;
    char message[64];
    const bool answered = link.checkCamera(message, sizeof message);
    if (!answered) {
        if (link.camModel != before)
            fail("an unanswered check changed the model");
        return;
    }
    if (busFramed(kind)) {
        const Bytes read = readSince(mark);
        const long p = firstHeader(read);
        if (p < 0 || size_t(p) + 7 > read.size())
            fail("a check was answered without a whole status reply");
        if (link.camModel != busModel(read[size_t(p) + 4], read[size_t(p) + 5]))
            fail("the model does not follow the status reply after its header");
    } else if (link.camModel != CAM_MODEL_NONE && link.camModel != CAM_MODEL_20 && link.camModel != CAM_MODEL_30) {
        fail("a short-command check named a model it cannot tell");
    }
}

void checkRegisterRead(DataLink& link, int kind, int count)
{
    const size_t mark = fake_bus_received().size();
    uint8_t dest[256];
    memset(dest, 0xA5, sizeof dest);
    if (!link.readRegisters(0x10, count, dest)) {
        for (uint8_t b : dest)
            if (b != 0xA5)
                fail("a failed register read wrote its destination");
        return;
    }
    const Bytes read = readSince(mark);
    long start = 0;
    if (busFramed(kind)) {
        const long p = firstHeader(read);
        if (p < 0)
            fail("a register read succeeded without a header");
        start = p + 5;
    }
    if (size_t(start + count) > read.size() || !std::equal(dest, dest + count, read.begin() + start))
        fail("the registers read are not the bytes that came");
}

void checkRegisterWrite(DataLink& link, int kind)
{
    const size_t mark = fake_bus_received().size();
    if (link.writeRegister(0x5A, 0x33) && busFramed(kind) && firstHeader(readSince(mark)) < 0)
        fail("a register write succeeded without a status reply");
}

// The wire order of a frame: interlaced rows on the USB2Dynamixel link,
// bands of four columns on the others.
Bytes wireOrder(int kind, const uint8_t* frame)
{
    Bytes wire(FRAME_SIZE);
    for (size_t k = 0; k < wire.size(); ++k) {
        int x, y;
        if (kind == 0) {
            const int p = int(k) / 4800, r = int(k) % 4800 / 160;
            x = int(k) % 160;
            y = 4 * r + p;
        } else {
            const int b = int(k) / 480, rest = int(k) % 480;
            x = 4 * b + rest % 4;
            y = rest / 4;
        }
        wire[k] = frame[120 * x + y];
    }
    return wire;
}

void checkCapture(DataLink& link, int kind)
{
    static uint8_t frame[FRAME_SIZE];
    memset(frame, 0x5C, sizeof frame);
    const size_t mark = fake_bus_received().size();
    if (!link.captureImage(frame, nullptr)) {
        for (uint8_t b : frame)
            if (b != 0x5C)
                fail("a failed capture touched the frame");
        return;
    }
    const Bytes wire = wireOrder(kind, frame);
    if (!cameInOnePiece(readSince(mark), wire.data(), wire.size()))
        fail("the captured frame is not a picture that arrived");
    // The CM-5 link writes a register after the picture, whose answer may
    // follow it; the other links end with the picture.
    if (kind != 1 && fake_bus_readable() > 0)
        fail("a capture succeeded with bytes after its picture");
}

Bytes lutModeCommand(int kind)
{
    return busFramed(kind) ? Bytes{LEAD_BYTE, 0xFF, 0xFF, CAMERA_ID, 0x02, CAM_LUT_MODE, 0x89}
                           : Bytes{0xFF, 0xFE, CAM_LUT_MODE, 0x89, 0x00, 0x19};
}

Bytes tablePattern()
{
    Bytes table(LUT_SIZE);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 7 + (i >> 8));
    return table;
}

// Everything a complete table write puts on the wire.
Bytes wholeWrite(int kind, const Bytes& lut)
{
    Bytes wire = lutModeCommand(kind);
    wire.insert(wire.end(), {'e', 'A', 0x80, 0x00});
    for (int b = 0; b < 64; ++b) {
        for (int w = 0; w < 32; ++w) {
            const int i = 32 * b + w;
            wire.insert(wire.end(), {'w', lut[size_t(2 * i)], lut[size_t(2 * i + 1)]});
        }
        const int address = 0x80 + 32 * b;
        wire.insert(wire.end(), {'A', uint8_t(address & 0xFF), uint8_t(address >> 8), 'm'});
    }
    wire.push_back('x');
    return wire;
}

Bytes wholeRead(int kind)
{
    Bytes wire = lutModeCommand(kind);
    wire.insert(wire.end(), {'A', 0x80, 0x00});
    wire.insert(wire.end(), 2048, 'R');
    wire.insert(wire.end(), 3, 'x');
    return wire;
}

// What went out since mark must begin the whole transfer, and be all of it
// on success.
void checkWire(size_t mark, const Bytes& whole, bool done, const char* what)
{
    const Bytes& sent = fake_bus_sent();
    const Bytes out(sent.begin() + long(mark), sent.end());
    if (out.size() > whole.size() || !std::equal(out.begin(), out.end(), whole.begin()))
        fail(what);
    if (done && out.size() != whole.size())
        fail("a LUT transfer reported success before it ended");
}

void checkLutWrite(DataLink& link, int kind)
{
    const Bytes table = tablePattern();
    const size_t mark = fake_bus_sent().size();
    const bool done = link.writeLut(table.data(), nullptr);
    checkWire(mark, wholeWrite(kind, table), done, "a LUT write sent bytes that are not its own");
}

void checkLutRead(DataLink& link, int kind)
{
    const size_t sentMark = fake_bus_sent().size();
    uint8_t lut[LUT_SIZE];
    const bool done = link.readLut(lut, nullptr);
    checkWire(sentMark, wholeRead(kind), done, "a LUT read sent bytes that are not its own");
    if (!done)
        return;
    // The words are the last bytes read, each sent high byte first.
    const Bytes& read = fake_bus_received();
    const size_t first = read.size() - LUT_SIZE;
    for (size_t i = 0; i < LUT_SIZE / 2; ++i)
        if (lut[2 * i + 1] != read[first + 2 * i] || lut[2 * i] != read[first + 2 * i + 1])
            fail("a LUT read holds words that did not come");
}

void checkBlocks(int kind, const Bytes& read, const uint8_t* data, int blocks)
{
    for (int b = 0; b < blocks; ++b) {
        const uint8_t* block = data + 16 * b;
        const bool came = busFramed(kind) ? cameAfterAHeader(read, block, 16) : cameInOnePiece(read, block, 16);
        if (!came)
            fail("a result block holds bytes that did not come as a reply");
    }
}

void checkResults(DataLink& link, int kind, int which)
{
    const size_t mark = fake_bus_received().size();
    char message[1024] = "msg:";
    if (which == 0) {
        RegionTable table;
        memset(&table, 0, sizeof table);
        if (link.readRegions(&table, message, sizeof message)) {
            uint8_t data[15 * 16];
            for (int k = 1; k < 16; ++k)
                memcpy(data + 16 * (k - 1), &table.entry[k], 16);
            checkBlocks(kind, readSince(mark), data, 15);
        }
    } else if (which == 1) {
        GridResult grid;
        if (link.readGriding(&grid, message, sizeof message))
            checkBlocks(kind, readSince(mark), grid.cell, 48);
    } else {
        GvgResult gvg;
        if (link.readGVG(&gvg, message, sizeof message))
            checkBlocks(kind, readSince(mark), gvg.cell, 20);
    }
    if (strnlen(message, sizeof message) >= sizeof message)
        fail("the message lost its terminator");
}

void runOperation(DataLink& link, int kind, int operation, int count)
{
    switch (operation) {
    case 0: checkIdentification(link, kind); break;
    case 1: checkRegisterRead(link, kind, count); break;
    case 2: checkRegisterWrite(link, kind); break;
    case 3: checkCapture(link, kind); break;
    case 4: checkLutWrite(link, kind); break;
    case 5: checkLutRead(link, kind); break;
    case 6: checkResults(link, kind, 0); break;
    case 7: checkResults(link, kind, 1); break;
    default: checkResults(link, kind, 2); break;
    }
}

// Segments: a length byte, then that many bytes; 255 joins the next one.
void feedSegments(const uint8_t* data, size_t size)
{
    bool first = true;
    Bytes segment;
    while (size > 0) {
        const size_t n = std::min<size_t>(data[0], size - 1);
        const bool goesOn = data[0] == 255;
        segment.insert(segment.end(), data + 1, data + 1 + n);
        data += 1 + n;
        size -= 1 + n;
        if (goesOn && size > 0)
            continue;
        if (first)
            fake_bus_feed(segment.data(), segment.size());
        else
            fake_bus_feed_after_write(segment.data(), segment.size());
        first = false;
        segment.clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int kind = data[0] & 3;
    const int operation = (data[0] >> 2) & 15;
    if (operation > 8)
        return 0;
    fake_bus_reset();
    fake_bus_set_read_limit(data[1] & 7);
    static const int MODELS[] = {CAM_MODEL_NONE, CAM_MODEL_20, CAM_MODEL_30, CAM_MODEL_20};
    const int count = 1 + 31 * ((data[1] >> 5) & 7);

    std::unique_ptr<DataLink> link(makeLink(kind));
    link->openPort(3);
    link->camModel = MODELS[(data[1] >> 3) & 3];
    feedSegments(data + 2, size - 2);
    // Gone only once it has said everything (not already while opening).
    fake_bus_set_gone_when_drained((data[0] & 0x40) != 0);
    runOperation(*link, kind, operation, count);
    const double lost = fake_bus_lost_ms();
    if (lost >= 0 && fake_bus_now_ms() - lost > 1.0)
        fail("an operation went on after the device was gone");
    link->closePort();
    return 0;
}
