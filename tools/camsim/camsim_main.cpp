// camsim: an emulated camera on a pseudo-terminal linked as COM<n>, so that
// LumeyeGUI (with COM_PORT_DIR pointing at the folder) can be tried without
// hardware.  Serves until Ctrl-C or SIGTERM, then removes its link.
#include "camsim.h"
#include "ptyport.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// Set by the handler and polled by serve(); sig_atomic_t is written in one piece, and volatile
// makes the loop read it afresh on every pass.
static volatile sig_atomic_t gStop = 0;

static void onSignal(int) { gStop = 1; }

static void usage(FILE* out)
{
    fprintf(out,
            "usage: camsim [options]\n"
            "  --dir DIR          folder for the COM link (default: a new temporary folder)\n"
            "  --port N           link the port as COM<N> (default 3)\n"
            "  --model M          camera model 10, 15, 20 or 30 (default 20)\n"
            "  --strict FRAMING   accept only one framing: bus, cm5, rbc or short (default auto)\n"
            "  --pace BAUD        send at the byte rate of BAUD (e.g. 1000000, 57600, 115200),\n"
            "                     or 'auto' (the default) at the speed the program set on its\n"
            "                     port, as a real line does: at 1000000 (USB2Dynamixel) a\n"
            "                     picture takes 192 ms, about 5 a second\n"
            "  --no-pace          send as fast as the pseudo-terminal takes the bytes\n"
            "  --log FILE         write every byte in and out, with time, to FILE\n"
            "  --scene KIND       what the camera sees: shaded (the default: objects lit from\n"
            "                     one side, spanning several table cells, with sensor noise,\n"
            "                     on a beige wall and a wooden floor) or flat (each object in\n"
            "                     one colour on a grey wall and a brown floor)\n"
            "  --fixed            show the same picture every time (frame --frame, default 0)\n"
            "  --frame F          picture number for --fixed\n"
            "  --seed S           scene seed (default 1)\n"
            "  --vary-light N     change the scene's light every N pictures, over and over\n"
            "                     through normal, brighter, darker and warmer (default: a\n"
            "                     steady normal light); on either scene, also with --fixed\n"
            "  --processing-ms T  time the camera needs for a result (default 60)\n"
            "  -h, --help         show this text\n"
            "faults, for trying failure handling:\n"
            "  --never-answer  --short-capture  --short-capture-at K  --bad-lut-mode\n"
            "  --drop-word-ack K  --never-ready  --late-ready  --stray  --headerless\n"
            "  --hang-up-after N\n"
            "  --keep-exclusive   leave the port's exclusive mode as a program left it\n");
}

static int serve(CamSimOptions options, const std::string& dir, int port, PtyPort::StaleLocks locks);

// Succeeds only when the text is a number to its last character: end must have moved past the
// start and stand on the terminator, so "12" passes while "", "abc" and "12x" fail.
static bool parseInt(const char* text, long* value)
{
    char* end = nullptr;
    *value = strtol(text, &end, 10);
    return end != text && *end == '\0';
}

static bool parseArgs(int argc, char** argv, CamSimOptions* options, std::string* dir, int* port,
                      PtyPort::StaleLocks* locks)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        auto takeNumber = [&]() {
            if (!value || !parseInt(value, &number))
                return false;
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            exit(0);
        } else if (arg == "--dir" && value) {
            *dir = value;
            ++i;
        } else if (arg == "--port" && takeNumber() && number >= 0 && number < 256) {
            *port = int(number);
        } else if (arg == "--model" && takeNumber() &&
                   (number == 10 || number == 15 || number == 20 || number == 30)) {
            options->model = int(number);
        } else if (arg == "--strict" && value && camsim_parse_framing(value, &options->framing)) {
            ++i;
        } else if (arg == "--pace" && value && std::string(value) == "auto") {
            options->paceBaud = -1;
            ++i;
        } else if (arg == "--pace" && takeNumber() && number > 0) {
            options->paceBaud = int(number);
        } else if (arg == "--no-pace") {
            options->paceBaud = 0;
        } else if (arg == "--log" && value) {
            options->wireLogFile = value;
            ++i;
        } else if (arg == "--scene" && value && camsim_parse_scene(value, &options->scene)) {
            ++i;
        } else if (arg == "--fixed") {
            options->fixedScene = true;
        } else if (arg == "--frame" && takeNumber()) {
            options->fixedFrame = int(number);
        } else if (arg == "--seed" && takeNumber()) {
            options->seed = uint32_t(number);
        } else if (arg == "--vary-light" && takeNumber() && number > 0 && number <= 1000000) {
            options->lightEvery = int(number);
        } else if (arg == "--processing-ms" && takeNumber() && number >= 0) {
            options->processingMs = int(number);
        } else if (arg == "--never-answer") {
            options->faults.neverAnswer = true;
        } else if (arg == "--short-capture") {
            options->faults.shortCapture = true;
        } else if (arg == "--short-capture-at" && takeNumber() && number >= 0 && number <= 1000000000) {
            options->faults.shortCaptureAt = int(number);
        } else if (arg == "--bad-lut-mode") {
            options->faults.badLutModeAnswer = true;
        } else if (arg == "--drop-word-ack" && takeNumber() && number >= 0) {
            options->faults.dropWordAck = int(number);
        } else if (arg == "--never-ready") {
            options->faults.neverReady = true;
        } else if (arg == "--late-ready") {
            options->faults.lateReady = true;
        } else if (arg == "--stray") {
            options->faults.strayBytes = {0x5A, 0xA5};
        } else if (arg == "--headerless") {
            options->faults.headerless = true;
        } else if (arg == "--hang-up-after" && takeNumber() && number >= 0) {
            options->faults.hangUpAfterBytes = number;
        } else if (arg == "--keep-exclusive") {
            *locks = PtyPort::StaleLocks::Keep;
        } else {
            fprintf(stderr, "camsim: bad or incomplete option '%s'\n", arg.c_str());
            usage(stderr);
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    CamSimOptions options;
    // Someone trying the tools should see the camera's own pace and a scene
    // like a camera's; tests that want speed or the flat scene ask for them.
    options.paceBaud = -1;
    options.scene = CamScene::Shaded;
    std::string dir;
    int port = 3;
    PtyPort::StaleLocks locks = PtyPort::StaleLocks::Release;
    if (!parseArgs(argc, argv, &options, &dir, &port, &locks))
        return 2;
    options.keepWireLog = false;  // the program only writes the log file

    bool createdDir = false;
    if (!dir.empty()) {
        createdDir = mkdir(dir.c_str(), 0700) == 0;
        if (!createdDir && errno != EEXIST) {
            fprintf(stderr, "camsim: cannot create folder %s: %s\n", dir.c_str(), strerror(errno));
            return 1;
        }
    }
    int result = serve(options, dir, port, locks);
    if (createdDir)
        rmdir(dir.c_str());
    return result;
}

static std::string paceText(int paceBaud)
{
    if (paceBaud < 0)
        return "sending at the speed set on the port";
    if (paceBaud == 0)
        return "sending as fast as the port takes it";
    return "sending at " + std::to_string(paceBaud) + " baud";
}

static std::string lightText(int lightEvery)
{
    if (lightEvery <= 0)
        return "";
    return lightEvery == 1 ? ", the light changing with every picture"
                           : ", the light changing every " + std::to_string(lightEvery) + " pictures";
}

// Serves COM<port> in dir until stopped; the link goes with the PtyPort.
static int serve(CamSimOptions options, const std::string& dir, int port, PtyPort::StaleLocks locks)
{
    PtyPort pty(port, dir, locks);
    if (!pty.ok()) {
        fprintf(stderr, "camsim: cannot create the pseudo-terminal COM%d in %s\n", port,
                dir.empty() ? "a temporary folder" : dir.c_str());
        return 1;
    }
    options.hangUp = [&pty]() { pty.hangUp(); };

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    CamSim sim(options);
    if (!sim.start(pty.masterFd())) {
        fprintf(stderr, "camsim: cannot serve the pseudo-terminal%s\n",
                options.wireLogFile.empty() ? "" : " (or open the log file)");
        return 1;
    }
    printf("Camera emulator: model %d on %s (%s framing, %s, %s scene%s)\n", options.model, pty.linkPath().c_str(),
           options.framing == CamFraming::Auto ? "any" : camsim_framing_name(options.framing),
           paceText(options.paceBaud).c_str(), camsim_scene_name(options.scene), lightText(options.lightEvery).c_str());
    printf("export COM_PORT_DIR=%s\n", pty.dir().c_str());
    printf("Connect LumeyeGUI to port %d; stop with Ctrl-C.\n", port);
    fflush(stdout);

    while (!gStop && sim.serving())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sim.stop();
    return 0;
}
