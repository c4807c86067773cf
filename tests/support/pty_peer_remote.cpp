// Windows side of the scripted peer: every call goes to the peer daemon,
// which serves the device on a Linux pseudo-terminal mapped as COM<port>.
// The daemon's TCP port comes from PTYPEERD_PORT.
#include "peer_client.h"
#include "peer_protocol.h"
#include "pty_peer.h"

#include <sstream>

// One connection of its own: the daemon serves one device per connection.
struct PtyPeer::Impl {
    PeerClient daemon;
    bool ok = false;
    std::string dir;

    std::string call(const std::string& line) { return daemon.call(line); }
};

PtyPeer::PtyPeer(int port) : impl_(new Impl)
{
    std::string answer = impl_->call("OPEN " + std::to_string(port));
    impl_->ok = answer != "ERR";
    impl_->dir = answer;
}

PtyPeer::~PtyPeer() = default;

bool PtyPeer::ok() const { return impl_->ok; }

std::string PtyPeer::dir() const { return impl_->dir; }

void PtyPeer::start(std::vector<PeerStep> steps)
{
    std::ostringstream out;
    out << "START " << steps.size();
    for (const PeerStep& s : steps)
        out << "\n" << s.waitFor << " " << s.delayMs << " " << (s.hangUp ? 1 : 0) << " " << packHex(s.reply);
    impl_->call(out.str());
}

void PtyPeer::stop() { impl_->call("STOP"); }

Bytes PtyPeer::received()
{
    std::string hex = impl_->call("RECEIVED");
    return hex == "ERR" || hex == "-" ? Bytes() : unpackHex(hex);
}

bool PtyPeer::waitReceived(size_t n, int timeoutMs)
{
    return impl_->call("WAIT " + std::to_string(n) + " " + std::to_string(timeoutMs)) == "1";
}

bool PtyPeer::waitPlayed(size_t steps, int timeoutMs)
{
    return impl_->call("PLAYED " + std::to_string(steps) + " " + std::to_string(timeoutMs)) == "1";
}

bool PtyPeer::send(const Bytes& bytes) { return impl_->call("SEND " + packHex(bytes)) == "1"; }

void PtyPeer::hangUp() { impl_->call("HANGUP"); }
