#include "filechoice.h"

#include "settingswrite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

QString lastFolder(const char* key)
{
    const QString folder = QSettings().value(key).toString();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

void rememberFolder(const char* key, const QString& fileName)
{
    writeSetting(QString::fromLatin1(key), QFileInfo(fileName).absolutePath());
}

QString cameraSettingsNameFor(const QString& tableFile)
{
    if (tableFile.isEmpty())
        return lastFolder(CAMERA_SETTINGS_FOLDER) + QStringLiteral("/camera.txt");
    const QFileInfo table(tableFile);
    return table.absolutePath() + '/' + table.completeBaseName() + QStringLiteral(".camera.txt");
}

QString savingName(QWidget* parent, QString fileName, const QString& suffix, const QString& caption)
{
    const QFileInfo typed(fileName);
    // Something that exists but is neither file nor folder, such as a FIFO; adding an extension
    // would name a different, ordinary file.
    const bool inPlace = typed.exists() && !typed.isFile() && !typed.isDir();
    if (!typed.suffix().isEmpty() || inPlace)
        return fileName;
    // "table." has an empty suffix too; without the chop it would become "table..lut".
    if (fileName.endsWith('.'))
        fileName.chop(1);
    fileName += '.' + suffix;
    const QFileInfo named(fileName);
    const QString question = QCoreApplication::translate("LumeyeGUI", "%1 already exists.\nDo you want to replace it?");
    if (named.exists() && QMessageBox::question(parent, caption, question.arg(named.fileName()),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return QString();
    return fileName;
}
