// padwatch: tries out a ZigBee remote-control link from the PC keyboard.
//
// Each key of the key table is sent as a remote-controller button word
// followed by the release word 0; every word received from the far end is
// printed with its direction bits named.  The space bar ends the program.
// A log file, when asked for, gets every word line the console shows.
#include "console.h"
#include "options.h"
#include "port_refusal.h"
#include "zigbee.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

struct KeyWord {
    char key;
    int word;
    const char* text;
};

static const KeyWord KEY_TABLE[] = {
    {'w', 1, "\tUP\n"},    {'s', 2, "\tDOWN\n"},  {'a', 4, "\tLEFT\n"},  {'d', 8, "\tRIGHT\n"},
    {'1', 16, "\tB-1\n"},  {'2', 32, "\tB-2\n"},  {'3', 64, "\tB-3\n"},  {'4', 128, "\tB-4\n"},
    {'5', 256, "\tB-5\n"}, {'6', 512, "\tB-6\n"},
};

struct DirectionBit {
    int value;
    const char* text;
};

static const DirectionBit DIRECTION_BITS[] = {
    {1, "UP "}, {2, "DOWN "}, {4, "LEFT "}, {8, "RIGHT"},
};

static const KeyWord* findKey(char key)
{
    for (const KeyWord& k : KEY_TABLE) {
        if (k.key == key)
            return &k;
    }
    return nullptr;
}

// The log file and what became of it.
struct LogFile {
    std::ofstream file;
    std::string name;     // as opened
    bool failed = false;  // a write did not reach the file (a full disk)
};

// Only a regular file (or a new one) can be a log: opening a FIFO would
// wait for a reader for ever, and a device or folder is no log.
static bool canBeLog(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// Set once standard output was found unwritable (a full disk, a pipe
// nobody reads, closed at start); the exit status then says so.
static bool gbOutputLost = false;

// Flushes standard output and reports, once and on standard error, the
// first time it could not be written.
static void checkOutput()
{
    if (gbOutputLost)
        return;
    // A failed std::endl has already marked the stream: flushing again
    // brings back the reason.
    std::cout.clear();
    errno = 0;
    if (std::cout.flush() && !std::ferror(stdout))
        return;
    const int error = errno;
    gbOutputLost = true;
    std::fprintf(stderr, "padwatch: cannot write standard output: %s\n",
                 error ? std::strerror(error) : "write error");
}

// Reports the first write to the log that failed (a full disk), once; the
// watch goes on without the log.
static void checkLog(LogFile& log)
{
    if (log.failed || log.file)
        return;
    log.failed = true;
    std::cout << "\nUnable to write file: " << shownFileName(log.name) << "\n";
    checkOutput();
}

// Opens the log for appending and marks the start of this run in it.
static bool openLogFile(const std::string& strOutFile, LogFile& log)
{
    log.name = logFileName(strOutFile);
    if (canBeLog(log.name))
        log.file.open(log.name, std::ios::out | std::ios::app);
    if (!log.file.is_open()) {
        std::cout << "\nUnable to open file: " << shownFileName(log.name);
        return false;
    }
    std::cout << "\nFile opened successfully...";
    log.file << "\n\n" << std::flush;
    checkLog(log);
    return true;
}

// Sleeps until a key comes, then takes it.
static char waitForKey()
{
    checkOutput();
    console_wait_key();
    return char(_getch());
}

static std::string readWord()
{
    console_lines();
    std::string word;
    std::cin >> word;
    return word;
}

// The prompts.  False when the log file was asked for but could not be
// opened.
static bool interactiveStart(std::string& strCOM, LogFile& log)
{
    std::cout << "COM:";
    strCOM = readWord();
    std::cout << "COM" << strCOM << "\n" << "Output to file? (y/n)";
    char answer = waitForKey();
    if (answer == 'y' || answer == 'Y') {
        std::cout << std::endl << "Enter file name: ";
        std::string strOutFile = readWord();
        std::cout << shownFileName(strOutFile);
        if (!openLogFile(strOutFile, log))
            return false;
    }
    std::cout << std::endl;
    checkOutput();
    return true;
}

// The options of the command line; a log file named with -f is opened as
// at the prompt.  False when that fails.
static bool optionStart(int argc, char* argv[], std::string& strCOM, LogFile& log)
{
    PadwatchOptions options = parseOptions(argc, argv);
    strCOM = options.strCOM;
    return !options.fileGiven || openLogFile(options.strOutFile, log);
}

// Shows a line of the watch on the console and, when a log is open, writes
// it to the log first; both are flushed at once, so a killed program has
// logged every line it showed.  The first write that fails (a full disk)
// is reported once; the watch goes on without the log.
static void showLine(const std::string& line, LogFile& log)
{
    const bool logging = log.file.is_open() && !log.failed;
    if (logging)
        log.file << line << std::flush;
    std::cout << line;
    checkOutput();
    if (logging)
        checkLog(log);
}

static std::string receivedLine(int wRxData)
{
    std::ostringstream line;
    line << "Received: " << wRxData << "\t";
    for (const DirectionBit& bit : DIRECTION_BITS) {
        if (wRxData & bit.value)
            line << bit.text;
    }
    line << "\n";
    return line.str();
}

// Sends the word of each key pressed (then the release word 0) and shows
// each word received, until the space bar.  False when the adapter's port
// failed (the adapter is gone): a word is shown as sent only once it went
// out, and every word received before the failure is shown.
static bool watch(LogFile& log)
{
    for (;;) {
        if (_kbhit()) {
            char cahr = char(_getch());
            if (cahr == ' ')
                return true;
            if (const KeyWord* key = findKey(cahr)) {
                int wTxData = key->word;
                if (!zgb_tx_data(wTxData))
                    return false;
                showLine(std::to_string(wTxData) + key->text, log);
            }
            if (!zgb_tx_data(0))
                return false;
        }
        if (zgb_rx_check() == 1)
            showLine(receivedLine(zgb_rx_data()), log);
        else if (zgb_port_failed())
            return false;
    }
}

// Opens the adapter and watches it.  False when the port did not open or
// failed on the way.
static bool watchAdapter(const std::string& strCOM, LogFile& log)
{
    int devIndex = 0;
    if (!parsePort(strCOM, devIndex) || !zgb_initialize(devIndex)) {
        std::cout << "Failed to open Serial!\n";
        if (zgb_refusal())
            std::cout << portRefusalText(zgb_refusal(), devIndex) << "\n";
        return false;
    }
    std::cout << "\n\nTo quit press SPACE key\n";
    checkOutput();
    if (!watch(log)) {
        std::cout << "\nSerial port failed: the adapter has gone.\n";
        return false;
    }
    return true;
}

// The exit status: 0 after the space bar, 1 when the log file or the
// adapter's port could not be opened, the adapter went away, a log write
// failed, or there was no keyboard (standard input closed).  (main adds
// standard output that could not be written.)
static int run(int argc, char* argv[])
{
    if (console_input_closed()) {
        std::cout << "No keyboard: standard input is closed.\n";
        return 1;
    }
    std::string strCOM;
    LogFile log;
    bool started = argc > 1 ? optionStart(argc, argv, strCOM, log) : interactiveStart(strCOM, log);
    bool watched = started && watchAdapter(strCOM, log);
    zgb_terminate();
    if (log.file.is_open()) {
        log.file.close();
        checkLog(log);
    }
    return watched && !log.failed ? 0 : 1;
}

int main(int argc, char* argv[])
{
    console_start();
    if (console_output_closed()) {
        gbOutputLost = true;
        std::fprintf(stderr, "padwatch: cannot write standard output: it is closed\n");
    }
    int status = run(argc, argv);
    std::cout << "\nPress any key to continue...\n";
    waitForKey();
    std::cout << "Good riddance";
    checkOutput();
    return gbOutputLost ? 1 : status;
}
