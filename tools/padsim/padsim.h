// Remote-controller emulator: stands in for a ZigBee adapter whose far end
// is a remote controller.
//
// It serves a pseudo-terminal linked as COM<n> in a folder (the program
// under test finds it through COM_PORT_DIR), records every byte the program
// sends, decodes the words in them, and can echo each word back, send
// words, raw noise, or packets whose complement byte is wrong.
//
// Packets are FF 55 low ~low high ~high, both ways.
#pragma once

#include "ptyport.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PadSim {
public:
    using Bytes = std::vector<uint8_t>;

    // Creates the device as <dir>/COM<port>; an empty dir makes a fresh
    // temporary folder.
    explicit PadSim(int port = 3, const std::string& dir = std::string());
    ~PadSim();
    PadSim(const PadSim&) = delete;
    PadSim& operator=(const PadSim&) = delete;

    bool ok() const { return pty_.ok(); }
    int port() const { return pty_.port(); }
    const std::string& dir() const { return pty_.dir(); }
    // The pseudo-terminal itself, e.g. to look at the line settings the
    // program applied.
    const PtyPort& pty() const { return pty_; }

    // Sends every complete word received straight back (off at first).
    void setEcho(bool on);

    // Starts and stops the thread that takes in the program's bytes.
    void start();
    void stop();
    // The adapter vanishes (unplugged): stops and closes the device.
    void hangUp();

    bool sendWord(int word);
    bool sendNoise(const Bytes& bytes);
    // A packet for word whose byte 3 is not the complement of byte 2.
    bool sendBadComplement(int word);

    // Every byte received so far, and the words found in them.
    Bytes received();
    std::vector<int> words();
    bool waitReceived(size_t count, int timeoutMs);
    bool waitWords(size_t count, int timeoutMs);

    // Called from the serving thread for each word received (the program
    // prints them); set before start().
    void onWord(void (*callback)(int word, void* context), void* context);

    static Bytes packet(int word);

private:
    void serve();
    void take(uint8_t byte);
    bool write(const Bytes& bytes);

    PtyPort pty_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes log_;
    Bytes pending_;  // bytes of the packet being collected
    std::vector<int> words_;
    bool echo_ = false;
    bool stopRequested_ = false;
    void (*callback_)(int, void*) = nullptr;
    void* callbackContext_ = nullptr;
};
