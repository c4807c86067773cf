// The tool's end of the emulator's pty, opened with plain termios, plus a
// rig that puts an emulator on a fresh pty.
#pragma once

#include "camsim.h"
#include "ptyport.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes hex(const char* text);            // "FF FF 64" -> {0xFF, 0xFF, 0x64}
std::string hexText(const Bytes& bytes);

// A bus packet with its checksum, optionally led by 0x78.
Bytes busPacket(bool lead, uint8_t instruction, const Bytes& params = {});
// A six-byte short command with its check byte.
Bytes shortCommand(uint8_t instruction, uint8_t p1, uint8_t p2);

class ToolEnd {
public:
    explicit ToolEnd(const std::string& path);
    ~ToolEnd();
    bool ok() const { return fd_ >= 0; }
    void reopen();
    void close();
    bool setBaud(int baud);  // 57600, 115200 or 1000000

    void send(const Bytes& bytes);
    // Reads until n bytes arrived or timeoutMs passed; returns what came.
    Bytes read(size_t n, int timeoutMs = 10000);
    // Whatever arrives within ms (for "nothing answers" checks).
    Bytes readFor(int ms);
    // Sends and reads the n-byte answer.
    Bytes ask(const Bytes& command, size_t n, int timeoutMs = 10000);
    // True when the far end has gone (end of file or I/O error).
    bool hungUp() const { return hungUp_; }

private:
    std::string path_;
    int fd_ = -1;
    bool hungUp_ = false;
};

// An emulator serving a fresh COM3, with the tool's end opened on it.  The
// scene is fixed unless the options say otherwise.
struct CamRig {
    explicit CamRig(CamSimOptions options = fixedOptions());
    static CamSimOptions fixedOptions();
    PtyPort pty;
    CamSim sim;
    ToolEnd tool;

private:
    CamSimOptions withHangUp(CamSimOptions options);
};

// Reorders a frame from the two wire orders into the column-major layout
// (pixel (x, y) at 120 * x + y).
Bytes fromInterlaced(const Bytes& wire);
Bytes fromBanded(const Bytes& wire);
