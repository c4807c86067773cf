// End-to-end runs of the padwatch program on a terminal, against the
// remote-controller emulator.
#include "console_run.h"
#include "padsim.h"
#include "ptyport.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// These tests start the real padwatch binary on its own pseudo-terminal, with an emulated adapter
// behind its COM port, and check both sides of each exchange. A test types keys through
// ConsoleRun, waits for text on the screen, and then compares the whole transcript, so an extra or
// missing line fails as well. PadSim records the words padwatch sends and feeds it words or noise
// in return. Nearly every step first waits for the text or state that the one before it produces,
// because program and emulator run concurrently with the test. The last test runs the emulator's
// own program in place of the in-process PadSim.
const char* const SHUTDOWN = "\nPress any key to continue...\n";
const char* const QUIT_HINT = "\n\nTo quit press SPACE key\n";

// The terminal has the modes it had before the program started.
void expectModesRestored(ConsoleRun& run)
{
    termios now = run.modes();
    const termios& before = run.modesBefore();
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], before.c_cc[VTIME]);
}

class Padwatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        sim.start();
        // Read before any padwatch has run, so that a later difference can only come from a
        // program that configured the line.
        initialSpeed = lineSpeed();
    }

    ConsoleRun::Setup setup(std::vector<std::string> args, bool pipedKeys = false)
    {
        return ConsoleRun::Setup{args, work.path(), sim.dir(), pipedKeys};
    }

    // Presses a key once the program reads single keys.
    static void press(ConsoleRun& run, const std::string& key)
    {
        // Until key mode is on, the terminal would echo the key and hold it back until a line end,
        // which would spoil the transcript checks.
        ASSERT_TRUE(run.waitKeyMode());
        run.type(key);
    }

    // Space, then any key: the program ends with status 0.
    static void quit(ConsoleRun& run)
    {
        press(run, " ");
        // The second key must not be typed before this text shows, since it answers the shutdown
        // prompt and not the watch.
        ASSERT_TRUE(run.waitOutput(SHUTDOWN));
        press(run, "x");
        ASSERT_TRUE(run.waitOutput("Good riddance"));
        int status = run.waitExit();
        // waitExit gives -1 on a time-out. Its low seven bits are all set, so WIFEXITED(-1) is
        // false and a program that hangs fails here too.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // After a failure to open the log or the port: the shutdown texts, the
    // final key, and a non-zero exit status.
    static void expectFailedExit(ConsoleRun& run)
    {
        // Callers wait for SHUTDOWN first. A key typed earlier could be taken by another prompt,
        // such as the log choice.
        press(run, "x");
        ASSERT_TRUE(run.waitOutput("Good riddance"));
        int status = run.waitExit();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
    }

    // Both ends of a pseudo-terminal share one set of modes, so the master side shows the speed
    // that padwatch set on its end. Nothing has to open the port for this, which matters while a
    // program holds it exclusively.
    speed_t lineSpeed()
    {
        termios t{};
        tcgetattr(sim.pty().masterFd(), &t);
        return cfgetospeed(&t);
    }

    // Waits until nobody holds the emulator's port in exclusive mode.
    bool waitPortFree()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sim.pty().exclusive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asked once more after the loop, so a port released just at the deadline still counts as
        // free.
        return !sim.pty().exclusive();
    }

    // True once a program has set the emulator's line up for the adapter.
    bool lineSetUp() { return lineSpeed() != initialSpeed; }

    PadSim sim{3};
    // The line speed before any run. Tests that expect the port to stay untouched compare against
    // it, because a refused start must leave the speed as it was.
    speed_t initialSpeed = 0;
    TempFolder work;
    const std::string program = PADWATCH_PATH;
};

TEST_F(Padwatch, KeysAreSentAsWordsWithReleaseAndReceivedWordsAreNamed)
{
    ConsoleRun run(program, setup({"-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    // Exact equality, not a search: with options given, neither the COM prompt nor the log
    // question may appear.
    EXPECT_EQ(run.output(), QUIT_HINT) << "no prompts with options";

    press(run, "w");
    ASSERT_TRUE(run.waitOutput("1\tUP\n"));
    ASSERT_TRUE(sim.waitWords(2, 10000));
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0}));
    // Each word travels as six bytes: FF 55, the low byte, its complement, the high byte, its
    // complement. Word 1 gives 01 FE 00 FF, and the release word 0 gives 00 FF 00 FF.
    EXPECT_EQ(sim.received(), PadSim::Bytes({0xFF, 0x55, 0x01, 0xFE, 0x00, 0xFF, 0xFF, 0x55, 0x00, 0xFF, 0x00, 0xFF}));

    // Keys are case-sensitive: W is no table key and sends only the release.
    std::string before = run.output();
    press(run, "W");
    ASSERT_TRUE(sim.waitWords(3, 10000));
    EXPECT_EQ(sim.words().back(), 0);
    // Waiting for the third word first shows that W has been handled, so the unchanged output
    // means it printed nothing, not that it is still pending.
    EXPECT_EQ(run.output(), before);

    press(run, "6");
    ASSERT_TRUE(run.waitOutput("512\tB-6\n"));
    ASSERT_TRUE(sim.waitWords(5, 10000));
    // The lone 0 in the middle is the release from W; the keys w and 6 each add their word and a
    // 0.
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0, 0, 512, 0}));

    sim.sendWord(5);
    // The names follow the bits: 5 is 1 + 4, so UP and LEFT. Every name but RIGHT brings a blank
    // after it, hence the trailing blank here and none after 15.
    ASSERT_TRUE(run.waitOutput("Received: 5\tUP LEFT \n"));
    sim.sendWord(15);
    ASSERT_TRUE(run.waitOutput("Received: 15\tUP DOWN LEFT RIGHT\n"));
    sim.sendWord(16);
    // Bit 16 is sent by key 1 as B-1, but a received 16 gets no name: only the four directions are
    // named on this side.
    ASSERT_TRUE(run.waitOutput("Received: 16\t\n"));

    quit(run);
    // Five words of six bytes make 30, so byte 31 would have to come from the space bar or the
    // final key. The wait is expected to run out after 200 ms.
    EXPECT_FALSE(sim.waitReceived(5 * 6 + 1, 200)) << "the space bar sends nothing";
    EXPECT_EQ(run.output(), std::string(QUIT_HINT) +
                                "1\tUP\n512\tB-6\n"
                                "Received: 5\tUP LEFT \nReceived: 15\tUP DOWN LEFT RIGHT\nReceived: 16\t\n" +
                                SHUTDOWN + "Good riddance");
    expectModesRestored(run);
}

TEST_F(Padwatch, EveryKeyOfTheTableSendsItsWord)
{
    ConsoleRun run(program, setup({"-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    // All keys are typed in one burst, so none may be lost while an earlier one is being sent. Ten
    // table keys give two words each and Enter, which is no table key, gives one release: 21
    // words.
    press(run, "wsad123456\r");
    ASSERT_TRUE(sim.waitWords(21, 10000));
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0, 2, 0, 4, 0, 8, 0, 16, 0, 32, 0, 64, 0, 128, 0, 256, 0, 512,
                                             0, 0}));
    EXPECT_EQ(run.output(), std::string(QUIT_HINT) +
                                "1\tUP\n2\tDOWN\n4\tLEFT\n8\tRIGHT\n16\tB-1\n32\tB-2\n64\tB-3\n"
                                "128\tB-4\n256\tB-5\n512\tB-6\n");
    quit(run);
}

TEST_F(Padwatch, NoiseAndDamagedPacketsAreSkippedSilently)
{
    ConsoleRun run(program, setup({"-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    // The noise ends in FF, the same value that starts a packet. The reader must not lose the real
    // header that follows after taking this byte for the first half of one.
    sim.sendNoise({0x12, 0x34, 0xFF});
    sim.sendBadComplement(7);
    sim.sendWord(8);
    ASSERT_TRUE(run.waitOutput("Received: 8\tRIGHT\n"));
    // The damaged packet for 7 must leave no trace, and the good word 8 right behind it must still
    // be read whole.
    EXPECT_EQ(run.output(), std::string(QUIT_HINT) + "Received: 8\tRIGHT\n");
    quit(run);
}

TEST_F(Padwatch, EchoedWordsComeBackAsReceived)
{
    sim.setEcho(true);
    ConsoleRun run(program, setup({"-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    press(run, "a");
    // The release is echoed last, so once its line shows, the line for word 4 must be there as
    // well.
    ASSERT_TRUE(run.waitOutput("Received: 0\t\n"));
    EXPECT_EQ(run.output(), std::string(QUIT_HINT) + "4\tLEFT\nReceived: 4\tLEFT \nReceived: 0\t\n");
    quit(run);
}

TEST_F(Padwatch, InteractiveStartAsksForPortAndLogChoiceWithoutEchoingTheKey)
{
    ConsoleRun run(program, setup({}));
    ASSERT_TRUE(run.waitOutput("COM:"));
    run.type("3\n");
    ASSERT_TRUE(run.waitOutput("Output to file? (y/n)"));
    press(run, "n");
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    // The first 3 is the terminal's echo of the typed line, and COM3 is printed by the program.
    // The n is missing because the log question is answered in key mode, without echo.
    EXPECT_EQ(run.output(), std::string("COM:3\nCOM3\nOutput to file? (y/n)\n") + QUIT_HINT);
    press(run, "w");
    ASSERT_TRUE(run.waitOutput("1\tUP\n"));
    quit(run);
    expectModesRestored(run);
    EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "no log file";
}

// One command line, and whether it should reach the emulated port 3.
struct PortCase {
    std::vector<std::string> args;
    bool opens;
};

TEST_F(Padwatch, PortTextIsTheNumberAtItsStart)
{
    // The table pins several rules. Option letters work in either case, unknown options are passed
    // over, and the last -p with a value wins. Text after the digits is ignored, as in 3x, but
    // text before them, as in COM3, is refused. A -p without a value fails alone, yet leaves an
    // earlier 3 in force.
    const PortCase cases[] = {
        {{"-p", "3x"}, true},       {{"-P", "3"}, true},         {{"-p", "4", "-p", "3"}, true},
        {{"-x", "-p", "3"}, true},  {{"-p", " +3"}, true},       {{"-p"}, false},
        {{"-p", "COM3"}, false},    {{"-p", "4"}, false},        {{"-p", ""}, false},
        {{"-p", "99999999999"}, false}, {{"-p", "3", "-p"}, true},
    };
    for (const PortCase& c : cases) {
        ConsoleRun run(program, setup(c.args));
        if (c.opens) {
            ASSERT_TRUE(run.waitOutput(QUIT_HINT)) << run.output();
            EXPECT_EQ(run.output(), QUIT_HINT);
            quit(run);
        } else {
            ASSERT_TRUE(run.waitOutput(SHUTDOWN)) << run.output();
            expectFailedExit(run);
            // Even a lone -p counts as an option start: it ends in the failure text and not in the
            // COM prompt.
            EXPECT_EQ(run.output(), std::string("Failed to open Serial!\n") + SHUTDOWN + "Good riddance");
        }
    }
}

TEST_F(Padwatch, PortNameTypedAtThePromptFailsAndStillShutsDown)
{
    // Guards the later check: if the speed already differed here, the test could not tell whether
    // the refused run had touched the line.
    ASSERT_FALSE(lineSetUp());
    ConsoleRun run(program, setup({}));
    ASSERT_TRUE(run.waitOutput("COM:"));
    run.type("COM3\n");
    ASSERT_TRUE(run.waitOutput("Output to file? (y/n)"));
    press(run, "N");
    ASSERT_TRUE(run.waitOutput(SHUTDOWN));
    expectFailedExit(run);
    // The typed text is put after COM unchanged, which gives COMCOM3. The log question still comes
    // before the port is opened, so the failure shows only after it.
    EXPECT_EQ(run.output(), std::string("COM:COM3\nCOMCOM3\nOutput to file? (y/n)\nFailed to open Serial!\n") +
                                SHUTDOWN + "Good riddance");
    expectModesRestored(run);
    EXPECT_FALSE(lineSetUp()) << "no port was touched";

    // A counter-check: a start that does open the port must change the speed, otherwise the check
    // above would pass whatever the refused run did.
    ConsoleRun opening(program, setup({"-p", "3"}));
    ASSERT_TRUE(opening.waitOutput(QUIT_HINT));
    EXPECT_TRUE(lineSetUp());
    quit(opening);
}

// One log name with the place and the spelling expected for it. An empty file means that used is a
// full path outside the work folder.
struct LogCase {
    std::string typed;
    std::string file;  // relative to the work folder
    std::string used;  // the name as opened
};

// Starts interactively, asks for a log file with the key yes and answers
// with name.
static void startWithLog(ConsoleRun& run, const std::string& name, const char* yes = "y")
{
    ASSERT_TRUE(run.waitOutput("COM:"));
    run.type("3\n");
    ASSERT_TRUE(run.waitOutput("Output to file? (y/n)"));
    // The log choice is a single key, while the port before it and the name after it are whole
    // lines. So only this answer has to wait for key mode.
    ASSERT_TRUE(run.waitKeyMode());
    run.type(yes);
    ASSERT_TRUE(run.waitOutput("Enter file name: "));
    run.type(name + "\n");
}

TEST_F(Padwatch, LogFileWithoutFolderLandsInTheCurrentFolderAndGrowsByTwoLineEndsPerRun)
{
    TempFolder elsewhere;
    // Backslashes do not separate folders on this platform, so the names with backslashes become
    // single files in the work folder. In this test, used is read only for the absolute path; the
    // other rows are checked by where the file turns up.
    const LogCase cases[] = {
        {"log.txt", "log.txt", "./log.txt"},
        {"./a.txt", "a.txt", "./a.txt"},
        {"..\\logs\\a.txt", "..\\logs\\a.txt", "..\\logs\\a.txt"},
        {"C:\\a.txt", "C:\\a.txt", "C:\\a.txt"},
        {"\"q.txt", "\"q.txt", "./\"q.txt"},
        {elsewhere.path() + "/abs.txt", "", elsewhere.path() + "/abs.txt"},
    };
    for (const LogCase& c : cases) {
        std::string path = c.file.empty() ? c.used : work.path() + "/" + c.file;
        // Two runs on the same name show that an existing log is appended to and not emptied, and
        // that y and Y are both accepted.
        for (int runNumber = 1; runNumber <= 2; ++runNumber) {
            ConsoleRun run(program, setup({}));
            startWithLog(run, c.typed, runNumber == 1 ? "y" : "Y");
            ASSERT_TRUE(run.waitOutput(QUIT_HINT)) << c.typed << "\n" << run.output();
            EXPECT_EQ(run.output(), "COM:3\nCOM3\nOutput to file? (y/n)\nEnter file name: " + c.typed + "\n" +
                                        c.typed + "\nFile opened successfully...\n" + QUIT_HINT);
            quit(run);
            // No word is sent in these runs, so the log holds just the two line ends of each
            // opening: two after the first run, four after the second.
            EXPECT_EQ(readFile(path), std::string(size_t(2 * runNumber), '\n')) << c.typed;
        }
    }
}

TEST_F(Padwatch, LogFileThatCannotBeOpenedEndsBeforeThePort)
{
    // The folder nodir does not exist, and in the second name the quote is part of a folder name
    // that does not exist either. The first name is reported with ./ in front, the second as
    // typed.
    const LogCase cases[] = {
        {"nodir/x.txt", "", "./nodir/x.txt"},
        {"'./x.txt", "", "'./x.txt"},
    };
    for (const LogCase& c : cases) {
        ConsoleRun run(program, setup({}));
        startWithLog(run, c.typed);
        ASSERT_TRUE(run.waitOutput(SHUTDOWN));
        EXPECT_EQ(run.output(), "COM:3\nCOM3\nOutput to file? (y/n)\nEnter file name: " + c.typed + "\n" + c.typed +
                                    "\nUnable to open file: " + c.used + SHUTDOWN);
        expectFailedExit(run);
        // The log is opened before the port, so a bad log name must end the run while the line
        // still has its initial speed.
        EXPECT_FALSE(lineSetUp()) << "the adapter is not opened";
    }
}

TEST_F(Padwatch, LogFileOptionOpensTheLogAsThePromptDoes)
{
    {
        ConsoleRun run(program, setup({"-f", "log.txt", "-p", "3"}));
        ASSERT_TRUE(run.waitOutput(QUIT_HINT));
        // With options there is no typed name to repeat, so the message starts on a new line and
        // has no line end of its own. The interactive start prints one after it.
        EXPECT_EQ(run.output(), std::string("\nFile opened successfully...") + QUIT_HINT);
        quit(run);
        EXPECT_EQ(readFile(work.path() + "/log.txt"), "\n\n");
    }
    {
        ConsoleRun run(program, setup({"-p", "3", "-F", "nodir/log.txt"}));
        ASSERT_TRUE(run.waitOutput(SHUTDOWN));
        EXPECT_EQ(run.output(), std::string("\nUnable to open file: ./nodir/log.txt") + SHUTDOWN);
        expectFailedExit(run);
    }
}

// A name made of escape sequences is shown escaped, at the prompt and from
// the command line: it cannot set the terminal's title.
TEST_F(Padwatch, LogFileNamesAreShownEscaped)
{
    const std::string name = "nodir/a\x1b]0;x\x07" "b";
    const std::string shown = "./nodir/a\\x1b]0;x\\x07b";
    {
        ConsoleRun run(program, setup({"-p", "3", "-f", name}));
        ASSERT_TRUE(run.waitOutput(SHUTDOWN));
        EXPECT_EQ(run.output(), "\nUnable to open file: " + shown + SHUTDOWN);
        expectFailedExit(run);
    }
    {
        ConsoleRun run(program, setup({}));
        startWithLog(run, name);
        ASSERT_TRUE(run.waitOutput(SHUTDOWN));
        // The name read is echoed back and named escaped (the terminal's
        // own echo of the typing shows control bytes as ^[ and ^G).
        const std::string output = run.output();
        EXPECT_NE(output.find("\n" + shown.substr(2) + "\nUnable to open file: " + shown + SHUTDOWN), std::string::npos)
            << output;
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_EQ(output.find('\x07'), std::string::npos) << output;
        expectFailedExit(run);
    }
}

TEST_F(Padwatch, PipedKeysAreReadInOrderAndTheirEndActsAsTheSpaceBar)
{
    ConsoleRun run(program, setup({}, true));
    run.type("3\nylog.txt\nw6");
    run.closeKeys();
    ASSERT_TRUE(run.waitOutput("Good riddance"));
    // A pipe has no echo, so COM: is followed directly by the program's own COM3. The end of input
    // also stands in for the final key, since the run finishes without one.
    EXPECT_EQ(run.output(), std::string("COM:COM3\nOutput to file? (y/n)\nEnter file name: log.txt\nFile opened "
                                        "successfully...\n") +
                                QUIT_HINT + "1\tUP\n512\tB-6\n" + SHUTDOWN + "Good riddance");
    int status = run.waitExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(sim.waitWords(4, 10000));
    EXPECT_EQ(sim.words(), (std::vector<int>{1, 0, 512, 0}));
    EXPECT_EQ(readFile(work.path() + "/log.txt"), "\n\n1\tUP\n512\tB-6\n");
}

// Each word line goes to the log as soon as the console shows it, so even
// a program killed outright has logged everything it showed.
TEST_F(Padwatch, LogFileGetsEveryWordLineTheConsoleShowsAsItIsShown)
{
    const std::string log = work.path() + "/log.txt";
    ConsoleRun run(program, setup({"-f", "log.txt", "-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    EXPECT_EQ(readFile(log), "\n\n");

    press(run, "d");
    ASSERT_TRUE(run.waitOutput("8\tRIGHT\n"));
    // The file is read right after the text shows, without a wait. That holds only if the line
    // reaches the file no later than the console.
    EXPECT_EQ(readFile(log), "\n\n8\tRIGHT\n");
    sim.sendWord(5);
    ASSERT_TRUE(run.waitOutput("Received: 5\tUP LEFT \n"));
    EXPECT_EQ(readFile(log), "\n\n8\tRIGHT\nReceived: 5\tUP LEFT \n");
    sim.sendWord(16);
    ASSERT_TRUE(run.waitOutput("Received: 16\t\n"));

    // SIGKILL cannot be caught, so no handler or exit code gets to flush a buffer. What the file
    // holds afterwards had already been written.
    run.sendSignal(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(run.waitExit()));
    // The next run needs the port, and would be refused while the exclusive mode of the killed
    // program lasts.
    ASSERT_TRUE(waitPortFree()) << "the emulator ends the exclusive mode the killed program left";
    EXPECT_EQ(readFile(log), "\n\n8\tRIGHT\nReceived: 5\tUP LEFT \nReceived: 16\t\n");
    EXPECT_EQ(run.output(), std::string("\nFile opened successfully...") + QUIT_HINT +
                                "8\tRIGHT\nReceived: 5\tUP LEFT \nReceived: 16\t\n")
        << "the console texts are unchanged";

    // The next run appends its own opening and lines.
    ConsoleRun again(program, setup({"-f", "log.txt", "-p", "3"}));
    ASSERT_TRUE(again.waitOutput(QUIT_HINT));
    press(again, "1");
    ASSERT_TRUE(again.waitOutput("16\tB-1\n"));
    quit(again);
    // Two of the three line ends after the last received word are the opening of the second run.
    EXPECT_EQ(readFile(log), "\n\n8\tRIGHT\nReceived: 5\tUP LEFT \nReceived: 16\t\n\n\n16\tB-1\n");
}

TEST_F(Padwatch, TerminalModesComeBackWhenTheProgramIsInterrupted)
{
    // One way to stop the program from outside.
    struct Stop {
        const char* how;
        int signal;  // sent to the program, or 0 to type Ctrl-C
    };
    const Stop stops[] = {{"Ctrl-C", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Stop& s : stops) {
        ConsoleRun run(program, setup({"-p", "3"}));
        ASSERT_TRUE(run.waitOutput(QUIT_HINT));
        // The modes must have been changed when the stop arrives; otherwise the restore check
        // would pass without anything having been restored.
        ASSERT_TRUE(run.waitKeyMode());
        if (s.signal)
            run.sendSignal(s.signal);
        else
            run.type("\x03");
        int status = run.waitExit();
        // The program must die from the signal itself, not exit with a status, so that its parent
        // sees the real cause. A typed Ctrl-C arrives as SIGINT, which the terminal raises.
        ASSERT_TRUE(WIFSIGNALED(status)) << s.how;
        EXPECT_EQ(WTERMSIG(status), s.signal ? s.signal : SIGINT);
        expectModesRestored(run);
    }
}

// The adapter vanishes (unplugged, or the emulator ends): padwatch says so
// and ends with a failure, having shown and logged every word it had.
TEST_F(Padwatch, AdapterThatVanishesEndsTheProgramWithAnError)
{
    ConsoleRun run(program, setup({"-f", "log.txt", "-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    press(run, "w");
    ASSERT_TRUE(run.waitOutput("1\tUP\n"));
    sim.sendWord(5);
    ASSERT_TRUE(run.waitOutput("Received: 5\tUP LEFT \n"));
    // Both words are on the screen by now, so the log can be compared exactly. The failure text
    // goes to the console alone.
    sim.hangUp();
    ASSERT_TRUE(run.waitOutput(SHUTDOWN));
    expectFailedExit(run);
    EXPECT_EQ(run.output(), std::string("\nFile opened successfully...") + QUIT_HINT +
                                "1\tUP\nReceived: 5\tUP LEFT \n\nSerial port failed: the adapter has gone.\n" +
                                SHUTDOWN + "Good riddance");
    EXPECT_EQ(readFile(work.path() + "/log.txt"), "\n\n1\tUP\nReceived: 5\tUP LEFT \n");
}

// Fills the log of a padwatch run in folder until a write fails: the
// failure is shown once, the watch goes on, and the exit status says so.
static void fillLogUntilItFails(PadSim& sim, const std::string& folder, long fileSizeLimit)
{
    ConsoleRun run(PADWATCH_PATH, ConsoleRun::Setup{{"-f", "log.txt", "-p", "3"}, folder, sim.dir(), false, false,
                                                    fileSizeLimit});
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    const std::string failure = "\nUnable to write file: ./log.txt\n";
    for (int i = 0; i < 400; ++i)
        sim.sendWord(15);
    ASSERT_TRUE(run.waitOutput(failure));
    sim.sendWord(16);
    ASSERT_TRUE(run.waitOutput("Received: 16\t\n")) << "the watch goes on";
    ASSERT_TRUE(run.waitKeyMode());
    // Both keys go out together: the space ends the watch and the x waits in the terminal for the
    // shutdown prompt.
    run.type(" x");
    ASSERT_TRUE(run.waitOutput("Good riddance"));
    const int status = run.waitExit();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string shown = run.output();
    // The first and the last find agree only if the text occurs once, so later words must not
    // repeat the message.
    EXPECT_EQ(shown.find(failure), shown.rfind(failure)) << "the failure is shown once";
    const std::string logged = readFile(folder + "/log.txt");
    // Guards the substr(2) below, which skips the two opening line ends and throws on a shorter
    // text.
    ASSERT_GE(logged.size(), 2u);
    const std::string lines = shown.substr(shown.find(QUIT_HINT) + strlen(QUIT_HINT));
    const std::string body = logged.substr(2);
    EXPECT_GT(body.size(), 0u);
    // The limit may cut the last logged line short. A cut line still passes, because the log only
    // has to be a prefix of the lines shown.
    EXPECT_EQ(lines.compare(0, body.size(), body), 0) << "the log holds the lines shown up to the failure";
}

TEST_F(Padwatch, LogThatStopsGrowingIsReportedAndTheExitIsAFailure)
{
    // After the two opening bytes, 298 are left: nine lines of 32 bytes fit and the tenth is cut
    // after 10 bytes, so the failure comes in the middle of a line.
    fillLogUntilItFails(sim, work.path(), 300);
}

// A real full disk: a tmpfs of two pages (mounting needs root).
TEST_F(Padwatch, LogOnAFullDiskIsReportedAndTheExitIsAFailure)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = work.path() + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0777), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    // Unmounts on every way out of the test, failed asserts included. It runs before the fixture's
    // work folder is removed, and MNT_DETACH takes the mount out of the tree even if a file on it
    // is still open. It holds a reference to disk, which is declared earlier and so outlives it.
    struct Unmount {
        const std::string& path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    fillLogUntilItFails(sim, disk, -1);
}

// A log on a disk that is full from the start: the very first write (the
// two line ends) fails, is reported once, and the exit status says so.
TEST_F(Padwatch, LogOnADiskFullFromTheStartIsReported)
{
    struct Case {
        const char* name;
        std::string folder;
        long fileSizeLimit;
    };
    std::vector<Case> cases = {{"file-size limit 0", work.path(), 0}};
    const std::string disk = work.path() + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0777), 0);
    bool mounted = false;
    if (geteuid() == 0 && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") == 0) {
        mounted = true;
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && filler; ++i)
            filler << block << std::flush;
        cases.push_back({"a full tmpfs", disk, -1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleRun run(program, ConsoleRun::Setup{{"-f", "log.txt", "-p", "3"}, c.folder, sim.dir(), false, false,
                                                  c.fileSizeLimit});
        ASSERT_TRUE(run.waitOutput(QUIT_HINT)) << run.output();
        press(run, "w");
        ASSERT_TRUE(run.waitOutput("1\tUP\n"));
        press(run, " x");
        ASSERT_TRUE(run.waitOutput("Good riddance"));
        const int status = run.waitExit();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(run.output(), std::string("\nFile opened successfully...\nUnable to write file: ./log.txt\n") +
                                    QUIT_HINT + "1\tUP\n" + SHUTDOWN + "Good riddance");
        EXPECT_EQ(readFile(c.folder + "/log.txt"), "");
    }
    if (mounted)
        umount2(disk.c_str(), MNT_DETACH);
    else
        std::printf("(a full tmpfs not tried: %s)\n", geteuid() == 0 ? "cannot mount one here" : "mounting needs root");
}

// Standard output that cannot be written (a full device, a pipe nobody
// reads): the watch goes on, standard error says so once, and the exit
// status is 1.
TEST_F(Padwatch, StandardOutputThatCannotBeWrittenIsReportedAndFails)
{
    struct Case {
        const char* name;
        std::string path;
        bool closedPipe;
        const char* reason;
    } cases[] = {
        {"full device", "/dev/full", false, "No space left on device"},
        {"pipe nobody reads", "", true, "Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleRun::Setup s = setup({"-p", "3"});
        s.stdoutPath = c.path;
        s.stdoutClosedPipe = c.closedPipe;
        ConsoleRun run(program, s);
        const std::string message = std::string("padwatch: cannot write standard output: ") + c.reason + "\n";
        ASSERT_TRUE(run.waitOutput(message)) << run.output();
        ASSERT_TRUE(run.waitKeyMode());
        const size_t before = sim.words().size();
        run.type("w");
        ASSERT_TRUE(sim.waitWords(before + 2, 10000)) << "the watch goes on";
        const std::vector<int> words = sim.words();
        EXPECT_EQ(std::vector<int>(words.begin() + long(before), words.end()), (std::vector<int>{1, 0}));
        run.type(" x");
        const int status = run.waitExit();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(run.output(), message) << "reported once, and nothing else reached the terminal";
    }
}

// Waiting for the last key, padwatch sleeps: it takes no processor time
// until the key comes (a loop asking the keyboard would take a whole one).
TEST_F(Padwatch, WaitForTheLastKeySleeps)
{
    ConsoleRun run(program, setup({"-p", "3"}));
    ASSERT_TRUE(run.waitOutput(QUIT_HINT));
    press(run, " ");
    ASSERT_TRUE(run.waitOutput(SHUTDOWN));
    const long before = run.cpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long after = run.cpuTicks();
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 5) << "processor time in clock ticks while it waited one second";
    press(run, "x");
    ASSERT_TRUE(run.waitOutput("Good riddance"));
    EXPECT_TRUE(WIFEXITED(run.waitExit()));
}

// With standard input closed there is no keyboard: padwatch must not take
// its port for one.  It opens nothing, sends nothing and ends with a failure.
TEST_F(Padwatch, ClosedStandardInputSendsNothingAndEndsWithAFailure)
{
    // Covers both the option start and the interactive one. With descriptor 0 closed, the next
    // file opened would get number 0, so a port or log opened first could be read as the keyboard.
    // The check therefore has to come before any prompt or open.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-p", "3"}, std::vector<std::string>{}}) {
        ConsoleRun run(program, ConsoleRun::Setup{args, work.path(), sim.dir(), false, true});
        ASSERT_TRUE(run.waitOutput("Good riddance")) << run.output();
        const int status = run.waitExit();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(run.output(), std::string("No keyboard: standard input is closed.\n") + SHUTDOWN + "Good riddance");
    }
    EXPECT_TRUE(sim.received().empty());
    EXPECT_FALSE(lineSetUp()) << "no port was touched";
}

// Only a regular file can be a log: a FIFO would block the start for ever,
// and a device or a folder is no log.  Each is refused at once.
TEST_F(Padwatch, LogNameThatIsNoRegularFileIsRefused)
{
    ASSERT_EQ(mkfifo((work.path() + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((work.path() + "/folder").c_str(), 0700), 0);
    // Opening /dev/null for writing would succeed, so that row passes only if the kind of file is
    // checked, not just the result of the open.
    const LogCase cases[] = {
        {"fifo", "", "./fifo"},
        {"folder", "", "./folder"},
        {"/dev/null", "", "/dev/null"},
    };
    for (const LogCase& c : cases) {
        ConsoleRun run(program, setup({"-f", c.typed, "-p", "3"}));
        ASSERT_TRUE(run.waitOutput(SHUTDOWN)) << c.typed;
        EXPECT_EQ(run.output(), "\nUnable to open file: " + c.used + SHUTDOWN);
        expectFailedExit(run);
    }
    EXPECT_FALSE(lineSetUp()) << "the adapter is not opened";
}

// A second padwatch on the port of a running one is told it is in use.
TEST_F(Padwatch, SecondProgramOnThePortIsToldItIsInUse)
{
    ConsoleRun first(program, setup({"-p", "3"}));
    ASSERT_TRUE(first.waitOutput(QUIT_HINT));
    ConsoleRun second(program, setup({"-p", "3"}));
    ASSERT_TRUE(second.waitOutput(SHUTDOWN)) << second.output();
    // The failure is the usual one plus a line with the reason, so the user can tell a busy port
    // from a missing one.
    EXPECT_EQ(second.output(), std::string("Failed to open Serial!\nport 3 is in use by another program\n") + SHUTDOWN);
    expectFailedExit(second);
    EXPECT_TRUE(sim.pty().exclusive()) << "the refused program ended the first one's exclusive mode";
    // The first program must still react to keys and end with status 0 after the refused attempt.
    quit(first);
}

// Exclusive mode is a flag of the terminal: on a device that stays open
// elsewhere it outlives a program that was interrupted while holding the
// port, unless the program ends it on the way out.  The port here is one
// that leaves the mode as the program left it.
TEST(PadwatchPort, IsGivenBackWhenTheProgramIsInterruptedOrCrashes)
{
    struct Stop {
        const char* how;
        int signal;  // sent to the program, or 0 to type Ctrl-C
        bool pipedKeys;
    };
    std::vector<Stop> stops = {
        {"Ctrl-C", 0, false},        {"SIGTERM", SIGTERM, false},         {"SIGHUP", SIGHUP, false},
        {"SIGQUIT", SIGQUIT, false}, {"SIGTERM, keys piped", SIGTERM, true}, {"SIGSEGV", SIGSEGV, false},
    };
    // Every other signal whose default action ends a program.
    for (int sig : {SIGPIPE, SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS,
                    SIGTRAP, SIGSTKFLT, SIGRTMIN, SIGRTMAX})
        stops.push_back({strsignal(sig), sig, false});
    TempFolder work;
    PtyPort port(3, work.path(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(port.ok());
    for (const Stop& s : stops) {
        ConsoleRun run(PADWATCH_PATH, ConsoleRun::Setup{{"-p", "3"}, work.path(), work.path(), s.pipedKeys});
        ASSERT_TRUE(run.waitOutput(QUIT_HINT)) << s.how;
        EXPECT_TRUE(port.exclusive()) << s.how << ": padwatch holds the port exclusively";
        if (s.signal) {
            run.sendSignal(s.signal);
        } else {
            ASSERT_TRUE(run.waitKeyMode());
            run.type("\x03");
        }
        int status = run.waitExit();
        if (s.signal && s.signal != SIGSEGV) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == s.signal) << s.how << ": status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << s.how;
        }
        EXPECT_FALSE(port.exclusive()) << s.how << ": the port is still in exclusive mode";
        if (!s.pipedKeys)
            expectModesRestored(run);
    }
}

// A port left in exclusive mode by a program that ended without giving it
// back, with nobody's lock on it: the message says what is known and how to
// free it instead of blaming another program.  Root opens such a port
// anyway, and closing it ends the mode, as the message tells.
TEST(PadwatchPort, LeftInExclusiveModeIsNamedWithTheWayToFreeIt)
{
    TempFolder work;
    PtyPort port(3, work.path(), PtyPort::StaleLocks::Keep);
    ASSERT_TRUE(port.ok());
    ASSERT_EQ(ioctl(port.slaveFd(), TIOCEXCL), 0);
    ConsoleRun run(PADWATCH_PATH, ConsoleRun::Setup{{"-p", "3"}, work.path(), work.path()});
    if (geteuid() == 0) {
        ASSERT_TRUE(run.waitOutput(QUIT_HINT)) << run.output();
        ASSERT_TRUE(run.waitKeyMode());
        run.type(" x");
    } else {
        ASSERT_TRUE(run.waitOutput(SHUTDOWN)) << run.output();
        EXPECT_EQ(run.output(), std::string("Failed to open Serial!\nport 3 is held exclusively, perhaps left so by a "
                                            "program that ended; it is a pseudo-terminal: restart the program that "
                                            "provides it, or free it by running \"lumeye --port 3 check\" once as "
                                            "root\n") +
                                    SHUTDOWN);
        ASSERT_TRUE(run.waitKeyMode());
        run.type("x");
    }
    ASSERT_TRUE(run.waitOutput("Good riddance"));
    run.waitExit();
    EXPECT_EQ(port.exclusive(), geteuid() != 0);
}

}  // namespace

namespace {

// The emulator program as a user runs it beside padwatch.
TEST(PadsimProgram, ServesPadwatchEchoesWordsAndSendsCommandedOnes)
{
    TempFolder work;
    std::string comDir = work.path() + "/com";
    // The emulator's commands come through the key pipe, so no terminal echo mixes with its
    // output.
    ConsoleRun sim(PADSIM_PATH, ConsoleRun::Setup{{"-d", comDir, "-p", "5"}, work.path(), "", true});
    // padwatch may start only after this line, because the port link it opens is made by the
    // emulator.
    ASSERT_TRUE(sim.waitOutput("use COM_PORT_DIR=" + comDir + "\n")) << sim.output();

    ConsoleRun pad(PADWATCH_PATH, ConsoleRun::Setup{{"-p", "5"}, work.path(), comDir, false});
    ASSERT_TRUE(pad.waitOutput("To quit press SPACE key\n"));
    ASSERT_TRUE(pad.waitKeyMode());
    pad.type("d");
    ASSERT_TRUE(pad.waitOutput("8\tRIGHT\nReceived: 8\tRIGHT\nReceived: 0\t\n")) << pad.output();
    ASSERT_TRUE(sim.waitOutput("received word 8\nreceived word 0\n")) << sim.output();

    sim.type("bad 3\nnoise 12 ff\nword 0x0105\n");
    // 0x0105 is 261, or 256 + 5: the number is shown in full, but only the bits of 5 have names.
    // The word also has to get through after a damaged packet and noise that ends in FF.
    ASSERT_TRUE(pad.waitOutput("Received: 261\tUP LEFT \n")) << pad.output();
    pad.type(" x");
    // This is the raw wait status: 0 means a normal exit with status 0, so it needs no macros.
    EXPECT_EQ(pad.waitExit(), 0);

    sim.type("quit\n");
    EXPECT_EQ(sim.waitExit(), 0);
    EXPECT_FALSE(fileExists(comDir + "/COM5")) << "the link goes with the emulator";
}

}  // namespace
