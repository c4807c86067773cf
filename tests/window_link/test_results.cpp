// Region, Gridding and GVG: the camera's results drawn over the last frame
// in resultImage, and the status texts. The camera is a scripted peer here,
// so each result byte is exactly what the test says.
#include "camera_rig.h"

#include "lutview.h"
#include "pty_peer.h"

#include <cstring>

namespace {

Bytes statusPacket(uint8_t status, const Bytes& data)
{
    Bytes packet = {0xFF, 0xFF, 0x64, uint8_t(data.size() + 2), status};
    for (uint8_t byte : data)
        packet.push_back(byte);
    unsigned sum = 0;
    for (size_t i = 2; i < packet.size(); ++i)
        sum += packet[i];
    packet.push_back(uint8_t(~sum));
    return packet;
}

// Camera check (model 20), the result trigger, one ready poll, then the
// 16-byte blocks of the result, each asked for with an 8-byte packet.
std::vector<PeerStep> resultScript(const Bytes& result)
{
    std::vector<PeerStep> steps = {
        {9, 0, statusPacket(20, {0x42}), false},
        {7, 0, {}, false},
        {6, 0, hexBytes("FF FF 64 02 00 99"), false},
    };
    for (size_t at = 0; at < result.size(); at += 16)
        steps.push_back({8, 0, statusPacket(0, Bytes(result.begin() + long(at), result.begin() + long(at) + 16)), false});
    return steps;
}

class WindowResults : public ::testing::Test {
protected:
    WindowResults()
    {
        window.timer->stop();
        // A plain grey frame, so that every drawn colour stands out.
        std::memset(window.ui.lutView->frameData(), 0x88, FRAME_SIZE);
        base = renderedFrame(window.ui.lutView);
    }

    void connectTo(const Bytes& result)
    {
        peer.start(resultScript(result));
        connectWindow(window, USB2DYN);
        ASSERT_EQ(window.ui.status->text(), "Check Camera: Lumeye2 Found");
    }

    QRgb classRgb(int colorClass) { return window.ui.lutView->classColor(colorClass).rgb(); }
    QRgb shown(int x, int y) { return shownImage(window.ui.resultImage).pixel(x, y); }
    bool unchanged(int x, int y) { return shown(x, y) == base.pixel(x, y); }

    PtyPeer peer{CAMERA_PORT};
    LumeyeGUI window;
    QImage base;
};

Bytes regionRecord(uint8_t tag, uint8_t color, uint8_t minX, uint8_t minY, uint8_t maxX, uint8_t maxY)
{
    Bytes record(16, 0);
    record[0] = tag;
    record[1] = color;
    record[2] = 0x2C;  // 300 pixels
    record[3] = 0x01;
    record[12] = maxX;
    record[13] = minX;
    record[14] = maxY;
    record[15] = minY;
    return record;
}

TEST_F(WindowResults, RegionsAreOutlinedInTheirClassColour)
{
    Bytes memory;  // records 1 to 15, as the link reads them
    memory = regionRecord(1, 2, 10, 20, 30, 40);
    Bytes second = regionRecord(2, 1, 100, 50, 120, 60);
    memory.insert(memory.end(), second.begin(), second.end());
    memory.resize(15 * 16, 0);  // the rest hold no region
    connectTo(memory);

    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));
    const QString status = window.ui.status->text();
    EXPECT_TRUE(status.startsWith("msg:")) << status.toStdString();
    EXPECT_TRUE(status.contains("f:1,c:2,n:300,(10,20)-(30,40)")) << status.toStdString();
    EXPECT_TRUE(status.contains("f:2,c:1,n:300,(100,50)-(120,60)")) << status.toStdString();

    // Edges from the minimum to the maximum less one, inclusive.
    const QRgb red = classRgb(2);
    ASSERT_NE(red, base.pixel(10, 20));
    EXPECT_EQ(shown(10, 30), red);
    EXPECT_EQ(shown(29, 30), red);
    EXPECT_EQ(shown(20, 20), red);
    EXPECT_EQ(shown(20, 39), red);
    EXPECT_TRUE(unchanged(9, 30));
    EXPECT_TRUE(unchanged(30, 30));
    EXPECT_TRUE(unchanged(20, 40));
    EXPECT_TRUE(unchanged(20, 30));  // no fill
    EXPECT_EQ(shown(100, 55), classRgb(1));
    EXPECT_EQ(shown(119, 59), classRgb(1));
}

// Besides the status text, the regions found are listed under the image.
TEST_F(WindowResults, RegionsAreListedUnderTheImage)
{
    Bytes memory = regionRecord(1, 2, 10, 20, 30, 40);
    const Bytes second = regionRecord(2, 1, 100, 50, 120, 60);
    memory.insert(memory.end(), second.begin(), second.end());
    memory.resize(15 * 16, 0);
    connectTo(memory);

    window.ui.buttonRegion->click();
    ASSERT_TRUE(waitForSession(window));
    const QTableWidget* table = window.ui.regionTable;
    ASSERT_EQ(table->rowCount(), 2);
    const char* const expected[2][4] = {{"Color 2", "300", "(10,20)-(30,40)", "20,30"},
                                        {"Color 1", "300", "(100,50)-(120,60)", "110,55"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(table->item(row, column)->text(), expected[row][column]) << row << "," << column;
    EXPECT_TRUE(window.ui.status->text().contains("f:2,c:1,n:300,(100,50)-(120,60)"));

    // Drawn over the camera image and the overlay: each box in its class
    // colour, both corners its own pixels.
    for (PixelImageView* view : {static_cast<PixelImageView*>(window.ui.originalImage), window.ui.overlayImage}) {
        ASSERT_EQ(view->marks().size(), 2);
        EXPECT_EQ(view->marks()[0].pixels, QRect(QPoint(10, 20), QPoint(29, 39)));
        EXPECT_EQ(view->marks()[0].color, QColor(Qt::red));
        EXPECT_EQ(view->marks()[1].pixels, QRect(QPoint(100, 50), QPoint(119, 59)));
        EXPECT_EQ(view->marks()[1].color, QColor(Qt::cyan));
    }
}

// The table describes the picture shown: a grid replaces it, a failed read
// keeps it.
TEST_F(WindowResults, RegionListFollowsThePictureShown)
{
    Bytes grid(768, 0);
    grid[32 * 2 + 3] = 0xF1;
    connectTo(grid);
    window.ui.regionTable->setRowCount(1);
    window.ui.buttonGriding->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.regionTable->rowCount(), 0);
    EXPECT_TRUE(window.ui.originalImage->marks().isEmpty());
    EXPECT_TRUE(window.ui.overlayImage->marks().isEmpty());

    window.ui.regionTable->setRowCount(1);
    disconnectWindow(window);
    window.regionResults();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "invoke err");
    EXPECT_EQ(window.ui.regionTable->rowCount(), 1);
}

TEST_F(WindowResults, RegionTableWithoutRegionsShowsTheFrame)
{
    connectTo(Bytes(15 * 16, 0));
    window.regionResults();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(shownImage(window.ui.resultImage), base);
    EXPECT_TRUE(window.ui.status->text().startsWith("msg:   f:0,c:0,n:0,(0,0)-(0,0)"));
}

TEST_F(WindowResults, GridCellsAreSquaresSizedByTheirCount)
{
    Bytes grid(768, 0);
    grid[32 * 2 + 3] = 0xF1;   // n = 15, class 1: pixels 16..20 across, 11..15 down
    grid[32 * 10 + 20] = 0x32; // n = 3, class 2: the single point (103, 53)
    grid[32 * 0 + 5] = 0xF3;   // row 0 is not drawn
    grid[32 * 6 + 0] = 0xF3;   // nor is column 0
    grid[32 * 15 + 15] = 0x13; // n = 1: a square of negative width, handed on as it is
    connectTo(grid);

    window.ui.buttonGriding->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), " ");
    const QRgb cyan = classRgb(1);
    ASSERT_NE(cyan, base.pixel(16, 11));
    for (int x = 16; x <= 20; ++x) {
        EXPECT_EQ(shown(x, 11), cyan) << x;
        EXPECT_EQ(shown(x, 15), cyan) << x;
    }
    EXPECT_EQ(shown(16, 13), cyan);
    EXPECT_EQ(shown(20, 13), cyan);
    EXPECT_TRUE(unchanged(15, 13));
    EXPECT_TRUE(unchanged(21, 13));
    EXPECT_TRUE(unchanged(18, 10));
    EXPECT_TRUE(unchanged(18, 16));
    EXPECT_TRUE(unchanged(18, 13));

    EXPECT_EQ(shown(103, 53), classRgb(2));
    EXPECT_TRUE(unchanged(102, 53));
    EXPECT_TRUE(unchanged(104, 53));
    EXPECT_TRUE(unchanged(103, 54));

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(unchanged(25 + x, y) && unchanged(x, 30 + y)) << x << "," << y;
}

TEST_F(WindowResults, GvgDrawsDotAndLine)
{
    Bytes gvg(320, 0);
    gvg[20 * 2 + 3] = 0x60;   // m = 0, direction 0: dot at the cell centre, line down
    gvg[20 * 5 + 5] = 0x40;   // offset bits 0: nothing
    gvg[20 * 8 + 10] = 0x7A;  // m = 3, direction 2: dot 3 down, line to the left
    gvg[20 * 11 + 12] = 0x20; // top bits 0: nothing
    connectTo(gvg);

    window.ui.buttonGVG->setEnabled(true);  // a model-20 camera: enabled by hand
    window.ui.buttonGVG->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), " ");
    const QRgb red = QColor(Qt::red).rgb();
    const QRgb green = QColor(Qt::green).rgb();

    // Cell (2, 3): X = 24, Y = 16; a 2 x 2 dot from (27, 19).
    EXPECT_EQ(shown(27, 19), red);
    EXPECT_EQ(shown(28, 19), red);
    EXPECT_EQ(shown(27, 20), red);
    EXPECT_TRUE(unchanged(26, 19));
    EXPECT_TRUE(unchanged(27, 18));
    EXPECT_EQ(shown(28, 20), green);  // the line starts on the dot
    EXPECT_EQ(shown(28, 22), green);
    EXPECT_EQ(shown(28, 24), green);
    EXPECT_TRUE(unchanged(28, 25));
    EXPECT_TRUE(unchanged(28, 18));

    // Cell (8, 10): X = 80, Y = 64 + 3; the line runs left from (84, 71).
    EXPECT_EQ(shown(83, 70), red);
    EXPECT_EQ(shown(82, 71), green);
    EXPECT_EQ(shown(80, 71), green);
    EXPECT_TRUE(unchanged(79, 71));

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(unchanged(40 + x, 40 + y) && unchanged(96 + x, 88 + y)) << x << "," << y;
}

TEST_F(WindowResults, FailuresKeepThePictureAndSaySo)
{
    connectTo({});
    window.ui.resultImage->setText("kept");
    disconnectWindow(window);  // every read now fails at once

    window.gridingResults();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Error Reading Grid");
    window.GVGResults();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Error Reading GVG");
    window.regionResults();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "invoke err");
    EXPECT_EQ(window.ui.resultImage->text(), "kept");
}

}  // namespace
