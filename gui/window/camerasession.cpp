#include "camerasession.h"

#include "cameraworker.h"
#include "datalink.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace {
// The worker at most finishes the step it is in once stopped: a reply's
// time-out (10 s for a picture on the slow links is the longest).
const unsigned long SHUTDOWN_WAIT_MS = 15000;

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

bool isUserOperation(CameraSession::Operation operation)
{
    return operation != CameraSession::Operation::None && operation != CameraSession::Operation::ExchangingSettings &&
           operation != CameraSession::Operation::CheckingPresence;
}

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
    link_ = makeLink(index);
    state_ = CameraLinkState();
    streamWanted_ = false;
    worker_->setStreamWanted(false);
    DataLink* link = link_;
    QMetaObject::invokeMethod(worker_, [worker = worker_, link] { worker->adoptLink(link); }, Qt::QueuedConnection);
    return link_;
}

quint64 CameraSession::post(Operation operation, std::function<void(CameraWorker*, quint64)> work)
{
    if (shutDown_)
        return 0;
    const quint64 id = ++lastId_;
    pending_.push_back({id, operation});
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, id, work] { work(worker, id); }, Qt::QueuedConnection);
    noteOperation();
    return id;
}

void CameraSession::scanPorts()
{
    post(Operation::Scanning, [](CameraWorker* w, quint64 id) { w->scanPorts(id); });
}

void CameraSession::openPort(int port)
{
    post(Operation::Connecting, [port](CameraWorker* w, quint64 id) { w->openPort(id, port); });
}

void CameraSession::closePort()
{
    if (shutDown_)
        return;
    streamWanted_ = false;
    worker_->setStreamWanted(false);
    post(Operation::Disconnecting, [](CameraWorker* w, quint64 id) { w->closePort(id); });
}

void CameraSession::checkCamera()
{
    post(Operation::CheckingCamera, [](CameraWorker* w, quint64 id) { w->checkCamera(id); });
}

void CameraSession::capture()
{
    post(Operation::Capturing, [](CameraWorker* w, quint64 id) { w->capture(id); });
}

void CameraSession::writeLut(const QByteArray& table)
{
    post(Operation::WritingLut, [table](CameraWorker* w, quint64 id) { w->writeLut(id, table); });
}

void CameraSession::readLut()
{
    post(Operation::ReadingLut, [](CameraWorker* w, quint64 id) { w->readLut(id); });
}

void CameraSession::readRegions(const QByteArray& messagePrefix)
{
    post(Operation::FindingRegions,
         [messagePrefix](CameraWorker* w, quint64 id) { w->readRegions(id, messagePrefix); });
}

void CameraSession::readGrid()
{
    post(Operation::Gridding, [](CameraWorker* w, quint64 id) { w->readGrid(id); });
}

void CameraSession::readGvg()
{
    post(Operation::FindingGvg, [](CameraWorker* w, quint64 id) { w->readGvg(id); });
}

void CameraSession::resetFactory(const std::vector<RegisterWrite>& writes)
{
    post(Operation::ResettingFactory, [writes](CameraWorker* w, quint64 id) { w->resetFactory(id, writes); });
}

void CameraSession::readRegister(int address)
{
    post(Operation::ReadingRegister, [address](CameraWorker* w, quint64 id) { w->readRegister(id, address); });
}

void CameraSession::writeRegister(int address, int value)
{
    post(Operation::WritingRegister,
         [address, value](CameraWorker* w, quint64 id) { w->writeRegister(id, address, value); });
}

void CameraSession::writeSettings(const std::vector<RegisterWrite>& writes)
{
    post(Operation::ExchangingSettings, [writes](CameraWorker* w, quint64 id) { w->writeSettings(id, writes); });
}

void CameraSession::readSettings()
{
    post(Operation::ExchangingSettings, [](CameraWorker* w, quint64 id) { w->readSettings(id); });
}

void CameraSession::checkPresence()
{
    post(Operation::CheckingPresence, [](CameraWorker* w, quint64 id) { w->checkPresence(id); });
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

void CameraSession::cancel()
{
    if (!shutDown_)
        worker_->cancelThrough(lastId_);
}

void CameraSession::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    worker_->setStreamWanted(false);
    worker_->stopAll();
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->finishUp(); }, Qt::QueuedConnection);
    thread_->quit();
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
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [id](const Request& r) { return r.id == id; }),
                   pending_.end());
    state_ = state;
    if (!state_.portOpen)
        streamWanted_ = false;
    emitResult();
    if (lostNow)
        emit connectionLost();
    noteOperation();
}

void CameraSession::pictureShown()
{
    if (!shutDown_)
        QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->pictureShown(); }, Qt::QueuedConnection);
}

void CameraSession::progressOf(quint64 id, int percent)
{
    for (const Request& request : pending_) {
        if (!isUserOperation(request.operation))
            continue;
        if (request.id == id)
            emit progressChanged(percent);
        return;
    }
}

void CameraSession::noteOperation()
{
    const Operation now = operation();
    if (now == shown_)
        return;
    shown_ = now;
    emit operationChanged();
}
