// The window's menu bar: File, Edit, Camera and Help, with the usual keys.
// It only builds the menus; the window connects each entry to the slot its
// button uses (mirrorButton in buttonaction.h does that for an entry with
// a button) and fills Recent Tables (recenttables.h). The Help entries are
// served here: they need nothing from the window.
#pragma once

#include <QMenuBar>

class QAction;
class QDialog;
class QMenu;
class QUndoStack;

class WindowMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // The bar's parent is the window, whose layout should carry it
    // (QLayout::setMenuBar), so that its keys work wherever the window is
    // shown.
    explicit WindowMenuBar(QWidget* window);

    struct Commands {
        // File
        QAction* loadLut = nullptr;    // Open key
        QAction* saveLut = nullptr;    // Save key
        QAction* saveLutAs = nullptr;  // Save As key
        QAction* loadImage = nullptr;
        QAction* saveImage = nullptr;
        QAction* loadCameraSettings = nullptr;
        QAction* saveCameraSettings = nullptr;
        QAction* quit = nullptr;  // Quit key
        // Edit
        QAction* undo = nullptr;  // Undo key
        QAction* redo = nullptr;  // Redo key
        QAction* eraseColor = nullptr;
        QAction* eraseLut = nullptr;
        // Camera
        QAction* connect = nullptr;
        QAction* sampleImage = nullptr;  // F5
        QAction* stream = nullptr;
        QAction* flashLut = nullptr;
        QAction* readLut = nullptr;
        QAction* lockColours = nullptr;
        // Help
        QAction* keyboardShortcuts = nullptr;  // Help key
        QAction* about = nullptr;
    };
    Commands commands;
    QMenu* recentTables = nullptr;  // under File, after Save LUT As…

    // Every command in menu order, for listing them.
    QList<QAction*> allCommands() const;

    // Undo and Redo then act on stack, are off when it has nothing to take
    // back or bring back, and name the step ("Undo Erase LUT").
    void followUndoStack(QUndoStack* stack);

public slots:
    // A window beside the main one listing the keys; it stays open while
    // the user works, and choosing the entry again brings it forward.
    void showKeyboardShortcuts();
    void showAbout();

private:
    QAction* addCommand(QMenu* menu, const QString& text);

    QDialog* shortcutsDialog = nullptr;
};
