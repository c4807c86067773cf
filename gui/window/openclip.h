// The clip the window has open: its frames, the one shown, and whether it
// is a recording that was never saved. The window shows the clip's frame
// (the camera images, the overlay, the 3-D view and the read-outs follow
// it); the slider under the overlay and the label beside it ("Frame 3 of
// 12") show where in the clip that is and move through it. The clip's
// frames are counted per table cell once, when it opens, on a thread of
// their own (a long clip takes tens of milliseconds), and the clip shows
// only once counted; so the coverage of each class over all its frames
// follows every edit at once. That coverage is worked out once per table:
// stepping through the clip reuses it.
#pragma once

#include "camera_types.h"
#include "clipcounts.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QSlider;

class OpenClip : public QObject {
    Q_OBJECT
public:
    OpenClip(QSlider* slider, QLabel* label, QObject* parent = nullptr);
    // Waits for a count under way.
    ~OpenClip() override;

    // Open and shown: counted.
    bool isOpen() const { return count_ > 0; }
    // Frames given to open() and still being counted: not shown yet.
    bool opening() const { return bool(pending_); }
    int frameCount() const { return count_; }
    int shownIndex() const { return shown_; }  // from 0
    const QByteArray& frames() const { return frames_; }
    QByteArray frame(int index) const;
    // A recording never saved to a file.
    bool unsaved() const { return isOpen() && unsaved_; }
    // The file it came from or was last saved to; empty for a recording.
    QString fileName() const { return fileName_; }

    // Opens whole frames back to back (at least one) at the first frame, in
    // place of the clip open: once they are counted (on the counting
    // thread) the clip shows, then `shown` runs. recorded: the frames come
    // from a recording, not yet in any file.
    void open(const QByteArray& frames, const QString& fileName, bool recorded,
              const std::function<void()>& shown = {});
    // Finishes an opening under way now, counting on this thread if need
    // be: for whatever must know the clip for certain (closing it, saving
    // it), so that no frames given to open() are ever passed over.
    void settle();
    // Closes the clip open, and drops an opening under way.
    void close();
    // Shows frame index (from 0), kept inside the clip.
    void show(int index);
    void step(int frames);
    void showFirst() { show(0); }
    void showLast() { show(count_ - 1); }
    void markSaved(const QString& fileName);

    // Each class's lowest and median share over the clip's frames, worked
    // out again only when the table differs from the last one asked for.
    ClipCounts::Spread spread(const unsigned char* lut) const;

signals:
    // Show this frame of the clip: on opening and whenever the shown frame
    // changes.
    void frameShown(const QByteArray& frame);
    void openChanged(bool open);

private:
    // Frames given to open(), being counted.
    struct Opening {
        quint64 number = 0;
        QByteArray frames;
        QString fileName;
        bool recorded = false;
        std::function<void()> shown;
    };
    void counted(quint64 number, const std::shared_ptr<ClipCounts>& counts);
    void showCounted(Opening opening, ClipCounts counts);
    void showPlace();

    QSlider* slider_;
    QLabel* label_;
    QByteArray frames_;
    int count_ = 0;
    int shown_ = 0;
    bool unsaved_ = false;
    QString fileName_;
    ClipCounts counts_;
    std::unique_ptr<Opening> pending_;
    quint64 openings_ = 0;
    QThread countingThread_;
    QObject* counter_;  // lives in countingThread_
    // The spread last worked out and the table it was for.
    mutable ClipCounts::Spread spread_{};
    mutable std::array<unsigned char, LUT_SIZE> spreadTable_{};
    mutable bool spreadKnown_ = false;
};
