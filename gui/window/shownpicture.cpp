#include "shownpicture.h"

#include <QMouseEvent>
#include <QWidget>

ShownPicture::ShownPicture(std::initializer_list<QWidget*> views, QObject* parent) : QObject(parent)
{
    clock_.start();
    for (QWidget* view : views)
        view->installEventFilter(this);
}

void ShownPicture::fromCamera(const QByteArray& frame)
{
    if (held_) {
        waiting_ = frame;
        waitingTakenMs_ = clock_.elapsed();
        return;
    }
    origin_ = Origin::Camera;
    takenMs_ = clock_.elapsed();
    emit show(frame);
}

void ShownPicture::fromFile()
{
    waiting_.clear();
    origin_ = Origin::File;
}

QString ShownPicture::ageBeforeResults() const
{
    switch (origin_) {
    case Origin::None:
        return tr("no picture taken yet");
    case Origin::File:
        return tr("picture from a file, not taken with these results");
    case Origin::Camera:
        break;
    }
    const double seconds = double(clock_.elapsed() - takenMs_) / 1000.0;
    return tr("picture taken %1 s before these results").arg(seconds, 0, 'f', seconds < 10 ? 1 : 0);
}

// The filter only looks: the views handle the mouse as ever. A release is
// acted on once the view has handled it (a drag applies to the picture
// held), hence queued.
bool ShownPicture::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hold();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // A move with no button held: the release went elsewhere.
        if (held_ && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            const quint64 press = presses_;
            QMetaObject::invokeMethod(this, [this, press] { release(press); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ShownPicture::hold()
{
    held_ = true;
    ++presses_;
}

void ShownPicture::release(quint64 press)
{
    if (!held_ || press != presses_)
        return;
    held_ = false;
    if (waiting_.isEmpty())
        return;
    const QByteArray latest = waiting_;
    waiting_.clear();
    origin_ = Origin::Camera;
    takenMs_ = waitingTakenMs_;
    emit show(latest);
}
