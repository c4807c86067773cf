// The colour table as the user's document: it owns the table model (the
// table, the frame shown and the class colours, lutmodel.h) that the 3-D
// view and the window's pictures draw; every change of the table one undo
// step (the Undo and Redo buttons here; the menu's Undo and Redo with their
// keys follow the same stack); the file it last came from or went to; the
// window title that names that file and marks unsaved changes with "*";
// LUT files saved and loaded; and the question before closing over unsaved
// changes.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class LUTView;
class LutModel;
class QAbstractButton;
class QWidget;
class TableHistory;

class TableDocument : public QObject {
    Q_OBJECT
public:
    // window: the title's and the dialogs' window; view: the 3-D view,
    // which shows the document's model from now on.
    TableDocument(QWidget* window, LUTView* view, QAbstractButton* undoButton, QAbstractButton* redoButton);

    // The table, the frame shown and the class colours.
    LutModel* model() const { return model_; }
    TableHistory* history() const { return history_; }
    bool unsaved() const;

    // Runs an edit of the view as one undo step of this name, and says in
    // the status line how many cells it changed ("Erase LUT: 37 cells
    // changed", "Erase LUT: no cell changed"). Edits made without a name
    // (a pick in the 3-D view) are steps named "Pick", told the same way.
    // Returns the number of cells changed; nothing changed, no step.
    int editAs(const QString& stepText, const std::function<void()>& edit);
    // Runs an edit whose step is named after what it did: edit returns the
    // name once the change is made. Nothing changed, no step. Returns the
    // number of cells changed; the caller tells the user.
    int editNamedAfter(const std::function<QString()>& edit);
    // The camera's table, read whole, replaces the table as one undo step;
    // it comes from no file and is saved as the camera holds it.
    void takeCameraTable(const QByteArray& table);
    // This table was flashed to the camera: it is saved there, unless the
    // user changed the table meanwhile.
    void flashed(const QByteArray& table);

    // The file dialogs and the files; each says how it went in the status
    // line (statusText), except when the user cancelled a dialog: then
    // nothing changes and nothing is said.
    // Save writes to the file the table came from or last went to without
    // asking, and asks only while there is none; Save As always asks.
    void save();
    void saveAs();
    void load();
    // A table file chosen without the dialog (a recent table): read whole
    // and checked as Load does. True when it replaced the table.
    bool loadFile(const QString& fileName);
    // A table file's 4096 bytes, already read and checked, replace the table
    // as one undo step; the table now matches that file.
    void takeFileTable(const QString& fileName, const unsigned char* table);
    // The file the table last came from or went to; empty before any.
    QString fileName() const { return file_; }
    // True when the window may close: nothing unsaved, or the user saved
    // the table to a file or chose to discard it.
    bool mayClose();

signals:
    // What can be undone or redone changed.
    void historyChanged();
    // For the status line.
    void statusText(const QString& text);
    // The table was loaded from this file or saved to it.
    void fileUsed(const QString& fileName);
    // An edit told what it changed in the status line (statusText): what
    // follows an edit may add to it.
    void editTold();

private:
    void recordChange();
    void matchesFile(const QString& fileName);
    void markSaved();
    void showState();
    void writeTo(const QString& fileName);

    QWidget* window_;
    LutModel* model_;
    QAbstractButton* undoButton_;
    QAbstractButton* redoButton_;
    TableHistory* history_;
    bool namingLater_ = false;  // the change under way is named once it is made
    QString file_;          // the file the table last came from or went to
};
