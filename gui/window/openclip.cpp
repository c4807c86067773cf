#include "openclip.h"

#include "camera_types.h"
#include "framefile.h"

#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cstring>

OpenClip::OpenClip(QSlider* slider, QLabel* label, QObject* parent)
    : QObject(parent), slider_(slider), label_(label), counter_(new QObject)
{
    countingThread_.setObjectName(QStringLiteral("clip counting"));
    counter_->moveToThread(&countingThread_);
    slider_->setRange(0, 0);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    // Room for the longest place, so that stepping never moves the slider.
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(
        tr("Frame %1 of %2").arg(MAX_CLIP_FRAMES).arg(MAX_CLIP_FRAMES)));
    slider_->setMinimumWidth(60);
    slider_->hide();
    label_->hide();
    connect(slider_, &QSlider::valueChanged, this, &OpenClip::show);
}

OpenClip::~OpenClip()
{
    // A count under way ends first: its result is posted to this object.
    countingThread_.quit();
    countingThread_.wait();
    delete counter_;  // its thread has ended
}

QByteArray OpenClip::frame(int index) const
{
    if (index < 0 || index >= count_)
        return QByteArray();
    return frames_.mid(index * FRAME_SIZE, FRAME_SIZE);
}

void OpenClip::open(const QByteArray& frames, const QString& fileName, bool recorded,
                    const std::function<void()>& shown)
{
    close();
    pending_.reset(new Opening);
    pending_->number = ++openings_;
    pending_->frames = frames.left(frames.size() / FRAME_SIZE * FRAME_SIZE);
    pending_->fileName = fileName;
    pending_->recorded = recorded;
    pending_->shown = shown;
    if (!countingThread_.isRunning())
        countingThread_.start(QThread::LowPriority);
    const quint64 number = pending_->number;
    const QByteArray toCount = pending_->frames;
    QMetaObject::invokeMethod(counter_, [this, number, toCount] {
        // Shared, so that a result never delivered (this object gone) is
        // freed with the call that would have delivered it.
        const auto counts = std::make_shared<ClipCounts>();
        counts->setFrames(toCount);
        QMetaObject::invokeMethod(this, [this, number, counts] { counted(number, counts); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// Back from the counting thread; an opening closed or replaced meanwhile
// is passed over.
void OpenClip::counted(quint64 number, const std::shared_ptr<ClipCounts>& counts)
{
    if (!pending_ || pending_->number != number)
        return;
    Opening opening = std::move(*pending_);
    pending_.reset();
    showCounted(std::move(opening), std::move(*counts));
}

void OpenClip::settle()
{
    if (!pending_)
        return;
    Opening opening = std::move(*pending_);
    pending_.reset();
    ClipCounts counts;
    counts.setFrames(opening.frames);
    showCounted(std::move(opening), std::move(counts));
}

void OpenClip::showCounted(Opening opening, ClipCounts counts)
{
    frames_ = opening.frames;
    count_ = frames_.size() / FRAME_SIZE;
    shown_ = 0;
    unsaved_ = opening.recorded;
    fileName_ = opening.fileName;
    counts_ = std::move(counts);
    spreadKnown_ = false;
    {
        const QSignalBlocker quiet(slider_);
        slider_->setRange(0, std::max(0, count_ - 1));
        slider_->setValue(0);
    }
    slider_->setVisible(isOpen());
    label_->setVisible(isOpen());
    showPlace();
    emit openChanged(isOpen());
    if (isOpen())
        emit frameShown(frame(0));
    if (opening.shown)
        opening.shown();
}

void OpenClip::close()
{
    pending_.reset();
    if (!isOpen())
        return;
    frames_.clear();
    count_ = 0;
    shown_ = 0;
    unsaved_ = false;
    fileName_.clear();
    counts_.clear();
    spreadKnown_ = false;
    {
        const QSignalBlocker quiet(slider_);
        slider_->setRange(0, 0);
    }
    slider_->hide();
    label_->hide();
    emit openChanged(false);
}

void OpenClip::show(int index)
{
    if (!isOpen())
        return;
    index = std::max(0, std::min(index, count_ - 1));
    if (slider_->value() != index) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(index);
    }
    if (index == shown_)
        return;
    shown_ = index;
    showPlace();
    emit frameShown(frame(index));
}

ClipCounts::Spread OpenClip::spread(const unsigned char* lut) const
{
    if (!spreadKnown_ || std::memcmp(spreadTable_.data(), lut, LUT_SIZE) != 0) {
        spread_ = counts_.spread(lut);
        std::memcpy(spreadTable_.data(), lut, LUT_SIZE);
        spreadKnown_ = true;
    }
    return spread_;
}

void OpenClip::step(int frames)
{
    show(shown_ + frames);
}

void OpenClip::markSaved(const QString& fileName)
{
    unsaved_ = false;
    fileName_ = fileName;
    showPlace();
}

// "Frame 3 of 12"; the tooltip says where the clip comes from.
void OpenClip::showPlace()
{
    if (!isOpen()) {
        label_->clear();
        return;
    }
    label_->setText(tr("Frame %1 of %2").arg(shown_ + 1).arg(count_));
    const QString origin = unsaved_ ? tr("Recorded, not saved yet: Save Image… saves it as a clip.")
                                    : tr("From %1.").arg(QFileInfo(fileName_).fileName());
    const QString tip = tr("The frame of the clip shown, and how many it has. %1\n"
                           "Left and Right (or Page Up and Page Down) step through the frames, Home and End "
                           "go to the first and the last.")
                            .arg(origin);
    label_->setToolTip(tip);
    slider_->setToolTip(tip);
}
