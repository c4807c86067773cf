// What the window shows of its own state besides the status line: the
// connection lamp beside Connect, a swatch and the coverage of each colour
// class, the read-out of what is under the mouse, the region results as a
// table, the stream's frame rate, and the whole-number zoom of the three
// camera images.
#include "windowchrome.h"

#include "camerasession.h"
#include "settingswrite.h"
#include "readout.h"

#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace {
const int CLASS_COUNT = 8;
const int STATUS_LINES = 2;           // the status area's height; longer texts scroll
const int REGION_ROWS = 8;            // the region table's rows shown without scrolling
const qint64 RATE_SPAN_MS = 1000;    // the frame rate is averaged over about this long
const int LAMP_SIZE = 12;
const int SWATCH_SIZE = 13;

QPixmap swatch(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color.isValid() ? color : QColor(Qt::black));
    QPainter painter(&pixmap);
    painter.setPen(QColor(Qt::darkGray));
    painter.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

QPixmap lamp(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(140));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return pixmap;
}

QString modelName(int camModel)
{
    switch (camModel) {
    case CAM_MODEL_10: return QStringLiteral("Lumeye");
    case CAM_MODEL_15: return QStringLiteral("Lumeye1.5");
    case CAM_MODEL_20: return QStringLiteral("Lumeye2");
    case CAM_MODEL_30: return QStringLiteral("Lumeye3.0");
    default: return QStringLiteral("no camera");
    }
}
}  // namespace

WindowChrome::WindowChrome(QWidget* window, Ui::LumeyeGUIClass& form, CameraSession* session, QUndoStack* undo,
                           const LutModel* model)
    : QObject(window), window_(window), ui(form), session_(session), undo_(undo), model_(model),
      streamRate_(RATE_SPAN_MS)
{
    gate_.setControls({ui.comboBox_port, ui.comboBox_conntype, ui.pushButton_connect, ui.pushButton_checkcamera,
                       ui.pushButton_sample, ui.buttonRegion, ui.buttonGriding, ui.buttonGVG, ui.readLUT, ui.WriteLUT,
                       ui.groupBoxDirectRegAccess, ui.lockColours, ui.saveCameraSettings, ui.loadCameraSettings});
    setUpDisplay();
    setUpOperationStrip();
    setUpHints();
    // After the form's own connections, so these run once the slots are done.
    connect(ui.comboBox_conntype, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        writeSetting(QString::fromLatin1(CONNECTION_TYPE_KEY), index);
        updateControlHints();
    });
    connect(ui.comboBox_port, &PortComboBox::gotFocus, this, &WindowChrome::updateControlHints);
    connect(ui.autoUpdateSettings, &QPushButton::toggled, this, &WindowChrome::updateControlHints);
    connect(undo_, &QUndoStack::indexChanged, this, &WindowChrome::updateControlHints);
}

void WindowChrome::setUpDisplay()
{
    // The status line wraps and scrolls inside a few lines of its own, so no
    // text can make the window grow.
    ui.statusArea->setFixedHeight(STATUS_LINES * ui.status->fontMetrics().lineSpacing() + 4);

    // One line under the status line for what is under the mouse; its text
    // never changes the window's size.
    readOut_ = new QLabel(window_);
    readOut_->setObjectName(QStringLiteral("readOut"));
    readOut_->setFixedHeight(ui.status->fontMetrics().lineSpacing() + 2);
    readOut_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.verticalLayout_status->addWidget(readOut_);

    // A swatch and the coverage beside each class button; the buttons keep
    // their place and height, and their width unless the platform's font
    // needs more for the text; the group grows to the right for the widest
    // coverage text.
    QRadioButton* const radios[CLASS_COUNT] = {ui.radioButton0, ui.radioButton1, ui.radioButton2,
                                               ui.radioButton3, ui.radioButton4, ui.radioButton5,
                                               ui.radioButton6, ui.radioButton7};
    int radioWidth = 0;
    for (QRadioButton* radio : radios)
        radioWidth = std::max({radioWidth, radio->width(), radio->sizeHint().width()});
    for (QRadioButton* radio : radios)
        radio->resize(radioWidth, radio->height());
    const int swatchLeft = ui.radioButton0->x() + radioWidth + 5;
    const int coverageWidth = ui.groupBox->fontMetrics().horizontalAdvance(
                                  coverageText(QString(), {LUT_SIZE, FRAME_SIZE, 1.0}).trimmed()) + 4;
    ui.groupBox->setMinimumWidth(
        std::max(ui.groupBox->minimumWidth(), swatchLeft + SWATCH_SIZE + 6 + coverageWidth + 6));
    for (int k = 0; k < CLASS_COUNT; ++k) {
        const int top = 10 + 20 * k;
        auto* classSwatch = new QLabel(ui.groupBox);
        classSwatch->setObjectName(QStringLiteral("classSwatch%1").arg(k));
        classSwatch->setGeometry(swatchLeft, top + 2, SWATCH_SIZE, SWATCH_SIZE);
        classSwatch->setPixmap(swatch(model_->classColor(k), SWATCH_SIZE));
        classCounts_[k] = new QLabel(ui.groupBox);
        classCounts_[k]->setObjectName(QStringLiteral("classCount%1").arg(k));
        classCounts_[k]->setGeometry(swatchLeft + SWATCH_SIZE + 6, top, coverageWidth, 17);
    }
    updateClassCounts();

    const int rowHeight = ui.regionTable->fontMetrics().height() + 4;
    // The least size first: the default is held to at least the least size,
    // which the style makes font height plus margins (on Windows taller
    // than a row here).
    ui.regionTable->verticalHeader()->setMinimumSectionSize(rowHeight);
    ui.regionTable->verticalHeader()->setDefaultSectionSize(rowHeight);
    ui.regionTable->setFixedHeight(ui.regionTable->horizontalHeader()->sizeHint().height() + REGION_ROWS * rowHeight +
                                   2 * ui.regionTable->frameWidth());
    // Beside the result image: wide enough for the widest row there can be
    // (class, five digits, the largest box, its centre), measured as the
    // table lays it out, so that its columns never scroll. The centre then
    // takes what the other columns leave (fitRegionColumns): with more
    // regions than rows, the vertical scroll bar takes its room from the
    // centre, never making the table scroll sideways. The class's swatch
    // needs no more room than its own.
    ui.regionTable->setIconSize(QSize(10, 10));
    QHeaderView* columns = ui.regionTable->horizontalHeader();
    ui.regionTable->setRowCount(1);
    const QStringList widest = {QStringLiteral("Color 7"), QStringLiteral("19200"),
                                QStringLiteral("(159,119)-(160,120)"), QStringLiteral("159,119")};
    for (int column = 0; column < widest.size(); ++column)
        ui.regionTable->setItem(0, column, new QTableWidgetItem(widest[column]));
    ui.regionTable->item(0, 0)->setIcon(QIcon(swatch(model_->classColor(7), 10)));
    ui.regionTable->resizeColumnsToContents();
    int width = 2 * ui.regionTable->frameWidth();
    for (int column = 0; column < widest.size(); ++column)
        width += columns->sectionSize(column);
    ui.regionTable->setRowCount(0);
    ui.regionTable->setMinimumWidth(width);
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(3, QHeaderView::Fixed);
    columns->setStretchLastSection(false);
    fitRegionColumns();

    // The rows of small buttons keep to the left at their own size.
    ui.verticalLayout_original->setAlignment(ui.horizontalLayout_imagefile, Qt::AlignLeft);
    ui.verticalLayout_connection->setAlignment(ui.horizontalLayout_undo, Qt::AlignLeft);
    // The colour table page's layout asks for more than the form's fixed
    // minimum width (the class group and the 3-D view side by side), but a
    // fixed minimum overrides the layout's: a narrow window would squeeze
    // the view under the page's edge instead of scrolling to it.
    ui.tab->setMinimumSize(0, 0);

    // The frame rate keeps its room while hidden, so the row never jumps:
    // room for a camera's few frames a second and an emulator's hundreds.
    QSizePolicy ratePolicy = ui.streamRate->sizePolicy();
    ratePolicy.setRetainSizeWhenHidden(true);
    ui.streamRate->setSizePolicy(ratePolicy);
    ui.streamRate->setMinimumWidth(ui.streamRate->fontMetrics().horizontalAdvance(QStringLiteral("999.9 fps")));
    ui.streamRate->hide();
    connect(ui.pushButton_stream, &QPushButton::toggled, this, [this](bool on) {
        if (!on)
            clearStreamRate();
    });

    // The zoom choice's placeholder is never lower than the choice, also
    // when the LUT Overlap box has no height to spare.
    ui.widget->setMinimumHeight(std::max(ui.widget->minimumHeight(), ui.widget->layout()->minimumSize().height()));

    // The zoom follows the room the content has. A tab page counts its
    // controls' sizes only once it has been shown, so a change of page
    // looks again.
    ui.windowArea->installEventFilter(this);
    ui.regionTable->installEventFilter(this);
    connect(ui.tabWidget, &QTabWidget::currentChanged, this, &WindowChrome::fitImageZoom);
    connect(ui.zoomCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WindowChrome::zoomChoiceChanged);

    // Room for the longest state text, so that a change of state never
    // changes the layout.
    ui.connectionLamp->setFixedWidth(LAMP_SIZE);
    const QFontMetrics metrics = ui.connectionState->fontMetrics();
    ui.connectionState->setMinimumWidth(std::max(metrics.horizontalAdvance(QStringLiteral("COM99, ") + modelName(0)),
                                                 metrics.horizontalAdvance(QStringLiteral("COM99, Lumeye3.0"))));
    showConnectionState();
}

// Green with the port and the camera model while the port is open, grey
// otherwise; the Connect button keeps its text.
void WindowChrome::showConnectionState()
{
    const bool open = ui.pushButton_connect->isChecked() && session_->link() && session_->portOpen();
    if (open) {
        ui.connectionLamp->setPixmap(lamp(QColor(0x2E, 0xB8, 0x40), LAMP_SIZE));
        ui.connectionState->setText(
            QStringLiteral("COM%1, %2").arg(ui.comboBox_port->currentText().toInt()).arg(modelName(session_->cameraModel())));
    } else {
        ui.connectionLamp->setPixmap(lamp(QColor(0xA0, 0xA0, 0xA0), LAMP_SIZE));
        ui.connectionState->setText(QStringLiteral("Not connected"));
    }
    updateControlHints();
}

// Per class, the table cells it holds and the share of the frame's pixels
// it covers, counted afresh: this runs after every edit and every frame.
// The class button beside it names the class; the tooltip says it whole.
void WindowChrome::updateClassCounts(bool withCells)
{
    const std::array<LutModel::ClassCoverage, LutModel::CLASS_COUNT> coverage = model_->classCoverage();
    for (int k = 0; k < CLASS_COUNT; ++k) {
        const LUTView::ClassCoverage& one = coverage[size_t(k)];
        classCounts_[k]->setText(withCells ? coverageText(QString(), one).trimmed() : shareText(one.share, one.pixels));
        classCounts_[k]->setToolTip(coverageText(defaultClassName(k), coverage[size_t(k)]) +
                                    QStringLiteral(": table cells in the class and the share of the picture they cover"));
    }
}

void WindowChrome::showReadOut(const QString& text)
{
    readOut_->setText(text);
}

namespace {
// A region's box in camera pixels, both corners included: the camera's
// right and bottom edges lie one past them.
QRect regionPixels(const RegionRecord& region)
{
    return QRect(QPoint(region.minX, region.minY), QPoint(region.maxX - 1, region.maxY - 1));
}

// "75,55": the camera pixel at the middle of the box (for a box of an
// even width, the right one of the middle two).
QString centreText(const RegionRecord& region)
{
    return QStringLiteral("%1,%2").arg((region.minX + region.maxX) / 2).arg((region.minY + region.maxY) / 2);
}
}  // namespace

// One row per region found, in the camera's order, as the status text lists
// them: class, pixel count, the corners of the bounding box and its centre.
// The regions are also drawn over the camera image and the overlay, at
// their zoom, until another picture shows: each box in its class colour, a
// cross at its centre.
void WindowChrome::showRegionTable(const RegionTable& table)
{
    clearRegionTable();
    QVector<PixelImageView::Mark> marks;
    for (int k = 1; k < 16; ++k) {
        const RegionRecord& region = table.entry[k];
        if (region.tag == 0)
            continue;
        const int row = ui.regionTable->rowCount();
        ui.regionTable->insertRow(row);
        auto* colorClass = new QTableWidgetItem(region.color < CLASS_COUNT ? defaultClassName(region.color)
                                                                           : QString::number(region.color));
        colorClass->setIcon(QIcon(swatch(model_->classColor(region.color), 10)));
        auto* count = new QTableWidgetItem(QString::number(region.pixelCount));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QTableWidgetItem(
            QStringLiteral("(%1,%2)-(%3,%4)").arg(region.minX).arg(region.minY).arg(region.maxX).arg(region.maxY));
        ui.regionTable->setItem(row, 0, colorClass);
        ui.regionTable->setItem(row, 1, count);
        ui.regionTable->setItem(row, 2, box);
        const QRect pixels = regionPixels(region);
        if (pixels.isValid()) {
            ui.regionTable->setItem(row, 3, new QTableWidgetItem(centreText(region)));
            marks.append({pixels, model_->classColor(region.color)});
        }
    }
    ui.originalImage->setMarks(marks);
    ui.overlayImage->setMarks(marks);
    fitRegionColumns();
}

// The centre's column takes the room the others leave, less the vertical
// scroll bar's while the regions outnumber the rows shown.
void WindowChrome::fitRegionColumns()
{
    QTableWidget* table = ui.regionTable;
    for (int column = 0; column < 3; ++column)
        table->resizeColumnToContents(column);
    int room = table->width() - 2 * table->frameWidth();
    if (table->rowCount() > REGION_ROWS)
        room -= table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < 3; ++column)
        room -= table->horizontalHeader()->sectionSize(column);
    table->horizontalHeader()->resizeSection(3, std::max(room, table->horizontalHeader()->minimumSectionSize()));
}

void WindowChrome::clearRegionTable()
{
    ui.regionTable->setRowCount(0);
    fitRegionColumns();
    clearRegionMarks();
}

void WindowChrome::clearRegionMarks()
{
    ui.originalImage->setMarks({});
    ui.overlayImage->setMarks({});
}

// Frames per second over about the last second, beside the Stream button;
// a failed capture ends the count, so the figure only shows frames that
// arrived.
void WindowChrome::noteStreamFrame(bool captured)
{
    if (!captured) {
        clearStreamRate();
        return;
    }
    streamRate_.note();
    if (!streamRate_.hasRate())
        return;
    const QString text = QStringLiteral("%1 fps").arg(streamRate_.perSecond(), 0, 'f', 1);
    // A faster stream than the room was made for widens it, once.
    const int width = ui.streamRate->fontMetrics().horizontalAdvance(text);
    if (width > ui.streamRate->minimumWidth())
        ui.streamRate->setMinimumWidth(width);
    ui.streamRate->setText(text);
    ui.streamRate->show();
}

void WindowChrome::clearStreamRate()
{
    streamRate_.clear();
    ui.streamRate->clear();
    ui.streamRate->hide();
}

void WindowChrome::contentChanged()
{
    QTimer::singleShot(0, this, &WindowChrome::fitImageZoom);
}

// Choice 0 fits the images to the window; 1 to 4 fix the zoom, and the
// window scrolls when it lacks the room.
void WindowChrome::zoomChoiceChanged(int choice)
{
    fitImageZoom();
    writeSetting(QString::fromLatin1(ZOOM_KEY), choice);
}

namespace {
void invalidateLayoutTree(QLayout* layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            invalidateLayoutTree(inner);
}

// Marks the size of every widget and layout under root for recounting, as
// a layout pass would, so that a size asked for right away already counts
// changed minimums (the tab pages are not in any layout of the tree, hence
// every widget).
void invalidateSizes(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.append(root);
    for (QWidget* widget : widgets) {
        if (widget->layout())
            invalidateLayoutTree(widget->layout());
        widget->updateGeometry();
    }
}
}  // namespace

// Fit gives the two pictures the user trains on, the camera image and the
// overlay, the largest zoom at which they, the class buttons with their
// coverage and the region table show without scrolling; the result image
// then takes the largest zoom up to theirs that still leaves them so. What
// lies lower, the rest of the 3-D view and of the class group, may need
// scrolling on a small screen. A fixed zoom (1x to 4x) is the same for all
// three, and the window scrolls where it lacks the room. Each view then asks
// for exactly its enlarged image. Zooms count device pixels, so Fit tries
// every whole number of them: at a display scale of 1.5 it goes from 6
// device pixels a camera pixel down to 2, in steps of two thirds of a
// screen pixel.
void WindowChrome::fitImageZoom()
{
    PixelImageView* const training[] = {ui.originalImage, ui.overlayImage};
    const auto applyZoom = [&](int trainingZoom, int resultZoom) {
        for (PixelImageView* view : training)
            view->setZoom(trainingZoom);
        ui.resultImage->setZoom(resultZoom);
    };
    const int chosen = ui.zoomCombo->currentIndex();
    if (chosen > 0) {
        const int zoom = ui.originalImage->zoomNear(chosen);
        applyZoom(zoom, zoom);
        return;
    }
    // A smaller result image never takes room from the others: the largest
    // zoom that fits with the smallest result image is theirs, and the
    // result image then takes the largest that still fits beside it.
    const int smallest = ui.originalImage->smallestZoom();
    for (int zoom = ui.originalImage->largestZoom(); zoom > smallest; --zoom) {
        applyZoom(zoom, smallest);
        if (!trainingInView())
            continue;
        for (int resultZoom = zoom; resultZoom > smallest; --resultZoom) {
            applyZoom(zoom, resultZoom);
            if (trainingInView())
                return;
        }
        applyZoom(zoom, smallest);
        return;
    }
    applyZoom(smallest, smallest);
}

// Whether the content, with its controls as they are now, shows the
// pictures, the class buttons with their coverage and the region table
// without scrolling. The page under the tabs counts only down to the class
// buttons; below them the window may scroll.
bool WindowChrome::trainingInView()
{
    const QSize room = ui.windowArea->maximumViewportSize();
    const QSize content = contentMinimum();
    const QWidget* pages = ui.tabWidget->currentWidget()->parentWidget();  // the tab widget's stack
    const int belowClassList = ui.gridLayout_color->contentsMargins().bottom() +
                               ui.gridLayout_color->verticalSpacing() +
                               ui.verticalLayout_exchange->minimumSize().height();
    const int classListBottom = ui.horizontalLayout_lut->contentsMargins().top() +
                                ui.colorBox->minimumSizeHint().height() - belowClassList;
    // Below the pages: the tab widget's frame (known once it has been laid
    // out, until then left out, which errs towards the smaller zoom), then
    // the content's margin.
    const int frameBelow =
        ui.tabWidget->isVisible() ? std::max(0, ui.tabWidget->height() - (pages->geometry().bottom() + 1)) : 0;
    const int belowPages = frameBelow + ui.windowContents->layout()->contentsMargins().bottom();
    const int needed = content.height() - pages->minimumSizeHint().height() + classListBottom - belowPages;
    // Content that goes on below the room brings a vertical scroll bar,
    // which takes its width from the room.
    const int scrollBar = content.height() > room.height()
                              ? ui.windowArea->verticalScrollBar()->sizeHint().width()
                              : 0;
    return content.width() <= room.width() - scrollBar && needed <= room.height();
}

// The least room the window's scrolling content needs as its controls are
// now, counted at once rather than at the next layout pass.
QSize WindowChrome::contentMinimum()
{
    invalidateSizes(ui.windowContents);
    return ui.windowContents->layout()->totalMinimumSize();
}

// The scroll area's size is the room the content has; the region table's
// size, the room of its centre column.
bool WindowChrome::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == ui.windowArea)
        fitImageZoom();
    if (event->type() == QEvent::Resize && watched == ui.regionTable)
        fitRegionColumns();
    return QObject::eventFilter(watched, event);
}
