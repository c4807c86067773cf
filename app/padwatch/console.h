// Console layer of padwatch: the keyboard functions of the Windows runtime
// library, and the few places where the console program depends on the
// platform.
//
// _kbhit reports whether a key is waiting; _getch takes one key without
// echoing it, waiting for it when none is there.  Typed text read with
// std::cin is echoed and edited as a line, as usual.
#pragma once

#include <string>

#ifdef _WIN32
#include <conio.h>  // the runtime library's own _kbhit and _getch
#else
extern "C" int _kbhit(void);
extern "C" int _getch(void);
#endif

// Call once before any console input.  On Linux it first opens each
// closed standard descriptor (0, 1, 2) on the null device, so that the port
// opened later can never become the keyboard or the screen.
void console_start();

// True when standard input was closed when the program started: there is
// no keyboard at all.
bool console_input_closed();

// True when standard output was closed when the program started: nothing
// it prints can be seen.
bool console_output_closed();

// Sleeps until a key is waiting (or, from a pipe, the end of the input), so
// that the _kbhit that follows reports it; it does not take the key.
void console_wait_key();

// Call before reading typed text with std::cin (line editing and echo).  The
// next _kbhit or _getch goes back to single unechoed keys by itself.
void console_lines();

// What a log file name without a folder gets in front of it so that the
// file lands in the current folder: ".\" on Windows, "./" elsewhere.
extern const char* const CURRENT_FOLDER_PREFIX;

// True for a name that already says where it lives on this platform
// beyond the relative and drive forms every platform accepts (a name
// starting with "/" on Linux; nothing more on Windows).
bool console_is_rooted_name(const std::string& name);
