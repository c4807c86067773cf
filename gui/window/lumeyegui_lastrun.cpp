// The last run, kept with QSettings under the organisation and application
// names that main sets: connection type, port, the folders of the last LUT
// save and load, window geometry and zoom. A first start finds none of them
// and starts as the window always did.
#include "lumeyegui.h"

#include "datalink.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {
const QSize FIRST_START_SIZE(817, 743);
}  // namespace

// Remembered values are checked like any input: a geometry that is
// damaged (Qt takes a cut one as 0 x 0), off every screen or smaller than
// the content gives way to the first-start size; a type or port outside
// the lists is ignored.
void LumeyeGUI::restoreLastRun()
{
    QSettings settings;
    if (!restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray()) || !onAScreen(geometry()))
        placeForFirstStart();
    else
        checkRestoredSize = true;  // against the content, once it is shown and measured

    bool ok = false;
    const int zoom = settings.value(ZOOM_KEY).toInt(&ok);
    if (ok && zoom >= 0 && zoom < ui.zoomCombo->count())
        ui.zoomCombo->setCurrentIndex(zoom);

    // The shown type already has its link; another type gets its own, as
    // the user's change of the selection would give it.
    const int type = settings.value(CONNECTION_TYPE_KEY).toInt(&ok);
    if (ok && type >= 0 && type < ui.comboBox_conntype->count())
        ui.comboBox_conntype->setCurrentIndex(type);
    // Listed at once, so a returning user just presses Connect; a scan
    // later picks it again if it is found.
    const int port = settings.value(PORT_KEY).toInt(&ok);
    if (ok && port >= 0 && port <= MAX_REMEMBERED_PORT && ui.comboBox_port->count() == 0) {
        ui.comboBox_port->addItem(QString::number(port));
        ui.pushButton_connect->setEnabled(link != nullptr);
    }
    updateControlHints();
}

namespace {
QRect screenRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

bool LumeyeGUI::onAScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(place))
            return true;
    return false;
}

// The window's own size where the screen holds it, else the screen's room.
void LumeyeGUI::placeForFirstStart()
{
    firstStart = true;
    const QRect room = screenRoom(*this);
    if (room.isEmpty() || (room.width() >= FIRST_START_SIZE.width() && room.height() >= FIRST_START_SIZE.height())) {
        resize(FIRST_START_SIZE);
        return;
    }
    setGeometry(room);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The window's size suits the form at the platform's usual fonts; where the
// fonts are larger the content needs more, and the window grows to it on
// its first showing, as far as the screen has room. Only then are the
// controls shown and their sizes known; a tab page's controls count only
// once the page has been shown, so each page is shown once to be measured.
void LumeyeGUI::fitFirstStartToContent()
{
    if (windowState() & Qt::WindowMaximized)
        return;  // the screen's room already
    const QSize wanted = size().expandedTo(sizeForContent());
    if (wanted != size())
        resize(wanted);
}

// The window size at which the content needs no scrolling, as far as the
// screen has room.
QSize LumeyeGUI::sizeForContent()
{
    const int page = ui.tabWidget->currentIndex();
    QSize content;
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        ui.tabWidget->setCurrentIndex(i);
        content = content.expandedTo(contentMinimum());
    }
    ui.tabWidget->setCurrentIndex(page);
    const QSize around(width() - ui.windowArea->maximumViewportSize().width(),
                       height() - ui.windowArea->maximumViewportSize().height());
    const QRect room = screenRoom(*this);
    return room.isEmpty() ? content + around : (content + around).boundedTo(room.size());
}

void LumeyeGUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (checkRestoredSize) {
        checkRestoredSize = false;
        const QSize needed = sizeForContent();
        if (!(windowState() & Qt::WindowMaximized) &&
            (width() < needed.width() || height() < needed.height()))
            placeForFirstStart();
    }
    if (firstStart) {
        firstStart = false;
        fitFirstStartToContent();
    }
}

void LumeyeGUI::closeEvent(QCloseEvent* event)
{
    if (!mayCloseTable()) {
        event->ignore();
        return;
    }
    QSettings().setValue(GEOMETRY_KEY, saveGeometry());
    QWidget::closeEvent(event);
}

void LumeyeGUI::rememberConnectionType(int index)
{
    QSettings().setValue(CONNECTION_TYPE_KEY, index);
}

// The port of a connection that opened.
void LumeyeGUI::rememberPort()
{
    if (link && link->portOpen)
        QSettings().setValue(PORT_KEY, ui.comboBox_port->currentText().toInt());
}

void LumeyeGUI::selectRememberedPort()
{
    bool ok = false;
    const int port = QSettings().value(PORT_KEY).toInt(&ok);
    if (!ok)
        return;
    const int index = ui.comboBox_port->findText(QString::number(port));
    if (index >= 0)
        ui.comboBox_port->setCurrentIndex(index);
}

// Where the LUT file dialogs start: the folder of the last file saved or
// loaded, "." before the first.
QString LumeyeGUI::lastFolder(const char* key) const
{
    const QString folder = QSettings().value(key).toString();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

void LumeyeGUI::rememberFolder(const char* key, const QString& fileName)
{
    QSettings().setValue(key, QFileInfo(fileName).absolutePath());
}
