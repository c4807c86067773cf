// The Windows build of padwatch, run under Wine on a terminal against the
// remote-controller emulator.  Run by scripts/wine-tests.sh, which sets
// PADWATCH_EXE and WINEPREFIX; skipped without them.
#include "console_run.h"
#include "padsim.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The same kind of checks as on Linux, but the screen passes through Wine's console, so raw output
// cannot be compared byte for byte. Each wait turns the terminal stream back into text and
// searches it for the expected words, with runs of blanks reduced to one on both sides. The
// fixture links Wine's com3 to the emulator's pseudo-terminal before a run starts and removes the
// link afterwards. Keys go in as on a keyboard, and the emulator's record shows what reached the
// port.
const char* const SHUTDOWN = "\nPress any key to continue...\n";
const char* const QUIT_HINT = "\n\nTo quit press SPACE key\n";

// Wine's console draws text with cursor escapes (blanks and tabs become
// cursor moves such as ESC[1C) and CR LF line ends; this gives back the text
// the program wrote, with every run of blanks and tabs as one blank.
std::string collapseBlanks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\t')
            c = ' ';
        // A blank is dropped only if the last character kept was a blank, so one always remains.
        // That lets a tab in the expected text match a cursor move of any width.
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    }
    return out;
}

// For example, 1, ESC[7C, UP, CR, LF first becomes 1, seven blanks, UP, LF, and then "1 UP" with
// its line end.
std::string plainText(const std::string& screen)
{
    std::string out;
    for (size_t i = 0; i < screen.size(); ++i) {
        char c = screen[i];
        if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            size_t end = i + 2;
            // Such a sequence ends at the first character from @ to ~. If the output stops in the
            // middle of one, the rest is dropped, which does no harm: each poll decodes the whole
            // output anew.
            while (end < screen.size() && !(screen[end] >= '@' && screen[end] <= '~'))
                ++end;
            if (end < screen.size() && screen[end] == 'C') {
                // A move without a number gives 0 here and counts as one column, the terminal
                // default.
                int n = atoi(screen.substr(i + 2, end - i - 2).c_str());
                out.append(size_t(n > 0 ? n : 1), ' ');
            }
            i = end;
        } else if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == ']') {
            size_t end = screen.find('\a', i);  // window title
            i = end == std::string::npos ? screen.size() : end;
        } else if (c != '\r') {
            out += c == '\t' ? ' ' : c;
        }
    }
    return collapseBlanks(out);
}

// Needs Wine and the Windows program, which it takes from the environment and not from the build.
// The link name com3 is fixed, so two of these tests must not run at once in the same WINEPREFIX.
class WinePadwatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* exe = getenv("PADWATCH_EXE");
        const char* prefix = getenv("WINEPREFIX");
        // Skipping in SetUp also skips the test body, but TearDown still runs, which is why it
        // checks for an empty comLink_.
        if (!exe || !prefix)
            GTEST_SKIP() << "set PADWATCH_EXE and WINEPREFIX to run padwatch.exe under Wine";
        exe_ = exe;
        ASSERT_TRUE(sim.ok());
        comLink_ = std::string(prefix) + "/dosdevices/com3";
        // symlink fails if the name exists, so a link left by a run that was cut short has to go
        // first.
        unlink(comLink_.c_str());
        // Wine finds COM ports through the links in dosdevices, so this makes the emulator's
        // terminal the COM3 that the program opens.
        ASSERT_EQ(symlink(sim.pty().slavePath().c_str(), comLink_.c_str()), 0);
        sim.start();
    }
    void TearDown() override
    {
        if (!comLink_.empty())
            unlink(comLink_.c_str());
    }

    std::unique_ptr<ConsoleRun> run(std::vector<std::string> args)
    {
        // Wine takes the Windows program as its first argument and hands the rest on to it.
        args.insert(args.begin(), exe_);
        return std::make_unique<ConsoleRun>("/usr/bin/wine", ConsoleRun::Setup{args, work.path(), sim.dir(), false});
    }

    static bool waitText(ConsoleRun& run, const std::string& text, int timeoutMs = 15000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The expected text is collapsed too, otherwise a tab in it could never match. The text is
        // looked for before the deadline is checked, so at least one look is taken.
        while (plainText(run.output()).find(collapseBlanks(text)) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Wine's console reads the terminal raw once it has set it up; a line
    // typed before that would reach it as a Ctrl-J instead of Enter.
    static void typeLine(ConsoleRun& run, const std::string& text)
    {
        ASSERT_TRUE(run.waitKeyMode(15000));
        run.type(text + "\r");
    }

    // Call this once the watch is running. The console is already raw by then, so the keys need no
    // wait for key mode.
    static void quit(ConsoleRun& run)
    {
        run.type(" ");
        ASSERT_TRUE(waitText(run, SHUTDOWN)) << plainText(run.output());
        run.type("x");
        ASSERT_TRUE(waitText(run, "Good riddance")) << plainText(run.output());
        // The time covers Wine's own shutdown as well, and the status is the one the wine process
        // passes on.
        int status = run.waitExit(15000);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    PadSim sim{3};
    TempFolder work;
    std::string exe_;
    std::string comLink_;
};

}  // namespace

TEST_F(WinePadwatch, OptionStartSendsKeyWordsAndNamesReceivedWords)
{
    auto p = run({"-p", "3"});
    ASSERT_TRUE(waitText(*p, QUIT_HINT)) << plainText(p->output());
    p->type("w");
    ASSERT_TRUE(waitText(*p, "1\tUP\n")) << plainText(p->output());
    ASSERT_TRUE(sim.waitWords(2, 5000));
    // Read from the emulator, past Wine's serial layer: both the key word and its release must
    // have gone through the link.
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0}));

    p->type("6");
    ASSERT_TRUE(waitText(*p, "512\tB-6\n")) << plainText(p->output());
    ASSERT_TRUE(sim.waitWords(4, 5000));
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0, 512, 0}));

    ASSERT_TRUE(sim.sendWord(5));
    ASSERT_TRUE(waitText(*p, "Received: 5\tUP LEFT \n")) << plainText(p->output());
    quit(*p);
}

TEST_F(WinePadwatch, InteractiveStartAsksForThePortAndTheLogChoice)
{
    auto p = run({});
    ASSERT_TRUE(waitText(*p, "COM:")) << plainText(p->output());
    typeLine(*p, "3");
    // COM3 directly before the question is the program's own line, so the typed 3 was taken as the
    // port number.
    ASSERT_TRUE(waitText(*p, "COM3\nOutput to file? (y/n)")) << plainText(p->output());
    p->type("n");
    ASSERT_TRUE(waitText(*p, QUIT_HINT)) << plainText(p->output());
    p->type("s");
    ASSERT_TRUE(waitText(*p, "2\tDOWN\n")) << plainText(p->output());
    quit(*p);
    // Only the s may send anything: the answers to the prompts, the space and the final key must
    // not reach the port.
    EXPECT_EQ(sim.words(), (std::vector<int>{2, 0}));
}

TEST_F(WinePadwatch, PortNameTypedAtThePromptFailsAndShutsDown)
{
    auto p = run({});
    ASSERT_TRUE(waitText(*p, "COM:")) << plainText(p->output());
    typeLine(*p, "COM3");
    ASSERT_TRUE(waitText(*p, "Output to file? (y/n)")) << plainText(p->output());
    p->type("n");
    ASSERT_TRUE(waitText(*p, "Failed to open Serial!\n")) << plainText(p->output());
    ASSERT_TRUE(waitText(*p, SHUTDOWN)) << plainText(p->output());
    p->type("x");
    ASSERT_TRUE(waitText(*p, "Good riddance")) << plainText(p->output());
    int status = p->waitExit(15000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    // The port is linked and working, so an empty record shows that the refused name sent nothing
    // to it.
    EXPECT_TRUE(sim.received().empty());
}
