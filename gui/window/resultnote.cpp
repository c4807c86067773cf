#include "resultnote.h"

#include <QGridLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const qint64 RATE_SPAN_MS = 2000;  // results come a few times a second

// Stacks the label above the table where the table stood in its grid. The
// table is shorter than the result image from a zoom of 2 on, so the
// note takes no room of its own there.
void putAbove(QLabel* label, QTableWidget* table)
{
    auto* grid = qobject_cast<QGridLayout*>(table->parentWidget()->layout());
    const int index = grid ? grid->indexOf(table) : -1;
    if (index < 0)
        return;
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const Qt::Alignment alignment = grid->itemAt(index)->alignment();
    grid->removeWidget(table);
    auto* stack = new QWidget(table->parentWidget());
    stack->setObjectName(QStringLiteral("regionTableWithNote"));
    stack->setSizePolicy(table->sizePolicy());
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addWidget(table);
    grid->addWidget(stack, row, column, rowSpan, columnSpan, alignment);
}
}  // namespace

ResultNote::ResultNote(QTableWidget* regionTable, QObject* parent)
    : QObject(parent), label_(new QLabel), live_(RATE_SPAN_MS)
{
    label_->setObjectName(QStringLiteral("resultNote"));
    // It asks for no width of its own: a long note is cut rather than
    // widening the window (the whole note is in its tooltip).
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    putAbove(label_, regionTable);
}

void ResultNote::showText(const QString& text)
{
    endLive();
    label_->setText(text);
    label_->setToolTip(text);
}

void ResultNote::liveResult(bool ok)
{
    if (!ok) {
        live_.clear();
        label_->setText(tr("Live: the camera gave no result"));
        counting_ = true;
        return;
    }
    if (!counting_)
        live_.clear();
    counting_ = true;
    live_.note();
    label_->setText(live_.hasRate() ? tr("Live: %1 results/s").arg(live_.perSecond(), 0, 'f', 1)
                                    : tr("Live"));
    label_->setToolTip(tr("Live results: the regions the camera found after each picture of the stream, "
                          "drawn on that picture"));
}

void ResultNote::endLive()
{
    if (!counting_)
        return;
    counting_ = false;
    live_.clear();
    label_->clear();
    label_->setToolTip(QString());
}
