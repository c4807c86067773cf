// Linux console layer: _kbhit and _getch on the terminal.
//
// For single keys the terminal is switched to non-canonical mode without
// echo; for typed lines (console_lines) and whenever the program ends -
// normally, by Ctrl-C, by SIGTERM, SIGHUP or SIGQUIT, or by a crash - it
// gets back the modes it had at start-up.  On the signals the adapter's
// port is given back too, so that no exclusive use of it outlives us.
//
// When standard input is not a terminal (keys piped in by a script), its
// bytes are the keys, and the end of the input reads as the space bar, so
// that the program ends instead of polling a dead input for ever.
#include "console.h"
#include "zgb_hal.h"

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

// Faults raised by the kernel at an instruction come back as soon as the
// handler returns; every other signal is raised again.
static bool isFault(int sig, const siginfo_t* info)
{
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info->si_code > 0;
}

static const int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static struct sigaction gPreviousActions[NSIG];

// The program ends: give the terminal its modes and the adapter's port
// back (both take only async-signal-safe calls), then let the signal do
// what it did before.
static void restoreAndPassOn(int sig, siginfo_t* info, void*)
{
    restoreModes();
    zgb_hal_close();
    sigaction(sig, &gPreviousActions[sig], nullptr);
    if (!isFault(sig, info))
        raise(sig);
}

static void catchExitSignals()
{
    struct sigaction action = {};
    action.sa_sigaction = restoreAndPassOn;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int sig : EXIT_SIGNALS) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // an ignored signal ends nothing
        gPreviousActions[sig] = previous;
        sigaction(sig, &action, nullptr);
    }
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
    catchExitSignals();
    if (gbTerminal) {
        atexit(restoreModes);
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
