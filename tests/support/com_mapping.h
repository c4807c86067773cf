// The peer daemon's stand-in for COM_PORT_DIR in the Wine prefix: the
// folder whose COM<n> links a Windows program sees as its ports COMn.
// $WINEPREFIX/dosdevices/com<n> is pointed at <folder>/COM<n> for every
// port number, so a pty linked into the folder later shows up at once and
// one that goes away vanishes, as under COM_PORT_DIR on Linux.  Without
// WINEPREFIX nothing is mapped.
#pragma once

#include <string>

// Maps the folder ("" for none) and returns the folder mapped before.
std::string mapComFolder(const std::string& folder);
// Maps `previous` again, but only while `folder` is still the one mapped:
// a later mapping (the next test's) stays.
void unmapComFolder(const std::string& folder, const std::string& previous);
