// The port is given back before the program is ended from outside or crashes.
#include "bus_hal_exit.h"

#include "exit_cleanup.h"

void bus_hal_release_on_exit() { exit_cleanup_add(bus_hal_release); }
