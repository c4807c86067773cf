// Holds a serial port the way LumeyeGUI does, for the tests of a port given
// back on every way out:
//
//   port_holder N [crash]
//
// installs the program's release handlers, opens port N (COM_PORT_DIR), says
// "open" on standard output and waits to be ended by a signal; with "crash"
// it then crashes on a bad memory access instead.
#include "bus_hal.h"
#include "bus_hal_exit.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    bus_hal_release_on_exit();
    if (argc < 2 || bus_hal_open(atoi(argv[1]), 1000000.0f) != 1) {
        puts("no port");
        return 1;
    }
    puts("open");
    fflush(stdout);
    if (argc > 2 && strcmp(argv[2], "crash") == 0) {
        // An unmapped address that is not null, so that a sanitizer build
        // crashes too instead of reporting a null pointer and exiting.
        volatile int* nowhere = reinterpret_cast<volatile int*>(strtoul("8", nullptr, 10));
        *nowhere = 1;
    }
    for (;;)
        pause();
}
