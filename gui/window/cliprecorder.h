// Record: while it is on, every picture the stream delivers is kept, up to
// a bound (MAX_CLIP_FRAMES frames, 19.2 MB); the label under the overlay
// shows how many frames it holds and their memory. At the bound it stops
// taking pictures and says so; what becomes of the frames is the window's
// business.
#pragma once

#include "framefile.h"

#include <QByteArray>
#include <QObject>

class QLabel;

class ClipRecorder : public QObject {
    Q_OBJECT
public:
    explicit ClipRecorder(QLabel* state, QObject* parent = nullptr);

    // The most frames a recording keeps: MAX_CLIP_FRAMES, or fewer (for a
    // quick look at the bound).
    void setLimit(int frames);
    int limit() const { return limit_; }

    void start();
    // A picture of the stream, kept while recording. False once the
    // recording is full (the picture that fills it is kept); then it keeps
    // nothing more until it is started again.
    bool add(const QByteArray& frame);
    // Ends the recording and hands over its frames, back to back.
    QByteArray stop();

    bool recording() const { return recording_; }
    bool full() const { return frameCount() >= limit_; }
    int frameCount() const;

private:
    void showState();

    QLabel* state_;
    QByteArray frames_;
    int limit_ = MAX_CLIP_FRAMES;
    bool recording_ = false;
};
