// The reason the system gives for opening a file that is not there, in the
// words the tool shows: Linux says "No such file or directory"; Windows
// words it its own way (and Wine differently from Windows), so there the
// system itself is asked.
#pragma once

#include <QFile>
#include <QString>

#include <string>

inline std::string missingFileReason(const QString& missingPath)
{
#ifdef _WIN32
    QFile file(missingPath);
    if (file.open(QIODevice::ReadOnly))
        return "(" + missingPath.toStdString() + " is there)";
    return file.errorString().toStdString();
#else
    (void)missingPath;
    return "No such file or directory";
#endif
}
