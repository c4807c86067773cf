// The last run, kept with QSettings under the organisation and application
// names that main sets: connection type, port, the folders of the last LUT
// save and load, window geometry and zoom. A first start finds none of them
// and starts as the window always did.
#include "lumeyegui.h"

#include "datalink.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>

namespace {
const QSize FIRST_START_SIZE(817, 743);
}  // namespace

void LumeyeGUI::restoreLastRun()
{
    QSettings settings;
    if (!restoreGeometry(settings.value(GEOMETRY_KEY).toByteArray()))
        placeForFirstStart();

    bool ok = false;
    const int zoom = settings.value(ZOOM_KEY).toInt(&ok);
    if (ok && zoom >= 0 && zoom < ui.zoomCombo->count())
        ui.zoomCombo->setCurrentIndex(zoom);

    // As the user's change of the selection would: the combo already shows
    // entry 0 without a link, so that entry is created directly.
    const int type = settings.value(CONNECTION_TYPE_KEY).toInt(&ok);
    if (ok && type >= 0 && type < ui.comboBox_conntype->count()) {
        if (type == ui.comboBox_conntype->currentIndex())
            selectConnType(type);
        else
            ui.comboBox_conntype->setCurrentIndex(type);
    }
    // Shown until the first scan, which then picks it again if it is found.
    const int port = settings.value(PORT_KEY).toInt(&ok);
    if (ok && ui.comboBox_port->count() == 0)
        ui.comboBox_port->addItem(QString::number(port));
    updateControlHints();
}

namespace {
QRect screenRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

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
    const int page = ui.tabWidget->currentIndex();
    QSize content;
    for (int i = 0; i < ui.tabWidget->count(); ++i) {
        ui.tabWidget->setCurrentIndex(i);
        content = content.expandedTo(contentMinimum());
    }
    ui.tabWidget->setCurrentIndex(page);
    const QSize around(width() - ui.windowArea->maximumViewportSize().width(),
                       height() - ui.windowArea->maximumViewportSize().height());
    QSize wanted = size().expandedTo(content + around);
    const QRect room = screenRoom(*this);
    if (!room.isEmpty())
        wanted = wanted.boundedTo(room.size());
    if (wanted != size())
        resize(wanted);
}

void LumeyeGUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (firstStart && !event->spontaneous()) {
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
