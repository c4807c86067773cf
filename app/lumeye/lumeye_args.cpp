#include "lumeye_cli.h"

#include "framefile.h"
#include "userfile.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>

const char* const USAGE_TEXT =
    "Usage: lumeye [--link TYPE] [--port N] COMMAND [ARGS]\n"
    "       lumeye [--link TYPE] [--port N] capture --count N FILE\n"
    "       lumeye overlay --lut FILE --frame FILE [--png FILE]\n"
    "       lumeye teach --frame FILE --box X0,Y0,X1,Y1 --class N [--lut FILE]\n"
    "                    [--tolerance T] [--exact] OUT\n"
    "\n"
    "Talks to a Lumeye camera through one serial port, as the LumeyeGUI window does.\n"
    "\n"
    "Options:\n"
    "  --link TYPE   connection type: usb2dyn (default, 1,000,000 baud), rbc (RoboBuilder\n"
    "                RBC controller, 115,200 baud), cm5 or cm510 (CM-5 / CM-510 controller,\n"
    "                57,600 baud), direct (camera wired to the port, 115,200 baud)\n"
    "  --port N      COM port number (default 0); on Linux port N is $COM_PORT_DIR/COMN\n"
    "                when COM_PORT_DIR is set, else /dev/ttyUSBN\n"
    "  --png FILE    with regions, grid and gvg: capture a frame first and also draw the\n"
    "                results over it into the PNG file (not -); with overlay: the picture\n"
    "                to write; of a longer clip one per frame, numbered with at least\n"
    "                three digits and as many as the last number has (out.png: out-001.png,\n"
    "                out-002.png, ...; of 1,000 frames out-0001.png to out-1000.png)\n"
    "  --lut FILE    with overlay: the 4096-byte LUT file; with teach: the table to start\n"
    "                from (default: an empty table)\n"
    "  --frame FILE  with overlay and teach: a raw frame file of 19,200 bytes or a clip of\n"
    "                such frames back to back (at most 1,000), as capture writes them\n"
    "  --count N     with capture: N pictures (1 to 1,000) back to back into FILE, a clip\n"
    "  --box X0,Y0,X1,Y1\n"
    "                with teach: the rectangle dragged, by two opposite corners in camera\n"
    "                pixels (columns 0 to 159, rows 0 to 119), both included\n"
    "  --class N     with teach: the colour class taught, 1 to 7 (Color 1 to Color 7)\n"
    "  --tolerance T with teach: 0 (narrow) to 100 (wide), as the window's slider; default 50\n"
    "  --exact       with teach: every cell under the rectangle, as the window's Alt-drag\n"
    "  -h, --help    show this text\n"
    "\n"
    "Commands:\n"
    "  ports                  list the port numbers that open, one per line\n"
    "  check                  identify the camera; prints the check message\n"
    "  capture FILE           capture one 160 x 120 frame; FILE ending .png gets the\n"
    "                         true-colour image, any other name the 19,200 raw bytes of\n"
    "                         the column-major frame; with --count N, N frames back to\n"
    "                         back, a clip (FILE not .png; usually .clip); a picture that\n"
    "                         fails writes nothing and names its number\n"
    "  flash-lut FILE         send a 4096-byte LUT file to the camera\n"
    "  read-lut FILE          read the camera's LUT into a 4096-byte file\n"
    "  regions                let the camera find colour regions; prints the region lines\n"
    "  grid                   gridding result: 24 rows of 32 cells as hex bytes\n"
    "  gvg                    GVG result: 16 rows of 20 cells as hex bytes (the last row\n"
    "                         is not drawn)\n"
    "  reg-read ADDR [COUNT]  read COUNT registers (default 1, at most 255) from ADDR;\n"
    "                         prints two-digit hex bytes separated by spaces\n"
    "  reg-write ADDR VALUE   write one register\n"
    "  factory FILE           write the register/value pairs of a factory register file\n"
    "                         (pairs of hexadecimal numbers 00 to FF separated by white\n"
    "                         space, at most 256, as camerareg15.txt); a file with any\n"
    "                         other word writes nothing\n"
    "  settings FILE          read the camera's image settings back and write them as a\n"
    "                         register file that factory (and the window's Load Camera\n"
    "                         Settings) takes: \"73 01\" and so on, one pair a line, in\n"
    "                         the order the settings are written; not for a model 3.0\n"
    "                         camera, which cannot be read back\n"
    "  lock                   lock the camera's colours: read the settings back and write\n"
    "                         them with automatic exposure and white balance off, keeping\n"
    "                         the exposure and colour gains read; prints what it kept;\n"
    "                         not for a model 3.0 camera\n"
    "  overlay                print, for each frame of --frame, a line: its number from\n"
    "                         1, then the share of the frame in percent (two decimals)\n"
    "                         of Background and of Color 1 to Color 7 as the table of\n"
    "                         --lut classes it, separated by spaces (\"3 81.20 6.35 0.00\n"
    "                         ...\"); with --png, also draw each frame with the table as\n"
    "                         the window's LUT Overlap shows it (--png -: a one-frame\n"
    "                         picture on stdout, no lines); needs no camera, opens no port\n"
    "  teach OUT              teach --class what one drag over --box teaches, on every\n"
    "                         frame of --frame (a frame or a clip, the rectangle at the\n"
    "                         same place in each): the colour of the object under the\n"
    "                         rectangle, not the background in its corners and around it;\n"
    "                         cells other classes hold stay theirs.  Starts from --lut or\n"
    "                         an empty table, writes the table to OUT as read-lut does and\n"
    "                         prints the window's summary line (\"Teach Color 1: 14 cells;\n"
    "                         3 cells left to Color 2\"; on stderr when OUT is -); needs no\n"
    "                         camera, opens no port\n"
    "\n"
    "ADDR, COUNT and VALUE are decimal or 0x-prefixed hexadecimal, 0 to 255.\n"
    "Every command except ports, overlay and teach opens the port and checks the camera\n"
    "first; the check message goes to stderr (to stdout for check).  LUT transfers\n"
    "and captures show a progress bar on stderr when it is a terminal; Ctrl-C during\n"
    "a LUT transfer ends it cleanly (started with SIGINT ignored, every command keeps\n"
    "it ignored).\n"
    "\n"
    "Input files are read whole, from regular files only (a FIFO, device or folder is\n"
    "refused), before the port opens.  An output FILE that is a regular file is\n"
    "replaced only when complete; a device or FIFO is written in place; - is\n"
    "standard output.\n"
    "\n"
    "Exit status: 0 success, 1 the operation failed (message on stderr), 2 usage error.\n";

// Both limits are inclusive and leave out the command word itself: reg-read with 1 and 2 takes
// ADDR alone or ADDR COUNT.
struct CommandShape {
    const char* name;
    int minArgs;
    int maxArgs;
};

const char* const SHORT_USAGE =
    "Usage: lumeye [--link usb2dyn|rbc|cm5|cm510|direct] [--port N] COMMAND [ARGS]\n"
    "Commands: ports, check, capture FILE, flash-lut FILE, read-lut FILE, regions, grid, gvg,\n"
    "          reg-read ADDR [COUNT], reg-write ADDR VALUE, factory FILE, settings FILE, lock,\n"
    "          capture --count N FILE, overlay --lut FILE --frame FILE [--png FILE],\n"
    "          teach --frame FILE --box X0,Y0,X1,Y1 --class N [--lut FILE] [--tolerance T]\n"
    "          [--exact] OUT\n"
    "Run 'lumeye --help' for details.\n";

static const CommandShape COMMANDS[] = {
    {"ports", 0, 0},   {"check", 0, 0},     {"capture", 1, 1}, {"flash-lut", 1, 1},
    {"read-lut", 1, 1}, {"regions", 0, 0},  {"grid", 0, 0},    {"gvg", 0, 0},
    {"reg-read", 1, 2}, {"reg-write", 2, 2}, {"factory", 1, 1}, {"overlay", 0, 0},
    {"settings", 1, 1}, {"lock", 0, 0}, {"teach", 1, 1},
};

// createLink has to know a name added here as well: it gives a DataLinkUSB2Dyn for a name it does
// not recognise, without an error.
static const char* const LINKS[] = {"usb2dyn", "rbc", "cm5", "cm510", "direct"};

// The result points into the static table, so it stays valid and is not to be freed; null means
// the name is unknown. The match is exact, including case.
static const CommandShape* findCommand(const std::string& name)
{
    for (const CommandShape& c : COMMANDS)
        if (name == c.name)
            return &c;
    return nullptr;
}

static bool knownLink(const std::string& name)
{
    for (const char* link : LINKS)
        if (name == link)
            return true;
    return false;
}

// A clip's number of pictures: decimal, 1 to MAX_CLIP_FRAMES.
static bool parseCount(const std::string& text, int* count)
{
    if (text.empty() || text.size() > 4)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *count = atoi(text.c_str());
    return *count >= 1 && *count <= MAX_CLIP_FRAMES;
}

// A decimal number of at most `digits` digits, from 0 to `highest`.
static bool parseBounded(const std::string& text, size_t digits, int highest, int* value)
{
    if (text.empty() || text.size() > digits)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *value = atoi(text.c_str());
    return *value <= highest;
}

// Two opposite corners of a rectangle of camera pixels, "X0,Y0,X1,Y1", in
// either order; the box runs from the smaller to the larger of each.
static bool parseBox(const std::string& text, TeachBox* box)
{
    int numbers[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos ||
            !parseBounded(text.substr(start, end - start), 3, i % 2 == 0 ? FRAME_WIDTH - 1 : FRAME_HEIGHT - 1,
                          &numbers[i]))
            return false;
        start = end + 1;
    }
    box->x0 = std::min(numbers[0], numbers[2]);
    box->x1 = std::max(numbers[0], numbers[2]);
    box->y0 = std::min(numbers[1], numbers[3]);
    box->y1 = std::max(numbers[1], numbers[3]);
    return true;
}

// Digits only, so a sign or a space is refused. The limit of six digits keeps the value at 999999
// or less, which atoi can hold in an int. On false *port keeps its old value.
static bool parsePort(const std::string& text, int* port)
{
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    *port = atoi(text.c_str());
    return true;
}

// The options, as --help lists them.  An option added here needs its line
// in USAGE_TEXT and in the man page: the tests compare the three.
static const QCommandLineOption HELP_OPTION({"h", "help"}, QString());
static const QCommandLineOption LINK_OPTION("link", QString(), "TYPE");
static const QCommandLineOption PORT_OPTION("port", QString(), "N");
static const QCommandLineOption PNG_OPTION("png", QString(), "FILE");
static const QCommandLineOption LUT_OPTION("lut", QString(), "FILE");
static const QCommandLineOption FRAME_OPTION("frame", QString(), "FILE");
static const QCommandLineOption COUNT_OPTION("count", QString(), "N");
static const QCommandLineOption BOX_OPTION("box", QString(), "X0,Y0,X1,Y1");
static const QCommandLineOption CLASS_OPTION("class", QString(), "N");
static const QCommandLineOption TOLERANCE_OPTION("tolerance", QString(), "T");
static const QCommandLineOption EXACT_OPTION("exact", QString());

static const QCommandLineOption* const OPTIONS[] = {&HELP_OPTION,  &LINK_OPTION,  &PORT_OPTION,  &PNG_OPTION,
                                                    &LUT_OPTION,   &FRAME_OPTION, &COUNT_OPTION, &BOX_OPTION,
                                                    &CLASS_OPTION, &TOLERANCE_OPTION, &EXACT_OPTION};

std::vector<std::string> commandLineOptionNames()
{
    std::vector<std::string> names;
    // Qt keeps the names without dashes, so a one-letter name gets one dash and a longer name two:
    // "h" becomes -h and "help" becomes --help.
    for (const QCommandLineOption* option : OPTIONS)
        for (const QString& name : option->names())
            names.push_back((name.size() == 1 ? "-" : "--") + name.toStdString());
    return names;
}

// Back to the bytes the argument came as (file names need not be UTF-8).
static std::string localBytes(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// The option values into options; false with a reason when one is unusable.
static bool takeOptions(const QCommandLineParser& parser, CliOptions* options, std::string* error)
{
    if (parser.isSet(LINK_OPTION)) {
        const std::string link = localBytes(parser.value(LINK_OPTION));
        if (!knownLink(link)) {
            *error = "unknown connection type '" + link + "'";
            return false;
        }
        options->link = link;
    }
    if (parser.isSet(PORT_OPTION)) {
        const std::string port = localBytes(parser.value(PORT_OPTION));
        if (!parsePort(port, &options->port)) {
            *error = "bad port number '" + port + "'";
            return false;
        }
    }
    if (parser.isSet(COUNT_OPTION)) {
        const std::string count = localBytes(parser.value(COUNT_OPTION));
        if (!parseCount(count, &options->count)) {
            *error = "--count needs a number of pictures from 1 to " + groupedNumber(MAX_CLIP_FRAMES) + ", not '" +
                     count + "'";
            return false;
        }
    }
    if (parser.isSet(BOX_OPTION)) {
        const std::string box = localBytes(parser.value(BOX_OPTION));
        if (!parseBox(box, &options->box)) {
            *error = "--box needs X0,Y0,X1,Y1: two corners, columns 0 to 159 and rows 0 to 119, not '" + box + "'";
            return false;
        }
    }
    if (parser.isSet(CLASS_OPTION)) {
        const std::string colorClass = localBytes(parser.value(CLASS_OPTION));
        if (!parseBounded(colorClass, 1, TEACH_CLASS_COUNT - 1, &options->teachClass) || options->teachClass < 1) {
            options->teachClass = 0;
            *error = "--class needs a colour class from 1 to 7, not '" + colorClass + "'";
            return false;
        }
    }
    if (parser.isSet(TOLERANCE_OPTION)) {
        const std::string tolerance = localBytes(parser.value(TOLERANCE_OPTION));
        if (!parseBounded(tolerance, 3, TEACH_TOLERANCE_MAX, &options->tolerance)) {
            *error = "--tolerance needs a number from 0 to 100, not '" + tolerance + "'";
            return false;
        }
        options->toleranceGiven = true;
    }
    options->exact = parser.isSet(EXACT_OPTION);
    const struct {
        const QCommandLineOption& option;
        std::string* value;
        const char* name;
    } files[] = {{PNG_OPTION, &options->png, "--png"},
                 {LUT_OPTION, &options->lut, "--lut"},
                 {FRAME_OPTION, &options->frame, "--frame"}};
    for (const auto& file : files) {
        if (!parser.isSet(file.option))
            continue;
        *file.value = localBytes(parser.value(file.option));
        if (file.value->empty()) {
            *error = std::string(file.name) + " needs a file name";
            return false;
        }
    }
    return true;
}

// teach needs its frames, its rectangle and its class; the tolerance is
// the slider of a teach, which the exact teach has not.
static bool checkTeachOptions(const CliOptions& options, std::string* error)
{
    if (options.frame.empty() || !teachBoxValid(options.box) || options.teachClass == 0) {
        *error = "teach needs --frame, --box and --class";
        return false;
    }
    if (options.exact && options.toleranceGiven) {
        *error = "--exact takes every cell under the rectangle: it has no --tolerance";
        return false;
    }
    if (!options.png.empty()) {
        *error = "--png goes with regions, grid, gvg or overlay";
        return false;
    }
    return true;
}

// Which command each file option goes with.
static bool checkFileOptions(const CliOptions& options, std::string* error)
{
    const std::string& command = options.command;
    if (options.count > 0 && command != "capture") {
        *error = "--count goes with capture";
        return false;
    }
    if (options.count > 0 && endsWithPngName(options.args[0])) {
        *error = "capture --count writes a clip of raw frames, not a picture: give a name that does not end in "
                 ".png (e.g. .clip)";
        return false;
    }
    const bool teachOptions =
        teachBoxValid(options.box) || options.teachClass != 0 || options.toleranceGiven || options.exact;
    if (command == "teach")
        return checkTeachOptions(options, error);
    if (teachOptions) {
        *error = "--box, --class, --tolerance and --exact go with teach";
        return false;
    }
    if (command == "overlay") {
        if (options.lut.empty() || options.frame.empty()) {
            *error = "overlay needs --lut and --frame";
            return false;
        }
        return true;
    }
    if (!options.lut.empty() || !options.frame.empty()) {
        *error = "--lut and --frame go with overlay or teach";
        return false;
    }
    if (!options.png.empty() && command != "regions" && command != "grid" && command != "gvg") {
        *error = "--png goes with regions, grid, gvg or overlay";
        return false;
    }
    if (options.png == "-") {
        *error = "--png - would mix the picture with the results printed on standard output";
        return false;
    }
    return true;
}

// The command and its arguments, checked against the command table.
static bool takeCommand(const QStringList& positional, CliOptions* options, std::string* error)
{
    if (positional.isEmpty()) {
        *error = "no command given";
        return false;
    }
    options->command = localBytes(positional.first());
    for (int i = 1; i < positional.size(); ++i)
        options->args.push_back(localBytes(positional[i]));
    // The lookup comes before the count and number checks, so a misspelt command is reported as
    // unknown and not as having wrong arguments.
    const CommandShape* shape = findCommand(options->command);
    if (!shape) {
        *error = "unknown command '" + options->command + "'";
        return false;
    }
    const int count = int(options->args.size());
    if (count < shape->minArgs || count > shape->maxArgs) {
        *error = "wrong number of arguments for " + options->command;
        return false;
    }
    // The numbers are only tested here and stay in args as text. regRead and regWrite parse them
    // again and ignore the result of parseByteValue, so they depend on this test; it also keeps
    // COUNT within regRead's 256-byte buffer.
    if (options->command == "reg-read" || options->command == "reg-write") {
        for (const std::string& number : options->args) {
            int value;
            if (!parseByteValue(number, &value)) {
                *error = "'" + number + "' is not a number from 0 to 255";
                return false;
            }
        }
    }
    return true;
}

// Options may stand before or after the command, as --name VALUE or
// --name=VALUE; a later one overrides an earlier one; "--" ends them.
bool parseCommandLine(const std::vector<std::string>& arguments, CliOptions* options, std::string* error)
{
    QCommandLineParser parser;
    for (const QCommandLineOption* option : OPTIONS)
        parser.addOption(*option);
    // Qt takes the first entry as the program name and does not parse it, so a name has to stand
    // in front of the user's arguments.
    QStringList qtArguments{"lumeye"};
    for (const std::string& argument : arguments)
        qtArguments << QString::fromLocal8Bit(argument.c_str());
    // parse() only reports a failure, whereas process() would print its own message and end the
    // program, bypassing the exit codes of main.
    const bool parsed = parser.parse(qtArguments);
    // Tested before the parse result, so --help works even beside an unknown option. The command
    // may then be empty, and the caller has to look at help first.
    if (parser.isSet(HELP_OPTION)) {
        options->help = true;
        return true;
    }
    if (!parsed) {
        *error = localBytes(parser.errorText());
        return false;
    }
    return takeOptions(parser, options, error) && takeCommand(parser.positionalArguments(), options, error) &&
           checkFileOptions(*options, error);
}

bool endsWithPngName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = char(tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

bool parseByteValue(const std::string& text, int* value)
{
    // A bare "0x" is too short to count as hexadecimal and then fails the digit test on its x.
    // "0x1F" leaves "1F", which gives 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // At most eight digits, leading zeros included. Where long has 32 bits, strtol turns FFFFFFFF
    // into LONG_MAX, which the range test still refuses.
    if (digits.empty() || digits.size() > 8)
        return false;
    // strtol would skip leading spaces, accept a sign and stop quietly at the first bad character;
    // testing every character first refuses " 5", "+5" and "12z".
    for (char c : digits) {
        // isxdigit is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        const bool ok = hex ? isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    // With the base given, a leading zero does not mean octal: "010" is 10.
    long v = strtol(digits.c_str(), nullptr, hex ? 16 : 10);
    if (v < 0 || v > 255)
        return false;
    *value = int(v);
    return true;
}
