// lumeye's command line, as any list of arguments: the input is split at
// zero bytes.
//
// Oracles: the parser never crashes; what it accepts is a known command
// with its number of arguments, a known connection type, a port number
// that fits, register numbers that fit a byte, --png only with a command
// that draws, --count only with capture, from 1 to the clip's limit and
// never into a .png name, overlay only with its table and frames, and
// teach only with its frames, a rectangle inside the camera's picture, a
// class from 1 to 7 and a tolerance from 0 to 100 (none with --exact);
// their options with no other command.
#include "framefile.h"
#include "fuzz_arguments.h"
#include "lumeye_cli.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "oracle: %s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments;
    appendArguments(arguments, data, size);

    CliOptions options;
    std::string error;
    if (!parseCommandLine(arguments, &options, &error)) {
        if (error.empty())
            fail("a usage error without its reason");
        return 0;
    }
    if (options.help)
        return 0;
    static const std::set<std::string> LINKS = {"usb2dyn", "rbc", "cm5", "cm510", "direct"};
    static const std::set<std::string> DRAWING = {"regions", "grid", "gvg", "overlay"};
    if (!LINKS.count(options.link))
        fail("an unknown connection type was accepted");
    if (options.port < 0)
        fail("a negative port was accepted");
    if (options.command.empty())
        fail("no command, yet accepted");
    if (!options.png.empty() && !DRAWING.count(options.command))
        fail("--png accepted with a command that draws nothing");
    if (options.count != 0) {
        if (options.command != "capture")
            fail("--count accepted with a command that captures no clip");
        if (options.count < 1 || options.count > MAX_CLIP_FRAMES)
            fail("a clip's number of pictures beyond its limit was accepted");
        if (endsWithPngName(options.args.at(0)))
            fail("a clip was to be written into a .png name");
    }
    if (options.command == "overlay" && (options.lut.empty() || options.frame.empty()))
        fail("overlay accepted without its table or its frames");
    const bool teachOptions =
        teachBoxValid(options.box) || options.teachClass != 0 || options.toleranceGiven || options.exact;
    if (options.command == "teach") {
        if (options.frame.empty() || !teachBoxValid(options.box))
            fail("teach accepted without its frames or a rectangle inside the picture");
        if (options.teachClass < 1 || options.teachClass > 7)
            fail("teach accepted a class that is no colour class");
        if (options.tolerance < TEACH_TOLERANCE_MIN || options.tolerance > TEACH_TOLERANCE_MAX)
            fail("teach accepted a tolerance beyond the slider's");
        if (options.exact && options.toleranceGiven)
            fail("the exact teach accepted a tolerance");
    } else if (teachOptions) {
        fail("a teach option was accepted with another command");
    }
    if (options.command == "reg-read" || options.command == "reg-write") {
        for (const std::string& number : options.args) {
            int value;
            if (!parseByteValue(number, &value))
                fail("a register number beyond a byte was accepted");
        }
    }
    return 0;
}
