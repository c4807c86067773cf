#include "recenttables.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "settingswrite.h"

#include <algorithm>

namespace {
const char FILES_KEY[] = "files";

QString absoluteName(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// Existing files compare by their canonical paths, with the file system's
// own case rule; a file that is gone can only compare by its name.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first == second;
    return absoluteName(a) == absoluteName(b);
}

bool listed(const QStringList& files, const QString& fileName)
{
    for (const QString& file : files)
        if (sameFile(file, fileName))
            return true;
    return false;
}

// A menu entry's text shows & as it is.
QString menuText(const QString& text)
{
    return QString(text).replace('&', QLatin1String("&&"));
}
}  // namespace

RecentTables::RecentTables(const QString& settingsGroup, QObject* parent) : QObject(parent), group(settingsGroup) {}

// Settings are outside input: whatever they hold, the list that comes out
// has absolute names, no file twice and no more than eight.
QStringList RecentTables::files() const
{
    QSettings settings;
    settings.beginGroup(group);
    QStringList files;
    for (const QString& stored : settings.value(FILES_KEY).toStringList()) {
        if (files.size() == MAX_TABLES)
            break;
        if (!stored.isEmpty() && !listed(files, stored))
            files << absoluteName(stored);
    }
    return files;
}

void RecentTables::store(const QStringList& files)
{
    writeSetting(group + '/' + FILES_KEY, files);
    fillMenu();
}

void RecentTables::add(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    QStringList files{absoluteName(fileName)};
    for (const QString& file : this->files())
        if (files.size() < MAX_TABLES && !sameFile(file, fileName))
            files << file;
    store(files);
}

void RecentTables::remove(const QString& fileName)
{
    QStringList files = this->files();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&fileName](const QString& file) { return sameFile(file, fileName); }),
                files.end());
    store(files);
}

void RecentTables::clear()
{
    store(QStringList());
}

void RecentTables::choose(const QString& fileName)
{
    if (QFileInfo(fileName).isFile()) {
        emit tableChosen(fileName);
        return;
    }
    remove(fileName);
    emit message(tr("Recent table not found, taken off the list: %1").arg(QDir::toNativeSeparators(fileName)));
}

void RecentTables::showIn(QMenu* shownIn)
{
    menu = shownIn;
    // Another window may have changed the list since.
    connect(menu, &QMenu::aboutToShow, this, &RecentTables::fillMenu);
    fillMenu();
}

// Entries are numbered 1 to 8 for the keyboard. Two files of one name in
// different folders show their full paths, so they can be told apart.
void RecentTables::fillMenu()
{
    if (!menu)
        return;
    // The entry being chosen may be among these: it goes once its signal
    // is done.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    const QStringList files = this->files();
    for (int i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).fileName();
        int sameName = 0;
        for (const QString& file : files)
            sameName += QFileInfo(file).fileName() == name;
        const QString path = QDir::toNativeSeparators(files[i]);
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(menuText(sameName > 1 ? path : name)));
        entry->setToolTip(path);
        entry->setStatusTip(path);
        const QString file = files[i];
        connect(entry, &QAction::triggered, this, [this, file] { choose(file); });
    }
    if (files.isEmpty())
        menu->addAction(tr("No Recent Tables"))->setEnabled(false);
    menu->addSeparator();
    QAction* clearList = menu->addAction(tr("&Clear List"));
    clearList->setEnabled(!files.isEmpty());
    connect(clearList, &QAction::triggered, this, &RecentTables::clear);
    menu->setToolTipsVisible(true);
}
