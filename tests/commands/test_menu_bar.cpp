// The menu bar: its menus and entries, the usual keys working from
// anywhere in the window, Undo and Redo following the table's history and
// the Help entries.
#include "windowmenubar.h"

#include "dialog_answer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include <map>

namespace {
// Menu entry texts as the user reads them, separators as "-".
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text().remove('&'));
    return texts;
}

// Gives each test a fresh window with the menu bar and one ordinary button that can take the
// focus. The window is the button's parent and deletes it, so the fixture keeps a plain pointer.
class MenuBarTest : public ::testing::Test {
protected:
    MenuBarTest() : bar(new WindowMenuBar(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setMenuBar(bar);
        button = new QPushButton(QStringLiteral("Erase LUT"), &window);
        layout->addWidget(button);
    }

    // Shortcuts reach a command only while its window is active, so the tests that press keys call
    // this first. It waits up to 10 seconds for the window system to activate the window.
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
        button->setFocus();
    }

    // Declared before bar because members are built in the order of declaration, and the
    // constructor passes this window to WindowMenuBar.
    QWidget window;
    WindowMenuBar* bar;
    QPushButton* button;
};

TEST_F(MenuBarTest, MenusHoldTheirCommands)
{
    QStringList titles;
    std::map<QString, QStringList> menus;
    for (QAction* top : bar->actions()) {
        titles << top->text().remove('&');
        menus[titles.last()] = entries(top->menu());
    }
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Camera", "Help"}));
    EXPECT_EQ(menus["File"], QStringList({"Load LUT…", "Save LUT", "Save LUT As…", "Recent Tables", "-",
                                          "Load Image…", "Save Image…", "-", "Load Camera Settings…",
                                          "Save Camera Settings…", "-", "Quit"}));
    EXPECT_EQ(menus["Edit"], QStringList({"Undo", "Redo", "-", "Erase Color", "Erase LUT"}));
    EXPECT_EQ(menus["Camera"],
              QStringList({"Connect", "-", "Sample Image", "Stream", "-", "Flash LUT", "Read LUT", "-",
                           "Lock Colours"}));
    EXPECT_EQ(menus["Help"], QStringList({"Keyboard Shortcuts", "About LumeyeGUI"}));
    EXPECT_EQ(bar->recentTables->menuAction()->text().remove('&'), QStringLiteral("Recent Tables"));
    // The list the help window is made from is every command of the menus.
    QList<QAction*> inMenus;
    for (QAction* top : bar->actions())
        for (QAction* action : top->menu()->actions())
            if (!action->isSeparator() && !action->menu())
                inMenus << action;
    EXPECT_EQ(bar->allCommands(), inMenus);
}

// The platform's own keys for each standard command are all there; a
// second command with one of them would make the key do nothing.
TEST_F(MenuBarTest, StandardKeysAreThePlatformsAndUnique)
{
    const WindowMenuBar::Commands& c = bar->commands;
    const std::pair<QAction*, QKeySequence::StandardKey> standard[] = {
        {c.loadLut, QKeySequence::Open}, {c.saveLut, QKeySequence::Save},   {c.saveLutAs, QKeySequence::SaveAs},
        {c.quit, QKeySequence::Quit},    {c.undo, QKeySequence::Undo},      {c.redo, QKeySequence::Redo},
        {c.keyboardShortcuts, QKeySequence::HelpContents}};
    // A platform may bind several keys to one standard command, or none, in which case the inner
    // loop checks nothing. Keys beyond the platform's own are allowed.
    for (const auto& [action, key] : standard)
        for (const QKeySequence& binding : QKeySequence::keyBindings(key))
            EXPECT_TRUE(action->shortcuts().contains(binding))
                << action->text().toStdString() << " lacks " << binding.toString().toStdString();
    EXPECT_EQ(c.sampleImage->shortcut(), QKeySequence(Qt::Key_F5));

    // Collects the keys across all commands, alternatives included, so both keys of Redo are
    // compared with those of every other command.
    QList<QKeySequence> seen;
    for (const QAction* action : bar->allCommands())
        for (const QKeySequence& key : action->shortcuts()) {
            EXPECT_FALSE(seen.contains(key)) << key.toString().toStdString() << " is on two commands";
            seen << key;
        }
}

struct KeyCase {
    const char* name;
    QKeySequence key;
    // A pointer to member, since the table of cases is built before any menu bar exists; the test
    // applies it to the bar of its own fixture.
    QAction* WindowMenuBar::Commands::*command;
};

// A failing case is reported by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Redo has two rows because each of its keys must work. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
const KeyCase KEY_CASES[] = {
    {"CtrlO_LoadLut", Qt::CTRL | Qt::Key_O, &WindowMenuBar::Commands::loadLut},
    {"CtrlS_SaveLut", Qt::CTRL | Qt::Key_S, &WindowMenuBar::Commands::saveLut},
    {"CtrlShiftS_SaveLutAs", Qt::CTRL | Qt::SHIFT | Qt::Key_S, &WindowMenuBar::Commands::saveLutAs},
    {"CtrlQ_Quit", Qt::CTRL | Qt::Key_Q, &WindowMenuBar::Commands::quit},
    {"CtrlZ_Undo", Qt::CTRL | Qt::Key_Z, &WindowMenuBar::Commands::undo},
    {"CtrlShiftZ_Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &WindowMenuBar::Commands::redo},
    {"CtrlY_Redo", Qt::CTRL | Qt::Key_Y, &WindowMenuBar::Commands::redo},
    {"F5_SampleImage", Qt::Key_F5, &WindowMenuBar::Commands::sampleImage},
    {"F1_KeyboardShortcuts", Qt::Key_F1, &WindowMenuBar::Commands::keyboardShortcuts},
};

class MenuBarKey : public MenuBarTest, public ::testing::WithParamInterface<KeyCase> {};

// Pressed with the focus on a control of the window, the menus closed.
TEST_P(MenuBarKey, KeyTriggersItsCommandOnly)
{
    showActive();
    std::map<QAction*, int> triggered;
    // A command enters the map only when it first fires, so the size of the map tells how many
    // different commands the key set off.
    for (QAction* action : bar->allCommands())
        QObject::connect(action, &QAction::triggered, [&triggered, action] { ++triggered[action]; });
    const QKeySequence key(GetParam().key);
    QTest::keySequence(button, key);
    QAction* expected = bar->commands.*GetParam().command;
    // Looking up a command that never fired inserts it with 0. If F5 set off only Undo, the count
    // here would be 0 and the size below 2, so both checks would fail.
    EXPECT_EQ(triggered[expected], 1);
    EXPECT_EQ(triggered.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuBarKey, ::testing::ValuesIn(KEY_CASES),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A history step that changes nothing: the test looks only at the texts and at the index of the
// stack.
class Step : public QUndoCommand {
public:
    explicit Step(const QString& text) : QUndoCommand(text) {}
    void undo() override {}
    void redo() override {}
};

TEST_F(MenuBarTest, UndoAndRedoFollowTheHistory)
{
    QUndoStack stack;
    bar->followUndoStack(&stack);
    QAction* undo = bar->commands.undo;
    QAction* redo = bar->commands.redo;
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // push() takes ownership of the step and calls its redo(), so after both pushes the index is 2
    // with nothing left to redo.
    stack.push(new Step(QStringLiteral("Add 412 pixels to Orange")));
    stack.push(new Step(QStringLiteral("Load LUT red&blue.lut")));
    EXPECT_TRUE(undo->isEnabled());
    // The & of the file name must be doubled, or the menu would take it for a mnemonic and hide
    // it.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Load LUT red&&blue.lut"));
    EXPECT_FALSE(redo->isEnabled());

    // Moves the index from 2 to 1: Undo now names the first step and Redo the one just undone.
    undo->trigger();
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Add 412 pixels to Orange"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Load LUT red&&blue.lut"));

    // At index 0 no step is left to undo, so the text must fall back to the bare command, without
    // the name of an old step.
    undo->trigger();
    EXPECT_EQ(stack.index(), 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    redo->trigger();
    EXPECT_EQ(stack.index(), 1);
}

// One window of keys, brought back rather than doubled, listing the keys
// the menu really has.
TEST_F(MenuBarTest, KeyboardShortcutsWindowListsTheKeys)
{
    showActive();
    bar->commands.keyboardShortcuts->trigger();
    bar->commands.keyboardShortcuts->trigger();
    const QList<QDialog*> dialogs = window.findChildren<QDialog*>(QStringLiteral("keyboardShortcutsDialog"));
    // Has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.first()->isVisible());
    EXPECT_FALSE(dialogs.first()->isModal()) << "it stays open while the user works";
    const QString text = dialogs.first()->findChild<QLabel*>()->text();
    const QString f5 = QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText);
    // The label's text is matched as raw HTML: a match across the cell border shows that the key
    // and its command stand in the same row.
    EXPECT_TRUE(text.contains(f5 + "</b></td><td>Sample Image")) << text.toStdString();
    EXPECT_TRUE(text.contains(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText)));
}

TEST_F(MenuBarTest, AboutNamesTheVersion)
{
    showActive();
    // Created before the trigger so that it is in place when About opens; afterwards it must hold
    // exactly one question, the text with the version.
    DialogAnswer answer{QString(), QString(), QMessageBox::Ok};
    bar->commands.about->trigger();
    ASSERT_EQ(answer.questions.size(), 1);
    EXPECT_TRUE(answer.questions.first().contains(QStringLiteral("LumeyeGUI " PROJECT_VERSION_TEXT)));
}
}  // namespace
