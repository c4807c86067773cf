// padwatch: tries out a ZigBee remote-control link from the PC keyboard.
//
// Each key of the key table is sent as a remote-controller button word
// followed by the release word 0; every word received from the far end is
// printed with its direction bits named.  The space bar ends the program.
// A log file, when asked for, gets every word line the console shows.
#include "console.h"
#include "options.h"
#include "zigbee.h"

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

// Opens the log for appending and marks the start of this run in it.
static bool openLogFile(const std::string& strOutFile, std::ofstream& outFile)
{
    std::string name = logFileName(strOutFile);
    outFile.open(name, std::ios::out | std::ios::app);
    if (!outFile.is_open()) {
        std::cout << "\nUnable to open file: " << name;
        return false;
    }
    std::cout << "\nFile opened successfully...";
    outFile << "\n\n" << std::flush;
    return true;
}

static char waitForKey()
{
    std::cout.flush();
    while (!_kbhit()) {
    }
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
static bool interactiveStart(std::string& strCOM, std::ofstream& outFile)
{
    std::cout << "COM:";
    strCOM = readWord();
    std::cout << "COM" << strCOM << "\n" << "Output to file? (y/n)";
    char answer = waitForKey();
    if (answer == 'y' || answer == 'Y') {
        std::cout << std::endl << "Enter file name: ";
        std::string strOutFile = readWord();
        std::cout << strOutFile;
        if (!openLogFile(strOutFile, outFile))
            return false;
    }
    std::cout << std::endl;
    return true;
}

// The options of the command line; a log file named with -f is opened as
// at the prompt.  False when that fails.
static bool optionStart(int argc, char* argv[], std::string& strCOM, std::ofstream& outFile)
{
    PadwatchOptions options = parseOptions(argc, argv);
    strCOM = options.strCOM;
    return !options.fileGiven || openLogFile(options.strOutFile, outFile);
}

// Shows a line of the watch on the console and, when a log is open, writes
// it to the log first; both are flushed at once, so a killed program has
// logged every line it showed.
static void showLine(const std::string& line, std::ofstream& outFile)
{
    if (outFile.is_open())
        outFile << line << std::flush;
    std::cout << line << std::flush;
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
// each word received, until the space bar.
static void watch(std::ofstream& outFile)
{
    for (;;) {
        if (_kbhit()) {
            char cahr = char(_getch());
            if (cahr == ' ')
                return;
            if (const KeyWord* key = findKey(cahr)) {
                int wTxData = key->word;
                zgb_tx_data(wTxData);
                showLine(std::to_string(wTxData) + key->text, outFile);
            }
            zgb_tx_data(0);
        }
        if (zgb_rx_check() == 1)
            showLine(receivedLine(zgb_rx_data()), outFile);
    }
}

// The exit status: 0 after the space bar, 1 when the log file or the
// adapter's port could not be opened.
static int run(int argc, char* argv[])
{
    std::string strCOM;
    std::ofstream outFile;
    int status = 1;
    bool started = argc > 1 ? optionStart(argc, argv, strCOM, outFile) : interactiveStart(strCOM, outFile);
    if (started) {
        int devIndex = 0;
        if (parsePort(strCOM, devIndex) && zgb_initialize(devIndex)) {
            std::cout << "\n\nTo quit press SPACE key\n" << std::flush;
            watch(outFile);
            status = 0;
        } else {
            std::cout << "Failed to open Serial!\n";
        }
    }
    zgb_terminate();
    if (outFile.is_open())
        outFile.close();
    return status;
}

int main(int argc, char* argv[])
{
    console_start();
    int status = run(argc, argv);
    std::cout << "\nPress any key to continue...\n";
    waitForKey();
    std::cout << "Good riddance" << std::flush;
    return status;
}
