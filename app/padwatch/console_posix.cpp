// Linux console layer: _kbhit and _getch on the terminal.
//
// For single keys the terminal is switched to non-canonical mode without
// echo; for typed lines (console_lines) and whenever the program ends -
// normally, by Ctrl-C, by SIGTERM, SIGHUP or SIGQUIT - it gets back the
// modes it had at start-up.
//
// When standard input is not a terminal (keys piped in by a script), its
// bytes are the keys, and the end of the input reads as the space bar, so
// that the program ends instead of polling a dead input for ever.
#include "console.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

const char* const CURRENT_FOLDER_PREFIX = "./";

static const int END_OF_INPUT_KEY = ' ';

static bool gbTerminal = false;                 // standard input is a terminal
static struct termios gSavedModes;              // its modes at start-up
static volatile sig_atomic_t gbKeyMode = 0;     // 1 while the terminal is in key mode

static void restoreModes()
{
    if (gbKeyMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
        gbKeyMode = 0;
    }
}

static void restoreAndDie(int sig)
{
    restoreModes();  // tcsetattr may be called from a signal handler
    signal(sig, SIG_DFL);
    raise(sig);
}

static void catchExitSignals()
{
    static const int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction action = {};
    action.sa_handler = restoreAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : EXIT_SIGNALS)
        sigaction(sig, &action, nullptr);
}

// Keys one at a time, unechoed.  Signals stay on, so Ctrl-C still ends the
// program, and output processing stays as it was, so "\n" still starts a
// new line.  TCSANOW keeps keys typed ahead.
static void enterKeyMode()
{
    if (!gbTerminal || gbKeyMode)
        return;
    struct termios keys = gSavedModes;
    keys.c_lflag &= ~(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0)
        gbKeyMode = 1;
}

void console_start()
{
    gbTerminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
    if (gbTerminal) {
        atexit(restoreModes);
        catchExitSignals();
        enterKeyMode();
    } else {
        // Keys are read from the descriptor itself, so the stream that reads
        // the typed words must not read ahead of them.
        setvbuf(stdin, nullptr, _IONBF, 0);
    }
}

void console_lines() { restoreModes(); }

bool console_is_rooted_name(const std::string& name) { return !name.empty() && name[0] == '/'; }

extern "C" int _kbhit(void)
{
    enterKeyMode();
    // Any event counts: a key, or the end of the input (which _getch turns
    // into the space bar).
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 ? 1 : 0;
}

extern "C" int _getch(void)
{
    enterKeyMode();
    unsigned char key;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &key, 1);
        if (n == 1)
            return key;
        if (n < 0 && errno == EINTR)
            continue;
        return END_OF_INPUT_KEY;
    }
}
