#include "clipcoverage.h"

#include "readout.h"

#include <QLabel>

#include <algorithm>

namespace {
const int GAP = 3;
const int ROW_HEIGHT = 17;

// A share as a number of percent without the sign ("88.0", "< 0.1"): the
// share of the frame shown stands just before it with its "%".
QString bare(double share, int pixels)
{
    QString text = shareText(share, pixels);
    text.chop(2);
    return text;
}

// "min 88.0, med 95.3", the lowest as a link to its frame.
QString spreadText(const QString& lowest, const QString& median, bool linked)
{
    const QString min = ClipCoverage::tr("min %1").arg(lowest);
    return (linked ? QStringLiteral("<a href=\"frame\">%1</a>").arg(min.toHtmlEscaped()) : min) +
           QStringLiteral(", ") + ClipCoverage::tr("med %1").arg(median).toHtmlEscaped();
}
}  // namespace

ClipCoverage::ClipCoverage(QWidget* group, QObject* parent) : QObject(parent), group_(group)
{
    groupWidth_ = group_->minimumWidth();
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        count_[k] = group_->findChild<QLabel*>(QStringLiteral("classCount%1").arg(k));
        spread_[k] = new QLabel(group_);
        spread_[k]->setObjectName(QStringLiteral("classClip%1").arg(k));
        spread_[k]->setTextFormat(Qt::RichText);
        spread_[k]->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // A little smaller than the share of the frame shown, which it
        // follows: the group has little room to spare beside the 3-D view.
        QFont font = spread_[k]->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        spread_[k]->setFont(font);
        connect(spread_[k], &QLabel::linkActivated, this, [this, k] { emit frameWanted(lowestFrame_[k]); });
        spread_[k]->hide();
    }
    // With a clip open the coverage beside each button is only the share of
    // the frame (the cells go to its tooltip); the clip's shares follow, as
    // wide as their widest text, each row level with its button.
    const QStringList shares{shareText(1.0, 1), shareText(0, 1), shareText(0.888, 1)};
    shareWidth_ = 4;
    int spreadWidth = 0;
    for (const QString& share : shares) {
        QString number = share;
        number.chop(2);
        if (count_[0])
            shareWidth_ = std::max(shareWidth_, count_[0]->fontMetrics().horizontalAdvance(share) + 2);
        for (const QString& other : shares) {
            QString second = other;
            second.chop(2);
            spreadWidth = std::max(spreadWidth, spread_[0]->fontMetrics().horizontalAdvance(
                                                    spreadText(number, second, false)) + 2);
        }
    }
    int right = 0;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        const int countLeft = count_[k] ? count_[k]->x() : 0;
        const int top = count_[k] ? count_[k]->y() : 10 + 20 * k;
        spread_[k]->setGeometry(countLeft + shareWidth_ + GAP, top, spreadWidth, ROW_HEIGHT);
        right = std::max(right, spread_[k]->geometry().right() + 1);
    }
    widthWithThem_ = right + GAP;
}

void ClipCoverage::showSpread(const ClipCounts::Spread& spread, int frames)
{
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        const ClipCounts::ClassSpread& one = spread[size_t(k)];
        lowestFrame_[k] = one.lowestFrame;
        spread_[k]->setText(spreadText(bare(one.lowest, one.lowestPixels), bare(one.median, one.median > 0 ? 1 : 0), true));
        spread_[k]->setToolTip(tr("Over the clip's %1 frames %2 covers at least %3 of the picture (in frame %4: "
                                  "click \"min\" to show it), half of the frames %5 or more.")
                                   .arg(frames)
                                   .arg(defaultClassName(k))
                                   .arg(shareText(one.lowest, one.lowestPixels))
                                   .arg(one.lowestFrame + 1)
                                   .arg(shareText(one.median, one.median > 0 ? 1 : 0)));
    }
    if (shown_)
        return;
    shown_ = true;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        if (count_[k]) {
            countWidth_ = count_[k]->width();
            count_[k]->resize(shareWidth_, count_[k]->height());
        }
        spread_[k]->show();
    }
    group_->setMinimumWidth(std::max(groupWidth_, widthWithThem_));
}

void ClipCoverage::hide()
{
    if (!shown_)
        return;
    shown_ = false;
    for (int k = 0; k < ClipCounts::CLASS_COUNT; ++k) {
        if (count_[k])
            count_[k]->resize(countWidth_, count_[k]->height());
        spread_[k]->hide();
    }
    group_->setMinimumWidth(groupWidth_);
}
