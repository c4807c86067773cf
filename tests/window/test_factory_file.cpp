// The factory register file as "%X %X" reads it, checked whole before a
// single register is written.
#include "factoryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One input text and what reading it must give. Lines count from 1; line is compared only when a
// problem is expected, so the good cases leave it 0.
struct ParseCase {
    const char* name;
    const char* text;
    std::vector<std::pair<int, int>> writes;
    FactoryProblem problem;
    int line;
};

// A value keeps only its lowest byte (1BC gives BC, -1 gives FF), but a register must lie within
// 00..FF as a whole, so 100 is refused rather than cut to 00. Line ends separate words as blanks
// do, so 56 and 78 pair up across two lines. A word must be a number to its end: 5A,10 is refused,
// not read as 5A.
const ParseCase PARSE_CASES[] = {
    {"PairsAcrossLines", "12 34 56\n\t78\r\n9a 1BC\n", {{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}}, FACTORY_OK, 0},
    {"PrefixAndSign", "0x1f +2 0XA -1\n", {{0x1F, 0x02}, {0x0A, 0xFF}}, FACTORY_OK, 0},
    {"LeadingZerosStayARegister", "000050 80", {{0x50, 0x80}}, FACTORY_OK, 0},
    {"MinusZeroIsRegisterZero", "-0 5", {{0x00, 0x05}}, FACTORY_OK, 0},
    {"HugeValueKeepsItsLowestByte", "10 123456789ABCDEF0123", {{0x10, 0x23}}, FACTORY_OK, 0},
    {"EmptyFile", "", {}, FACTORY_OK, 0},
    {"TextEndsThePairs", "10 20\n\nzz 30\n", {{0x10, 0x20}}, FACTORY_NOT_A_NUMBER, 3},
    {"CommaIsNoNumber", "10 20 5A,10 1", {{0x10, 0x20}}, FACTORY_NOT_A_NUMBER, 1},
    {"BarePrefixIsNoNumber", "0x 1", {}, FACTORY_NOT_A_NUMBER, 1},
    {"LoneLastRegister", "10 20\n30\n", {{0x10, 0x20}}, FACTORY_NO_VALUE, 2},
    {"RegisterBeyondAByte", "10 20\n100 05\n", {}, FACTORY_BAD_REGISTER, 2},
    {"NegativeRegister", "-1 7", {}, FACTORY_BAD_REGISTER, 1},
    {"HugeRegister", "10 20 123456789ABCDEF00 1", {}, FACTORY_BAD_REGISTER, 1},
};

std::string parseCaseName(const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; }
// GoogleTest finds this overload by argument type and shows the case's name in a failure instead
// of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }

class FactoryText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FactoryText, ReadsPairsUpToTheFirstProblem)
{
    const ParseCase& c = GetParam();
    const FactoryFile file = readFactoryText(c.text);
    // Pairs can be compared and printed by EXPECT_EQ without operators for RegisterWrite.
    std::vector<std::pair<int, int>> writes;
    for (const RegisterWrite& w : file.writes)
        writes.push_back({w.address, w.value});
    // Checked for failing texts too: pairs ahead of the problem stay in the result, so a caller
    // has to look at problem before writing them.
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(file.problem, c.problem);
    if (c.problem != FACTORY_OK) {
        EXPECT_EQ(file.problemLine, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FactoryText, ::testing::ValuesIn(PARSE_CASES), parseCaseName);

TEST(FactoryFile, ProblemsAreNamedWithTheirLine)
{
    EXPECT_EQ(factoryProblemText("f.txt", readFactoryText("10 20\n100 5\n")),
              "f.txt line 2: register 100 is outside 00..FF; nothing written");
    EXPECT_EQ(factoryProblemText("f.txt", readFactoryText("10 zz\n")), "f.txt line 1: 'zz' is not a hexadecimal number");
    EXPECT_EQ(factoryProblemText("f.txt", readFactoryText("10\n")), "f.txt line 1: register 10 has no value");
    EXPECT_EQ(factoryProblemText("f.txt", readFactoryText("10 20\n")), "");
    // A file that cannot be opened is a problem of its own, unlike an empty text, which reads as
    // FACTORY_OK with no writes.
    EXPECT_EQ(readFactoryFile("/nonexistent/camerareg15.txt").problem, FACTORY_CANNOT_OPEN);
}

}  // namespace
