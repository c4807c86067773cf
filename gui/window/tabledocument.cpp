#include "tabledocument.h"

#include "filechoice.h"
#include "lutcolor.h"
#include "lutfile.h"
#include "lutmodel.h"
#include "lutview.h"
#include "tablehistory.h"
#include "userfile.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cstring>

namespace {
QString programName()
{
    return QCoreApplication::translate("LumeyeGUIClass", "LumeyeGUI");
}
}  // namespace

TableDocument::TableDocument(QWidget* window, LUTView* view, QAbstractButton* undoButton, QAbstractButton* redoButton)
    : QObject(window), window_(window), model_(new LutModel(this)), undoButton_(undoButton),
      redoButton_(redoButton), history_(new TableHistory(model_, this))
{
    view->setModel(model_);
    QUndoStack* stack = history_->stack();
    // An edit is recorded once the views show it (the model tells them
    // first).
    connect(model_, &LutModel::edited, this, &TableDocument::recordChange);
    // Undo and redo say which step they took back or brought back.
    connect(history_, &TableHistory::stepUndone, this,
            [this](const QString& text) { emit statusText(tr("Undone: %1").arg(text)); });
    connect(history_, &TableHistory::stepRedone, this,
            [this](const QString& text) { emit statusText(tr("Redone: %1").arg(text)); });
    connect(undoButton_, &QAbstractButton::clicked, stack, &QUndoStack::undo);
    connect(redoButton_, &QAbstractButton::clicked, stack, &QUndoStack::redo);
    connect(stack, &QUndoStack::indexChanged, this, &TableDocument::showState);
    connect(stack, &QUndoStack::cleanChanged, this, &TableDocument::showState);
    showState();
}

bool TableDocument::unsaved() const
{
    return history_->unsaved();
}

namespace {
// "Erase LUT: 37 cells changed", "Pick: 1 cell changed", "Pick: no cell
// changed".
QString changeText(const QString& stepText, int changed)
{
    if (changed == 0)
        return TableDocument::tr("%1: no cell changed").arg(stepText);
    if (changed == 1)
        return TableDocument::tr("%1: 1 cell changed").arg(stepText);
    return TableDocument::tr("%1: %2 cells changed").arg(stepText).arg(changed);
}
}  // namespace

// Every edit of the model ends here. Picks in the 3-D view reach the
// table without a slot of their own that could name them; the other edits
// are named by the slot that makes them.
void TableDocument::recordChange()
{
    if (namingLater_)
        return;
    const QString stepText = tr("Pick");
    emit statusText(changeText(stepText, history_->record(stepText)));
    emit editTold();
}

int TableDocument::editAs(const QString& stepText, const std::function<void()>& edit)
{
    const int changed = editNamedAfter([&] {
        edit();
        return stepText;
    });
    emit statusText(changeText(stepText, changed));
    emit editTold();
    return changed;
}

int TableDocument::editNamedAfter(const std::function<QString()>& edit)
{
    namingLater_ = true;
    const QString stepText = edit();
    namingLater_ = false;
    return history_->record(stepText);
}

void TableDocument::takeCameraTable(const QByteArray& table)
{
    // The drags of this window taught another table.
    model_->forgetLessons();
    model_->setTable(reinterpret_cast<const unsigned char*>(table.constData()));
    history_->record(tr("Read LUT"));
    file_.clear();
    markSaved();
}

void TableDocument::flashed(const QByteArray& table)
{
    if (std::memcmp(model_->lutData(), table.constData(), LUT_SIZE) == 0)
        markSaved();
}

void TableDocument::matchesFile(const QString& fileName)
{
    file_ = fileName;
    markSaved();
}

void TableDocument::markSaved()
{
    history_->markSaved();
    showState();
}

// "LumeyeGUI", "LumeyeGUI*", "red-ball.lut — LumeyeGUI",
// "red-ball.lut* — LumeyeGUI".
void TableDocument::showState()
{
    const QUndoStack* stack = history_->stack();
    undoButton_->setEnabled(stack->canUndo());
    redoButton_->setEnabled(stack->canRedo());
    const QString mark = history_->unsaved() ? QStringLiteral("*") : QString();
    if (file_.isEmpty())
        window_->setWindowTitle(programName() + mark);
    else
        window_->setWindowTitle(QFileInfo(file_).fileName() + mark + QStringLiteral(" \u2014 ") + programName());
    emit historyChanged();
}

void TableDocument::save()
{
    if (file_.isEmpty())
        saveAs();
    else
        writeTo(file_);
}

// The dialog starts in the folder of the last file saved.
void TableDocument::saveAs()
{
    const QString typed =
        QFileDialog::getSaveFileName(window_, tr("Save LUT"), lastFolder(LUT_SAVE_FOLDER), tr("LUT files (*.lut)"));
    if (typed.isEmpty())
        return;
    const QString fileName = savingName(window_, typed, QStringLiteral("lut"), tr("Save LUT"));
    if (fileName.isEmpty())
        return;
    writeTo(fileName);
}

// Only a regular file keeps the table: a save to a device or FIFO leaves it
// unsaved.
void TableDocument::writeTo(const QString& fileName)
{
    QString why;
    if (!writeLutFile(fileName, model_->lutData(), false, &why)) {
        emit statusText(QStringLiteral("Error Saving LUT: ") + QFileInfo(fileName).fileName() + ' ' + why);
        return;
    }
    emit statusText(QStringLiteral("LUT Saved Successfully"));
    if (QFileInfo(fileName).isFile()) {
        rememberFolder(LUT_SAVE_FOLDER, fileName);
        matchesFile(fileName);
        emit fileUsed(fileName);
    }
}

// The file is read and checked whole before the table changes: a file of
// any size but 4096 bytes, or no regular file, leaves the table, its
// history, the title and the remembered folder as they were.
void TableDocument::load()
{
    const QString fileName =
        QFileDialog::getOpenFileName(window_, tr("Load LUT"), lastFolder(LUT_LOAD_FOLDER), tr("LUT files (*.lut)"));
    if (!fileName.isEmpty())
        loadFile(fileName);
}

bool TableDocument::loadFile(const QString& fileName)
{
    unsigned char table[LUT_SIZE];
    QString why;
    if (!readLutFile(fileName, table, &why)) {
        emit statusText(QStringLiteral("Error Loading LUT: ") + QFileInfo(fileName).fileName() + ' ' + why);
        return false;
    }
    takeFileTable(fileName, table);
    return true;
}

void TableDocument::takeFileTable(const QString& fileName, const unsigned char* table)
{
    model_->forgetLessons();
    model_->setTable(table);
    rememberFolder(LUT_LOAD_FOLDER, fileName);
    history_->record(tr("Load LUT"));
    matchesFile(fileName);
    QString loaded = QStringLiteral("LUT Loaded Successfully");
    // Kept as they are (the camera and older files may hold them); they
    // draw black and belong to no class.
    const int unclassified = entriesWithoutClass(table);
    if (unclassified == 1)
        loaded += QStringLiteral("; 1 cell holds a value of 8..255 (no colour class), kept as it is");
    else if (unclassified > 1)
        loaded += QStringLiteral("; %1 cells hold values of 8..255 (no colour class), kept as they are")
                      .arg(QString::fromStdString(groupedNumber(unclassified)));
    emit statusText(loaded);
    emit fileUsed(fileName);
}

bool TableDocument::mayClose()
{
    if (!history_->unsaved())
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        window_, programName(),
        tr("The colour table has changed since it was last saved, loaded, flashed or read.\n"
           "Save it to a file before closing?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        save();
        return !history_->unsaved();
    }
    return answer == QMessageBox::Discard;
}
