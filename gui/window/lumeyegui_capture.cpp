// The timer tick, the engine of the window: it keeps the camera settings in
// step, keeps the stream going and asks for the single capture that the
// checked "Sample Image" button wants. The link work runs in the camera
// session's thread; the tick only decides what to ask for. Captured frames
// go to the table model, whose change redraws the camera image, the overlay
// and the table view.
#include "lumeyegui.h"

#include "cliprecorder.h"
#include "lutmodel.h"
#include "openclip.h"
#include "resultnote.h"
#include "shownpicture.h"

namespace {
const int SETTINGS_PAGE = 1;
}  // namespace

// The two capture buttons act only through their checked state.
void LumeyeGUI::sampleImageClick() {}
void LumeyeGUI::streamImageClick() {}

void LumeyeGUI::timerTick()
{
    if (!link)
        return;
    // An operation still runs or waits, the user's or one a tick asked for:
    // ask for nothing more; pending setting changes stay pending.
    if (session->busy())
        return;

    bool asked = false;
    if (session->portOpen()) {
        if (settingsChanged && ui.autoUpdateSettings->isChecked() && settingsPageActive()) {
            const CameraSettings written = settingsOfControls();
            session->writeSettings(settingsWrites(written, session->cameraModel()));
            noteCameraAutoModes(written);
            asked = true;
        } else if (settingsPageActive() && ui.autoUpdateSettings->isChecked() &&
                   session->cameraModel() != CAM_MODEL_30) {
            session->readSettings();
            asked = true;
        }
    }
    streamStep();
    // A clip open is shown instead of the camera's pictures; Sample Image
    // closes it first (or is refused).
    if (ui.pushButton_sample->isChecked() && !clip->isOpen()) {
        // settingsChanged is cleared once the picture is in; a failed
        // capture leaves it set, so pending changes are written next time.
        session->capture();
        sampleSettingsGeneration = settingsGeneration;
        return;
    }
    // With nothing else to do, a look whether the camera is still there.
    if (!asked && session->portOpen() && !session->streaming())
        session->checkPresence();
    // Last: a read-back's changes of the controls are not written back.
    settingsChanged = false;
}

bool LumeyeGUI::settingsPageActive() const
{
    return ui.tabWidget->currentIndex() == SETTINGS_PAGE;
}

// Streaming runs in the session, picture after picture; the tick switches
// it on and off. With the port closed a capture would fail at once without
// a byte on the line, so the frame as it stands is shown again instead.
// While a clip is open the stream does not run: its pictures would not be
// shown.
void LumeyeGUI::streamStep()
{
    const bool wanted =
        ui.pushButton_stream->isChecked() && session->cameraModel() == CAM_MODEL_20 && !clip->isOpen();
    if (!wanted) {
        session->setStreaming(false);
        chrome->clearStreamRate();
        resultNote->endLive();
        return;
    }
    if (session->portOpen()) {
        session->setStreaming(true);
        return;
    }
    displayFrame();
    chrome->noteStreamFrame(false);
}

// A failed stream capture is silent: the frame as it stands is shown again.
// Only the frame rate beside the Stream button notes it. A picture the
// stream's end cut short is not shown. While the mouse holds the picture
// shown, a new one waits for the release.
void LumeyeGUI::streamed(const CameraOutcome& outcome, const QByteArray& frame)
{
    if (outcome.cancelled)
        return;
    // Record keeps every picture that came, held under the mouse or not; at
    // its bound it ends, as if turned off.
    if (outcome.ok && recorder->recording() && !recorder->add(frame))
        switchOffLater(ui.pushButton_record);
    if (outcome.ok)
        pictures->fromCamera(frame);
    else if (!pictures->holding())
        displayFrame();
    if (ui.pushButton_stream->isChecked())
        chrome->noteStreamFrame(outcome.ok);
}

// Switching the stream off stops it at once, the picture under way too, and
// ends a recording. Switching it on closes a clip open (asking first about
// an unsaved recording), so that its pictures show.
void LumeyeGUI::streamSwitched(bool on)
{
    if (on && !closeClip()) {
        switchOffLater(ui.pushButton_stream);
        return;
    }
    if (!on && recorder->recording())
        ui.pushButton_record->setChecked(false);
    if (!on)
        resultNote->endLive();
    if (!on && session->streaming()) {
        session->setStreaming(false);
        ui.status->setText(QStringLiteral("Stream stopped"));
    }
}

// The box acts while the stream runs; it is on and off with Stream.
void LumeyeGUI::liveResultsSwitched(bool on)
{
    session->setLiveResults(on);
    if (!on)
        resultNote->endLive();
}

// Record is on and off with Stream; a recording ends when the stream can
// no longer run.
void LumeyeGUI::enableStreamControls(bool on)
{
    ui.pushButton_stream->setEnabled(on);
    ui.liveResults->setEnabled(on);
    ui.pushButton_record->setEnabled(on);
    if (!on && recorder->recording())
        ui.pushButton_record->setChecked(false);
}

void LumeyeGUI::captured(const CameraOutcome& outcome, const QByteArray& frame)
{
    ui.pushButton_sample->setChecked(false);
    if (outcome.ok) {
        pictures->fromCamera(frame);
        if (settingsGeneration == sampleSettingsGeneration)
            settingsChanged = false;
    } else if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("Capture cancelled"));
    } else if (!outcome.lost) {
        ui.status->setText(QStringLiteral("Error Capturing the Image!"));
    }
}

// The camera's regions belong to the picture they were found in: another
// picture takes them off the big pictures (Live results bring the next
// picture's right after it).
void LumeyeGUI::showFrame(const QByteArray& frame)
{
    chrome->clearRegionMarks();
    tableModel().setFrame(reinterpret_cast<const unsigned char*>(frame.constData()));
}

void LumeyeGUI::displayFrame()
{
    tableModel().frameWritten();
}

// The camera image follows the model's frame; once it shows a frame, the
// frame can be saved.
void LumeyeGUI::showCameraImage()
{
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    tableModel().renderFrame(image);
    ui.originalImage->setPixmap(QPixmap::fromImage(image));
    if (!ui.pushButton_saveImage->isEnabled()) {
        ui.pushButton_saveImage->setEnabled(true);
        chrome->updateControlHints();
    }
}
