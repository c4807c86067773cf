// Connection management: the connection type creates the link, the port
// list is filled by a scan, Connect opens the port and identifies the camera
// and switches the controls between the connected and disconnected states.
#include "lumeyegui.h"

#include "datalink.h"

namespace {
const int CHECK_MESSAGE_SIZE = 100;  // the longest camera check text is about 30
const int STREAMING_CONNECTION = 0;  // only "USB2Dynamixel" streams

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

void LumeyeGUI::selectConnType(int index)
{
    // The type can only change while disconnected, so the old link's port is
    // already closed.
    delete link;
    link = nullptr;
    ui.pushButton_stream->setChecked(false);
    ui.pushButton_stream->setEnabled(false);
    link = makeLink(index);
    ui.comboBox_port->setEnabled(link != nullptr);
}

void LumeyeGUI::portsFocused()
{
    if (link) {
        LinkBusy busy(this);
        QStringList ports;
        // A scan that finds nothing keeps the previous list.
        if (link->scanPorts(ports)) {
            ui.comboBox_port->clear();
            ui.comboBox_port->insertItems(ui.comboBox_port->count(), ports);
        }
    }
    ui.pushButton_connect->setEnabled(true);
}

void LumeyeGUI::connectClicked(bool checked)
{
    if (!link) {
        // Nothing to connect with: the button stays up.
        ui.pushButton_connect->setChecked(false);
        return;
    }
    LinkBusy busy(this);
    if (!checked) {
        link->closePort();
        ui.status->setText(QStringLiteral("Port Closed"));
        enableDisconnectedControls();
        return;
    }
    // An empty list or a text that is no number opens port 0; a port that
    // does not open is reported by the camera check.
    connectedPort = ui.comboBox_port->currentText().toInt(nullptr, 10);
    link->openPort(connectedPort);
    char message[CHECK_MESSAGE_SIZE] = "";
    link->checkCamera(message, sizeof message);
    ui.status->setText(QString::fromLatin1(message));
    if (link->portInUse())
        ui.status->setText(ui.status->text() +
                           QStringLiteral(" (port %1 is in use by another program)").arg(connectedPort));
    if (!link->portOpen) {
        // Nothing is connected: the camera controls stay off, as before.
        ui.pushButton_connect->setChecked(false);
        enableDisconnectedControls();
        return;
    }
    enableConnectedControls();
}

void LumeyeGUI::checkCameraLink()
{
    if (!link)
        return;
    LinkBusy busy(this);
    char message[CHECK_MESSAGE_SIZE] = "";
    link->checkCamera(message, sizeof message);
    ui.status->setText(QString::fromLatin1(message));
    showConnectionState();
}

void LumeyeGUI::enableConnectedControls()
{
    ui.comboBox_port->setEnabled(false);
    ui.comboBox_conntype->setEnabled(false);
    ui.pushButton_sample->setEnabled(true);
    ui.pushButton_stream->setEnabled(ui.comboBox_conntype->currentIndex() == STREAMING_CONNECTION);
    ui.buttonGriding->setEnabled(true);
    ui.buttonRegion->setEnabled(true);
    ui.buttonGVG->setEnabled(link->camModel == CAM_MODEL_30);
    ui.pushButton_checkcamera->setEnabled(true);
    ui.autoUpdateSettings->setEnabled(true);
    ui.groupBoxDirectRegAccess->setEnabled(true);
    ui.readLUT->setEnabled(true);
    ui.WriteLUT->setEnabled(true);
    showConnectionState();
}

void LumeyeGUI::enableDisconnectedControls()
{
    ui.comboBox_port->setEnabled(true);
    ui.comboBox_conntype->setEnabled(true);
    QWidget* const cameraControls[] = {ui.pushButton_sample, ui.pushButton_stream, ui.buttonGriding, ui.buttonRegion,
                                       ui.buttonGVG, ui.pushButton_checkcamera, ui.autoUpdateSettings,
                                       ui.groupBoxDirectRegAccess, ui.readLUT, ui.WriteLUT};
    for (QWidget* control : cameraControls)
        control->setEnabled(false);
    showConnectionState();
}

// The device vanished under an open port (cable pulled, adapter unplugged):
// every further operation would fail, so the window closes the port and
// goes back to the disconnected state, as a click on Connect would.
void LumeyeGUI::noticeLostDevice()
{
    if (!link || !link->portLost())
        return;
    link->closePort();
    ui.pushButton_connect->setChecked(false);
    enableDisconnectedControls();
    ui.status->setText(QStringLiteral("Connection lost: COM%1").arg(connectedPort));
}
