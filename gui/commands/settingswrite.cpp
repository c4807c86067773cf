#include "settingswrite.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <cstdlib>

namespace {

// Who is told of a write that failed, and whether it has been.
struct FailureListener {
    QMutex mutex;
    QObject* context = nullptr;
    std::function<void(const QString&)> tell;
    bool told = false;

    void failed(const QString& fileName)
    {
        QMutexLocker lock(&mutex);
        if (!context || told)
            return;
        told = true;
        const std::function<void(const QString&)> toTell = tell;
        QMetaObject::invokeMethod(context, [toTell, fileName] { toTell(fileName); }, Qt::QueuedConnection);
    }
};

FailureListener gFailures;

// Keeps a QSettings from writing its file on its own thread when its
// update request comes round.
class UpdateHold : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

struct SettingsWriter {
    SettingsWriter()
    {
        store.installEventFilter(&hold);
        worker.moveToThread(&thread);
        thread.setObjectName(QStringLiteral("settings writer"));
        thread.start(QThread::LowPriority);
    }

    // A write of the file is asked for once until it has started: values
    // set meanwhile go with it.
    void askForWrite()
    {
        if (writeAsked.exchange(true))
            return;
        QMetaObject::invokeMethod(&worker, [this] {
            writeAsked = false;
            // Same file, same shared cache: this one writes what the store
            // holds.  (Making a QSettings already writes pending values.)
            QSettings settings;
            settings.sync();
            if (settings.status() == QSettings::AccessError)
                gFailures.failed(settings.fileName());
        }, Qt::QueuedConnection);
    }

    QSettings store;
    UpdateHold hold;
    QThread thread;
    QObject worker;
    std::atomic<bool> writeAsked{false};
};

SettingsWriter* gWriter = nullptr;

}  // namespace

void writeSetting(const QString& key, const QVariant& value)
{
    if (!gWriter) {
        gWriter = new SettingsWriter;
        // When the application object goes; and, for a process that
        // never destroys it, at exit, before Qt's own statics (made before
        // this point) are destroyed under a write.
        qAddPostRoutine(finishSettingWrites);
        std::atexit(finishSettingWrites);
    }
    gWriter->store.setValue(key, value);
    gWriter->askForWrite();
}

void tellSettingsWriteFailure(QObject* context, const std::function<void(const QString& fileName)>& tell)
{
    {
        QMutexLocker lock(&gFailures.mutex);
        gFailures.context = context;
        gFailures.tell = tell;
        gFailures.told = false;
    }
    QSettings settings;
    if (!settings.isWritable())
        gFailures.failed(settings.fileName());
}

void endSettingsWriteTelling(QObject* context)
{
    QMutexLocker lock(&gFailures.mutex);
    if (gFailures.context != context)
        return;
    gFailures.context = nullptr;
    gFailures.tell = nullptr;
}

QThread* settingsWriterThread() { return gWriter ? &gWriter->thread : nullptr; }

void finishSettingWrites()
{
    if (!gWriter)
        return;
    gWriter->thread.quit();
    gWriter->thread.wait();
    // A write asked for after the thread's last one: this thread does it.
    gWriter->store.sync();
    delete gWriter;
    gWriter = nullptr;
}
