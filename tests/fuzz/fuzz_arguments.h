// Fuzz input read as a command line: arguments each ended by a zero byte
// (the last one may be unterminated).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the arguments of the input to the list, and stops reading once
// the list holds maxCount.
inline void appendArguments(std::vector<std::string>& arguments, const uint8_t* data, size_t size,
                            size_t maxCount = SIZE_MAX)
{
    std::string current;
    for (size_t i = 0; i < size && arguments.size() < maxCount; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (!current.empty())
        arguments.push_back(current);
}
