// Console events that end the program and unhandled exceptions run the
// clean-ups first.  (Windows closes the handles of an ended process by
// itself; closing early frees the port for another program while a crash
// report is still up, and gives a console its modes back at once.)
#include "exit_cleanup.h"

#include <windows.h>

static ExitCleanup gCleanups[EXIT_CLEANUP_MAX];
static volatile LONG gnCleanups = 0;
static LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

static void runCleanups()
{
    for (LONG i = 0; i < gnCleanups; ++i)
        gCleanups[i]();
}

// Ctrl-C, Ctrl-Break, the console window closed, log-off, shut-down: the
// default handling then ends the program.
static BOOL WINAPI cleanUpOnConsoleEvent(DWORD)
{
    runCleanups();
    return FALSE;
}

static LONG WINAPI cleanUpOnCrash(EXCEPTION_POINTERS* exception)
{
    runCleanups();
    return gPreviousFilter ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void exit_cleanup_add(ExitCleanup cleanup)
{
    if (gnCleanups == 0) {
        SetConsoleCtrlHandler(cleanUpOnConsoleEvent, TRUE);
        gPreviousFilter = SetUnhandledExceptionFilter(cleanUpOnCrash);
    }
    if (gnCleanups < EXIT_CLEANUP_MAX) {
        gCleanups[gnCleanups] = cleanup;
        gnCleanups = gnCleanups + 1;
    }
}
