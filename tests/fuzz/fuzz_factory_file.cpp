// The factory register file, as text of any content.
//
// Oracles: a file with any problem writes nothing and names its line; a
// good file has between 1 and 256 pairs, every register and value within a
// byte; the writes keep the file's order (checked against a plain
// re-reading of the text: each write is the next pair of words, and every
// word is used).
#include "factoryfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "oracle: %s\n", what);
    abort();
}

// The register and value of a word pair as strtol reads them in base 16.
bool plainPair(const std::string& a, const std::string& b, long* address, long* value)
{
    char* end = nullptr;
    *address = strtol(a.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    *value = strtol(b.c_str(), &end, 16);
    return *end == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FactoryFile file = readFactoryText(text);
    if (file.problem != FACTORY_OK) {
        if (!file.writes.empty())
            fail("a file with a problem still writes");
        if (file.problem != FACTORY_EMPTY && file.problemLine < 1)
            fail("a problem without its line");
        return 0;
    }
    if (file.writes.empty() || file.writes.size() > size_t(FACTORY_MAX_PAIRS))
        fail("a good file of no pairs or more pairs than registers");
    for (const RegisterWrite& write : file.writes)
        if (write.address < 0 || write.address > 0xFF || write.value < 0 || write.value > 0xFF)
            fail("a write outside a byte");

    // Short plain numbers read the same both ways.
    std::istringstream words(text);
    std::string a, b;
    for (const RegisterWrite& write : file.writes) {
        if (!(words >> a >> b))
            fail("more writes than word pairs");
        long address, value;
        if (a.size() < 6 && b.size() < 6 && a.find_first_of("+-") == std::string::npos &&
            b.find_first_of("+-") == std::string::npos && plainPair(a, b, &address, &value) &&
            (address != write.address || value != write.value))
            fail("a write is not the pair of words in its place");
    }
    if (words >> a)
        fail("a word of the file was not used");
    return 0;
}
