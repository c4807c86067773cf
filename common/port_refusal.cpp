#include "port_refusal.h"

std::string portRefusalText(int refusal, int port)
{
    const std::string name = "port " + std::to_string(port);
    switch (refusal) {
    case PORT_IN_USE:
        return name + " is in use by another program";
    case PORT_LEFT_EXCLUSIVE:
        return name + " is held exclusively, perhaps left so by a program that ended; "
                      "unplug and replug the adapter to free it";
    case PORT_LEFT_EXCLUSIVE_PTY:
        // Only the pseudo-terminal's own end going away clears the mode, or
        // root, who may open the port anyway: our programs clear it on closing.
        return name + " is held exclusively, perhaps left so by a program that ended; "
                      "it is a pseudo-terminal: restart the program that provides it, or free it by running "
                      "\"lumeye --port " + std::to_string(port) + " check\" once as root";
    default:
        return std::string();
    }
}
