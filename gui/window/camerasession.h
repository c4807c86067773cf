// The window's camera: the current link, the worker thread in which every
// operation on it runs, and what the window knows of it (whether the port
// is open, the camera model, which operation is under way).
//
// The GUI thread only asks and is told. Each request returns at once; its
// outcome arrives later as a signal on the GUI thread, in the order the
// requests were made. Nothing on the GUI thread waits on the port: the
// worker thread alone calls the link and the serial module. While the
// stream is on, the worker captures pictures back to back and runs what
// is asked in between them.
//
// Cancel stops the user's operation: a capture or a reply wait at once, a
// LUT transfer at its next block (cleanly, as the camera expects), the
// factory reset before its next register. Its signal then arrives with
// `cancelled` set, and the worker drains what the camera still sends
// before it starts the next operation.
#pragma once

#include "camera_types.h"
#include "cameraoutcome.h"
#include "cameraworker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class DataLink;
class QThread;

class CameraSession : public QObject, private CameraWorker::Listener {
    Q_OBJECT
public:
    // The user's operations, which the window shows while they run and
    // which Cancel stops, and the window's own exchanges between them.
    enum class Operation {
        None,
        Scanning,
        Connecting,
        Disconnecting,
        CheckingCamera,
        Capturing,
        WritingLut,
        ReadingLut,
        FindingRegions,
        Gridding,
        FindingGvg,
        ResettingFactory,
        ReadingRegister,
        WritingRegister,
        LockingColours,
        ReadingSettings,
        LoadingSettings,
        // Asked by the window's timer, never shown.
        ExchangingSettings,
        CheckingPresence,
    };

    explicit CameraSession(QObject* parent = nullptr);
    // Shuts down (see shutdown()).
    ~CameraSession() override;

    // The current link: made here for the connection type and then used
    // only by the worker thread. A read-only view for the GUI thread; null
    // for a type outside the list.
    DataLink* link() const { return link_; }
    // Replaces the link with a new one of that type (the old one is dropped
    // once the operations asked before are done). Only while disconnected.
    DataLink* setConnectionType(int index);

    // Requests. Each has the signal named beside it.
    void scanPorts();                                      // portsScanned
    void openPort(int port);                               // portOpened; identifies the camera too
    void closePort();                                      // portClosed
    void checkCamera();                                    // cameraChecked
    void capture();                                        // captured
    void writeLut(const QByteArray& table);                // lutWritten
    void readLut();                                        // lutRead
    // The three results come with a picture taken right after them where
    // the link is quick enough (CameraWorker::pictureAfterResult), else
    // with an empty one.
    void readRegions(const QByteArray& messagePrefix);     // regionsRead
    void readGrid();                                       // gridRead
    void readGvg();                                        // gvgRead
    void resetFactory(const std::vector<RegisterWrite>& writes);      // factoryReset
    void readRegister(int address);                                   // registerRead
    void writeRegister(int address, int value);                       // registerWritten
    // Lock Colours: the read-back, then the settings it found with the
    // automatic modes off (CameraWorker::lockColours).
    void lockColours();                                               // coloursLocked
    // The settings read back for a settings file.
    void readSettingsToSave();                                        // settingsToSaveRead
    // A settings file's pairs written as the factory reset writes its file.
    void loadSettings(const std::vector<RegisterWrite>& writes);      // settingsLoaded
    // The window's own exchanges.
    void writeSettings(const std::vector<RegisterWrite>& writes);     // settingsWritten
    void readSettings();                                              // settingsRead
    void checkPresence();                                             // connectionLost when gone
    // Pictures back to back while on and the port is open (streamed).
    void setStreaming(bool on);
    // While on, the stream reads the camera's regions after each picture
    // (liveRegionsRead, right after the picture's streamed).
    void setLiveResults(bool on);

    // Stops the user's operation and whatever was asked before it, now.
    void cancel();
    // Stops everything, closes the port and ends the worker thread. Waits
    // for the worker, which at most finishes the step it is in.
    void shutdown();

    // The user's operation that runs or waits first; None when there is none.
    Operation operation() const;
    // Anything runs or waits, the window's own exchanges too (not the stream).
    bool busy() const { return !pending_.empty(); }
    bool streaming() const { return streamWanted_ && state_.portOpen; }
    // As the worker last reported.
    bool portOpen() const { return state_.portOpen; }
    int cameraModel() const { return state_.camModel; }

signals:
    // operation() changed.
    void operationChanged();
    // How far the user's operation has come, 0..100, where it can tell.
    void progressChanged(int percent);

    void portsScanned(bool found, const QStringList& ports);
    // refusal: why the port did not open (port_refusal.h): another program
    // holds it, or it was left in exclusive mode.
    void portOpened(const CameraOutcome& outcome, const QString& message, int refusal);
    void portClosed();
    void cameraChecked(const CameraOutcome& outcome, const QString& message);
    void captured(const CameraOutcome& outcome, const QByteArray& frame);
    void streamed(const CameraOutcome& outcome, const QByteArray& frame);
    // The regions the camera found right after the picture of the stream
    // (frame, as streamed just before).
    void liveRegionsRead(const CameraOutcome& outcome, const RegionTable& table, const QByteArray& frame);
    void lutWritten(const CameraOutcome& outcome, const QByteArray& table);
    void lutRead(const CameraOutcome& outcome, const QByteArray& table);
    // picture: taken right after the result, or empty.
    void regionsRead(const CameraOutcome& outcome, const RegionTable& table, const QString& message,
                     const QByteArray& picture);
    void gridRead(const CameraOutcome& outcome, const GridResult& grid, const QByteArray& picture);
    void gvgRead(const CameraOutcome& outcome, const GvgResult& gvg, const QByteArray& picture);
    // unanswered: the registers whose write got no answer, in file order.
    void factoryReset(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written);
    void registerRead(const CameraOutcome& outcome, int value);
    void registerWritten(const CameraOutcome& outcome);
    void settingsWritten(const CameraOutcome& outcome);
    // registers: 0x00..0x9F as read back (valid when outcome.ok, which
    // also means the writes were sent); unanswered: the writes without an
    // answer, in order.
    void coloursLocked(const CameraOutcome& outcome, const QByteArray& registers, const std::vector<int>& unanswered);
    void settingsToSaveRead(const CameraOutcome& outcome, const QByteArray& registers);
    void settingsLoaded(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written);
    // registers: 0x00..0x9F, valid when outcome.ok.
    void settingsRead(const CameraOutcome& outcome, const QByteArray& registers);
    // The device vanished: the worker has closed the port. Comes once, after
    // the signal of the operation that found out.
    void connectionLost();

private:
    struct Request {
        quint64 id;
        Operation operation;
    };
    // Work for the worker thread: runs there and gives back what emits its
    // outcome on the GUI thread.
    using Work = std::function<std::function<void()>(CameraWorker&)>;

    // Queues work under a new request id.
    void post(Operation operation, Work work);
    // The end of request id on the GUI thread: the link's state, whether
    // the device was found gone just now, then the request's own signal.
    void complete(quint64 id, const CameraLinkState& state, bool lostNow, const std::function<void()>& emitResult);
    void noteOperation();

    // What the worker tells besides the requests' outcomes (on its thread:
    // each only passes it on to the GUI thread).
    void progressOf(quint64 id, int percent) override;
    void pictureStreamed(const CameraOutcome& outcome, const QByteArray& frame, const LiveRegions& live,
                         const CameraLinkState& state, bool lostNow) override;

    QThread* thread_;
    CameraWorker* worker_;
    DataLink* link_ = nullptr;
    quint64 lastId_ = 0;
    std::deque<Request> pending_;
    Operation shown_ = Operation::None;  // what operationChanged last announced
    CameraLinkState state_;
    bool streamWanted_ = false;
    bool shutDown_ = false;
};

// An operation of the user's, as opposed to the window's own exchanges.
bool isUserOperation(CameraSession::Operation operation);
