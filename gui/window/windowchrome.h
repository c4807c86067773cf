// What the window shows of its own state and remembers of it, besides the
// camera's pictures and the status line:
//  - the connection lamp, the class swatches and coverage, the read-out
//    of what is under the mouse, the region list, the stream's frame rate and the zoom of the camera images
//    (windowchrome.cpp);
//  - the camera operation under way beside the status line, with its
//    progress and Cancel (Esc), and the controls that would start another
//    one kept off meanwhile (windowchrome_operation.cpp);
//  - the tooltips: what each control does and, while it is off, why
//    (windowchrome_hints.cpp);
//  - the last run kept in the settings: connection type, port, geometry,
//    zoom, tab page (windowchrome_lastrun.cpp).
#pragma once

#include "controlgate.h"
#include "lutmodel.h"
#include "ratemeter.h"
#include "ui_lumeyegui.h"

#include <QHash>
#include <QObject>

class CameraSession;
class QShowEvent;
class QTimer;
class QUndoStack;
struct RegionTable;

class WindowChrome : public QObject {
    Q_OBJECT
public:
    // Keys of the last run in the settings.
    static constexpr const char* CONNECTION_TYPE_KEY = "connection/type";
    static constexpr const char* PORT_KEY = "connection/port";
    static constexpr const char* GEOMETRY_KEY = "window/geometry";
    static constexpr const char* ZOOM_KEY = "window/zoom";
    static constexpr const char* TAB_KEY = "window/tab";
    static constexpr int MAX_REMEMBERED_PORT = 255;

    // model: the table model, whose class colours and coverage show beside
    // the class buttons and the region table.
    WindowChrome(QWidget* window, Ui::LumeyeGUIClass& ui, CameraSession* session, QUndoStack* undo,
                 const LutModel* model);

    // The controls that start a camera operation: every change of their
    // enabled state goes through here.
    ControlGate& gate() { return gate_; }

    void showConnectionState();
    // withCells: the table cells of each class too; without them (while a
    // clip is open, whose shares stand beside them) only the share of the
    // picture, the cells in the tooltip.
    void updateClassCounts(bool withCells = true);
    // What is under the mouse, in its line under the status line; empty
    // clears it.
    void showReadOut(const QString& text);
    void showRegionTable(const RegionTable& table);
    void clearRegionTable();
    // The regions found stay drawn over the camera image and the overlay
    // only as long as the picture they were found in shows.
    void clearRegionMarks();
    void fitRegionColumns();
    // A picture of the stream came (or failed to).
    void noteStreamFrame(bool captured);
    void clearStreamRate();
    void updateControlHints();

    // The last run: see LumeyeGUI::restoreLastRun.
    void restoreLastRun();
    // The port of a connection that opened, for the next run.
    void rememberPort();
    // After a scan: the remembered port, if the list has it.
    void selectRememberedPort();
    // The window's first showing, and its closing.
    void windowShown(const QShowEvent* event);
    void windowClosing();

    // Controls appeared or went (a clip's): Fit looks at the room again once
    // the layout has taken them in.
    void contentChanged();

    // Stops the user's camera operation; with none under way, the stream.
    void cancelOperation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpDisplay();
    void setUpOperationStrip();
    void setUpHints();
    void showOperation();
    QString busyReason() const;
    void zoomChoiceChanged(int choice);
    void fitImageZoom();
    bool trainingInView();
    QSize contentMinimum();
    void placeForFirstStart();
    void fitFirstStartToContent();
    QSize sizeForContent();

    QWidget* window_;
    Ui::LumeyeGUIClass& ui;
    CameraSession* session_;
    QUndoStack* undo_;
    const LutModel* model_;
    ControlGate gate_;
    QTimer* operationDelay_;  // shows the operation once it has run a moment
    QLabel* classCounts_[8];  // beside the class buttons
    QLabel* readOut_;         // under the status line
    RateMeter streamRate_;                     // the stream's frames
    QHash<QWidget*, QString> controlPurpose_;  // what each control does
    bool firstStart_ = false;  // no remembered geometry: size the window when it is first shown
    bool checkRestoredSize_ = false;  // a remembered geometry: check it against the content when first shown
    bool followingScreen_ = false;   // Fit follows the window from screen to screen
};
