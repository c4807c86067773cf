#include "camsim.h"

#include "camsim_port.h"
#include "camsim_processing.h"
#include "camsim_scene.h"
#include "camsim_wire.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const uint8_t CAMERA_ID = 0x64;
const uint8_t LEAD_BYTE = 0x78;

// Instructions the camera understands.
const uint8_t CAM_PING = 0x01;
const uint8_t CAM_READ = 0x02;
const uint8_t CAM_READ_REGS = 0x0C;
const uint8_t CAM_WRITE_REG = 0x0D;
const uint8_t CAM_FIND_REGIONS = 0x0E;
const uint8_t CAM_CAPTURE_BANDED = 0x0F;
const uint8_t CAM_LUT_MODE = 0x10;
const uint8_t CAM_FIND_GRID = 0x15;
const uint8_t CAM_READ_BLOCK = 0x16;
const uint8_t CAM_CAPTURE = 0x17;
const uint8_t CAM_FIND_GVG = 0x1D;

const uint8_t STATUS_BUSY = 0x01;
const uint8_t STATUS_BAD_INSTRUCTION = 0x40;

// What the controller of the RBC link is told on opening; it reaches the
// camera only when the link runs through that controller.
const uint8_t RBC_FORWARD_COMMAND[17] = {0xFF, 0xFF, 0xAA, 0x55, 0xAA, 0x55, 0x37, 0xBA, 0x10,
                                         0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00};
const char CONTROLLER_MODE_LINE[] = "toss\r\n";

const int LUT_FIRST_ADDRESS = 0x80;  // word counter value of LUT bytes 0 and 1
const int LATE_READY_MS = 1200;
const int STALE_INPUT_MS = 100;      // an unfinished frame this old is junk
// The pty takes about 20 KB; when it stays full nobody reads the port, and
// like a real line the camera's bytes then go nowhere.
const int STALLED_WRITE_MS = 250;
const int HANG_UP_GRACE_MS = 100;    // lets the tool read what went out first

// Status byte of a register read and register 0 / register 29, which the
// tool uses to tell the models apart.
struct ModelIdentity {
    int model;
    uint8_t status;
    uint8_t register0;
    uint8_t register29;
};
const ModelIdentity MODELS[] = {
    {10, 0, 0x40, 0x00},
    {15, 0, 0x42, 0x00},
    {20, 20, 0x42, 0x00},
    {30, 30, 0x26, 0xA2},
};

const ModelIdentity& identity(int model)
{
    for (const ModelIdentity& m : MODELS)
        if (m.model == model)
            return m;
    // An unknown model number is treated as model 20. The fallback goes by position, so a row
    // inserted above it changes what unknown numbers get.
    return MODELS[2];
}

// Plausible power-on values of the image settings, so that a read-back
// shows something sensible.
void resetRegisters(std::array<uint8_t, 256>& regs, int model)
{
    regs.fill(0);
    const ModelIdentity& id = identity(model);
    regs[0x00] = id.register0;
    regs[0x1D] = id.register29;
    // Model 30 has its own set of values; any other number, known or not, gets the second set
    // below.
    if (model == 30) {
        regs[0x04] = 0x00;
        regs[0x10] = 0x40;
        regs[0x13] = 0xC7;
        regs[0xC7] = 0x00;
        regs[0xCC] = regs[0xCD] = regs[0xCE] = 0x20;
        regs[0xFF] = 0x01;
        return;
    }
    regs[0x01] = 0x01;
    regs[0x14] = regs[0x15] = regs[0x16] = 0x20;
    regs[0x17] = 0x20;
    regs[0x5A] = regs[0x5B] = regs[0x5C] = 0x80;
    regs[0x70] = 0x29;
    regs[0x73] = 0x00;
    regs[0x74] = 0x40;
    regs[0x75] = 0x00;
    regs[0x80] = 0x18;
}

// Returns exactly count bytes, with zeros for whatever lies past the end of memory, so a reply has
// the length the tool asked for. From 256 bytes, start 250 and count 10 give 6 stored bytes and 4
// zeros; an empty memory gives zeros only.
CamBytes slice(const CamBytes& memory, int start, int count)
{
    CamBytes data(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        if (start + i < int(memory.size()))
            data[size_t(i)] = memory[size_t(start + i)];
    return data;
}

// Consulted for the Bus and CM5 framings only. An unknown instruction counts as needing the lead
// byte.
bool needsLeadByte(uint8_t instruction)
{
    return instruction != CAM_PING && instruction != CAM_READ && instruction != CAM_READ_BLOCK;
}

}  // namespace

const char* camsim_framing_name(CamFraming framing)
{
    switch (framing) {
    case CamFraming::Auto: return "auto";
    case CamFraming::Bus: return "bus";
    case CamFraming::CM5: return "cm5";
    case CamFraming::RBC: return "rbc";
    case CamFraming::Short: return "short";
    }
    return "auto";
}

// The match is exact, including case, against the names camsim_framing_name returns, so a new
// framing has to be added to that switch and to the list here. On failure *framing keeps its
// value.
bool camsim_parse_framing(const std::string& name, CamFraming* framing)
{
    const CamFraming all[] = {CamFraming::Auto, CamFraming::Bus, CamFraming::CM5, CamFraming::RBC,
                              CamFraming::Short};
    for (CamFraming f : all) {
        if (name == camsim_framing_name(f)) {
            *framing = f;
            return true;
        }
    }
    return false;
}

CamSim::CamSim(const CamSimOptions& options)
    : options_(options),
      lut_(CAMSIM_LUT_SIZE, 0),
      frame_(CAMSIM_FRAME_SIZE, 0),
      regionMemory_(CAMSIM_REGION_MEMORY, 0),
      grid_(CAMSIM_GRID_SIZE, 0),
      gvg_(CAMSIM_GVG_SIZE, 0)
{
    resetRegisters(registers_, options_.model);
    int index = options_.fixedScene ? options_.fixedFrame : 0;
    camsim_render_scene(index, options_.seed, options_.scene, camsim_light(0), frame_.data());
}

CamSim::~CamSim() { stop(); }

// May be called again to serve another fd. Registers, LUT, frame counter, forwarding state,
// unparsed input and the count of bytes sent carry over from the earlier run.
bool CamSim::start(int peerFd)
{
    stop();
    if (peerFd < 0)
        return false;
    // The serving loop relies on non-blocking mode: a blocking write to a full pty would hold the
    // thread and keep writeAll from noticing the stall.
    int flags = fcntl(peerFd, F_GETFL);
    if (flags < 0 || fcntl(peerFd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    if (!options_.wireLogFile.empty()) {
        wireLogFile_ = fopen(options_.wireLogFile.c_str(), "w");
        if (!wireLogFile_)
            return false;
    }
    fd_ = peerFd;
    startTime_ = Clock::now();
    lastInput_ = startTime_;
    // stop() above left this flag set; it must be cleared before the thread starts, or serve()
    // would return at once.
    stopRequested_ = false;
    serving_ = true;
    thread_ = std::thread(&CamSim::serve, this);
    return true;
}

// Can be called repeatedly or without a start(). The fd stays open, as it belongs to the caller.
void CamSim::stop()
{
    stopRequested_ = true;
    // The join has to come before the log file is closed, because the serving thread writes to
    // that file without a lock.
    if (thread_.joinable())
        thread_.join();
    serving_ = false;
    if (wireLogFile_) {
        fclose(wireLogFile_);
        wireLogFile_ = nullptr;
    }
}

// Faults are looked up at different moments: headerless and shortCapture shape a reply when its
// command is executed, while stray bytes and the hang-up limit are picked up when queued replies
// are sent.
void CamSim::setFaults(const CamSimFaults& faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.faults = faults;
}

// ---------------------------------------------------------------- serving

void CamSim::serve()
{
    // A paced reply waits for its line time: without this, each wait would
    // also take the system's default timer slack (50 us), five times the
    // line time of the one-byte answers of a LUT transfer.
    prctl(PR_SET_TIMERSLACK, 1UL);
    uint8_t buf[4096];
    while (!stopRequested_ && fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        int ready = poll(&p, 1, 5);
        if (ready > 0 && (p.revents & POLLIN)) {
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n > 0) {
                logChunk(false, buf, size_t(n));
                std::lock_guard<std::mutex> lock(mutex_);
                input_.insert(input_.end(), buf, buf + n);
                lastInput_ = Clock::now();
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else if (ready > 0 && (p.revents & POLLNVAL)) {
            break;  // the fd was closed under us
        } else if (ready > 0) {
            // No program holds the port open (hang-up): wait for one.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        handleInput();
        sendReplies();
    }
    serving_ = false;
}

void CamSim::handleInput()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Input is discarded rather than kept, so commands sent during the fault are not answered late
    // once it is lifted.
    if (options_.faults.neverAnswer) {
        input_.clear();
        return;
    }
    // Judged once per pass. With stale input parseOne keeps returning true, so the loop goes on
    // until the buffer is empty, still executing any complete frame found behind the junk.
    bool stale = !input_.empty() && Clock::now() - lastInput_ > std::chrono::milliseconds(STALE_INPUT_MS);
    // The loop ends because each true result has either removed bytes or left LUT mode.
    while (!input_.empty() && parseOne(stale)) {
    }
}

static void dropFront(CamBytes& bytes, size_t count)
{
    bytes.erase(bytes.begin(), bytes.begin() + long(std::min(count, bytes.size())));
}

// Understands the frame at the front of the input, or drops one byte of
// junk.  False when the frame is not complete yet (and not stale).
bool CamSim::parseOne(bool stale)
{
    // Tested before any framing, since LUT data bytes can take any value and could look like the
    // start of a packet.
    if (lutMode_) {
        CamBytes reply;
        bool done = parseLutMode(&reply);
        queueReply(reply);
        // When the byte was no LUT command the mode is now off and the byte still in place;
        // returning true makes the loop parse it again as an ordinary frame.
        if (done || !lutMode_)
            return true;
        if (!stale)
            return false;
        lutMode_ = false;  // a command byte whose data never came
        dropFront(input_, 1);
        return true;
    }
    // Checked on each call, so a packet that follows the mode line in the same read is already
    // taken as a bus packet.
    if (options_.framing == CamFraming::CM5 && !forwarding_)
        return parseControllerLine();

    // The second byte tells the forms apart: FF FE opens a short command, FF FF a bus packet. A
    // lone first byte has to wait for its successor.
    bool consumed = false;
    if (input_[0] == LEAD_BYTE && input_.size() >= 2 && input_[1] == 0xFF)
        consumed = parseBusPacket(1);
    else if (input_[0] == 0xFF && input_.size() >= 2 && input_[1] == 0xFE)
        consumed = parseShortCommand();
    else if (input_[0] == 0xFF && input_.size() >= 2 && input_[1] == 0xFF)
        consumed = parseBusPacket(0);
    else if ((input_[0] == LEAD_BYTE || input_[0] == 0xFF) && input_.size() < 2)
        consumed = false;  // the start of something
    else {
        dropFront(input_, 1);  // controller lines and other bytes not meant for the camera
        return true;
    }
    if (consumed)
        return true;
    if (stale) {
        dropFront(input_, 1);
        return true;
    }
    return false;
}

// Before the controller forwards anything it reads text lines ending in a
// zero byte; "toss" switches it to forwarding.
bool CamSim::parseControllerLine()
{
    uint8_t b = input_[0];
    dropFront(input_, 1);
    if (b != 0) {
        controllerLine_.push_back(char(b));
        // Only the tail matters for the comparison below, so the cap bounds memory under endless
        // input without losing a mode line.
        if (controllerLine_.size() > 64)
            controllerLine_.erase(0, controllerLine_.size() - 64);
        return true;
    }
    const std::string mode = CONTROLLER_MODE_LINE;
    // Compares the end of the line only, so wake characters in front do no harm: CR LF followed by
    // "toss" CR LF and a zero byte still switches forwarding on. Nothing switches it off again.
    if (controllerLine_.size() >= mode.size() &&
        controllerLine_.compare(controllerLine_.size() - mode.size(), mode.size(), mode) == 0)
        forwarding_ = true;
    else if (controllerLine_ != "\r\n")
        ++ignored_;
    controllerLine_.clear();
    return true;
}

// A bus packet starting at input_[lead] (lead is 1 after a lead byte).
// Returns false while it is incomplete; drops a byte when it is not one.
bool CamSim::parseBusPacket(size_t lead)
{
    // This is a reference to the live buffer, so everything needed from a packet must be read
    // before dropFront shifts the bytes.
    const CamBytes& in = input_;
    if (in.size() < lead + 3)
        return false;
    uint8_t id = in[lead + 2];
    if (id == RBC_FORWARD_COMMAND[2]) {
        // Compares as much as has arrived, so a mismatch shows at once instead of after all 17
        // bytes.
        size_t have = std::min(in.size() - lead, sizeof RBC_FORWARD_COMMAND);
        if (memcmp(&in[lead], RBC_FORWARD_COMMAND, have) != 0) {
            dropFront(input_, 1);
            return true;
        }
        if (have < sizeof RBC_FORWARD_COMMAND)
            return false;
        dropFront(input_, lead + sizeof RBC_FORWARD_COMMAND);
        if (options_.framing == CamFraming::RBC || options_.framing == CamFraming::Auto)
            forwarding_ = true;
        else
            ++ignored_;
        return true;
    }
    // A length below 2 cannot hold an instruction and a checksum. Only one byte is dropped here
    // and on a bad checksum, because a real frame may begin inside the rejected bytes.
    if (id != CAMERA_ID || (in.size() >= lead + 4 && in[lead + 3] < 2)) {
        dropFront(input_, 1);
        return true;
    }
    if (in.size() < lead + 4)
        return false;
    size_t length = in[lead + 3];
    // The length byte counts what follows it: instruction, parameters and checksum. The 4 covers
    // FF FF, id and length.
    size_t total = 4 + length;
    if (in.size() < lead + total)
        return false;
    // The checksum is the inverted low byte of the sum from the id to the last parameter. For a
    // ping, FF FF 64 02 01 98, the sum is 64 + 02 + 01 = 67 hex and its inverse is 98.
    unsigned sum = 0;
    for (size_t i = lead + 2; i < lead + total - 1; ++i)
        sum += in[i];
    if (uint8_t(~sum) != in[lead + total - 1]) {
        dropFront(input_, 1);
        return true;
    }
    uint8_t instruction = in[lead + 4];
    // With length 2 this position holds the checksum, so a missing parameter is read as 0.
    // Parameters beyond the second enter the checksum but are otherwise ignored.
    uint8_t p1 = length >= 3 ? in[lead + 5] : 0;
    uint8_t p2 = length >= 4 ? in[lead + 6] : 0;
    dropFront(input_, lead + total);
    if (accepts(false, lead != 0, instruction))
        execute(false, instruction, p1, p2);
    else
        ++ignored_;
    return true;
}

// Six bytes: FF FE, instruction, two parameters, check byte. The check is the XOR of the middle
// three with the top bit cleared: 0D 80 18 gives 95 hex, sent as 15.
bool CamSim::parseShortCommand()
{
    if (input_.size() < 6)
        return false;
    uint8_t instruction = input_[2];
    uint8_t p1 = input_[3];
    uint8_t p2 = input_[4];
    if (((instruction ^ p1 ^ p2) & 0x7F) != input_[5]) {
        dropFront(input_, 1);
        return true;
    }
    dropFront(input_, 6);
    if (accepts(true, false, instruction))
        execute(true, instruction, p1, p2);
    else
        ++ignored_;
    return true;
}

// A refused frame has already been removed whole; it is counted and gets no reply. Bus and CM5
// want the lead byte exactly where needsLeadByte says, so one too many is refused like one
// missing. RBC refuses short commands until the forward command has been seen.
bool CamSim::accepts(bool shortForm, bool lead, uint8_t instruction)
{
    switch (options_.framing) {
    case CamFraming::Auto:
        return true;
    case CamFraming::Bus:
    case CamFraming::CM5:
        return !shortForm && lead == needsLeadByte(instruction);
    case CamFraming::RBC:
        return shortForm && forwarding_;
    case CamFraming::Short:
        return shortForm;
    }
    return false;
}

// LUT transfer mode: single command bytes, each answered by one byte.
// Returns true when a command was consumed; false when its data bytes are
// still missing.  A byte that is no LUT command ends the mode unconsumed,
// so a packet sent after an abandoned transfer is still understood; 'x'
// (the lead byte's value) ends it the same way.
//
// Writing fills the table word by word from the counter; a block of words
// is closed by 'A' with the block's own start address and 'm', which leave
// the counter where the words ended, so the next block follows on.
bool CamSim::parseLutMode(CamBytes* reply)
{
    uint8_t command = input_[0];
    switch (command) {
    case 'e':
        dropFront(input_, 1);
        reply->push_back(command);
        return true;
    case 'A':
        // Names the block to commit while one is open, else moves the
        // counter.
        if (input_.size() < 3)
            return false;
        // The address arrives low byte first: 80 00 selects the first word.
        if (!lutBlockOpen_)
            lutAddress_ = input_[1] | input_[2] << 8;
        dropFront(input_, 3);
        reply->push_back(command);
        return true;
    case 'm':
        lutBlockOpen_ = false;
        dropFront(input_, 1);
        reply->push_back(command);
        return true;
    case 'w': {
        if (input_.size() < 3)
            return false;
        lutBlockOpen_ = true;
        // Counter 0x80 maps to bytes 0 and 1, and 0x87F to 4094 and 4095, the last pair of a
        // 4096-byte table. A word outside the table is not stored, yet it still advances the
        // counter and is acknowledged.
        int index = 2 * (lutAddress_ - LUT_FIRST_ADDRESS);
        if (index >= 0 && index + 1 < CAMSIM_LUT_SIZE) {
            lut_[size_t(index)] = input_[1];
            lut_[size_t(index + 1)] = input_[2];
        }
        dropFront(input_, 3);
        ++lutAddress_;
        // The number before the increment is compared, so 0 picks the first word since the mode
        // began and -1 matches none. The word is stored even when its answer is withheld.
        if (lutWords_++ != options_.faults.dropWordAck)
            reply->push_back(command);
        return true;
    }
    case 'R': {
        int index = 2 * (lutAddress_ - LUT_FIRST_ADDRESS);
        bool inside = index >= 0 && index + 1 < CAMSIM_LUT_SIZE;
        dropFront(input_, 1);
        ++lutAddress_;
        if (lutWords_++ != options_.faults.dropWordAck) {
            // The second byte of the word comes first.
            reply->push_back(inside ? lut_[size_t(index + 1)] : 0);
            reply->push_back(inside ? lut_[size_t(index)] : 0);
        }
        return true;
    }
    default:
        // Clearing the mode while returning false is how parseOne tells this case from a command
        // whose data is incomplete.
        lutMode_ = false;
        return false;
    }
}

// ---------------------------------------------------------------- commands

void CamSim::execute(bool shortForm, uint8_t instruction, uint8_t p1, uint8_t p2)
{
    auto answer = [&](uint8_t status, const CamBytes& data) {
        if (shortForm)
            queueReply(data);
        else
            busReply(status, data);
    };
    switch (instruction) {
    case CAM_PING: {
        bool isReady = ready();
        if (shortForm)
            queueReply(isReady ? CamBytes{0x00, 0x00} : CamBytes{STATUS_BUSY, STATUS_BUSY});
        else
            busReply(isReady ? 0 : STATUS_BUSY, {});
        break;
    }
    case CAM_READ:
        answer(0, slice(regionMemory_, p1, p2));
        break;
    case CAM_READ_REGS:
        answer(identity(options_.model).status, slice(CamBytes(registers_.begin(), registers_.end()), p1, p2));
        break;
    case CAM_WRITE_REG:
        registers_[p1] = p2;
        registerWrites_.push_back({p1, p2});
        answer(0, shortForm ? CamBytes{0x00, 0x00} : CamBytes());
        break;
    case CAM_FIND_REGIONS:
        process(Result::Regions);
        break;
    case CAM_FIND_GRID:
        process(Result::Grid);
        break;
    case CAM_FIND_GVG:
        process(Result::Gvg);
        break;
    case CAM_LUT_MODE:
        if (options_.faults.badLutModeAnswer) {
            queueReply({'#'});
            break;
        }
        lutMode_ = true;
        lutBlockOpen_ = false;
        lutWords_ = 0;
        lutAddress_ = LUT_FIRST_ADDRESS;
        queueReply({'*'});
        break;
    case CAM_READ_BLOCK:
        answer(0, slice(blockResult_ == Result::Gvg ? gvg_ : blockResult_ == Result::Grid ? grid_ : CamBytes(),
                        16 * p1, p2));
        break;
    case CAM_CAPTURE:
    case CAM_CAPTURE_BANDED: {
        CamBytes frame = renderNextFrame();
        CamBytes wire(frame.size());
        if (instruction == CAM_CAPTURE)
            camsim_interlaced_order(frame.data(), wire.data());
        else
            camsim_banded_order(frame.data(), wire.data());
        if (options_.keepWireLog)
            picturesSent_.insert(picturesSent_.end(), frame.begin(), frame.end());
        if (options_.faults.shortCapture || options_.faults.shortCaptureAt == capturesSent_)
            wire.pop_back();
        ++capturesSent_;
        queueReply(wire);  // raw image bytes, no packet around them
        break;
    }
    default:
        if (!shortForm)
            busReply(STATUS_BAD_INSTRUCTION, {});
        break;
    }
}

// A status packet: FF FF id length status data... checksum.
void CamSim::busReply(uint8_t status, const CamBytes& data)
{
    // The 2 stands for the status and checksum bytes. A ready ping is answered FF FF 64 02 00 99.
    CamBytes packet{0xFF, 0xFF, CAMERA_ID, uint8_t(data.size() + 2), status};
    packet.insert(packet.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (size_t i = 2; i < packet.size(); ++i)
        sum += packet[i];
    packet.push_back(uint8_t(~sum));
    // Cut only after the checksum is computed, so the checksum still covers the id that is no
    // longer sent.
    if (options_.faults.headerless)
        packet.erase(packet.begin(), packet.begin() + 3);
    queueReply(packet);
}

CamBytes CamSim::renderNextFrame()
{
    int index = options_.fixedScene ? options_.fixedFrame : frameCounter_++;
    const SceneLight& light = camsim_light_of_picture(pictureCounter_++, options_.lightEvery);
    camsim_render_scene(index, options_.seed, options_.scene, light, frame_.data());
    return frame_;
}

// Takes a new picture and works out one result from it; the ready poll
// says "busy" until the processing time has passed.
void CamSim::process(Result kind)
{
    renderNextFrame();
    CamBytes classes(CAMSIM_FRAME_SIZE);
    camsim_classify(frame_.data(), lut_.data(), classes.data());
    if (kind == Result::Grid)
        camsim_find_grid(classes.data(), grid_.data());
    else if (kind == Result::Gvg)
        camsim_find_gvg(classes.data(), gvg_.data());
    else
        camsim_find_regions(classes.data(), regionMemory_.data());
    // Regions have their own memory, served by CAM_READ, so a region search leaves the last grid
    // or GVG result selected for block reads.
    if (kind != Result::Regions)
        blockResult_ = kind;
    // Only the ready answer is delayed. The results are already in memory, so a read sent before
    // ready returns the new data.
    int delayMs = options_.faults.lateReady ? LATE_READY_MS : options_.processingMs;
    readyAt_ = Clock::now() + std::chrono::milliseconds(delayMs);
    processing_ = true;
}

// Ready until the first search. After that the time decides alone, as processing_ stays set;
// neverReady therefore has no effect before a search was triggered.
bool CamSim::ready()
{
    if (!processing_)
        return true;
    if (options_.faults.neverReady)
        return false;
    return Clock::now() >= readyAt_;
}

// ---------------------------------------------------------------- sending

void CamSim::queueReply(const CamBytes& bytes)
{
    if (!bytes.empty())
        replies_.push_back(bytes);
}

void CamSim::sendReplies()
{
    std::vector<CamBytes> replies;
    CamSimFaults faults;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replies are taken out under the lock and written after its release: paced writing can
        // take long, and logChunk needs the mutex itself.
        replies.swap(replies_);
        faults = options_.faults;
    }
    const CamBytes& stray = faults.strayBytes;
    for (const CamBytes& reply : replies) {
        // Stray bytes count towards the hang-up limit too. When a write fails, the remaining
        // replies of this batch are discarded.
        if (!stray.empty() && !writeAll(stray.data(), stray.size(), faults.hangUpAfterBytes))
            return;
        if (!writeAll(reply.data(), reply.size(), faults.hangUpAfterBytes))
            return;
    }
}

// Microseconds the line needs for bytes at baud (ten bits a byte), rounded
// up, and the whole bytes it carries in micros.
static long long lineMicros(size_t bytes, int baud)
{
    return ((long long)bytes * 10000000LL + baud - 1) / baud;
}

static size_t lineBytes(long long micros, int baud)
{
    return size_t(micros * baud / 10000000LL);
}

// Writes bytes to the tool, at the line's byte rate when pacing.  A paced
// reply goes out in chunks of about a millisecond of line time, each when
// the line would have carried it in full, counted from the reply's start:
// a thread that was held up (a busy machine) sends all that is due at its
// next turn and so catches up instead of falling behind.  False when the
// pty went away or nobody reads it any more.
bool CamSim::writeAll(const uint8_t* data, size_t size, long hangUpAfterBytes)
{
    const int baud = paceBaud();
    const size_t chunk = baud > 0 ? size_t(std::max(1, baud / 10 / 1000)) : size;
    const Clock::time_point begin = Clock::now();
    Clock::time_point lastProgress = begin;
    size_t done = 0;
    while (done < size && fd_ >= 0 && !stopRequested_) {
        size_t n = size - done;
        if (baud > 0) {
            std::this_thread::sleep_until(
                begin + std::chrono::microseconds(lineMicros(std::min(size, done + chunk), baud)));
            const long long elapsed =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count();
            n = std::min(size, lineBytes(elapsed, baud)) - done;
        }
        long limit = hangUpAfterBytes;
        if (limit >= 0)
            n = std::min(n, size_t(std::max(0L, limit - bytesSent_)));
        ssize_t written = n > 0 ? write(fd_, data + done, n) : 0;
        if (written > 0) {
            logChunk(true, data + done, size_t(written));
            done += size_t(written);
            bytesSent_ += written;
            lastProgress = Clock::now();
        } else if (n > 0 && written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (n > 0) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 10);
            if (Clock::now() - lastProgress > std::chrono::milliseconds(STALLED_WRITE_MS))
                return false;
        }
        if (hangUpAfterBytes >= 0 && bytesSent_ >= hangUpAfterBytes) {
            doHangUp();
            return false;
        }
    }
    return done == size;
}

// A setting of 0 or more is used as given; a negative one asks the port, anew for each block
// written.
int CamSim::paceBaud()
{
    if (options_.paceBaud >= 0)
        return options_.paceBaud;
    return fd_ >= 0 ? camsim_port_baud(fd_) : 0;
}

// Runs on the serving thread without the mutex, so the hangUp callback may use the accessors but
// must not call stop(), which would make the thread join itself.
void CamSim::doHangUp()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(HANG_UP_GRACE_MS));
    if (options_.hangUp)
        options_.hangUp();
    else
        close(fd_);
    // Ends both the write loop and serve(), which test for a negative fd.
    fd_ = -1;
}

// ---------------------------------------------------------------- logs

void CamSim::logChunk(bool out, const uint8_t* data, size_t size)
{
    double seconds = std::chrono::duration<double>(Clock::now() - startTime_).count();
    if (wireLogFile_) {
        for (size_t line = 0; line < size; line += 32) {
            fprintf(wireLogFile_, "%11.6f %s", seconds, out ? "out" : "in ");
            for (size_t i = line; i < size && i < line + 32; ++i)
                fprintf(wireLogFile_, " %02X", data[i]);
            fputc('\n', wireLogFile_);
        }
        fflush(wireLogFile_);  // readable while the emulator runs
    }
    if (options_.keepWireLog) {
        std::lock_guard<std::mutex> lock(mutex_);
        wireLog_.push_back({out, seconds, CamBytes(data, data + size)});
    }
}

std::vector<CamWireChunk> CamSim::wireLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return wireLog_;
}

// The caller must hold the mutex that guards the log.
static CamBytes joinChunks(const std::vector<CamWireChunk>& log, bool out)
{
    CamBytes all;
    for (const CamWireChunk& chunk : log)
        if (chunk.out == out)
            all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
    return all;
}

// Built from the memory log, so it is empty when keepWireLog is off and starts over after
// clearWireLog().
CamBytes CamSim::bytesIn()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return joinChunks(wireLog_, false);
}

CamBytes CamSim::bytesOut()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return joinChunks(wireLog_, true);
}

void CamSim::clearWireLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    wireLog_.clear();
    picturesSent_.clear();
}

std::vector<CamRegisterWrite> CamSim::registerWrites()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return registerWrites_;
}

void CamSim::clearRegisterWrites()
{
    std::lock_guard<std::mutex> lock(mutex_);
    registerWrites_.clear();
}

std::array<uint8_t, 256> CamSim::registers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return registers_;
}

// The address wraps into 0 to 255: 0x1C7 sets register 0xC7.
void CamSim::setRegister(int address, uint8_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registers_[size_t(address & 0xFF)] = value;
}

CamBytes CamSim::lut()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lut_;
}

// A shorter table replaces only the beginning and leaves the rest as it was; surplus bytes of a
// longer one are ignored.
void CamSim::setLut(const CamBytes& lut)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::copy_n(lut.begin(), std::min(lut.size(), lut_.size()), lut_.begin());
}

CamBytes CamSim::lastFrame()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frame_;
}

CamBytes CamSim::picturesSent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return picturesSent_;
}

CamBytes CamSim::regionMemory()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return regionMemory_;
}

CamBytes CamSim::gridResult()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return grid_;
}

CamBytes CamSim::gvgResult()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gvg_;
}

bool CamSim::inLutMode()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lutMode_;
}

// Counts well-formed frames that the framing refused, along with unrecognised controller lines;
// junk and frames with a bad checksum are not included.
int CamSim::ignoredCommands()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ignored_;
}
