#include "openclip.h"

#include "camera_types.h"
#include "framefile.h"

#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

OpenClip::OpenClip(QSlider* slider, QLabel* label, QObject* parent) : QObject(parent), slider_(slider), label_(label)
{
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

QByteArray OpenClip::frame(int index) const
{
    if (index < 0 || index >= count_)
        return QByteArray();
    return frames_.mid(index * FRAME_SIZE, FRAME_SIZE);
}

void OpenClip::open(const QByteArray& frames, const QString& fileName, bool recorded)
{
    frames_ = frames.left(frames.size() / FRAME_SIZE * FRAME_SIZE);
    count_ = frames_.size() / FRAME_SIZE;
    shown_ = 0;
    unsaved_ = recorded;
    fileName_ = fileName;
    counts_.setFrames(frames_);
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
}

void OpenClip::close()
{
    if (!isOpen())
        return;
    frames_.clear();
    count_ = 0;
    shown_ = 0;
    unsaved_ = false;
    fileName_.clear();
    counts_.clear();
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
