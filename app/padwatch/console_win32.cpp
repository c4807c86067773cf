// Windows console layer: _kbhit and _getch come from the runtime library.
#include "console.h"
#include "zgb_hal.h"

#include <conio.h>
#include <windows.h>

const char* const CURRENT_FOLDER_PREFIX = ".\\";

// Ctrl-C, Ctrl-Break, closing the console window, logging off: the adapter's
// port is closed before the default handling ends the program.
static BOOL WINAPI closePortOnExit(DWORD)
{
    zgb_hal_close();
    return FALSE;
}

void console_start()
{
    SetConsoleCtrlHandler(closePortOnExit, TRUE);

    // Looking at the console input once sets up the keyboard queue that
    // _kbhit inspects; some console hosts only fill it after this call.
    INPUT_RECORD record;
    DWORD count = 0;
    PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &count);
}

void console_lines() {}

bool console_is_rooted_name(const std::string&) { return false; }
