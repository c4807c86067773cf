#include "lumeye_term.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

static volatile sig_atomic_t gInterrupted = 0;
static struct sigaction gPreviousAction;

static void onInterrupt(int) { gInterrupted = 1; }

bool stderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// An ignored SIGINT (a background job of a shell without job control)
// stays ignored: such a program was never meant to be stopped by Ctrl-C.
void interruptCatchBegin()
{
    gInterrupted = 0;
    sigaction(SIGINT, nullptr, &gPreviousAction);
    if (gPreviousAction.sa_handler == SIG_IGN)
        return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return gInterrupted != 0; }

void interruptCatchEnd() { sigaction(SIGINT, &gPreviousAction, nullptr); }
