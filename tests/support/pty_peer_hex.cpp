/*
 * Converts bytes to spaced hex text and back for test expectations.
 */
#include "pty_peer.h"

#include <cstdio>
#include <cstdlib>

Bytes hexBytes(const char* text)
{
    Bytes out;
    char* end = nullptr;
    for (const char* p = text; *p;) {
        unsigned long v = strtoul(p, &end, 16);
        // No digit was consumed, so trailing blanks or a non-hex word end the list here.
        if (end == p)
            break;
        out.push_back(uint8_t(v));
        p = end;
    }
    return out;
}

std::string toHex(const Bytes& bytes)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
        s += b;
    }
    return s;
}
