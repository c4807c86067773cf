// The camera operation under way, shown beside the status line: what it
// is, how far it has come and a button that stops it (Esc does too). It
// appears once the operation has run for a moment, as a progress dialog
// would, so that quick ones do not flicker. Meanwhile the controls that
// would start another operation are off, and say why.
#include "windowchrome.h"

#include "camerasession.h"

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
    {Op::LockingColours, "Locking Colours...", "Cancel"},
    {Op::ReadingSettings, "Reading Camera Settings...", "Cancel"},
    {Op::LoadingSettings, "Writing Camera Settings...", "Abort Write"},
};

const OperationLook* lookOf(Op operation)
{
    for (const OperationLook& look : LOOKS)
        if (look.operation == operation)
            return &look;
    return nullptr;
}
}  // namespace

void WindowChrome::setUpOperationStrip()
{
    // The strip takes its own width beside the status line, which keeps the
    // rest (and its height: no operation changes the window's size).
    ui.operationStrip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    ui.horizontalLayout_statusline->setStretchFactor(ui.statusArea, 1);
    ui.horizontalLayout_statusline->setAlignment(ui.operationStrip, Qt::AlignTop);
    ui.operationStrip->hide();
    ui.operationCancel->setToolTip(tr("Stops the operation (Esc)."));
    operationDelay_ = new QTimer(this);
    operationDelay_->setSingleShot(true);
    operationDelay_->setInterval(SHOW_AFTER_MS);
    connect(operationDelay_, &QTimer::timeout, this, [this] { ui.operationStrip->setVisible(lookOf(session_->operation())); });
    connect(ui.operationCancel, &QPushButton::clicked, this, &WindowChrome::cancelOperation);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
    connect(escape, &QShortcut::activated, this, &WindowChrome::cancelOperation);
    connect(session_, &CameraSession::operationChanged, this, [this] {
        if (session_->operation() == CameraSession::Operation::None)
            gate_.open();
        else
            gate_.close();
        showOperation();
        updateControlHints();
    });
    connect(session_, &CameraSession::progressChanged, this, [this](int percent) {
        ui.operationProgress->setRange(0, 100);
        ui.operationProgress->setValue(percent);
    });
}

// A new operation starts with a bar that only says it is busy, until the
// operation tells how far it is.
void WindowChrome::showOperation()
{
    const OperationLook* look = lookOf(session_->operation());
    if (!look) {
        operationDelay_->stop();
        ui.operationStrip->hide();
        return;
    }
    ui.operationLabel->setText(QString::fromLatin1(look->label));
    ui.operationCancel->setText(QString::fromLatin1(look->cancel));
    ui.operationProgress->setRange(0, 0);
    if (!ui.operationStrip->isVisible() && !operationDelay_->isActive())
        operationDelay_->start();
}

// Why the controls that start another camera operation are off.
QString WindowChrome::busyReason() const
{
    const OperationLook* look = lookOf(session_->operation());
    if (!look)
        return QString();
    QString running = QString::fromLatin1(look->label);
    if (running.endsWith(QLatin1String("...")))
        running.chop(3);
    return tr("%1 is under way: wait for it, or stop it with %2 (Esc).").arg(running, QString::fromLatin1(look->cancel));
}

// Stops the user's operation; with none under way, the stream.
void WindowChrome::cancelOperation()
{
    if (session_->operation() != CameraSession::Operation::None)
        session_->cancel();
    else if (session_->streaming())
        ui.pushButton_stream->setChecked(false);
}
