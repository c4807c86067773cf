// Flash LUT and Read LUT: the table moves between the editor and the
// camera, the status line tells how it went, a read redraws the views.
#include "camera_rig.h"

#include "datalink.h"
#include "lutview.h"

#include <QTimer>

namespace {

void setEditorTable(LumeyeGUI& window, const CamBytes& table)
{
    std::copy(table.begin(), table.end(), window.ui.lutView->lutData());
}

TEST_F(WindowOnCamera, ReadReplacesTheEditorTableAndRedraws)
{
    startCamera(30, CM5);
    const CamBytes table = tablePattern(2);
    cam().setLut(table);
    window.ui.overlayImage->clear();
    window.ui.readLUT->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "LUT Read Successfully");
    EXPECT_EQ(editorTable(window), table);
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
}

TEST_F(WindowOnCamera, CameraRefusingTheTransferModeGivesErrors)
{
    CamSimOptions options;
    options.faults.badLutModeAnswer = true;
    startCamera(20, options);
    connectWindow(window, USB2DYN);
    const CamBytes table = tablePattern(3);
    setEditorTable(window, table);

    window.writeLutClicked();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Error Writing LUT");
    window.ui.overlayImage->clear();
    window.readLutClicked();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Error Reading LUT");
    EXPECT_EQ(editorTable(window), table);
    // The views show the table as it stands, failure or not.
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
}

// A read that stops part-way must not cost the user the table being
// edited: it is byte for byte what it was, and the views are redrawn.
TEST_F(WindowOnCamera, FailedReadLeavesTheEditorTableAsItWas)
{
    CamSimOptions options;
    options.faults.dropWordAck = 100;
    startCamera(20, options);
    connectWindow(window, USB2DYN);
    cam().setLut(tablePattern(4));
    const CamBytes before = tablePattern(5);
    setEditorTable(window, before);
    window.ui.overlayImage->clear();

    window.readLutClicked();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Error Reading LUT");
    EXPECT_EQ(editorTable(window), before);
    EXPECT_FALSE(shownImage(window.ui.overlayImage).isNull());
}

TEST_F(WindowOnCamera, CameraHangingUpDuringAReadLeavesTheEditorTable)
{
    CamSimOptions options;
    options.faults.hangUpAfterBytes = 1000;  // a few blocks into the table
    startCamera(20, options);
    connectWindow(window, USB2DYN);
    cam().setLut(tablePattern(4));
    const CamBytes before = tablePattern(5);
    setEditorTable(window, before);

    window.readLutClicked();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(editorTable(window), before);
    // Whether the word wait ran out before the line went dead is a race.
    const QString status = window.ui.status->text();
    EXPECT_TRUE(status == "Error Reading LUT" || status == "Connection lost: COM3") << status.toStdString();
}

// The full flash is tested with the timer running (test_busy_guard.cpp).

TEST_F(WindowOnCamera, CancelledFlashIsReportedAsAborted)
{
    startCamera(20, USB2DYN, slowCamera());
    const CamBytes table = tablePattern(6);
    setEditorTable(window, table);
    CancelWhenShown canceller(window);
    window.writeLutClicked();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_TRUE(canceller.cancelled);
    EXPECT_EQ(window.ui.status->text(), "LUT Write Aborted");
    EXPECT_NE(cam().lut(), table);
    EXPECT_TRUE(waitUntil([this] { return !cam().inLutMode(); }, 10000));
}

TEST_F(WindowOnCamera, CancelledReadIsReportedAsAborted)
{
    startCamera(20, USB2DYN, slowCamera());
    cam().setLut(tablePattern(7));
    setEditorTable(window, tablePattern(8));
    CancelWhenShown canceller(window);
    window.readLutClicked();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_TRUE(canceller.cancelled);
    EXPECT_EQ(window.ui.status->text(), "LUT Read Aborted");
    EXPECT_EQ(editorTable(window), tablePattern(8));
    EXPECT_TRUE(waitUntil([this] { return !cam().inLutMode(); }, 10000));
}

}  // namespace
