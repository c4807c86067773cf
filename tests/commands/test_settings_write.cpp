// Remembered values: read back at once by any QSettings, written to the
// file by the writer's own thread and never by the thread that set them.
#include "settingswrite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits (up to 10 s) until the file holds the text.
bool waitForText(const QString& path, const QByteArray& text)
{
    QElapsedTimer clock;
    clock.start();
    while (!fileText(path).contains(text)) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

TEST(SettingsWrite, OnlyTheWritersThreadWritesTheFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps the settings in the registry, not a file: a value is set there at once, "
                    "the writer's thread only flushes the key";
#endif
    const QString path = QSettings().fileName();
    writeSetting(QStringLiteral("test/first"), 1);
    ASSERT_TRUE(waitForText(path, "first=1"));
    QThread* writer = settingsWriterThread();
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(writer, QThread::currentThread());

    // The writer is held while this thread sets a value and runs its
    // events (where a QSettings of its own would write its file).
    QSemaphore held;
    QSemaphore release;
    QObject* inWriter = new QObject;
    inWriter->moveToThread(writer);
    QMetaObject::invokeMethod(inWriter, [&held, &release, inWriter] {
        held.release();
        release.acquire();
        inWriter->deleteLater();
    }, Qt::QueuedConnection);
    ASSERT_TRUE(held.tryAcquire(1, 10000));
    writeSetting(QStringLiteral("test/second"), 2);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(fileText(path).contains("second=2")) << "written by the thread that set it";
    release.release();
    EXPECT_TRUE(waitForText(path, "second=2"));
}

TEST(SettingsWrite, ValuesAreReadBackAtOnce)
{
    const QStringList files = {QStringLiteral("/tmp/a.lut"), QStringLiteral("/tmp/b.lut")};
    writeSetting(QStringLiteral("test/port"), 7);
    writeSetting(QStringLiteral("group/files"), files);
    writeSetting(QStringLiteral("test/port"), 9);
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("test/port")).toInt(), 9);
    EXPECT_EQ(settings.value(QStringLiteral("group/files")).toStringList(), files);
    finishSettingWrites();
#ifndef _WIN32
    EXPECT_TRUE(fileText(settings.fileName()).contains("port=9"));
#endif
    EXPECT_EQ(QSettings().value(QStringLiteral("test/port")).toInt(), 9);
}
