// The camera session's other half, in the session's own thread: it owns
// the link and runs each operation the session asks for, one at a time in
// the order asked, and while the stream is on it captures pictures back to
// back, running what was asked in between. It is the only code of the
// window that calls the link and the serial module, whose one port per
// process it thereby has to itself.
//
// Its operation methods run on the worker thread (the session queues them);
// cancelThrough, setStreamWanted and stopAll may be called from any thread.
#pragma once

#include "camerasession.h"
#include "linkprogress.h"

#include <QObject>

#include <atomic>
#include <optional>
#include <vector>

class CameraWorker : public QObject, private LinkProgress {
public:
    explicit CameraWorker(CameraSession* session);
    ~CameraWorker() override;

    // From the GUI thread, effective at once.
    void cancelThrough(quint64 id) { cancelledThrough_ = id; }
    void setStreamWanted(bool on) { streamWanted_ = on; }
    void stopAll() { stopping_ = true; }

    // On the worker thread.
    void adoptLink(DataLink* link);
    void scanPorts(quint64 id);
    void openPort(quint64 id, int port);
    void closePort(quint64 id);
    void checkCamera(quint64 id);
    void capture(quint64 id);
    void writeLut(quint64 id, const QByteArray& table);
    void readLut(quint64 id);
    void readRegions(quint64 id, const QByteArray& messagePrefix);
    void readGrid(quint64 id);
    void readGvg(quint64 id);
    void resetFactory(quint64 id, const std::vector<RegisterWrite>& writes);
    void readRegister(quint64 id, int address);
    void writeRegister(quint64 id, int address, int value);
    void writeSettings(quint64 id, const std::vector<RegisterWrite>& writes);
    void readSettings(quint64 id);
    void checkPresence(quint64 id);
    // Starts the stream's captures if it is wanted and not running.
    void wakeStream();
    // The window has the stream's last picture.
    void pictureShown();
    // Closes the port and drops the link: the last thing the worker does.
    void finishUp();

private:
    // Progress a link operation reports: forwarded for the operations
    // that show it, each change once.
    void report(int percent) override;
    void forwardProgress(int percent);
    // True when the operation under way is cancelled, the stream it belongs
    // to is switched off, or the window is closing; the worker notes that
    // the link saw it.
    bool stopRequested() override;
    bool stopWanted() const;

    // Makes id the operation under way; false when it cannot run: no link,
    // cancelled before it started, or the device gone.
    bool start(quint64 id, bool showsProgress);
    // How the operation ended: ok as the link said; cancelled when the link
    // saw a stop request and stopped short; a vanished device closes the
    // port. The LUT transfers report a stop as success (the transfer ended
    // cleanly), so for them stopInsideOk is set.
    CameraOutcome finish(bool ok, bool stopInsideOk = false);
    // Hands the outcome to the session on the GUI thread, then drains the
    // line when the operation stopped part-way.
    void deliver(quint64 id, const std::function<void(CameraSession*)>& emitResult);
    void streamStep();
    void drain();

    CameraSession* session_;
    DataLink* link_ = nullptr;
    std::atomic<quint64> cancelledThrough_{0};
    std::atomic<bool> streamWanted_{false};
    std::atomic<bool> stopping_{false};

    // Worker thread only.
    quint64 current_ = 0;        // the operation under way; 0 for a streamed picture
    bool inStream_ = false;      // a streamed picture is under way
    bool showsProgress_ = false;
    int lastReported_ = -1;
    bool stopSeen_ = false;      // the link asked and was told to stop
    bool skipped_ = false;       // cancelled before it began
    bool lostSinceOpen_ = false;  // the device vanished since the port was last opened or closed
    bool lostNow_ = false;        // ... and the session has not been told yet
    bool streamQueued_ = false;
    bool pictureOnItsWay_ = false;  // a streamed picture the window has not yet had
    // The link's progress and stop requests reach this worker for the
    // length of one operation.
    std::optional<LinkProgressScope> hook_;
};
