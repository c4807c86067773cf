// lumeye: scripts a camera from the command line through the same links as
// the window. It uses no widgets and starts no application object: pictures
// are drawn into images, so it runs with no display and no platform plugin.
#include "bus_hal_exit.h"
#include "lumeye_cli.h"

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Qt's own warnings (notes on image formats and the like) are not for the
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
    qInstallMessageHandler(quietQtMessages);
    return checkedExit(runCommand(options));
}
