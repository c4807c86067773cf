// Camera frames and pictures to and from files: a raw frame saved and
// loaded back shows the same pictures as after a capture, and can be picked
// from; the pictures are saved as PNG at the camera's size; a frame file of
// any other size is refused and changes nothing; saving is atomic; the
// dialogs start in the folders last used.
#include "bus_hal_exit.h"
#include "lutcolor.h"
#include "lutview.h"
#include "mouse_events.h"
#include "tablehistory.h"
#include "window_files.h"

#include <QDir>
#include <QPainter>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

const QString RAW_TYPE = QStringLiteral("Camera frame (*.raw)");

// A frame with many cells: luma across, chroma down.
QByteArray gradientFrame(int shift)
{
    QByteArray frame(FRAME_SIZE, '\0');
    for (int x = 0; x < FRAME_WIDTH; ++x)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            frame[FRAME_HEIGHT * x + y] = static_cast<char>(((x / 10 + shift) % 16) * 16 + (y / 8 + shift) % 16);
    return frame;
}

// Some cells in each class, the rest background.
Table someClasses()
{
    Table table(LUT_SIZE, 0);
    for (int i = 0; i < LUT_SIZE; i += 3)
        table[i] = static_cast<unsigned char>(i % 8);
    return table;
}

QImage viewImage(const LUTView* view)
{
    return view->viewPixmap().toImage();
}

// The frame painted as a capture shows it.
QImage capturedPicture(const QByteArray& frame)
{
    LUTView view;
    std::copy(frame.begin(), frame.end(), view.frameData());
    QImage image;
    view.renderFrame(image);
    return image.convertToFormat(QImage::Format_RGB32);
}

struct WindowImageFiles : WindowWithFiles {
    QByteArray frame() const { return QByteArray(reinterpret_cast<const char*>(ui.lutView->frameData()), FRAME_SIZE); }
};

TEST_F(WindowImageFiles, RawFrameSavedAndLoadedBackShowsTheSame)
{
    EXPECT_FALSE(ui.pushButton_saveImage->isEnabled());  // nothing to save yet
    EXPECT_TRUE(ui.pushButton_saveImage->toolTip().contains("Capture or load an image first"));
    EXPECT_TRUE(ui.pushButton_loadImage->isEnabled());
    loadTable(someClasses());
    loadFrame(gradientFrame(0));
    EXPECT_EQ(ui.status->text(), "Image Loaded Successfully");
    EXPECT_TRUE(ui.pushButton_saveImage->isEnabled());
    EXPECT_EQ(frame(), gradientFrame(0));
    EXPECT_EQ(shownPicture(ui.originalImage), capturedPicture(gradientFrame(0)));
    const QImage original = shownPicture(ui.originalImage);
    const QImage overlay = shownPicture(ui.overlayImage);
    const QImage view = viewImage(ui.lutView);

    saveImage(path("kept.raw"), RAW_TYPE);
    EXPECT_EQ(ui.status->text(), "Image Saved Successfully: kept.raw");
    EXPECT_EQ(readFile(path("kept.raw")), gradientFrame(0));

    loadFrame(gradientFrame(5));
    ASSERT_NE(shownPicture(ui.originalImage), original);
    ASSERT_NE(shownPicture(ui.overlayImage), overlay);
    loadImage(path("kept.raw"));
    EXPECT_EQ(ui.status->text(), "Image Loaded Successfully");
    EXPECT_EQ(frame(), gradientFrame(0));
    EXPECT_EQ(shownPicture(ui.originalImage), original);
    EXPECT_EQ(shownPicture(ui.overlayImage), overlay);
    EXPECT_EQ(viewImage(ui.lutView), view);

    // Picked from as after a capture: pixel (95, 66) is the grey of cell
    // (9, 8, 8) (both of its chroma samples are 8).
    ui.radioButton7->click();
    sendMouseEvent(ui.originalImage, QEvent::MouseButtonRelease, QPointF(95, 66), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ui.lutView->lutData()[lutIndex(9, 8, 8)], 7);
}

struct PictureCase {
    const char* name;
    const char* fileType;
    QLabel* (*view)(Ui::LumeyeGUIClass&);
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

struct PictureSave : WindowImageFiles, ::testing::WithParamInterface<PictureCase> {};

// Saved at the camera's 160 x 120 pixels whatever the zoom, pixel for pixel
// the picture shown.
TEST_P(PictureSave, IsTheShownPictureAtCameraSize)
{
    ui.zoomCombo->setCurrentIndex(3);
    loadTable(someClasses());
    loadFrame(gradientFrame(2));
    QImage result = capturedPicture(gradientFrame(2));
    QPainter(&result).fillRect(20, 30, 40, 10, Qt::red);
    ui.resultImage->setPixmap(QPixmap::fromImage(result));

    saveImage(path("picture.png"), GetParam().fileType);
    EXPECT_EQ(ui.status->text(), "Image Saved Successfully: picture.png");
    const QImage saved(path("picture.png"));
    ASSERT_EQ(saved.size(), QSize(160, 120));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shownPicture(GetParam().view(ui)));
}

const PictureCase PICTURE_CASES[] = {
    {"Original", "Original image (*.png)", [](Ui::LumeyeGUIClass& ui) -> QLabel* { return ui.originalImage; }},
    {"Overlay", "Overlay image (*.png)", [](Ui::LumeyeGUIClass& ui) -> QLabel* { return ui.overlayImage; }},
    {"Result", "Result image (*.png)", [](Ui::LumeyeGUIClass& ui) -> QLabel* { return ui.resultImage; }},
};

INSTANTIATE_TEST_SUITE_P(EachPicture, PictureSave, ::testing::ValuesIn(PICTURE_CASES),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(WindowImageFiles, NoResultYetIsSaid)
{
    loadFrame(gradientFrame(1));
    saveImage(path("result.png"), "Result image (*.png)");
    EXPECT_EQ(ui.status->text(), "Error Saving Image: no result image yet");
    EXPECT_FALSE(QFile::exists(path("result.png")));
}

struct WrongFrame {
    const char* name;
    int size;
    const char* reason;
};

void PrintTo(const WrongFrame& c, std::ostream* out) { *out << c.name; }

struct WrongFrameLoad : WindowImageFiles, ::testing::WithParamInterface<WrongFrame> {};

// Refused with the reason; the frame, the table and every picture stay.
TEST_P(WrongFrameLoad, IsRefusedAndChangesNothing)
{
    loadTable(someClasses());
    loadFrame(gradientFrame(3));
    const QImage original = shownPicture(ui.originalImage);
    const QImage overlay = shownPicture(ui.overlayImage);
    const QImage view = viewImage(ui.lutView);
    const int steps = window.history->stack()->count();

    writeFile(path("wrong.raw"), QByteArray(GetParam().size, '\x5A'));
    loadImage(path("wrong.raw"));
    EXPECT_EQ(ui.status->text(), QString("Error Loading Image: wrong.raw ") + GetParam().reason);
    EXPECT_EQ(frame(), gradientFrame(3));
    EXPECT_EQ(tableOf(window), someClasses());
    EXPECT_EQ(window.history->stack()->count(), steps);
    EXPECT_EQ(shownPicture(ui.originalImage), original);
    EXPECT_EQ(shownPicture(ui.overlayImage), overlay);
    EXPECT_EQ(viewImage(ui.lutView), view);
}

const WrongFrame WRONG_FRAMES[] = {
    {"Empty", 0, "has 0 bytes, a camera frame has 19,200"},
    {"LutSized", LUT_SIZE, "has 4,096 bytes, a camera frame has 19,200"},
    {"OneByteShort", FRAME_SIZE - 1, "has 19,199 bytes, a camera frame has 19,200"},
    {"OneByteLong", FRAME_SIZE + 1, "has 19,201 bytes, a camera frame has 19,200"}};

INSTANTIATE_TEST_SUITE_P(Sizes, WrongFrameLoad, ::testing::ValuesIn(WRONG_FRAMES),
                         [](const ::testing::TestParamInfo<WrongFrame>& info) { return std::string(info.param.name); });

// Nothing failed: the status keeps its text and the frame stays.
TEST_F(WindowImageFiles, CancelledDialogsSayNothing)
{
    loadFrame(gradientFrame(4));
    ui.status->setText("before");
    loadImage(QString());
    EXPECT_EQ(ui.status->text(), "before");
    EXPECT_EQ(frame(), gradientFrame(4));
    saveImage(QString(), RAW_TYPE);
    EXPECT_EQ(ui.status->text(), "before");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"start.raw"});
}

struct NamedSave {
    const char* name;
    const char* typed;
    const char* fileType;
    const char* written;  // the file's name
    bool raw;             // the frame's bytes, else the original picture as PNG
};

void PrintTo(const NamedSave& c, std::ostream* out) { *out << c.name; }

struct ImageSaveName : WindowImageFiles, ::testing::WithParamInterface<NamedSave> {};

// A name without an extension gets the chosen type's; a typed .png or .raw
// decides what is written whatever type is chosen; the status names the
// file written.
TEST_P(ImageSaveName, GetsTheExtensionOrFollowsIt)
{
    const NamedSave& c = GetParam();
    loadFrame(gradientFrame(9));
    saveImage(path(c.typed), c.fileType);
    EXPECT_EQ(ui.status->text(), QString("Image Saved Successfully: ") + c.written);
    QStringList files = QDir(folder.path()).entryList(QDir::Files);
    files.removeOne("start.raw");
    EXPECT_EQ(files, QStringList{c.written});
    const QByteArray bytes = readFile(path(c.written));
    if (c.raw) {
        EXPECT_EQ(bytes, gradientFrame(9));
    } else {
        QImage png;
        ASSERT_TRUE(png.loadFromData(bytes, "PNG"));
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), capturedPicture(gradientFrame(9)));
    }
}

const NamedSave NAMED_SAVES[] = {
    {"FrameWithoutExtension", "frame", "Camera frame (*.raw)", "frame.raw", true},
    {"PictureWithoutExtension", "picture", "Original image (*.png)", "picture.png", false},
    {"PngNameUnderFrameType", "x.png", "Camera frame (*.raw)", "x.png", false},
    {"RawNameUnderPictureType", "y.raw", "Overlay image (*.png)", "y.raw", true},
    {"OtherExtensionKept", "z.dat", "Camera frame (*.raw)", "z.dat", true},
};

INSTANTIATE_TEST_SUITE_P(Names, ImageSaveName, ::testing::ValuesIn(NAMED_SAVES),
                         [](const ::testing::TestParamInfo<NamedSave>& info) { return std::string(info.param.name); });

// A file size limit is a POSIX resource limit (not on Windows).
#ifndef _WIN32
// The disk takes only part of the frame (a file size limit): the save says
// so, and the frame file that was there survives whole.
TEST_F(WindowImageFiles, FailedSaveKeepsTheOldFile)
{
    writeFile(path("good.raw"), gradientFrame(6));
    loadImage(path("good.raw"));
    loadFrame(gradientFrame(7));

    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The signal handling of LumeyeGUI's main, under which a write past the
    // limit fails instead of ending the program.
    bus_hal_release_on_exit();
    rlimit limited = before;
    limited.rlim_cur = 5000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    saveImage(path("good.raw"), RAW_TYPE);
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_TRUE(ui.status->text().startsWith("Error Saving Image: good.raw cannot be written: "))
        << ui.status->text().toStdString();
    EXPECT_EQ(readFile(path("good.raw")), gradientFrame(6));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"good.raw", "start.raw"}));
}
#endif

// Each dialog starts where its last file went or came from, also in the
// next run; the save dialog offers the frame and the three pictures.
TEST_F(WindowImageFiles, DialogsStartInTheLastFolders)
{
    QDir(folder.path()).mkdir("saved");
    QDir(folder.path()).mkdir("loaded");
    writeFile(path("loaded/frame.raw"), gradientFrame(8));
    const QString here = QDir::current().absolutePath();
    {
        DialogAnswer answer(path("loaded/frame.raw"));
        window.loadImageClicked();
        EXPECT_EQ(answer.startFolder, here);
    }
    {
        DialogAnswer answer(path("saved/frame.raw"), RAW_TYPE);
        window.saveImageClicked();
        EXPECT_EQ(answer.startFolder, here);
        EXPECT_EQ(answer.fileTypes, (QStringList{RAW_TYPE, "Original image (*.png)", "Overlay image (*.png)",
                                                 "Result image (*.png)"}));
    }

    LumeyeGUI next;
    {
        DialogAnswer answer{QString()};
        next.saveImageClicked();
        EXPECT_EQ(answer.startFolder, path("saved"));
    }
    {
        DialogAnswer answer{QString()};
        next.loadImageClicked();
        EXPECT_EQ(answer.startFolder, path("loaded"));
    }
}

}  // namespace
