// The colour table as the user's document: every change of it one undo
// step (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, and the Undo and Redo buttons), the
// file it last came from or went to, the window title that names that file
// and marks unsaved changes with "*", LUT files saved and loaded, and the
// question before closing over unsaved changes.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class LUTView;
class QAbstractButton;
class QWidget;
class TableHistory;

class TableDocument : public QObject {
    Q_OBJECT
public:
    // window: the title's and the dialogs' window, whose keys undo and redo.
    TableDocument(QWidget* window, LUTView* view, QAbstractButton* undoButton, QAbstractButton* redoButton);

    TableHistory* history() const { return history_; }
    bool unsaved() const;

    // Runs an edit of the view as one undo step of this name. Edits made
    // without a name (a pick in the camera image or the 3-D view) are
    // steps named "Pick".
    void editAs(const QString& stepText, const std::function<void()>& edit);
    // The camera's table, read whole, replaces the table as one undo step;
    // it comes from no file and is saved as the camera holds it.
    void takeCameraTable(const QByteArray& table);
    // This table was flashed to the camera: it is saved there, unless the
    // user changed the table meanwhile.
    void flashed(const QByteArray& table);

    // The file dialogs and the files; each says how it went in the status
    // line (statusText), except when the user cancelled a dialog: then
    // nothing changes and nothing is said.
    void save();
    void load();
    // True when the window may close: nothing unsaved, or the user saved
    // the table to a file or chose to discard it.
    bool mayClose();

signals:
    // Undo, redo or a file put another table in place: the views need
    // redrawing.
    void tableReplaced();
    // What can be undone or redone changed.
    void historyChanged();
    // For the status line.
    void statusText(const QString& text);

private:
    void recordChange();
    void matchesFile(const QString& fileName);
    void markSaved();
    void showState();

    QWidget* window_;
    LUTView* view_;
    QAbstractButton* undoButton_;
    QAbstractButton* redoButton_;
    TableHistory* history_;
    QString nextStepText_;  // names the change under way; empty for a pick
    QString file_;          // the file the table last came from or went to
};
