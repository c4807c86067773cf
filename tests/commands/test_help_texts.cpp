// The texts of the Help menu: the keys as they really are, the version the
// build was given and the licence file's words.
#include "helptexts.h"

#include <QAction>
#include <QFile>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {
// Checks the Help texts as a reader sees them: plain() drops the HTML tags and folds runs of white
// space, so expectations can be written as words with single spaces. One test builds its own
// actions and hands them to keyboardShortcutsText(). The other compares aboutText() with the
// version macro and with the licence, read from the path in LICENCE_FILE.
QString plain(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}
}  // namespace

TEST(HelpTexts, ShortcutsListEveryActionWithKeysAndOnlyThose)
{
    QAction open(QStringLiteral("&Load LUT…"), nullptr);
    open.setShortcuts(QKeySequence::keyBindings(QKeySequence::Open));
    QAction redo(QStringLiteral("&Redo"), nullptr);
    redo.setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    QAction sample(QStringLiteral("&Sample Image"), nullptr);
    sample.setShortcut(QKeySequence(Qt::Key_F5));
    QAction keyless(QStringLiteral("Load &Image…"), nullptr);
    QAction ampersand(QStringLiteral("Red && Blue"), nullptr);
    ampersand.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));

    const QString text = plain(keyboardShortcutsText({&open, &redo, &sample, &keyless, &ampersand}));
    const auto native = [](const QKeySequence& key) { return key.toString(QKeySequence::NativeText); };
    EXPECT_TRUE(text.contains(native(QKeySequence(QKeySequence::Open)) + " Load LUT…")) << text.toStdString();
    EXPECT_TRUE(text.contains(native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)) + ", " +
                              native(QKeySequence(Qt::CTRL | Qt::Key_Y)) + " Redo"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("F5 Sample Image")) << text.toStdString();
    EXPECT_TRUE(text.contains(native(QKeySequence(Qt::CTRL | Qt::Key_B)) + " Red & Blue")) << text.toStdString();
    EXPECT_FALSE(text.contains("Load Image")) << "an action without keys is no shortcut";
    EXPECT_TRUE(text.contains("1 … 8 Choose the class: 1 Background, 2 Color 1, … 8 Color 7"));
    EXPECT_TRUE(text.contains("Shift+Drag"));
    EXPECT_TRUE(text.contains("Alt+Drag"));
    EXPECT_TRUE(text.contains("Left, Right With a clip open: the frame before, the frame after"));
    EXPECT_TRUE(text.contains("Home, End With a clip open: the first frame, the last frame"));
}

TEST(HelpTexts, AboutGivesVersionAndLicence)
{
    EXPECT_EQ(programVersion(), QStringLiteral(PROJECT_VERSION_TEXT));
    const QString about = plain(aboutText());
    EXPECT_TRUE(about.startsWith(QStringLiteral("LumeyeGUI " PROJECT_VERSION_TEXT))) << about.toStdString();
    QFile licence(QStringLiteral(LICENCE_FILE));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(licence.readAll()).simplified();
    // Every string contains the empty one, so without this check an empty licence file would let
    // the comparison below pass.
    ASSERT_FALSE(words.isEmpty());
    EXPECT_TRUE(about.contains(words)) << about.toStdString();
}
