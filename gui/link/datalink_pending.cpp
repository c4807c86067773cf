// Operations whose camera protocol is not implemented yet: they fail.
#include "datalink.h"

// Fails without sending anything: the message text is replaced, while camModel and the port state
// stay as they were.
bool DataLinkUSB2Dyn::checkCamera(char* message, int messageSize)
{
    setMessage(message, messageSize, "Check Camera: Not found");
    return false;
}
// The frame is not written, so its earlier contents remain after the failure.
bool DataLinkUSB2Dyn::captureImage(unsigned char*, QProgressDialog*) { return false; }
bool DataLinkUSB2Dyn::readRegisters(int, int, unsigned char*) { return false; }
bool DataLinkUSB2Dyn::writeRegister(int, int) { return false; }
bool DataLinkUSB2Dyn::writeLut(const unsigned char*, QProgressDialog*) { return false; }
bool DataLinkUSB2Dyn::readLut(unsigned char*, QProgressDialog*) { return false; }
bool DataLinkUSB2Dyn::readRegions(RegionTable*, char*, int) { return false; }
bool DataLinkUSB2Dyn::readGriding(GridResult*, char*, int) { return false; }
bool DataLinkUSB2Dyn::readGVG(GvgResult*, char*, int) { return false; }
// No poll or pause happens here: the result is false at once and message keeps its text.
bool DataLinkUSB2Dyn::waitResultReady(char*, int) { return false; }
bool DataLinkUSB2Dyn::readBlocks(uint8_t*, int, int) { return false; }

// Passes its own baud rate to the shared scan, which clears portList, tries indexes 0 to 19 and
// closes each port it could open.
bool DataLinkCM5::scanPorts(QStringList& portList) { return scanPortsAt(portList, 57600.0f); }
// The class qualifier is required: an unqualified openPort would call this same method again and
// recurse without end.
bool DataLinkCM5::openPort(int index) { return DataLinkUSB2Dyn::openPort(index); }
bool DataLinkCM5::captureImage(unsigned char*, QProgressDialog*) { return false; }

bool DataLinkRoboBuilder::scanPorts(QStringList& portList) { return scanPortsAt(portList, 115200.0f); }
bool DataLinkRoboBuilder::openPort(int index) { return DataLinkUSB2Dyn::openPort(index); }
// Nothing is sent and the reply buffer stays unwritten, so a caller must not read it after the
// false.
bool DataLinkRoboBuilder::transfer(const unsigned char*, int, unsigned char*, int, int, QProgressDialog*)
{
    return false;
}
bool DataLinkRoboBuilder::checkCamera(char* message, int messageSize)
{
    return DataLinkUSB2Dyn::checkCamera(message, messageSize);
}
bool DataLinkRoboBuilder::captureImage(unsigned char*, QProgressDialog*) { return false; }
bool DataLinkRoboBuilder::readRegions(RegionTable*, char*, int) { return false; }
bool DataLinkRoboBuilder::readGriding(GridResult*, char*, int) { return false; }
bool DataLinkRoboBuilder::readGVG(GvgResult*, char*, int) { return false; }
bool DataLinkRoboBuilder::waitReady() { return false; }
bool DataLinkRoboBuilder::readBlocks(uint8_t*, int, int, int, unsigned char, int) { return false; }

bool DataLinkDirectConn::openPort(int index) { return DataLinkUSB2Dyn::openPort(index); }
