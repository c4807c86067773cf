// An emulated camera on the device side of a pseudo-terminal.
//
// CamSim serves the master end of a pty in a background thread and answers
// every command the tool can send, in whichever framing it arrives: bus
// packets with or without the lead byte 0x78 (also after the controller's
// wake and "toss" lines), the controller forward command, six-byte short
// commands, and the byte-wise LUT transfer mode.  It holds 256 registers, a
// 4096-byte LUT and a moving synthetic scene, and processes that scene with
// its LUT into regions, grid and GVG results; the scene (flat or shaded,
// camsim_scene.h) can be held still, and its light can change from picture
// to picture.  For tests it can restrict
// itself to one framing, keep a log of every byte on the wire and of every
// register write, and misbehave on request.
#pragma once

#include "camsim_scene.h"

#include <array>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using CamBytes = std::vector<uint8_t>;

// Which framing the camera accepts; anything else is ignored (and counted).
enum class CamFraming {
    Auto,   // every framing, recognised command by command
    Bus,    // bus packets; the lead byte exactly where the command table has it
    CM5,    // the controller's wake and "toss" lines first, then as Bus
    RBC,    // the 17-byte forward command first, then short commands
    Short,  // short commands only (camera wired straight to the port)
};

struct CamSimFaults {
    bool neverAnswer = false;        // receive everything, do nothing
    bool shortCapture = false;       // send a frame one byte short
    int shortCaptureAt = -1;         // only capture k (0-based, since start) comes one byte short
    bool badLutModeAnswer = false;   // answer the LUT mode command with '#'
    int dropWordAck = -1;            // LUT word k (0-based, 'w' or 'R') gets no answer
    bool neverReady = false;         // the ready poll never reports ready
    bool lateReady = false;          // ready only 1.2 s after a trigger
    CamBytes strayBytes;             // sent ahead of every reply
    bool headerless = false;         // status packets come without their FF FF 64 header
    long hangUpAfterBytes = -1;      // close the pty once this many bytes went out
};

struct CamSimOptions {
    int model = 20;                        // 10, 15, 20 or 30
    CamFraming framing = CamFraming::Auto;
    // The flat scene by default, which the tests were written against; the
    // camsim program shows the shaded one unless asked.
    CamScene scene = CamScene::Flat;
    bool fixedScene = false;               // every picture is frame fixedFrame
    int fixedFrame = 0;
    uint32_t seed = 1;
    // 0: a steady, normal light; N: the light changes every N pictures,
    // through the scene's lights (camsim_light_of_picture), also on a
    // fixed scene.
    int lightEvery = 0;
    int paceBaud = 0;                      // 0: as fast as the pty takes it; -1: the port's own speed
    int processingMs = 60;                 // from a trigger until the ready poll says ready
    bool keepWireLog = true;               // wireLog() in memory
    std::string wireLogFile;               // also appended to this file, one line per chunk
    CamSimFaults faults;
    // Closes the pty for the hang-up fault; without it the emulator closes
    // the fd it serves (which its owner must then not close again).
    std::function<void()> hangUp;
};

struct CamWireChunk {
    bool out;          // true: camera to tool
    double seconds;    // since start()
    CamBytes bytes;
};

struct CamRegisterWrite {
    uint8_t address;
    uint8_t value;
    bool operator==(const CamRegisterWrite& o) const { return address == o.address && value == o.value; }
};

const char* camsim_framing_name(CamFraming framing);
bool camsim_parse_framing(const std::string& name, CamFraming* framing);

class CamSim {
public:
    explicit CamSim(const CamSimOptions& options = CamSimOptions());
    ~CamSim();
    CamSim(const CamSim&) = delete;
    CamSim& operator=(const CamSim&) = delete;

    // Serves the pty master peerFd (made non-blocking) until stop().  Call
    // stop() (or destroy the emulator) before closing the fd.
    bool start(int peerFd);
    void stop();
    bool serving() const { return serving_; }

    void setFaults(const CamSimFaults& faults);

    std::vector<CamWireChunk> wireLog();
    CamBytes bytesIn();    // everything received so far, in order
    CamBytes bytesOut();   // everything sent so far, in order
    void clearWireLog();

    std::vector<CamRegisterWrite> registerWrites();
    void clearRegisterWrites();
    std::array<uint8_t, 256> registers();
    void setRegister(int address, uint8_t value);

    CamBytes lut();
    void setLut(const CamBytes& lut);

    CamBytes lastFrame();        // the last picture sent or processed, column-major
    // Every picture a capture sent since start() or the last
    // clearWireLog(), column-major and back to back, as a clip holds them;
    // kept with the wire log (keepWireLog).
    CamBytes picturesSent();
    CamBytes regionMemory();     // 256 bytes, as CAM_READ serves them
    CamBytes gridResult();       // 768 bytes
    CamBytes gvgResult();        // 320 bytes
    bool inLutMode();
    int ignoredCommands();       // frames refused by the strict framing

private:
    enum class Result { Regions, Grid, Gvg };
    using Clock = std::chrono::steady_clock;

    void serve();
    void handleInput();
    bool parseOne(bool stale);
    bool parseLutMode(CamBytes* reply);
    bool parseControllerLine();
    bool parseBusPacket(size_t lead);
    bool parseShortCommand();
    bool accepts(bool shortForm, bool lead, uint8_t instruction);
    void execute(bool shortForm, uint8_t instruction, uint8_t p1, uint8_t p2);
    void busReply(uint8_t status, const CamBytes& data);
    CamBytes renderNextFrame();
    void process(Result kind);
    bool ready();
    void queueReply(const CamBytes& bytes);
    void sendReplies();
    bool writeAll(const uint8_t* data, size_t size, long hangUpAfterBytes);
    void logChunk(bool out, const uint8_t* data, size_t size);
    int paceBaud();
    void doHangUp();

    CamSimOptions options_;
    std::mutex mutex_;  // guards everything below that the test thread reads
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> serving_{false};
    int fd_ = -1;
    Clock::time_point startTime_;
    Clock::time_point lastInput_;

    CamBytes input_;             // received, not yet understood
    std::vector<CamBytes> replies_;
    long bytesSent_ = 0;

    std::array<uint8_t, 256> registers_{};
    CamBytes lut_;
    CamBytes frame_;
    int frameCounter_ = 0;       // the scene's frame number, when it moves
    int pictureCounter_ = 0;     // pictures taken, for the light
    int capturesSent_ = 0;       // for the shortCaptureAt fault
    CamBytes picturesSent_;
    CamBytes regionMemory_;
    CamBytes grid_;
    CamBytes gvg_;
    Result blockResult_ = Result::Regions;  // what CAM_READ_BLOCK serves (Regions: nothing yet)
    Clock::time_point readyAt_;
    bool processing_ = false;

    bool lutMode_ = false;
    int lutAddress_ = 0x80;      // word counter: LUT bytes 2 * (counter - 0x80) and one more
    bool lutBlockOpen_ = false;  // words written since the last 'm'
    int lutWords_ = 0;           // words moved since the mode began
    bool forwarding_ = false;    // controller lines or forward command seen
    std::string controllerLine_;
    int ignored_ = 0;

    FILE* wireLogFile_ = nullptr;  // written by the serving thread only
    std::vector<CamWireChunk> wireLog_;
    std::vector<CamRegisterWrite> registerWrites_;
};
