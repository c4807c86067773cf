// The colour table's history. Every change the user makes to the table is
// one undo step, taken back with Ctrl+Z or the Undo button and brought back
// with Ctrl+Shift+Z, Ctrl+Y or the Redo button. The title names the file
// the table last came from or went to and marks unsaved changes with "*";
// closing the window over unsaved changes asks first.
#include "lumeyegui.h"

#include "tablehistory.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QShortcut>

void LumeyeGUI::setUpHistory()
{
    history = new TableHistory(ui.lutView, this);
    QUndoStack* stack = history->stack();
    // Made after the form's connection to updateLutImage, so a change is
    // recorded once the views show it.
    connect(ui.lutView, &LUTView::lutChanged, this, &LumeyeGUI::recordTableChange);
    connect(history, &TableHistory::tableSwapped, this, &LumeyeGUI::redrawTable);
    connect(ui.pushButton_undo, &QPushButton::clicked, stack, &QUndoStack::undo);
    connect(ui.pushButton_redo, &QPushButton::clicked, stack, &QUndoStack::redo);
    // The window has no menu bar to hold the keys: they belong to the
    // window as a whole.
    auto* undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undoKey, &QShortcut::activated, stack, &QUndoStack::undo);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        auto* redoKey = new QShortcut(keys, this);
        connect(redoKey, &QShortcut::activated, stack, &QUndoStack::redo);
    }
    connect(stack, &QUndoStack::indexChanged, this, &LumeyeGUI::showHistoryState);
    connect(stack, &QUndoStack::cleanChanged, this, &LumeyeGUI::showHistoryState);
    showHistoryState();
}

// Every edit through the LUT view ends here. Picks reach the table from
// the camera image and from the 3-D view without a slot of their own that
// could name them; the other edits name their step before they run.
void LumeyeGUI::recordTableChange()
{
    history->record(nextStepText.isEmpty() ? tr("Pick") : nextStepText);
}

void LumeyeGUI::editTableAs(const QString& stepText, const std::function<void()>& edit)
{
    nextStepText = stepText;
    edit();
    nextStepText.clear();
}

// An undo or redo shows the table as after any edit.
void LumeyeGUI::redrawTable()
{
    ui.lutView->renderLut();
    updateLutImage();
}

// The table as it now stands is the one in this file: saved or loaded.
void LumeyeGUI::tableMatchesFile(const QString& fileName)
{
    tableFile = fileName;
    history->markSaved();
    showHistoryState();
}

// The table as it now stands is the one in the camera: flashed, or read
// (a table read from the camera comes from no file).
void LumeyeGUI::tableMatchesCamera(bool read)
{
    if (read)
        tableFile.clear();
    history->markSaved();
    showHistoryState();
}

void LumeyeGUI::showHistoryState()
{
    const QUndoStack* stack = history->stack();
    ui.pushButton_undo->setEnabled(stack->canUndo());
    ui.pushButton_redo->setEnabled(stack->canRedo());
    updateControlHints();

    // "LumeyeGUI", "LumeyeGUI*", "red-ball.lut — LumeyeGUI",
    // "red-ball.lut* — LumeyeGUI".
    const QString program = QCoreApplication::translate("LumeyeGUIClass", "LumeyeGUI");
    const QString mark = history->unsaved() ? QStringLiteral("*") : QString();
    if (tableFile.isEmpty())
        setWindowTitle(program + mark);
    else
        setWindowTitle(QFileInfo(tableFile).fileName() + mark + QStringLiteral(" \u2014 ") + program);
}

// True when the window may close: nothing unsaved, or the user saved the
// table to a file or chose to discard it.
bool LumeyeGUI::mayCloseTable()
{
    if (!history->unsaved())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QCoreApplication::translate("LumeyeGUIClass", "LumeyeGUI"),
        tr("The colour table has changed since it was last saved, loaded, flashed or read.\n"
           "Save it to a file before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        saveLutClicked();
        return !history->unsaved();
    }
    return answer == QMessageBox::Discard;
}
