// Each program's man page against what the program itself prints for
// --help: every option the help names is in the page, and every option the
// page lists as an item is one the help names.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ManCase {
    const char* name;
    const char* program;  // run with --help; null for padwatch
    std::set<std::string> fixedOptions;
};

// padwatch prints no usage: any argument at all starts it without prompts,
// so its options are the ones its command-line contract names.
const ManCase CASES[] = {
    {"LumeyeGUI", LUMEYEGUI_PROGRAM, {}},
    {"lumeye", LUMEYE_PROGRAM, {}},
    {"camsim", CAMSIM_PROGRAM, {}},
    {"padsim", PADSIM_PROGRAM, {}},
    {"padwatch", nullptr, {"-p", "-P", "-f", "-F"}},
};

void PrintTo(const ManCase& c, std::ostream* out) { *out << c.name; }

struct Output {
    int status = -1;
    std::string text;
};

Output runHelp(const char* program)
{
    Output out;
    // Qt's offscreen plugin drops its screens at exit; not ours to report
    // in the sanitizer build.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + program + "' --help 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The page as text: roff's escaped minus is a plain dash, font changes go.
std::string readManPage(const std::string& name)
{
    std::ifstream in(std::string(MAN_DIR) + "/" + name + ".1");
    std::stringstream s;
    s << in.rdbuf();
    const std::string roff = s.str();
    std::string text;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else if (roff.compare(i, 2, "\\f") == 0) {
            i += 2;
        } else {
            text += roff[i];
        }
    }
    return text;
}

bool inOptionName(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// Words that start with one or two dashes and a letter, standing alone.
std::set<std::string> optionsIn(const std::string& text)
{
    static const std::string BEFORE_OPTION = " \t\n[(,|\"";
    std::set<std::string> options;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && BEFORE_OPTION.find(text[i - 1]) == std::string::npos))
            continue;
        const size_t name = i + (text.compare(i, 2, "--") == 0 ? 2 : 1);
        if (name >= text.size() || !isalpha(static_cast<unsigned char>(text[name])))
            continue;
        size_t end = name;
        while (end < text.size() && inOptionName(text[end]))
            ++end;
        options.insert(text.substr(i, end - i));
        i = end;
    }
    return options;
}

// The options of the page's item tags (the line after each .TP).
std::set<std::string> tagOptions(const std::string& page)
{
    std::set<std::string> options;
    std::istringstream lines(page);
    std::string line;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (tagNext) {
            const std::set<std::string> tag = optionsIn(line);
            options.insert(tag.begin(), tag.end());
        }
        tagNext = line.rfind(".TP", 0) == 0;
    }
    return options;
}

class ManPage : public ::testing::TestWithParam<ManCase> {
protected:
    void SetUp() override
    {
        page = readManPage(GetParam().name);
        ASSERT_FALSE(page.empty()) << "no man page for " << GetParam().name;
        helpOptions = GetParam().fixedOptions;
        if (GetParam().program) {
            const Output help = runHelp(GetParam().program);
            ASSERT_EQ(help.status, 0) << help.text;
            const std::set<std::string> printed = optionsIn(help.text);
            helpOptions.insert(printed.begin(), printed.end());
        }
        ASSERT_FALSE(helpOptions.empty());
    }
    std::string page;
    std::set<std::string> helpOptions;
};

TEST_P(ManPage, NamesEveryOptionTheHelpNames)
{
    const std::set<std::string> inPage = optionsIn(page);
    for (const std::string& option : helpOptions)
        EXPECT_EQ(inPage.count(option), 1u) << option;
}

TEST_P(ManPage, ListsOnlyOptionsTheHelpNames)
{
    const std::set<std::string> listed = tagOptions(page);
    EXPECT_FALSE(listed.empty());
    for (const std::string& option : listed)
        EXPECT_EQ(helpOptions.count(option), 1u) << option;
}

TEST_P(ManPage, IsTheProgramsPageInSectionOne)
{
    std::string upper = GetParam().name;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(page.rfind(".TH " + upper + " 1 ", 0), 0u);
    EXPECT_NE(page.find(".SH NAME\n" + std::string(GetParam().name) + " - "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ManCase>& info) { return std::string(info.param.name); });

}  // namespace
