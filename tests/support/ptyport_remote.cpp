// Windows side of PtyPort and ComPortDirScope, for tests run under Wine: the
// pseudo-terminal is made and held by the peer daemon, a Linux program, and
// masterFd() is the daemon's number for it (what CamSim::start takes).  The
// daemon mirrors the folder of the current ComPortDirScope into the Wine
// prefix (COM<n> of the folder as COMn of the prefix), so ports come and go
// for the Windows program exactly as they do for a Linux one.  slaveFd() is
// -1: the daemon keeps that descriptor.
#include "peer_client.h"
#include "ptyport.h"

#include <sstream>

static std::string call(const std::string& command) { return PeerClient::shared().call(command); }

// A folder name as one word of the protocol ("-" for none).
static std::string word(const std::string& text) { return text.empty() ? "-" : text; }

PtyPort::PtyPort(int port, const std::string& dir, StaleLocks locks) : port_(port), dir_(dir)
{
    std::istringstream answer(call("PTY " + std::to_string(port) + " " + word(dir) + " " +
                                   (locks == StaleLocks::Keep ? "1" : "0")));
    int id = -1;
    if (answer >> id >> dir_ >> linkPath_ >> slavePath_)
        masterFd_ = id;
}

PtyPort::~PtyPort()
{
    if (masterFd_ >= 0)
        call("PTYCLOSE " + std::to_string(masterFd_));
}

void PtyPort::hangUp()
{
    if (masterFd_ >= 0)
        call("PTYHANGUP " + std::to_string(masterFd_));
}

bool PtyPort::exclusive() const
{
    return masterFd_ >= 0 && call("PTYEXCLUSIVE " + std::to_string(masterFd_)) == "1";
}

ComPortDirScope::ComPortDirScope(const std::string& dir)
{
    old_ = call("COMDIR " + word(dir));
    hadOld_ = old_ != "-" && old_ != "ERR";
}

ComPortDirScope::~ComPortDirScope() { call("COMDIR " + (hadOld_ ? old_ : std::string("-"))); }
