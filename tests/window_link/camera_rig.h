// Shared pieces of the window tests: the camera emulator on COM3 of a
// private port folder, a fixture holding a window next to it, and helpers
// that drive the window as the user would.
#pragma once

#include "camsim.h"
#include "lumeyegui.h"
#include "ptyport.h"

#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

const int CAMERA_PORT = 3;

// Connection types, as the combo box lists them.
enum ConnectionType { USB2DYN = 0, RBC = 1, CM5 = 2, CM510 = 3, DIRECT = 4 };

// The emulator serving a pty linked as COM<port>; COM_PORT_DIR points at
// its folder while it lives.
class EmulatedCamera {
public:
    explicit EmulatedCamera(const CamSimOptions& options, int port = CAMERA_PORT);

    PtyPort pty;
    ComPortDirScope portDir;
    CamSim cam;
};

CamSimOptions cameraModel(int model);

// The longest a test waits for the window's camera session: an upper bound
// for a loaded machine, left as soon as the session is done.
const int SESSION_WAIT_MS = 30000;

// Processes the window's events until its camera session has nothing left
// to run or deliver (the stream aside); false when it never got there.
bool waitForSession(LumeyeGUI& window);
// Processes events until the condition holds; false when it never did.
bool waitForEvents(const std::function<bool()>& condition, int timeoutMs = SESSION_WAIT_MS);
// One timer tick, and its outcome.
void tick(LumeyeGUI& window);

// Makes the window create the link of this type (only a change of the
// selection does).
void chooseConnection(LumeyeGUI& window, int type);
// Chooses the type, scans the ports and clicks Connect, and waits for it.
void connectWindow(LumeyeGUI& window, int type);
// Clicks Connect again: disconnects, and waits for it.
void disconnectWindow(LumeyeGUI& window);

// How often a packet occurs in a byte stream.
int countPacket(const CamBytes& bytes, const CamBytes& packet);
extern const CamBytes CAPTURE_PACKET;  // 78 FF FF 64 02 17 82

// The picture a label shows (null when it shows none), and the LUT view's
// frame painted as the window paints it, both in one comparable format.
QImage shownImage(const QLabel* label);
QImage renderedFrame(const LUTView* view);

// A table with every class, different for each seed.
CamBytes tablePattern(unsigned seed);
// The table the window's editor holds.
CamBytes editorTable(LumeyeGUI& window);

// A camera that answers slowly enough for a LUT transfer's progress dialog
// to come up (the table takes about half a second).
CamSimOptions slowCamera();

// Presses the Cancel button beside the status line as soon as the window
// shows it.
class CancelWhenShown {
public:
    explicit CancelWhenShown(LumeyeGUI& window);
    QTimer timer;
    bool cancelled = false;
};

// Polls the condition (for what the emulator's thread does) until it holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// A window with its timer stopped (ticks are called directly) next to an
// emulated camera started by startCamera().
class WindowOnCamera : public ::testing::Test {
protected:
    WindowOnCamera() { window.timer->stop(); }

    void startCamera(int model, CamSimOptions options = CamSimOptions());
    void startCamera(int model, int type, CamSimOptions options = CamSimOptions())
    {
        startCamera(model, options);
        connectWindow(window, type);
    }
    CamSim& cam() { return camera->cam; }

    std::unique_ptr<EmulatedCamera> camera;
    LumeyeGUI window;
};
