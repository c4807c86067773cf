// The tool's main window: the form with every control, the current camera
// link and the 300 ms timer that drives streaming, single captures and the
// exchange of camera settings. Every user action is one of its slots; each
// reports its outcome in the status line.
#pragma once

#include "ui_lumeyegui.h"

#include <QWidget>

class DataLink;
class QMouseEvent;
class QTimer;

class LumeyeGUI : public QWidget {
    Q_OBJECT
public:
    explicit LumeyeGUI(QWidget* parent = nullptr);
    ~LumeyeGUI() override;

    Ui::LumeyeGUIClass ui;
    DataLink* link;         // owned; null until a connection type is chosen
    QTimer* timer;          // child of the window, fires every 300 ms
    bool settingsChanged;   // a settings control changed since the last tick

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

    bool linkBusy = false;  // a slot is inside a link operation
    int connectedPort = 0;  // the port number Connect opened
};
