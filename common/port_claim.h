// Taking a serial port on Linux so that no other program uses it meanwhile;
// shared by the serial units of LumeyeGUI, lumeye and padwatch.
#pragma once

// Claims a port just opened (fd): it must be a terminal; it gets the
// advisory lock that every program of this project takes (flock, which
// stops a second one even when root runs it), then exclusive mode
// (TIOCEXCL, which refuses later opens by ordinary users).  False when any
// step fails; *inUse then tells whether another program holds the lock.
bool port_claim(int fd, bool* inUse);

// After opening path failed with EBUSY (the port is in exclusive mode), why
// (port_refusal.h): PORT_IN_USE while a program holds the lock on it, else
// it was left so, on a pseudo-terminal (PORT_LEFT_EXCLUSIVE_PTY) or a device
// (PORT_LEFT_EXCLUSIVE).
int port_busy_refusal(const char* path);
