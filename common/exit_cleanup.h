// Clean-ups that run before the program is ended from outside or crashes:
// the serial port is given back (on Linux its exclusive mode would
// otherwise outlive the program while another process keeps the device
// open) and a terminal gets back its modes.
//
// On Linux they run on every signal whose default action ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGTRAP,
// SIGSTKFLT, the real-time signals and the crash signals), after which
// each signal does what it did before, so the program ends with the usual
// status for it.  A signal ignored when the program started stays ignored.
// SIGPIPE and SIGXFSZ raised by the program's own write (to a pipe nobody
// reads, past the file-size limit) do not end it: that write fails with
// EPIPE or EFBIG, and the program reports it as it reports any failed
// write.  On Windows they run on Ctrl-C, Ctrl-Break, a closed console
// window or a log-off, and on an unhandled exception.  A normal exit is not
// covered: the program closes what it holds itself.
#pragma once

// A clean-up; it must take only async-signal-safe calls.
typedef void (*ExitCleanup)();

// Adds a clean-up (at most EXIT_CLEANUP_MAX; more are ignored) and, the
// first time, installs the handlers.  Clean-ups run in the order added.
// Call at start-up, before any other thread exists.
void exit_cleanup_add(ExitCleanup cleanup);

const int EXIT_CLEANUP_MAX = 4;
