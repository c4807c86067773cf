#include "workfolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

QString userWorkFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Lumeye"));
}

bool folderWritable(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("lumeye-write-test-XXXXXX")));
    return probe.open();  // removed again when probe goes
}

QString settleWorkFolder(const QString& userFolder)
{
    if (!folderWritable(QDir::currentPath()) && QDir().mkpath(userFolder))
        QDir::setCurrent(userFolder);
    return QDir::currentPath();
}
