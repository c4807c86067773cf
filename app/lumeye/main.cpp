// lumeye: scripts a camera from the command line through the same links as
// the window; progress dialogs of the link operations run offscreen.
#include "bus_hal_exit.h"
#include "lumeye_cli.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Qt's own warnings (platform plugin notes and the like) are not for the
// user of a command-line tool; errors still come through.
static void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "lumeye: %s\n", text.toLocal8Bit().constData());
}

// Output that never reached standard output (a full disk, /dev/full, a
// closed pipe) is a failure, not a success with the output lost.
static int checkedExit(int status)
{
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return status;
    const int error = errno;
    fprintf(stderr, "lumeye: cannot write standard output: %s\n", error ? strerror(error) : "write error");
    return EXIT_FAILED;
}

int main(int argc, char** argv)
{
    // Ended by a signal (SIGTERM, SIGHUP, SIGQUIT, Ctrl-C outside a LUT
    // transfer) or a crash, the program still gives the serial port back.
    bus_hal_release_on_exit();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CliOptions options;
    std::string error;
    if (!parseCommandLine(arguments, &options, &error)) {
        fprintf(stderr, "lumeye: %s\n%s", error.c_str(), SHORT_USAGE);
        return EXIT_USAGE;
    }
    if (options.help) {
        fputs(USAGE_TEXT, stdout);
        return checkedExit(EXIT_OK);
    }
    // No display is needed unless the user chose a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQtMessages);
    // Qt sees only the program name, so no user argument is taken as a Qt option.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return checkedExit(runCommand(options));
}
