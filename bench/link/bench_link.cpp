// Timing of the USB2Dynamixel link against the camera emulator:
//  1. a capture with the emulator pacing its answer at 1,000,000 baud,
//     compared with the wire time of the command and the reply;
//  2. the cost of one LUT word round trip in writeLut against the unpaced
//     emulator: the wall time per round trip (link and emulator together)
//     and the CPU time the link's own thread spends on it, each also as a
//     ratio to the wire time a round trip takes at 1,000,000 baud;
//  3. a LUT flash and a LUT read as lumeye does them (the whole command,
//     a process of its own) and as the window does them (its camera
//     session, from the request to the outcome), side by side against the
//     emulator paced at 1,000,000 baud, and as ratios to the same round
//     trips through a bare pseudo-terminal whose far end answers at once.
// Every figure is a median over the runs; the machine's load average is
// printed with them, since a busy machine shows in every one of them.
#include "bus_hal.h"
#include "camerasession.h"
#include "camsim.h"
#include "datalink.h"
#include "ptyport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// The steps of a LUT transfer as bytes out and bytes back: a flash sends
// 'e', the first address, then per block 32 words, the block's address and
// 'm', each step answered by one byte; a read sends the first address
// (answered by one byte), then 'R' per word, answered by the word.
struct Step {
    int out;
    int back;
};

std::vector<Step> flashSteps()
{
    std::vector<Step> steps = {{1, 1}, {3, 1}};
    for (int b = 0; b < 64; ++b) {
        steps.insert(steps.end(), 32, Step{3, 1});
        steps.push_back({3, 1});
        steps.push_back({1, 1});
    }
    return steps;
}

std::vector<Step> readSteps()
{
    std::vector<Step> steps = {{3, 1}};
    steps.insert(steps.end(), 2048, Step{1, 2});
    return steps;
}

bool readExactly(int fd, unsigned char* buffer, int count)
{
    int got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = read(fd, buffer + got, size_t(count - got));
        if (n > 0)
            got += int(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

// The round trips of a transfer through a bare pseudo-terminal: the port
// opened and written to by the serial module as the link does, each step's
// bytes in one write, the answer read as the link reads it; the far end, a
// thread of its own, answers each step at once.  Milliseconds for all.
double bareRoundTrips(const std::vector<Step>& steps)
{
    PtyPort pty(3);
    ComPortDirScope scope(pty.dir());
    if (!bus_hal_open(3, 1000000.0f))
        return -1;
    std::thread peer([&] {
        unsigned char in[8], answer[2] = {0x2E, 0x2E};
        for (const Step& step : steps)
            if (!readExactly(pty.masterFd(), in, step.out) || write(pty.masterFd(), answer, size_t(step.back)) < 0)
                return;
    });
    const unsigned char out[3] = {'w', 0, 0};
    unsigned char back[2];
    Clock::time_point start = Clock::now();
    bool ok = true;
    for (const Step& step : steps) {
        bus_hal_tx(out, step.out);
        int got = 0;
        BusCounter wait;
        bus_hal_start(&wait);
        while (got < step.back && !elapsedExceeds(&wait, 1000)) {
            const int n = bus_hal_rx(back + got, step.back - got);
            got += n > 0 ? n : 0;
        }
        ok = ok && got == step.back;
    }
    const double ms = msSince(start);
    peer.join();
    bus_hal_close();
    return ok ? ms : -1;
}

// The emulator paced as a USB2Dynamixel line, on COM3 of a folder of its
// own for as long as it lives.
struct PacedCamera {
    PacedCamera() : pty(3), scope(pty.dir()), camera(options())
    {
        camera.start(pty.masterFd());
    }
    static CamSimOptions options()
    {
        CamSimOptions o;
        o.paceBaud = 1000000;
        o.keepWireLog = false;
        return o;
    }
    PtyPort pty;
    ComPortDirScope scope;
    CamSim camera;
};

// lumeye's command as a user runs it: the process from its start to its
// end, opening the port and checking the camera included.
double lumeyeMs(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(LUMEYE_PROGRAM));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Clock::time_point start = Clock::now();
    pid_t pid;
    const int spawned = posix_spawn(&pid, LUMEYE_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return msSince(start);
}

// Runs the event loop until done() holds, at most 20 s.
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The window's camera session, connected: each transfer from the request
// to its outcome on the GUI thread.
double sessionMs(CameraSession& session, bool flash, const QByteArray& table)
{
    bool ended = false, ok = false;
    auto done = [&](const CameraOutcome& outcome, const QByteArray&) {
        ended = true;
        ok = outcome.ok && !outcome.cancelled;
    };
    QMetaObject::Connection connection =
        flash ? QObject::connect(&session, &CameraSession::lutWritten, done)
              : QObject::connect(&session, &CameraSession::lutRead, done);
    Clock::time_point start = Clock::now();
    if (flash)
        session.writeLut(table);
    else
        session.readLut();
    const bool came = runUntil([&] { return ended; });
    const double ms = msSince(start);
    QObject::disconnect(connection);
    return came && ok ? ms : -1;
}

// lumeye's transfer alone: the whole command less a check's, which opens
// the port, takes what the line still holds and checks the camera too.
void printTransfer(const char* what, double bare, const std::vector<double>& lumeye, double check,
                   const std::vector<double>& window)
{
    const double l = lumeye.empty() ? -1 : median(lumeye);
    const double w = window.empty() ? -1 : median(window);
    printf("  %-6s lumeye %6.1f ms, less its check %6.1f ms (%.2f x)   window %6.1f ms (%.2f x)   bare %6.1f ms\n",
           what, l, l - check, (l - check) / bare, w, w / bare, bare);
}

void benchTransfersSideBySide(int runs)
{
    const double bareFlash = bareRoundTrips(flashSteps());
    const double bareRead = bareRoundTrips(readSteps());
    char lutPath[] = "/tmp/bench-link-XXXXXX";
    const int fd = mkstemp(lutPath);
    std::vector<char> bytes(LUT_SIZE);
    for (int i = 0; i < LUT_SIZE; ++i)
        bytes[size_t(i)] = char(i % 8);
    const QByteArray table(bytes.data(), LUT_SIZE);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != LUT_SIZE)
        return;
    close(fd);
    const std::string backPath = std::string(lutPath) + ".back";

    std::vector<double> lumeyeFlash, lumeyeRead, lumeyeCheck, windowFlash, windowRead;
    {
        PacedCamera camera;
        for (int run = 0; run < runs; ++run) {
            const double check = lumeyeMs({"--port", "3", "check"});
            if (check > 0)
                lumeyeCheck.push_back(check);
            const double flash = lumeyeMs({"--port", "3", "flash-lut", lutPath});
            const double read = lumeyeMs({"--port", "3", "read-lut", backPath});
            if (flash > 0)
                lumeyeFlash.push_back(flash);
            if (read > 0)
                lumeyeRead.push_back(read);
        }
    }
    {
        PacedCamera camera;
        CameraSession session;
        session.setConnectionType(0);
        bool opened = false;
        QObject::connect(&session, &CameraSession::portOpened,
                         [&](const CameraOutcome& outcome, const QString&, int) { opened = outcome.ok; });
        session.openPort(3);
        if (runUntil([&] { return opened; })) {
            for (int run = 0; run < runs; ++run) {
                const double flash = sessionMs(session, true, table);
                const double read = sessionMs(session, false, table);
                if (flash > 0)
                    windowFlash.push_back(flash);
                if (read > 0)
                    windowRead.push_back(read);
            }
        }
        session.shutdown();
    }
    unlink(lutPath);
    unlink(backPath.c_str());
    printf("LUT transfers against the emulator paced at 1,000,000 baud (%d runs; ratios to the bare round trips)\n",
           runs);
    const double check = lumeyeCheck.empty() ? 0 : median(lumeyeCheck);
    printf("  (lumeye: the whole command, as a user runs it; its check alone, which starts the program,\n"
           "  opens the port, takes what the line still holds and checks the camera: %.1f ms; window: its\n"
           "  camera session from the request to the outcome; bare: %zu and %zu round trips, each answered\n"
           "  at once)\n",
           check, flashSteps().size(), readSteps().size());
    printTransfer("flash", bareFlash, lumeyeFlash, check, windowFlash);
    printTransfer("read", bareRead, lumeyeRead, check, windowRead);
    if (lumeyeFlash.size() + lumeyeRead.size() + lumeyeCheck.size() + windowFlash.size() + windowRead.size() <
        size_t(5 * runs))
        printf("  (some runs failed and are left out)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // The window's camera session reports through the event loop.
    QCoreApplication application(argc, argv);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("load average %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
    benchCapture(10);
    benchLutWrite(5);
    benchTransfersSideBySide(9);
    return 0;
}
