// Connection management: the connection type creates the link, the port
// list is filled by a scan, Connect opens the port and identifies the camera
// and switches the controls between the connected and disconnected states.
// The scan, the opening and the check run in the camera session's thread;
// their outcomes come back to the handlers below.
#include "lumeyegui.h"

#include "cameratablestate.h"
#include "datalink.h"
#include "port_refusal.h"

namespace {
const int STREAMING_CONNECTION = 0;  // only "USB2Dynamixel" streams
}  // namespace

void LumeyeGUI::selectConnType(int index)
{
    // The type can only change while disconnected, so the old link's port is
    // already closed.
    link = session->setConnectionType(index);
    ui.pushButton_stream->setChecked(false);
    enableStreamControls(false);
    chrome->gate().setEnabled(ui.comboBox_port, link != nullptr);
}

// Connect is enabled at once; the list fills when the scan is done, and
// a list being opened opens then, with every port found.
void LumeyeGUI::portsFocused()
{
    if (link) {
        session->scanPorts();
        ui.comboBox_port->awaitRefill();
    }
    chrome->gate().setEnabled(ui.pushButton_connect, true);
}

// A scan that finds nothing keeps the previous list.
void LumeyeGUI::portsScanned(bool found, const QStringList& ports)
{
    if (found) {
        ui.comboBox_port->clear();
        ui.comboBox_port->insertItems(ui.comboBox_port->count(), ports);
    }
    chrome->selectRememberedPort();
    chrome->updateControlHints();
    ui.comboBox_port->refillDone();
}

void LumeyeGUI::connectClicked(bool checked)
{
    if (!link) {
        // Nothing to connect with: the button stays up.
        ui.pushButton_connect->setChecked(false);
        return;
    }
    if (!checked) {
        session->closePort();
        return;
    }
    // An empty list or a text that is no number opens port 0; a port that
    // does not open is reported by the camera check.
    connectedPort = ui.comboBox_port->currentText().toInt(nullptr, 10);
    session->openPort(connectedPort);
}

void LumeyeGUI::portOpened(const CameraOutcome& outcome, const QString& message, int refusal)
{
    ui.status->setText(outcome.cancelled ? QStringLiteral("Connect cancelled") : message);
    if (refusal)
        ui.status->setText(ui.status->text() + QStringLiteral(" (%1)").arg(QString::fromStdString(
                                                                    portRefusalText(refusal, connectedPort))));
    if (!outcome.ok) {
        // Nothing is connected: the camera controls stay off, as before.
        ui.pushButton_connect->setChecked(false);
        enableDisconnectedControls();
        return;
    }
    chrome->rememberPort();
    cameraTable->forget();
    // Nothing is known yet of this camera's automatic modes.
    noteCameraAutoModes(CameraSettings());
    driftHintGiven = false;
    enableConnectedControls();
}

void LumeyeGUI::portClosed()
{
    ui.status->setText(QStringLiteral("Port Closed"));
    enableDisconnectedControls();
}

void LumeyeGUI::checkCameraLink()
{
    if (link)
        session->checkCamera();
}

void LumeyeGUI::cameraChecked(const CameraOutcome& outcome, const QString& message)
{
    if (outcome.cancelled)
        ui.status->setText(QStringLiteral("Check Camera cancelled"));
    else if (!outcome.lost)
        ui.status->setText(message);
    // The check may have found another model, with or without a read-back.
    enableSettingsCommands(ui.pushButton_connect->isChecked() && session->portOpen());
    chrome->showConnectionState();
}

void LumeyeGUI::enableConnectedControls()
{
    chrome->gate().setEnabled(ui.comboBox_port, false);
    chrome->gate().setEnabled(ui.comboBox_conntype, false);
    chrome->gate().setEnabled(ui.pushButton_sample, true);
    enableStreamControls(ui.comboBox_conntype->currentIndex() == STREAMING_CONNECTION);
    chrome->gate().setEnabled(ui.buttonGriding, true);
    chrome->gate().setEnabled(ui.buttonRegion, true);
    chrome->gate().setEnabled(ui.buttonGVG, session->cameraModel() == CAM_MODEL_30);
    chrome->gate().setEnabled(ui.pushButton_checkcamera, true);
    ui.autoUpdateSettings->setEnabled(true);
    chrome->gate().setEnabled(ui.groupBoxDirectRegAccess, true);
    chrome->gate().setEnabled(ui.readLUT, true);
    chrome->gate().setEnabled(ui.WriteLUT, true);
    enableSettingsCommands(true);
    chrome->showConnectionState();
}

void LumeyeGUI::enableDisconnectedControls()
{
    chrome->gate().setEnabled(ui.comboBox_port, true);
    chrome->gate().setEnabled(ui.comboBox_conntype, true);
    QWidget* const cameraControls[] = {ui.pushButton_sample, ui.pushButton_stream, ui.buttonGriding, ui.buttonRegion,
                                       ui.buttonGVG, ui.pushButton_checkcamera, ui.autoUpdateSettings,
                                       ui.groupBoxDirectRegAccess, ui.readLUT, ui.WriteLUT};
    for (QWidget* control : cameraControls)
        chrome->gate().setEnabled(control, false);
    ui.liveResults->setEnabled(false);
    enableSettingsCommands(false);
    // Another camera may be behind the port next time.
    cameraTable->forget();
    chrome->showConnectionState();
}

// The device vanished under an open port (cable pulled, adapter unplugged),
// found by an operation or by the idle look of the timer: the session has
// closed the port, and the window goes back to the disconnected state, as
// a click on Connect would take it.
void LumeyeGUI::connectionLost()
{
    ui.pushButton_connect->setChecked(false);
    enableDisconnectedControls();
    ui.status->setText(QStringLiteral("Connection lost: COM%1").arg(connectedPort));
}
