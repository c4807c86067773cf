// Beside each class's coverage of the shown frame, while a clip is open:
// its lowest share over the clip's frames, as a small button that shows
// the frame where the class covers least, and its median share. The class
// group widens for them while they show and narrows again when the clip
// closes.
#pragma once

#include "clipcounts.h"

#include <QObject>

class QLabel;
class QToolButton;
class QWidget;

class ClipCoverage : public QObject {
    Q_OBJECT
public:
    // group: the class buttons' group, holding the coverage labels
    // (classCount0 .. classCount7) placed beside the buttons.
    explicit ClipCoverage(QWidget* group, QObject* parent = nullptr);

    // frames: the clip's number of frames, for the tooltips.
    void showSpread(const ClipCounts::Spread& spread, int frames);
    void hide();
    bool shown() const { return shown_; }

signals:
    // Show this frame of the clip (from 0): where the class is lowest.
    void frameWanted(int frame);

private:
    QWidget* group_;
    QToolButton* lowest_[ClipCounts::CLASS_COUNT];
    QLabel* median_[ClipCounts::CLASS_COUNT];
    int lowestFrame_[ClipCounts::CLASS_COUNT] = {};
    int groupWidth_ = 0;      // the group's minimum width without them
    int widthWithThem_ = 0;   // and with them
    bool shown_ = false;
};
