// Camera frames and pictures to and from files. "Save Image…" keeps the
// frame as the camera sent it (.raw), or one of the three pictures as the
// window shows it, at the camera's 160 x 120 pixels (PNG); the file type
// chosen in the dialog decides which. "Load Image…" takes a raw frame as if
// the camera had just sent it, so a table can be built at a desk without a
// camera.
#include "lumeyegui.h"

#include "framefile.h"

#include <QFileDialog>

void LumeyeGUI::saveImageClicked()
{
    const QString raw = tr("Camera frame (*.raw)");
    const QString original = tr("Original image (*.png)");
    const QString overlay = tr("Overlay image (*.png)");
    const QString result = tr("Result image (*.png)");
    QString chosen = raw;
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Image"), lastFolder(IMAGE_SAVE_FOLDER),
                                                          QStringList{raw, original, overlay, result}.join(";;"),
                                                          &chosen);
    bool saved = false;
    if (chosen == raw) {
        saved = writeFrameFile(fileName, ui.lutView->frameData());
    } else {
        const QLabel* view = chosen == result    ? ui.resultImage
                             : chosen == overlay ? static_cast<QLabel*>(ui.overlayImage)
                                                 : ui.originalImage;
        // The views hold their pictures at camera size; only painting zooms.
        const QImage picture = view->pixmap(Qt::ReturnByValue).toImage();
        if (chosen == result && picture.isNull() && !fileName.isEmpty()) {
            ui.status->setText(QStringLiteral("Error Saving Image: no result image yet"));
            return;
        }
        saved = writePngFile(fileName, picture);
    }
    if (saved) {
        ui.status->setText(QStringLiteral("Image Saved Successfully"));
        rememberFolder(IMAGE_SAVE_FOLDER, fileName);
    } else {
        ui.status->setText(QStringLiteral("Error Saving Image"));
    }
}

// A frame file replaces the frame only when it is whole: any other size is
// refused and the frame, the table and the pictures stay as they were.
void LumeyeGUI::loadImageClicked()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Load Image"), lastFolder(IMAGE_LOAD_FOLDER),
                                                          tr("Camera frames (*.raw);;All files (*)"));
    switch (readFrameFile(fileName, ui.lutView->frameData())) {
    case FRAME_FILE_OK:
        displayFrame();
        ui.status->setText(QStringLiteral("Image Loaded Successfully"));
        rememberFolder(IMAGE_LOAD_FOLDER, fileName);
        break;
    case FRAME_FILE_WRONG_SIZE:
        ui.status->setText(QStringLiteral("Error Loading Image: not a 19200-byte camera frame"));
        break;
    default:
        ui.status->setText(QStringLiteral("Error Loading Image"));
        break;
    }
}
