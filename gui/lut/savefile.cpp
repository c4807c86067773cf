#include "savefile.h"

#include <QSaveFile>

bool saveFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The explicit flush matters: a short write shows only there, and
    // commit() would still move the cut file into place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
