// Windows console layer: _kbhit and _getch come from the runtime library.
#include "console.h"
#include "exit_cleanup.h"
#include "zgb_hal.h"

#include <conio.h>
#include <windows.h>

const char* const CURRENT_FOLDER_PREFIX = ".\\";

void console_start()
{
    // Ctrl-C, Ctrl-Break, a closed console window, log-off or a crash: the
    // adapter's port is closed before the program ends.
    exit_cleanup_add(zgb_hal_close);

    // Looking at the console input once sets up the keyboard queue that
    // _kbhit inspects; some console hosts only fill it after this call.
    INPUT_RECORD record;
    DWORD count = 0;
    PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &record, 1, &count);
}

// The keyboard functions read the console itself, and the port is a handle
// of its own, never one of the standard descriptors.
bool console_input_closed() { return false; }

bool console_output_closed() { return false; }

// The runtime library offers no blocking look at the keyboard that leaves
// the key in place: _kbhit is asked between short sleeps instead of in a
// tight loop.
void console_wait_key()
{
    while (!_kbhit())
        Sleep(10);
}

void console_lines() {}

bool console_is_rooted_name(const std::string&) { return false; }
