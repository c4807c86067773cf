// Each program's man page against what the program itself prints for
// --help: every option the help names is in the page, and every option the
// page lists as an item is one the help names.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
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
    std::string text = std::regex_replace(s.str(), std::regex(R"(\\-)"), "-");
    return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

// Words that start with one or two dashes and a letter, standing alone.
std::set<std::string> optionsIn(const std::string& text)
{
    static const std::regex OPTION(R"((^|[\s\[(,|"])(--?[A-Za-z][A-Za-z0-9-]*))");
    std::set<std::string> options;
    for (std::sregex_iterator it(text.begin(), text.end(), OPTION), end; it != end; ++it)
        options.insert((*it)[2]);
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
