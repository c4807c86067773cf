// The tool's main window: the form with every control, the camera and the
// 300 ms timer that drives streaming, single captures and the exchange of
// camera settings. Every user action is one of its slots; each reports its
// outcome in the status line.
//
// The slots are short: each hands its work to one of the window's helpers
// and shows the outcome.
//  - CameraSession (session): every operation on the camera, in a thread
//    of its own; a slot asks, and the outcome comes back to one of the
//    handlers below.
//  - TableDocument (table): the colour table's undo history, its files and
//    the window title.
//  - WindowChrome (chrome): what the window shows of its own state, the
//    operation under way with its Cancel, the tooltips and the last run.
//  - WindowMenuBar (menuBar): the menus and their keys, each entry doing
//    what its button does; RecentTables (recent): File › Recent.
//  - ShownPicture (pictures): the camera picture shown, held still while
//    the mouse is pressed over it, and how old it is.
//  - CameraTableState (cameraTable): whether the camera holds the table
//    being edited.
//  - ResultNote (resultNote): beside the camera's result, how its picture
//    relates to it, or the rate of live results.
//  - OpenClip (clip): the clip open, its frame shown and its coverage per
//    class; ClipRecorder (recorder): Record's pictures of the stream;
//    ClipCoverage: each class's lowest and median share over the clip;
//    ClipKeys: the keys that step through the clip.
#pragma once

#include "camerasession.h"
#include "camerasettings.h"
#include "teaching.h"
#include "filechoice.h"
#include "ui_lumeyegui.h"
#include "windowchrome.h"

#include <QWidget>

class CameraTableState;
class QAbstractButton;
class ClipCoverage;
class ClipKeys;
class ClipRecorder;
class DataLink;
class LutModel;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class RecentTables;
class OpenClip;
class ResultNote;
class ShownPicture;
class WindowMenuBar;
class QMouseEvent;
class QShowEvent;
class QTimer;
class TableDocument;
class TableHistory;

class LumeyeGUI : public QWidget {
    Q_OBJECT
public:
    explicit LumeyeGUI(QWidget* parent = nullptr);
    // Ends the camera session (the port is closed) before the widgets go.
    ~LumeyeGUI() override;

    // Brings back what the last run left in the settings: the connection
    // type (its link is created as a change of the selection creates it),
    // the port (listed, so Connect is ready), the window's geometry, the
    // zoom and the tab page. Connecting stays the user's action. Without a
    // usable saved geometry the window takes its first-start size, and
    // without a saved page it opens on the colour table, where training
    // happens. main calls it before showing the window.
    void restoreLastRun();
    // Keys of the last run in the settings.
    static constexpr const char* CONNECTION_TYPE_KEY = WindowChrome::CONNECTION_TYPE_KEY;
    static constexpr const char* PORT_KEY = WindowChrome::PORT_KEY;
    static constexpr const char* LUT_SAVE_FOLDER = ::LUT_SAVE_FOLDER;
    static constexpr const char* LUT_LOAD_FOLDER = ::LUT_LOAD_FOLDER;
    static constexpr const char* IMAGE_SAVE_FOLDER = ::IMAGE_SAVE_FOLDER;
    static constexpr const char* IMAGE_LOAD_FOLDER = ::IMAGE_LOAD_FOLDER;
    static constexpr const char* GEOMETRY_KEY = WindowChrome::GEOMETRY_KEY;
    static constexpr const char* ZOOM_KEY = WindowChrome::ZOOM_KEY;
    static constexpr const char* TAB_KEY = WindowChrome::TAB_KEY;
    static constexpr int MAX_REMEMBERED_PORT = WindowChrome::MAX_REMEMBERED_PORT;

    Ui::LumeyeGUIClass ui;
    // The session's current link, null until a connection type is chosen.
    // Only for looking at: the link is used by the session's thread alone,
    // never on the GUI thread.
    DataLink* link;
    QTimer* timer;          // child of the window, fires every 300 ms
    bool settingsChanged;   // a settings control changed since the last tick
    CameraSession* session;  // child of the window
    TableHistory* history;  // the table's undo history (the table document's)
    WindowMenuBar* menuBar;  // on the window's layout
    RecentTables* recent;    // File › Recent
    ShownPicture* pictures;  // the camera picture shown, held under the mouse
    CameraTableState* cameraTable;  // whether the camera holds this table
    ResultNote* resultNote;  // beside the result: its picture, the live rate
    OpenClip* clip;          // the clip open, if any, and its frame shown
    ClipRecorder* recorder;  // Record's pictures of the stream

public slots:
    // Connection.
    void connectClicked(bool checked);
    // Colour table editing.
    void colorRadioClicked(int id);
    // Connection.
    void portsFocused();
    void checkCameraLink();
    // Capture.
    void sampleImageClick();
    void streamImageClick();
    // Colour table editing.
    void updateLutImage();
    void toggleInterpolate(bool checked);
    void lutErase();
    void eraseColor();
    void exchangeColor();
    void camImageMouseReleased(QMouseEvent* event);
    void camImageMouseMoved(QMouseEvent* event);
    // Timer, capture and camera settings.
    void timerTick();
    void toggleAutoUpdate(bool checked);
    void camSettingChanged();
    // LUT flash and read-back.
    void writeLutClicked();
    void readLutClicked();
    // LUT files.
    void saveLutClicked();
    void loadLutClicked();
    // Processing results.
    void regionResults();
    void gridingResults();
    void GVGResults();
    // Camera settings and registers.
    void resetFactory();
    // Connection.
    void selectConnType(int index);
    // Registers.
    void writeReg();
    void readReg();
    // Camera frames and pictures to and from files.
    void saveImageClicked();
    void loadImageClicked();
    // LUT files: Save LUT As… always asks for the file.
    void saveLutAsClicked();
    // Camera settings: Lock Colours, and the settings as a register file.
    void lockColoursClicked();
    void saveCameraSettingsClicked();
    void loadCameraSettingsClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A .lut, .raw or .clip file dropped on the window, always taken as a copy.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The outcomes the camera session hands back, each the other half of a
    // slot above.
    void connectSession();
    void portsScanned(bool found, const QStringList& ports);
    void portOpened(const CameraOutcome& outcome, const QString& message, int refusal);
    void portClosed();
    void cameraChecked(const CameraOutcome& outcome, const QString& message);
    void connectionLost();
    void captured(const CameraOutcome& outcome, const QByteArray& frame);
    void streamed(const CameraOutcome& outcome, const QByteArray& frame);
    void liveRegionsRead(const CameraOutcome& outcome, const RegionTable& table, const QByteArray& frame);
    void lutWritten(const CameraOutcome& outcome, const QByteArray& sent);
    void lutRead(const CameraOutcome& outcome, const QByteArray& readTable);
    void regionsRead(const CameraOutcome& outcome, const RegionTable& table, const QString& message,
                     const QByteArray& picture);
    void gridRead(const CameraOutcome& outcome, const GridResult& grid, const QByteArray& picture);
    void gvgRead(const CameraOutcome& outcome, const GvgResult& gvg, const QByteArray& picture);
    void factoryReset(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written);
    void registerRead(const CameraOutcome& outcome, int value);
    void settingsRead(const CameraOutcome& outcome, const QByteArray& registers);
    void coloursLocked(const CameraOutcome& outcome, const QByteArray& registers, const std::vector<int>& unanswered);
    void settingsToSaveRead(const CameraOutcome& outcome, const QByteArray& registers);
    void settingsLoaded(const CameraOutcome& outcome, const std::vector<int>& unanswered, int written);

    // Connection.
    void enableConnectedControls();
    void enableDisconnectedControls();
    // Capture.
    void streamStep();
    void streamSwitched(bool on);
    // A frame from the camera, a file or a clip goes to the table model,
    // whose change redraws every view; displayFrame shows the frame as it
    // stands again.
    void showFrame(const QByteArray& frame);
    void displayFrame();
    void showCameraImage();
    // Live results: the stream reads the camera's regions after each picture.
    void liveResultsSwitched(bool on);
    void enableStreamControls(bool on);
    // The picture a result is drawn on: the one taken right after it when
    // there is one (it is shown as the newest picture too), else the
    // picture shown; and the note on it.
    QPixmap resultBase(const QByteArray& picture, QString* note);
    void showResult(const QPixmap& drawn, const QString& note);
    // Clips: Record, the clip open and its frames, and the camera's
    // pictures, which show only while no clip is open.
    void setUpClip();
    void cameraPicture(const QByteArray& frame);
    void recordSwitched(bool on);
    void endRecording(bool askWhereToSave);
    // The recording shows as the clip open: the status says so, and the
    // save dialog asks when wanted.
    void recordingShown(bool atLimit, bool askWhereToSave);
    void sampleSwitched(bool on);
    void clipOpened(bool open);
    void showClassCoverage();
    // Unchecks a checkable button whose switching on was refused, or whose
    // work ended by itself.
    static void switchOffLater(QAbstractButton* button);
    // One frame or a clip, read from a file or dropped: a frame closes the
    // clip open (asking first about an unsaved recording), a clip of
    // several frames takes its place.
    void takeFrames(const QByteArray& frames, const QString& fileName);
    // Closes the clip open; an unsaved recording is asked about first (save,
    // discard or keep it open). False when it stays open.
    bool closeClip();
    // Asks where to save the clip open and saves it there; false when it
    // was not saved (the dialog cancelled, or the write failed, which the
    // status line says).
    bool saveClipAs();
    bool writeClip(const QString& fileName);
    // Training a colour: rectangles dragged over the camera images, and
    // what is under the mouse.
    void setUpTraining();
    QByteArray framesTaught() const;
    void selectRectangle(const QRect& pixels, bool remove, bool exact);
    void editRectangle(const QRect& pixels, int colorClass, bool remove);
    void teachRectangle(const QRect& pixels, int colorClass);
    void previewDrag(const QRect& pixels, bool remove, bool exact);
    void showPreview(int colorClass, const TeachChange& change, const QString& text);
    void endPreview();
    // The tolerance of the class being edited.
    void showTolerance();
    void toleranceMoved(int tolerance);
    void settleTolerance();
    void noteWideClasses();
    void showPixelReadOut(const QPoint& pixel);
    void showCellReadOut(int cell);
    void endPixelReadOut();
    // The read-out of the pixel or cell under the mouse, as they are now.
    void refreshReadOut();
    // The menu bar, the class keys and the recent tables.
    void setUpMenu();
    // Camera settings.
    void setUpSettingsPage();
    bool settingsPageActive() const;
    CameraSettings settingsOfControls() const;
    void showSettings(const CameraSettings& settings);
    // Shows what the camera holds; those changes of the controls are not
    // written back.
    void showCameraSettings(const CameraSettings& settings);
    // A change of the user's that the next tick would write is written now,
    // ahead of an operation that reads the camera's settings.
    void writePendingSettings();
    // What the camera's automatic modes are known to be: from the last
    // read-back, or the settings the window wrote since.
    void noteCameraAutoModes(const CameraSettings& settings);
    // Every training edit (a drag, a click, a teach) calls this after its
    // status text: once per connection, while the camera is known to set its
    // exposure or white balance by itself, the status line adds that the
    // table may drift and names Lock Colours.
    void noteTrainingEdit();
    // Lock Colours, Save and Load Camera Settings, on and off with the
    // connection and the camera model.
    void enableSettingsCommands(bool connected);
    void writeSettingsFile(const QString& fileName, const CameraSettings& settings);

    // The table document's model: the table, the frame shown, the class
    // colours.
    LutModel& tableModel() const;

    TableDocument* table;
    WindowChrome* chrome;
    ClipCoverage* clipCoverage;
    ClipKeys* clipKeys;
    int connectedPort = 0;  // the port number Connect opened
    // Counts the changes of settings controls: a tick that asks for a
    // capture clears settingsChanged once the picture is in, unless a
    // control changed meanwhile.
    quint64 settingsGeneration = 0;
    quint64 sampleSettingsGeneration = 0;
    // Under the mouse, for the read-out: a camera pixel, or a cell of the
    // 3-D view; (-1, -1) and -1 for none.
    QPoint hoveredPixel{-1, -1};
    int hoveredCell = -1;
    // What a release or the tolerance slider would give, while one is
    // previewed; empty otherwise.
    QString previewText;
    QTimer* toleranceSettle = nullptr;
    // The model's frame the camera image shows; 0 before the first.
    quint64 shownFrameVersion = 0;
    // The camera's automatic exposure and white balance as last known, and
    // whether the drift hint was given since connecting.
    bool cameraAutoExposure = false;
    bool cameraAutoWhiteBal = false;
    bool driftHintGiven = false;
    // Save Camera Settings: the file waiting for the read-back. Load Camera
    // Settings: the pairs sent (a model-30 page is set from them).
    QString settingsFileToSave;
    std::vector<RegisterWrite> settingsFileLoaded;
    // The read-back that shows a loaded file keeps the load's status text.
    bool readBackKeepsStatus = false;
};
