// The texts that tell the user what is under the mouse and how much of the
// picture each colour class covers. Class names come from a list (entry k
// names class k); a missing or empty entry falls back to the class's own
// name.
#pragma once

#include "lutmodel.h"

#include <QString>
#include <QStringList>

class QPoint;

// "Background" for class 0, "Color 1" .. "Color 7" for the others.
QString defaultClassName(int colorClass);

// The name of the class a table entry holds, or "no class" for 0 (the
// background, which is no class) and for values 8..255.
QString entryClassName(int entry, const QStringList& names = QStringList());

// A frame pixel: where it is in camera pixels, its colour as shown and its
// table cell, and its class, e.g.
// "x 37, y 91 · RGB 200, 100, 50 · Y 8, Cr 11, Cb 5 · Color 2".
// Empty outside the frame.
QString pixelReadOut(const LutModel& model, const QPoint& pixel, const QStringList& names = QStringList());

// A cell of the 3-D view: its Y, Cr and Cb, its pixels in the frame and its
// class, e.g. "Y 8, Cr 11, Cb 5 · 412 pixels · Color 2". Empty for no cell.
QString cellReadOut(const LutModel& model, int cell, const QStringList& names = QStringList());

// A class's coverage beside its button, e.g. "Orange 412 cells · 7.3 %"; a
// share too small to show as 0.1 % but not nothing reads "< 0.1 %".
QString coverageText(const QString& name, const LutModel::ClassCoverage& coverage);

// A share of a frame's pixels as the coverage shows it: "7.3 %", or
// "< 0.1 %" for a share too small to show but not nothing.
QString shareText(double share, int pixels);
