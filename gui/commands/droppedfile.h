// A file dropped on the window: a colour table (.lut), a camera frame
// (.raw) or a clip of frames (.clip, or a .raw of several frames), read
// whole and checked as Load LUT and Load Image check theirs, before
// anything in the window changes. A one-frame clip is a frame. Everything else is refused with
// a text for the status line that names the file and says why.
#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

struct DroppedFile {
    enum Kind { Refused, Table, Frame, Clip };
    Kind kind = Refused;
    QString fileName;  // the local file, when the drop named one
    QByteArray bytes;  // the table's 4,096 bytes, the frame's 19,200 or the clip's frames
    QString refusal;   // why it was refused, for the status line
};

// Whether a drag carries something this window might take: files. What
// they are is told only on the drop, with its reason when refused.
bool offersFiles(const QMimeData* data);

// One local file per drop: several files, a link that is not a local file
// or a drop without a file are refused.
DroppedFile readDroppedFile(const QMimeData* data);
