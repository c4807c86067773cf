// The last run, kept with QSettings under the organisation and application
// names that main sets: connection type, port, window geometry, zoom and
// tab page (the folders of the files are filechoice's). A first start finds
// none of them: the window then fills the screen's room and opens on the
// colour table.
#include "windowchrome.h"

#include "camerasession.h"
#include "settingswrite.h"

#include <QShowEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

namespace {
const QSize FIRST_START_SIZE(817, 743);
}  // namespace

namespace {
QRect screenRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

bool onAScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(place))
            return true;
    return false;
}
}  // namespace

// Remembered values are checked like any input: a geometry that is
// damaged (Qt takes a cut one as 0 x 0), off every screen or smaller than
// the content gives way to the first-start size; a type or port outside
// the lists is ignored.
void WindowChrome::restoreLastRun()
{
    QSettings settings;
    if (!window_->restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray()) || !onAScreen(window_->geometry()))
        placeForFirstStart();
    else
        checkRestoredSize_ = true;  // against the content, once it is shown and measured

    // The page last used; at first the colour table, where training
    // happens (the settings page is off until a camera is connected).
    bool ok = false;
    const int tab = settings.value(TAB_KEY).toInt(&ok);
    ui.tabWidget->setCurrentIndex(ok && tab >= 0 && tab < ui.tabWidget->count() ? tab : 0);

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
        gate_.setEnabled(ui.pushButton_connect, session_->link() != nullptr);
    }
    updateControlHints();
}

// A first start takes the screen's room, not more: the camera images and
// the 3-D view get all of it. Maximised, so a window manager keeps the
// frame inside the room; the geometry serves where there is none.
void WindowChrome::placeForFirstStart()
{
    firstStart_ = true;
    const QRect room = screenRoom(*window_);
    if (room.isEmpty()) {
        window_->resize(FIRST_START_SIZE);
        return;
    }
    window_->setGeometry(room);
    window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}

// Where the window is not maximised after all (no room was known), it
// grows to its content on its first showing, as far as the screen has
// room. Only then are the controls shown and their sizes known; a tab
// page's controls count only once the page has been shown, so each page is
// shown once to be measured.
void WindowChrome::fitFirstStartToContent()
{
    if (window_->windowState() & Qt::WindowMaximized)
        return;  // the screen's room already
    const QSize wanted = window_->size().expandedTo(sizeForContent());
    if (wanted != window_->size())
        window_->resize(wanted);
}

// The window size at which the content needs no scrolling, as far as the
// screen has room.
QSize WindowChrome::sizeForContent()
{
    const int page = ui.tabWidget->currentIndex();
    QSize content;
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        ui.tabWidget->setCurrentIndex(i);
        content = content.expandedTo(contentMinimum());
    }
    ui.tabWidget->setCurrentIndex(page);
    const QSize around(window_->width() - ui.windowArea->maximumViewportSize().width(),
                       window_->height() - ui.windowArea->maximumViewportSize().height());
    const QRect room = screenRoom(*window_);
    return room.isEmpty() ? content + around : (content + around).boundedTo(room.size());
}

void WindowChrome::windowShown(const QShowEvent* event)
{
    if (event->spontaneous())
        return;
    // The zoom counts the device pixels of the screen the window is on:
    // moved to a screen of another scale, Fit looks again.
    if (!followingScreen_ && window_->windowHandle()) {
        followingScreen_ = true;
        connect(window_->windowHandle(), &QWindow::screenChanged, this,
                [this] { QTimer::singleShot(0, this, &WindowChrome::fitImageZoom); });
    }
    if (checkRestoredSize_) {
        checkRestoredSize_ = false;
        const QSize needed = sizeForContent();
        if (!(window_->windowState() & Qt::WindowMaximized) &&
            (window_->width() < needed.width() || window_->height() < needed.height()))
            placeForFirstStart();
    }
    if (firstStart_) {
        firstStart_ = false;
        fitFirstStartToContent();
    }
}

void WindowChrome::windowClosing()
{
    writeSetting(QString::fromLatin1(GEOMETRY_KEY), window_->saveGeometry());
    writeSetting(QString::fromLatin1(TAB_KEY), ui.tabWidget->currentIndex());
}

// The port of a connection that opened.
void WindowChrome::rememberPort()
{
    if (session_->portOpen())
        writeSetting(QString::fromLatin1(PORT_KEY), ui.comboBox_port->currentText().toInt());
}

void WindowChrome::selectRememberedPort()
{
    bool ok = false;
    const int port = QSettings().value(PORT_KEY).toInt(&ok);
    if (!ok)
        return;
    const int index = ui.comboBox_port->findText(QString::number(port));
    if (index >= 0)
        ui.comboBox_port->setCurrentIndex(index);
}
