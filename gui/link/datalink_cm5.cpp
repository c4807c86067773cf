// The CM-5 / CM-510 link: the controller forwards the camera bus at
// 57,600 baud once it has been put into its forwarding mode.
#include "datalink.h"
#include "datalink_packets.h"

#include "bus_hal.h"

#include <vector>

static const float CM5_BAUD = 57600.0f;
static const unsigned char WAKE_LINE[3] = {0x0D, 0x0A, 0x00};
static const unsigned char MODE_LINE[7] = {'t', 'o', 's', 's', 0x0D, 0x0A, 0x00};
static const int WAKE_PAUSE_MS = 1000;
static const int CAPTURE_TIMEOUT_MS = 10000;
static const int CAPTURE_REGISTER = 16;

bool DataLinkCM5::scanPorts(QStringList& portList) { return scanPortsAt(portList, CM5_BAUD); }

bool DataLinkCM5::openPort(int index)
{
    portOpen = bus_hal_open(index, CM5_BAUD) != 0;
    // The controller lines go out (and the pause is kept) even when the open
    // failed; the writes then fail without effect.
    bus_hal_tx(WAKE_LINE, sizeof WAKE_LINE);
    pause(WAKE_PAUSE_MS);
    bus_hal_tx(MODE_LINE, sizeof MODE_LINE);
    return portOpen;
}

bool DataLinkCM5::captureImage(unsigned char* frame, LinkProgress* progress)
{
    clearCaptureExtraBytes();
    // Register 16 is set for the duration of one capture, except on model 30.
    const bool setRegister = camModel != CAM_MODEL_30;
    if (setRegister)
        writeRegister(CAPTURE_REGISTER, 3);
    unsigned char packet[16];
    int length = makePacket(packet, true, CAM_CAPTURE_BANDED);
    std::vector<unsigned char> wire(FRAME_SIZE + REPLY_SLACK);
    if (!transfer(packet, length, wire.data(), FRAME_SIZE, CAPTURE_TIMEOUT_MS, progress) || takeExtraBytes(0) > 0) {
        if (setRegister)
            writeRegister(CAPTURE_REGISTER, 0);
        return false;
    }
    storeBandedImage(wire.data(), frame, nullptr);
    pause(100);
    if (setRegister)
        return writeRegister(CAPTURE_REGISTER, 0);
    return true;
}
