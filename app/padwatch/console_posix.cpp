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
#include "exit_cleanup.h"
#include "zgb_hal.h"

#include <errno.h>
#include <fcntl.h>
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
static bool gbInputClosed = false;              // standard input was closed at start
static bool gbOutputClosed = false;             // standard output was closed at start

static void restoreModes()
{
    if (gbKeyMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
        gbKeyMode = 0;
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

// A descriptor left closed would be the number the next open gets: the
// adapter's port would become the keyboard (every byte received read as a
// key) or the screen.
static void openClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == STDIN_FILENO)
            gbInputClosed = true;
        if (fd == STDOUT_FILENO)
            gbOutputClosed = true;
        int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

void console_start()
{
    openClosedStandardDescriptors();
    gbTerminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
    // Ended by a signal, the terminal gets its modes back and the port is
    // given back (both take only async-signal-safe calls).
    exit_cleanup_add(restoreModes);
    exit_cleanup_add(zgb_hal_close);
    if (gbTerminal) {
        atexit(restoreModes);
        enterKeyMode();
    } else {
        // Keys are read from the descriptor itself, so the stream that reads
        // the typed words must not read ahead of them.
        setvbuf(stdin, nullptr, _IONBF, 0);
    }
}

bool console_input_closed() { return gbInputClosed; }

bool console_output_closed() { return gbOutputClosed; }

void console_lines() { restoreModes(); }

void console_wait_key()
{
    enterKeyMode();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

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
