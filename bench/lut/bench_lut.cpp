// How long the colour table's interactive work takes: the colour search of a
// pick, a whole pick, the two image renderings (every table edit rebuilds the
// overlay), the 3-D view render (every accepted drag step, up to every
// 30 ms), an undo in the window, the coverage per class, an edit with a
// 300-frame clip open against one with a single frame, and the cell under
// the mouse. Runs on the offscreen platform unless
// another one is set.
#include "lumeyegui.h"
#include "lutcolor.h"
#include "openclip.h"
#include "lutview.h"
#include "tablehistory.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace {
// A camera-like frame: a smooth colour wheel over a luma ramp, so that a
// few hundred cells are in use, most with more than 20 pixels.
void fillFrame(unsigned char* frame)
{
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 120; ++y) {
            const double angle = std::atan2(y - 60.0, x - 80.0);
            const double radius = std::min(1.0, std::hypot(x - 80.0, y - 60.0) / 70.0);
            const int luma = 3 + y / 12;
            const int cr = 8 + static_cast<int>(std::lround(7 * radius * std::cos(angle)));
            const int cb = 8 + static_cast<int>(std::lround(7 * radius * std::sin(angle)));
            frame[120 * x + y] = static_cast<unsigned char>(luma * 16 + ((x & 1) ? cb : cr));
        }
}

// The view as in use: a captured frame and a table with a few hundred
// classified cells.
void prepare(LUTView& view)
{
    fillFrame(view.frameData());
    for (int cell = 0; cell < LUT_SIZE; cell += 11)
        view.lutData()[cell] = static_cast<unsigned char>(1 + cell % 7);
}

void BM_ColourSearchNoMatch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(firstCellWithColor(qRgb(255, 0, 0)));
}
BENCHMARK(BM_ColourSearchNoMatch);

// A click on the image: the search, the table change, the 3-D view render.
void BM_PickWithRender(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    unsigned char r, g, b;
    yCrCbToRgb(14, 12, 3, &r, &g, &b);
    for (auto _ : state)
        view.addColor(r, g, b, 3, false);
}
BENCHMARK(BM_PickWithRender)->Unit(benchmark::kMicrosecond);

// A pick in the 3-D view with interpolation towards ~80 cells of its class.
void BM_InterpolatedPickWithRender(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    unsigned char r, g, b;
    yCrCbToRgb(14, 12, 3, &r, &g, &b);
    for (auto _ : state) {
        state.PauseTiming();
        prepare(view);
        state.ResumeTiming();
        view.addColor(r, g, b, 3, true);
    }
}
BENCHMARK(BM_InterpolatedPickWithRender)->Unit(benchmark::kMicrosecond);

void BM_RenderFrame(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    QImage image(160, 120, QImage::Format_ARGB32);
    for (auto _ : state)
        view.renderFrame(image);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// What the window does on every table change: overlay, pixmap.
void BM_OverlayToPixmap(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    for (auto _ : state) {
        QImage image(160, 120, QImage::Format_ARGB32);
        view.renderOverlay(image);
        benchmark::DoNotOptimize(QPixmap::fromImage(image));
    }
}
BENCHMARK(BM_OverlayToPixmap)->Unit(benchmark::kMicrosecond);

void BM_RenderLut(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    for (auto _ : state)
        view.renderLut();
}
BENCHMARK(BM_RenderLut)->Unit(benchmark::kMicrosecond);

// The worst case: every cell classified, so every visible cell draws both
// frames.
void BM_RenderLutAllClassified(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        view.lutData()[cell] = static_cast<unsigned char>(1 + cell % 7);
    for (auto _ : state)
        view.renderLut();
}
BENCHMARK(BM_RenderLutAllClassified)->Unit(benchmark::kMicrosecond);

// One undo in the window of a change of the whole table: Erase LUT of a
// table with every cell classified. The undo swaps the 4096 bytes back and
// redraws as after any edit: the 3-D view at its worst case, the overlay
// and the class counts. ratio_to_16ms is the part of a 16 ms screen frame
// that one undo takes, in CPU time as the Time columns; the redo in between
// is not timed.
double threadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_UndoFullTableChangeWithRender(benchmark::State& state)
{
    const double FRAME_SECONDS = 0.016;
    LumeyeGUI window;
    window.timer->stop();
    prepare(*window.ui.lutView);
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        window.ui.lutView->lutData()[cell] = static_cast<unsigned char>(1 + cell % 7);
    window.history->record(QStringLiteral("Load LUT"));
    window.ui.eraseLut->click();
    QUndoStack* steps = window.history->stack();
    double undoSeconds = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        steps->undo();
        undoSeconds += threadCpuSeconds() - start;
        state.PauseTiming();
        steps->redo();
        state.ResumeTiming();
    }
    state.counters["ratio_to_16ms"] = benchmark::Counter(undoSeconds / FRAME_SECONDS, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UndoFullTableChangeWithRender)->Unit(benchmark::kMicrosecond);

// The coverage per class beside the class buttons, recounted after every
// frame and every edit. ratio_to_16ms as above.
void BM_ClassCoverage(benchmark::State& state)
{
    const double FRAME_SECONDS = 0.016;
    LUTView view;
    prepare(view);
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(view.classCoverage());
        seconds += threadCpuSeconds() - start;
    }
    state.counters["ratio_to_16ms"] = benchmark::Counter(seconds / FRAME_SECONDS, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClassCoverage)->Unit(benchmark::kMicrosecond);

// One edit in the window with a clip open, against the same edit with a
// single frame: a rectangle dragged over the picture (the cells of its
// pixels join Color 3) and its undo, each redrawing as after any edit (the
// 3-D view, the overlay, the coverage per class and, with the clip, each
// class's lowest and median share over its frames). The clip's frames are
// camera-like, each moved a little. The time shown is the edit with the
// clip; one_frame_us the same edit with one frame, ratio_to_one_frame the
// two together, ratio_to_16ms as above; open_ms what opening the clip
// took, its frames counted per cell and the first one shown.
QByteArray movedFrames(int count)
{
    QByteArray frames;
    unsigned char frame[FRAME_SIZE];
    fillFrame(frame);
    for (int f = 0; f < count; ++f) {
        const int shift = (f * 7) % 40;
        for (int i = 0; i < FRAME_SIZE; ++i)
            frames.append(static_cast<char>(frame[(i + shift * 120) % FRAME_SIZE]));
    }
    return frames;
}

double editSeconds(LumeyeGUI& window)
{
    const QRect pixels(50, 30, 60, 50);
    const double start = threadCpuSeconds();
    // Alt: every pixel's cell, on the frame shown, as the drag has always
    // done; a teach would add the clip's frames to its own cost.
    emit window.ui.overlayImage->rectangleSelected(pixels, false, true);
    window.history->stack()->undo();
    return (threadCpuSeconds() - start) / 2;
}

void BM_EditWithClip(benchmark::State& state)
{
    const double FRAME_SECONDS = 0.016;
    const int frames = static_cast<int>(state.range(0));
    LumeyeGUI single, withClip;
    for (LumeyeGUI* window : {&single, &withClip}) {
        window->timer->stop();
        prepare(*window->ui.lutView);
        window->ui.radioButton3->click();
    }
    const QByteArray one = movedFrames(1);
    std::copy(one.begin(), one.end(), single.ui.lutView->frameData());
    single.updateLutImage();
    const QByteArray clip = movedFrames(frames);
    const double opening = threadCpuSeconds();
    // The count that opening runs on its own thread, here on this one.
    withClip.clip->open(clip, QString(), false);
    withClip.clip->settle();
    state.counters["open_ms"] = (threadCpuSeconds() - opening) * 1e3;
    double clipSeconds = 0, oneSeconds = 0;
    for (auto _ : state) {
        const double seconds = editSeconds(withClip);
        clipSeconds += seconds;
        state.SetIterationTime(seconds);
        oneSeconds += editSeconds(single);
    }
    state.counters["one_frame_us"] = benchmark::Counter(oneSeconds * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_one_frame"] = clipSeconds / oneSeconds;
    state.counters["ratio_to_16ms"] = benchmark::Counter(clipSeconds / FRAME_SECONDS, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EditWithClip)->Arg(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The cell under the mouse in the 3-D view, looked up on every move over it.
void BM_CellUnderMouse(benchmark::State& state)
{
    LUTView view;
    prepare(view);
    view.renderLut();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.cellAt(QPoint(260, 170)));
}
BENCHMARK(BM_CellUnderMouse)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
