#include "camerasession.h"

#include "datalink.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {
// The worker at most finishes the step it is in once stopped: a reply's
// time-out (10 s for a picture on the slow links is the longest).
const unsigned long SHUTDOWN_WAIT_MS = 15000;

// A type outside the list gives null, which the worker accepts: its start() then refuses, so jobs
// end without touching a link.
DataLink* makeLink(int connectionType)
{
    switch (connectionType) {
    case 0: return new DataLinkUSB2Dyn;
    case 1: return new DataLinkRoboBuilder;
    case 2:  // "CM5" and "CM510" speak the same way
    case 3: return new DataLinkCM5;
    case 4: return new DataLinkDirectConn;
    default: return nullptr;
    }
}
}  // namespace

// An operation added to the enum counts as the user's, and is therefore shown, unless it is
// excluded here.
bool isUserOperation(CameraSession::Operation operation)
{
    return operation != CameraSession::Operation::None && operation != CameraSession::Operation::ExchangingSettings &&
           operation != CameraSession::Operation::CheckingPresence;
}

// The worker gets no QObject parent, because Qt does not move an object that has one to another
// thread; shutdown() deletes it once the thread has ended.
CameraSession::CameraSession(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new CameraWorker(this))
{
    thread_->setObjectName(QStringLiteral("camera"));
    worker_->moveToThread(thread_);
    thread_->start();
}

CameraSession::~CameraSession()
{
    shutdown();
}

DataLink* CameraSession::setConnectionType(int index)
{
    if (shutDown_)
        return link_;
    // The old link is not deleted here: requests queued earlier still use it, and adoptLink()
    // deletes it on the worker's thread when its turn comes.
    link_ = makeLink(index);
    state_ = CameraLinkState();
    streamWanted_ = false;
    worker_->setStreamWanted(false);
    DataLink* link = link_;
    QMetaObject::invokeMethod(worker_, [worker = worker_, link] { worker->adoptLink(link); }, Qt::QueuedConnection);
    return link_;
}

// The work runs on the worker's thread; its outcome is handed to the GUI
// thread as soon as it is done (a line left busy by a stop is drained by
// the next operation, so the window is idle again at once).
void CameraSession::post(Operation operation, Work work)
{
    if (shutDown_)
        return;
    const quint64 id = ++lastId_;
    pending_.push_back({id, operation});
    // The job carries its own copy of worker_, since shutdown() may set the member to null while
    // the job still runs.
    QMetaObject::invokeMethod(
        worker_,
        [this, worker = worker_, id, work] {
            worker->begin(id);
            const std::function<void()> emitResult = work(*worker);
            // Read after the work, because finish() may have closed the port of a vanished device.
            // takeLostNow() clears its flag, so one loss is announced once.
            const CameraLinkState state = worker->linkState();
            const bool lostNow = worker->takeLostNow();
            QMetaObject::invokeMethod(
                this, [this, id, state, lostNow, emitResult] { complete(id, state, lostNow, emitResult); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    noteOperation();
}

// Results are copied into the returned closure, as the job's locals are gone when the GUI thread
// runs it. A scan cancelled before it began arrives as found = false.
void CameraSession::scanPorts()
{
    post(Operation::Scanning, [this](CameraWorker& w) {
        QStringList ports;
        const bool found = w.scanPorts(&ports).ok;
        return [this, found, ports] { emit portsScanned(found, ports); };
    });
}

void CameraSession::openPort(int port)
{
    post(Operation::Connecting, [this, port](CameraWorker& w) {
        QString message;
        int refusal = 0;
        const CameraOutcome outcome = w.openPort(port, &message, &refusal);
        return [this, outcome, message, refusal] { emit portOpened(outcome, message, refusal); };
    });
}

void CameraSession::closePort()
{
    // post() makes the same check, but worker_ is null after a shutdown and is used before that.
    if (shutDown_)
        return;
    streamWanted_ = false;
    worker_->setStreamWanted(false);
    post(Operation::Disconnecting, [this](CameraWorker& w) {
        w.closePort();
        return [this] { emit portClosed(); };
    });
}

void CameraSession::checkCamera()
{
    post(Operation::CheckingCamera, [this](CameraWorker& w) {
        QString message;
        const CameraOutcome outcome = w.checkCamera(&message);
        return [this, outcome, message] { emit cameraChecked(outcome, message); };
    });
}

// The frame holds FRAME_SIZE bytes even after a failure, so its size says nothing about success.
void CameraSession::capture()
{
    post(Operation::Capturing, [this](CameraWorker& w) {
        QByteArray frame;
        const CameraOutcome outcome = w.capture(&frame);
        return [this, outcome, frame] { emit captured(outcome, frame); };
    });
}

// A stop can leave both ok and cancelled set, since the worker passes stopInsideOk for LUT
// transfers.
void CameraSession::writeLut(const QByteArray& table)
{
    post(Operation::WritingLut, [this, table](CameraWorker& w) {
        const CameraOutcome outcome = w.writeLut(table);
        return [this, outcome, table] { emit lutWritten(outcome, table); };
    });
}

void CameraSession::readLut()
{
    post(Operation::ReadingLut, [this](CameraWorker& w) {
        QByteArray table;
        const CameraOutcome outcome = w.readLut(&table);
        return [this, outcome, table] { emit lutRead(outcome, table); };
    });
}

void CameraSession::readRegions(const QByteArray& messagePrefix)
{
    post(Operation::FindingRegions, [this, messagePrefix](CameraWorker& w) {
        RegionTable table;
        QString message;
        const CameraOutcome outcome = w.readRegions(messagePrefix, &table, &message);
        const QByteArray picture = outcome.ok ? w.pictureAfterResult() : QByteArray();
        return [this, outcome, table, message, picture] { emit regionsRead(outcome, table, message, picture); };
    });
}

void CameraSession::readGrid()
{
    post(Operation::Gridding, [this](CameraWorker& w) {
        GridResult grid;
        const CameraOutcome outcome = w.readGrid(&grid);
        const QByteArray picture = outcome.ok ? w.pictureAfterResult() : QByteArray();
        return [this, outcome, grid, picture] { emit gridRead(outcome, grid, picture); };
    });
}

void CameraSession::readGvg()
{
    post(Operation::FindingGvg, [this](CameraWorker& w) {
        GvgResult gvg;
        const CameraOutcome outcome = w.readGvg(&gvg);
        const QByteArray picture = outcome.ok ? w.pictureAfterResult() : QByteArray();
        return [this, outcome, gvg, picture] { emit gvgRead(outcome, gvg, picture); };
    });
}

// written counts the registers tried, answered or not. Of 10 writes with 2 unanswered, written is
// 10 and ok is true; a stop before the fourth gives written 3, ok false and cancelled true.
void CameraSession::resetFactory(const std::vector<RegisterWrite>& writes)
{
    post(Operation::ResettingFactory, [this, writes](CameraWorker& w) {
        std::vector<int> unanswered;
        int written = 0;
        const CameraOutcome outcome = w.resetFactory(writes, &unanswered, &written);
        return [this, outcome, unanswered, written] { emit factoryReset(outcome, unanswered, written); };
    });
}

void CameraSession::readRegister(int address)
{
    post(Operation::ReadingRegister, [this, address](CameraWorker& w) {
        int value = 0;
        const CameraOutcome outcome = w.readRegister(address, &value);
        return [this, outcome, value] { emit registerRead(outcome, value); };
    });
}

void CameraSession::writeRegister(int address, int value)
{
    post(Operation::WritingRegister, [this, address, value](CameraWorker& w) {
        const CameraOutcome outcome = w.writeRegister(address, value);
        return [this, outcome] { emit registerWritten(outcome); };
    });
}

void CameraSession::lockColours()
{
    post(Operation::LockingColours, [this](CameraWorker& w) {
        QByteArray registers;
        std::vector<int> unanswered;
        const CameraOutcome outcome = w.lockColours(&registers, &unanswered);
        return [this, outcome, registers, unanswered] { emit coloursLocked(outcome, registers, unanswered); };
    });
}

void CameraSession::readSettingsToSave()
{
    post(Operation::ReadingSettings, [this](CameraWorker& w) {
        QByteArray registers;
        const CameraOutcome outcome = w.readSettings(&registers);
        return [this, outcome, registers] { emit settingsToSaveRead(outcome, registers); };
    });
}

void CameraSession::loadSettings(const std::vector<RegisterWrite>& writes)
{
    post(Operation::LoadingSettings, [this, writes](CameraWorker& w) {
        std::vector<int> unanswered;
        int written = 0;
        const CameraOutcome outcome = w.loadSettings(writes, &unanswered, &written);
        return [this, outcome, unanswered, written] { emit settingsLoaded(outcome, unanswered, written); };
    });
}

void CameraSession::writeSettings(const std::vector<RegisterWrite>& writes)
{
    post(Operation::ExchangingSettings, [this, writes](CameraWorker& w) {
        const CameraOutcome outcome = w.writeSettings(writes);
        return [this, outcome] { emit settingsWritten(outcome); };
    });
}

void CameraSession::readSettings()
{
    post(Operation::ExchangingSettings, [this](CameraWorker& w) {
        QByteArray registers;
        const CameraOutcome outcome = w.readSettings(&registers);
        return [this, outcome, registers] { emit settingsRead(outcome, registers); };
    });
}

void CameraSession::checkPresence()
{
    post(Operation::CheckingPresence, [](CameraWorker& w) {
        w.checkPresence();
        // The finding travels as lostNow, so there is nothing to emit. The closure must still
        // exist: complete() calls it unconditionally, and an empty std::function would throw.
        return [] {};
    });
}

// Switching off stops the picture under way too.
void CameraSession::setStreaming(bool on)
{
    if (on == streamWanted_ || shutDown_)
        return;
    streamWanted_ = on;
    worker_->setStreamWanted(on);
    if (on)
        QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->wakeStream(); }, Qt::QueuedConnection);
}

void CameraSession::setLiveResults(bool on)
{
    if (!shutDown_)
        worker_->setLiveResultsWanted(on);
}

void CameraSession::cancel()
{
    // Ids rise by one: with lastId_ at 7, requests up to 7 are stopped, while 8, asked afterwards,
    // runs. Stream pictures go by streamWanted_ instead.
    if (!shutDown_)
        worker_->cancelThrough(lastId_);
}

void CameraSession::shutdown()
{
    if (shutDown_)
        return;
    // Set before anything else, so that outcomes already queued for the GUI thread are dropped by
    // complete() instead of reaching the window.
    shutDown_ = true;
    worker_->setStreamWanted(false);
    worker_->stopAll();
    // The thread quits from its own queue, after the requests queued before
    // it (a link handed over just before closing is then the worker's to
    // delete); a quit() from here could leave them undelivered.
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_] {
            worker->finishUp();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (thread_->wait(SHUTDOWN_WAIT_MS)) {
        delete worker_;
    } else {
        // Stuck in a driver call: left to the end of the process rather
        // than deleted under its feet.
        thread_->setParent(nullptr);
    }
    worker_ = nullptr;
    pending_.clear();
}

CameraSession::Operation CameraSession::operation() const
{
    // Skips the window's own exchanges: with a settings read running and a capture behind it, the
    // answer is Capturing.
    for (const Request& request : pending_)
        if (isUserOperation(request.operation))
            return request.operation;
    return Operation::None;
}

void CameraSession::complete(quint64 id, const CameraLinkState& state, bool lostNow,
                             const std::function<void()>& emitResult)
{
    if (shutDown_)
        return;
    // Removed before the signal goes out, so that a slot asking busy() or operation() finds the
    // request done. A stream picture comes with id 0, which matches no request because ids start
    // at 1.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [id](const Request& r) { return r.id == id; }),
                   pending_.end());
    state_ = state;
    // Without this, setStreaming(true) after a reopen would see no change and return early.
    if (!state_.portOpen)
        streamWanted_ = false;
    emitResult();
    if (lostNow)
        emit connectionLost();
    noteOperation();
}

void CameraSession::progressOf(quint64 id, int percent)
{
    // pending_ may be searched only on the GUI thread, hence inside the lambda. Progress counts
    // only for the first user operation: with settings 4 and capture 5 pending, a report from 4
    // meets 5 first and is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, id, percent] {
            for (const Request& request : pending_) {
                if (!isUserOperation(request.operation))
                    continue;
                if (request.id == id)
                    emit progressChanged(percent);
                return;
            }
        },
        Qt::QueuedConnection);
}

// The worker waits for the window to have the picture before it captures
// the next one.
void CameraSession::pictureStreamed(const CameraOutcome& outcome, const QByteArray& frame, const LiveRegions& live,
                                    const CameraLinkState& state, bool lostNow)
{
    QMetaObject::invokeMethod(
        this,
        [this, outcome, frame, live, state, lostNow] {
            complete(0, state, lostNow, [this, outcome, frame, live] {
                emit streamed(outcome, frame);
                if (live.read)
                    emit liveRegionsRead(live.outcome, live.table, frame);
            });
            if (!shutDown_)
                QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->pictureShown(); },
                                          Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CameraSession::noteOperation()
{
    const Operation now = operation();
    if (now == shown_)
        return;
    // Stored before the signal, so that a slot posting another request compares with the new
    // value.
    shown_ = now;
    emit operationChanged();
}
