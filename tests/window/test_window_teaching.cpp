// Teaching a colour through the real widgets, on the emulator's shaded
// scene (a ball lit from one side in front of a wall and a floor of nearby
// hues): a drag over the ball's bounding box takes the ball and leaves the
// wall, leaves other classes' cells and says how many, is shown before the
// release, and covers the ball in every frame of a clip; the tolerance
// slider previews, settles into one undo step, and is off for a class no
// drag taught.
#include "camsim_scene.h"
#include "framecells.h"
#include "lutmodel.h"
#include "mouse_events.h"
#include "tablehistory.h"
#include "window_files.h"

#include <QRegularExpression>
#include <QTest>

#include <set>

namespace {
const uint32_t SEED = 1;

QByteArray shadedFrame(int light = 0)
{
    QByteArray frame(FRAME_SIZE, '\0');
    camsim_render_scene(0, SEED, CamScene::Shaded, camsim_light(light), reinterpret_cast<uint8_t*>(frame.data()));
    return frame;
}

QRect ballBox()
{
    const SceneObject ball = camsim_scene_objects(0, SEED)[0];
    return QRect(ball.left, ball.top, ball.width, ball.height);
}

// How much of the ball and of everything else a table gives the class, in
// one frame: the ball's pixels without its rim, and the other pixels.
struct Shares {
    double ball = 0;
    double other = 0;
};

Shares sharesOf(const unsigned char* lut, const QByteArray& frame, int colorClass)
{
    std::vector<uint8_t> mask(FRAME_SIZE);
    camsim_scene_mask(0, SEED, mask.data());
    int ball = 0, ballIn = 0, other = 0, otherIn = 0;
    forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.constData()), [&](int x, int y, int cell) {
        const uint8_t what = mask[size_t(120 * x + y)];
        const bool in = lut[cell] == colorClass;
        if (what == 1) {
            ++ball;
            ballIn += in;
        } else if (what != CAMSIM_MASK_RIM) {
            ++other;
            otherIn += in;
        }
    });
    return {double(ballIn) / ball, double(otherIn) / other};
}

// The best any table can do over these frames, from where the scene drew
// the ball: each cell goes to the class when it holds at least as many of
// the ball's pixels as of the others (rims left out).
Table bestTable(const std::vector<QByteArray>& frames, int colorClass)
{
    std::vector<uint8_t> mask(FRAME_SIZE);
    camsim_scene_mask(0, SEED, mask.data());
    std::vector<int> ball(LUT_SIZE), other(LUT_SIZE);
    for (const QByteArray& frame : frames)
        forEachFrameCell(reinterpret_cast<const unsigned char*>(frame.constData()), [&](int x, int y, int cell) {
            const uint8_t what = mask[size_t(120 * x + y)];
            if (what == 1)
                ++ball[size_t(cell)];
            else if (what != CAMSIM_MASK_RIM)
                ++other[size_t(cell)];
        });
    Table best(LUT_SIZE, 0);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (ball[size_t(cell)] > 0 && ball[size_t(cell)] >= other[size_t(cell)])
            best[size_t(cell)] = static_cast<unsigned char>(colorClass);
    return best;
}

struct WindowTeaching : WindowWithFiles {
    QUndoStack* steps = window.history->stack();
    QByteArray frame = shadedFrame();

    void SetUp() override
    {
        loadFrame(frame);
        ASSERT_EQ(ui.status->text(), "Image Loaded Successfully");
        ui.radioButton1->click();
    }
    // The screen point at the centre of a camera pixel, at the view's zoom
    // and the display's scale.
    static QPointF onScreen(const PixelImageView* view, QPoint pixel) { return view->pixelCentre(pixel); }
    static void mouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons held,
                      Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        sendMouseEvent(view, type, at, button, held, keys);
    }
    // Press on one corner and move to the other, the button still held.
    void holdDrag(PixelImageView* view, const QRect& pixels, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        mouse(view, QEvent::MouseButtonPress, onScreen(view, pixels.topLeft()), Qt::LeftButton, keys);
        mouse(view, QEvent::MouseMove, onScreen(view, pixels.center()), Qt::LeftButton, keys);
        mouse(view, QEvent::MouseMove, onScreen(view, pixels.bottomRight()), Qt::LeftButton, keys);
    }
    void drag(PixelImageView* view, const QRect& pixels, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        holdDrag(view, pixels, keys);
        mouse(view, QEvent::MouseButtonRelease, onScreen(view, pixels.bottomRight()), Qt::NoButton, keys);
    }
    const unsigned char* lut() { return ui.lutView->lutData(); }
    QString readOut() const { return window.findChild<QLabel*>("readOut")->text(); }
    QString firstStatusLine() const { return ui.status->text().section('\n', 0, 0); }
};

}  // namespace

// The drag over the ball's bounding box takes nearly all of the ball and
// next to none of the wall and floor in its corners; the plain old drag
// (Alt) takes the box, wall and all. One step each, named after it.
TEST_F(WindowTeaching, DragOverTheBallsBoxTakesTheBallAndLeavesTheWall)
{
    const QRect box = ballBox();
    drag(ui.overlayImage, box);
    const Shares taught = sharesOf(lut(), frame, 1);
    EXPECT_GT(taught.ball, 0.6);
    EXPECT_LT(taught.other, 0.005);
    ASSERT_EQ(steps->count(), 1);
    EXPECT_TRUE(QRegularExpression("^Teach Color 1: \\d+ cells$").match(firstStatusLine()).hasMatch())
        << ui.status->text().toStdString();
    EXPECT_EQ(steps->text(0), firstStatusLine());

    ui.pushButton_undo->click();
    drag(ui.overlayImage, box, Qt::AltModifier);
    const Shares exact = sharesOf(lut(), frame, 1);
    EXPECT_EQ(exact.ball, 1.0);
    EXPECT_GT(exact.other, 0.5);
    // The box took in most of the picture: the status line says so.
    EXPECT_TRUE(ui.status->text().contains("Color 1 covers")) << ui.status->text().toStdString();
}

// A teach never takes a cell from another class: those stay, and the
// status line counts them.
TEST_F(WindowTeaching, DragLeavesOtherClassesCellsAndCountsThem)
{
    const QRect box = ballBox();
    // Color 5 first takes the cells of the ball's lit half, every pixel's.
    ui.radioButton5->click();
    drag(ui.overlayImage, QRect(box.left() + 2, box.top() + 2, box.width() / 2 - 2, box.height() - 4),
         Qt::AltModifier);
    const Table before = tableOf(window);
    ui.radioButton1->click();
    drag(ui.overlayImage, box);

    const Table after = tableOf(window);
    int left = 0;
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        if (before[size_t(cell)] == 5) {
            EXPECT_EQ(after[size_t(cell)], 5) << "cell " << cell;
        } else if (after[size_t(cell)] != before[size_t(cell)]) {
            EXPECT_EQ(after[size_t(cell)], 1) << "cell " << cell;
        }
    }
    // What the teach would have given Color 1, on the table before it.
    LutModel fresh;
    fresh.setFrame(reinterpret_cast<const unsigned char*>(frame.constData()));
    const TeachChange alone = fresh.previewTeach(box, frame, 1);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        left += alone.added[size_t(cell)] && before[size_t(cell)] == 5;
    ASSERT_GT(left, 0) << "the lit half's cells should be the ball's too";
    EXPECT_TRUE(firstStatusLine().endsWith(QString("; %1 left to Color 5").arg(left == 1 ? QString("1 cell")
                                                                                        : QString("%1 cells").arg(left))))
        << firstStatusLine().toStdString();
}

// While the button is held the overlay shows the release's result: the
// cells to be added hatched in the class colour, the rest as it was; the
// read-out says how much of the picture the class would cover. Nothing
// changes until the release, which makes the overlay solid.
TEST_F(WindowTeaching, PreviewWhileTheButtonIsHeld)
{
    const QImage before = shownPicture(ui.overlayImage);
    const QRect box = ballBox();
    holdDrag(ui.overlayImage, box);
    EXPECT_EQ(steps->count(), 0);
    EXPECT_TRUE(readOut().startsWith("Color 1 would cover ")) << readOut().toStdString();
    EXPECT_TRUE(readOut().contains(" inside the rectangle, ")) << readOut().toStdString();
    const QImage held = shownPicture(ui.overlayImage);
    const QRgb cyan = QColor(Qt::cyan).rgb();
    int hatched = 0, plain = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (held.pixel(x, y) == cyan)
                ++hatched;
            else if (held.pixel(x, y) == before.pixel(x, y))
                ++plain;
        }
    EXPECT_GT(hatched, 50);
    EXPECT_GT(plain, hatched) << "half the ball's pixels and the wall keep their own colour";

    mouse(ui.overlayImage, QEvent::MouseButtonRelease, onScreen(ui.overlayImage, box.bottomRight()), Qt::NoButton);
    ASSERT_EQ(steps->count(), 1);
    const QImage after = shownPicture(ui.overlayImage);
    int solid = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            solid += after.pixel(x, y) == cyan;
    EXPECT_GT(solid, hatched * 3 / 2);
    EXPECT_FALSE(readOut().startsWith("Color 1 would cover "));
}

// The slider is off until a drag has taught the class, saying why; once on
// it previews each value without an edit, and its settling is one step
// that undo takes back, tolerance and all.
TEST_F(WindowTeaching, ToleranceSliderPreviewsThenMakesOneStep)
{
    QSlider* slider = ui.teachTolerance;
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(slider->toolTip().contains("Color 1 has no examples yet")) << slider->toolTip().toStdString();
    drag(ui.overlayImage, ballBox());
    ASSERT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->value(), TEACH_TOLERANCE_DEFAULT);
    const Table taught = tableOf(window);
    const int cellsTaught = int(std::count(taught.begin(), taught.end(), 1));

    slider->setSliderDown(true);
    slider->setValue(100);
    EXPECT_EQ(tableOf(window), taught) << "a preview changes nothing";
    EXPECT_TRUE(readOut().startsWith("Tolerance 100: Color 1 would cover ")) << readOut().toStdString();
    EXPECT_EQ(steps->count(), 1);
    slider->setSliderDown(false);  // released

    const Table wider = tableOf(window);
    EXPECT_GT(std::count(wider.begin(), wider.end(), 1), cellsTaught);
    ASSERT_EQ(steps->count(), 2);
    EXPECT_TRUE(firstStatusLine().startsWith("Tolerance 100 for Color 1: ")) << firstStatusLine().toStdString();

    ui.pushButton_undo->click();
    EXPECT_EQ(tableOf(window), taught);
    EXPECT_EQ(slider->value(), TEACH_TOLERANCE_DEFAULT);
    ui.radioButton2->click();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(slider->toolTip().contains("Color 2 has no examples yet"));
}

// Keys move the slider too: the value settles once they pause, as one step.
TEST_F(WindowTeaching, ToleranceFromTheKeysSettlesAfterAPause)
{
    drag(ui.overlayImage, ballBox());
    QSlider* slider = ui.teachTolerance;
    const Table taught = tableOf(window);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(tableOf(window), taught);
    ASSERT_TRUE(QTest::qWaitFor([this] { return steps->count() == 2; }, 10000));
    EXPECT_EQ(ui.lutView->model()->tolerance(1), slider->value());
    EXPECT_LT(slider->value(), TEACH_TOLERANCE_DEFAULT);
}

// Over a clip of the four lights the drag teaches every frame at once: in
// each the class holds nearly as much of the ball as the best table over
// the four could, and next to none of the rest.
TEST_F(WindowTeaching, DragOverAClipCoversTheBallInEveryFrame)
{
    std::vector<QByteArray> frames;
    QByteArray clip;
    for (int light = 0; light < CAMSIM_LIGHT_COUNT; ++light) {
        frames.push_back(shadedFrame(light));
        clip += frames.back();
    }
    writeFile(path("lights.clip"), clip);
    loadImage(path("lights.clip"));
    ASSERT_TRUE(window.clip->isOpen());
    ui.radioButton1->click();
    drag(ui.overlayImage, ballBox());
    const Table best = bestTable(frames, 1);
    for (int light = 0; light < CAMSIM_LIGHT_COUNT; ++light) {
        SCOPED_TRACE(camsim_light(light).name);
        const Shares shares = sharesOf(lut(), frames[size_t(light)], 1);
        const Shares bestShares = sharesOf(best.data(), frames[size_t(light)], 1);
        EXPECT_GT(shares.ball, 0.85 * bestShares.ball);
        EXPECT_LT(shares.other, 0.005);
    }
    EXPECT_EQ(ui.lutView->model()->lessons()[1].examples.size(), 1u);
    EXPECT_EQ(ui.lutView->model()->lessons()[1].examples[0].frames.size(), clip.size());
}
