// The commands of lumeye.  Each opens the chosen link's port, checks the
// camera like the window's Connect does, and runs one link operation; only
// overlay and teach work on files alone.
#include "lumeye_cli.h"

#include "bus_hal.h"
#include "camerasettings.h"
#include "datalink.h"
#include "factoryfile.h"
#include "framefile.h"
#include "lumeye_term.h"
#include "lutfile.h"
#include "lutmodel.h"
#include "port_refusal.h"
#include "resultdrawing.h"
#include "teaching.h"
#include "userfile.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Ctrl-C asks the running LUT transfer to stop at the next block, where it
// ends the camera's transfer mode cleanly.
class InterruptScope {
public:
    InterruptScope() { interruptCatchBegin(); }
    ~InterruptScope() { interruptCatchEnd(); }
};

// A link operation's progress as a text bar on stderr when stderr is a
// terminal. During a LUT transfer (an InterruptScope), Ctrl-C is the stop
// the link looks for between blocks.
class TextProgress : public LinkProgress {
public:
    explicit TextProgress(const char* label) : label_(label), terminal_(stderrIsTerminal()) {}
    ~TextProgress() override { finish(); }

    void report(int percent) override
    {
        if (percent == shown_)
            return;
        shown_ = percent;
        draw(percent);
    }
    bool stopRequested() override
    {
        if (interruptRequested())
            cancelled_ = true;
        return cancelled_;
    }
    bool cancelled() const { return cancelled_; }

    void finish()
    {
        if (drawn_)
            fputc('\n', stderr);
        drawn_ = false;
    }

private:
    void draw(int value)
    {
        if (!terminal_ || value < 0 || value > 100)
            return;
        const int width = 40;
        const int filled = value * width / 100;
        fprintf(stderr, "\r%-10s [%.*s%*s] %3d%%", label_, filled, "########################################",
                width - filled, "", value);
        fflush(stderr);
        drawn_ = true;
    }

    const char* label_;
    bool terminal_;
    int shown_ = -1;
    bool drawn_ = false;
    bool cancelled_ = false;
};

// The pictures of a clip under one text bar: each picture's own progress
// (the slower links report it) is its share of the whole.
class ClipProgress : public LinkProgress {
public:
    explicit ClipProgress(int pictures) : whole_("capture"), pictures_(pictures) {}

    // The next picture's capture reports here.
    void report(int percent) override
    {
        if (percent >= 0 && percent <= 100)
            whole_.report((done_ * 100 + percent) / pictures_);
    }
    bool stopRequested() override { return false; }
    void pictureDone()
    {
        ++done_;
        whole_.report(done_ * 100 / pictures_);
    }
    void finish() { whole_.finish(); }

private:
    TextProgress whole_;
    int pictures_;
    int done_ = 0;
};

// A run that ended in the middle of a reply (a picture cut off by a
// signal) leaves the camera sending the rest of it, which would drown the
// next command's check. So what is still arriving is taken off the line
// first, as the window does between its own operations: until the line has
// been quiet a while, for no longer than a picture takes on this link. A
// line with nothing arriving costs one short look, longer than a USB
// serial adapter's usual latency timer (16 ms), which holds back bytes
// that come slowly; once bytes came, the quiet must last longer than any
// pause inside a reply.
const int FIRST_LOOK_MS = 20;
const int QUIET_AFTER_BYTES_MS = 200;
const int PICTURE_WIRE_BYTES = 7 + FRAME_SIZE;

void takeWhatIsStillArriving()
{
    const int pictureMs = int(PICTURE_WIRE_BYTES * double(bus_hal_ms_per_byte())) + 1;
    unsigned char sink[512];
    BusCounter quietSince, begun;
    bus_hal_start(&quietSince);
    bus_hal_start(&begun);
    int quietMs = FIRST_LOOK_MS;
    while (!elapsedExceeds(&quietSince, quietMs) && !elapsedExceeds(&begun, pictureMs)) {
        const int n = bus_hal_rx(sink, sizeof sink);
        if (n > 0) {
            bus_hal_start(&quietSince);
            quietMs = QUIET_AFTER_BYTES_MS;
        } else if (n < 0 && bus_hal_lost()) {
            return;
        }
    }
}

DataLink* createLink(const std::string& name)
{
    if (name == "rbc")
        return new DataLinkRoboBuilder;
    if (name == "cm5" || name == "cm510")
        return new DataLinkCM5;
    if (name == "direct")
        return new DataLinkDirectConn;
    return new DataLinkUSB2Dyn;
}

int fail(const char* format, const std::string& detail = std::string())
{
    fputs("lumeye: ", stderr);
    fprintf(stderr, format, detail.c_str());
    fputc('\n', stderr);
    return EXIT_FAILED;
}

std::string reasonText(const QString& why)
{
    return why.toLocal8Bit().toStdString();
}

// A file name as messages show it: quoted like text from a file, whole, so
// that a name made of escape sequences cannot act on the terminal.
std::string shownName(const std::string& name)
{
    return quotedFileText(name, name.size());
}

// An output by the rule of its kind (userfile.h): a regular file appears
// only complete, a device or FIFO is written in place (a FIFO's reader is
// waited for, as the shell's redirection waits), and "-" is standard
// output.
int writeOutput(const std::string& name, const QByteArray& bytes)
{
    QString why;
    if (name == "-") {
        if (!writeStandardOutput(bytes, &why))
            return fail("cannot write to standard output: %s", reasonText(why));
    } else if (!writeOutputFile(QString::fromLocal8Bit(name.c_str()), bytes, true, &why)) {
        return fail("%s", "cannot write " + shownName(name) + ": " + reasonText(why));
    }
    return EXIT_OK;
}

int writeOutput(const std::string& name, const unsigned char* data, size_t size)
{
    return writeOutput(name, QByteArray(reinterpret_cast<const char*>(data), int(size)));
}

// Input files are read whole, from regular files only, before the port is
// opened: a FIFO or device named by mistake is refused at once.
int readLutInput(const std::string& name, unsigned char* lut)
{
    QString why;
    if (!readLutFile(QString::fromLocal8Bit(name.c_str()), lut, &why))
        return fail("%s", shownName(name) + " " + reasonText(why));
    return EXIT_OK;
}

// An output file, looked at before the port opens: a missing or closed
// folder is found before the camera works, not after.  The file is
// written only after the transfer, as ever.
int checkOutput(const std::string& name)
{
    QString why;
    if (name != "-" && !outputWritable(QString::fromLocal8Bit(name.c_str()), &why))
        return fail("%s", "cannot write " + shownName(name) + ": " + reasonText(why));
    return EXIT_OK;
}

// The frame as the window shows it, in true colour.
bool renderFrame(const unsigned char* frame, QImage* image)
{
    LutModel model;
    model.setFrame(frame);
    model.renderFrame(*image);
    return !image->isNull();
}

int savePng(const QImage& image, const std::string& name)
{
    const QByteArray png = pngBytes(image);
    if (png.isEmpty())
        return fail("cannot draw the picture for %s", shownName(name));
    return writeOutput(name, png);
}

// A share of the frame's pixels in percent with two decimals ("72.31"),
// rounded half up by integer arithmetic: the same text in every locale.
std::string percentText(int pixels)
{
    const long long hundredths = (pixels * 10000LL * 2 + FRAME_SIZE) / (2LL * FRAME_SIZE);
    char text[32];
    snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return text;
}

// Frame number's picture of a clip: the number, "-" before it, in front of
// the name's ".png" (out.png: out-001.png), else at the name's end; with at
// least three digits and as many as the clip's last number needs, so that
// the names sort in frame order.
std::string numberedName(const std::string& name, int number, int frames)
{
    const size_t digits = std::max<size_t>(3, std::to_string(frames).size());
    std::string numbered = std::to_string(number);
    numbered.insert(0, digits > numbered.size() ? digits - numbered.size() : 0, '0');
    const size_t stem = endsWithPngName(name) ? name.size() - 4 : name.size();
    return name.substr(0, stem) + "-" + numbered + name.substr(stem);
}

void printHexRows(const uint8_t* bytes, int rows, int columns)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            printf(c + 1 < columns ? "%02X " : "%02X\n", bytes[columns * r + c]);
}

class Session {
public:
    explicit Session(const CliOptions& options) : options_(options), link_(createLink(options.link)) {}
    ~Session() { link_->closePort(); }

    int run();

private:
    int ports();
    int check();
    int capture();
    int flashLut();
    int readLut();
    int results();
    int regRead();
    int regWrite();
    int factory();
    int saveSettings();
    int lock();
    int overlay();
    int teach();

    int readInputs();
    int readSettings(const char* command, CameraSettings* settings);
    int checkOutputs();
    int noCamera(bool answered);
    bool captureFrame(unsigned char* frame);
    int captureClip();
    std::string captureFailure();
    int captureFailed();
    std::vector<std::string> overlayPictureNames(int frames, std::string* refusal);
    int saveResultImage(const unsigned char* frame, const RegionTable* regions, const GridResult* grid,
                        const GvgResult* gvg);

    const CliOptions& options_;
    std::unique_ptr<DataLink> link_;
    unsigned char lut_[LUT_SIZE];  // flash-lut's table, read before the port opens
    FactoryFile factory_;          // factory's pairs, read before the port opens
};

int Session::run()
{
    const std::string& command = options_.command;
    if (command == "ports")
        return ports();
    if (command == "overlay")
        return overlay();
    if (command == "teach")
        return teach();
    if (const int refused = readInputs())
        return refused;
    if (const int refused = checkOutputs())
        return refused;
    link_->openPort(options_.port);
    if (link_->portOpen)
        takeWhatIsStillArriving();
    if (command == "check")
        return check();

    char message[1024] = "";
    const bool answered = link_->checkCamera(message, sizeof message);
    fprintf(stderr, "%s\n", message);
    if (!answered || link_->camModel == CAM_MODEL_NONE)
        return noCamera(answered);

    if (command == "capture")
        return capture();
    if (command == "flash-lut")
        return flashLut();
    if (command == "read-lut")
        return readLut();
    if (command == "regions" || command == "grid" || command == "gvg")
        return results();
    if (command == "reg-read")
        return regRead();
    if (command == "reg-write")
        return regWrite();
    if (command == "settings")
        return saveSettings();
    if (command == "lock")
        return lock();
    return factory();
}

// The command's input file, checked and read whole before the port opens.
int Session::readInputs()
{
    if (options_.command == "flash-lut")
        return readLutInput(options_.args[0], lut_);
    if (options_.command == "factory") {
        factory_ = readFactoryFile(options_.args[0]);
        if (factory_.problem != FACTORY_OK) {
            FactoryFile shown = factory_;
            shown.path = shownName(factory_.path);
            return fail("%s", factoryProblemText(shown));
        }
    }
    return EXIT_OK;
}

// The files the command will write, checked before the port opens.
int Session::checkOutputs()
{
    const std::string& command = options_.command;
    if (command == "capture" || command == "read-lut" || command == "settings")
        return checkOutput(options_.args[0]);
    if (!options_.png.empty())
        return checkOutput(options_.png);
    return EXIT_OK;
}

int Session::noCamera(bool answered)
{
    const std::string port = std::to_string(options_.port);
    if (link_->portRefusal())
        return fail("%s", portRefusalText(link_->portRefusal(), options_.port));
    if (!link_->portOpen)
        return fail("cannot open port %s", port);
    // "Not found": something answers, but not as a camera this tool knows.
    if (answered)
        return fail("no known camera on port %s", port);
    return fail("no camera answers on port %s", port);
}

int Session::ports()
{
    QStringList ports;
    if (!link_->scanPorts(ports))
        return fail("no serial port opens");
    for (const QString& port : ports)
        printf("%s\n", port.toLocal8Bit().constData());
    return EXIT_OK;
}

int Session::check()
{
    char message[1024] = "";
    const bool answered = link_->checkCamera(message, sizeof message);
    printf("%s\n", message);
    if (!answered || link_->camModel == CAM_MODEL_NONE)
        return noCamera(answered);
    return EXIT_OK;
}

bool Session::captureFrame(unsigned char* frame)
{
    TextProgress progress("capture");
    return link_->captureImage(frame, &progress);
}

// Why the last capture failed.  Noise ahead of a picture shifts it: the
// link refuses such a picture.
std::string Session::captureFailure()
{
    if (const int extra = captureExtraBytes())
        return "damaged picture: " + std::to_string(extra) + " extra bytes";
    return "no complete image arrived";
}

int Session::captureFailed()
{
    return fail("capture failed: %s", captureFailure());
}

int Session::capture()
{
    if (options_.count > 0)
        return captureClip();
    CameraFrame frame;
    if (!captureFrame(frame))
        return captureFailed();
    const std::string& file = options_.args[0];
    if (endsWithPngName(file)) {
        QImage image;
        if (!renderFrame(frame, &image))
            return fail("cannot draw the picture for %s", shownName(file));
        return savePng(image, file);
    }
    return writeOutput(file, frame, FRAME_SIZE);
}

// The pictures of a clip, taken one after another and written together
// once all are in: a picture that fails ends the capture and writes
// nothing, so a clip file never holds fewer pictures than were asked for
// (and an existing one stays as it was).
int Session::captureClip()
{
    const int count = options_.count;
    QByteArray clip(count * FRAME_SIZE, '\0');
    ClipProgress progress(count);
    for (int i = 0; i < count; ++i) {
        auto* frame = reinterpret_cast<unsigned char*>(clip.data()) + i * FRAME_SIZE;
        if (!link_->captureImage(frame, &progress)) {
            progress.finish();
            return fail("%s", "capture failed on picture " + std::to_string(i + 1) + " of " +
                                  std::to_string(count) + ": " + captureFailure() + "; nothing written");
        }
        progress.pictureDone();
    }
    progress.finish();
    return writeOutput(options_.args[0], clip);
}

int Session::flashLut()
{
    InterruptScope interrupt;
    TextProgress progress("flash LUT");
    const bool done = link_->writeLut(lut_, &progress);
    progress.finish();
    if (!done)
        return fail("LUT flash failed: the camera stopped answering");
    if (progress.cancelled())
        return fail("LUT flash interrupted; the camera's table is partly written");
    return EXIT_OK;
}

int Session::readLut()
{
    unsigned char lut[LUT_SIZE];
    InterruptScope interrupt;
    TextProgress progress("read LUT");
    const bool done = link_->readLut(lut, &progress);
    progress.finish();
    if (!done)
        return fail("LUT read failed: the camera stopped answering");
    if (progress.cancelled())
        return fail("LUT read interrupted; nothing written");
    return writeOutput(options_.args[0], lut, LUT_SIZE);
}

int Session::results()
{
    // With --png the results are drawn over a frame captured just before.
    CameraFrame frame;
    const bool drawing = !options_.png.empty();
    if (drawing && !captureFrame(frame))
        return captureFailed();

    const std::string& command = options_.command;
    if (command == "regions") {
        RegionTable table;
        memset(&table, 0, sizeof table);
        char message[1024] = "msg:";
        if (!link_->readRegions(&table, message, sizeof message)) {
            fprintf(stderr, "%s\n", message);
            return fail("region read failed");
        }
        // The region lines already end in "\r\n"; only a bare text gets a line end.
        const size_t length = strlen(message);
        printf(length > 0 && message[length - 1] == '\n' ? "%s" : "%s\n", message);
        return drawing ? saveResultImage(frame, &table, nullptr, nullptr) : EXIT_OK;
    }
    char message[1024] = " ";
    if (command == "grid") {
        GridResult grid;
        if (!link_->readGriding(&grid, message, sizeof message))
            return fail("Error Reading Grid");
        printHexRows(grid.cell, 24, 32);
        return drawing ? saveResultImage(frame, nullptr, &grid, nullptr) : EXIT_OK;
    }
    GvgResult gvg;
    if (!link_->readGVG(&gvg, message, sizeof message))
        return fail("Error Reading GVG");
    printHexRows(gvg.cell, 16, 20);
    return drawing ? saveResultImage(frame, nullptr, nullptr, &gvg) : EXIT_OK;
}

int Session::saveResultImage(const unsigned char* frame, const RegionTable* regions, const GridResult* grid,
                             const GvgResult* gvg)
{
    LutModel model;
    model.setFrame(frame);
    QImage image;
    model.renderFrame(image);
    if (regions)
        drawRegions(image, *regions, model);
    if (grid)
        drawGrid(image, *grid, model);
    if (gvg)
        drawGvg(image, *gvg);
    return savePng(image, options_.png);
}

int Session::regRead()
{
    int address = 0, count = 1;
    parseByteValue(options_.args[0], &address);
    if (options_.args.size() > 1)
        parseByteValue(options_.args[1], &count);
    unsigned char values[256];
    if (!link_->readRegisters(address, count, values))
        return fail("register read got no answer");
    for (int i = 0; i < count; ++i)
        printf(i + 1 < count ? "%02X " : "%02X", values[i]);
    printf("\n");
    return EXIT_OK;
}

int Session::regWrite()
{
    int address = 0, value = 0;
    parseByteValue(options_.args[0], &address);
    parseByteValue(options_.args[1], &value);
    if (!link_->writeRegister(address, value))
        return fail("register write got no answer");
    return EXIT_OK;
}

// The pairs of the factory file, read and checked whole before the port
// opened: a damaged file wrote nothing.
int Session::factory()
{
    TextProgress progress("factory");
    std::vector<int> unanswered;
    for (const RegisterWrite& write : factory_.writes) {
        if (!link_->writeRegister(write.address, write.value))
            unanswered.push_back(write.address);
        progress.report(write.address * 100 / 160);
    }
    progress.report(100);
    progress.finish();
    if (!unanswered.empty())
        return fail("%s", factoryOutcomeText(unanswered, factory_.writes.size()));
    return EXIT_OK;
}

// The read-back of the window's settings page; a model-3.0 camera has none,
// and the command then sends nothing more.
int Session::readSettings(const char* command, CameraSettings* settings)
{
    if (link_->camModel == CAM_MODEL_30)
        return fail("%s", std::string(command) +
                              ": a model 3.0 camera cannot read its settings back; nothing written");
    unsigned char registers[SETTINGS_REGISTER_COUNT];
    if (!readSettingsBack(*link_, registers))
        return fail("%s", std::string(command) + ": the settings read-back got no answer; nothing written");
    *settings = settingsFromRegisters(registers);
    return EXIT_OK;
}

// The settings as the window's Save Camera Settings writes them: the
// settings write sequence, as factory writes it back.
int Session::saveSettings()
{
    CameraSettings settings;
    if (const int failed = readSettings("settings", &settings))
        return failed;
    const std::string text = registerFileText(settingsWrites(settings, link_->camModel));
    return writeOutput(options_.args[0], QByteArray::fromStdString(text));
}

// As the window's Lock Colours: the settings read back, written with both
// automatic modes off.
int Session::lock()
{
    CameraSettings settings;
    if (const int failed = readSettings("lock", &settings))
        return failed;
    const CameraSettings locked = lockedSettings(settings);
    const std::vector<RegisterWrite> writes = settingsWrites(locked, link_->camModel);
    std::vector<int> unanswered;
    for (const RegisterWrite& write : writes)
        if (!link_->writeRegister(write.address, write.value))
            unanswered.push_back(write.address);
    if (!unanswered.empty())
        return fail("%s", "lock: " + factoryOutcomeText(unanswered, writes.size()));
    printf("%s\n", lockedText(locked).c_str());
    return EXIT_OK;
}

// Where overlay draws the frames of a clip of `frames`: nothing without
// --png; a one-frame clip exactly the file named (- too); a longer clip one
// numbered file per frame.  Empty with the refusal when none will do.
std::vector<std::string> Session::overlayPictureNames(int frames, std::string* refusal)
{
    const std::string& png = options_.png;
    std::vector<std::string> names;
    if (png.empty())
        return names;
    if (frames == 1)
        return {png};
    if (png == "-") {
        *refusal = "--png - takes a one-frame clip; " + shownName(options_.frame) + " has " +
                   groupedNumber(frames) + " frames";
        return names;
    }
    for (int number = 1; number <= frames; ++number)
        names.push_back(numberedName(png, number, frames));
    return names;
}

// Each frame of a saved frame or clip under a table, with no camera: a
// line of class shares per frame, and with --png the window's LUT Overlap
// of each.  With --png - the one picture goes to standard output alone.
int Session::overlay()
{
    LutModel model;
    if (const int refused = readLutInput(options_.lut, model.lutData()))
        return refused;
    QString why;
    QByteArray clip;
    if (!readClipFile(QString::fromLocal8Bit(options_.frame.c_str()), &clip, &why))
        return fail("%s", shownName(options_.frame) + " " + reasonText(why));
    const int frames = clip.size() / FRAME_SIZE;
    std::string refusal;
    const std::vector<std::string> pictures = overlayPictureNames(frames, &refusal);
    if (!refusal.empty())
        return fail("%s", refusal);
    // Every picture's name is looked at before anything is written.
    for (const std::string& name : pictures)
        if (const int refused = checkOutput(name))
            return refused;
    const bool printShares = options_.png != "-";
    for (int i = 0; i < frames; ++i) {
        model.setFrame(reinterpret_cast<const unsigned char*>(clip.constData()) + i * FRAME_SIZE);
        if (printShares) {
            std::string line = std::to_string(i + 1);
            for (const LutModel::ClassCoverage& coverage : model.classCoverage())
                line += " " + percentText(coverage.pixels);
            printf("%s\n", line.c_str());
        }
        if (pictures.empty())
            continue;
        QImage image;
        model.renderOverlay(image);
        if (const int failed = savePng(image, pictures[size_t(i)]))
            return failed;
    }
    return EXIT_OK;
}

// What one drag over the rectangle teaches the class, on every frame of a
// frame file or clip, with no camera: the table from --lut (or an empty
// one) taught and written to OUT as read-lut writes, then the window's
// summary line. Every input is read and the output looked at before
// anything is written; a refusal writes nothing.
int Session::teach()
{
    unsigned char lut[LUT_SIZE] = {};
    const int refused = options_.lut.empty() ? EXIT_OK : readLutInput(options_.lut, lut);
    if (refused)
        return refused;
    QString why;
    QByteArray frames;
    if (!readClipFile(QString::fromLocal8Bit(options_.frame.c_str()), &frames, &why))
        return fail("%s", shownName(options_.frame) + " " + reasonText(why));
    const std::string& out = options_.args[0];
    if (const int unwritable = checkOutput(out))
        return unwritable;
    QString summary;
    if (options_.exact) {
        summary = exactSummary(options_.teachClass, applyExact(lut, options_.teachClass, options_.box, frames));
    } else {
        const TeachCells cells = teachCells({TeachExample{options_.box, frames}}, options_.tolerance);
        summary = teachSummary(options_.teachClass, applyTeaching(lut, options_.teachClass, TeachCells(), cells));
    }
    if (const int failed = writeOutput(out, lut, LUT_SIZE))
        return failed;
    // Beside a table on standard output, the line goes to the other stream.
    fprintf(out == "-" ? stderr : stdout, "%s\n", summary.toLocal8Bit().constData());
    return EXIT_OK;
}

}  // namespace

int runCommand(const CliOptions& options)
{
    Session session(options);
    return session.run();
}
