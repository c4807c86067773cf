// Why a serial port did not open, as the three programs tell the user.
#pragma once

#include <string>

enum PortRefusal {
    PORT_NOT_REFUSED = 0,   // opened, or failed for another reason
    PORT_IN_USE,            // a program of this project holds it (its lock is taken)
    PORT_LEFT_EXCLUSIVE,    // in exclusive mode with nobody's lock: perhaps left by a program that ended
    PORT_LEFT_EXCLUSIVE_PTY // the same on a pseudo-terminal
};

// The message for port n: "port 3 is in use by another program", or for a
// port left in exclusive mode what is known and how to free it.  Empty for
// PORT_NOT_REFUSED.
std::string portRefusalText(int refusal, int port);
