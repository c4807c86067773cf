#include "cameraworker.h"

#include "bus_hal.h"
#include "datalink.h"

#include <QMetaObject>

#include <cstring>

namespace {
const int CHECK_MESSAGE_SIZE = 100;   // the longest camera check text is about 30
const int RESULT_MESSAGE_SIZE = 1024;  // region lines
const int SETTINGS_REGISTER_COUNT = 160;  // 0x00..0x9F
const int AUTO_UPDATE_REGISTER = 0x02;
const int AUTO_UPDATE_ON = 0;
const int FACTORY_PROGRESS_SPAN = 160;  // the factory file's registers, for the progress shown
// A stopped operation leaves the camera sending (the rest of a picture, a
// late reply). The line counts as clear once it has been quiet this long:
// longer than any pause inside a reply, with room for a busy machine.
const int DRAIN_QUIET_MS = 200;
// Longer than the longest reply (a picture at 57,600 baud takes 3.4 s).
const int DRAIN_LIMIT_MS = 12000;

unsigned char* bytes(QByteArray& buffer)
{
    return reinterpret_cast<unsigned char*>(buffer.data());
}
}  // namespace

CameraWorker::CameraWorker(CameraSession* session) : session_(session) {}

CameraWorker::~CameraWorker()
{
    delete link_;
}

void CameraWorker::adoptLink(DataLink* link)
{
    // The type changes only while disconnected: the old link's port is closed.
    delete link_;
    link_ = link;
    lostSinceOpen_ = false;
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
    CameraSession* session = session_;
    const quint64 id = current_;
    QMetaObject::invokeMethod(session, [session, id, percent] { session->progressOf(id, percent); },
                              Qt::QueuedConnection);
}

bool CameraWorker::stopWanted() const
{
    return stopping_ || (inStream_ ? !streamWanted_ : current_ <= cancelledThrough_);
}

bool CameraWorker::stopRequested()
{
    const bool stop = stopWanted();
    if (stop)
        stopSeen_ = true;
    return stop;
}

bool CameraWorker::start(quint64 id, bool showsProgress)
{
    current_ = id;
    inStream_ = id == 0;
    showsProgress_ = showsProgress;
    lastReported_ = -1;
    stopSeen_ = false;
    skipped_ = false;
    hook_.emplace(static_cast<LinkProgress*>(this));
    if (!link_ || lostSinceOpen_)
        return false;
    // Cancelled before it began: nothing goes out, nothing to drain.
    skipped_ = stopWanted();
    return !skipped_;
}

CameraOutcome CameraWorker::finish(bool ok, bool stopInsideOk)
{
    CameraOutcome outcome;
    outcome.ok = ok;
    outcome.cancelled = skipped_ || (stopSeen_ && (stopInsideOk || !ok));
    if (link_ && link_->portLost()) {
        link_->closePort();
        lostSinceOpen_ = true;
        lostNow_ = true;
    }
    outcome.lost = lostSinceOpen_;
    return outcome;
}

void CameraWorker::deliver(quint64 id, const std::function<void(CameraSession*)>& emitResult)
{
    CameraLinkState state;
    if (link_) {
        state.portOpen = link_->portOpen;
        state.camModel = link_->camModel;
    }
    const bool lostNow = lostNow_;
    lostNow_ = false;
    CameraSession* session = session_;
    QMetaObject::invokeMethod(
        session, [session, id, state, lostNow, emitResult] {
            session->complete(id, state, lostNow, [session, &emitResult] { emitResult(session); });
        },
        Qt::QueuedConnection);
    if (stopSeen_)
        drain();
    hook_.reset();
    inStream_ = false;
    current_ = 0;
    showsProgress_ = false;
}

// Reads and drops what comes until the line has been quiet for a while, so
// that the next operation starts on a clear line. The serial module's
// clearing at the start of each command drops only what has arrived by then.
void CameraWorker::drain()
{
    if (!link_ || !link_->portOpen)
        return;
    unsigned char sink[512];
    BusCounter quietSince, begun;
    bus_hal_start(&quietSince);
    bus_hal_start(&begun);
    while (!elapsedExceeds(&quietSince, DRAIN_QUIET_MS) && !elapsedExceeds(&begun, DRAIN_LIMIT_MS) && !stopping_) {
        const int n = bus_hal_rx(sink, sizeof sink);
        if (n > 0)
            bus_hal_start(&quietSince);
        else if (n < 0 && bus_hal_lost())
            break;
    }
    if (link_->portLost()) {
        link_->closePort();
        lostSinceOpen_ = true;
        CameraSession* session = session_;
        const CameraLinkState closed{false, link_->camModel};
        QMetaObject::invokeMethod(
            session, [session, closed] { session->complete(0, closed, true, [] {}); }, Qt::QueuedConnection);
    }
}

void CameraWorker::scanPorts(quint64 id)
{
    QStringList ports;
    bool found = false;
    if (start(id, false))
        found = link_->scanPorts(ports);
    finish(found);
    deliver(id, [found, ports](CameraSession* s) { emit s->portsScanned(found, ports); });
}

// A cancelled connect leaves the port closed.
void CameraWorker::openPort(quint64 id, int port)
{
    lostSinceOpen_ = false;
    char message[CHECK_MESSAGE_SIZE] = "";
    bool open = false;
    bool inUse = false;
    if (start(id, false)) {
        link_->openPort(port);
        inUse = link_->portInUse();
        link_->checkCamera(message, sizeof message);
        if (stopSeen_ && link_->portOpen)
            link_->closePort();
        open = link_->portOpen;
    }
    const CameraOutcome outcome = finish(open);
    const QString text = QString::fromLatin1(message);
    deliver(id, [outcome, text, inUse](CameraSession* s) { emit s->portOpened(outcome, text, inUse); });
}

void CameraWorker::closePort(quint64 id)
{
    lostSinceOpen_ = false;
    streamWanted_ = false;
    if (start(id, false))
        link_->closePort();
    finish(true);
    deliver(id, [](CameraSession* s) { emit s->portClosed(); });
}

void CameraWorker::checkCamera(quint64 id)
{
    char message[CHECK_MESSAGE_SIZE] = "";
    bool ok = false;
    if (start(id, false))
        ok = link_->checkCamera(message, sizeof message);
    const CameraOutcome outcome = finish(ok);
    const QString text = QString::fromLatin1(message);
    deliver(id, [outcome, text](CameraSession* s) { emit s->cameraChecked(outcome, text); });
}

void CameraWorker::capture(quint64 id)
{
    QByteArray frame(FRAME_SIZE, '\0');
    bool ok = false;
    if (start(id, true))
        ok = link_->captureImage(bytes(frame), nullptr);
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome, frame](CameraSession* s) { emit s->captured(outcome, frame); });
}

void CameraWorker::wakeStream()
{
    if (streamQueued_ || pictureOnItsWay_ || !streamWanted_)
        return;
    streamQueued_ = true;
    QMetaObject::invokeMethod(this, &CameraWorker::streamStep, Qt::QueuedConnection);
}

// One picture of the stream. The next one is asked for once the window has
// this one (pictureShown), behind whatever was asked meanwhile: the
// settings exchange and the user's operations run between two pictures,
// and the stream never runs ahead of the window.
void CameraWorker::streamStep()
{
    streamQueued_ = false;
    if (!streamWanted_ || stopping_ || !link_ || !link_->portOpen)
        return;
    QByteArray frame(FRAME_SIZE, '\0');
    bool ok = false;
    if (start(0, false))
        ok = link_->captureImage(bytes(frame), nullptr);
    const CameraOutcome outcome = finish(ok);
    pictureOnItsWay_ = true;
    deliver(0, [outcome, frame](CameraSession* s) {
        emit s->streamed(outcome, frame);
        s->pictureShown();
    });
}

void CameraWorker::pictureShown()
{
    pictureOnItsWay_ = false;
    wakeStream();
}

// The LUT transfers end cleanly on a stop at a block boundary and report
// success; the window tells the user it was aborted.
void CameraWorker::writeLut(quint64 id, const QByteArray& table)
{
    bool ok = false;
    if (start(id, true))
        ok = link_->writeLut(reinterpret_cast<const unsigned char*>(table.constData()), nullptr);
    const CameraOutcome outcome = finish(ok, true);
    deliver(id, [outcome, table](CameraSession* s) { emit s->lutWritten(outcome, table); });
}

void CameraWorker::readLut(quint64 id)
{
    QByteArray table(LUT_SIZE, '\0');
    bool ok = false;
    if (start(id, true))
        ok = link_->readLut(bytes(table), nullptr);
    const CameraOutcome outcome = finish(ok, true);
    deliver(id, [outcome, table](CameraSession* s) { emit s->lutRead(outcome, table); });
}

void CameraWorker::readRegions(quint64 id, const QByteArray& messagePrefix)
{
    char message[RESULT_MESSAGE_SIZE];
    std::snprintf(message, sizeof message, "%s", messagePrefix.constData());
    RegionTable table;
    std::memset(&table, 0, sizeof table);
    bool ok = false;
    if (start(id, false))
        ok = link_->readRegions(&table, message, sizeof message);
    const CameraOutcome outcome = finish(ok);
    const QString text = QString::fromLatin1(message);
    deliver(id, [outcome, table, text](CameraSession* s) { emit s->regionsRead(outcome, table, text); });
}

void CameraWorker::readGrid(quint64 id)
{
    char message[RESULT_MESSAGE_SIZE] = " ";
    GridResult grid;
    std::memset(&grid, 0, sizeof grid);
    bool ok = false;
    if (start(id, false))
        ok = link_->readGriding(&grid, message, sizeof message);
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome, grid](CameraSession* s) { emit s->gridRead(outcome, grid); });
}

void CameraWorker::readGvg(quint64 id)
{
    char message[RESULT_MESSAGE_SIZE] = " ";
    GvgResult gvg;
    std::memset(&gvg, 0, sizeof gvg);
    bool ok = false;
    if (start(id, false))
        ok = link_->readGVG(&gvg, message, sizeof message);
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome, gvg](CameraSession* s) { emit s->gvgRead(outcome, gvg); });
}

// Every pair is written even when one gets no answer; a stop ends the
// writes before the next register.
void CameraWorker::resetFactory(quint64 id, const std::vector<RegisterWrite>& writes)
{
    std::vector<int> unanswered;
    int written = 0;
    // The progress is the reset's own, not that of each write's reply.
    if (start(id, false)) {
        for (const RegisterWrite& write : writes) {
            if (stopRequested())
                break;
            if (!link_->writeRegister(write.address, write.value))
                unanswered.push_back(write.address);
            ++written;
            forwardProgress(write.address * 100 / FACTORY_PROGRESS_SPAN);
        }
    }
    const CameraOutcome outcome = finish(written == int(writes.size()));
    deliver(id, [outcome, unanswered, written](CameraSession* s) { emit s->factoryReset(outcome, unanswered, written); });
}

void CameraWorker::readRegister(quint64 id, int address)
{
    unsigned char value = 0;
    bool ok = false;
    if (start(id, false))
        ok = link_->readRegisters(address, 1, &value);
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome, value](CameraSession* s) { emit s->registerRead(outcome, value); });
}

void CameraWorker::writeRegister(quint64 id, int address, int value)
{
    bool ok = false;
    if (start(id, false))
        ok = link_->writeRegister(address, value);
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome](CameraSession* s) { emit s->registerWritten(outcome); });
}

// The results of the single writes are not checked; the rest still go out.
void CameraWorker::writeSettings(quint64 id, const std::vector<RegisterWrite>& writes)
{
    if (start(id, false)) {
        for (const RegisterWrite& write : writes)
            link_->writeRegister(write.address, write.value);
    }
    const CameraOutcome outcome = finish(true);
    deliver(id, [outcome](CameraSession* s) { emit s->settingsWritten(outcome); });
}

void CameraWorker::readSettings(quint64 id)
{
    QByteArray registers(SETTINGS_REGISTER_COUNT, '\0');
    bool ok = false;
    if (start(id, false)) {
        link_->writeRegister(AUTO_UPDATE_REGISTER, AUTO_UPDATE_ON);
        ok = link_->readRegisters(0, SETTINGS_REGISTER_COUNT, bytes(registers));
    }
    const CameraOutcome outcome = finish(ok);
    deliver(id, [outcome, registers](CameraSession* s) { emit s->settingsRead(outcome, registers); });
}

// Looks at the port without touching what it received; a device that has
// gone makes finish() close the port and the session hear of it.
void CameraWorker::checkPresence(quint64 id)
{
    if (start(id, false) && link_->portOpen)
        bus_hal_check_lost();
    finish(true);
    deliver(id, [](CameraSession*) {});
}

void CameraWorker::finishUp()
{
    if (link_ && link_->portOpen)
        link_->closePort();
    delete link_;
    link_ = nullptr;
}
