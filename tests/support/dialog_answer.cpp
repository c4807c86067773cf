#include "dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

DialogAnswer::DialogAnswer(const QString& fileName, const QString& fileType, QMessageBox::StandardButton button)
    : fileName_(fileName), fileType_(fileType), button_(button)
{
    connect(&poll_, &QTimer::timeout, this, &DialogAnswer::answer);
    poll_.start(5);
}

// Acts on the innermost modal window only: the overwrite question opens on
// top of the file dialog that asked it.
void DialogAnswer::answer()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        for (QMessageBox::StandardButton button : {button_, QMessageBox::Yes, QMessageBox::Ok})
            if (QAbstractButton* choice = box->button(button)) {
                choice->click();
                return;
            }
        box->reject();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (dialog == answered_)
            return;
        if (startFolder.isEmpty()) {
            startFolder = dialog->directory().absolutePath();
            fileTypes = dialog->nameFilters();
            if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                startName = nameField->text();
        }
        if (fileName_.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!fileType_.isEmpty())
            dialog->selectNameFilter(fileType_);
        dialog->selectFile(fileName_);
        // selectFile leaves the name field as it is while the field has the
        // keyboard focus, which it gets once the dialog's window is active:
        // on a busy machine that can come before the first look.
        if (auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameField->setText(fileName_);
        answered_ = dialog;
        // Queued: accepting may open the question in a nested event loop,
        // which must find this timer free to fire again.
        // Bound to this answerer: a call still queued when it is gone is dropped.
        QPointer<QFileDialog> target(dialog);
        QMetaObject::invokeMethod(
            this, [this, target] { acceptOrGiveUp(target); }, Qt::QueuedConnection);
    }
}

// A dialog that refuses the name stays open and would keep the slot, and the
// test, waiting for ever: it is cancelled instead, so the test fails.
void DialogAnswer::acceptOrGiveUp(QPointer<QFileDialog> dialog)
{
    if (!dialog)
        return;
    static_cast<QDialog*>(dialog.data())->accept();  // the file dialog's own, which may refuse
    if (dialog && dialog->isVisible()) {
        qWarning("DialogAnswer: the file dialog refused %s", qPrintable(fileName_));
        refused = true;
        dialog->reject();
    }
}
