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

// The texts of Load LUT and Load Image, so a refused drop reads as the
// same refusal through the dialog would.
DroppedFile readTable(const QString& fileName)
{
    DroppedFile drop;
    drop.fileName = fileName;
    drop.bytes.resize(LUT_SIZE);
    QString why;
    if (!readLutFile(fileName, reinterpret_cast<unsigned char*>(drop.bytes.data()), &why))
        return refused(QStringLiteral("Error Loading LUT: ") + QFileInfo(fileName).fileName() + ' ' + why, fileName);
    drop.kind = DroppedFile::Table;
    return drop;
}

DroppedFile readFrame(const QString& fileName)
{
    DroppedFile drop;
    drop.fileName = fileName;
    drop.bytes.resize(FRAME_SIZE);
    QString why;
    if (!readFrameFile(fileName, reinterpret_cast<unsigned char*>(drop.bytes.data()), &why))
        return refused(QStringLiteral("Error Loading Image: ") + QFileInfo(fileName).fileName() + ' ' + why, fileName);
    drop.kind = DroppedFile::Frame;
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
        return readTable(fileName);
    if (suffix == QLatin1String("raw"))
        return readFrame(fileName);
    return refused(QStringLiteral("Drop refused: %1 is neither a table (.lut) nor a camera frame (.raw)")
                       .arg(QFileInfo(fileName).fileName()),
                   fileName);
}
