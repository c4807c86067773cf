// The clip the window has open: its frames, the one shown, and whether it
// is a recording that was never saved. The window shows the clip's frame
// (the camera images, the overlay, the 3-D view and the read-outs follow
// it); the slider under the overlay and the label beside it ("Frame 3 of
// 12") show where in the clip that is and move through it. The clip's
// frames are counted per table cell once, when it opens, so the coverage
// of each class over all its frames follows every edit at once.
#pragma once

#include "clipcounts.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLabel;
class QSlider;

class OpenClip : public QObject {
    Q_OBJECT
public:
    OpenClip(QSlider* slider, QLabel* label, QObject* parent = nullptr);

    bool isOpen() const { return count_ > 0; }
    int frameCount() const { return count_; }
    int shownIndex() const { return shown_; }  // from 0
    const QByteArray& frames() const { return frames_; }
    QByteArray frame(int index) const;
    // A recording never saved to a file.
    bool unsaved() const { return isOpen() && unsaved_; }
    // The file it came from or was last saved to; empty for a recording.
    QString fileName() const { return fileName_; }

    // Opens whole frames back to back (at least one) at the first frame.
    // recorded: the frames come from a recording, not yet in any file.
    void open(const QByteArray& frames, const QString& fileName, bool recorded);
    void close();
    // Shows frame index (from 0), kept inside the clip.
    void show(int index);
    void step(int frames);
    void showFirst() { show(0); }
    void showLast() { show(count_ - 1); }
    void markSaved(const QString& fileName);

    // Each class's lowest and median share over the clip's frames.
    ClipCounts::Spread spread(const unsigned char* lut) const { return counts_.spread(lut); }

signals:
    // Show this frame of the clip: on opening and whenever the shown frame
    // changes.
    void frameShown(const QByteArray& frame);
    void openChanged(bool open);

private:
    void showPlace();

    QSlider* slider_;
    QLabel* label_;
    QByteArray frames_;
    int count_ = 0;
    int shown_ = 0;
    bool unsaved_ = false;
    QString fileName_;
    ClipCounts counts_;
};
