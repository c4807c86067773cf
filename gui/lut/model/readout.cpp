#include "readout.h"

#include "lutcolor.h"

#include <QPoint>

namespace {
const QString SEPARATOR = QStringLiteral(" \u00B7 ");

QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString cellComponents(int cell)
{
    return QStringLiteral("Y %1, Cr %2, Cb %3").arg(cell >> 8).arg((cell >> 4) & 0x0F).arg(cell & 0x0F);
}
}  // namespace

QString defaultClassName(int colorClass)
{
    return colorClass == 0 ? QStringLiteral("Background") : QStringLiteral("Color %1").arg(colorClass);
}

QString entryClassName(int entry, const QStringList& names)
{
    if (entry <= 0 || entry >= LutModel::CLASS_COUNT)
        return QStringLiteral("no class");
    return entry < names.size() && !names[entry].isEmpty() ? names[entry] : defaultClassName(entry);
}

QString pixelReadOut(const LutModel& model, const QPoint& pixel, const QStringList& names)
{
    const int cell = model.frameCellAt(pixel);
    if (cell < 0)
        return QString();
    const QRgb color = cellColorTable()[cell];
    return QStringLiteral("x %1, y %2").arg(pixel.x()).arg(pixel.y()) + SEPARATOR +
           QStringLiteral("RGB %1, %2, %3").arg(qRed(color)).arg(qGreen(color)).arg(qBlue(color)) + SEPARATOR +
           cellComponents(cell) + SEPARATOR + entryClassName(model.lutData()[cell], names);
}

QString cellReadOut(const LutModel& model, int cell, const QStringList& names)
{
    if (cell < 0 || cell >= LUT_SIZE)
        return QString();
    return cellComponents(cell) + SEPARATOR + counted(model.cellPixelCount(cell), "pixel", "pixels") + SEPARATOR +
           entryClassName(model.lutData()[cell], names);
}

QString coverageText(const QString& name, const LutModel::ClassCoverage& coverage)
{
    return name + ' ' + counted(coverage.cells, "cell", "cells") + SEPARATOR + shareText(coverage.share, coverage.pixels);
}

QString shareText(double share, int pixels)
{
    const double percent = 100 * share;
    return pixels > 0 && percent < 0.05 ? QStringLiteral("< 0.1 %") : QString::number(percent, 'f', 1) + QStringLiteral(" %");
}
