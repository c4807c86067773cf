// File › Recent Tables: the order, one entry per file however it is named,
// eight at most, kept in the settings, a missing file taken off with a
// message, and the menu that shows them.
#include "recenttables.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const QString GROUP = QStringLiteral("recentTables");

class RecentTablesTest : public ::testing::Test {
protected:
    // A table file in the temporary folder (the contents do not matter here).
    QString table(const QString& name)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction* action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    QAction* menuEntry(int index) const { return menu.actions().at(index); }

    QTemporaryDir folder;
    RecentTables recent{GROUP};
    QMenu menu;
};

TEST_F(RecentTablesTest, MostRecentFirstEachFileOnce)
{
    const QString a = table("a.lut"), b = table("b.lut"), c = table("c.lut");
    recent.add(a);
    recent.add(b);
    recent.add(c);
    EXPECT_EQ(recent.files(), QStringList({c, b, a}));
    recent.add(a);
    EXPECT_EQ(recent.files(), QStringList({a, c, b}));
    recent.add(a);
    EXPECT_EQ(recent.files(), QStringList({a, c, b}));
}

// The same file by another path (a detour through a folder, a link) is
// the same entry, moved to the front under the name last used.
TEST_F(RecentTablesTest, SameFileByAnotherPathIsOneEntry)
{
    const QString ball = table("tables/ball.lut");
    const QString other = table("other.lut");
    const QString detour = folder.filePath("tables/../tables/./ball.lut");

    recent.add(ball);
    recent.add(other);
    recent.add(detour);
    EXPECT_EQ(recent.files(), QStringList({ball, other})) << "a detour is stored as the plain path";
}

// A symbolic link is the same file; on Windows QFile::link makes a shell
// shortcut instead, a file of its own.
TEST_F(RecentTablesTest, SymbolicLinkIsTheSameFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "QFile::link makes a shortcut file on Windows";
#endif
    const QString ball = table("tables/ball.lut");
    const QString other = table("other.lut");
    const QString link = folder.filePath("latest.lut");
    ASSERT_TRUE(QFile::link(ball, link));

    recent.add(ball);
    recent.add(other);
    recent.add(link);
    EXPECT_EQ(recent.files(), QStringList({QFileInfo(link).absoluteFilePath(), other}));
}

TEST_F(RecentTablesTest, KeepsTheLastEight)
{
    QStringList added;
    for (int i = 0; i < 10; ++i) {
        added.prepend(table(QStringLiteral("t%1.lut").arg(i)));
        recent.add(added.first());
    }
    EXPECT_EQ(recent.files(), added.mid(0, RecentTables::MAX_TABLES));
}

TEST_F(RecentTablesTest, KeptInTheSettingsGroupGiven)
{
    const QString a = table("a.lut");
    recent.add(a);
    EXPECT_EQ(RecentTables(GROUP).files(), QStringList{a});
    EXPECT_TRUE(RecentTables(QStringLiteral("otherGroup")).files().isEmpty());
    EXPECT_EQ(QSettings().value(GROUP + "/files").toStringList(), QStringList{a});
}

// The settings file is outside input: whatever it holds comes out as at
// most eight absolute names, each file once.
TEST_F(RecentTablesTest, DamagedSettingsGiveAUsableList)
{
    QStringList stored{QString(), table("a.lut"), folder.filePath("x/../a.lut"), table("b.lut")};
    for (int i = 0; i < 10; ++i)
        stored << table(QStringLiteral("t%1.lut").arg(i));
    QSettings().setValue(GROUP + "/files", stored);
    const QStringList files = recent.files();
    ASSERT_EQ(files.size(), RecentTables::MAX_TABLES);
    EXPECT_EQ(files.mid(0, 3), QStringList({table("a.lut"), table("b.lut"), table("t0.lut")}));

    QSettings().setValue(GROUP + "/files", QVariantMap{{"a", 1}});
    EXPECT_TRUE(recent.files().isEmpty());
}

TEST_F(RecentTablesTest, ChoosingAFileThatIsThereHandsItOn)
{
    const QString a = table("a.lut");
    recent.add(a);
    QSignalSpy chosen(&recent, &RecentTables::tableChosen);
    QSignalSpy message(&recent, &RecentTables::message);
    recent.choose(a);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), a);
    EXPECT_EQ(message.count(), 0);
    EXPECT_EQ(recent.files(), QStringList{a});
}

// Gone, or no longer a file (a folder now has its name): off the list,
// and the status says which file.
TEST_F(RecentTablesTest, ChoosingAMissingFileTakesItOff)
{
    const QString a = table("a.lut"), gone = table("gone.lut"), folderNow = table("folder.lut");
    recent.add(gone);
    recent.add(folderNow);
    recent.add(a);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::remove(folderNow));
    ASSERT_TRUE(QDir().mkdir(folderNow));
    QSignalSpy chosen(&recent, &RecentTables::tableChosen);
    QSignalSpy message(&recent, &RecentTables::message);

    recent.choose(gone);
    recent.choose(folderNow);
    EXPECT_EQ(chosen.count(), 0);
    ASSERT_EQ(message.count(), 2);
    EXPECT_EQ(message.at(0).at(0).toString(),
              "Recent table not found, taken off the list: " + QDir::toNativeSeparators(gone));
    EXPECT_EQ(recent.files(), QStringList{a});
}

TEST_F(RecentTablesTest, MenuListsTheFilesNumbered)
{
    recent.showIn(&menu);
    EXPECT_EQ(menuTexts(), QStringList({"No Recent Tables", "-", "&Clear List"}));
    EXPECT_FALSE(menuEntry(0)->isEnabled());
    EXPECT_FALSE(menuEntry(2)->isEnabled()) << "nothing to clear";

    const QString ball = table("ball.lut"), red = table("red&blue.lut");
    recent.add(ball);
    recent.add(red);
    EXPECT_EQ(menuTexts(), QStringList({"&1 red&&blue.lut", "&2 ball.lut", "-", "&Clear List"}));
    EXPECT_EQ(menuEntry(1)->toolTip(), QDir::toNativeSeparators(ball));
    EXPECT_TRUE(menuEntry(3)->isEnabled());

    QSignalSpy chosen(&recent, &RecentTables::tableChosen);
    menuEntry(1)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), ball);

    menuEntry(3)->trigger();
    EXPECT_TRUE(recent.files().isEmpty());
    EXPECT_EQ(menuTexts().first(), QStringLiteral("No Recent Tables"));
}

// Two files of one name in different folders show where each is.
TEST_F(RecentTablesTest, SameNamesShowTheirFolders)
{
    const QString first = table("monday/ball.lut"), second = table("tuesday/ball.lut"), other = table("box.lut");
    recent.showIn(&menu);
    recent.add(first);
    recent.add(second);
    recent.add(other);
    EXPECT_EQ(menuTexts().mid(0, 3), QStringList({"&1 box.lut", "&2 " + QDir::toNativeSeparators(second),
                                                  "&3 " + QDir::toNativeSeparators(first)}));
}

// A missing file chosen from the menu leaves it at once; a list changed
// by another window shows when the menu opens.
TEST_F(RecentTablesTest, MenuFollowsTheList)
{
    const QString a = table("a.lut"), gone = table("gone.lut");
    recent.showIn(&menu);
    recent.add(gone);
    recent.add(a);
    ASSERT_TRUE(QFile::remove(gone));
    QSignalSpy message(&recent, &RecentTables::message);
    menuEntry(1)->trigger();
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(menuTexts(), QStringList({"&1 a.lut", "-", "&Clear List"}));

    RecentTables otherWindow(GROUP);
    otherWindow.add(table("b.lut"));
    emit menu.aboutToShow();
    EXPECT_EQ(menuTexts(), QStringList({"&1 b.lut", "&2 a.lut", "-", "&Clear List"}));
}
}  // namespace
