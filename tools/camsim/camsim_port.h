// Line speed of the port on the far side of a pty master.
#pragma once

// The baud rate the program has set on its end of the pty (a pty master
// reports its slave's settings); 0 when it cannot be read.
int camsim_port_baud(int masterFd);
