// Moving the colour table between the editor and the camera, with a
// progress dialog whose button can stop the transfer between blocks.
#include "lumeyegui.h"

#include "datalink.h"
#include "tablehistory.h"

#include <QProgressDialog>

#include <cstring>

namespace {
const int PROGRESS_SHOW_MS = 100;

// The dialog of a table transfer; the link advances it and polls its button.
void setUpTransferDialog(QProgressDialog& progress)
{
    progress.setMinimumDuration(PROGRESS_SHOW_MS);
    progress.setWindowModality(Qt::WindowModal);
}
}  // namespace

// A transfer stopped with the dialog's button ends cleanly and the link
// reports success, but only part of the table has moved: the window says so
// instead of claiming success. The flag still set after the link returned
// means the link saw it, since the link processes events only right before
// it checks the button.
void LumeyeGUI::writeLutClicked()
{
    if (!link)
        return;
    LinkBusy busy(this);
    QProgressDialog progress(QStringLiteral("Writing LUT..."), QStringLiteral("Abort Write"), 0, 100, this);
    setUpTransferDialog(progress);
    if (!link->writeLut(ui.lutView->lutData(), &progress)) {
        ui.status->setText(QStringLiteral("Error Writing LUT"));
    } else if (progress.wasCanceled()) {
        ui.status->setText(QStringLiteral("LUT Write Aborted"));
    } else {
        ui.status->setText(QStringLiteral("LUT Written Successfully"));
        tableMatchesCamera(false);
    }
    progress.setValue(100);
}

// The camera's table arrives in a buffer of its own and replaces the
// editor's table only when all of it came: a failed or aborted read leaves
// the user's unsaved edits as they were.
void LumeyeGUI::readLutClicked()
{
    if (!link)
        return;
    LinkBusy busy(this);
    QProgressDialog progress(QStringLiteral("Reading LUT..."), QStringLiteral("Abort Read"), 0, 100, this);
    setUpTransferDialog(progress);
    unsigned char table[LUT_SIZE];
    if (!link->readLut(table, &progress)) {
        ui.status->setText(QStringLiteral("Error Reading LUT"));
    } else if (progress.wasCanceled()) {
        ui.status->setText(QStringLiteral("LUT Read Aborted"));
    } else {
        std::memcpy(ui.lutView->lutData(), table, LUT_SIZE);
        ui.status->setText(QStringLiteral("LUT Read Successfully"));
        history->record(tr("Read LUT"));
        tableMatchesCamera(true);
    }
    ui.lutView->renderLut();
    updateLutImage();
    progress.setValue(100);
}
