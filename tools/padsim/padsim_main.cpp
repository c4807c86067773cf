// padsim: a remote controller behind a ZigBee adapter, on a pseudo-terminal.
//
//   padsim [-p PORT] [-d FOLDER] [--no-echo]
//
// Links the device as FOLDER/COM<PORT> (default: port 3 in a fresh folder
// under /tmp), prints the COM_PORT_DIR to use, echoes every word received
// back to the sender unless --no-echo, and prints what arrives.  Commands
// on standard input, one a line:
//
//   word N [N...]   send words (decimal, or 0x... hexadecimal)
//   bad N           send word N with a damaged complement byte
//   noise XX [XX...] send raw bytes (hexadecimal)
//   sleep MS        pause
//   quit            end (so do Ctrl-C and SIGTERM)
#include "padsim.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

static volatile sig_atomic_t gbQuit = 0;

static void requestQuit(int) { gbQuit = 1; }

static void printWord(int word, void*)
{
    printf("received word %d\n", word);
    fflush(stdout);
}

static bool readNumber(const std::string& text, int base, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtol(text.c_str(), &end, base);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

// One command line; false for quit.
static bool runCommand(PadSim& sim, const std::string& line)
{
    std::istringstream in(line);
    std::string command, arg;
    in >> command;
    if (command.empty())
        return true;
    if (command == "quit")
        return false;
    long value = 0;
    bool understood = command == "word" || command == "bad" || command == "noise" || command == "sleep";
    while (understood && in >> arg) {
        if (!readNumber(arg, command == "noise" ? 16 : 0, value)) {
            understood = false;
        } else if (command == "word") {
            sim.sendWord(int(value));
        } else if (command == "bad") {
            sim.sendBadComplement(int(value));
        } else if (command == "noise") {
            sim.sendNoise({uint8_t(value)});
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(value));
        }
    }
    if (!understood)
        fprintf(stderr, "padsim: cannot use \"%s\"\n", line.c_str());
    return true;
}

static void usage(FILE* out)
{
    fprintf(out,
            "usage: padsim [-p PORT] [-d FOLDER] [--no-echo]\n"
            "  -p PORT     link the device as COM<PORT> (default 3)\n"
            "  -d FOLDER   folder for the COM link (default: a new temporary folder)\n"
            "  --no-echo   do not send the words received back\n"
            "  -h, --help  show this text\n"
            "commands on standard input, one a line:\n"
            "  word N [N...]     send words (decimal, or 0x... hexadecimal)\n"
            "  bad N             send word N with a damaged complement byte\n"
            "  noise XX [XX...]  send raw bytes (hexadecimal)\n"
            "  sleep MS          pause\n"
            "  quit              end (so do Ctrl-C and SIGTERM)\n");
}

int main(int argc, char* argv[])
{
    int port = 3;
    std::string dir;
    bool echo = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long value = 0;
        if (a == "-p" && i + 1 < argc && readNumber(argv[i + 1], 10, value))
            port = int(value), ++i;
        else if (a == "-d" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--no-echo")
            echo = false;
        else if (a == "-h" || a == "--help")
            usage(stdout), exit(0);
        else
            usage(stderr), exit(2);
    }
    if (!dir.empty())
        mkdir(dir.c_str(), 0777);  // an existing folder is fine

    PadSim sim(port, dir);
    if (!sim.ok()) {
        fprintf(stderr, "padsim: cannot create %s/COM%d\n", dir.empty() ? "a temporary folder" : dir.c_str(), port);
        return 1;
    }
    signal(SIGINT, requestQuit);
    signal(SIGTERM, requestQuit);
    signal(SIGHUP, requestQuit);
    sim.setEcho(echo);
    sim.onWord(printWord, nullptr);
    sim.start();
    printf("padsim: remote controller on COM%d; use COM_PORT_DIR=%s\n", port, sim.dir().c_str());
    fflush(stdout);

    // Commands until quit; after the end of the input keep serving until a
    // signal, so that "padsim < /dev/null &" works.  The input is read
    // straight from the descriptor so that poll sees every line waiting.
    bool inputOpen = true;
    std::string pending;
    while (!gbQuit && inputOpen) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            inputOpen = false;
            n = 0;
            pending += '\n';  // a last line without its line end still counts
        }
        pending.append(buf, size_t(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!runCommand(sim, line))
                gbQuit = 1;
        }
    }
    while (!gbQuit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sim.stop();
    return 0;
}
