// The measuring run of the window's first start: LumeyeGUI as main starts
// it (no remembered state, shown, left to settle), then one line per fact
// on standard output, "key value": the screen's room, the window's frame
// and client area, the tab, the zoom of the three pictures, whether the
// scroll bars show, the region table's rows, the font and its line height,
// the screen's dots per inch, the heights of a button, a combo box and a
// table row, what of the training controls is out of view or cut, and
// then what of the Camera Settings page is cut.
// test_window_screens runs it on virtual X screens; its Windows build
// (window_measure.exe) runs under Wine on the windows platform.
#pragma once

// argv[2] "--clip": a clip is opened first, as a user drops one. The
// next argument, when given, is a PNG file for a picture of the window;
// the settings page's picture goes beside it ("-settings" before ".png").
// Returns 0 once the window was shown and measured.
int measureFirstStart(int argc, char** argv);
