// The camera operation under way, shown beside the status line: what it
// is, how far it has come and a button that stops it (Esc does too). It
// appears once the operation has run for a moment, as a progress dialog
// would, so that quick ones do not flicker.
#include "lumeyegui.h"

#include <QShortcut>
#include <QTimer>

namespace {
const int SHOW_AFTER_MS = 100;

struct OperationLook {
    CameraSession::Operation operation;
    const char* label;
    const char* cancel;
};

using Op = CameraSession::Operation;
const OperationLook LOOKS[] = {
    {Op::Scanning, "Looking for serial ports...", "Cancel"},
    {Op::Connecting, "Connecting...", "Cancel"},
    {Op::Disconnecting, "Closing the port...", "Cancel"},
    {Op::CheckingCamera, "Checking Camera...", "Cancel"},
    {Op::Capturing, "Capturing Image...", "Cancel"},
    {Op::WritingLut, "Writing LUT...", "Abort Write"},
    {Op::ReadingLut, "Reading LUT...", "Abort Read"},
    {Op::FindingRegions, "Finding Regions...", "Cancel"},
    {Op::Gridding, "Gridding...", "Cancel"},
    {Op::FindingGvg, "Finding GVG...", "Cancel"},
    {Op::ResettingFactory, "Writing Camera Settings...", "Abort Write"},
    {Op::ReadingRegister, "Reading Register...", "Cancel"},
    {Op::WritingRegister, "Writing Register...", "Cancel"},
};

const OperationLook* lookOf(Op operation)
{
    for (const OperationLook& look : LOOKS)
        if (look.operation == operation)
            return &look;
    return nullptr;
}
}  // namespace

void LumeyeGUI::setUpOperationStrip()
{
    // The strip takes its own width beside the status line, which keeps the
    // rest (and its height: no operation changes the window's size).
    ui.operationStrip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    ui.horizontalLayout_statusline->setStretchFactor(ui.statusArea, 1);
    ui.horizontalLayout_statusline->setAlignment(ui.operationStrip, Qt::AlignTop);
    ui.operationStrip->hide();
    ui.operationCancel->setToolTip(tr("Stops the operation (Esc)."));
    operationDelay = new QTimer(this);
    operationDelay->setSingleShot(true);
    operationDelay->setInterval(SHOW_AFTER_MS);
    connect(operationDelay, &QTimer::timeout, this, [this] { ui.operationStrip->setVisible(lookOf(session->operation())); });
    connect(ui.operationCancel, &QPushButton::clicked, this, &LumeyeGUI::cancelOperation);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &LumeyeGUI::cancelOperation);
    connect(session, &CameraSession::progressChanged, this, [this](int percent) {
        ui.operationProgress->setRange(0, 100);
        ui.operationProgress->setValue(percent);
    });
}

// A new operation starts with a bar that only says it is busy, until the
// operation tells how far it is.
void LumeyeGUI::showOperation()
{
    const OperationLook* look = lookOf(session->operation());
    if (!look) {
        operationDelay->stop();
        ui.operationStrip->hide();
        return;
    }
    ui.operationLabel->setText(QString::fromLatin1(look->label));
    ui.operationCancel->setText(QString::fromLatin1(look->cancel));
    ui.operationProgress->setRange(0, 0);
    if (!ui.operationStrip->isVisible() && !operationDelay->isActive())
        operationDelay->start();
}

// Why the controls that start another camera operation are off.
QString LumeyeGUI::busyReason() const
{
    const OperationLook* look = lookOf(session->operation());
    if (!look)
        return QString();
    QString running = QString::fromLatin1(look->label);
    if (running.endsWith(QLatin1String("...")))
        running.chop(3);
    return tr("%1 is under way: wait for it, or stop it with %2 (Esc).").arg(running, QString::fromLatin1(look->cancel));
}

// Stops the user's operation; with none under way, the stream.
void LumeyeGUI::cancelOperation()
{
    if (session->operation() != CameraSession::Operation::None)
        session->cancel();
    else if (session->streaming())
        ui.pushButton_stream->setChecked(false);
}
