// Answers the modal dialogs that a slot opens, as a user would: it looks
// for them every few milliseconds while it lives. A file dialog gets the
// file name (and the file type, when one is given) or is cancelled when
// the name is empty; a message box gets the button asked for, or Yes or OK
// where it has no such button (the file dialog's own questions). A file
// dialog that refuses the name and stays open is cancelled, so that a test
// fails instead of waiting for ever.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QFileDialog;

class DialogAnswer : public QObject {
public:
    explicit DialogAnswer(const QString& fileName, const QString& fileType = QString(),
                          QMessageBox::StandardButton button = QMessageBox::Yes);

    QString startFolder;     // where the first file dialog opened
    QString startName;       // the file name it offered (empty for none)
    QStringList fileTypes;   // the file types the first file dialog offered
    QStringList questions;   // the texts of the message boxes answered
    bool refused = false;    // a file dialog kept itself open after the answer

private:
    void answer();
    void acceptOrGiveUp(QPointer<QFileDialog> dialog);

    QString fileName_;
    QString fileType_;
    QMessageBox::StandardButton button_;
    QPointer<QWidget> answered_;  // the file dialog whose answer is on its way
    QTimer poll_;
};
