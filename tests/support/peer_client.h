// Windows side of the peer daemon's line protocol (peer_protocol.h): one
// TCP connection to the daemon, whose port comes from PTYPEERD_PORT.
#pragma once

#include <mutex>
#include <string>

class PeerClient {
public:
    PeerClient();
    ~PeerClient();
    PeerClient(const PeerClient&) = delete;
    PeerClient& operator=(const PeerClient&) = delete;

    bool connected() const;
    // Sends a command (lines of it) and returns what follows "OK " in the
    // answer ("" for a bare OK); a failure or an error answer gives "ERR".
    std::string call(const std::string& command);

    // The connection shared by every emulated port and camera of the
    // process: they live as long as it does, so a test that crashes leaves
    // nothing behind in the daemon.
    static PeerClient& shared();

private:
    bool sendLine(const std::string& line);
    std::string readLine();

    unsigned long long sock_;
    std::mutex mutex_;  // one command and its answer at a time
};
