// Record against the emulated camera: it keeps every picture the stream
// delivers, in order, none missing, until it is turned off or reaches its
// bound; then the stream stops, the recording becomes the clip open and the
// save dialog writes it; a cancelled dialog keeps it open, unsaved, and
// Stream asks about it before closing it.
#include "camera_rig.h"

#include "camsim_scene.h"
#include "cliprecorder.h"
#include "dialog_answer.h"
#include "openclip.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const uint32_t SCENE_SEED = 7;

CamSimOptions sceneCamera()
{
    CamSimOptions options;
    options.seed = SCENE_SEED;
    return options;
}

QByteArray sceneFrame(int index)
{
    QByteArray frame(FRAME_SIZE, '\0');
    camsim_render_scene(index, SCENE_SEED, reinterpret_cast<uint8_t*>(frame.data()));
    return frame;
}

// The frames are pictures the emulator sent one after the other: its
// pictures first..first + n - 1 for some first picture.
void expectConsecutivePictures(const QByteArray& frames)
{
    const int count = frames.size() / FRAME_SIZE;
    ASSERT_GT(count, 0);
    int first = -1;
    for (int k = 0; k < 200 && first < 0; ++k)
        if (sceneFrame(k) == frames.left(FRAME_SIZE))
            first = k;
    ASSERT_GE(first, 0) << "the first frame is none of the emulator's pictures";
    for (int f = 1; f < count; ++f)
        EXPECT_TRUE(frames.mid(f * FRAME_SIZE, FRAME_SIZE) == sceneFrame(first + f))
            << "frame " << f << " is not the picture after frame " << f - 1;
}

QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray shownFrame(LumeyeGUI& window)
{
    return QByteArray(reinterpret_cast<const char*>(window.ui.lutView->frameData()), FRAME_SIZE);
}

struct WindowRecord : WindowOnCamera {
    QTemporaryDir folder;
    Ui::LumeyeGUIClass& ui = window.ui;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Record on: the stream starts with the next tick.
    void startRecording()
    {
        startCamera(20, USB2DYN, sceneCamera());
        ASSERT_TRUE(ui.pushButton_record->isEnabled());
        ui.pushButton_record->click();
        ASSERT_TRUE(window.recorder->recording());
        EXPECT_TRUE(ui.pushButton_stream->isChecked()) << "Record starts the stream";
        window.timerTick();
    }
    bool waitForFrames(int frames)
    {
        return waitForEvents([this, frames] { return window.recorder->frameCount() >= frames; });
    }
};

TEST_F(WindowRecord, KeepsThePicturesAndTheDialogWritesThem)
{
    startRecording();
    ASSERT_TRUE(waitForFrames(4));
    EXPECT_FALSE(ui.recordState->isHidden());
    EXPECT_TRUE(ui.recordState->text().startsWith("Recording: ")) << ui.recordState->text().toStdString();
    EXPECT_FALSE(ui.pushButton_loadImage->isEnabled()) << "no file opens over a recording";

    DialogAnswer answer(path("run"));
    ui.pushButton_record->click();
    // Shown once its frames are counted, off the GUI thread; the save
    // dialog then asks at once.
    ASSERT_TRUE(waitForEvents([this] { return window.clip->isOpen(); }));
    EXPECT_EQ(answer.fileTypes, QStringList{"Camera clip (*.clip)"});
    EXPECT_FALSE(ui.pushButton_stream->isChecked()) << "the recording ends the stream";
    EXPECT_TRUE(ui.recordState->isHidden());
    const QByteArray saved = readAll(path("run.clip"));
    ASSERT_GE(saved.size(), 4 * FRAME_SIZE);
    expectConsecutivePictures(saved);
    ASSERT_TRUE(window.clip->isOpen());
    EXPECT_FALSE(window.clip->unsaved());
    EXPECT_TRUE(window.clip->frames() == saved);
    EXPECT_EQ(window.clip->shownIndex(), 0);
    EXPECT_TRUE(shownFrame(window) == saved.left(FRAME_SIZE));
    EXPECT_EQ(ui.status->text(), QString("Clip Saved Successfully: run.clip, %1 frames").arg(saved.size() / FRAME_SIZE));
    EXPECT_TRUE(ui.pushButton_loadImage->isEnabled());

    // Pictures still on their way when the stream stopped do not replace
    // the clip's frame.
    ui.clipSlider->setValue(1);
    ASSERT_TRUE(waitForSession(window));
    tick(window);
    EXPECT_TRUE(shownFrame(window) == saved.mid(FRAME_SIZE, FRAME_SIZE));
}

// At its bound the recording ends by itself and says so; with the dialog
// cancelled it stays open, unsaved, to be saved later; Stream asks about
// it before closing it.
TEST_F(WindowRecord, StopsAtItsBoundAndACancelledSaveKeepsItOpen)
{
    window.recorder->setLimit(6);
    {
        DialogAnswer cancel{QString()};
        startRecording();
        ASSERT_TRUE(waitForEvents([this] { return !window.recorder->recording() && window.clip->isOpen(); }));
        EXPECT_FALSE(cancel.fileTypes.isEmpty()) << "the save dialog asked";
    }
    EXPECT_FALSE(ui.pushButton_record->isChecked());
    EXPECT_FALSE(ui.pushButton_stream->isChecked());
    ASSERT_TRUE(window.clip->isOpen());
    EXPECT_TRUE(window.clip->unsaved());
    ASSERT_EQ(window.clip->frameCount(), 6);
    expectConsecutivePictures(window.clip->frames());
    EXPECT_TRUE(ui.status->text().startsWith("Recording stopped at its limit of 6 frames"))
        << ui.status->text().toStdString();
    EXPECT_TRUE(ui.status->text().contains("Recording kept open, not saved: 6 frames"))
        << ui.status->text().toStdString();

    // Stream asks first; Cancel keeps the clip and the stream off.
    {
        DialogAnswer keep(QString(), QString(), QMessageBox::Cancel);
        ui.pushButton_stream->click();
        EXPECT_EQ(keep.questions.size(), 1);
        ASSERT_TRUE(waitForEvents([this] { return !ui.pushButton_stream->isChecked(); }));
    }
    EXPECT_TRUE(window.clip->isOpen());

    // Saved later through Save Image…, then Stream closes it without asking.
    const QByteArray frames = window.clip->frames();
    {
        DialogAnswer answer(path("later.clip"));
        window.saveImageClicked();
    }
    EXPECT_TRUE(readAll(path("later.clip")) == frames);
    EXPECT_FALSE(window.clip->unsaved());
    {
        DialogAnswer none(QString(), QString(), QMessageBox::Cancel);
        ui.pushButton_stream->click();
        EXPECT_TRUE(none.questions.isEmpty());
    }
    EXPECT_TRUE(ui.pushButton_stream->isChecked());
    EXPECT_FALSE(window.clip->isOpen());
    ui.pushButton_stream->click();
    ASSERT_TRUE(waitForSession(window));
}

// A recording that Discard answers goes; the stream's pictures show again.
TEST_F(WindowRecord, DiscardedRecordingCloses)
{
    window.recorder->setLimit(3);
    {
        DialogAnswer cancel{QString()};
        startRecording();
        ASSERT_TRUE(waitForEvents([this] { return !window.recorder->recording() && window.clip->isOpen(); }));
    }
    ASSERT_TRUE(window.clip->unsaved());
    {
        DialogAnswer discard(QString(), QString(), QMessageBox::Discard);
        ui.pushButton_sample->click();
        EXPECT_EQ(discard.questions.size(), 1);
    }
    EXPECT_FALSE(window.clip->isOpen());
    tick(window);
    EXPECT_FALSE(ui.pushButton_sample->isChecked());
    EXPECT_TRUE(shownFrame(window) == QByteArray(reinterpret_cast<const char*>(cam().lastFrame().data()), FRAME_SIZE));
}

}  // namespace
