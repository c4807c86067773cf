#include "lumeyegui.h"

#include "cameratablestate.h"
#include "lutmodel.h"
#include "cliprecorder.h"
#include "openclip.h"
#include "resultnote.h"
#include "settingswrite.h"
#include "shownpicture.h"
#include "tabledocument.h"
#include "tablehistory.h"
#include "wheelfocus.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

LumeyeGUI::LumeyeGUI(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);

    // The form adds the radio buttons with automatic ids; the id is the
    // colour class the button selects.
    QRadioButton* const radios[8] = {ui.radioButton0, ui.radioButton1, ui.radioButton2, ui.radioButton3,
                                     ui.radioButton4, ui.radioButton5, ui.radioButton6, ui.radioButton7};
    for (int id = 0; id < 8; ++id)
        ui.buttonGroup->setId(radios[id], id);
    // The class being edited is always shown as chosen: at first the
    // table's class 0, the background.
    ui.buttonGroup->button(ui.lutView->currentClass)->setChecked(true);

    link = nullptr;
    settingsChanged = false;

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LumeyeGUI::timerTick);
    timer->start(300);

    session = new CameraSession(this);
    table = new TableDocument(this, ui.lutView, ui.pushButton_undo, ui.pushButton_redo);
    history = table->history();
    chrome = new WindowChrome(this, ui, session, history->stack(), table->model());
    pictures = new ShownPicture({ui.originalImage, ui.overlayImage}, this);
    cameraTable = new CameraTableState(ui.cameraTableState, this);
    resultNote = new ResultNote(ui.regionTable, this);
    connectSession();
    connect(pictures, &ShownPicture::show, this, &LumeyeGUI::cameraPicture);
    connect(ui.liveResults, &QCheckBox::toggled, this, &LumeyeGUI::liveResultsSwitched);
    connect(table, &TableDocument::statusText, ui.status, &QLabel::setText);
    connect(ui.pushButton_stream, &QPushButton::toggled, this, &LumeyeGUI::streamSwitched);

    setUpClip();
    setUpTraining();
    setUpSettingsPage();
    setUpMenu();
    // Spin boxes and combo boxes take the wheel only with the focus, so the
    // wheel scrolls the window.
    wheelOnlyWhenFocused(this);

    // The connection type shown is the one Connect uses: its link exists
    // from the start, as a change of the selection creates it later.
    selectConnType(ui.comboBox_conntype->currentIndex());
    chrome->updateControlHints();
    // Said once, while the window runs: a run that could not be remembered
    // must not end without a word.
    tellSettingsWriteFailure(this, [this](const QString& fileName) {
        ui.status->setText(QStringLiteral("Settings not saved: %1 cannot be written, so this run will not be "
                                          "remembered")
                               .arg(QDir::toNativeSeparators(fileName)));
    });
}

LumeyeGUI::~LumeyeGUI()
{
    endSettingsWriteTelling(this);
    session->shutdown();
}

LutModel& LumeyeGUI::tableModel() const
{
    return *table->model();
}

void LumeyeGUI::connectSession()
{
    CameraSession* s = session;
    connect(s, &CameraSession::portsScanned, this, &LumeyeGUI::portsScanned);
    connect(s, &CameraSession::portOpened, this, &LumeyeGUI::portOpened);
    connect(s, &CameraSession::portClosed, this, &LumeyeGUI::portClosed);
    connect(s, &CameraSession::cameraChecked, this, &LumeyeGUI::cameraChecked);
    connect(s, &CameraSession::connectionLost, this, &LumeyeGUI::connectionLost);
    connect(s, &CameraSession::captured, this, &LumeyeGUI::captured);
    connect(s, &CameraSession::streamed, this, &LumeyeGUI::streamed);
    connect(s, &CameraSession::liveRegionsRead, this, &LumeyeGUI::liveRegionsRead);
    connect(s, &CameraSession::lutWritten, this, &LumeyeGUI::lutWritten);
    connect(s, &CameraSession::lutRead, this, &LumeyeGUI::lutRead);
    connect(s, &CameraSession::regionsRead, this, &LumeyeGUI::regionsRead);
    connect(s, &CameraSession::gridRead, this, &LumeyeGUI::gridRead);
    connect(s, &CameraSession::gvgRead, this, &LumeyeGUI::gvgRead);
    connect(s, &CameraSession::factoryReset, this, &LumeyeGUI::factoryReset);
    connect(s, &CameraSession::registerRead, this, &LumeyeGUI::registerRead);
    connect(s, &CameraSession::settingsRead, this, &LumeyeGUI::settingsRead);
    connect(s, &CameraSession::coloursLocked, this, &LumeyeGUI::coloursLocked);
    connect(s, &CameraSession::settingsToSaveRead, this, &LumeyeGUI::settingsToSaveRead);
    connect(s, &CameraSession::settingsLoaded, this, &LumeyeGUI::settingsLoaded);
}

void LumeyeGUI::restoreLastRun()
{
    chrome->restoreLastRun();
}

void LumeyeGUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    chrome->windowShown(event);
}

// Closing first stops the camera operation under way, then asks about
// unsaved changes of the table and about a recording never saved; a window
// that closes has its port closed.
void LumeyeGUI::closeEvent(QCloseEvent* event)
{
    session->cancel();
    session->setStreaming(false);
    // A recording under way becomes the clip open, which is asked about
    // below.
    if (recorder->recording()) {
        const QSignalBlocker quiet(ui.pushButton_record);
        ui.pushButton_record->setChecked(false);
        endRecording(false);
    }
    if (!table->mayClose() || !closeClip()) {
        event->ignore();
        return;
    }
    chrome->windowClosing();
    if (ui.pushButton_connect->isChecked())
        session->closePort();
    QWidget::closeEvent(event);
}
