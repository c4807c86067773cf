// The camera picture the window shows, held still under the mouse. From a
// press to the release over a camera image the picture under the press
// stays, so that a drag or a click applies to what the user saw; pictures
// that arrive meanwhile are kept, the latest replacing the one before, and
// the latest shows once the button is up. The stream goes on all the while.
//
// It also knows where the picture shown came from and when, so that a
// result drawn over it can say how old the picture is.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <initializer_list>

class QWidget;

class ShownPicture : public QObject {
    Q_OBJECT
public:
    // views: the camera images whose presses hold the picture.
    ShownPicture(std::initializer_list<QWidget*> views, QObject* parent = nullptr);

    // A picture from the camera, taken now: shown at once (show), or kept
    // until the mouse lets go.
    void fromCamera(const QByteArray& frame);
    // The window shows a frame from a file; a camera picture kept for the
    // release is dropped, the file's frame being the newer.
    void fromFile();
    // A press over a camera image is under way.
    bool holding() const { return held_; }

    // How the picture shown relates to results that came just now:
    // "picture taken 42 s before these results", or that there is no
    // camera picture.
    QString ageBeforeResults() const;

signals:
    // Show this frame (the window copies it into the LUT view and redraws).
    void show(const QByteArray& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Origin { None, Camera, File };

    void hold();
    // The button is up: the latest picture, if one came, shows.
    void release(quint64 press);

    bool held_ = false;
    quint64 presses_ = 0;  // a release counts only for the press it ends
    QByteArray waiting_;   // the latest picture that came while held
    qint64 waitingTakenMs_ = 0;
    Origin origin_ = Origin::None;
    qint64 takenMs_ = 0;  // when the picture shown came, on clock_
    QElapsedTimer clock_;
};
