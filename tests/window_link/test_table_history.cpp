// The table's history with a camera: a complete Read LUT is one undo step
// and leaves nothing unsaved; a failed or aborted read is no step; a flash
// leaves nothing unsaved unless it was aborted. And a captured frame saved
// from the window is the camera's own bytes.
#include "camera_rig.h"

#include "dialog_answer.h"
#include "lutview.h"
#include "tablehistory.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct WindowHistoryOnCamera : WindowOnCamera {
    QUndoStack* steps() { return window.history->stack(); }
    QTemporaryDir folder;

    // A table from a file, then changed by an erase: unsaved.
    void editLoadedTable()
    {
        const QString name = folder.filePath("balls.lut");
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const CamBytes table = tablePattern(3);
        file.write(reinterpret_cast<const char*>(table.data()), LUT_SIZE);
        file.close();
        DialogAnswer answer(name);
        window.loadLutClicked();
        window.ui.radioButton2->click();
        window.ui.pushButton_erase->click();
        ASSERT_TRUE(window.history->unsaved());
        ASSERT_EQ(window.windowTitle(), QString::fromUtf8("balls.lut* — LumeyeGUI"));
    }
};

TEST_F(WindowHistoryOnCamera, CompleteReadIsOneStepAndLeavesNothingUnsaved)
{
    startCamera(20, USB2DYN);
    editLoadedTable();
    const CamBytes edited = editorTable(window);
    const int stepsBefore = steps()->count();
    cam().setLut(tablePattern(1));

    window.ui.readLUT->click();
    ASSERT_EQ(window.ui.status->text(), "LUT Read Successfully");
    EXPECT_EQ(steps()->count(), stepsBefore + 1);
    EXPECT_EQ(steps()->undoText(), "Read LUT");
    EXPECT_FALSE(window.history->unsaved());
    // The table now comes from the camera, not from the file.
    EXPECT_EQ(window.windowTitle(), "LumeyeGUI");

    window.ui.pushButton_undo->click();
    EXPECT_EQ(editorTable(window), edited);
    EXPECT_TRUE(window.history->unsaved());
    window.ui.pushButton_redo->click();
    EXPECT_EQ(editorTable(window), tablePattern(1));
    EXPECT_FALSE(window.history->unsaved());
}

struct FailedRead {
    const char* name;
    bool cancel;           // the user aborts it, else the camera fails it
    CamSimOptions camera;  // how the camera behaves
};

void PrintTo(const FailedRead& c, std::ostream* out) { *out << c.name; }

CamSimOptions droppingCamera()
{
    CamSimOptions options;
    options.faults.dropWordAck = 100;
    return options;
}

struct ReadThatFails : WindowHistoryOnCamera, ::testing::WithParamInterface<FailedRead> {};

// The table does not change, so there is nothing to undo and the unsaved
// changes stay unsaved.
TEST_P(ReadThatFails, IsNoStep)
{
    startCamera(20, USB2DYN, GetParam().camera);
    editLoadedTable();
    const CamBytes edited = editorTable(window);
    const int stepsBefore = steps()->count();
    cam().setLut(tablePattern(1));

    std::unique_ptr<CancelWhenShown> canceller;
    if (GetParam().cancel)
        canceller.reset(new CancelWhenShown(window));
    window.readLutClicked();
    EXPECT_NE(window.ui.status->text(), "LUT Read Successfully");
    EXPECT_EQ(editorTable(window), edited);
    EXPECT_EQ(steps()->count(), stepsBefore);
    EXPECT_TRUE(window.history->unsaved());
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("balls.lut* — LumeyeGUI"));
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadThatFails,
                         ::testing::Values(FailedRead{"CameraStopsAnswering", false, droppingCamera()},
                                           FailedRead{"UserAborts", true, slowCamera()}),
                         [](const ::testing::TestParamInfo<FailedRead>& info) { return std::string(info.param.name); });

TEST_F(WindowHistoryOnCamera, FlashLeavesNothingUnsaved)
{
    startCamera(20, USB2DYN);
    editLoadedTable();
    window.ui.WriteLUT->click();
    ASSERT_EQ(window.ui.status->text(), "LUT Written Successfully");
    EXPECT_EQ(cam().lut(), editorTable(window));
    EXPECT_FALSE(window.history->unsaved());
    // Still the file's name: the table went to the camera, not elsewhere.
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("balls.lut — LumeyeGUI"));
}

TEST_F(WindowHistoryOnCamera, AbortedFlashLeavesTheChangesUnsaved)
{
    startCamera(20, USB2DYN, slowCamera());
    editLoadedTable();
    CancelWhenShown canceller(window);
    window.writeLutClicked();
    ASSERT_TRUE(canceller.cancelled);
    EXPECT_EQ(window.ui.status->text(), "LUT Write Aborted");
    EXPECT_TRUE(window.history->unsaved());
    EXPECT_TRUE(waitUntil([this] { return !cam().inLutMode(); }, 10000));
}

// Connected or not, the frame can be kept: the saved file holds the very
// bytes the camera sent.
TEST_F(WindowHistoryOnCamera, CapturedFrameSavesAsTheCameraSentIt)
{
    startCamera(20, USB2DYN);
    EXPECT_TRUE(window.ui.pushButton_loadImage->isEnabled());
    window.ui.pushButton_sample->click();
    window.timerTick();
    ASSERT_TRUE(window.ui.pushButton_saveImage->isEnabled());
    const QString name = folder.filePath("frame.raw");
    {
        DialogAnswer answer(name, "Camera frame (*.raw)");
        window.saveImageClicked();
    }
    EXPECT_EQ(window.ui.status->text(), "Image Saved Successfully: frame.raw");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const CamBytes sent = cam().lastFrame();
    EXPECT_EQ(saved, QByteArray(reinterpret_cast<const char*>(sent.data()), static_cast<int>(sent.size())));

    disconnectWindow(window);
    EXPECT_TRUE(window.ui.pushButton_saveImage->isEnabled());
    EXPECT_TRUE(window.ui.pushButton_loadImage->isEnabled());
}

}  // namespace
