// Clips: Record keeps every picture of the stream until it is turned off,
// then the recorded frames become the clip open and the window asks where
// to save them. A clip loaded or dropped opens the same way. While a clip
// is open the window shows the clip's frame, never the camera's pictures,
// so stepping through it is never undone by the next picture; the camera
// images, the overlay, the 3-D view, the read-outs and the class coverage
// follow the frame shown, and a drag or click trains on it. Sample Image,
// Stream, Record and a single frame loaded close the clip, asking first
// about a recording that was never saved.
#include "lumeyegui.h"

#include "clipcoverage.h"
#include "clipkeys.h"
#include "cliprecorder.h"
#include "framefile.h"
#include "lutmodel.h"
#include "openclip.h"
#include "shownpicture.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace {
// "1 frame", "42 frames", "1,000 frames".
QString framesText(int frames)
{
    return frames == 1 ? QStringLiteral("1 frame") : QStringLiteral("%1 frames").arg(QLocale(QLocale::English).toString(frames));
}
}  // namespace

// Once every receiver of the button's toggle has seen it, so that they all
// end in step.
void LumeyeGUI::switchOffLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, [button] { button->setChecked(false); });
}

void LumeyeGUI::setUpClip()
{
    clip = new OpenClip(ui.clipSlider, ui.clipFrame, this);
    recorder = new ClipRecorder(ui.recordState, this);
    clipCoverage = new ClipCoverage(ui.groupBox, this);
    clipKeys = new ClipKeys(this);
    connect(clip, &OpenClip::frameShown, this, &LumeyeGUI::showFrame);
    connect(clip, &OpenClip::openChanged, this, &LumeyeGUI::clipOpened);
    connect(clipCoverage, &ClipCoverage::frameWanted, clip, &OpenClip::show);
    connect(clipKeys, &ClipKeys::step, clip, &OpenClip::step);
    connect(clipKeys, &ClipKeys::first, clip, &OpenClip::showFirst);
    connect(clipKeys, &ClipKeys::last, clip, &OpenClip::showLast);
    connect(ui.pushButton_record, &QPushButton::toggled, this, &LumeyeGUI::recordSwitched);
    connect(ui.pushButton_sample, &QPushButton::toggled, this, &LumeyeGUI::sampleSwitched);
}

// The camera's pictures show only while no clip is open; the picture shown
// stays the clip's, which came from no camera just now.
void LumeyeGUI::cameraPicture(const QByteArray& frame)
{
    if (clip->isOpen()) {
        pictures->fromFile();
        return;
    }
    showFrame(frame);
}

void LumeyeGUI::clipOpened(bool open)
{
    clipKeys->setEnabled(open);
    if (open)
        pictures->fromFile();
    else
        clipCoverage->hide();
    showClassCoverage();
    chrome->contentChanged();
}

// Beside each class button its share of the frame shown and, with a clip
// open, its lowest and median share over the clip.
void LumeyeGUI::showClassCoverage()
{
    chrome->updateClassCounts(!clip->isOpen());
    if (clip->isOpen())
        clipCoverage->showSpread(clip->spread(tableModel().lutData()), clip->frameCount());
}

// Record switched on starts the stream if it is not running (closing a
// clip open, as Stream does); switched off, the recording ends.
void LumeyeGUI::recordSwitched(bool on)
{
    if (!on) {
        if (recorder->recording())
            endRecording(true);
        return;
    }
    if (!closeClip()) {
        switchOffLater(ui.pushButton_record);
        return;
    }
    if (!ui.pushButton_stream->isChecked())
        ui.pushButton_stream->setChecked(true);
    if (!ui.pushButton_stream->isChecked()) {
        switchOffLater(ui.pushButton_record);
        return;
    }
    recorder->start();
    ui.pushButton_loadImage->setEnabled(false);
    chrome->updateControlHints();
    ui.status->setText(QStringLiteral("Recording: every picture of the stream is kept until Record is turned off "
                                      "(at most %1)")
                           .arg(framesText(recorder->limit())));
}

// The recording stops the stream and becomes the clip open, at its first
// frame, whether or not it is then saved: nothing recorded is lost. Its
// frames are counted off this thread; once the clip shows, the save dialog
// asks (unless the window is closing, which asks itself); cancelled, the
// clip stays open unsaved, and Save Image… saves it later.
void LumeyeGUI::endRecording(bool askWhereToSave)
{
    const bool atLimit = recorder->full();
    const QByteArray frames = recorder->stop();
    ui.pushButton_loadImage->setEnabled(true);
    chrome->updateControlHints();
    ui.pushButton_stream->setChecked(false);
    if (frames.isEmpty()) {
        ui.status->setText(QStringLiteral("Recording stopped: no picture came"));
        return;
    }
    clip->open(frames, QString(), true, [this, atLimit, askWhereToSave] { recordingShown(atLimit, askWhereToSave); });
}

void LumeyeGUI::recordingShown(bool atLimit, bool askWhereToSave)
{
    const QString count = framesText(clip->frameCount());
    const QString limit = atLimit ? QStringLiteral("Recording stopped at its limit of %1 (%2 MB). ")
                                        .arg(count)
                                        .arg(double(clip->frames().size()) / 1e6, 0, 'f', 1)
                                  : QString();
    // Said while the dialog is open; a failed write replaces it with why.
    const QString asking = limit + QStringLiteral("Recorded %1: choose where to save the clip").arg(count);
    ui.status->setText(asking);
    if (!askWhereToSave)
        return;
    if (saveClipAs()) {
        ui.status->setText(limit + ui.status->text());
        return;
    }
    const QString kept =
        QStringLiteral("Recording kept open, not saved: %1 (Save Image… saves it as a clip)").arg(count);
    ui.status->setText(ui.status->text() == asking ? limit + kept : limit + ui.status->text() + ' ' + kept);
}

void LumeyeGUI::sampleSwitched(bool on)
{
    if (on && !closeClip())
        switchOffLater(ui.pushButton_sample);
}

void LumeyeGUI::takeFrames(const QByteArray& frames, const QString& fileName)
{
    if (!closeClip())
        return;
    pictures->fromFile();
    if (frames.size() == FRAME_SIZE) {
        showFrame(frames);
        ui.status->setText(QStringLiteral("Image Loaded Successfully"));
        return;
    }
    // The clip's frame is what the window shows now: the stream ends. The
    // clip shows once its frames are counted, off this thread.
    ui.pushButton_stream->setChecked(false);
    clip->open(frames, fileName, false, [this, fileName] {
        ui.status->setText(QStringLiteral("Clip Loaded Successfully: %1, %2")
                               .arg(QFileInfo(fileName).fileName(), framesText(clip->frameCount())));
    });
}

bool LumeyeGUI::closeClip()
{
    // A clip still being counted is the clip open: a recording among them
    // is asked about like any other.
    clip->settle();
    if (!clip->isOpen())
        return true;
    if (clip->unsaved()) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, windowTitle(),
            tr("The recorded clip of %1 has not been saved.\nSave it to a file before it is closed?")
                .arg(framesText(clip->frameCount())),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer != QMessageBox::Save && answer != QMessageBox::Discard)
            return false;
        if (answer == QMessageBox::Save && !saveClipAs())
            return false;
    }
    clip->close();
    return true;
}

bool LumeyeGUI::saveClipAs()
{
    const QString clipType = tr("Camera clip (*.%1)").arg(QLatin1String(CLIP_SUFFIX));
    const QString typed = QFileDialog::getSaveFileName(this, tr("Save Clip"), lastFolder(IMAGE_SAVE_FOLDER), clipType);
    if (typed.isEmpty())
        return false;
    const QString fileName = savingName(this, typed, QLatin1String(CLIP_SUFFIX), tr("Save Clip"));
    return !fileName.isEmpty() && writeClip(fileName);
}

bool LumeyeGUI::writeClip(const QString& fileName)
{
    QString why;
    const QString name = QFileInfo(fileName).fileName();
    if (!writeClipFile(fileName, clip->frames(), false, &why)) {
        ui.status->setText(QStringLiteral("Error Saving Clip: ") + name + ' ' + why);
        return false;
    }
    clip->markSaved(fileName);
    ui.status->setText(
        QStringLiteral("Clip Saved Successfully: %1, %2").arg(name, framesText(clip->frameCount())));
    if (QFileInfo(fileName).isFile())
        rememberFolder(IMAGE_SAVE_FOLDER, fileName);
    return true;
}
