/*
 * Exchanges one command line for one answer line over a loopback TCP connection. The constructor
 * makes the only connection attempt; without one, each call() returns "ERR". call() holds the
 * mutex from sending until the answer is read, so threads sharing the client cannot take each
 * other's answers.
 */
#include "peer_client.h"

#include <winsock2.h>

#include <cstdlib>

PeerClient::PeerClient() : sock_(INVALID_SOCKET)
{
    WSADATA wsa;
    // Winsock must be started before the first socket call.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const char* daemonPort = getenv("PTYPEERD_PORT");
    if (!daemonPort)
        return;
    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(u_short(atoi(daemonPort)));
    if (connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        closesocket(sock);
        return;
    }
    sock_ = sock;
}

PeerClient::~PeerClient()
{
    if (sock_ != INVALID_SOCKET)
        closesocket(SOCKET(sock_));
}

bool PeerClient::connected() const { return sock_ != INVALID_SOCKET; }

bool PeerClient::sendLine(const std::string& line)
{
    std::string out = line + "\n";
    return ::send(SOCKET(sock_), out.data(), int(out.size()), 0) == int(out.size());
}

std::string PeerClient::readLine()
{
    std::string line;
    char buf[4096];
    // Answers carry whole frames and tables as hex: read them in blocks,
    // never past the line end (one answer per command).
    for (;;) {
        // Peeking leaves the bytes queued, so the second recv can take exactly as many as belong
        // to this line. For "OK 1\n", take is 4, five bytes are removed and four are kept. Without
        // a line end the whole block is taken and the loop goes on.
        int n = recv(SOCKET(sock_), buf, sizeof buf, MSG_PEEK);
        if (n <= 0)
            return line;
        int take = 0;
        while (take < n && buf[take] != '\n')
            ++take;
        const bool end = take < n;
        if (recv(SOCKET(sock_), buf, end ? take + 1 : take, 0) <= 0)
            return line;
        line.append(buf, size_t(take));
        if (end)
            return line;
    }
}

std::string PeerClient::call(const std::string& command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected() || !sendLine(command))
        return "ERR";
    std::string answer = readLine();
    if (answer.compare(0, 2, "OK") != 0)
        return "ERR";
    // "OK 1" gives "1"; a bare "OK" gives an empty string.
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

PeerClient& PeerClient::shared()
{
    static PeerClient client;
    return client;
}
