// The camera emulator's settings and logs as text, for the peer daemon's
// camera commands (a Windows test drives an emulator that the daemon runs
// on a Linux pseudo-terminal).  Fields are written in a fixed order and
// separated by blanks; byte strings as hex (peer_protocol.h).
#pragma once

#include "camsim.h"

#include <string>
#include <vector>

std::string packCamOptions(const CamSimOptions& options);
// The hang-up hook and the wire log file are not carried: the daemon
// hangs up through its own pty, and a log file would be a Linux path.
bool unpackCamOptions(const std::string& text, CamSimOptions* options);

std::string packCamFaults(const CamSimFaults& faults);
bool unpackCamFaults(const std::string& text, CamSimFaults* faults);

std::string packWireLog(const std::vector<CamWireChunk>& log);
std::vector<CamWireChunk> unpackWireLog(const std::string& text);

std::string packRegisterWrites(const std::vector<CamRegisterWrite>& writes);
std::vector<CamRegisterWrite> unpackRegisterWrites(const std::string& text);
