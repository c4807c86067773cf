#include "droppedfile.h"

#include "camera_types.h"
#include "framefile.h"
#include "lutfile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

bool offersFiles(const QMimeData* data)
{
    return data && data->hasUrls();
}

namespace {
DroppedFile refused(const QString& why, const QString& fileName = QString())
{
    DroppedFile drop;
    drop.fileName = fileName;
    drop.refusal = why;
    return drop;
}

using FileReader = bool (*)(const QString& fileName, unsigned char* into, QString* why);

// With the texts of Load LUT and Load Image, so a refused drop reads as the
// same refusal through the dialog would.
DroppedFile readWhole(const QString& fileName, DroppedFile::Kind kind, int size, FileReader read,
                      const QString& failure)
{
    DroppedFile drop;
    drop.fileName = fileName;
    drop.bytes.resize(size);
    QString why;
    if (!read(fileName, reinterpret_cast<unsigned char*>(drop.bytes.data()), &why))
        return refused(failure + QFileInfo(fileName).fileName() + ' ' + why, fileName);
    drop.kind = kind;
    return drop;
}
// A frame or a clip, told apart by the number of frames, with the texts of
// Load Image.
DroppedFile readFrames(const QString& fileName)
{
    DroppedFile drop;
    drop.fileName = fileName;
    QString why;
    if (!readFramesFile(fileName, &drop.bytes, &why))
        return refused(QStringLiteral("Error Loading Image: ") + QFileInfo(fileName).fileName() + ' ' + why, fileName);
    drop.kind = drop.bytes.size() == FRAME_SIZE ? DroppedFile::Frame : DroppedFile::Clip;
    return drop;
}
}  // namespace

DroppedFile readDroppedFile(const QMimeData* data)
{
    const QList<QUrl> urls = offersFiles(data) ? data->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return refused(QStringLiteral("Drop refused: it holds no file"));
    if (urls.size() > 1)
        return refused(QStringLiteral("Drop refused: %1 files at once; drop one table (.lut) or one camera frame "
                                      "(.raw)")
                           .arg(urls.size()));
    const QUrl& url = urls.first();
    if (!url.isLocalFile())
        return refused(QStringLiteral("Drop refused: %1 is no local file").arg(url.toDisplayString()));
    const QString fileName = url.toLocalFile();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("lut"))
        return readWhole(fileName, DroppedFile::Table, LUT_SIZE, readLutFile, QStringLiteral("Error Loading LUT: "));
    if (suffix == QLatin1String("raw") || suffix == QLatin1String(CLIP_SUFFIX))
        return readFrames(fileName);
    return refused(QStringLiteral("Drop refused: %1 is neither a table (.lut) nor a camera frame (.raw) or clip (.clip)")
                       .arg(QFileInfo(fileName).fileName()),
                   fileName);
}
