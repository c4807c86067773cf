// Giving the port back when the program is ended from outside or crashes.
//
// On Linux the port is held in exclusive mode (TIOCEXCL).  That mode is a
// flag of the terminal, not of the program's descriptor: when something
// else keeps the device open (a device emulator's pseudo-terminal), it
// outlives a program that died without closing the port, and every later
// open by an ordinary user fails.  A normal close ends it; these functions
// cover the other ways out.
#pragma once

// Ends exclusive use and closes the port, if one is open.  Takes only
// async-signal-safe calls, for signal and crash handlers.
void bus_hal_release();

// Has bus_hal_release run before the program is ended from outside or
// crashes, through the clean-ups every program shares (exit_cleanup.h: on
// Linux every signal that ends a program; on Windows console events and
// unhandled exceptions).  Call once at start-up.
void bus_hal_release_on_exit();
