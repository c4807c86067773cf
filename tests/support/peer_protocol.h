// Line protocol between a Windows test's PtyPeer and the peer daemon.
//
//   OPEN <port>                  -> OK <dir>      (creates the device, maps COM<port>)
//   START <n>, then n lines of   -> OK
//     <waitFor> <delayMs> <hangUp 0|1> <hex|->
//   STOP                         -> OK
//   RECEIVED                     -> OK <hex|->
//   WAIT <bytes> <timeoutMs>     -> OK 1 | OK 0
//   PLAYED <steps> <timeoutMs>   -> OK 1 | OK 0
//   SEND <hex|->                 -> OK 1 | OK 0
//   HANGUP                       -> OK
// Closing the connection removes the device.  Hex is two digits a byte, no
// separators; "-" stands for no bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline std::string packHex(const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return "-";
    std::string s;
    char b[3];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02X", c);
        s += b;
    }
    return s;
}

inline std::vector<unsigned char> unpackHex(const std::string& text)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}
