// padwatch's command line, port text and log file name on fuzzed
// arguments.
//
// Input: the arguments after the program name, each ended by a NUL byte
// (the last one may be unterminated).
//
// Oracles:
// - the port text and the log file name are each the argument right after
//   a -p/-P or -f/-F (never taken without one);
// - every argument taken as port text gives the same port number as the C
//   library's strtol (white space, sign, decimal digits, the int range);
// - a log file name is used as given or with the current-folder prefix in
//   front, and the name used stays the same when used again.
#include "console.h"
#include "fuzz_arguments.h"
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, const std::string& text)
{
    fprintf(stderr, "%s: \"%s\"\n", what, text.c_str());
    abort();
}

std::vector<std::string> splitArguments(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"padwatch"};
    appendArguments(args, data, size, 64);
    return args;
}

bool followsOneOf(const std::vector<std::string>& args, const std::string& value, const char* a, const char* b)
{
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == value && (args[i - 1] == a || args[i - 1] == b))
            return true;
    }
    return false;
}

bool strtolPort(const std::string& text, int& port)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    port = int(value);
    return true;
}

void checkPort(const std::string& text)
{
    int port = -1;
    int expected = -1;
    bool ok = parsePort(text, port);
    bool expectedOk = strtolPort(text, expected);
    if (ok != expectedOk || (ok && port != expected))
        fail("the port text gives another number than strtol", text);
}

void checkLogName(const std::string& name)
{
    std::string used = logFileName(name);
    if (used != name && used != CURRENT_FOLDER_PREFIX + name)
        fail("the log file name was changed beyond the folder prefix", name);
    if (logFileName(used) != used)
        fail("the name used for the log file changes when used again", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args = splitArguments(data, size);
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);

    PadwatchOptions options = parseOptions(int(args.size()), argv.data());
    if (!options.strCOM.empty() && !followsOneOf(args, options.strCOM, "-p", "-P"))
        fail("the port text is no value of -p or -P", options.strCOM);
    if (options.fileGiven && !followsOneOf(args, options.strOutFile, "-f", "-F"))
        fail("the log file name is no value of -f or -F", options.strOutFile);

    checkPort(options.strCOM);
    for (size_t i = 1; i < args.size(); ++i) {
        checkPort(args[i]);
        checkLogName(args[i]);
    }
    return 0;
}
