// The camera as the camera session's thread sees it: it owns the link and
// runs each operation to its end, one at a time, and streams pictures back
// to back when asked. Each operation method returns how it ended and hands
// out its data; nothing here knows of threads or of the window. It is the
// only code of the window that calls the link and the serial module, whose
// one port per process it thereby has to itself.
//
// Every method runs on the worker's thread, except cancelThrough,
// setStreamWanted and stopAll, which any thread may call and which take
// effect at once: the link looks at them while it waits (linkprogress.h).
#pragma once

#include "camera_types.h"
#include "cameraoutcome.h"
#include "linkprogress.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

class DataLink;

// The camera's regions read right after a picture of the stream, while
// live results are on.
struct LiveRegions {
    bool read = false;  // a read was made: the picture came and live results are on
    CameraOutcome outcome;
    RegionTable table{};
};

class CameraWorker : public QObject, private LinkProgress {
public:
    // Told what happens beside the operations asked for; called on the
    // worker's thread.
    class Listener {
    public:
        virtual ~Listener() = default;
        // How far operation id has come, 0..100, where it can tell; each
        // change once.
        virtual void progressOf(quint64 id, int percent) = 0;
        // A picture of the stream, with the camera's regions read right
        // after it while live results are on. The next one comes after
        // pictureShown().
        virtual void pictureStreamed(const CameraOutcome& outcome, const QByteArray& frame, const LiveRegions& live,
                                     const CameraLinkState& state, bool lostNow) = 0;
    };

    explicit CameraWorker(Listener* listener);
    ~CameraWorker() override;

    // From any thread, at once.
    void cancelThrough(quint64 id) { cancelledThrough_ = id; }
    void setStreamWanted(bool on) { streamWanted_ = on; }
    // Live results: the stream reads the camera's regions after each picture.
    void setLiveResultsWanted(bool on) { liveWanted_ = on; }
    void stopAll() { stopping_ = true; }

    void adoptLink(DataLink* link);
    // Makes id the operation that follows: the one Cancel can stop.
    void begin(quint64 id) { current_ = id; }
    // The link's state now, and whether the operation just run found the
    // device gone (told once).
    CameraLinkState linkState() const;
    bool takeLostNow();

    // The operations. Each returns how it ended.
    CameraOutcome scanPorts(QStringList* ports);
    // Opens the port and identifies the camera; a cancelled connect leaves
    // the port closed. refusal: why the port did not open (port_refusal.h).
    CameraOutcome openPort(int port, QString* message, int* refusal);
    CameraOutcome closePort();
    CameraOutcome checkCamera(QString* message);
    CameraOutcome capture(QByteArray* frame);
    CameraOutcome writeLut(const QByteArray& table);
    CameraOutcome readLut(QByteArray* table);
    // message starts as messagePrefix; the link appends to it.
    CameraOutcome readRegions(const QByteArray& messagePrefix, RegionTable* table, QString* message);
    CameraOutcome readGrid(GridResult* grid);
    CameraOutcome readGvg(GvgResult* gvg);
    // A picture taken right after a result, so that the result is drawn on
    // what the camera saw, on a link where a capture takes under
    // QUICK_PICTURE_MS; elsewhere, or when the capture fails, none (empty).
    QByteArray pictureAfterResult();
    static const int QUICK_PICTURE_MS = 500;
    // Every pair, in order, even when one gets no answer; a stop ends the
    // writes before the next one. unanswered: the registers without an
    // answer; written: how many were sent.
    CameraOutcome resetFactory(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered, int* written);
    // A settings file's pairs, as the factory reset writes its file; the
    // progress shown counts the pairs.
    CameraOutcome loadSettings(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered, int* written);
    CameraOutcome readRegister(int address, int* value);
    CameraOutcome writeRegister(int address, int value);
    // The window's settings exchange: the results of the single writes are
    // not looked at.
    CameraOutcome writeSettings(const std::vector<RegisterWrite>& writes);
    // Register 0x02 <- 0, then registers 0x00..0x9F.
    CameraOutcome readSettings(QByteArray* registers);
    // Lock Colours (models other than 30): the read-back, then the settings
    // it found with automatic exposure and white balance off, in the
    // settings write sequence. Not ok when the read-back failed or a stop
    // came before the writes: nothing was written then. Once begun, the
    // writes all go out, so that no stop leaves the camera half locked.
    // registers: as read back; unanswered: the writes without an answer.
    CameraOutcome lockColours(QByteArray* registers, std::vector<int>* unanswered);
    // Looks at the port without touching what it received.
    CameraOutcome checkPresence();

    // Starts the stream's pictures if the stream is wanted and none is on
    // its way.
    void wakeStream();
    // The window has the stream's last picture: the next may come.
    void pictureShown();
    // Closes the port and drops the link: the last thing the worker does.
    void finishUp();

private:
    // This worker as the progress the link operations report to and take
    // their stops from (also its thread's hook while an operation runs).
    LinkProgress* progress() { return this; }
    void report(int percent) override;
    bool stopRequested() override;
    bool stopWanted() const;
    void forwardProgress(int percent);
    // Writes every pair in order, even when one gets no answer; a stop ends
    // the writes before the next one. percent: the progress after write i.
    void writeEach(const std::vector<RegisterWrite>& writes, std::vector<int>* unanswered, int* written,
                   int (*percent)(size_t i, size_t count, const RegisterWrite& write));

    // Prepares the operation under way, draining the line first where an
    // operation before it stopped part-way (not for the port's own
    // operations); false when it cannot run: no link, cancelled before it
    // began, or the device gone.
    bool start(bool showsProgress, bool drainFirst = true);
    bool drainLine();
    // How the operation ended: ok as the link said; cancelled when the link
    // saw a stop request and stopped short (the LUT transfers report a stop
    // as success, having ended cleanly: for them stopInsideOk); a vanished
    // device closes the port.
    CameraOutcome finish(bool ok, bool stopInsideOk = false);
    void streamStep();
    // How long a picture takes on the line as the port is set.
    double pictureMs() const;

    Listener* listener_;
    DataLink* link_ = nullptr;
    std::atomic<quint64> cancelledThrough_{0};
    std::atomic<bool> streamWanted_{false};
    std::atomic<bool> liveWanted_{false};
    std::atomic<bool> stopping_{false};

    // Worker thread only.
    quint64 current_ = 0;         // the operation under way
    bool inStream_ = false;       // a streamed picture is under way
    bool showsProgress_ = false;
    int lastReported_ = -1;
    bool stopSeen_ = false;       // the link asked and was told to stop
    bool stopHeld_ = false;       // the user's stop waits until the steps under way are done
    bool lineDirty_ = false;      // an operation stopped part-way: the camera may still be sending
    bool skipped_ = false;        // cancelled before it began
    bool lostSinceOpen_ = false;  // the device vanished since the port was last opened or closed
    bool lostNow_ = false;        // ... found by the operation just run
    bool streamQueued_ = false;
    bool pictureOnItsWay_ = false;  // a streamed picture the window has not yet had
    // The link's progress and stop requests reach this worker for the
    // length of one operation.
    std::optional<LinkProgressScope> hook_;
};
