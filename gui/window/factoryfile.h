// The factory register file: pairs of hexadecimal numbers, register then
// value, separated by white space (line breaks included).  It is read whole
// before anything is written, so a file that names a register the camera
// does not have writes nothing at all.
#pragma once

#include <string>
#include <vector>

struct RegisterWrite {
    int address;  // 0x00..0xFF
    int value;    // the lowest 8 bits of the number in the file
};

enum FactoryProblem {
    FACTORY_OK,
    FACTORY_CANNOT_OPEN,
    FACTORY_BAD_REGISTER,  // a register outside 00..FF: nothing may be written
    FACTORY_NOT_A_NUMBER,  // text that is not a hexadecimal number
    FACTORY_NO_VALUE,      // the last register has no value
};

struct FactoryFile {
    std::vector<RegisterWrite> writes;  // the pairs before any problem, in file order
    FactoryProblem problem = FACTORY_OK;
    int problemLine = 0;       // line of the problem, counted from 1
    std::string problemText;   // the offending number or text
};

// Reads the pairs as the format "%X %X" reads them: each number may carry a
// sign and a 0x prefix.  Reading stops at the first text that is not a
// hexadecimal number, or a register left without its value.  On
// FACTORY_BAD_REGISTER the write list is empty.
FactoryFile readFactoryFile(const std::string& path);
// The same for the file's text.
FactoryFile readFactoryText(const std::string& text);

// One line telling what is wrong with the file (empty for FACTORY_OK).
std::string factoryProblemText(const std::string& path, const FactoryFile& file);
