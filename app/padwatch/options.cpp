#include "options.h"

#include "console.h"

#include <cstdio>
#include <cstring>
#include <sstream>

PadwatchOptions parseOptions(int argc, const char* const argv[])
{
    PadwatchOptions options;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string option = argv[i];
        if (option == "-p" || option == "-P") {
            options.strCOM = argv[++i];
        } else if (option == "-f" || option == "-F") {
            options.strOutFile = argv[++i];
            options.fileGiven = true;
        }
    }
    return options;
}

bool parsePort(const std::string& strCOM, int& devIndex)
{
    std::stringstream strstr(strCOM);
    return bool(strstr >> devIndex);
}

static bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// A name that already says where it lives is used as typed: one of the
// relative folders .\ ./ ..\ ../, a drive path such as C:\log.txt, or a
// platform path such as /tmp/log.txt on Linux.  A leading quotation mark or
// apostrophe is looked past, but stays part of the name.
static bool namesItsFolder(const std::string& name)
{
    std::string rest = name;
    if (!rest.empty() && (rest[0] == '"' || rest[0] == '\''))
        rest.erase(0, 1);
    static const char* const RELATIVE_FOLDERS[] = {".\\", "./", "..\\", "../"};
    for (const char* folder : RELATIVE_FOLDERS) {
        if (startsWith(rest, folder))
            return true;
    }
    if (rest.size() >= 3 && rest[1] == ':' && (rest[2] == '\\' || rest[2] == '/'))
        return true;
    return console_is_rooted_name(rest);
}

// Any other name lands in the current folder.
std::string logFileName(const std::string& strOutFile)
{
    if (namesItsFolder(strOutFile))
        return strOutFile;
    std::stringstream strstr;
    strstr << CURRENT_FOLDER_PREFIX << strOutFile;
    return strstr.str();
}

std::string shownFileName(const std::string& name)
{
    std::string shown;
    for (const char byte : name) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F) {
            shown += byte;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        shown += escape;
    }
    return shown;
}
