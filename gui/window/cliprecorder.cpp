#include "cliprecorder.h"

#include "camera_types.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace {
QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

QString stateText(int frames)
{
    return ClipRecorder::tr("Recording: %1 %2 · %3")
        .arg(QLocale(QLocale::English).toString(frames))
        .arg(frames == 1 ? ClipRecorder::tr("frame") : ClipRecorder::tr("frames"))
        .arg(megabytes(qint64(frames) * FRAME_SIZE));
}
}  // namespace

ClipRecorder::ClipRecorder(QLabel* state, QObject* parent) : QObject(parent), state_(state)
{
    state_->setMinimumWidth(state_->fontMetrics().horizontalAdvance(stateText(MAX_CLIP_FRAMES)));
    state_->hide();
}

void ClipRecorder::setLimit(int frames)
{
    limit_ = std::max(1, std::min(frames, MAX_CLIP_FRAMES));
}

void ClipRecorder::start()
{
    frames_.clear();
    // The bound's memory at once, so that a long recording never copies.
    frames_.reserve(limit_ * FRAME_SIZE);
    recording_ = true;
    showState();
    state_->show();
}

bool ClipRecorder::add(const QByteArray& frame)
{
    if (!recording_ || full() || frame.size() != FRAME_SIZE)
        return recording_ && !full();
    frames_.append(frame);
    showState();
    return !full();
}

QByteArray ClipRecorder::stop()
{
    recording_ = false;
    state_->hide();
    QByteArray frames;
    frames.swap(frames_);
    return frames;
}

int ClipRecorder::frameCount() const
{
    return frames_.size() / FRAME_SIZE;
}

void ClipRecorder::showState()
{
    state_->setText(stateText(frameCount()));
    state_->setToolTip(tr("Every picture of the stream is kept while Record is on, at most %1 frames (%2); "
                          "turning Record off asks where to save them as a clip.")
                           .arg(QLocale(QLocale::English).toString(limit_))
                           .arg(megabytes(qint64(limit_) * FRAME_SIZE)));
}
