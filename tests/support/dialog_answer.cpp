#include "dialog_answer.h"

#include <QApplication>
#include <QFileDialog>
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
        }
        if (fileName_.isEmpty()) {
            dialog->reject();
            return;
        }
        if (!fileType_.isEmpty())
            dialog->selectNameFilter(fileType_);
        dialog->selectFile(fileName_);
        answered_ = dialog;
        // Queued: accepting may open the question in a nested event loop,
        // which must find this timer free to fire again.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
}
