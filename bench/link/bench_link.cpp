// Timing of the USB2Dynamixel link against the camera emulator:
//  1. a capture with the emulator pacing its answer at 1,000,000 baud,
//     compared with the wire time of the command and the reply;
//  2. the cost of one LUT word round trip in writeLut: the wall time per
//     round trip (an upper bound for the link's share) and the CPU time the
//     link's own thread spends on it.
#include "bus_hal.h"
#include "camsim.h"
#include "datalink.h"
#include "ptyport.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void benchCapture(int runs)
{
    PtyPort pty(3);
    ComPortDirScope scope(pty.dir());
    CamSimOptions options;
    options.paceBaud = 1000000;
    options.keepWireLog = false;
    CamSim sim(options);
    sim.start(pty.masterFd());
    DataLinkUSB2Dyn link;
    if (!link.openPort(3)) {
        printf("capture: cannot open the port\n");
        return;
    }
    static unsigned char frame[FRAME_SIZE];
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        if (!link.captureImage(frame, nullptr)) {
            printf("capture %d failed\n", i);
            continue;
        }
        times.push_back(msSince(start));
    }
    link.closePort();
    if (times.empty())
        return;
    // Ten bit times per byte at 1,000,000 baud: 0.01 ms a byte.
    const double replyMs = 19206 * 0.01;
    const double commandMs = 7 * 0.01;
    const double wireMs = replyMs + commandMs;
    const double best = *std::min_element(times.begin(), times.end());
    const double mid = median(times);
    printf("capture at 1,000,000 baud (%zu runs)\n", times.size());
    printf("  wire time: 19,206 bytes %.2f ms + 7-byte command %.2f ms = %.2f ms\n", replyMs, commandMs, wireMs);
    printf("  measured:  best %.2f ms (%+.2f %%), median %.2f ms (%+.2f %%)\n", best,
           (best / wireMs - 1) * 100, mid, (mid / wireMs - 1) * 100);
}

void benchLutWrite(int runs)
{
    // 2048 words, plus the address and mark of each of the 64 blocks and
    // the two opening steps.
    const int roundTrips = 2048 + 2 * 64 + 2;
    std::vector<double> wall, cpu;
    std::vector<unsigned char> lut(LUT_SIZE);
    for (int i = 0; i < LUT_SIZE; ++i)
        lut[size_t(i)] = uint8_t(i % 8);
    for (int run = 0; run < runs; ++run) {
        PtyPort pty(3);
        ComPortDirScope scope(pty.dir());
        CamSimOptions options;
        options.keepWireLog = false;
        CamSim sim(options);
        sim.start(pty.masterFd());
        DataLinkUSB2Dyn link;
        if (!link.openPort(3))
            return;
        QProgressDialog dialog;
        dialog.setRange(0, 100);
        const double cpuStart = threadCpuMs();
        Clock::time_point start = Clock::now();
        const bool ok = link.writeLut(lut.data(), &dialog);
        wall.push_back(msSince(start) / roundTrips);
        cpu.push_back((threadCpuMs() - cpuStart) / roundTrips);
        link.closePort();
        if (!ok)
            printf("LUT write %d failed\n", run);
    }
    printf("LUT write against the unpaced emulator (%d runs, %d round trips each)\n", runs, roundTrips);
    printf("  wall time per round trip, link and emulator together: %.4f ms (median)\n", median(wall));
    printf("  CPU time of the link's own thread per round trip:     %.4f ms (median)\n", median(cpu));
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchCapture(10);
    benchLutWrite(5);
    return 0;
}
