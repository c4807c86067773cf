// Peer daemon: serves scripted pseudo-terminal devices to tests that run
// under Wine, one device per TCP connection on the loopback interface, and
// maps each as COM<n> of the Wine prefix ($WINEPREFIX/dosdevices/com<n>).
// A connection may instead hold emulated ports and cameras
// (emulator_service.h), for the Windows builds of PtyPort and CamSim.
//
//   ptypeerd [--port P]     prints "PORT <p>" once listening
#include "com_mapping.h"
#include "emulator_service.h"
#include "peer_protocol.h"
#include "pty_peer.h"
#include "ptyport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection()
    {
        // Unmapping needs the folder name from peer_, which is still alive here because members
        // are destroyed after this body.
        if (peer_)
            unmapComFolder(peer_->dir(), folderBefore_);
        close(fd_);
    }

    void run()
    {
        std::string line;
        while (readLine(line))
            handle(line);
    }

private:
    bool readLine(std::string& line)
    {
        line.clear();
        char c;
        for (;;) {
            ssize_t n = recv(fd_, &c, 1, 0);
            // The client has closed or the socket failed. A line cut off before its newline is
            // dropped, never handled.
            if (n <= 0)
                return false;
            if (c == '\n')
                return true;
            if (c != '\r')
                line += c;
        }
    }

    void reply(const std::string& text)
    {
        std::string out = text + "\n";
        // With MSG_NOSIGNAL a client that has already gone yields an error instead of a SIGPIPE.
        send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
    }

    void handle(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::string answer;
        if (emulators_.handle(command, in, &answer)) {
            reply(answer);
        } else if (command == "OPEN") {
            int port = 0;
            in >> port;
            open(port);
        } else if (!peer_) {
            reply("ERR no device");
        } else if (command == "START") {
            size_t count = 0;
            in >> count;
            std::vector<PeerStep> steps;
            std::string stepLine;
            for (size_t i = 0; i < count && readLine(stepLine); ++i) {
                std::istringstream s(stepLine);
                PeerStep step;
                int hang = 0;
                std::string hex;
                s >> step.waitFor >> step.delayMs >> hang >> hex;
                step.hangUp = hang != 0;
                step.reply = unpackHex(hex);
                steps.push_back(step);
            }
            peer_->start(steps);
            reply("OK");
        } else if (command == "STOP") {
            peer_->stop();
            reply("OK");
        } else if (command == "RECEIVED") {
            reply("OK " + packHex(peer_->received()));
        } else if (command == "WAIT") {
            size_t bytes = 0;
            int timeoutMs = 0;
            in >> bytes >> timeoutMs;
            reply(peer_->waitReceived(bytes, timeoutMs) ? "OK 1" : "OK 0");
        } else if (command == "PLAYED") {
            size_t steps = 0;
            int timeoutMs = 0;
            in >> steps >> timeoutMs;
            reply(peer_->waitPlayed(steps, timeoutMs) ? "OK 1" : "OK 0");
        } else if (command == "SEND") {
            std::string hex;
            in >> hex;
            reply(peer_->send(unpackHex(hex)) ? "OK 1" : "OK 0");
        } else if (command == "HANGUP") {
            peer_->hangUp();
            reply("OK");
        } else {
            reply("ERR unknown command");
        }
    }

    // The device's folder becomes the one mapped into the Wine prefix, as
    // the Linux peer points COM_PORT_DIR at it.
    void open(int port)
    {
        peer_.reset(new PtyPeer(port));
        if (!peer_->ok()) {
            reply("ERR no pseudo-terminal");
            return;
        }
        // The result is kept for the destructor, which passes it to unmapComFolder().
        folderBefore_ = mapComFolder(peer_->dir());
        // Answered only after the mapping, so the client does not look for its COM port too early.
        reply("OK " + peer_->dir());
    }

    int fd_;
    std::unique_ptr<PtyPeer> peer_;
    std::string folderBefore_;
    EmulatorService emulators_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Port 0 lets the system pick a free port. A --port without a value after it is ignored and
    // leaves the 0.
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--port") == 0)
            port = atoi(argv[i + 1]);
    signal(SIGPIPE, SIG_IGN);

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    // Lets a fixed port be bound again soon after a restart, while old connections still linger in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 8) != 0) {
        perror("ptypeerd");
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    printf("PORT %d\n", ntohs(addr.sin_port));
    // Output to a pipe is block-buffered and the loop below never ends, so without the flush a
    // waiting parent would not see the port.
    fflush(stdout);

    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Nobody joins the thread. The Connection lives inside it, so its destructor unmaps the
        // device and closes the socket once the client disconnects.
        std::thread([fd] { Connection(fd).run(); }).detach();
    }
}
