// padwatch's command line, port text and log file name, apart from the
// console so that they can be checked on their own (tests/fuzz).
#pragma once

#include <string>

struct PadwatchOptions {
    std::string strCOM;      // the port number text of the last -p/-P
    std::string strOutFile;  // the log file name of the last -f/-F
    bool fileGiven = false;  // a -f/-F with its value was given
};

// -p/-P port and -f/-F file, each followed by its value; anything else, and
// an option without a value, is skipped; a later option overrides an
// earlier one.  argv[0] is the program.
PadwatchOptions parseOptions(int argc, const char* const argv[]);

// The port number at the start of the text ("3" and "3x" give 3, leading
// white space and a sign are taken).  False when the text does not begin
// with a number that fits an int.
bool parsePort(const std::string& strCOM, int& devIndex);

// The name the log file is opened with: as typed when it says where it
// lives, else in the current folder.
std::string logFileName(const std::string& strOutFile);

// A file name as the console shows it: printable ASCII as it is, every
// other byte as an escape (\x1b), so that a name made of escape sequences
// cannot set the terminal's title or colours.  Backslashes stay single:
// they are the folder separator of a Windows name.
std::string shownFileName(const std::string& name);
