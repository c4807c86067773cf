// The lumeye command line: parsing and the commands, each run over one
// camera link.
#pragma once

#include "teaching.h"

#include <string>
#include <vector>

struct CliOptions {
    std::string link = "usb2dyn";
    int port = 0;
    std::string png;    // --png FILE for regions, grid, gvg and overlay
    std::string lut;    // --lut FILE for overlay; for teach the table to start from
    std::string frame;  // --frame FILE for overlay and teach: a frame or a clip
    int count = 0;      // --count N for capture: a clip of N pictures; 0 without it
    // teach: --box (invalid without it), --class (0 without it),
    // --tolerance and --exact.
    TeachBox box;
    int teachClass = 0;
    int tolerance = TEACH_TOLERANCE_DEFAULT;
    bool toleranceGiven = false;
    bool exact = false;
    std::string command;
    std::vector<std::string> args;
    bool help = false;
};

// Exit codes of the program.
enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

extern const char* const USAGE_TEXT;
extern const char* const SHORT_USAGE;

// Fills options from the arguments; false with a reason on a usage error.
bool parseCommandLine(const std::vector<std::string>& arguments, CliOptions* options, std::string* error);

// Every option name the parser accepts, with its dashes ("--link").
std::vector<std::string> commandLineOptionNames();

// Whether a file name ends in ".png", in any case: capture writes a
// picture there, and a clip never goes there.
bool endsWithPngName(const std::string& name);

// Decimal or 0x-prefixed hexadecimal, 0 to 255.
bool parseByteValue(const std::string& text, int* value);

// Runs the command; returns the exit code.
// Every command but ports, overlay and teach opens the port first.
int runCommand(const CliOptions& options);
