// Windows side of the camera emulator, for tests run under Wine: the
// emulator runs in the peer daemon on the daemon's pseudo-terminal whose
// number start() is given (PtyPort::masterFd() of the Windows side), and
// every call here asks the daemon.  The hang-up fault closes that pty in
// the daemon; a wire log file is not supported (it would be a Linux path).
#include "camsim.h"

#include "camsim_protocol.h"
#include "peer_client.h"
#include "peer_protocol.h"

#include <cstdlib>

namespace {

std::string call(const std::string& command) { return PeerClient::shared().call(command); }

CamBytes bytesOf(const std::string& answer) { return answer == "ERR" ? CamBytes() : unpackHex(answer); }

}  // namespace

CamSim::CamSim(const CamSimOptions& options) : options_(options) {}

CamSim::~CamSim() { stop(); }

bool CamSim::start(int peerFd)
{
    stop();
    if (!options_.wireLogFile.empty())
        return false;
    if (call("CAMSTART " + std::to_string(peerFd) + " " + packCamOptions(options_)) == "ERR")
        return false;
    fd_ = peerFd;
    serving_ = true;
    return true;
}

void CamSim::stop()
{
    if (fd_ >= 0)
        call("CAMSTOP " + std::to_string(fd_));
    fd_ = -1;
    serving_ = false;
}

// Every query names the emulator by its pty's number.
static std::string ask(int fd, const char* command, const std::string& args = std::string())
{
    return call(std::string(command) + " " + std::to_string(fd) + (args.empty() ? "" : " " + args));
}

void CamSim::setFaults(const CamSimFaults& faults)
{
    options_.faults = faults;
    ask(fd_, "CAMFAULTS", packCamFaults(faults));
}

std::vector<CamWireChunk> CamSim::wireLog() { return unpackWireLog(ask(fd_, "CAMWIRELOG")); }

CamBytes CamSim::bytesIn() { return bytesOf(ask(fd_, "CAMBYTESIN")); }

CamBytes CamSim::bytesOut() { return bytesOf(ask(fd_, "CAMBYTESOUT")); }

void CamSim::clearWireLog() { ask(fd_, "CAMCLEARLOG"); }

std::vector<CamRegisterWrite> CamSim::registerWrites()
{
    const std::string answer = ask(fd_, "CAMWRITES");
    return answer == "ERR" ? std::vector<CamRegisterWrite>() : unpackRegisterWrites(answer);
}

void CamSim::clearRegisterWrites() { ask(fd_, "CAMCLEARWRITES"); }

std::array<uint8_t, 256> CamSim::registers()
{
    const CamBytes bytes = bytesOf(ask(fd_, "CAMREGISTERS"));
    std::array<uint8_t, 256> out{};
    for (size_t i = 0; i < out.size() && i < bytes.size(); ++i)
        out[i] = bytes[i];
    return out;
}

void CamSim::setRegister(int address, uint8_t value)
{
    ask(fd_, "CAMSETREGISTER", std::to_string(address) + " " + std::to_string(value));
}

CamBytes CamSim::lut() { return bytesOf(ask(fd_, "CAMLUT")); }

void CamSim::setLut(const CamBytes& lut) { ask(fd_, "CAMSETLUT", packHex(lut)); }

CamBytes CamSim::lastFrame() { return bytesOf(ask(fd_, "CAMFRAME")); }

CamBytes CamSim::picturesSent() { return bytesOf(ask(fd_, "CAMPICTURES")); }

CamBytes CamSim::regionMemory() { return bytesOf(ask(fd_, "CAMREGIONS")); }

CamBytes CamSim::gridResult() { return bytesOf(ask(fd_, "CAMGRID")); }

CamBytes CamSim::gvgResult() { return bytesOf(ask(fd_, "CAMGVG")); }

bool CamSim::inLutMode() { return ask(fd_, "CAMLUTMODE") == "1"; }

int CamSim::ignoredCommands() { return atoi(ask(fd_, "CAMIGNORED").c_str()); }
