// The factory register file as "%X %X" reads it, checked whole before a
// single register is written: any bad word, a number beyond a byte or a
// file that is no register file gives no writes at all and a message with
// the file's full path and the line.
#include "factoryfile.h"
#include "missing_file_reason.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// One row of the table: a register text and what reading it must give. An empty writes list
// together with FACTORY_OK means that only the number of pairs is checked, not their contents.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> writes;
    FactoryProblem problem;
    // Counted from 1, with blank lines included. It is 0 where the problem belongs to the whole
    // file, and it is not compared when the problem is FACTORY_OK.
    int line;
};

// 256 pairs, one a line, and one more.
std::string pairLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i % 10) + "0 7\n";
    return text;
}

const ParseCase PARSE_CASES[] = {
    {"PairsAcrossLines", "12 34 56\n\t78\r\n9a BC\n", {{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}}, FACTORY_OK, 0},
    {"PrefixAndSign", "0x1f +2 0XA -0\n", {{0x1F, 0x02}, {0x0A, 0x00}}, FACTORY_OK, 0},
    {"LeadingZerosStayInAByte", "000050 0000FF", {{0x50, 0xFF}}, FACTORY_OK, 0},
    {"AsManyPairsAsRegisters", pairLines(FACTORY_MAX_PAIRS), {}, FACTORY_OK, 0},
    {"EmptyFile", "", {}, FACTORY_EMPTY, 0},
    {"OnlyWhiteSpace", " \n\t\r\n", {}, FACTORY_EMPTY, 0},
    {"WordAfterGoodPairs", "10 20\n\nzz 30\n", {}, FACTORY_NOT_A_NUMBER, 3},
    {"CommaIsNoNumber", "10 20 5A,10 1", {}, FACTORY_NOT_A_NUMBER, 1},
    {"BarePrefixIsNoNumber", "0x 1", {}, FACTORY_NOT_A_NUMBER, 1},
    {"LoneLastRegister", "10 20\n30\n", {}, FACTORY_NO_VALUE, 2},
    {"RegisterBeyondAByte", "10 20\n100 05\n", {}, FACTORY_BAD_REGISTER, 2},
    {"NegativeRegister", "-1 7", {}, FACTORY_BAD_REGISTER, 1},
    {"HugeRegister", "10 20 123456789ABCDEF00 1", {}, FACTORY_BAD_REGISTER, 1},
    {"ValueBeyondAByte", "10 20\n11 180\n", {}, FACTORY_BAD_VALUE, 2},
    {"NegativeValue", "10 -1", {}, FACTORY_BAD_VALUE, 1},
    {"HugeValue", "10 123456789ABCDEF0123", {}, FACTORY_BAD_VALUE, 1},
    {"MorePairsThanRegisters", pairLines(FACTORY_MAX_PAIRS + 1), {}, FACTORY_TOO_MANY_PAIRS, FACTORY_MAX_PAIRS + 1},
};

// GoogleTest makes this part of the test's name, so the names in the table must be unique and hold
// only letters, digits and underscores.
std::string parseCaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }
// GoogleTest finds this by argument type; without it a failure would show the row as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class FactoryText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FactoryText, GivesEveryPairOrNone)
{
    const ParseCase& c = GetParam();
    const FactoryFile file = readFactoryText(c.text);
    EXPECT_EQ(file.problem, c.problem);
    // On failure the writes must be empty even when good pairs came before the bad word, so a
    // caller cannot send half a file.
    if (c.problem != FACTORY_OK) {
        EXPECT_TRUE(file.writes.empty());
        EXPECT_EQ(file.problemLine, c.line);
        return;
    }
    std::vector<std::pair<int, int>> writes;
    // Turned into pairs, which compare with == and print readably when they differ.
    for (const RegisterWrite& w : file.writes)
        writes.push_back({w.address, w.value});
    // The row with the full 256 pairs lists none of them, so its count alone is compared.
    if (!c.writes.empty())
        EXPECT_EQ(writes, c.writes);
    else
        EXPECT_EQ(writes.size(), size_t(FACTORY_MAX_PAIRS));
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryText, ::testing::ValuesIn(PARSE_CASES), parseCaseName);

// Read from a file, as the window and lumeye read it.
class FactoryFileOnDisk : public ::testing::Test {
protected:
    // Made anew for each test and deleted with the fixture, so files of one test never meet those
    // of another.
    QTemporaryDir folder;
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    // A failed ASSERT leaves only this helper, and the test goes on without the file. The file is
    // opened without text translation, so the size on disk is exactly text.size() on Windows as
    // well; leaving the function closes it before it is read back.
    void write(const char* name, const std::string& text)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    }
    // Reads the file and words its problem in one step; a file without a problem gives an empty
    // string.
    std::string messageFor(const char* name) { return factoryProblemText(readFactoryFile(path(name))); }
};

TEST_F(FactoryFileOnDisk, ProblemsNameTheFullPathAndLine)
{
    write("regs.txt", "10 20\n100 5\n");
    write("word.txt", "10 zz\n");
    write("lone.txt", "10\n");
    write("value.txt", "10 180\n");
    write("empty.txt", "");
    write("many.txt", pairLines(FACTORY_MAX_PAIRS + 1));
    const std::string at = folder.path().toStdString() + "/";
    EXPECT_EQ(messageFor("regs.txt"), at + "regs.txt line 2: register 100 is outside 00..FF; nothing written");
    EXPECT_EQ(messageFor("word.txt"), at + "word.txt line 1: 'zz' is not a hexadecimal number; nothing written");
    EXPECT_EQ(messageFor("lone.txt"), at + "lone.txt line 1: register 10 has no value; nothing written");
    EXPECT_EQ(messageFor("value.txt"), at + "value.txt line 1: value 180 is outside 00..FF; nothing written");
    EXPECT_EQ(messageFor("empty.txt"), at + "empty.txt holds no register pairs; nothing written");
    // The numbers are written out here, so a change of FACTORY_MAX_PAIRS from 256 fails this test.
    EXPECT_EQ(messageFor("many.txt"),
              at + "many.txt line 257: more than 256 register pairs, more than a camera has registers; nothing written");
    write("good.txt", "10 20\n");
    EXPECT_EQ(messageFor("good.txt"), "");

    // A name without a folder is the file in the current folder, named in full.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before the checks. The
    // message is worded only after that, which means the full path must have been settled while
    // the file was being read.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const FactoryFile missing = readFactoryFile("camerareg15.txt");
    QDir::setCurrent(previous);
    EXPECT_EQ(missing.problem, FACTORY_CANNOT_OPEN);
    const QString missingPath = folder.filePath("camerareg15.txt");
    EXPECT_EQ(factoryProblemText(missing), QDir::toNativeSeparators(missingPath).toStdString() +
                                               " cannot be opened: " + missingFileReason(missingPath));
}

// A file the user chose in the window is named as Qt names it; the path in
// messages is the full one, in the system's own form.
TEST_F(FactoryFileOnDisk, ChosenFileIsReadByTheSameRules)
{
    write("settings.txt", "73 01\n74 2C\n");
    FactoryFile file = readRegisterFile(folder.filePath("settings.txt"));
    ASSERT_EQ(file.problem, FACTORY_OK);
    ASSERT_EQ(file.writes.size(), 2u);
    EXPECT_EQ(file.writes[1].address, 0x74);
    EXPECT_EQ(file.writes[1].value, 0x2C);

    write("bad.txt", "73 01\n74\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    file = readRegisterFile(QStringLiteral("bad.txt"));
    QDir::setCurrent(previous);
    EXPECT_EQ(factoryProblemText(file), QDir::toNativeSeparators(folder.filePath("bad.txt")).toStdString() +
                                            " line 2: register 74 has no value; nothing written");
    EXPECT_EQ(readRegisterFile(folder.path()).problem, FACTORY_CANNOT_OPEN);
}

// Terminal control sequences in the file reach no terminal through a
// message; a long word is cut.
TEST_F(FactoryFileOnDisk, WordsFromTheFileAreQuotedSafely)
{
    write("escape.txt", "10 20\n\x1b[2J\x1b]0;owned\x07 5\n");
    EXPECT_EQ(messageFor("escape.txt"), folder.path().toStdString() +
                                            "/escape.txt line 2: '\\x1b[2J\\x1b]0;owned\\x07' is not a hexadecimal "
                                            "number; nothing written");
    // Of the 100 letters the message keeps 32, followed by three dots.
    write("long.txt", std::string(100, 'q') + " 1\n");
    EXPECT_EQ(messageFor("long.txt"), folder.path().toStdString() + "/long.txt line 1: '" + std::string(32, 'q') +
                                          "...' is not a hexadecimal number; nothing written");
}

// Only a regular file of register-file size is read: a folder, a FIFO (which
// would wait for a writer for ever) and a huge file are refused unread.
TEST_F(FactoryFileOnDisk, NoRegularFileOrTooLargeIsRefusedUnread)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.txt"));
#ifndef _WIN32  // Windows has no FIFOs in its file system
    ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0600), 0);
#endif
    // One byte over the limit: 6 bytes of "10 20\n" and 65,536 - 5 spaces make 65,537. The pair
    // itself is good, so size is the only ground for refusal.
    write("huge.txt", "10 20\n" + std::string(FACTORY_MAX_BYTES - 5, ' '));
    const std::string at = folder.path().toStdString() + "/";
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"folder.txt", at + "folder.txt is a folder, not a regular file"},
#ifndef _WIN32
        {"fifo.txt", at + "fifo.txt is a FIFO, not a regular file"},
#endif
        {"huge.txt", at + "huge.txt has 65,537 bytes, too large for a register file (at most 65,536)"},
    };
    for (const auto& c : cases) {
        const FactoryFile file = readFactoryFile(path(c.name));
        // These share the problem code of a missing file; only the message tells the reasons
        // apart.
        EXPECT_EQ(file.problem, FACTORY_CANNOT_OPEN) << c.name;
        EXPECT_TRUE(file.writes.empty()) << c.name;
        EXPECT_EQ(factoryProblemText(file), c.message);
    }
}

// The list holds the registers that gave no answer, and the number is the count of writes tried.
// Only the first register is named: three in the list give "0x05 and 2 others" and "3 of 42".
TEST(FactoryOutcome, SaysWhichRegisterGotNoAnswer)
{
    EXPECT_EQ(factoryOutcomeText({}, 42), "all 42 register writes answered");
    EXPECT_EQ(factoryOutcomeText({0x5A}, 42), "register 0x5A got no answer (1 of 42 writes); the camera may be half set");
    EXPECT_EQ(factoryOutcomeText({0x05, 0x06, 0x07}, 42),
              "register 0x05 and 2 others got no answer (3 of 42 writes); the camera may be half set");
}

}  // namespace
