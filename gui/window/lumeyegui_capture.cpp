// The timer tick, the engine of the window: it keeps the camera settings in
// step, captures while streaming and performs the single capture that the
// checked "Sample Image" button asks for. Captured frames land in the LUT
// view's frame and are shown in the camera image, the overlay and the table
// view.
#include "lumeyegui.h"

#include "datalink.h"

#include <QProgressDialog>

namespace {
const int SETTINGS_PAGE = 1;
const int PROGRESS_SHOW_MS = 100;
}  // namespace

// The two capture buttons act only through their checked state.
void LumeyeGUI::sampleImageClick() {}
void LumeyeGUI::streamImageClick() {}

void LumeyeGUI::timerTick()
{
    if (!link)
        return;
    // Another slot's progress dialog delivered this tick while that slot is
    // still inside the link: skip it; pending setting changes stay pending.
    if (linkBusy)
        return;
    LinkBusy busy(this);

    if (link->portOpen) {
        if (settingsChanged && ui.autoUpdateSettings->isChecked() && settingsPageActive())
            writeSettings();
        else if (settingsPageActive() && ui.autoUpdateSettings->isChecked() && link->camModel != CAM_MODEL_30)
            readSettingsBack();
    }
    if (ui.pushButton_stream->isChecked() && link->camModel == CAM_MODEL_20)
        captureStream();
    else
        clearStreamRate();
    if (ui.pushButton_sample->isChecked() && !captureSample())
        return;
    // Last: the read-back above moved controls and set the flag again.
    settingsChanged = false;
}

bool LumeyeGUI::settingsPageActive() const
{
    return ui.tabWidget->currentIndex() == SETTINGS_PAGE;
}

// A failed stream capture is silent: the frame as it stands is shown again.
// Only the frame rate beside the Stream button notes it.
void LumeyeGUI::captureStream()
{
    const bool captured = link->captureImage(ui.lutView->frameData(), nullptr);
    displayFrame();
    noteStreamFrame(captured);
}

bool LumeyeGUI::captureSample()
{
    QProgressDialog progress(QStringLiteral("Capturing Image..."), QString(), 0, 100, this);
    progress.setMinimumDuration(PROGRESS_SHOW_MS);
    progress.setWindowModality(Qt::WindowModal);
    if (!link->captureImage(ui.lutView->frameData(), &progress)) {
        ui.status->setText(QStringLiteral("Error Capturing the Image!"));
        ui.pushButton_sample->setChecked(false);
        return false;
    }
    displayFrame();
    progress.setValue(100);
    ui.pushButton_sample->setChecked(false);
    return true;
}

void LumeyeGUI::displayFrame()
{
    ui.lutView->renderLut();
    QImage image(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    ui.lutView->renderFrame(image);
    ui.originalImage->setPixmap(QPixmap::fromImage(image));
    updateLutImage();
    if (!ui.pushButton_saveImage->isEnabled()) {
        ui.pushButton_saveImage->setEnabled(true);
        updateControlHints();
    }
}
