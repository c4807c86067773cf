#include "userfile.h"

#include "userfile_platform.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

InputFile readInputFile(const QString& path, qint64 maxBytes)
{
    InputFile input;
    QFile file;
    if (path.isEmpty()) {
        input.why = QStringLiteral("has no name");
        return input;
    }
    if (!openRegularFile(path, &file, &input.size, &input.why))
        return input;
    if (input.size > maxBytes) {
        input.tooLarge = true;
        input.why = QStringLiteral("has %1 bytes, more than the %2 it may have")
                        .arg(QString::fromStdString(groupedNumber(input.size)),
                             QString::fromStdString(groupedNumber(maxBytes)));
        return input;
    }
    // One byte more than allowed tells a file that grew since it was
    // looked at from one of the allowed size.
    input.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        input.why = QStringLiteral("cannot be read: %1").arg(file.errorString());
        input.bytes.clear();
        return input;
    }
    input.size = input.bytes.size();
    if (input.size > maxBytes) {
        input.tooLarge = true;
        input.why = QStringLiteral("grew while it was read");
        input.bytes.clear();
        return input;
    }
    input.ok = true;
    return input;
}

bool readExactFile(const QString& path, qint64 size, const char* what, QByteArray* bytes, QString* why)
{
    const InputFile input = readInputFile(path, size);
    if (!input.ok && !input.tooLarge) {
        *why = input.why;
        return false;
    }
    if (input.size != size) {
        *why = QStringLiteral("has %1 bytes, %2 has %3")
                   .arg(QString::fromStdString(groupedNumber(input.size)), QString::fromLatin1(what),
                        QString::fromStdString(groupedNumber(size)));
        return false;
    }
    *bytes = input.bytes;
    return true;
}

namespace {

// A write that stops part-way (a disk that fills, the file-size limit)
// returns the bytes it wrote and leaves no reason; writing the rest fails
// at once and gives the system's reason ("No space left on device").
bool writeWhole(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Through a temporary file in the same folder that replaces the named file
// only once every byte is on disk.
bool saveRegularFile(const QString& path, const QByteArray& bytes, QString* why)
{
    QSaveFile file(path);
    // Unbuffered: a write cut short then shows in writeWhole, with its
    // reason, not in a flush of Qt's buffer, which has none to give.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = QStringLiteral("cannot be written: %1").arg(file.errorString());
        return false;
    }
    // The explicit flush matters: a short write shows only there, and
    // commit() would still move the cut file into place.
    if (!writeWhole(file, bytes) || !file.flush()) {
        *why = QStringLiteral("cannot be written: %1").arg(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *why = QStringLiteral("cannot be written: %1").arg(file.errorString());
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputFile(const QString& path, const QByteArray& bytes, bool waitForReader, QString* why)
{
    if (path.isEmpty()) {
        *why = QStringLiteral("has no name");
        return false;
    }
    switch (outputKindOf(path, why)) {
    case OUTPUT_NEW:
    case OUTPUT_REGULAR:
        return saveRegularFile(path, bytes, why);
    case OUTPUT_DIRECT:
        return writeInPlace(path, bytes, waitForReader, why);
    case OUTPUT_REFUSED:
        break;
    }
    return false;
}

bool outputWritable(const QString& path, QString* why)
{
    if (path.isEmpty()) {
        *why = QStringLiteral("has no name");
        return false;
    }
    const QFileInfo output(path);
    const OutputKind kind = outputKindOf(path, why);
    if (kind == OUTPUT_REFUSED)
        return false;
    if (kind != OUTPUT_NEW && !output.isWritable()) {
        *why = QStringLiteral("cannot be written: permission denied");
        return false;
    }
    if (kind == OUTPUT_DIRECT)
        return true;
    const QFileInfo folder(output.absolutePath());
    if (!folder.exists()) {
        *why = QStringLiteral("cannot be written: its folder does not exist");
        return false;
    }
    if (!folder.isDir()) {
        *why = QStringLiteral("cannot be written: its folder is not a folder");
        return false;
    }
    if (!folder.isWritable()) {
        *why = QStringLiteral("cannot be written: its folder may not be written");
        return false;
    }
    return true;
}

std::string groupedNumber(long long number)
{
    const bool negative = number < 0;
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(number)
                                       : static_cast<unsigned long long>(number);
    std::string digits = std::to_string(rest);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), 1, ',');
    return negative ? "-" + digits : digits;
}

std::string quotedFileText(const std::string& text, size_t maxShown)
{
    std::string quoted;
    const size_t shown = text.size() < maxShown ? text.size() : maxShown;
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            quoted += char(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            quoted += escape;
        }
    }
    if (shown < text.size())
        quoted += "...";
    return quoted;
}
