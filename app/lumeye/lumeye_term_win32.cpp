#include "lumeye_term.h"

#include <io.h>

#include <csignal>
#include <cstdio>

static volatile sig_atomic_t gInterrupted = 0;
static void (*gPreviousHandler)(int) = SIG_DFL;

static void onInterrupt(int)
{
    gInterrupted = 1;
    signal(SIGINT, onInterrupt);  // the runtime resets the handler before calling it
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// An ignored SIGINT stays ignored: such a program was never meant to be
// stopped by Ctrl-C.
void interruptCatchBegin()
{
    gInterrupted = 0;
    gPreviousHandler = signal(SIGINT, onInterrupt);
    if (gPreviousHandler == SIG_IGN)
        signal(SIGINT, SIG_IGN);
}

bool interruptRequested() { return gInterrupted != 0; }

// SIG_ERR means that begin got no previous handler, so the default takes its place.
void interruptCatchEnd() { signal(SIGINT, gPreviousHandler == SIG_ERR ? SIG_DFL : gPreviousHandler); }
