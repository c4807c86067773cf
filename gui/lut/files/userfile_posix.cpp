#include "userfile.h"
#include "userfile_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// What a path that is not a regular file names, for the reason.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("is a device");
    if (S_ISBLK(mode))
        return QStringLiteral("is a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket");
    return QStringLiteral("is no file");
}

bool isDirectOutput(mode_t mode)
{
    return S_ISCHR(mode) || S_ISFIFO(mode);
}

// Writes everything, going on after interruptions and partial writes. A
// reader that went away makes the write fail with EPIPE instead of ending
// the program with SIGPIPE: the signal is held back for the write and a
// SIGPIPE it raised is taken off again.
bool writeAll(int fd, const QByteArray& bytes, QString* why)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        at += written;
        left -= written;
    }
    if (error == EPIPE) {
        const timespec noWait = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error != 0)
        *why = QStringLiteral("cannot be written: %1").arg(systemReason(error));
    return error == 0;
}

}  // namespace

bool openRegularFile(const QString& path, QFile* file, qint64* size, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (stat(name.constData(), &info) != 0) {
        *why = QStringLiteral("cannot be opened: %1").arg(systemReason(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = kindOf(info.st_mode) + QStringLiteral(", not a regular file");
        return false;
    }
    // Not blocking, and checked again once open: the path may have been
    // replaced by a FIFO in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = QStringLiteral("cannot be opened: %1").arg(systemReason(errno));
        return false;
    }
    if (fstat(fd, &info) != 0) {
        *why = QStringLiteral("cannot be opened: %1").arg(systemReason(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = kindOf(info.st_mode) + QStringLiteral(", not a regular file");
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *why = QStringLiteral("cannot be opened: %1").arg(file->errorString());
        ::close(fd);
        return false;
    }
    *size = info.st_size;
    return true;
}

OutputKind outputKindOf(const QString& path, QString* why)
{
    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return OUTPUT_NEW;  // a folder that is missing or closed shows when the file is made
    if (S_ISREG(info.st_mode))
        return OUTPUT_REGULAR;
    if (isDirectOutput(info.st_mode))
        return OUTPUT_DIRECT;
    *why = kindOf(info.st_mode);
    return OUTPUT_REFUSED;
}

bool writeInPlace(const QString& path, const QByteArray& bytes, bool waitForReader, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    // Never created here: only what is already there is written in place.
    int fd = ::open(name.constData(), flags | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO && waitForReader)
        fd = ::open(name.constData(), flags);
    if (fd < 0) {
        *why = errno == ENXIO ? QStringLiteral("is a FIFO that no program reads from")
                              : QStringLiteral("cannot be written: %1").arg(systemReason(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !isDirectOutput(info.st_mode)) {
        *why = QStringLiteral("changed while it was opened");
        ::close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool written = writeAll(fd, bytes, why);
    if (::close(fd) != 0 && written) {
        *why = QStringLiteral("cannot be written: %1").arg(systemReason(errno));
        return false;
    }
    return written;
}

bool writeStandardOutput(const QByteArray& bytes, QString* why)
{
    if (fflush(stdout) != 0) {
        *why = QStringLiteral("cannot be written: %1").arg(systemReason(errno));
        return false;
    }
    return writeAll(STDOUT_FILENO, bytes, why);
}
