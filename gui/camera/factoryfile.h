// The factory register file: pairs of hexadecimal numbers, register then
// value, separated by white space (line breaks included). The window's
// Reset Factory Settings and Load Camera Settings and `lumeye factory` read
// it with this one parser and show its messages; the window's Save Camera
// Settings and `lumeye settings` write it, so each takes the others' files. The file is read and checked whole before
// anything is written: a file with any bad word writes nothing at all, so a
// damaged file never leaves the camera half set.
#pragma once

#include "camera_types.h"

#include <QString>

#include <string>
#include <vector>

enum FactoryProblem {
    FACTORY_OK,
    FACTORY_CANNOT_OPEN,     // missing, unreadable, no regular file, or too large to be a register file
    FACTORY_EMPTY,           // not a single pair
    FACTORY_NOT_A_NUMBER,    // a word that is not a hexadecimal number
    FACTORY_BAD_REGISTER,    // a register outside 00..FF (it would wrap onto another one)
    FACTORY_BAD_VALUE,       // a value outside 00..FF (it would be cut to its lowest byte)
    FACTORY_NO_VALUE,        // the last register has no value
    FACTORY_TOO_MANY_PAIRS,  // more pairs than a camera has registers
};

// A camera has 256 registers; a file of more pairs is no register file.
const int FACTORY_MAX_PAIRS = 256;
// Room for every pair with generous spacing; a larger file is not read.
const long long FACTORY_MAX_BYTES = 64 * 1024;

struct FactoryFile {
    std::string path;                   // the file's full path (empty for a text)
    std::vector<RegisterWrite> writes;  // every pair in file order; empty unless FACTORY_OK
    FactoryProblem problem = FACTORY_OK;
    int problemLine = 0;                // line of the problem, counted from 1
    std::string problemText;            // the offending word; why it cannot be opened
};

// Each number is read as the format "%X" reads it (an optional sign and
// 0x prefix, then hexadecimal digits) and must lie in 00..FF.
FactoryFile readFactoryFile(const std::string& path);
// The same for a file the user chose, named as Qt names it.
FactoryFile readRegisterFile(const QString& path);
// The same for the file's text.
FactoryFile readFactoryText(const std::string& text);

// The writes as a register file: each pair on a line of its own, register
// and value as two-digit hexadecimal numbers ("73 01"), in their order.
std::string registerFileText(const std::vector<RegisterWrite>& writes);

// One line telling what is wrong with the file, naming its full path and
// the line (empty for FACTORY_OK). Words from the file are quoted safely.
std::string factoryProblemText(const FactoryFile& file);

// How the writes went: every register answered, or which did not and that
// the camera may be half set.
std::string factoryOutcomeText(const std::vector<int>& unanswered, size_t written);
