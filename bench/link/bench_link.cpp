// Timing of the USB2Dynamixel link against the camera emulator:
//  1. a capture with the emulator pacing its answer at 1,000,000 baud,
//     compared with the wire time of the command and the reply;
//  2. the cost of one LUT word round trip in writeLut against the unpaced
//     emulator: the wall time per round trip (link and emulator together)
//     and the CPU time the link's own thread spends on it, each also as a
//     ratio to the wire time a round trip takes at 1,000,000 baud.
// Every figure is a median over the runs; the machine's load average is
// printed with them, since a busy machine shows in every one of them.
#include "bus_hal.h"
#include "camsim.h"
#include "datalink.h"
#include "ptyport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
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

// Ten bit times per byte at 1,000,000 baud.
const double BYTE_MS = 0.01;

// A caller's progress that only takes the values, as a window's or a text
// bar's would.
class QuietProgress : public LinkProgress {
public:
    void report(int percent) override { last = percent; }
    bool stopRequested() override { return false; }
    int last = -1;
};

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
    // The reply is the bare frame, FRAME_SIZE bytes with no packet around
    // it; the command is 7 bytes.
    const double replyMs = FRAME_SIZE * BYTE_MS;
    const double commandMs = 7 * BYTE_MS;
    const double wireMs = replyMs + commandMs;
    const double mid = median(times);
    printf("capture at 1,000,000 baud (%zu runs)\n", times.size());
    printf("  wire time: %d-byte frame %.2f ms + 7-byte command %.2f ms = %.2f ms\n", FRAME_SIZE, replyMs,
           commandMs, wireMs);
    printf("  measured:  median %.2f ms = %.4f x wire time\n", mid, mid / wireMs);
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
        QuietProgress progress;
        const double cpuStart = threadCpuMs();
        Clock::time_point start = Clock::now();
        const bool ok = link.writeLut(lut.data(), &progress);
        wall.push_back(msSince(start) / roundTrips);
        cpu.push_back((threadCpuMs() - cpuStart) / roundTrips);
        link.closePort();
        if (!ok)
            printf("LUT write %d failed\n", run);
    }
    // On the wire a round trip is 3 bytes out and a 1-byte answer (a word,
    // an address); the block mark is 1 and 1.
    const double wireMs = (2048 * 4 + 64 * 4 + 64 * 2 + 2 + 4) * BYTE_MS / roundTrips;
    printf("LUT write against the unpaced emulator (%d runs, %d round trips each)\n", runs, roundTrips);
    printf("  wire time per round trip at 1,000,000 baud:           %.4f ms\n", wireMs);
    printf("  wall time per round trip, link and emulator together: %.4f ms = %.2f x wire time (median)\n",
           median(wall), median(wall) / wireMs);
    printf("  CPU time of the link's own thread per round trip:     %.4f ms = %.2f x wire time (median)\n",
           median(cpu), median(cpu) / wireMs);
}

}  // namespace

int main()
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("load average %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
    benchCapture(10);
    benchLutWrite(5);
    return 0;
}
