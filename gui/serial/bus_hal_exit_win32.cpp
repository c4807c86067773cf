// A crash closes the port before Windows reports it.  (Windows closes the
// handles of an ended process by itself; closing early only frees the port
// for another program while the crash report is still up.)
#include "bus_hal_exit.h"

#include <windows.h>

static LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

static LONG WINAPI releaseOnCrash(EXCEPTION_POINTERS* exception)
{
    bus_hal_release();
    return gPreviousFilter ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void bus_hal_release_on_exit()
{
    gPreviousFilter = SetUnhandledExceptionFilter(releaseOnCrash);
}
