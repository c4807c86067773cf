#include "windowmenubar.h"

#include "helptexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
// The platform's keys for a standard command; where the platform has none
// (Windows has no Save As or Quit key), the key most programs use anyway.
void setStandardKeys(QAction* action, QKeySequence::StandardKey standard, const QList<QKeySequence>& extra = {})
{
    // The platform's keys go first because the first key of the list is the action's primary one,
    // shown in the menu; without any, the first extra takes that place. If the platform gives only
    // Ctrl+Y for Redo, the extras Ctrl+Shift+Z and Ctrl+Y lead to Ctrl+Y, Ctrl+Shift+Z.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence& key : extra)
        if (!keys.contains(key))
            keys << key;
    action->setShortcuts(keys);
}
}  // namespace

WindowMenuBar::WindowMenuBar(QWidget* window) : QMenuBar(window)
{
    QMenu* file = addMenu(tr("&File"));
    commands.loadLut = addCommand(file, tr("&Load LUT…"));
    setStandardKeys(commands.loadLut, QKeySequence::Open);
    commands.saveLut = addCommand(file, tr("&Save LUT"));
    setStandardKeys(commands.saveLut, QKeySequence::Save);
    commands.saveLutAs = addCommand(file, tr("Save LUT &As…"));
    setStandardKeys(commands.saveLutAs, QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    recentTables = file->addMenu(tr("&Recent Tables"));
    file->addSeparator();
    commands.loadImage = addCommand(file, tr("Load &Image…"));
    commands.saveImage = addCommand(file, tr("Sa&ve Image…"));
    file->addSeparator();
    commands.loadCameraSettings = addCommand(file, tr("Load &Camera Settings…"));
    commands.saveCameraSettings = addCommand(file, tr("Save Ca&mera Settings…"));
    file->addSeparator();
    commands.quit = addCommand(file, tr("&Quit"));
    setStandardKeys(commands.quit, QKeySequence::Quit, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    commands.quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = addMenu(tr("&Edit"));
    commands.undo = addCommand(edit, tr("&Undo"));
    setStandardKeys(commands.undo, QKeySequence::Undo);
    // Both redo keys everywhere, as the window always took them.
    commands.redo = addCommand(edit, tr("&Redo"));
    setStandardKeys(commands.redo, QKeySequence::Redo,
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    commands.eraseColor = addCommand(edit, tr("Erase &Color"));
    commands.eraseLut = addCommand(edit, tr("Erase &LUT"));

    QMenu* camera = addMenu(tr("&Camera"));
    commands.connect = addCommand(camera, tr("&Connect"));
    camera->addSeparator();
    commands.sampleImage = addCommand(camera, tr("&Sample Image"));
    commands.sampleImage->setShortcut(QKeySequence(Qt::Key_F5));
    commands.stream = addCommand(camera, tr("S&tream"));
    camera->addSeparator();
    commands.flashLut = addCommand(camera, tr("&Flash LUT"));
    commands.readLut = addCommand(camera, tr("&Read LUT"));
    camera->addSeparator();
    commands.lockColours = addCommand(camera, tr("&Lock Colours"));

    QMenu* help = addMenu(tr("&Help"));
    commands.keyboardShortcuts = addCommand(help, tr("&Keyboard Shortcuts"));
    setStandardKeys(commands.keyboardShortcuts, QKeySequence::HelpContents);
    commands.about = addCommand(help, tr("&About LumeyeGUI"));
    commands.about->setMenuRole(QAction::AboutRole);
    QObject::connect(commands.keyboardShortcuts, &QAction::triggered, this, &WindowMenuBar::showKeyboardShortcuts);
    QObject::connect(commands.about, &QAction::triggered, this, &WindowMenuBar::showAbout);
}

QAction* WindowMenuBar::addCommand(QMenu* menu, const QString& text)
{
    // The menu owns the action, so the pointers in commands stay valid as long as the menu does.
    QAction* action = menu->addAction(text);
    // Keys work while the menus are closed, from anywhere in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

QList<QAction*> WindowMenuBar::allCommands() const
{
    const Commands& c = commands;
    return {
        c.loadLut, c.saveLut, c.saveLutAs, c.loadImage, c.saveImage, c.loadCameraSettings, c.saveCameraSettings, c.quit,
        c.undo, c.redo, c.eraseColor, c.eraseLut,
        c.connect, c.sampleImage, c.stream, c.flashLut, c.readLut, c.lockColours,
        c.keyboardShortcuts, c.about,
    };
}

void WindowMenuBar::followUndoStack(QUndoStack* stack)
{
    QAction* undo = commands.undo;
    QAction* redo = commands.redo;
    // Call this once per stack: connections add up, and a second call with the same stack would
    // make one Undo take back two steps.
    QObject::connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    QObject::connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    // A step's name is no mnemonic: its & stay &.
    auto named = [](const QString& command, const QString& step) {
        return step.isEmpty() ? command : command + ' ' + QString(step).replace('&', QLatin1String("&&"));
    };
    // Captures the pointers by value because it runs long after this method has returned. For a
    // step "Erase LUT" the entry reads "&Undo Erase LUT"; with nothing to undo it is plain "&Undo"
    // and disabled.
    auto show = [stack, undo, redo, named] {
        undo->setEnabled(stack->canUndo());
        redo->setEnabled(stack->canRedo());
        undo->setText(named(tr("&Undo"), stack->canUndo() ? stack->undoText() : QString()));
        redo->setText(named(tr("&Redo"), stack->canRedo() ? stack->redoText() : QString()));
    };
    QObject::connect(stack, &QUndoStack::indexChanged, undo, show);
    QObject::connect(stack, &QUndoStack::cleanChanged, undo, show);
    // The signals report only later changes, so the entries are set once for the stack as it
    // stands.
    show();
}

void WindowMenuBar::showKeyboardShortcuts()
{
    // Built on first use and then kept: closing only hides the dialog, and the window owns it.
    if (!shortcutsDialog) {
        shortcutsDialog = new QDialog(window());
        shortcutsDialog->setObjectName(QStringLiteral("keyboardShortcutsDialog"));
        shortcutsDialog->setWindowTitle(tr("Keyboard Shortcuts"));
        auto* layout = new QVBoxLayout(shortcutsDialog);
        auto* text = new QLabel(shortcutsDialog);
        // The refresh below finds the label by this name; if the two differed, findChild would
        // return null and setText would be called through it.
        text->setObjectName(QStringLiteral("keyboardShortcutsText"));
        text->setTextFormat(Qt::RichText);
        layout->addWidget(text);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, shortcutsDialog);
        // A Close button has the reject role, so its click arrives as rejected().
        QObject::connect(buttons, &QDialogButtonBox::rejected, shortcutsDialog, &QDialog::close);
        layout->addWidget(buttons);
    }
    // Anew each time: the window may have changed a key since.
    shortcutsDialog->findChild<QLabel*>(QStringLiteral("keyboardShortcutsText"))
        ->setText(keyboardShortcutsText(allCommands()));
    // show() does nothing for a dialog that is already open, so raise() and activateWindow() bring
    // it out from behind other windows.
    shortcutsDialog->show();
    shortcutsDialog->raise();
    shortcutsDialog->activateWindow();
}

void WindowMenuBar::showAbout()
{
    // No text format is set: the box recognises the HTML by its tags.
    QMessageBox::about(window(), tr("About LumeyeGUI"), aboutText());
}
