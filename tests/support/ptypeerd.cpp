// Peer daemon: serves scripted pseudo-terminal devices to tests that run
// under Wine, one device per TCP connection on the loopback interface, and
// maps each as COM<n> of the Wine prefix ($WINEPREFIX/dosdevices/com<n>).
//
//   ptypeerd [--port P]     prints "PORT <p>" once listening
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
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection()
    {
        unmapComPort();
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
        send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
    }

    void handle(const std::string& line)
    {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "OPEN") {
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

    void open(int port)
    {
        peer_.reset(new PtyPeer(port));
        if (!peer_->ok()) {
            reply("ERR no pseudo-terminal");
            return;
        }
        if (const char* prefix = getenv("WINEPREFIX")) {
            std::lock_guard<std::mutex> lock(linksMutex());
            winLink_ = std::string(prefix) + "/dosdevices/com" + std::to_string(port);
            unlink(winLink_.c_str());
            if (symlink(peer_->pty().slavePath().c_str(), winLink_.c_str()) != 0) {
                reply("ERR cannot map the COM port");
                return;
            }
        }
        reply("OK " + peer_->dir());
    }

    // A test's peer goes away without waiting for us, and the next test may
    // already have mapped the same COM port to its own device: only a link
    // that still names our device is ours to remove.
    void unmapComPort()
    {
        if (winLink_.empty() || !peer_)
            return;
        std::lock_guard<std::mutex> lock(linksMutex());
        char target[4096];
        const ssize_t n = readlink(winLink_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)) == peer_->pty().slavePath())
            unlink(winLink_.c_str());
    }

    // One for all connections, which each run on a thread of their own.
    static std::mutex& linksMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    int fd_;
    std::unique_ptr<PtyPeer> peer_;
    std::string winLink_;
};

}  // namespace

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "--port") == 0)
            port = atoi(argv[i + 1]);
    signal(SIGPIPE, SIG_IGN);

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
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
    fflush(stdout);

    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::thread([fd] { Connection(fd).run(); }).detach();
    }
}
