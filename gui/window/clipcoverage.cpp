#include "clipcoverage.h"

#include "readout.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {
const int GAP = 6;
const int ROW_HEIGHT = 17;

QString percent(double share, int pixels)
{
    const double value = 100 * share;
    return pixels > 0 && value < 0.05 ? QStringLiteral("< 0.1 %") : QString::number(value, 'f', 1) + QStringLiteral(" %");
}

QString lowestText(double share, int pixels)
{
    return ClipCoverage::tr("lowest %1").arg(percent(share, pixels));
}

QString medianText(double share)
{
    return ClipCoverage::tr("median %1").arg(percent(share, share > 0 ? 1 : 0));
}
}  // namespace

ClipCoverage::ClipCoverage(QWidget* group, QObject* parent) : QObject(parent), group_(group)
{
    groupWidth_ = group_->minimumWidth();
    int right = 0;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        lowest_[k] = new QToolButton(group_);
        lowest_[k]->setObjectName(QStringLiteral("classLowest%1").arg(k));
        lowest_[k]->setAutoRaise(true);
        lowest_[k]->setFocusPolicy(Qt::NoFocus);  // the class keys and the clip keys stay the window's
        lowest_[k]->setText(lowestText(1.0, 1));
        median_[k] = new QLabel(group_);
        median_[k]->setObjectName(QStringLiteral("classMedian%1").arg(k));
        connect(lowest_[k], &QToolButton::clicked, this, [this, k] { emit frameWanted(lowestFrame_[k]); });
    }
    // Placed after the widest coverage text, each row level with its class
    // button; wide enough for the widest shares.
    const QLabel* count0 = group_->findChild<QLabel*>(QStringLiteral("classCount0"));
    const int left = count0 ? count0->geometry().right() + 1 + GAP : group_->width();
    const int buttonWidth = lowest_[0]->sizeHint().width();
    const int buttonHeight = std::max(ROW_HEIGHT + 2, lowest_[0]->sizeHint().height());
    const int medianWidth = median_[0]->fontMetrics().horizontalAdvance(medianText(1.0)) + 4;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        const QLabel* count = group_->findChild<QLabel*>(QStringLiteral("classCount%1").arg(k));
        const int top = count ? count->y() : 10 + 20 * k;
        lowest_[k]->setGeometry(left, top + (ROW_HEIGHT - buttonHeight) / 2, buttonWidth, buttonHeight);
        median_[k]->setGeometry(left + buttonWidth + GAP, top, medianWidth, ROW_HEIGHT);
        right = std::max(right, median_[k]->geometry().right() + 1);
        lowest_[k]->hide();
        median_[k]->hide();
    }
    widthWithThem_ = std::max(groupWidth_, right + GAP);
}

void ClipCoverage::showSpread(const ClipCounts::Spread& spread, int frames)
{
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        const ClipCounts::ClassSpread& one = spread[size_t(k)];
        lowestFrame_[k] = one.lowestFrame;
        lowest_[k]->setText(lowestText(one.lowest, one.lowestPixels));
        lowest_[k]->setToolTip(tr("%1 covers least of the clip's %2 frames in frame %3 (%4): click to show that "
                                  "frame.")
                                   .arg(defaultClassName(k))
                                   .arg(frames)
                                   .arg(one.lowestFrame + 1)
                                   .arg(percent(one.lowest, one.lowestPixels)));
        median_[k]->setText(medianText(one.median));
        median_[k]->setToolTip(tr("The median share of the picture that %1 covers over the clip's %2 frames.")
                                   .arg(defaultClassName(k))
                                   .arg(frames));
    }
    if (shown_)
        return;
    shown_ = true;
    group_->setMinimumWidth(widthWithThem_);
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        lowest_[k]->show();
        median_[k]->show();
    }
}

void ClipCoverage::hide()
{
    if (!shown_)
        return;
    shown_ = false;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        lowest_[k]->hide();
        median_[k]->hide();
    }
    group_->setMinimumWidth(groupWidth_);
}
