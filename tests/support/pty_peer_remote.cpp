// Windows side of the scripted peer: every call goes to the peer daemon,
// which serves the device on a Linux pseudo-terminal mapped as COM<port>.
// The daemon's TCP port comes from PTYPEERD_PORT.
#include "peer_protocol.h"
#include "pty_peer.h"

#include <winsock2.h>

#include <cstdlib>
#include <sstream>

struct PtyPeer::Impl {
    SOCKET sock = INVALID_SOCKET;
    bool ok = false;
    std::string dir;

    bool sendLine(const std::string& line)
    {
        std::string out = line + "\n";
        return ::send(sock, out.data(), int(out.size()), 0) == int(out.size());
    }

    std::string readLine()
    {
        std::string line;
        char c;
        while (recv(sock, &c, 1, 0) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Sends a command and returns what follows "OK " in the answer
    // ("" for a bare OK); failures come back as "ERR".
    std::string call(const std::string& line)
    {
        if (sock == INVALID_SOCKET || !sendLine(line))
            return "ERR";
        std::string answer = readLine();
        if (answer.compare(0, 2, "OK") != 0)
            return "ERR";
        return answer.size() > 3 ? answer.substr(3) : std::string();
    }
};

PtyPeer::PtyPeer(int port) : impl_(new Impl)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const char* daemonPort = getenv("PTYPEERD_PORT");
    if (!daemonPort)
        return;
    impl_->sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(u_short(atoi(daemonPort)));
    if (connect(impl_->sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return;
    std::string answer = impl_->call("OPEN " + std::to_string(port));
    impl_->ok = answer != "ERR";
    impl_->dir = answer;
}

PtyPeer::~PtyPeer()
{
    if (impl_->sock != INVALID_SOCKET)
        closesocket(impl_->sock);
}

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

bool PtyPeer::send(const Bytes& bytes) { return impl_->call("SEND " + packHex(bytes)) == "1"; }

void PtyPeer::hangUp() { impl_->call("HANGUP"); }
