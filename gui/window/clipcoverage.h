// Beside each class's coverage of the shown frame, while a clip is open:
// its lowest and its median share over the clip's frames, in percent as
// the share before them ("7.3 %  min 2.1, med 6.0"), the lowest a link
// that shows the frame where the class covers least. The coverage of the
// frame then gives only its share (the window leaves its cells to the
// tooltip), so the class group widens little; it narrows again when the
// clip closes.
#pragma once

#include "clipcounts.h"

#include <QObject>

class QLabel;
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
    QLabel* count_[ClipCounts::CLASS_COUNT];  // the coverage of the frame shown
    QLabel* spread_[ClipCounts::CLASS_COUNT];  // "min 2.1, med 6.0", min a link
    int lowestFrame_[ClipCounts::CLASS_COUNT] = {};
    int groupWidth_ = 0;      // the group's minimum width without them
    int widthWithThem_ = 0;   // and with them
    int countWidth_ = 0;      // the coverage labels' width without them
    int shareWidth_ = 0;      // and with them
    bool shown_ = false;
};
