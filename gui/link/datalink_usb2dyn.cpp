// The USB2Dynamixel link: camera packets on the bus at 1,000,000 baud.
#include "datalink.h"
#include "datalink_packets.h"

#include "bus_hal.h"


#include <cstring>
#include <vector>

static const float USB2DYN_BAUD = 1000000.0f;
static const int MAX_PORT_INDEX = 19;
static const int MAX_PACKET = 100;

bool DataLinkUSB2Dyn::scanPortsAt(QStringList& portList, float baudrate)
{
    portList.clear();
    int found = 0;
    for (int index = 0; index <= MAX_PORT_INDEX; ++index) {
        if (bus_hal_open(index, baudrate)) {
            portList.append(QString::asprintf("%d", index));
            bus_hal_close();
            ++found;
        }
    }
    return found > 0;
}

bool DataLinkUSB2Dyn::scanPorts(QStringList& portList) { return scanPortsAt(portList, USB2DYN_BAUD); }

bool DataLinkUSB2Dyn::openPort(int index)
{
    portOpen = bus_hal_open(index, USB2DYN_BAUD) != 0;
    return portOpen;
}

void DataLinkUSB2Dyn::closePort()
{
    portOpen = false;
    bus_hal_close();
}

bool DataLink::portLost() const { return portOpen && bus_hal_lost(); }

int DataLink::portRefusal() const { return portOpen ? 0 : bus_hal_refusal(); }

// The instruction of a camera packet: the byte after FF FF id length.
static int packetInstruction(const unsigned char* packet, int length)
{
    for (int i = 0; i + 4 < length; ++i)
        if (packet[i] == 0xFF && packet[i + 1] == 0xFF)
            return packet[i + 4];
    return -1;
}

// The camera answers with status packets led by FF FF 64, except for the
// pictures and the LUT mode's '*', which come bare.
static bool repliesWithStatusPacket(int instruction)
{
    return instruction != CAM_CAPTURE && instruction != CAM_CAPTURE_BANDED && instruction != CAM_LUT_MODE;
}

// Drops what stands before the status packet's header FF FF 64 in the
// received bytes; returns how many bytes are left.  Without a whole header
// only a tail that may begin one (FF, or FF FF) is kept.
static int alignOnHeader(unsigned char* reply, int received, bool* aligned)
{
    int start = received;
    for (int i = 0; i + 2 < received; ++i)
        if (reply[i] == 0xFF && reply[i + 1] == 0xFF && reply[i + 2] == CAMERA_ID) {
            start = i;
            *aligned = true;
            break;
        }
    if (!*aligned) {
        while (start > 0 && received - start < 2 && reply[start - 1] == 0xFF)
            --start;
    }
    memmove(reply, reply + start, size_t(received - start));
    return received - start;
}

// Once the limit has passed, one last look takes what has arrived
// meanwhile: on a busy machine this thread may look again only long after
// the camera answered, and a reply that came is not a camera that is silent.
static int takeArrived(unsigned char* reply, int received, int replyLength, bool* aligned)
{
    while (received < replyLength) {
        int n = bus_hal_rx_now(reply + received, replyLength - received);
        if (n <= 0)
            break;
        received += n;
        if (!*aligned)
            received = alignOnHeader(reply, received, aligned);
    }
    return received;
}

bool DataLinkUSB2Dyn::transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength,
                               int timeoutMs, LinkProgress* progress)
{
    if (!portOpen || length < 2 || length > MAX_PACKET)
        return false;
    bus_hal_clear();

    // The checksum covers every byte that has two 0xFF bytes before it, so
    // the lead byte and the header are left out for both packet shapes.
    unsigned char copy[MAX_PACKET];
    memcpy(copy, packet, size_t(length));
    unsigned sum = 0;
    int ffSeen = copy[0] == 0xFF ? 1 : 0;
    for (int i = 1; i <= length - 2; ++i) {
        if (ffSeen >= 2)
            sum += copy[i];
        if (copy[i] == 0xFF)
            ++ffSeen;
    }
    copy[length - 1] = static_cast<unsigned char>(~sum);
    bus_hal_tx(copy, length);

    // Stray bytes ahead of a status packet are skipped: the reply counts
    // from its header on.
    bool aligned = replyLength == 0 || !repliesWithStatusPacket(packetInstruction(copy, length));
    BusCounter start;
    bus_hal_start(&start);
    int received = 0;
    for (;;) {
        int n = bus_hal_rx(reply + received, replyLength - received);
        if (n > 0) {
            received += n;
            if (!aligned)
                received = alignOnHeader(reply, received, &aligned);
        } else if (n < 0 && bus_hal_lost()) {
            return false;  // the device is gone: no reply can come
        }
        if (replyLength > 0)
            showProgress(progress, received * 100 / replyLength);
        if (aligned && received >= replyLength)
            break;
        if (elapsedExceeds(&start, timeoutMs)) {
            received = takeArrived(reply, received, replyLength, &aligned);
            break;
        }
        if (stopRequested())
            return false;  // the user stopped the operation; the caller drains the line
    }
    return aligned && received >= replyLength;
}

// Model by the status byte s and register 0 (d) of the identification reply.
static int modelFromReply(int s, int d)
{
    switch (s) {
    case 0:
        return d == 0x40 ? CAM_MODEL_10 : d == 0x42 ? CAM_MODEL_15 : CAM_MODEL_NONE;
    case 20:
        return d == 0x42 ? CAM_MODEL_20 : CAM_MODEL_NONE;
    case 30:
        return CAM_MODEL_30;
    default:
        return d == 0x42 ? CAM_MODEL_15 : CAM_MODEL_NONE;
    }
}

const char* modelMessage(int model)
{
    switch (model) {
    case CAM_MODEL_10:
        return "Check Camera: Lumeye Found";
    case CAM_MODEL_15:
        return "Check Camera: Lumeye1.5 Found";
    case CAM_MODEL_20:
        return "Check Camera: Lumeye2 Found";
    case CAM_MODEL_30:
        return "Check Camera: Lumeye3.0 Found";
    default:
        return "Check Camera: Not found";
    }
}

bool DataLinkUSB2Dyn::checkCamera(char* message, int messageSize)
{
    if (!portOpen) {
        setMessage(message, messageSize, "Check Camera: COM not open");
        return false;
    }
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_READ_REGS, 2, 0, 1);
    unsigned char reply[7 + REPLY_SLACK] = {0};
    if (!transfer(packet, length, reply, 7, 300, nullptr)) {
        setMessage(message, messageSize, "Check Camera: No PING Resp.");
        return false;
    }
    camModel = modelFromReply(reply[4], reply[5]);
    setMessage(message, messageSize, modelMessage(camModel));
    return true;
}

bool DataLinkUSB2Dyn::captureImage(unsigned char* frame, LinkProgress*)
{
    clearCaptureExtraBytes();
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_CAPTURE);
    std::vector<unsigned char> wire(FRAME_SIZE + REPLY_SLACK);
    if (!transfer(packet, length, wire.data(), FRAME_SIZE, 1000, nullptr))
        return false;
    if (takeExtraBytes(0) > 0)
        return false;
    // Four interlaced passes: pass p carries rows p, p + 4, ..., p + 116,
    // each row left to right.
    const int rowsPerPass = FRAME_HEIGHT / 4;
    const int passSize = rowsPerPass * FRAME_WIDTH;
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < rowsPerPass; ++r) {
            const unsigned char* row = wire.data() + passSize * p + FRAME_WIDTH * r;
            for (int k = 0; k < FRAME_WIDTH; ++k)
                frame[FRAME_HEIGHT * k + 4 * r + p] = row[k];
        }
    return true;
}

bool DataLinkUSB2Dyn::readRegisters(int address, int count, unsigned char* destination)
{
    // The count travels as one byte and sizes the copy: refuse what cannot be asked for.
    if (count < 0 || count > 255)
        return false;
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_READ_REGS, 2, static_cast<unsigned char>(address),
                            static_cast<unsigned char>(count));
    unsigned char reply[255 + 6 + REPLY_SLACK];
    if (!transfer(packet, length, reply, count + 6, 300, nullptr))
        return false;
    if (count > 0)
        memcpy(destination, reply + REPLY_DATA, size_t(count));
    return true;
}

bool DataLinkUSB2Dyn::writeRegister(int address, int value)
{
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_WRITE_REG, 2, static_cast<unsigned char>(address),
                            static_cast<unsigned char>(value));
    unsigned char reply[6 + REPLY_SLACK];
    return transfer(packet, length, reply, 6, 300, nullptr);
}
