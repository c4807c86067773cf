// File › Recent Tables: the last eight table files loaded or saved, the
// most recent first, each file once however it was named (the same file
// reached through a link or another spelling of its path counts once).
// The list is kept in the settings under a group the caller gives, so it
// survives the program and is shared by every window using that group.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class RecentTables : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_TABLES = 8;

    explicit RecentTables(const QString& settingsGroup, QObject* parent = nullptr);

    // The files, most recent first, as absolute paths.
    QStringList files() const;
    // fileName was just loaded or saved: first in the list, any earlier
    // entry of the same file gone, the ninth dropped.
    void add(const QString& fileName);
    void remove(const QString& fileName);
    void clear();

    // Keeps menu listing the files ("&1 ball.lut", the full path in the
    // tooltip), followed by an entry that clears the list. Choosing a file
    // calls choose(). One menu per list.
    void showIn(QMenu* menu);

    // A file that is still there is handed on with tableChosen; one that
    // is gone is taken off the list with a message saying so.
    void choose(const QString& fileName);

signals:
    void tableChosen(const QString& fileName);
    // A text for the status line.
    void message(const QString& text);

private:
    void store(const QStringList& files);
    void fillMenu();

    QString group;
    QPointer<QMenu> menu;
};
