#include "lumeyegui.h"

#include <QButtonGroup>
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

    link = nullptr;
    settingsChanged = false;
    session = new CameraSession(this);
    connectSession();
    gate.setControls({ui.comboBox_port, ui.comboBox_conntype, ui.pushButton_connect, ui.pushButton_checkcamera,
                      ui.pushButton_sample, ui.buttonRegion, ui.buttonGriding, ui.buttonGVG, ui.readLUT, ui.WriteLUT,
                      ui.groupBoxDirectRegAccess});

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LumeyeGUI::timerTick);
    timer->start(300);

    setUpDisplay();
    setUpOperationStrip();
    setUpHistory();
    setUpHints();
    // After the form's own connections, so these run once the slots are done.
    connect(ui.comboBox_conntype, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        rememberConnectionType(index);
        updateControlHints();
    });
    connect(ui.comboBox_port, &PortComboBox::gotFocus, this, &LumeyeGUI::updateControlHints);
    connect(ui.autoUpdateSettings, &QPushButton::toggled, this, &LumeyeGUI::updateControlHints);

    // The connection type shown is the one Connect uses: its link exists
    // from the start, as a change of the selection creates it later.
    selectConnType(ui.comboBox_conntype->currentIndex());
    updateControlHints();
}

// The session closes the port and ends its thread before the widgets go.
LumeyeGUI::~LumeyeGUI()
{
    session->shutdown();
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
    connect(s, &CameraSession::lutWritten, this, &LumeyeGUI::lutWritten);
    connect(s, &CameraSession::lutRead, this, &LumeyeGUI::lutRead);
    connect(s, &CameraSession::regionsRead, this, &LumeyeGUI::regionsRead);
    connect(s, &CameraSession::gridRead, this, &LumeyeGUI::gridRead);
    connect(s, &CameraSession::gvgRead, this, &LumeyeGUI::gvgRead);
    connect(s, &CameraSession::factoryReset, this, &LumeyeGUI::factoryReset);
    connect(s, &CameraSession::registerRead, this, &LumeyeGUI::registerRead);
    connect(s, &CameraSession::settingsRead, this, &LumeyeGUI::settingsRead);
    connect(s, &CameraSession::operationChanged, this, [this] {
        if (session->operation() == CameraSession::Operation::None)
            gate.open();
        else
            gate.close();
        showOperation();
        updateControlHints();
    });
}
