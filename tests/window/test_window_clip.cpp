// Clips in the window, through the real widgets: a clip loaded steps frame
// by frame with the slider and the keys, the pictures and the frame
// following; a drag trains on the frame shown; each class's lowest and
// median share over the clip and the jump to its lowest frame match counts
// made here from the frames' bytes; wrong files are refused with the texts
// of Load Image; Save Image writes the clip; a single frame closes it.
// The cells are counted here with a decoding of this test's own, not
// through the code under test.
#include "cliprecorder.h"
#include "mouse_events.h"
#include "openclip.h"
#include "tablehistory.h"
#include "window_files.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The cell of pixel (x, y): its own luma and chroma sample, with the other
// chroma sample from the pixel before it in the row-by-row scan (for the
// first pixel, neutral chroma 8).
int cellAt(const QByteArray& frame, int x, int y)
{
    const auto byte = [&frame](int px, int py) { return static_cast<unsigned char>(frame[FRAME_HEIGHT * px + py]); };
    const int own = byte(x, y);
    int other = 8;
    if (x > 0)
        other = byte(x - 1, y) & 0x0F;
    else if (y > 0)
        other = byte(FRAME_WIDTH - 1, y - 1) & 0x0F;
    const int cr = x % 2 == 0 ? own & 0x0F : other;
    const int cb = x % 2 == 0 ? other : own & 0x0F;
    return (own >> 4) * 256 + cr * 16 + cb;
}

// Frames that differ: luma across, chroma down, shifted per frame.
QByteArray gradientFrame(int shift)
{
    QByteArray frame(FRAME_SIZE, '\0');
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            frame[FRAME_HEIGHT * x + y] = static_cast<char>(((x / 10 + shift) % 16) * 16 + (y / 8 + 2 * shift) % 16);
    return frame;
}

QByteArray gradientClip(int frames)
{
    QByteArray clip;
    for (int f = 0; f < frames; ++f)
        clip += gradientFrame(f);
    return clip;
}

// A grey wall (Y 4, chroma 8) with a square of orange (Y 10, chroma 3)
// whose side changes from frame to frame.
const int SQUARE_SIDES[] = {30, 12, 40, 5, 25, 50, 18};
const int SQUARE_FRAMES = 7;

QByteArray squareFrame(int side)
{
    QByteArray frame(FRAME_SIZE, char(0x48));
    for (int x = 10; x < 10 + side; ++x)
        for (int y = 10; y < 10 + std::min(side, 100); ++y)
            frame[FRAME_HEIGHT * x + y] = char(0xA3);
    return frame;
}

QByteArray squareClip()
{
    QByteArray clip;
    for (int side : SQUARE_SIDES)
        clip += squareFrame(side);
    return clip;
}

QByteArray frameOf(const QByteArray& clip, int index)
{
    return clip.mid(index * FRAME_SIZE, FRAME_SIZE);
}

// The frame painted as the window paints a captured one.
QImage painted(const QByteArray& frame)
{
    LUTView view;
    std::copy(frame.begin(), frame.end(), view.frameData());
    QImage image;
    view.renderFrame(image);
    return image.convertToFormat(QImage::Format_RGB32);
}

// "12.3", or "< 0.1" for a share too small to show but not nothing.
QString bareShare(int pixels)
{
    const double percent = 100.0 * pixels / FRAME_SIZE;
    return pixels > 0 && percent < 0.05 ? QString("< 0.1") : QString::number(percent, 'f', 1);
}

struct WindowClip : WindowWithFiles {
    OpenClip* clip = window.clip;

    QByteArray shownFrame() const
    {
        return QByteArray(reinterpret_cast<const char*>(ui.lutView->frameData()), FRAME_SIZE);
    }
    void loadClip(const QByteArray& frames, const char* name = "run.clip")
    {
        writeFile(path(name), frames);
        loadImage(path(name));
    }
    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    }
    QLabel* spreadLabel(int colorClass) const
    {
        return window.findChild<QLabel*>(QString("classClip%1").arg(colorClass));
    }
    // The frame shown is frame index of the clip: its bytes, the label and
    // the camera image.
    void expectShown(const QByteArray& frames, int index, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(clip->shownIndex(), index);
        EXPECT_EQ(ui.clipSlider->value(), index);
        EXPECT_EQ(ui.clipFrame->text(), QString("Frame %1 of %2").arg(index + 1).arg(frames.size() / FRAME_SIZE));
        EXPECT_TRUE(shownFrame() == frameOf(frames, index));
        EXPECT_EQ(shownPicture(ui.originalImage), painted(frameOf(frames, index)));
    }
};

TEST_F(WindowClip, LoadedClipStepsFrameByFrame)
{
    const QByteArray frames = gradientClip(5);
    EXPECT_FALSE(ui.clipSlider->isVisibleTo(&window));
    loadClip(frames);
    EXPECT_EQ(ui.status->text(), "Clip Loaded Successfully: run.clip, 5 frames");
    ASSERT_TRUE(clip->isOpen());
    EXPECT_TRUE(ui.clipSlider->isVisibleTo(&window));
    EXPECT_FALSE(clip->unsaved());
    expectShown(frames, 0, "opened");

    ui.clipSlider->setValue(2);
    expectShown(frames, 2, "slider");
    const QImage overlayOnFrame3 = shownPicture(ui.overlayImage);

    activate();
    // A button has the focus, as after Load Image…: the keys are the clip's.
    ui.pushButton_loadImage->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui.pushButton_loadImage->hasFocus(); }, 10000));
    const struct {
        Qt::Key key;
        int shown;
    } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 4}, {Qt::Key_Left, 3},
                 {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_PageDown, 1}, {Qt::Key_End, 4},
                 {Qt::Key_PageUp, 3}};
    for (const auto& step : steps) {
        QTest::keyClick(ui.pushButton_loadImage, step.key);
        const std::string key = QKeySequence(step.key).toString().toStdString();
        expectShown(frames, step.shown, key.c_str());
    }
    ui.clipSlider->setValue(2);
    EXPECT_EQ(shownPicture(ui.overlayImage), overlayOnFrame3);
}

// A spin box keeps the arrow keys for itself; the clip's slider steps the
// clip with them.
TEST_F(WindowClip, WidgetsThatTakeTheKeysKeepThem)
{
    const QByteArray frames = gradientClip(4);
    loadClip(frames);
    activate();
    ui.tabWidget->setCurrentIndex(1);
    ui.groupBoxDirectRegAccess->setEnabled(true);
    ui.regAddr->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui.regAddr->hasFocus(); }, 10000));
    QTest::keyClick(ui.regAddr, Qt::Key_End);
    QTest::keyClick(ui.regAddr, Qt::Key_Right);
    EXPECT_EQ(clip->shownIndex(), 0);

    ui.tabWidget->setCurrentIndex(0);
    ui.clipSlider->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return ui.clipSlider->hasFocus(); }, 10000));
    QTest::keyClick(ui.clipSlider, Qt::Key_Right);
    expectShown(frames, 1, "slider's own key");
    QTest::keyClick(ui.clipSlider, Qt::Key_End);
    expectShown(frames, 3, "slider's own End");
}

// The drag takes the cells of frame 3's pixels, as one undo step; the other
// frames' cells stay out of the class.
TEST_F(WindowClip, AltDragTrainsOnTheFrameShown)
{
    const QByteArray frames = gradientClip(6);
    loadClip(frames);
    ui.clipSlider->setValue(2);
    ui.radioButton3->click();
    const int stepsBefore = window.history->stack()->count();

    const QRect pixels(30, 20, 25, 18);
    const auto at = [this](QPoint pixel) { return ui.overlayImage->pixelCentre(pixel); };
    // With Alt: every pixel's cell, on the frame shown only.
    const auto mouse = [this](QEvent::Type type, QPointF point, Qt::MouseButtons held) {
        sendMouseEvent(ui.overlayImage, type, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                       Qt::AltModifier);
    };
    mouse(QEvent::MouseButtonPress, at(pixels.topLeft()), Qt::LeftButton);
    mouse(QEvent::MouseMove, at(pixels.center()), Qt::LeftButton);
    mouse(QEvent::MouseMove, at(pixels.bottomRight()), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(pixels.bottomRight()), Qt::NoButton);

    const QByteArray third = frameOf(frames, 2);
    std::set<int> cells;
    for (int x = pixels.left(); x <= pixels.right(); ++x)
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            cells.insert(cellAt(third, x, y));
    Table expected(LUT_SIZE, 0);
    for (int cell : cells)
        expected[size_t(cell)] = 3;
    EXPECT_EQ(tableOf(window), expected);
    EXPECT_EQ(ui.status->text(), QString("Add %1 pixels to Color 3").arg(pixels.width() * pixels.height()));
    EXPECT_EQ(window.history->stack()->count(), stepsBefore + 1);
    // The same rectangle of frame 1 holds other cells.
    std::set<int> firstFrameCells;
    for (int x = pixels.left(); x <= pixels.right(); ++x)
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            firstFrameCells.insert(cellAt(frameOf(frames, 0), x, y));
    EXPECT_NE(firstFrameCells, cells);

    ui.pushButton_undo->click();
    EXPECT_EQ(tableOf(window), Table(LUT_SIZE, 0));
    EXPECT_EQ(clip->shownIndex(), 2) << "the undo leaves the frame shown";
}

struct Spread {
    int lowestPixels;
    int lowestFrame;
    double medianPixels;
};

// Counted here: the pixels of the class in each frame, their lowest (the
// first frame of it) and their median.
Spread spreadOf(const QByteArray& frames, const Table& table, int colorClass)
{
    std::vector<int> perFrame;
    for (int f = 0; f < frames.size() / FRAME_SIZE; ++f) {
        const QByteArray frame = frameOf(frames, f);
        int pixels = 0;
        for (int x = 0; x < FRAME_WIDTH; ++x)
            for (int y = 0; y < FRAME_HEIGHT; ++y)
                pixels += table[size_t(cellAt(frame, x, y))] == colorClass;
        perFrame.push_back(pixels);
    }
    Spread spread{perFrame[0], 0, 0};
    for (size_t f = 0; f < perFrame.size(); ++f)
        if (perFrame[f] < spread.lowestPixels) {
            spread.lowestPixels = perFrame[f];
            spread.lowestFrame = int(f);
        }
    std::vector<int> sorted = perFrame;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    spread.medianPixels = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    return spread;
}

QString expectedSpreadText(const Spread& spread)
{
    const double medianPercent = 100.0 * spread.medianPixels / FRAME_SIZE;
    const QString median = spread.medianPixels > 0 && medianPercent < 0.05 ? QString("< 0.1")
                                                                           : QString::number(medianPercent, 'f', 1);
    return QString("min %1, med %2").arg(bareShare(spread.lowestPixels), median);
}

// Beside each class: the lowest and median share over the clip, as counted
// here, following every edit at once; the lowest is a link to its frame.
TEST_F(WindowClip, LowestAndMedianShareOverTheClipAndTheJump)
{
    const QByteArray frames = squareClip();
    loadClip(frames);
    ui.radioButton2->click();
    // A click on the orange square of the frame shown puts its cell in
    // Color 2; the wall's stays Background.
    sendMouseEvent(ui.originalImage, QEvent::MouseButtonRelease, ui.originalImage->pixelCentre(QPoint(15, 15)),
                   Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(ui.lutView->lutData()[10 * 256 + 3 * 16 + 3], 2);

    const auto expectSpreads = [&](const char* when) {
        SCOPED_TRACE(when);
        const Table table = tableOf(window);
        for (int k = 0; k < 8; ++k) {
            QLabel* label = spreadLabel(k);
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->isHidden());
            EXPECT_EQ(QTextDocumentFragment::fromHtml(label->text()).toPlainText(),
                      expectedSpreadText(spreadOf(frames, table, k)))
                << "class " << k;
        }
    };
    expectSpreads("after the pick");
    const Spread orange = spreadOf(frames, tableOf(window), 2);
    EXPECT_EQ(orange.lowestFrame, 3) << "the smallest square";

    // The link goes to the frame where Color 2 is lowest.
    QLabel* link = spreadLabel(2);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, link->height() / 2));
    expectShown(frames, orange.lowestFrame, "jumped to the lowest");
    // Background is lowest where the square is largest.
    const Spread wall = spreadOf(frames, tableOf(window), 0);
    EXPECT_EQ(wall.lowestFrame, 5);
    QTest::mouseClick(spreadLabel(0), Qt::LeftButton, Qt::NoModifier, QPoint(4, spreadLabel(0)->height() / 2));
    expectShown(frames, 5, "jumped to the background's lowest");

    ui.pushButton_erase->click();  // Color 2 is still chosen: its cell goes
    expectSpreads("after Erase Color");
    ui.pushButton_undo->click();
    expectSpreads("after Undo");
    // The share of the frame shown stands before them, without the cells.
    const QLabel* shown = window.findChild<QLabel*>("classCount2");
    EXPECT_TRUE(shown->text().endsWith(" %")) << shown->text().toStdString();
    EXPECT_FALSE(shown->text().contains("cell"));
}

// A single frame closes the clip: the shares over the clip go, the coverage
// with its cells comes back.
TEST_F(WindowClip, SingleFrameClosesTheClip)
{
    loadClip(gradientClip(3));
    ASSERT_TRUE(clip->isOpen());
    loadFrame(gradientFrame(9));
    EXPECT_EQ(ui.status->text(), "Image Loaded Successfully");
    EXPECT_FALSE(clip->isOpen());
    EXPECT_FALSE(ui.clipSlider->isVisibleTo(&window));
    EXPECT_TRUE(spreadLabel(1)->isHidden());
    EXPECT_TRUE(window.findChild<QLabel*>("classCount0")->text().contains("cells"));
    EXPECT_TRUE(shownFrame() == gradientFrame(9));

    // A one-frame clip file is a frame.
    loadClip(gradientFrame(4), "one.clip");
    EXPECT_EQ(ui.status->text(), "Image Loaded Successfully");
    EXPECT_FALSE(clip->isOpen());
    EXPECT_TRUE(shownFrame() == gradientFrame(4));
}

struct WrongClip {
    const char* name;
    qint64 size;
    const char* reason;
};

void PrintTo(const WrongClip& c, std::ostream* out) { *out << c.name; }

struct WrongClipLoad : WindowClip, ::testing::WithParamInterface<WrongClip> {};

// Refused with the reason: the clip open and its frame stay.
TEST_P(WrongClipLoad, IsRefusedAndTheClipStays)
{
    const QByteArray frames = gradientClip(3);
    loadClip(frames);
    ui.clipSlider->setValue(1);
    QFile wrong(path("wrong.clip"));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    ASSERT_TRUE(wrong.resize(GetParam().size));
    wrong.close();
    loadImage(path("wrong.clip"));
    EXPECT_EQ(ui.status->text(), QString("Error Loading Image: wrong.clip ") + GetParam().reason);
    EXPECT_TRUE(clip->isOpen());
    expectShown(frames, 1, "after the refusal");
}

const WrongClip WRONG_CLIPS[] = {
    {"OneByteLong", FRAME_SIZE + 1, "has 19,201 bytes, a camera frame has 19,200"},
    {"TwoFramesAndAByte", 2 * FRAME_SIZE + 1, "has 38,401 bytes, not a whole number of 19,200-byte camera frames"},
    {"OneFrameTooMany", qint64(MAX_CLIP_FRAMES + 1) * FRAME_SIZE,
     "has 19,219,200 bytes, a clip holds at most 1,000 camera frames (19,200,000 bytes)"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, WrongClipLoad, ::testing::ValuesIn(WRONG_CLIPS),
                         [](const ::testing::TestParamInfo<WrongClip>& info) { return std::string(info.param.name); });

// With a clip open Save Image offers it first; a name without an extension
// gets ".clip"; the frame type still saves the frame shown.
TEST_F(WindowClip, SaveImageWritesTheClip)
{
    const QByteArray frames = gradientClip(4);
    {
        DialogAnswer answer(path("offered.raw"));
        window.saveImageClicked();  // nothing to save yet: only a frame
        EXPECT_FALSE(answer.fileTypes.contains("Camera clip (*.clip)"));
    }
    loadClip(frames);
    ui.clipSlider->setValue(3);
    {
        DialogAnswer answer(path("copy"));
        window.saveImageClicked();
        EXPECT_EQ(answer.fileTypes.value(0), "Camera clip (*.clip)");
    }
    EXPECT_EQ(ui.status->text(), "Clip Saved Successfully: copy.clip, 4 frames");
    EXPECT_EQ(readFile(path("copy.clip")), frames);
    saveImage(path("shown"), "Camera frame (*.raw)");
    EXPECT_EQ(readFile(path("shown.raw")), frameOf(frames, 3));
    saveImage(path("typed.clip"), "Original image (*.png)");
    EXPECT_EQ(readFile(path("typed.clip")), frames);
}

// A dropped clip opens as Load Image opens it.
TEST_F(WindowClip, DroppedClipOpens)
{
    const QByteArray frames = gradientClip(3);
    writeFile(path("dropped.clip"), frames);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("dropped.clip"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_FALSE(window.clip->isOpen()) << "shown before its frames were counted";
    ASSERT_TRUE(waitForClipShown());
    EXPECT_EQ(ui.status->text(), "Clip Loaded Successfully: dropped.clip, 3 frames");
    expectShown(frames, 0, "dropped");
}

// A clip is counted off the window's thread and shows only once counted,
// whole: a second clip opened meanwhile takes its place, and the first
// never shows.
TEST_F(WindowClip, ClipShowsOnceCountedAndTheLastOneOpenedWins)
{
    const QByteArray first = gradientClip(6);
    const QByteArray second = squareClip();
    QStringList shown;
    clip->open(first, path("first.clip"), false, [&] { shown << "first"; });
    EXPECT_FALSE(clip->isOpen());
    EXPECT_TRUE(clip->opening());
    EXPECT_FALSE(ui.clipSlider->isVisibleTo(&window)) << "shown before its frames were counted";
    clip->open(second, path("second.clip"), false, [&] { shown << "second"; });
    ASSERT_TRUE(waitForClipShown());
    QTest::qWait(50);  // the first count's result, passed over
    EXPECT_EQ(shown, QStringList{"second"});
    ASSERT_TRUE(clip->isOpen());
    EXPECT_EQ(clip->fileName(), path("second.clip"));
    EXPECT_TRUE(clip->frames() == second);
    expectShown(second, 0, "the second clip");

    // Closed while it is being counted, it never shows.
    clip->close();
    clip->open(first, path("first.clip"), false, [&] { shown << "closed"; });
    clip->close();
    QTest::qWait(100);
    EXPECT_FALSE(clip->isOpen());
    EXPECT_FALSE(clip->opening());
    EXPECT_EQ(shown, QStringList{"second"});
}

// The shares over the clip, worked out once per table, still follow every
// edit: each table asked for gives what a fresh count over the frames
// gives, also a table changed back.
TEST_F(WindowClip, SharesOverTheClipAreKeptUntilTheTableChanges)
{
    const QByteArray frames = squareClip();
    loadClip(frames);
    ASSERT_TRUE(clip->isOpen());
    ClipCounts fresh;
    fresh.setFrames(frames);
    std::vector<unsigned char> table(ui.lutView->lutData(), ui.lutView->lutData() + LUT_SIZE);
    const auto expectFresh = [&](const char* when) {
        SCOPED_TRACE(when);
        const ClipCounts::Spread kept = clip->spread(table.data());
        const ClipCounts::Spread counted = fresh.spread(table.data());
        for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
            EXPECT_EQ(kept[size_t(k)].lowestPixels, counted[size_t(k)].lowestPixels) << k;
            EXPECT_EQ(kept[size_t(k)].lowestFrame, counted[size_t(k)].lowestFrame) << k;
            EXPECT_EQ(kept[size_t(k)].median, counted[size_t(k)].median) << k;
        }
    };
    expectFresh("the table as loaded");
    const int orange = 10 * 256 + 3 * 16 + 3;
    table[size_t(orange)] = 2;
    expectFresh("the orange in Color 2");
    EXPECT_GT(clip->spread(table.data())[2].lowestPixels, 0);
    table[size_t(orange)] = 0;
    expectFresh("changed back");
    EXPECT_EQ(clip->spread(table.data())[2].lowestPixels, 0);
}

// A recording still being counted is the clip open: closing the window
// asks about it, and Cancel keeps the window and the recording.
TEST_F(WindowClip, RecordingBeingCountedIsAskedAboutOnClosing)
{
    window.show();
    const QByteArray frames = gradientClip(5);
    clip->open(frames, QString(), true);
    ASSERT_TRUE(clip->opening());
    {
        DialogAnswer keep(QString(), QString(), QMessageBox::Cancel);
        EXPECT_FALSE(window.close());
        EXPECT_EQ(keep.questions.size(), 1);
    }
    ASSERT_TRUE(clip->isOpen());
    EXPECT_TRUE(clip->unsaved());
    EXPECT_TRUE(clip->frames() == frames);
    {
        DialogAnswer discard(QString(), QString(), QMessageBox::Discard);
        EXPECT_TRUE(window.close());
    }
}

// The recorder keeps frames up to its bound, the real one included, and
// nothing after it.
TEST(ClipRecorder, KeepsFramesUpToItsBound)
{
    QLabel state;
    ClipRecorder recorder(&state);
    recorder.start();
    QByteArray frame(FRAME_SIZE, '\0');
    for (int n = 0; n < MAX_CLIP_FRAMES - 1; ++n) {
        frame[0] = char(n);
        frame[1] = char(n >> 8);
        ASSERT_TRUE(recorder.add(frame)) << n;
    }
    EXPECT_EQ(state.text(), "Recording: 999 frames \u00B7 19.2 MB");
    EXPECT_FALSE(recorder.add(frame)) << "the frame that fills it is the last";
    EXPECT_TRUE(recorder.full());
    EXPECT_FALSE(recorder.add(QByteArray(FRAME_SIZE, '\x11')));
    const QByteArray kept = recorder.stop();
    ASSERT_EQ(kept.size(), MAX_CLIP_FRAMES * FRAME_SIZE);
    for (int n : {0, 1, 255, 256, 998}) {
        EXPECT_EQ(static_cast<unsigned char>(kept[n * FRAME_SIZE]), n & 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(kept[n * FRAME_SIZE + 1]), (n >> 8) & 0xFF);
    }
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(recorder.add(frame)) << "stopped: nothing more is kept";
    EXPECT_EQ(recorder.frameCount(), 0);
}

}  // namespace
