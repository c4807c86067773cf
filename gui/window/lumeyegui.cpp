#include "lumeyegui.h"

#include "datalink.h"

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

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LumeyeGUI::timerTick);
    timer->start(300);

    setUpDisplay();
    setUpHistory();
    setUpHints();
    // After the form's own connections, so these run once the slots are done.
    connect(ui.comboBox_conntype, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        rememberConnectionType(index);
        updateControlHints();
    });
    connect(ui.comboBox_port, &PortComboBox::gotFocus, this, [this] {
        selectRememberedPort();
        updateControlHints();
    });
    connect(ui.pushButton_connect, &QPushButton::clicked, this, [this](bool connected) {
        if (connected)
            rememberPort();
    });
    connect(ui.autoUpdateSettings, &QPushButton::toggled, this, &LumeyeGUI::updateControlHints);

    // The connection type shown is the one Connect uses: its link exists
    // from the start, as a change of the selection creates it later.
    selectConnType(ui.comboBox_conntype->currentIndex());
    updateControlHints();
}

LumeyeGUI::~LumeyeGUI()
{
    if (link && link->portOpen)
        link->closePort();
    delete link;
}
