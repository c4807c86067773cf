#include "cameraworker.h"

#include "bus_hal.h"
#include "camerasettings.h"
#include "datalink.h"

#include <QMetaObject>

#include <cstdio>
#include <cstring>

namespace {
const int CHECK_MESSAGE_SIZE = 100;    // the longest camera check text is about 30
const int RESULT_MESSAGE_SIZE = 1024;  // region lines
const int FACTORY_PROGRESS_SPAN = 160;  // the factory file's registers, for the progress shown
// A stopped operation leaves the camera sending (the rest of a picture, a
// late reply). The line counts as clear once it has been quiet this long:
// longer than any pause inside a reply, with room for a busy machine.
const int DRAIN_QUIET_MS = 200;
// Longer than the longest reply (a picture at 57,600 baud takes 3.4 s).
const int DRAIN_LIMIT_MS = 12000;
// What a picture moves on the line: the capture command and the frame.
const int PICTURE_WIRE_BYTES = 7 + FRAME_SIZE;

unsigned char* bytes(QByteArray& buffer)
{
    return reinterpret_cast<unsigned char*>(buffer.data());
}
}  // namespace

CameraWorker::CameraWorker(Listener* listener) : listener_(listener) {}

CameraWorker::~CameraWorker()
{
    delete link_;
}

// The type changes only while disconnected: the old link's port is closed.
void CameraWorker::adoptLink(DataLink* link)
{
    delete link_;
    link_ = link;
    lostSinceOpen_ = false;
}

CameraLinkState CameraWorker::linkState() const
{
    CameraLinkState state;
    if (link_) {
        state.portOpen = link_->portOpen;
        state.camModel = link_->camModel;
    }
    return state;
}

bool CameraWorker::takeLostNow()
{
    const bool lost = lostNow_;
    lostNow_ = false;
    return lost;
}

void CameraWorker::report(int percent)
{
    if (showsProgress_)
        forwardProgress(percent);
}

void CameraWorker::forwardProgress(int percent)
{
    if (percent == lastReported_)
        return;
    lastReported_ = percent;
    listener_->progressOf(current_, percent);
}

bool CameraWorker::stopWanted() const
{
    return stopping_ || (inStream_ ? !streamWanted_ : current_ <= cancelledThrough_);
}

bool CameraWorker::stopRequested()
{
    const bool stop = stopHeld_ ? bool(stopping_) : stopWanted();
    if (stop)
        stopSeen_ = true;
    return stop;
}

bool CameraWorker::start(bool showsProgress, bool drainFirst)
{
    showsProgress_ = showsProgress;
    lastReported_ = -1;
    stopSeen_ = false;
    skipped_ = false;
    hook_.emplace(static_cast<LinkProgress*>(this));
    if (!link_ || lostSinceOpen_)
        return false;
    // Cancelled before it began, or while the line was drained for it:
    // nothing goes out.
    skipped_ = stopWanted() || (drainFirst && !drainLine());
    return !skipped_;
}

CameraOutcome CameraWorker::finish(bool ok, bool stopInsideOk)
{
    hook_.reset();
    showsProgress_ = false;
    CameraOutcome outcome;
    outcome.ok = ok;
    outcome.cancelled = skipped_ || (stopSeen_ && (stopInsideOk || !ok));
    // Stopped part-way: the camera may still be sending.
    if (stopSeen_)
        lineDirty_ = true;
    if (link_ && link_->portLost()) {
        link_->closePort();
        lostSinceOpen_ = true;
        lostNow_ = true;
    }
    outcome.lost = lostSinceOpen_;
    return outcome;
}

// After an operation that stopped part-way, the next one first reads and
// drops what the camera still sends, until the line has been quiet for a
// while, so that it starts on a clear line. (The serial module's clearing
// at the start of each command drops only what has arrived by then.) The
// drain belongs to the next operation rather than the stopped one, so the
// window is idle at once after a Cancel, and a Cancel of the next
// operation stops the drain too. False when stopped: the line stays to be
// drained.
bool CameraWorker::drainLine()
{
    if (!lineDirty_ || !link_->portOpen)
        return true;
    unsigned char sink[512];
    BusCounter quietSince, begun;
    bus_hal_start(&quietSince);
    bus_hal_start(&begun);
    while (!elapsedExceeds(&quietSince, DRAIN_QUIET_MS) && !elapsedExceeds(&begun, DRAIN_LIMIT_MS)) {
        if (stopWanted())
            return false;
        const int n = bus_hal_rx(sink, sizeof sink);
        if (n > 0)
            bus_hal_start(&quietSince);
        else if (n < 0 && bus_hal_lost())
            break;
    }
    lineDirty_ = false;
    return true;
}

CameraOutcome CameraWorker::scanPorts(QStringList* ports)
{
    bool found = false;
    if (start(false, false))
        found = link_->scanPorts(*ports);
    return finish(found);
}

CameraOutcome CameraWorker::openPort(int port, QString* message, int* refusal)
{
    lostSinceOpen_ = false;
    lineDirty_ = false;
    char text[CHECK_MESSAGE_SIZE] = "";
    bool open = false;
    if (start(false, false)) {
        link_->openPort(port);
        *refusal = link_->portRefusal();
        link_->checkCamera(text, sizeof text);
        if (stopSeen_ && link_->portOpen)
            link_->closePort();
        open = link_->portOpen;
    }
    *message = QString::fromLatin1(text);
    return finish(open);
}

CameraOutcome CameraWorker::closePort()
{
    lostSinceOpen_ = false;
    lineDirty_ = false;
    streamWanted_ = false;
    if (start(false, false))
        link_->closePort();
    return finish(true);
}

CameraOutcome CameraWorker::checkCamera(QString* message)
{
    char text[CHECK_MESSAGE_SIZE] = "";
    bool ok = false;
    if (start(false))
        ok = link_->checkCamera(text, sizeof text);
    *message = QString::fromLatin1(text);
    return finish(ok);
}

CameraOutcome CameraWorker::capture(QByteArray* frame)
{
    frame->fill('\0', FRAME_SIZE);
    bool ok = false;
    if (start(true))
        ok = link_->captureImage(bytes(*frame), progress());
    return finish(ok);
}

CameraOutcome CameraWorker::writeLut(const QByteArray& table)
{
    bool ok = false;
    if (start(true))
        ok = link_->writeLut(reinterpret_cast<const unsigned char*>(table.constData()), progress());
    return finish(ok, true);
}

CameraOutcome CameraWorker::readLut(QByteArray* table)
{
    table->fill('\0', LUT_SIZE);
    bool ok = false;
    if (start(true))
        ok = link_->readLut(bytes(*table), progress());
    return finish(ok, true);
}

CameraOutcome CameraWorker::readRegions(const QByteArray& messagePrefix, RegionTable* table, QString* message)
{
    char text[RESULT_MESSAGE_SIZE];
    std::snprintf(text, sizeof text, "%s", messagePrefix.constData());
    std::memset(table, 0, sizeof *table);
    bool ok = false;
    if (start(false))
        ok = link_->readRegions(table, text, sizeof text);
    *message = QString::fromLatin1(text);
    return finish(ok);
}

// The grid and GVG reads write no message.
CameraOutcome CameraWorker::readGrid(GridResult* grid)
{
    char text[RESULT_MESSAGE_SIZE] = " ";
    std::memset(grid, 0, sizeof *grid);
    bool ok = false;
    if (start(false))
        ok = link_->readGriding(grid, text, sizeof text);
    return finish(ok);
}

CameraOutcome CameraWorker::readGvg(GvgResult* gvg)
{
    char text[RESULT_MESSAGE_SIZE] = " ";
    std::memset(gvg, 0, sizeof *gvg);
    bool ok = false;
    if (start(false))
        ok = link_->readGVG(gvg, text, sizeof text);
    return finish(ok);
}

double CameraWorker::pictureMs() const
{
    return double(bus_hal_ms_per_byte()) * PICTURE_WIRE_BYTES;
}

// On USB2Dynamixel (1,000,000 baud) a picture takes about 0.2 s; behind the
// controllers (57,600 and 115,200 baud) 1.7 to 3.4 s, too long to keep the
// user waiting for a result that is there already.
QByteArray CameraWorker::pictureAfterResult()
{
    if (!link_ || !link_->portOpen || pictureMs() >= QUICK_PICTURE_MS)
        return QByteArray();
    QByteArray frame;
    return capture(&frame).ok ? frame : QByteArray();
}

void CameraWorker::writeEach(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered, int* written,
                             int (*percent)(size_t i, size_t count, const RegisterWrite& write))
{
    *written = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
        if (stopRequested())
            break;
        if (!link_->writeRegister(writes[i].address, writes[i].value))
            unanswered->push_back(writes[i].address);
        ++*written;
        forwardProgress(percent(i, writes.size(), writes[i]));
    }
}

// The progress shown is the reset's own, not that of each write's reply.
CameraOutcome CameraWorker::resetFactory(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered,
                                         int* written)
{
    *written = 0;
    if (start(false))
        writeEach(writes, unanswered, written, [](size_t, size_t, const RegisterWrite& write) {
            return write.address * 100 / FACTORY_PROGRESS_SPAN;
        });
    return finish(*written == int(writes.size()));
}

CameraOutcome CameraWorker::loadSettings(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered,
                                         int* written)
{
    *written = 0;
    if (start(false))
        writeEach(writes, unanswered, written,
                  [](size_t i, size_t count, const RegisterWrite&) { return int((i + 1) * 100 / count); });
    return finish(*written == int(writes.size()));
}

CameraOutcome CameraWorker::readRegister(int address, int* value)
{
    unsigned char byte = 0;
    bool ok = false;
    if (start(false))
        ok = link_->readRegisters(address, 1, &byte);
    *value = byte;
    return finish(ok);
}

CameraOutcome CameraWorker::writeRegister(int address, int value)
{
    bool ok = false;
    if (start(false))
        ok = link_->writeRegister(address, value);
    return finish(ok);
}

CameraOutcome CameraWorker::writeSettings(const std::vector<RegisterWrite>& writes)
{
    if (start(false)) {
        for (const RegisterWrite& write : writes)
            link_->writeRegister(write.address, write.value);
    }
    return finish(true);
}

CameraOutcome CameraWorker::readSettings(QByteArray* registers)
{
    registers->fill('\0', SETTINGS_REGISTER_COUNT);
    bool ok = false;
    if (start(false))
        ok = readSettingsBack(*link_, bytes(*registers));
    return finish(ok);
}

CameraOutcome CameraWorker::lockColours(QByteArray* registers, std::vector<int>* unanswered)
{
    registers->fill('\0', SETTINGS_REGISTER_COUNT);
    bool ok = false;
    // A model-30 camera has no read-back: nothing to lock from.
    if (start(false) && link_->camModel != CAM_MODEL_30 && readSettingsBack(*link_, bytes(*registers)) &&
        !stopRequested()) {
        ok = true;
        const CameraSettings locked =
            lockedSettings(settingsFromRegisters(reinterpret_cast<const unsigned char*>(registers->constData())));
        stopHeld_ = true;
        for (const RegisterWrite& write : settingsWrites(locked, link_->camModel))
            if (!link_->writeRegister(write.address, write.value))
                unanswered->push_back(write.address);
        stopHeld_ = false;
    }
    return finish(ok);
}

// A device that has gone makes finish() close the port.
CameraOutcome CameraWorker::checkPresence()
{
    if (start(false) && link_->portOpen)
        bus_hal_check_lost();
    return finish(true);
}

void CameraWorker::wakeStream()
{
    if (streamQueued_ || pictureOnItsWay_ || !streamWanted_)
        return;
    streamQueued_ = true;
    QMetaObject::invokeMethod(this, &CameraWorker::streamStep, Qt::QueuedConnection);
}

// One picture of the stream. The next one is asked for once the window has
// this one, behind whatever was asked meanwhile: the settings exchange and
// the user's operations run between two pictures, and the stream never
// runs ahead of the window.
void CameraWorker::streamStep()
{
    streamQueued_ = false;
    if (!streamWanted_ || stopping_ || !link_ || !link_->portOpen)
        return;
    inStream_ = true;
    QByteArray frame(FRAME_SIZE, '\0');
    bool ok = false;
    if (start(false))
        ok = link_->captureImage(bytes(frame), progress());
    const CameraOutcome outcome = finish(ok);
    // Live results: the camera takes its own picture for the regions right
    // after this one, so they are drawn over this one.
    LiveRegions live;
    if (outcome.ok && liveWanted_ && streamWanted_) {
        live.read = true;
        QString message;  // the regions' text, not shown while they run live
        live.outcome = readRegions(QByteArrayLiteral("msg:"), &live.table, &message);
    }
    inStream_ = false;
    pictureOnItsWay_ = true;
    listener_->pictureStreamed(outcome, frame, live, linkState(), takeLostNow());
}

void CameraWorker::pictureShown()
{
    pictureOnItsWay_ = false;
    wakeStream();
}

void CameraWorker::finishUp()
{
    if (link_ && link_->portOpen)
        link_->closePort();
    delete link_;
    link_ = nullptr;
}
