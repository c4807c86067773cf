// What the window asks of the display, settled before the application
// object is made (displaysetup_posix.cpp, displaysetup_win32.cpp).
#pragma once

// On X11 the window draws without OpenGL: Qt's platform would otherwise
// set it up at start and load a graphics driver (with Mesa's software
// renderer, tens of MB of LLVM) that the window never uses. A choice the
// user made in QT_XCB_GL_INTEGRATION is kept. On Windows nothing changes.
void chooseDisplayDefaults();
