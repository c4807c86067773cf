#include "window_measure.h"

#include "lumeyegui.h"
#include "openclip.h"
#include "private_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The waits below are upper bounds for a loaded machine; each ends as soon
// as what it waits for has happened.
const int SHOW_MS = 20000;
const int SETTLE_MS = 600;        // the layout counts as settled once unchanged this long
const int SETTLE_LIMIT_MS = 20000;

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of the window the user sees: the scroll area's viewport, within
// the screen's room.
QRect seenPart(const LumeyeGUI& window)
{
    const QWidget* viewport = window.ui.windowArea->viewport();
    const QRect viewportInWindow = inWindow(viewport, &window);
    const QRect room = window.screen()->availableGeometry().translated(-window.geometry().topLeft());
    return viewportInWindow.intersected(room);
}

void report(const char* key, const QString& value)
{
    std::printf("%s %s\n", key, value.toUtf8().constData());
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A control is cut when it lies partly outside its group (or whatever
// holds it), or when it is smaller than it needs for its text.
QStringList cutControls(const LumeyeGUI& window)
{
    QStringList cut;
    for (const QWidget* widget : window.ui.windowContents->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window.ui.windowContents) || widget->objectName().startsWith("qt_") ||
            widget->objectName().isEmpty())
            continue;
        const QWidget* holder = widget->parentWidget();
        if (holder->objectName() == QLatin1String("qt_tabwidget_stackedwidget") ||
            qobject_cast<const QTabBar*>(holder) || qobject_cast<const QScrollBar*>(widget))
            continue;
        // Only what shows on the current page counts.
        if (!widget->isVisible())
            continue;
        const QRect room = qobject_cast<const QGroupBox*>(holder) ? holder->contentsRect() : holder->rect();
        if (!room.contains(widget->geometry()))
            cut << widget->objectName() + " outside " + holder->objectName() + " (" + rectText(widget->geometry()) +
                       " in " + rectText(room) + ")";
        if (const auto* radio = qobject_cast<const QRadioButton*>(widget)) {
            // Placed by hand in their group at the form's size: their text
            // must fit the room the style leaves it.
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            const QRect text = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
            const QSize needed(radio->fontMetrics().horizontalAdvance(radio->text()), radio->fontMetrics().height());
            if (text.width() < needed.width() || text.height() < needed.height())
                cut << widget->objectName() + " cuts its text (" + rectText(text) + ", needs " +
                           QString::number(needed.width()) + "x" + QString::number(needed.height()) + ")";
        } else if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
                   qobject_cast<const QAbstractSpinBox*>(widget)) {
            const QSize needed = widget->minimumSizeHint();
            if (widget->width() < needed.width() || widget->height() < needed.height())
                cut << widget->objectName() + " smaller than its text (" + rectText(widget->geometry()) + ", needs " +
                           QString::number(needed.width()) + "x" + QString::number(needed.height()) + ")";
        }
    }
    return cut;
}

// What must be seen without scrolling: the picture the user trains on, the
// class buttons with their coverage, the region table; with a clip open
// also the clip's frame and slider and each class's shares over the clip.
QStringList unseenControls(const LumeyeGUI& window, bool withClip)
{
    QList<const QWidget*> wanted = {window.ui.overlayImage, window.ui.regionTable};
    if (withClip)
        wanted << window.ui.clipSlider << window.ui.clipFrame;
    for (int k = 0; k < 8; ++k) {
        wanted << window.ui.buttonGroup->button(k);
        wanted << window.findChild<QWidget*>(QStringLiteral("classCount%1").arg(k));
        if (withClip)
            wanted << window.findChild<QWidget*>(QStringLiteral("classClip%1").arg(k));
    }
    const QRect seen = seenPart(window);
    QStringList unseen;
    for (const QWidget* widget : wanted) {
        if (!widget) {
            unseen << QStringLiteral("(missing)");
            continue;
        }
        QRect shown = inWindow(widget, &window);
        if (widget == window.ui.overlayImage)  // the picture itself, not the room around it
            shown.setSize(window.ui.overlayImage->pictureRoom(window.ui.overlayImage->zoom()));
        if (!widget->isVisible() || !seen.contains(shown))
            unseen << widget->objectName() + " at " + rectText(shown) + ", seen " + rectText(seen);
    }
    return unseen;
}

QString layoutState(const LumeyeGUI& window)
{
    return rectText(window.geometry()) + QStringLiteral(" %1 %2 %3")
                                             .arg(window.ui.originalImage->zoom())
                                             .arg(window.ui.overlayImage->zoom())
                                             .arg(window.ui.resultImage->zoom());
}

// A clip of a few frames with many cells, dropped on the window as a user
// drops one: the clip's place under the overlay and the clip's shares
// beside the classes show.
bool openClip(LumeyeGUI& window, const QString& folder)
{
    QByteArray frames;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < FRAME_SIZE; ++i)
            frames.append(static_cast<char>((i * 7 + f * 31 + i / 120) % 256));
    const QString name = folder + QStringLiteral("/screens.clip");
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(frames) != frames.size())
        return false;
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(name)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Shown once its frames are counted, off the GUI thread.
    if (!QTest::qWaitFor([&window] { return window.clip->isOpen(); }, 10000))
        return false;
    const QWidget* place = window.findChild<QWidget*>(QStringLiteral("classClip0"));
    return place && place->isVisibleTo(&window);
}

// Waits until the size and the zoom have stayed the same for a while.
void settleLayout(const LumeyeGUI& window)
{
    QElapsedTimer clock, steady;
    clock.start();
    steady.start();
    QString last = layoutState(window);
    while (steady.elapsed() < SETTLE_MS && clock.elapsed() < SETTLE_LIMIT_MS) {
        QTest::qWait(20);
        const QString now = layoutState(window);
        if (now != last) {
            last = now;
            steady.restart();
        }
    }
}

}  // namespace

int measureFirstStart(int argc, char** argv)
{
    QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("LumeyeScreenTests"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));

    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, SHOW_MS)) {
        report("error", QStringLiteral("the window was never shown"));
        return 1;
    }
    const bool withClip = argc > 2 && std::string(argv[2]) == "--clip";
    const int pictureArgument = withClip ? 3 : 2;
    if (withClip && !openClip(window, settingsFolder.path())) {
        report("error", QStringLiteral("the clip did not open: ") + window.ui.status->text());
        return 1;
    }
    settleLayout(window);

    report("room", rectText(window.screen()->availableGeometry()));
    report("window", rectText(window.frameGeometry()));
    report("client", rectText(window.geometry()));
    report("maximized", QString::number(bool(window.windowState() & Qt::WindowMaximized)));
    report("tab", QString::number(window.ui.tabWidget->currentIndex()));
    report("zoom", QStringLiteral("%1 %2 %3")
                       .arg(window.ui.originalImage->zoom())
                       .arg(window.ui.overlayImage->zoom())
                       .arg(window.ui.resultImage->zoom()));
    report("scrolls", QStringLiteral("%1 %2")
                          .arg(window.ui.windowArea->horizontalScrollBar()->isVisible())
                          .arg(window.ui.windowArea->verticalScrollBar()->isVisible()));
    const int rowHeight = window.ui.regionTable->verticalHeader()->defaultSectionSize();
    report("regionRows", QString::number(window.ui.regionTable->viewport()->height() / std::max(1, rowHeight)));
    // What the rows are made of: the font the platform gave, its line
    // height, the screen's dots per inch, and the heights that follow.
    const QFontInfo font(window.font());
    report("font", QStringLiteral("%1 %2px height %3")
                       .arg(font.family())
                       .arg(font.pixelSize())
                       .arg(window.fontMetrics().height()));
    report("dpi", QString::number(window.screen()->logicalDotsPerInch()));
    report("rows", QStringLiteral("button %1 combo %2 tableRow %3")
                       .arg(window.ui.pushButton_connect->height())
                       .arg(window.ui.comboBox_conntype->height())
                       .arg(rowHeight));
    // The least room the content needs, and the room it has.
    const QSize content = window.ui.windowContents->layout()->totalMinimumSize();
    report("content", QStringLiteral("%1x%2 in %3x%4")
                          .arg(content.width())
                          .arg(content.height())
                          .arg(window.ui.windowArea->viewport()->width())
                          .arg(window.ui.windowArea->viewport()->height()));
    // Where the controls a user clicks first lie in the window's client
    // area at its first start (the installer check clicks the installed
    // window there).
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             window.ui.comboBox_port, window.ui.pushButton_connect, window.ui.status})
        report("place", control->objectName() + ' ' + rectText(inWindow(control, &window)));
    for (const QString& line : unseenControls(window, withClip))
        report("unseen", line);
    for (const QString& line : cutControls(window))
        report("cut", line);
    if (argc > pictureArgument)
        window.grab().save(QString::fromLocal8Bit(argv[pictureArgument]));
    // The other page, with its sliders, their values and its buttons, at the
    // same size: nothing of it may be cut either.
    window.ui.tabWidget->setCurrentIndex(1);
    settleLayout(window);
    const QSize settingsContent = window.ui.windowContents->layout()->totalMinimumSize();
    report("settingsContent", QStringLiteral("%1x%2").arg(settingsContent.width()).arg(settingsContent.height()));
    for (const QString& line : cutControls(window))
        report("cut", QStringLiteral("on the settings page: ") + line);
    if (argc > pictureArgument) {
        QString picture = QString::fromLocal8Bit(argv[pictureArgument]);
        picture.insert(picture.endsWith(QLatin1String(".png")) ? picture.size() - 4 : picture.size(),
                       QStringLiteral("-settings"));
        window.grab().save(picture);
    }
    std::fflush(stdout);
    return 0;
}

