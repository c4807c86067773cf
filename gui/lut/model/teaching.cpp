#include "teaching.h"

#include "framecells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

bool isTaughtClass(int colorClass) { return colorClass >= 1 && colorClass < TEACH_CLASS_COUNT; }

const unsigned char* frameAt(const QByteArray& frames, int index)
{
    return reinterpret_cast<const unsigned char*>(frames.constData()) + qint64(index) * FRAME_SIZE;
}

bool inBox(const TeachBox& box, int x, int y) { return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1; }

// Where a pixel lies in the box's inscribed ellipse: 0 at the middle, 1 on
// the ellipse, beyond 1 in the box's corners and outside the box.
double ellipseRadius(const TeachBox& box, int x, int y)
{
    const double halfWidth = (box.x1 - box.x0 + 1) / 2.0;
    const double halfHeight = (box.y1 - box.y0 + 1) / 2.0;
    const double dx = (x - (box.x0 + box.x1) / 2.0) / halfWidth;
    const double dy = (y - (box.y0 + box.y1) / 2.0) / halfHeight;
    return std::sqrt(dx * dx + dy * dy);
}

// The pixels of every cell, counted by where in the picture they lie.
using Evidence = TeachEvidence;

// The inscribed ellipse is the object's zone. The background's starts a
// little past it, so that the object's blurred outline counts for neither.
const double OBJECT_ZONE = 1.0;
const double BACKGROUND_ZONE = 1.1;

void gather(const TeachExample& example, Evidence* evidence)
{
    const TeachBox& box = example.box;
    // Each pixel's zone depends on its place alone: found once for all frames.
    enum Zone : unsigned char { Neither, Object, Background };
    std::vector<Zone> zones(FRAME_SIZE, Background);
    double objectArea = 0, backgroundArea = FRAME_SIZE;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const double radius = ellipseRadius(box, x, y);
            const Zone zone = radius <= OBJECT_ZONE ? Object : radius >= BACKGROUND_ZONE ? Background : Neither;
            zones[size_t(FRAME_WIDTH * y + x)] = zone;
            objectArea += zone == Object;
            backgroundArea -= zone != Background;
        }
    const int frames = teachFrameCount(example.frames);
    for (int f = 0; f < frames; ++f)
        forEachFrameCell(frameAt(example.frames, f), [&](int x, int y, int cell) {
            const Zone zone = zones[size_t(FRAME_WIDTH * y + x)];
            if (zone == Object)
                evidence->object[size_t(cell)] += 1;
            else if (zone == Background)
                evidence->background[size_t(cell)] += 1;
        });
    evidence->objectArea += objectArea * frames;
    evidence->backgroundArea += backgroundArea * frames;
}

// A cell's share: how many of its pixels are the object's,
// estimated from where they lie. The background zone shows how densely
// the cell's colour covers the background; the object zone holds that
// background too where the object leaves room (OBJECT_SHARE of the zone is
// taken to be object: a round object fills its inscribed ellipse, a sloppy
// rectangle less). So of the cell's pixels in the object zone those beyond
// the background's density are the object's, and the background's are its
// density over the whole background: the background zone, and the rest of
// the object zone. A rectangle over most of the picture leaves little
// background zone, and its density still stands for the whole background.
//
// A second estimate keeps a colour that fills the object zone no more
// densely than the background out, whatever the first says: it weighs the
// background's density DENSITY_WEIGHT times over the object zone's.
const double OBJECT_SHARE = 0.8;
const double PSEUDO_BACKGROUND = 1.0;  // pixels: a colour seen once inside is no sure object
const double DENSITY_WEIGHT = 8.0;

double shareOf(const Evidence& evidence, int cell)
{
    const double inside = evidence.object[size_t(cell)];
    if (inside <= 0 || evidence.objectArea <= 0)
        return 0;
    const double density = (evidence.background[size_t(cell)] + PSEUDO_BACKGROUND) / evidence.backgroundArea;
    const double backgroundInside = (1 - OBJECT_SHARE) * evidence.objectArea * density;
    const double objectPixels = std::max(0.0, inside - backgroundInside);
    const double backgroundPixels = density * evidence.backgroundArea + backgroundInside;
    const double byCount = objectPixels / (objectPixels + backgroundPixels);
    const double insideDensity = inside / evidence.objectArea;
    const double byDensity = insideDensity / (insideDensity + DENSITY_WEIGHT * density);
    return std::min(byCount, byDensity);
}

// A cell none of the examples' pixels fall into borrows a part of its
// strongest neighbour's share (the six cells one step away in Y, Cr or
// Cb), so that a wide tolerance also takes the colours next to the
// object's: the same object in the next picture, a little brighter or
// with other noise.
const double NEIGHBOUR_PART = 0.3;

float borrowedShare(const TeachScores& scores, int cell)
{
    const int y = cell >> 8, cr = (cell >> 4) & 15, cb = cell & 15;
    float best = 0;
    const int steps[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (const auto& step : steps) {
        const int ny = y + step[0], ncr = cr + step[1], ncb = cb + step[2];
        if (ny < 0 || ny > 15 || ncr < 0 || ncr > 15 || ncb < 0 || ncb > 15)
            continue;
        best = std::max(best, scores.share[size_t(lutIndex(ny, ncr, ncb))]);
    }
    return float(NEIGHBOUR_PART * best);
}

// The share a cell needs at a tolerance: a third at the default (the
// object's pixels half as many as the background's), rising to 0.9 at 0
// and falling to 0.12 at 100, evenly in log-odds on either side.
const double SHARE_AT_DEFAULT = 1.0 / 3;
const double SHARE_AT_MIN = 0.9;
const double SHARE_AT_MAX = 0.12;

double logOdds(double p) { return std::log(p / (1 - p)); }

double thresholdAt(int tolerance)
{
    const int t = std::min(TEACH_TOLERANCE_MAX, std::max(TEACH_TOLERANCE_MIN, tolerance));
    const double middle = logOdds(SHARE_AT_DEFAULT);
    const double end = logOdds(t < TEACH_TOLERANCE_DEFAULT ? SHARE_AT_MIN : SHARE_AT_MAX);
    const double span = t < TEACH_TOLERANCE_DEFAULT ? TEACH_TOLERANCE_DEFAULT - TEACH_TOLERANCE_MIN
                                                    : TEACH_TOLERANCE_MAX - TEACH_TOLERANCE_DEFAULT;
    const double odds = middle + (end - middle) * std::abs(t - TEACH_TOLERANCE_DEFAULT) / span;
    return 1 / (1 + std::exp(-odds));
}

QString counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString percent(int pixels)
{
    return QString::number(100.0 * pixels / FRAME_SIZE, 'f', 1) + QStringLiteral(" %");
}

TeachChange teachingChange(unsigned char* write, const unsigned char* lut, int colorClass, const TeachCells& before,
                           const TeachCells& after)
{
    TeachChange change;
    if (!isTaughtClass(colorClass))
        return change;
    const unsigned char value = static_cast<unsigned char>(colorClass);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        const unsigned char entry = lut[cell];
        if (after[size_t(cell)]) {
            if (entry == value)
                continue;
            if (isTaughtClass(entry)) {
                ++change.left[entry];
                continue;
            }
            change.added.set(size_t(cell));
            if (write)
                write[cell] = value;
        } else if (before[size_t(cell)] && entry == value) {
            change.removed.set(size_t(cell));
            if (write)
                write[cell] = 0;
        }
    }
    return change;
}

}  // namespace

bool teachBoxValid(const TeachBox& box)
{
    return box.x0 >= 0 && box.x0 <= box.x1 && box.x1 < FRAME_WIDTH && box.y0 >= 0 && box.y0 <= box.y1 &&
           box.y1 < FRAME_HEIGHT;
}

int teachBoxPixels(const TeachBox& box)
{
    return teachBoxValid(box) ? (box.x1 - box.x0 + 1) * (box.y1 - box.y0 + 1) : 0;
}

int teachFrameCount(const QByteArray& frames) { return frames.size() / FRAME_SIZE; }

TeachEvidence teachEvidence(const std::vector<TeachExample>& examples)
{
    TeachEvidence evidence;
    for (const TeachExample& example : examples)
        addTeachEvidence(example, &evidence);
    return evidence;
}

void addTeachEvidence(const TeachExample& example, TeachEvidence* evidence)
{
    if (!teachBoxValid(example.box) || teachFrameCount(example.frames) == 0)
        return;
    gather(example, evidence);
    evidence->any = true;
}

TeachScores teachScores(const std::vector<TeachExample>& examples)
{
    return evidenceScores(teachEvidence(examples));
}

TeachScores evidenceScores(const TeachEvidence& evidence)
{
    TeachScores scores;
    scores.any = evidence.any;
    if (!scores.any)
        return scores;
    std::vector<bool> seen(LUT_SIZE);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        scores.share[size_t(cell)] = float(shareOf(evidence, cell));
        seen[size_t(cell)] = evidence.object[size_t(cell)] + evidence.background[size_t(cell)] > 0;
    }
    TeachScores own = scores;
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (!seen[size_t(cell)])
            scores.share[size_t(cell)] = borrowedShare(own, cell);
    return scores;
}

TeachCells teachCells(const TeachScores& scores, int tolerance)
{
    TeachCells cells;
    const double threshold = thresholdAt(tolerance);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        const float share = scores.share[size_t(cell)];
        if (share > 0 && share >= threshold)
            cells.set(size_t(cell));
    }
    return cells;
}

TeachCells teachCells(const std::vector<TeachExample>& examples, int tolerance)
{
    return teachCells(teachScores(examples), tolerance);
}

int TeachChange::leftTotal() const
{
    int total = 0;
    for (int count : left)
        total += count;
    return total;
}

TeachChange applyTeaching(unsigned char* lut, int colorClass, const TeachCells& before, const TeachCells& after)
{
    return teachingChange(lut, lut, colorClass, before, after);
}

TeachChange previewTeaching(const unsigned char* lut, int colorClass, const TeachCells& before,
                            const TeachCells& after)
{
    return teachingChange(nullptr, lut, colorClass, before, after);
}

TeachCells exactCells(const TeachBox& box, const QByteArray& frames)
{
    TeachCells cells;
    if (!teachBoxValid(box))
        return cells;
    const int count = teachFrameCount(frames);
    for (int f = 0; f < count; ++f)
        forEachFrameCell(frameAt(frames, f), [&](int x, int y, int cell) {
            if (inBox(box, x, y))
                cells.set(size_t(cell));
        });
    return cells;
}

ExactChange applyExact(unsigned char* lut, int colorClass, const TeachBox& box, const QByteArray& frames)
{
    ExactChange change;
    if (colorClass < 0 || colorClass >= TEACH_CLASS_COUNT || !teachBoxValid(box))
        return change;
    const TeachCells cells = exactCells(box, frames);
    const unsigned char value = static_cast<unsigned char>(colorClass);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        if (!cells[size_t(cell)])
            continue;
        ++change.cells;
        if (lut[cell] != value) {
            lut[cell] = value;
            ++change.changed;
        }
    }
    change.pixels = teachBoxPixels(box) * teachFrameCount(frames);
    return change;
}

TeachCoverage teachCoverage(const unsigned char* lut, const unsigned char* frame, int colorClass, const TeachBox& box)
{
    TeachCoverage coverage;
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        if (lut[cell] != colorClass)
            return;
        if (inBox(box, x, y))
            ++coverage.inside;
        else
            ++coverage.outside;
    });
    return coverage;
}

QString teachClassName(int colorClass, const QStringList& names)
{
    if (colorClass >= 0 && colorClass < names.size() && !names[colorClass].isEmpty())
        return names[colorClass];
    return colorClass == 0 ? QStringLiteral("Background") : QStringLiteral("Color %1").arg(colorClass);
}

QString teachSummary(int colorClass, const TeachChange& change, const QStringList& names)
{
    QString text = QStringLiteral("Teach %1: %2").arg(teachClassName(colorClass, names),
                                                      counted(int(change.added.count()), "cell", "cells"));
    if (change.removed.any())
        text += QStringLiteral(", %1 out").arg(counted(int(change.removed.count()), "cell", "cells"));
    QStringList left;
    for (int k = 1; k < TEACH_CLASS_COUNT; ++k)
        if (change.left[k] > 0)
            left << QStringLiteral("%1 left to %2").arg(counted(change.left[k], "cell", "cells"),
                                                        teachClassName(k, names));
    if (!left.isEmpty())
        text += QStringLiteral("; ") + left.join(QStringLiteral(", "));
    return text;
}

QString exactSummary(int colorClass, const ExactChange& change, const QStringList& names)
{
    const QString name = teachClassName(colorClass, names);
    if (change.changed > 0)
        return QStringLiteral("Add %1 to %2").arg(counted(change.pixels, "pixel", "pixels"), name);
    if (change.pixels == 1)
        return QStringLiteral("No change: the pixel is %1 already").arg(name);
    return QStringLiteral("No change: the %1 are %2 already").arg(counted(change.pixels, "pixel", "pixels"), name);
}

QString coverageSummary(int colorClass, const TeachCoverage& coverage, const QStringList& names)
{
    return QStringLiteral("%1 would cover %2 of the picture: %3 inside the rectangle, %4 outside")
        .arg(teachClassName(colorClass, names), percent(coverage.total()), percent(coverage.inside),
             percent(coverage.outside));
}
