#include "lutmodel.h"

#include "lutcolor.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstring>

namespace {
const unsigned char MARK = 0x80;  // top bit: entry already handled in this pass

bool isClass(int value)
{
    return value >= 0 && value < LutModel::CLASS_COUNT;
}

bool isTaughtClass(int value)
{
    return value >= 1 && value < LutModel::CLASS_COUNT;
}

TeachBox boxOf(const QRect& pixels)
{
    const QRect inside = pixels.intersected(QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT));
    if (inside.isEmpty())
        return TeachBox();
    return {inside.left(), inside.top(), inside.right(), inside.bottom()};
}

// Stripes two camera pixels wide, at a slant, every other one in the class
// colour: hatched at any zoom.
bool onHatch(int x, int y)
{
    return ((x + y) & 3) < 2;
}

// The 160 x 120 ARGB32 image to paint a frame into, made so if it is not.
QRgb* framePixels(QImage& image, int* stride)
{
    if (image.size() != QSize(FRAME_WIDTH, FRAME_HEIGHT) || image.format() != QImage::Format_ARGB32)
        image = QImage(FRAME_WIDTH, FRAME_HEIGHT, QImage::Format_ARGB32);
    *stride = image.bytesPerLine() / static_cast<int>(sizeof(QRgb));
    return reinterpret_cast<QRgb*>(image.bits());
}
}  // namespace

LutModel::LutModel(QObject* parent) : QObject(parent)
{
    std::memset(lut, 0, sizeof lut);
    std::memset(frame, 0, sizeof frame);
    const Qt::GlobalColor colors[CLASS_COUNT] = {Qt::black,       Qt::cyan,  Qt::red,  Qt::darkYellow,
                                                 Qt::darkMagenta, Qt::white, Qt::blue, Qt::green};
    for (int i = 0; i < CLASS_COUNT; ++i)
        classColors[i] = QColor(colors[i]);
    // Values 8..255 are no class: their colours stay invalid and draw black.
    for (int i = 0; i < 256; ++i)
        classRgbs[i] = classColors[i].isValid() ? classColors[i].rgb() : qRgb(0, 0, 0);
    countCells();
}

QColor LutModel::classColor(int colorClass) const
{
    if (colorClass < 0 || colorClass > 255)
        return QColor();
    return classColors[colorClass];
}

void LutModel::tableEdited()
{
    emit changed();
    emit edited();
}

void LutModel::addColor(int red, int green, int blue, int colorClass, bool interpolate)
{
    if (!isClass(colorClass))
        return;
    // Black is the 3-D view's background, not a pick.
    if (red == 0 && green == 0 && blue == 0)
        return;
    const bool inRange = red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    const int cell = inRange ? firstCellWithColor(qRgb(red, green, blue)) : -1;
    if (cell >= 0) {
        if (colorClass != 0 && interpolate)
            interpolateTowards(cell, colorClass);
        lut[cell] = static_cast<unsigned char>(colorClass);
    }
    // A colour no cell has changes nothing, and is told all the same.
    tableEdited();
}

// Draws a line of the class from the picked cell towards every cell that
// already holds it, marking the cells passed with the top bit so that they do
// not become line ends themselves later in the same pass.
void LutModel::interpolateTowards(int cell, int colorClass)
{
    const int ny = cell >> 8, ncr = (cell >> 4) & 0x0F, ncb = cell & 0x0F;
    const unsigned char marked = static_cast<unsigned char>(colorClass + MARK);
    for (int end = 0; end < LUT_SIZE; ++end) {
        if (lut[end] != colorClass)
            continue;
        const int dy = (end >> 8) - ny, dcr = ((end >> 4) & 0x0F) - ncr, dcb = (end & 0x0F) - ncb;
        // Positions in sixteenths of a cell, starting at the picked cell's
        // centre; 16 steps reach the end cell's centre, which is not marked.
        int py = 16 * ny + 8, pcr = 16 * ncr + 8, pcb = 16 * ncb + 8;
        for (int step = 0; step < 16; ++step) {
            lut[lutIndex(py / 16, pcr / 16, pcb / 16)] = marked;
            py += dy;
            pcr += dcr;
            pcb += dcb;
        }
    }
    clearMarks();
}

void LutModel::clearMarks()
{
    for (unsigned char& entry : lut)
        entry &= static_cast<unsigned char>(~MARK);
}

// The lessons go with the cells: an emptied class has nothing taught.
void LutModel::clearLut()
{
    std::memset(lut, 0, sizeof lut);
    for (int k = 0; k < CLASS_COUNT; ++k)
        if (!lessons_[size_t(k)].examples.empty()) {
            lessons_[size_t(k)] = ClassLessons();
            lessonsChanged(k);
        }
    tableEdited();
}

void LutModel::clearClass(int colorClass)
{
    if (!isClass(colorClass))
        return;
    for (unsigned char& entry : lut)
        if (entry == colorClass)
            entry = 0;
    if (!lessons_[size_t(colorClass)].examples.empty()) {
        lessons_[size_t(colorClass)] = ClassLessons();
        lessonsChanged(colorClass);
    }
    tableEdited();
}

void LutModel::exchangeClasses(int a, int b)
{
    if (!isClass(a) || !isClass(b))
        return;
    // Marked in one pass so that a swapped entry is not swapped back.
    for (unsigned char& entry : lut) {
        if (entry == a)
            entry = static_cast<unsigned char>(b + MARK);
        else if (entry == b)
            entry = static_cast<unsigned char>(a + MARK);
    }
    clearMarks();
    if (a != b) {
        std::swap(lessons_[size_t(a)], lessons_[size_t(b)]);
        std::swap(evidence_[size_t(a)], evidence_[size_t(b)]);
    }
    tableEdited();
}

LutModel::SelectionEdit LutModel::addRectangle(const QRect& pixels, int colorClass)
{
    return editRectangle(pixels, colorClass, false);
}

LutModel::SelectionEdit LutModel::removeRectangle(const QRect& pixels, int colorClass)
{
    return editRectangle(pixels, colorClass, true);
}

// One scan of the frame: the running chroma makes each pixel's cell depend
// on the pixel before it, so the rectangle is picked out of the whole scan.
// A cell is edited at its first pixel in the rectangle; its later pixels
// only count.
LutModel::SelectionEdit LutModel::editRectangle(const QRect& pixels, int colorClass, bool remove)
{
    SelectionEdit edit;
    const QRect inside = pixels.intersected(QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT));
    if (!isClass(colorClass) || inside.isEmpty())
        return edit;
    const unsigned char value = static_cast<unsigned char>(colorClass);
    bool done[LUT_SIZE] = {};
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        if (!inside.contains(x, y))
            return;
        if (!done[cell]) {
            if (remove && lut[cell] != value)
                return;
            done[cell] = true;
            lut[cell] = remove ? 0 : value;
            ++edit.cells;
        }
        ++edit.pixels;
    });
    tableEdited();
    return edit;
}

void LutModel::setTable(const unsigned char* table)
{
    std::memcpy(lut, table, LUT_SIZE);
    tableWritten();
}

void LutModel::setFrame(const unsigned char* frameBytes)
{
    std::memcpy(frame, frameBytes, FRAME_SIZE);
    frameWritten();
}

void LutModel::tableWritten()
{
    emit changed();
}

void LutModel::frameWritten()
{
    ++frameVersion_;
    countCells();
    emit changed();
}

void LutModel::countCells()
{
    std::memset(cellCounts, 0, sizeof cellCounts);
    forEachFrameCell(frame, [this](int, int, int cell) { ++cellCounts[cell]; });
}

std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> LutModel::classCoverage() const
{
    std::array<ClassCoverage, CLASS_COUNT> coverage{};
    for (const unsigned char entry : lut)
        if (entry < CLASS_COUNT)
            ++coverage[entry].cells;
    forEachFrameCell(frame, [&](int, int, int cell) {
        const unsigned char entry = lut[cell];
        if (entry < CLASS_COUNT)
            ++coverage[entry].pixels;
    });
    for (ClassCoverage& one : coverage)
        one.share = static_cast<double>(one.pixels) / FRAME_SIZE;
    return coverage;
}

int LutModel::frameCellAt(const QPoint& pixel) const
{
    int found = -1;
    if (!QRect(0, 0, FRAME_WIDTH, FRAME_HEIGHT).contains(pixel))
        return found;
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        if (x == pixel.x() && y == pixel.y())
            found = cell;
    });
    return found;
}

int LutModel::cellPixelCount(int cell) const
{
    return cell >= 0 && cell < LUT_SIZE ? cellCounts[cell] : 0;
}

void LutModel::renderFrame(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) { pixels[y * stride + x] = cellColors[cell]; });
}

void LutModel::renderOverlay(QImage& image) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    forEachFrameCell(frame, [=](int x, int y, int cell) {
        const unsigned char value = lut[cell];
        pixels[y * stride + x] = value == 0 ? cellColors[cell] : classRgbs[value];
    });
}

bool LutModel::ClassLessons::operator==(const ClassLessons& other) const
{
    if (tolerance != other.tolerance || examples.size() != other.examples.size())
        return false;
    for (size_t i = 0; i < examples.size(); ++i) {
        const TeachBox& a = examples[i].box;
        const TeachBox& b = other.examples[i].box;
        if (a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1)
            return false;
        // Shared frames (the usual case: copies of one lesson) are the same
        // without a look at their bytes.
        const QByteArray& frames = examples[i].frames;
        if (frames.constData() != other.examples[i].frames.constData() && frames != other.examples[i].frames)
            return false;
    }
    return true;
}

void LutModel::setLessons(const Lessons& lessons)
{
    for (int k = 0; k < CLASS_COUNT; ++k)
        if (lessons_[size_t(k)] != lessons[size_t(k)]) {
            lessons_[size_t(k)] = lessons[size_t(k)];
            lessonsChanged(k);
        }
}

void LutModel::forgetLessons()
{
    setLessons(Lessons());
}

bool LutModel::hasExamples(int colorClass) const
{
    return isClass(colorClass) && !lessons_[size_t(colorClass)].examples.empty();
}

int LutModel::tolerance(int colorClass) const
{
    return isClass(colorClass) ? lessons_[size_t(colorClass)].tolerance : TEACH_TOLERANCE_DEFAULT;
}

void LutModel::lessonsChanged(int colorClass)
{
    evidence_[size_t(colorClass)].reset();
}

const TeachEvidence& LutModel::evidence(int colorClass) const
{
    std::unique_ptr<TeachEvidence>& gathered = evidence_[size_t(colorClass)];
    if (!gathered)
        gathered.reset(new TeachEvidence(teachEvidence(lessons_[size_t(colorClass)].examples)));
    return *gathered;
}

TeachCells LutModel::taughtCells(int colorClass) const
{
    if (!hasExamples(colorClass))
        return TeachCells();
    return teachCells(evidenceScores(evidence(colorClass)), tolerance(colorClass));
}

TeachCells LutModel::cellsWith(int colorClass, const TeachExample& example) const
{
    TeachEvidence more = evidence(colorClass);
    addTeachEvidence(example, &more);
    return teachCells(evidenceScores(more), tolerance(colorClass));
}

TeachChange LutModel::teach(const QRect& pixels, const QByteArray& frames, int colorClass)
{
    const TeachExample example{boxOf(pixels), frames};
    if (!isTaughtClass(colorClass) || !teachBoxValid(example.box) || teachFrameCount(frames) == 0)
        return TeachChange();
    const TeachCells before = taughtCells(colorClass);
    TeachEvidence more = evidence(colorClass);
    addTeachEvidence(example, &more);
    const TeachCells after = teachCells(evidenceScores(more), tolerance(colorClass));
    const TeachChange change = applyTeaching(lut, colorClass, before, after);
    lessons_[size_t(colorClass)].examples.push_back(example);
    evidence_[size_t(colorClass)].reset(new TeachEvidence(more));
    tableEdited();
    return change;
}

TeachChange LutModel::previewTeach(const QRect& pixels, const QByteArray& frames, int colorClass) const
{
    const TeachExample example{boxOf(pixels), frames};
    if (!isTaughtClass(colorClass) || !teachBoxValid(example.box) || teachFrameCount(frames) == 0)
        return TeachChange();
    return previewTeaching(lut, colorClass, taughtCells(colorClass), cellsWith(colorClass, example));
}

TeachChange LutModel::setTolerance(int colorClass, int tolerance)
{
    if (!hasExamples(colorClass))
        return TeachChange();
    tolerance = std::max(TEACH_TOLERANCE_MIN, std::min(tolerance, TEACH_TOLERANCE_MAX));
    const TeachScores scores = evidenceScores(evidence(colorClass));
    const TeachChange change = applyTeaching(lut, colorClass, teachCells(scores, this->tolerance(colorClass)),
                                             teachCells(scores, tolerance));
    lessons_[size_t(colorClass)].tolerance = tolerance;
    tableEdited();
    return change;
}

TeachChange LutModel::previewTolerance(int colorClass, int tolerance) const
{
    if (!hasExamples(colorClass))
        return TeachChange();
    const TeachScores scores = evidenceScores(evidence(colorClass));
    return previewTeaching(lut, colorClass, teachCells(scores, this->tolerance(colorClass)),
                           teachCells(scores, tolerance));
}

TeachChange LutModel::previewRectangle(const QRect& pixels, int colorClass, bool remove) const
{
    TeachChange change;
    const TeachBox box = boxOf(pixels);
    if (!isClass(colorClass) || !teachBoxValid(box))
        return change;
    const QByteArray shown = QByteArray::fromRawData(reinterpret_cast<const char*>(frame), FRAME_SIZE);
    const TeachCells cells = exactCells(box, shown);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        if (!cells[size_t(cell)])
            continue;
        if (remove && lut[cell] == colorClass)
            change.removed.set(size_t(cell));
        else if (!remove && lut[cell] != colorClass)
            change.added.set(size_t(cell));
    }
    return change;
}

TeachCoverage LutModel::coverageAfter(const TeachChange& change, int colorClass, const QRect& pixels) const
{
    unsigned char after[LUT_SIZE];
    std::memcpy(after, lut, LUT_SIZE);
    for (int cell = 0; cell < LUT_SIZE; ++cell) {
        if (change.added[size_t(cell)])
            after[cell] = static_cast<unsigned char>(colorClass);
        else if (change.removed[size_t(cell)])
            after[cell] = 0;
    }
    return teachCoverage(after, frame, colorClass, boxOf(pixels));
}

void LutModel::renderPreview(QImage& image, int colorClass, const TeachChange& change) const
{
    int stride;
    QRgb* pixels = framePixels(image, &stride);
    const QRgb* cellColors = cellColorTable();
    const QRgb hatch = classRgbs[colorClass & 0xFF];
    forEachFrameCell(frame, [&](int x, int y, int cell) {
        QRgb shown;
        if (change.added[size_t(cell)])
            shown = onHatch(x, y) ? hatch : cellColors[cell];
        else if (change.removed[size_t(cell)] || lut[cell] == 0)
            shown = cellColors[cell];
        else
            shown = classRgbs[lut[cell]];
        pixels[y * stride + x] = shown;
    });
}
