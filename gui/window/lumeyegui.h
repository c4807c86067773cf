// The tool's main window: the form with every control, the current camera
// link and the 300 ms timer that drives streaming, single captures and the
// exchange of camera settings. Every user action is one of its slots; each
// reports its outcome in the status line.
#pragma once

#include "ui_lumeyegui.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>

#include <deque>
#include <functional>

class DataLink;
class TableHistory;
class QCloseEvent;
class QMouseEvent;
class QShowEvent;
class QTimer;
struct RegionTable;

class LumeyeGUI : public QWidget {
    Q_OBJECT
public:
    explicit LumeyeGUI(QWidget* parent = nullptr);
    ~LumeyeGUI() override;

    // Brings back what the last run left in the settings: the connection
    // type (its link is created as a change of the selection creates it),
    // the port (listed, so Connect is ready), the window's geometry and the
    // zoom. Connecting stays the user's action. Without a usable saved
    // geometry the window takes its first-start size. main calls it before
    // showing the window.
    void restoreLastRun();
    // Keys of the last run in the settings.
    static constexpr const char* CONNECTION_TYPE_KEY = "connection/type";
    static constexpr const char* PORT_KEY = "connection/port";
    static constexpr const char* LUT_SAVE_FOLDER = "folders/lutSave";
    static constexpr const char* LUT_LOAD_FOLDER = "folders/lutLoad";
    static constexpr const char* IMAGE_SAVE_FOLDER = "folders/imageSave";
    static constexpr const char* IMAGE_LOAD_FOLDER = "folders/imageLoad";
    static constexpr const char* GEOMETRY_KEY = "window/geometry";
    static constexpr const char* ZOOM_KEY = "window/zoom";
    static constexpr int MAX_REMEMBERED_PORT = 255;

    Ui::LumeyeGUIClass ui;
    DataLink* link;         // owned; null until a connection type is chosen
    QTimer* timer;          // child of the window, fires every 300 ms
    bool settingsChanged;   // a settings control changed since the last tick
    TableHistory* history;  // child of the window: undo, redo, unsaved changes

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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Marks the window as inside a link operation for one scope. The
    // progress dialogs of long operations process events, which can deliver
    // a timer tick while the link is still busy; timerTick stays out of the
    // link while the flag is set. Restores the previous state, so scopes
    // nest. When the outermost scope ends and the device turned out to be
    // gone, the window disconnects and says so.
    class LinkBusy {
    public:
        explicit LinkBusy(LumeyeGUI* window) : window_(window), previous_(window->linkBusy)
        {
            window_->linkBusy = true;
        }
        ~LinkBusy()
        {
            window_->linkBusy = previous_;
            if (!previous_)
                window_->noticeLostDevice();
        }
        LinkBusy(const LinkBusy&) = delete;
        LinkBusy& operator=(const LinkBusy&) = delete;

    private:
        LumeyeGUI* window_;
        bool previous_;
    };

    // Connection.
    void enableConnectedControls();
    void enableDisconnectedControls();
    void noticeLostDevice();
    // Capture.
    void captureStream();
    bool captureSample();
    void displayFrame();
    // Camera settings exchange of the timer tick.
    bool settingsPageActive() const;
    void writeSettings();
    void writeSettingsModel30();
    void readSettingsBack();

    // The table's history: one undo step per change, the file the table
    // came from or went to in the title, and the question before closing
    // over unsaved changes.
    void setUpHistory();
    void recordTableChange();
    // Runs an edit of the LUT view as one undo step of this name.
    void editTableAs(const QString& stepText, const std::function<void()>& edit);
    void redrawTable();
    void tableMatchesFile(const QString& fileName);
    void tableMatchesCamera(bool read);
    void showHistoryState();
    bool mayCloseTable();

    // What the window shows of its state: the connection lamp, the class
    // swatches and counts, the region table, the stream's frame rate and
    // the zoom of the camera images.
    void setUpDisplay();
    void showConnectionState();
    void updateClassCounts();
    void showRegionTable(const RegionTable& table);
    void clearRegionTable();
    void noteStreamFrame(bool captured);
    void clearStreamRate();
    void zoomChoiceChanged(int choice);
    void fitImageZoom();
    QSize contentMinimum();
    // Tooltips: what each control does and, while it is disabled, why.
    void setUpHints();
    void updateControlHints();
    // The last run, kept in the settings.
    void rememberConnectionType(int index);
    void rememberPort();
    void selectRememberedPort();
    QString lastFolder(const char* key) const;
    QString savingName(QString fileName, const QString& suffix, const QString& caption);
    void rememberFolder(const char* key, const QString& fileName);
    void placeForFirstStart();
    void fitFirstStartToContent();
    QSize sizeForContent();
    static bool onAScreen(const QRect& place);

    bool linkBusy = false;  // a slot is inside a link operation
    int connectedPort = 0;  // the port number Connect opened
    bool firstStart = false;  // no remembered geometry: size the window when it is first shown
    bool checkRestoredSize = false;  // a remembered geometry: check it against the content when first shown
    QString nextStepText;     // names the undo step of the table change under way; empty for a pick
    QString tableFile;        // the file the table last came from or went to

    QLabel* classCounts[8];  // beside the class buttons
    QElapsedTimer streamClock;
    std::deque<qint64> streamFrames;         // times (ns) of the stream's recent frames
    QHash<QWidget*, QString> controlPurpose;  // what each control does
};
