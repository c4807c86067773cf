// Camera frames and pictures to and from files. "Save Image…" keeps the
// frame as the camera sent it (.raw), the clip open (.clip), or one of the
// three pictures as the window shows it, at the camera's 160 x 120 pixels
// (PNG); the file type chosen in the dialog decides which. "Load Image…"
// takes a raw frame as if the camera had just sent it, so a table can be
// built at a desk without a camera, or a clip of frames to step through.
#include "lumeyegui.h"

#include "framefile.h"
#include "lutmodel.h"
#include "openclip.h"

#include <QFileDialog>
#include <QFileInfo>

// The chosen file type's extension is added to a name without one; a
// typed extension that names another kind of file (.png, .raw, .clip)
// decides what is written: x.png under "Camera frame" gets the original
// picture, x.raw under a picture type the frame. With a clip open the clip
// is offered first; the frame is the one shown.
void LumeyeGUI::saveImageClicked()
{
    clip->settle();
    const QString clipType = tr("Camera clip (*.%1)").arg(QLatin1String(CLIP_SUFFIX));
    const QString raw = tr("Camera frame (*.raw)");
    const QString original = tr("Original image (*.png)");
    const QString overlay = tr("Overlay image (*.png)");
    const QString result = tr("Result image (*.png)");
    QStringList types{raw, original, overlay, result};
    if (clip->isOpen())
        types.prepend(clipType);
    QString chosen = types.first();
    const QString typed = QFileDialog::getSaveFileName(this, tr("Save Image"), lastFolder(IMAGE_SAVE_FOLDER),
                                                       types.join(";;"), &chosen);
    if (typed.isEmpty())
        return;
    const QString chosenSuffix = chosen == clipType ? QLatin1String(CLIP_SUFFIX)
                                 : chosen == raw    ? QStringLiteral("raw")
                                                    : QStringLiteral("png");
    const QString fileName = savingName(this, typed, chosenSuffix, tr("Save Image"));
    if (fileName.isEmpty())
        return;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String(CLIP_SUFFIX) && clip->isOpen())
        chosen = clipType;
    else if ((chosen == raw || chosen == clipType) && suffix == QLatin1String("png"))
        chosen = original;
    else if (chosen != raw && suffix == QLatin1String("raw"))
        chosen = raw;
    if (chosen == clipType) {
        writeClip(fileName);
        return;
    }

    QString why;
    bool saved = false;
    if (chosen == raw) {
        saved = writeFrameFile(fileName, tableModel().frameData(), false, &why);
    } else {
        const QLabel* view = chosen == result    ? ui.resultImage
                             : chosen == overlay ? static_cast<QLabel*>(ui.overlayImage)
                                                 : ui.originalImage;
        // The views hold their pictures at camera size; only painting zooms.
        const QImage picture = view->pixmap(Qt::ReturnByValue).toImage();
        if (chosen == result && picture.isNull()) {
            ui.status->setText(QStringLiteral("Error Saving Image: no result image yet"));
            return;
        }
        saved = writePngFile(fileName, picture, false, &why);
    }
    const QString name = QFileInfo(fileName).fileName();
    if (!saved) {
        ui.status->setText(QStringLiteral("Error Saving Image: ") + name + ' ' + why);
        return;
    }
    ui.status->setText(QStringLiteral("Image Saved Successfully: ") + name);
    if (QFileInfo(fileName).isFile())
        rememberFolder(IMAGE_SAVE_FOLDER, fileName);
}

// A frame file replaces the frame only when it is whole, a clip only when
// it is whole frames: any other size, or anything that is no regular file,
// is refused and the frame, the clip, the table and the pictures stay as
// they were. One frame is shown as if just captured (closing a clip open);
// several open as the clip.
void LumeyeGUI::loadImageClicked()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Load Image"), lastFolder(IMAGE_LOAD_FOLDER),
                                     tr("Camera frames and clips (*.raw *.%1);;All files (*)").arg(CLIP_SUFFIX));
    if (fileName.isEmpty())
        return;
    QString why;
    QByteArray frames;
    if (!readFramesFile(fileName, &frames, &why)) {
        ui.status->setText(QStringLiteral("Error Loading Image: ") + QFileInfo(fileName).fileName() + ' ' + why);
        return;
    }
    takeFrames(frames, fileName);
    rememberFolder(IMAGE_LOAD_FOLDER, fileName);
}
