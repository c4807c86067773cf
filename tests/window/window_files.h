// Files for the window tests: a temporary folder, whole-file reads and
// writes, and the window's file slots driven through their dialogs.
#pragma once

#include "dialog_answer.h"
#include "lumeyegui.h"
#include "openclip.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using Table = std::vector<unsigned char>;

inline Table tableOf(LumeyeGUI& window)
{
    const unsigned char* lut = window.ui.lutView->lutData();
    return Table(lut, lut + LUT_SIZE);
}

inline QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray bytesOf(const Table& table)
{
    return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<int>(table.size()));
}

// The picture a label shows, in one comparable format (null when none).
inline QImage shownPicture(const QLabel* label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
}

struct WindowWithFiles : ::testing::Test {
    LumeyeGUI window;
    Ui::LumeyeGUIClass& ui = window.ui;
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Each runs the slot with its dialog answered by the file name (an
    // empty name cancels the dialog).
    void loadLut(const QString& name)
    {
        DialogAnswer answer(name);
        window.loadLutClicked();
    }
    void saveLut(const QString& name)
    {
        DialogAnswer answer(name);
        window.saveLutAsClicked();
    }
    void loadImage(const QString& name)
    {
        DialogAnswer answer(name);
        window.loadImageClicked();
        waitForClipShown();
    }
    // A clip opened is shown once its frames are counted (off the GUI
    // thread): waits (up to 10 s) until no opening is under way.
    bool waitForClipShown()
    {
        return QTest::qWaitFor([this] { return !window.clip->opening(); }, 10000);
    }
    void saveImage(const QString& name, const QString& fileType)
    {
        DialogAnswer answer(name, fileType);
        window.saveImageClicked();
    }
    // Brings in a table or a frame as the user would: through a file.
    void loadTable(const Table& table)
    {
        writeFile(path("start.lut"), bytesOf(table));
        loadLut(path("start.lut"));
    }
    void loadFrame(const QByteArray& frame)
    {
        writeFile(path("start.raw"), frame);
        loadImage(path("start.raw"));
    }
};
