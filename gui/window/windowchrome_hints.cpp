// Tooltips: every control says what it does, and while it is disabled, why
// and what to do first. The reasons follow the window's state, so they are
// set again whenever the controls are switched.
#include "windowchrome.h"

#include "camerasession.h"

#include <QUndoStack>

void WindowChrome::setUpHints()
{
    const Ui::LumeyeGUIClass& u = ui;
    controlPurpose_ = {
        {u.comboBox_conntype, tr("How the camera is wired to this computer.")},
        {u.comboBox_port, tr("The serial port of the camera link. Opening the list looks for ports.")},
        {u.pushButton_connect, tr("Opens the port and identifies the camera; click again to close the port.")},
        {u.pushButton_checkcamera, tr("Asks the camera for its model again.")},
        {u.pushButton_sample, tr("Captures one image from the camera.")},
        {u.pushButton_stream, tr("Captures an image on every tick of the window's 300 ms timer while pressed.")},
        {u.pushButton_record, tr("Keeps every picture of the stream until turned off (at most 1,000 frames, "
                                 "19.2 MB), starting the stream if need be; then asks where to save them as a "
                                 "clip (.clip). The recording opens as a clip to step through, saved or not.")},
        {u.clipSlider, tr("Moves through the frames of the clip open.")},
        {u.liveResults, tr("While the stream runs, lets the camera find the colour regions after every "
                           "picture and draws them on that picture, as the camera sees the scene.")},
        {u.zoomCombo, tr("Enlarges the camera images, each camera pixel a square of whole screen pixels, also on "
                         "a display scaled to 125 % or 150 %. "
                         "Fit gives the camera image and the overlay the largest zoom at which they, "
                         "the class list and the region table show without scrolling.")},
        {u.buttonRegion, tr("Lets the camera find the colour regions in a new image; they are outlined "
                            "and listed below.")},
        {u.buttonGriding, tr("Lets the camera sort a new image into a coarse grid of colour cells.")},
        {u.buttonGVG, tr("Lets the camera find the edges (GVG) in a new image.")},
        {u.WriteLUT, tr("Writes the colour table into the camera.")},
        {u.readLUT, tr("Reads the camera's colour table into the editor.")},
        {u.pushButton_save, tr("Saves the colour table to a .lut file.")},
        {u.pushButton_load, tr("Loads the colour table from a .lut file.")},
        {u.pushButton_undo, tr("Takes back the last change of the colour table (Ctrl+Z).")},
        {u.pushButton_redo, tr("Brings back the change last taken back (Ctrl+Shift+Z or Ctrl+Y).")},
        {u.pushButton_saveImage, tr("Saves the camera image: the camera's raw frame (.raw), or the original, "
                                    "overlay or result image as PNG at the camera's 160 x 120 pixels. "
                                    "Choose which with the file type; with a clip open, also the whole clip (.clip).")},
        {u.pushButton_loadImage, tr("Loads a raw camera frame (.raw, 19200 bytes) as if just captured, so a "
                                    "table can be built without the camera, or a clip of frames (.clip) to step "
                                    "through and train on.")},
        {u.eraseLut, tr("Clears the whole colour table.")},
        {u.pushButton_erase, tr("Clears every cell of the selected colour class.")},
        {u.teachTolerance, tr("Widens (right) or narrows (left) what the drags taught the selected class: "
                              "the overlay shows what a value gives while the slider moves.")},
        {u.checkBox_interpolate, tr("A pick in the 3-D view also fills the cells on the way to the class's "
                                    "other cells.")},
        {u.pushButton_exchange, tr("Swaps the selected colour class with the class chosen below.")},
        {u.colorCombo, tr("The class to swap with.")},
        {u.autoUpdateSettings, tr("Keeps the camera and the settings below in step.")},
        {u.lockColours, tr("Keeps the camera's colours as they are now: reads the settings back and switches "
                           "Auto Exposure and Auto White Bal. off at the exposure and colour gains the camera "
                           "has settled on. Let the camera look at the scene for a few seconds first; switch "
                           "the two boxes back on to undo it.")},
        {u.saveCameraSettings, tr("Saves the camera's settings as a register file (pairs of hexadecimal "
                                  "numbers), beside the colour table trained under them.")},
        {u.loadCameraSettings, tr("Writes a register file into the camera: saved camera settings, or a factory "
                                  "register file such as camerareg15.txt.")},
        {u.exposureValue, tr("The exposure in the camera's own units; type a value or step it.")},
        {u.gainValue, tr("The gain; type a value or step it.")},
        {u.redGainValue, tr("The red gain; type a value or step it.")},
        {u.greenGainValue, tr("The green gain; type a value or step it.")},
        {u.blueGainValue, tr("The blue gain; type a value or step it.")},
        {u.contrastValue, tr("The contrast; type a value or step it.")},
        {u.brightnessValue, tr("The brightness; type a value or step it.")},
        {u.saturationValue, tr("The saturation; type a value or step it.")},
        {u.groupBoxImageSettings, tr("The camera's exposure, gain and image flips.")},
        {u.flipHoriz, tr("Mirrors the image left to right.")},
        {u.flipVert, tr("Turns the image upside down.")},
        {u.autoExposure, tr("Lets the camera set its exposure itself.")},
        {u.groupBoxColorBalance, tr("The camera's gains of the three colours.")},
        {u.autoWhiteBal, tr("Lets the camera balance its colours itself.")},
        {u.groupBoxPostProcessing, tr("The camera's contrast, brightness and saturation.")},
        {u.hue, tr("The hue of the image.")},
        {u.groupBoxDirectRegAccess, tr("Reads and writes the camera's registers one at a time.")},
        {u.resetDefault, tr("Writes the factory register set from camerareg15.txt to the camera.")},
        {u.readCamReg, tr("Reads the register at the address into Data.")},
        {u.writeCamReg, tr("Writes Data into the register at the address.")},
    };
    QRadioButton* const radios[8] = {u.radioButton0, u.radioButton1, u.radioButton2, u.radioButton3,
                                     u.radioButton4, u.radioButton5, u.radioButton6, u.radioButton7};
    controlPurpose_.insert(radios[0], tr("Edits the background: a click on the camera image or the 3-D view "
                                        "takes that colour out of its class, a drag the colours of a rectangle."));
    for (int k = 1; k < 8; ++k)
        controlPurpose_.insert(radios[k], tr("Edits Color %1: a drag over an object in the camera image or the "
                                            "overlay teaches it that object's colour (with Alt: every colour "
                                            "under the rectangle); a click adds one colour.")
                                             .arg(k));
    updateControlHints();
}

// A control disabled through its group box (a button of the register
// group) gives the group's reason.
void WindowChrome::updateControlHints()
{
    if (controlPurpose_.isEmpty())
        return;  // before set-up
    const bool connected = ui.pushButton_connect->isChecked();
    const QString chooseType = tr("Choose a connection type first.");
    const QString connectFirst =
        session_->link() ? tr("Connect to the camera first.") : tr("Choose a connection type and connect to the camera first.");
    const QString streamNeeds = tr("Streaming needs the USB2Dynamixel link and a model 2 camera.");
    const QString gvgNeeds = tr("GVG needs a model 3.0 camera.");
    const QString autoUpdateFirst = ui.autoUpdateSettings->isEnabled()
                                        ? tr("Switch on Auto Update Settings first.")
                                        : connectFirst + ' ' + tr("Then switch on Auto Update Settings.");
    const bool model30 = session_->link() && session_->cameraModel() == CAM_MODEL_30;

    QHash<QWidget*, QString> why;
    why[ui.comboBox_conntype] = tr("Disconnect to change the connection type.");
    why[ui.comboBox_port] = session_->link() ? tr("Disconnect to choose another port.") : chooseType;
    why[ui.pushButton_connect] =
        session_->link() ? tr("Open the Connection Port list first: it looks for the serial ports.") : chooseType;
    QWidget* const cameraControls[] = {ui.pushButton_checkcamera, ui.pushButton_sample,    ui.buttonRegion,
                                       ui.buttonGriding,          ui.WriteLUT,             ui.readLUT,
                                       ui.autoUpdateSettings,     ui.groupBoxDirectRegAccess, ui.saveCameraSettings,
                                       ui.loadCameraSettings};
    for (QWidget* control : cameraControls)
        why[control] = connectFirst;
    why[ui.pushButton_stream] = connected ? streamNeeds : connectFirst + ' ' + streamNeeds;
    why[ui.liveResults] = why[ui.pushButton_stream];
    why[ui.pushButton_record] = why[ui.pushButton_stream];
    why[ui.pushButton_loadImage] = tr("Turn Record off first: the recording becomes the clip open.");
    why[ui.buttonGVG] = connected ? gvgNeeds : connectFirst + ' ' + gvgNeeds;
    why[ui.lockColours] = connected && model30
                              ? tr("A model 3.0 camera cannot read its settings back, so Lock Colours cannot keep "
                                   "them: switch Auto Exposure and Auto White Bal. off by hand (Auto Update "
                                   "Settings on).")
                              : connectFirst;
    why[ui.groupBoxImageSettings] = autoUpdateFirst;
    why[ui.groupBoxColorBalance] = autoUpdateFirst;
    why[ui.groupBoxPostProcessing] =
        ui.autoUpdateSettings->isChecked() && model30
            ? tr("A model 3.0 camera has no contrast, brightness or saturation settings.")
            : autoUpdateFirst;
    why[ui.hue] = tr("The camera has no hue setting; the slider stays off.");
    why[ui.pushButton_undo] = tr("Nothing to undo: no change of the colour table is left to take back.");
    why[ui.pushButton_redo] = tr("Nothing to redo: only a change taken back with Undo can be brought back.");
    why[ui.pushButton_saveImage] = tr("Capture or load an image first.");
    const int colorClass = ui.lutView->currentClass;
    why[ui.teachTolerance] =
        colorClass == 0 ? tr("Background is not taught by drags: it holds the colours of no class.")
                        : tr("Color %1 has no examples yet: drag a rectangle over an object with Color %1 chosen "
                             "to teach it.")
                              .arg(colorClass);

    for (auto it = controlPurpose_.constBegin(); it != controlPurpose_.constEnd(); ++it) {
        QWidget* control = it.key();
        QString tip = it.value();
        if (!control->isEnabled()) {
            // The control itself, or the group that disabled it.
            QWidget* off = control;
            while (off && !off->testAttribute(Qt::WA_ForceDisabled))
                off = off->parentWidget();
            const QString reason = !off ? QString() : gate_.holdsOff(off) ? busyReason() : why.value(off);
            tip += '\n' + (reason.isEmpty() ? tr("Not available now.") : reason);
        } else if ((control == ui.pushButton_stream || control == ui.liveResults ||
                    control == ui.pushButton_record) &&
                   session_->link() &&
                   session_->cameraModel() != CAM_MODEL_20) {
            tip += '\n' + tr("This camera does not stream: ") + streamNeeds;
        } else if (control == ui.pushButton_undo) {
            tip += '\n' + tr("Undo: %1").arg(undo_->undoText());
        } else if (control == ui.pushButton_redo) {
            tip += '\n' + tr("Redo: %1").arg(undo_->redoText());
        }
        control->setToolTip(tip);
    }
}
