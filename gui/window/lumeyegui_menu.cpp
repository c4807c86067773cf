// The menu bar and what comes with it: every entry does what its button
// does (choosing it clicks the button, and it is on, off or checked as the
// button is), Undo and Redo follow the table's history, the number keys
// choose the class, File › Recent lists the last tables loaded or saved,
// and a table or frame file dropped on the window is taken in.
#include "lumeyegui.h"

#include "buttonaction.h"
#include "classkeys.h"
#include "cliprecorder.h"
#include "droppedfile.h"
#include "recenttables.h"
#include "tabledocument.h"
#include "tablehistory.h"
#include "windowmenubar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <cstring>

namespace {
// The settings group of File › Recent.
const char RECENT_TABLES_GROUP[] = "recentTables";
}  // namespace

void LumeyeGUI::setUpMenu()
{
    menuBar = new WindowMenuBar(this);
    layout()->setMenuBar(menuBar);
    const WindowMenuBar::Commands& c = menuBar->commands;
    mirrorButton(c.loadLut, ui.pushButton_load);
    mirrorButton(c.saveLut, ui.pushButton_save);
    mirrorButton(c.loadImage, ui.pushButton_loadImage);
    mirrorButton(c.saveImage, ui.pushButton_saveImage);
    mirrorButton(c.eraseColor, ui.pushButton_erase);
    mirrorButton(c.eraseLut, ui.eraseLut);
    mirrorButton(c.connect, ui.pushButton_connect);
    mirrorButton(c.sampleImage, ui.pushButton_sample);
    mirrorButton(c.stream, ui.pushButton_stream);
    mirrorButton(c.flashLut, ui.WriteLUT);
    mirrorButton(c.readLut, ui.readLUT);
    mirrorButton(c.loadCameraSettings, ui.loadCameraSettings);
    mirrorButton(c.saveCameraSettings, ui.saveCameraSettings);
    mirrorButton(c.lockColours, ui.lockColours);
    connect(c.saveLutAs, &QAction::triggered, this, &LumeyeGUI::saveLutAsClicked);
    // Closing asks about unsaved changes as the window's close button does.
    connect(c.quit, &QAction::triggered, this, &QWidget::close);
    menuBar->followUndoStack(history->stack());

    auto* classKeys = new ClassKeys(this);
    connect(classKeys, &ClassKeys::classChosen, this, [this](int colorClass) {
        if (QAbstractButton* button = ui.buttonGroup->button(colorClass))
            button->click();
    });

    recent = new RecentTables(QString::fromLatin1(RECENT_TABLES_GROUP), this);
    recent->showIn(menuBar->recentTables);
    connect(recent, &RecentTables::tableChosen, table, &TableDocument::loadFile);
    connect(recent, &RecentTables::message, ui.status, &QLabel::setText);
    connect(table, &TableDocument::fileUsed, recent, &RecentTables::add);

    setAcceptDrops(true);
}

void LumeyeGUI::saveLutAsClicked()
{
    table->saveAs();
}

// A dropped file is only ever read, so the window takes files as a copy,
// whatever the source proposes: a file manager told "moved" could delete
// the user's file. A drag that cannot be a copy is not taken at all.
namespace {
bool takeAsCopy(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}
}  // namespace

void LumeyeGUI::dragEnterEvent(QDragEnterEvent* event)
{
    if (offersFiles(event->mimeData()))
        takeAsCopy(event);
    else
        event->ignore();
}

void LumeyeGUI::dragMoveEvent(QDragMoveEvent* event)
{
    if (offersFiles(event->mimeData()))
        takeAsCopy(event);
    else
        event->ignore();
}

// A table as Load LUT takes one (one undo step, then File › Recent), a
// frame or a clip as Load Image takes one (not while Record is on);
// anything else changes nothing, the status line says why and the drop is
// ignored.
void LumeyeGUI::dropEvent(QDropEvent* event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    DroppedFile dropped = readDroppedFile(event->mimeData());
    if ((dropped.kind == DroppedFile::Frame || dropped.kind == DroppedFile::Clip) && recorder->recording()) {
        dropped.kind = DroppedFile::Refused;
        dropped.refusal = QStringLiteral("Drop refused: Record is on; turn it off before opening a frame or a clip");
    }
    switch (dropped.kind) {
    case DroppedFile::Table:
        table->takeFileTable(dropped.fileName, reinterpret_cast<const unsigned char*>(dropped.bytes.constData()));
        break;
    case DroppedFile::Frame:
    case DroppedFile::Clip:
        takeFrames(dropped.bytes, dropped.fileName);
        break;
    case DroppedFile::Refused:
        ui.status->setText(dropped.refusal);
        event->ignore();
        return;
    }
    takeAsCopy(event);
}
