// The console around lumeye: whether stderr is a terminal (for the progress
// bar) and Ctrl-C as a request to stop a LUT transfer at the next block.
#pragma once

bool stderrIsTerminal();

// From begin to end, Ctrl-C only sets the request instead of ending the
// program; end restores the previous handling.
void interruptCatchBegin();
bool interruptRequested();
void interruptCatchEnd();
