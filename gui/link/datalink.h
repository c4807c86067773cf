// The camera link: one abstract interface and its four variants, each
// speaking to the camera through the serial module.
//
// Text results go into a caller-owned buffer; every operation that writes
// one takes its capacity and never writes past it (the text is cut and stays
// zero-terminated). Long operations report how far they have come, and the
// LUT transfers learn that the user wants them stopped, through the
// caller's LinkProgress (linkprogress.h), which may be null. No widgets.
#pragma once

#include "camera_types.h"
#include "linkprogress.h"

#include <QStringList>

// Camera bus identity and the command set.
const unsigned char CAMERA_ID = 100;
const unsigned char LEAD_BYTE = 0x78;

enum CameraInstruction {
    CAM_PING = 0x01,
    CAM_READ = 0x02,
    CAM_READ_REGS = 0x0C,
    CAM_WRITE_REG = 0x0D,
    CAM_FIND_REGIONS = 0x0E,
    CAM_CAPTURE_BANDED = 0x0F,
    CAM_LUT_MODE = 0x10,
    CAM_FIND_GRID = 0x15,
    CAM_READ_BLOCK = 0x16,
    CAM_CAPTURE = 0x17,
    CAM_FIND_GVG = 0x1D
};

class DataLink {
public:
    bool portOpen = false;
    int camModel = 0;

    virtual ~DataLink() {}
    virtual bool scanPorts(QStringList& portList) = 0;
    virtual bool openPort(int index) = 0;
    virtual void closePort() = 0;
    virtual bool transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength,
                          int timeoutMs, LinkProgress* progress) = 0;
    virtual bool checkCamera(char* message, int messageSize) = 0;
    virtual bool captureImage(unsigned char* frame, LinkProgress* progress) = 0;
    virtual bool readRegisters(int address, int count, unsigned char* destination) = 0;
    virtual bool writeRegister(int address, int value) = 0;
    virtual bool writeLut(const unsigned char* lut, LinkProgress* progress) = 0;
    virtual bool readLut(unsigned char* lut, LinkProgress* progress) = 0;
    virtual bool readRegions(RegionTable* table, char* message, int messageSize) = 0;
    virtual bool readGriding(GridResult* result, char* message, int messageSize) = 0;
    virtual bool readGVG(GvgResult* result, char* message, int messageSize) = 0;

    // True when the port is open but the device behind it has gone (cable
    // pulled, adapter unplugged): every operation then fails at once, and
    // the caller should close the port.
    bool portLost() const;
    // Why the port did not open (port_refusal.h): another program holds
    // it, or it was left in exclusive mode; PORT_NOT_REFUSED otherwise.
    int portRefusal() const;
};

// Camera on its own bus through a USB2Dynamixel adapter at 1,000,000 baud.
class DataLinkUSB2Dyn : public DataLink {
public:
    bool scanPorts(QStringList& portList) override;
    bool openPort(int index) override;
    void closePort() override;
    bool transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength, int timeoutMs,
                  LinkProgress* progress) override;
    bool checkCamera(char* message, int messageSize) override;
    bool captureImage(unsigned char* frame, LinkProgress* progress) override;
    bool readRegisters(int address, int count, unsigned char* destination) override;
    bool writeRegister(int address, int value) override;
    bool writeLut(const unsigned char* lut, LinkProgress* progress) override;
    bool readLut(unsigned char* lut, LinkProgress* progress) override;
    bool readRegions(RegionTable* table, char* message, int messageSize) override;
    bool readGriding(GridResult* result, char* message, int messageSize) override;
    bool readGVG(GvgResult* result, char* message, int messageSize) override;

protected:
    // Probes ports 0..19 at the given rate; true when any opened.
    static bool scanPortsAt(QStringList& portList, float baudrate);
    // Sends a result trigger that awaits no reply bytes (300 ms).
    bool sendTrigger(const unsigned char* packet, int length);
    // Reads one 16-byte result block: the command FF FF 64 04 instruction
    // first 10 (CAM_READ or CAM_READ_BLOCK), 22 reply bytes, data from byte 5.
    bool readBlock16(unsigned char instruction, int first, int timeoutMs, unsigned char* data);
    // Status polling after a result trigger: true once `ready` accepts the
    // poll's reply (each link frames that reply its own way).  When message
    // is given, the reply bytes of each failed poll are appended.
    typedef bool (*ReadyReply)(const unsigned char* reply);
    bool waitResultReady(ReadyReply ready, char* message, int messageSize);
    // Reads count blocks of 16 with CAM_READ_BLOCK 0, 1, ... into dest.
    bool readBlocks(uint8_t* dest, int count, int timeoutMs);
};

// Camera behind a CM-5 / CM-510 controller that forwards the bus at 57,600 baud.
class DataLinkCM5 : public DataLinkUSB2Dyn {
public:
    bool scanPorts(QStringList& portList) override;
    bool openPort(int index) override;
    bool captureImage(unsigned char* frame, LinkProgress* progress) override;
};

// Camera behind a RoboBuilder RBC controller, spoken to in six-byte short
// commands at 115,200 baud.
class DataLinkRoboBuilder : public DataLinkUSB2Dyn {
public:
    bool scanPorts(QStringList& portList) override;
    bool openPort(int index) override;
    bool transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength, int timeoutMs,
                  LinkProgress* progress) override;
    bool checkCamera(char* message, int messageSize) override;
    bool captureImage(unsigned char* frame, LinkProgress* progress) override;
    bool readRegions(RegionTable* table, char* message, int messageSize) override;
    bool readGriding(GridResult* result, char* message, int messageSize) override;
    bool readGVG(GvgResult* result, char* message, int messageSize) override;

protected:
    // Grid and GVG: trigger (7 bytes), ready wait, then count blocks into dest.
    bool readBlockResult(const unsigned char* trigger, uint8_t* dest, int count);
};

// The short-command link for a camera wired straight to the COM port.
class DataLinkDirectConn : public DataLinkRoboBuilder {
public:
    bool openPort(int index) override;
};

// How many bytes followed the picture of the last captureImage on the line:
// a picture shifted by noise ahead of it, which the capture refused
// ("damaged picture: N extra bytes").  0 after a clean capture or one that
// failed otherwise.
int captureExtraBytes();

// Appends formatted text to a fixed-capacity message, cutting what does not
// fit; the message stays zero-terminated.
void appendMessage(char* message, int messageSize, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// Replaces the message text, cut to the capacity.
void setMessage(char* message, int messageSize, const char* text);
