#include "factoryfile.h"

#include "userfile.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

enum WordValue { NOT_A_NUMBER, IN_BYTE, BEYOND_BYTE };

// Optional sign, optional 0x, hex digits, and nothing else in the word.
WordValue parseHexWord(const std::string& word, int* value)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (word.size() - i > 2 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X'))
        i += 2;
    if (i >= word.size())
        return NOT_A_NUMBER;
    unsigned number = 0;
    bool beyondByte = false;
    for (; i < word.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (!isxdigit(c))
            return NOT_A_NUMBER;
        const unsigned digit = isdigit(c) ? unsigned(c - '0') : unsigned(tolower(c) - 'a' + 10);
        number = number * 16 + digit;
        beyondByte = beyondByte || number > 0xFF;
        number &= 0xFFF;  // bounded; only whether it went beyond a byte matters then
    }
    if (beyondByte || (negative && number != 0))
        return BEYOND_BYTE;
    *value = int(number);
    return IN_BYTE;
}

struct Word {
    std::string text;
    int line;
};

std::vector<Word> readWords(const std::string& text)
{
    std::vector<Word> words;
    int line = 1;
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (isspace(c)) {
            line += c == '\n';
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])))
            ++end;
        words.push_back({text.substr(at, end - at), line});
        at = end;
    }
    return words;
}

FactoryFile refused(FactoryProblem problem, const Word& at)
{
    FactoryFile file;
    file.problem = problem;
    file.problemLine = at.line;
    file.problemText = at.text;
    return file;
}

std::string hexByte(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

namespace {
// fullPath: the path as messages name it.
FactoryFile readRegisters(const QString& path, const std::string& fullPath)
{
    const InputFile input = readInputFile(path, FACTORY_MAX_BYTES);
    if (!input.ok) {
        FactoryFile file;
        file.problem = FACTORY_CANNOT_OPEN;
        file.problemText = input.tooLarge ? "has " + groupedNumber(input.size) +
                                                " bytes, too large for a register file (at most " +
                                                groupedNumber(FACTORY_MAX_BYTES) + ")"
                                          : input.why.toLocal8Bit().toStdString();
        file.path = fullPath;
        return file;
    }
    FactoryFile file = readFactoryText(input.bytes.toStdString());
    file.path = fullPath;
    return file;
}
}  // namespace

FactoryFile readFactoryFile(const std::string& path)
{
    return readRegisters(QString::fromLocal8Bit(path.c_str()), std::filesystem::absolute(path).string());
}

FactoryFile readRegisterFile(const QString& path)
{
    const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return readRegisters(path, fullPath.toLocal8Bit().toStdString());
}

FactoryFile readFactoryText(const std::string& text)
{
    const std::vector<Word> words = readWords(text);
    FactoryFile file;
    for (size_t i = 0; i < words.size(); i += 2) {
        if (file.writes.size() == size_t(FACTORY_MAX_PAIRS))
            return refused(FACTORY_TOO_MANY_PAIRS, words[i]);
        RegisterWrite write;
        const WordValue address = parseHexWord(words[i].text, &write.address);
        if (address == NOT_A_NUMBER)
            return refused(FACTORY_NOT_A_NUMBER, words[i]);
        if (i + 1 >= words.size())
            return refused(FACTORY_NO_VALUE, words[i]);
        const WordValue value = parseHexWord(words[i + 1].text, &write.value);
        if (value == NOT_A_NUMBER)
            return refused(FACTORY_NOT_A_NUMBER, words[i + 1]);
        if (address == BEYOND_BYTE)
            return refused(FACTORY_BAD_REGISTER, words[i]);
        if (value == BEYOND_BYTE)
            return refused(FACTORY_BAD_VALUE, words[i + 1]);
        file.writes.push_back(write);
    }
    if (file.writes.empty())
        file.problem = FACTORY_EMPTY;
    return file;
}

std::string registerFileText(const std::vector<RegisterWrite>& writes)
{
    std::string text;
    for (const RegisterWrite& write : writes) {
        char line[16];
        std::snprintf(line, sizeof line, "%02X %02X\n", write.address & 0xFF, write.value & 0xFF);
        text += line;
    }
    return text;
}

std::string factoryProblemText(const FactoryFile& file)
{
    const std::string& path = file.path;
    const std::string where = path + " line " + std::to_string(file.problemLine) + ": ";
    const std::string word = quotedFileText(file.problemText);
    switch (file.problem) {
    case FACTORY_OK:
        return std::string();
    case FACTORY_CANNOT_OPEN:
        return path + " " + file.problemText;
    case FACTORY_EMPTY:
        return path + " holds no register pairs; nothing written";
    case FACTORY_NOT_A_NUMBER:
        return where + "'" + word + "' is not a hexadecimal number; nothing written";
    case FACTORY_BAD_REGISTER:
        return where + "register " + word + " is outside 00..FF; nothing written";
    case FACTORY_BAD_VALUE:
        return where + "value " + word + " is outside 00..FF; nothing written";
    case FACTORY_NO_VALUE:
        return where + "register " + word + " has no value; nothing written";
    case FACTORY_TOO_MANY_PAIRS:
        break;
    }
    return where + "more than " + std::to_string(FACTORY_MAX_PAIRS) +
           " register pairs, more than a camera has registers; nothing written";
}

std::string factoryOutcomeText(const std::vector<int>& unanswered, size_t written)
{
    if (unanswered.empty())
        return "all " + std::to_string(written) + " register writes answered";
    std::string text = "register " + hexByte(unanswered.front());
    if (unanswered.size() > 1)
        text += " and " + std::to_string(unanswered.size() - 1) + (unanswered.size() > 2 ? " others" : " other");
    return text + " got no answer (" + std::to_string(unanswered.size()) + " of " + std::to_string(written) +
           " writes); the camera may be half set";
}
