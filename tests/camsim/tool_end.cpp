/*
 * Plays the device's opposite end in the tests: builds command bytes, sends them over a
 * non-blocking pty and collects answers under a deadline. Waiting is done in poll, so writes and
 * reads share one descriptor, which is -1 while closed. The rig starts an emulator on the master
 * side and opens the tool on the link; the last functions undo the wire order of a received frame.
 */
#include "tool_end.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

Bytes hex(const char* text)
{
    Bytes bytes;
    char* end = nullptr;
    for (const char* p = text; *p;) {
        // strtol skips the blanks itself and leaves end at p when no number follows, which ends
        // the loop at trailing blanks or foreign text.
        long v = strtol(p, &end, 16);
        if (end == p)
            break;
        bytes.push_back(uint8_t(v));
        p = end;
    }
    return bytes;
}

std::string hexText(const Bytes& bytes)
{
    std::string text;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        text += buf;
    }
    return text;
}

Bytes busPacket(bool lead, uint8_t instruction, const Bytes& params)
{
    Bytes packet;
    if (lead)
        packet.push_back(0x78);
    packet.insert(packet.end(), {0xFF, 0xFF, 0x64, uint8_t(params.size() + 2), instruction});
    packet.insert(packet.end(), params.begin(), params.end());
    // The lead and both FF bytes stay out of the sum. Instruction 1 without parameters has length
    // 2: 0x64 + 2 + 1 = 0x67, inverted 0x98.
    unsigned sum = 0x64 + unsigned(params.size() + 2) + instruction;
    for (uint8_t b : params)
        sum += b;
    packet.push_back(uint8_t(~sum));
    return packet;
}

Bytes shortCommand(uint8_t instruction, uint8_t p1, uint8_t p2)
{
    // The mask keeps the check byte below 0x80: 0x90, 0x05, 0x01 give 0x94, sent as 0x14.
    return {0xFF, 0xFE, instruction, p1, p2, uint8_t((instruction ^ p1 ^ p2) & 0x7F)};
}

ToolEnd::ToolEnd(const std::string& path) : path_(path) { reopen(); }

ToolEnd::~ToolEnd() { close(); }

void ToolEnd::reopen()
{
    close();
    fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        return;
    termios tio;
    if (tcgetattr(fd_, &tio) == 0) {
        // Raw mode stops the line discipline from echoing or translating binary bytes.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    tcflush(fd_, TCIOFLUSH);
    hungUp_ = false;
}

void ToolEnd::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ToolEnd::setBaud(int baud)
{
    termios tio;
    if (tcgetattr(fd_, &tio) != 0)
        return false;
    speed_t speed = baud == 57600 ? B57600 : baud == 115200 ? B115200 : B1000000;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void ToolEnd::send(const Bytes& bytes)
{
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // A write may take only part of the bytes, so done marks where the next one resumes.
        ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

Bytes ToolEnd::read(size_t n, int timeoutMs)
{
    Bytes got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t buf[4096];
    while (fd_ >= 0 && got.size() < n && std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0)
            continue;
        if (p.revents & (POLLHUP | POLLERR)) {
            // A hang-up can leave bytes queued; they are drained before hungUp_ is set.
            ssize_t r = ::read(fd_, buf, sizeof buf);
            if (r > 0)
                got.insert(got.end(), buf, buf + r);
            else {
                hungUp_ = true;
                break;
            }
            continue;
        }
        // Capped so that bytes beyond n stay queued for the next call.
        size_t want = std::min(sizeof buf, n - got.size());
        ssize_t r = ::read(fd_, buf, want);
        if (r > 0)
            got.insert(got.end(), buf, buf + r);
        else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            hungUp_ = true;
            break;
        }
    }
    return got;
}

// The count is out of reach, so the deadline or a hang-up ends the read.
Bytes ToolEnd::readFor(int ms) { return read(size_t(-1) / 2, ms); }

Bytes ToolEnd::ask(const Bytes& command, size_t n, int timeoutMs)
{
    send(command);
    return read(n, timeoutMs);
}

CamSimOptions CamRig::fixedOptions()
{
    CamSimOptions options;
    options.fixedScene = true;
    options.fixedFrame = 7;
    options.seed = 42;
    options.processingMs = 20;
    return options;
}

// Members initialise in declaration order: pty must exist before its link is opened.
CamRig::CamRig(CamSimOptions options) : pty(3), sim(withHangUp(options)), tool(pty.linkPath())
{
    sim.start(pty.masterFd());
}

CamSimOptions CamRig::withHangUp(CamSimOptions options)
{
    options.hangUp = [this]() { pty.hangUp(); };
    return options;
}

Bytes fromInterlaced(const Bytes& wire)
{
    Bytes frame(19200);
    for (size_t k = 0; k < wire.size() && k < 19200; ++k) {
        // Four passes of 30 rows: k = 4961 is pass 1, row 1, x 1, so pixel (1, 5) at 125.
        size_t pass = k / 4800, row = (k % 4800) / 160, x = k % 160;
        frame[120 * x + 4 * row + pass] = wire[k];
    }
    return frame;
}

Bytes fromBanded(const Bytes& wire)
{
    Bytes frame(19200);
    for (size_t k = 0; k < wire.size() && k < 19200; ++k) {
        // Each band holds four columns, sent side by side: k = 485 is band 1, y 1, i 1, so pixel
        // (5, 1) at 601.
        size_t band = k / 480, y = (k % 480) / 4, i = k % 4;
        frame[120 * (4 * band + i) + y] = wire[k];
    }
    return frame;
}
