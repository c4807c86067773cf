// Moving the colour table between the editor and the camera. The transfer
// runs in the camera session's thread; Cancel (the button, Esc) stops it at
// the next block, where it ends cleanly.
#include "lumeyegui.h"

#include "cameratablestate.h"
#include "lutmodel.h"
#include "tabledocument.h"

namespace {
QByteArray tableOf(const LutModel& model)
{
    return QByteArray(reinterpret_cast<const char*>(model.lutData()), LUT_SIZE);
}
}  // namespace

// The table as it stands when the button is pressed is what is sent; it can
// be edited meanwhile.
void LumeyeGUI::writeLutClicked()
{
    if (link)
        session->writeLut(tableOf(tableModel()));
}

// A transfer stopped part-way ends cleanly and the link reports success,
// but only part of the table has moved: the window says so instead of
// claiming success. The table counts as the camera's only while it is still
// the one that was sent.
// A write that stopped part-way leaves the camera with part of each table:
// what it holds is unknown then.
void LumeyeGUI::lutWritten(const CameraOutcome& outcome, const QByteArray& sent)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("LUT Write Aborted"));
        cameraTable->forget();
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Writing LUT"));
        cameraTable->forget();
    } else {
        ui.status->setText(QStringLiteral("LUT Written Successfully"));
        table->flashed(sent);
        cameraTable->cameraHolds(sent);
        cameraTable->compareWith(tableModel().lutData());
    }
}

void LumeyeGUI::readLutClicked()
{
    if (link)
        session->readLut();
}

// The camera's table replaces the editor's table only when all of it came:
// a failed or aborted read leaves the user's unsaved edits as they were.
// The views are redrawn either way.
void LumeyeGUI::lutRead(const CameraOutcome& outcome, const QByteArray& readTable)
{
    if (outcome.cancelled) {
        ui.status->setText(QStringLiteral("LUT Read Aborted"));
    } else if (!outcome.ok) {
        if (!outcome.lost)
            ui.status->setText(QStringLiteral("Error Reading LUT"));
    } else {
        cameraTable->cameraHolds(readTable);
        table->takeCameraTable(readTable);
        ui.status->setText(QStringLiteral("LUT Read Successfully"));
    }
    ui.lutView->renderLut();
    updateLutImage();
}
