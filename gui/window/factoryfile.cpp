#include "factoryfile.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

// A number as "%X" reads it, reduced to what matters here: whether it
// names a register (0..FF) and its lowest 8 bits as a value.
struct HexNumber {
    bool isRegister;
    int lowByte;
};

// Optional sign, optional 0x, hex digits, and nothing else in the word.
bool parseHexWord(const std::string& word, HexNumber* number)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (word.size() - i > 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X'))
        i += 2;
    if (i >= word.size())
        return false;
    unsigned lowByte = 0;
    bool beyondByte = false;
    for (; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (!isxdigit(c))
            return false;
        const unsigned digit = isdigit(c) ? unsigned(c - '0') : unsigned(tolower(c) - 'a' + 10);
        beyondByte = beyondByte || lowByte >= 0x10;
        lowByte = (lowByte * 16 + digit) & 0xFF;
    }
    // A negative number wraps as the unsigned conversion makes it: -1 is all ones.
    if (negative)
        lowByte = (0x100 - lowByte) & 0xFF;
    number->isRegister = !beyondByte && (!negative || lowByte == 0);
    number->lowByte = int(lowByte);
    return true;
}

struct Word {
    std::string text;
    int line;
};

std::vector<Word> readWords(std::istream& in)
{
    std::vector<Word> words;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && isspace(static_cast<unsigned char>(line[at])))
                ++at;
            size_t end = at;
            while (end < line.size() && !isspace(static_cast<unsigned char>(line[end])))
                ++end;
            if (end > at)
                words.push_back({line.substr(at, end - at), lineNumber});
            at = end;
        }
    }
    return words;
}

}  // namespace

FactoryFile readFactoryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        FactoryFile file;
        file.problem = FACTORY_CANNOT_OPEN;
        return file;
    }
    std::stringstream text;
    text << in.rdbuf();
    return readFactoryText(text.str());
}

FactoryFile readFactoryText(const std::string& text)
{
    FactoryFile file;
    std::istringstream in(text);
    const std::vector<Word> words = readWords(in);
    auto stop = [&file](FactoryProblem problem, const Word& at) {
        file.problem = problem;
        file.problemLine = at.line;
        file.problemText = at.text;
    };
    for (size_t i = 0; i < words.size(); i += 2) {
        HexNumber address, value;
        if (!parseHexWord(words[i].text, &address)) {
            stop(FACTORY_NOT_A_NUMBER, words[i]);
            break;
        }
        if (i + 1 >= words.size()) {
            stop(FACTORY_NO_VALUE, words[i]);
            break;
        }
        if (!parseHexWord(words[i + 1].text, &value)) {
            stop(FACTORY_NOT_A_NUMBER, words[i + 1]);
            break;
        }
        if (!address.isRegister) {
            stop(FACTORY_BAD_REGISTER, words[i]);
            file.writes.clear();
            return file;
        }
        file.writes.push_back({address.lowByte, value.lowByte});
    }
    return file;
}

std::string factoryProblemText(const std::string& path, const FactoryFile& file)
{
    const std::string where = path + " line " + std::to_string(file.problemLine) + ": ";
    switch (file.problem) {
    case FACTORY_OK:
        return std::string();
    case FACTORY_CANNOT_OPEN:
        return "cannot open " + path;
    case FACTORY_BAD_REGISTER:
        return where + "register " + file.problemText + " is outside 00..FF; nothing written";
    case FACTORY_NO_VALUE:
        return where + "register " + file.problemText + " has no value";
    case FACTORY_NOT_A_NUMBER:
        break;
    }
    return where + "'" + file.problemText + "' is not a hexadecimal number";
}
