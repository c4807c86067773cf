// Choosing the connection type, scanning, connecting and disconnecting, and
// the camera check: which link is made and which controls each state enables.
#include "camera_rig.h"

#include "bus_hal.h"
#include "datalink.h"

#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>

namespace {

// Maps object names to effective enabled states, so two snapshots taken around an action can be
// compared with ==. Widgets without an object name are left out, and if two share a name the one
// visited last decides the entry. isEnabled() also reports false for a child whose parent is
// disabled, so switching a group box shows up in the entries of its named children too.
std::map<QString, bool> enabledStates(LumeyeGUI& window)
{
    std::map<QString, bool> states;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->objectName().isEmpty())
            states[widget->objectName()] = widget->isEnabled();
    return states;
}

// The controls that connecting enables unconditionally and disconnecting disables.
std::vector<QWidget*> cameraControls(LumeyeGUI& window)
{
    const Ui::LumeyeGUIClass& ui = window.ui;
    return {ui.pushButton_sample, ui.buttonRegion,          ui.buttonGriding,
            ui.pushButton_checkcamera, ui.autoUpdateSettings, ui.groupBoxDirectRegAccess,
            ui.WriteLUT,          ui.readLUT};
}

// One row of the connection table. linkClass is a pointer because std::type_info cannot be copied;
// the object behind typeid lives until the program ends, so the pointer stays valid.
struct ConnectCase {
    int type;
    int model;
    const char* status;
    const std::type_info* linkClass;
    // True in the USB2DYN rows alone, whatever the model.
    bool stream;
    // Follows the camera model, not the link: true in the rows with model 30.
    bool gvg;
};

// Builds the test's name, so it may hold only letters, digits and underscores and must be unique:
// two rows with the same type and model would clash.
std::string caseName(const ConnectCase& c)
{
    // Indexed by the connection type, so the order here has to follow the values of the type
    // constants; a new type needs its name at the matching place.
    const char* const types[] = {"USB2Dynamixel", "RBC", "CM5", "CM510", "Direct"};
    return std::string(types[c.type]) + "_model" + std::to_string(c.model);
}
std::string connectCaseName(const ::testing::TestParamInfo<ConnectCase>& info) { return caseName(info.param); }
// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const ConnectCase& c, std::ostream* out) { *out << caseName(c); }

class Connecting : public WindowOnCamera, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(Connecting, SetsControlsOnConnectAndDisconnect)
{
    const ConnectCase& c = GetParam();
    startCamera(c.model, c.type);
    const Ui::LumeyeGUIClass& ui = window.ui;
    ASSERT_NE(window.link, nullptr);
    // typeid on the dereferenced pointer gives the class of the object itself, so a class derived
    // from the expected one would fail here.
    EXPECT_EQ(typeid(*window.link), *c.linkClass);
    EXPECT_TRUE(window.link->portOpen);
    EXPECT_EQ(ui.status->text(), c.status);

    // Both boxes are locked while the port is open; choosing another type replaces the link
    // object, as the next test shows.
    EXPECT_FALSE(ui.comboBox_port->isEnabled());
    EXPECT_FALSE(ui.comboBox_conntype->isEnabled());
    for (QWidget* control : cameraControls(window))
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(ui.pushButton_stream->isEnabled(), c.stream);
    EXPECT_EQ(ui.buttonGVG->isEnabled(), c.gvg);
    // The settings groups follow Auto Update Settings alone.
    EXPECT_FALSE(ui.groupBoxImageSettings->isEnabled());

    disconnectWindow(window);
    // The link object outlives the disconnect; just its port is closed, so the pointer can still
    // be read here.
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_EQ(ui.status->text(), "Port Closed");
    EXPECT_TRUE(ui.comboBox_port->isEnabled());
    EXPECT_TRUE(ui.comboBox_conntype->isEnabled());
    for (QWidget* control : cameraControls(window))
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(ui.pushButton_stream->isEnabled());
    EXPECT_FALSE(ui.buttonGVG->isEnabled());
}

// CM5 and CM510 share one link class, so their rows differ in the type chosen and the model but
// expect the same typeid.
INSTANTIATE_TEST_SUITE_P(
    EachType, Connecting,
    ::testing::Values(
        ConnectCase{USB2DYN, 20, "Check Camera: Lumeye2 Found", &typeid(DataLinkUSB2Dyn), true, false},
        ConnectCase{USB2DYN, 30, "Check Camera: Lumeye3.0 Found", &typeid(DataLinkUSB2Dyn), true, true},
        ConnectCase{USB2DYN, 10, "Check Camera: Lumeye Found", &typeid(DataLinkUSB2Dyn), true, false},
        ConnectCase{RBC, 20, "Check Camera: Lumeye2 Found", &typeid(DataLinkRoboBuilder), false, false},
        ConnectCase{RBC, 30, "Check Camera: Lumeye3.0 Found", &typeid(DataLinkRoboBuilder), false, true},
        ConnectCase{CM5, 15, "Check Camera: Lumeye1.5 Found", &typeid(DataLinkCM5), false, false},
        ConnectCase{CM510, 30, "Check Camera: Lumeye3.0 Found", &typeid(DataLinkCM5), false, true},
        ConnectCase{DIRECT, 20, "Check Camera: Lumeye2 Found", &typeid(DataLinkDirectConn), false, false}),
    connectCaseName);

TEST_F(WindowOnCamera, ChangingTypeReplacesLinkAndStopsStreaming)
{
    // No connection type is passed, so the test itself chooses the type, scans and connects.
    startCamera(20);
    chooseConnection(window, USB2DYN);
    window.portsFocused();
    ASSERT_TRUE(waitForSession(window));
    ASSERT_EQ(window.ui.comboBox_port->count(), 1);
    // The list holds the bare number: the entry for the port COM3 reads "3".
    EXPECT_EQ(window.ui.comboBox_port->currentText(), "3");
    EXPECT_TRUE(window.ui.pushButton_connect->isEnabled());
    // No connection has enabled Stream yet. It is switched on and checked by hand, as otherwise
    // the two checks after the type change could pass without the window doing anything.
    window.ui.pushButton_stream->setEnabled(true);
    window.ui.pushButton_stream->setChecked(true);
    // A marker text: it survives only if the type change leaves the status line alone.
    window.ui.status->setText("before");

    window.ui.comboBox_conntype->setCurrentIndex(CM510);
    EXPECT_EQ(typeid(*window.link), typeid(DataLinkCM5));
    EXPECT_FALSE(window.ui.pushButton_stream->isChecked());
    EXPECT_FALSE(window.ui.pushButton_stream->isEnabled());
    // The port list, Connect and the status line stay as they were.
    EXPECT_EQ(window.ui.comboBox_port->count(), 1);
    EXPECT_TRUE(window.ui.comboBox_port->isEnabled());
    EXPECT_TRUE(window.ui.pushButton_connect->isEnabled());
    EXPECT_EQ(window.ui.status->text(), "before");
    // Connecting with the new type needs no new scan.
    window.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Check Camera: Lumeye2 Found");
}

TEST_F(WindowOnCamera, OpeningThePortListScansIt)
{
    startCamera(20);
    chooseConnection(window, USB2DYN);
    // Opens the list as a user would, instead of calling portsFocused(), so the connection between
    // the popup and the scan is tested too.
    window.ui.comboBox_port->showPopup();
    ASSERT_TRUE(waitForSession(window));
    window.ui.comboBox_port->hidePopup();
    EXPECT_EQ(window.ui.comboBox_port->count(), 1);
    EXPECT_TRUE(window.ui.pushButton_connect->isEnabled());
}

// The scan runs in the camera thread and ends after the click that opened
// the list: the list still opens on its first click, with every port found
// and tall enough for all of them, whether it was empty before or held one
// port only.
TEST(WindowConnection, FirstOpeningOfThePortListShowsEveryPort)
{
    EmulatedCamera camera(cameraModel(20));
    PtyPort second(5, camera.pty.dir()), third(11, camera.pty.dir()), fourth(17, camera.pty.dir());
    const QStringList found = {"3", "5", "11", "17"};
    for (const QStringList& before : {QStringList(), QStringList{"9"}}) {
        SCOPED_TRACE(before.join(',').toStdString());
        LumeyeGUI window;
        window.timer->stop();
        PortComboBox* ports = window.ui.comboBox_port;
        ports->addItems(before);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
        QTest::mouseClick(ports, Qt::LeftButton);
        QAbstractItemView* list = ports->view();
        ASSERT_TRUE(waitForEvents([&] { return list->isVisible() && !ports->popupPending(); }));
        QStringList shown;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            shown << list->model()->index(row, 0).data().toString();
            const QRect rowRect = list->visualRect(list->model()->index(row, 0));
            EXPECT_TRUE(rowRect.top() >= 0 && rowRect.bottom() < list->viewport()->height())
                << "row " << row << " is cut off: " << rowRect.top() << ".." << rowRect.bottom() << " in "
                << list->viewport()->height();
        }
        EXPECT_EQ(shown, found);
        ports->hidePopup();
        ASSERT_TRUE(waitForSession(window));
    }
}

TEST_F(WindowOnCamera, ScanFindingNothingKeepsListAndEnablesConnect)
{
    chooseConnection(window, USB2DYN);
    // Two entries that no scan produced; finding both afterwards shows that an empty result does
    // not clear the list.
    window.ui.comboBox_port->addItems({"5", "7"});
    QTemporaryDir empty;
    // Declared after the folder it points to, so it is destroyed first, while that folder still
    // exists.
    ComPortDirScope noPorts(empty.path().toStdString());
    window.portsFocused();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.comboBox_port->count(), 2);
    EXPECT_EQ(window.ui.comboBox_port->itemText(1), "7");
    EXPECT_TRUE(window.ui.pushButton_connect->isEnabled());
}

TEST(WindowConnection, EmptyPortListConnectsPortZero)
{
    // The second argument puts the emulated camera on port 0, the number used when the port box
    // has no entry to read.
    EmulatedCamera camera(cameraModel(20), 0);
    LumeyeGUI window;
    // With the timer stopped, no tick can start work of its own between the steps of the test.
    window.timer->stop();
    chooseConnection(window, USB2DYN);
    ASSERT_EQ(window.ui.comboBox_port->count(), 0);
    // Calls the slot directly, so the result does not depend on a scan having enabled the button.
    window.connectClicked(true);
    ASSERT_TRUE(waitForSession(window));
    EXPECT_TRUE(window.link->portOpen);
    EXPECT_EQ(window.ui.status->text(), "Check Camera: Lumeye2 Found");
}

// Nothing is connected: the window stays as it was before Connect, with
// every camera control off, and the status says why.
TEST_F(WindowOnCamera, PortThatDoesNotOpenLeavesTheCameraControlsOff)
{
    // The emulated camera sits on COM3, so the port 9 chosen below has nothing behind it.
    startCamera(20);
    for (int type : {USB2DYN, RBC, CM5, DIRECT}) {
        chooseConnection(window, type);
        window.ui.comboBox_port->clear();
        window.ui.comboBox_port->addItem("9");
        // No scan runs here, and click() does nothing on a disabled button. It has to come before
        // the snapshot, because the failed attempt must leave Connect enabled as well.
        window.ui.pushButton_connect->setEnabled(true);
        const std::map<QString, bool> before = enabledStates(window);
        window.ui.pushButton_connect->click();
        ASSERT_TRUE(waitForSession(window));
        EXPECT_FALSE(window.link->portOpen);
        EXPECT_EQ(window.ui.status->text(), "Check Camera: COM not open");
        // The click had checked the button; the window has to take that back itself when the port
        // does not open.
        EXPECT_FALSE(window.ui.pushButton_connect->isChecked());
        EXPECT_EQ(enabledStates(window), before) << type;
        for (QWidget* control : cameraControls(window))
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_FALSE(window.ui.pushButton_stream->isEnabled());
        EXPECT_FALSE(window.ui.buttonGVG->isEnabled());
    }
}

// The type shown at start is the one Connect uses: a new user opens the
// port list and connects without touching the type box.
TEST(WindowConnection, ConnectWorksAtStartWithoutChoosingAType)
{
    EmulatedCamera camera(cameraModel(20));
    LumeyeGUI window;
    window.timer->stop();
    window.ui.comboBox_port->showPopup();
    ASSERT_TRUE(waitForSession(window));
    window.ui.comboBox_port->hidePopup();
    ASSERT_EQ(window.ui.comboBox_port->currentText(), "3");
    window.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Check Camera: Lumeye2 Found");
    ASSERT_NE(dynamic_cast<DataLinkUSB2Dyn*>(window.link), nullptr);
    EXPECT_TRUE(window.link->portOpen);
    EXPECT_TRUE(window.ui.pushButton_stream->isEnabled());
    EXPECT_EQ(window.ui.comboBox_conntype->currentText(), "USB2Dynamixel");
}

// The lock is the Linux serial unit's (flock); a Windows port is held by
// its one open handle.
#ifndef _WIN32
// Another program holds the port (it holds the lock every program of this
// project takes): Connect says so in the status line, and connects once the
// port is free again.
TEST_F(WindowOnCamera, PortHeldByAnotherProgramIsNamedInTheStatus)
{
    startCamera(20);
    chooseConnection(window, USB2DYN);
    window.ui.comboBox_port->addItem("3");
    window.ui.pushButton_connect->setEnabled(true);
    const std::string path = std::string(getenv("COM_PORT_DIR")) + "/COM3";
    const int holder = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    window.ui.pushButton_connect->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_EQ(window.ui.status->text(), "Check Camera: COM not open (port 3 is in use by another program)");

    close(holder);
    window.connectClicked(false);
    window.connectClicked(true);
    ASSERT_TRUE(waitForSession(window));
    EXPECT_TRUE(window.link->portOpen);
    EXPECT_EQ(window.ui.status->text(), "Check Camera: Lumeye2 Found");
}

// A port in exclusive mode with nobody's lock on it (left so by a program
// that ended, or held by a program of another kind): the status line says
// what is known and how to free it, and blames no program of ours.  Root
// opens such a port anyway.
TEST_F(WindowOnCamera, PortLeftInExclusiveModeIsNamedWithTheWayToFreeIt)
{
    startCamera(20);
    chooseConnection(window, USB2DYN);
    window.ui.comboBox_port->addItem("3");
    window.ui.pushButton_connect->setEnabled(true);
    const std::string path = std::string(getenv("COM_PORT_DIR")) + "/COM3";
    const int holder = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
    window.ui.pushButton_connect->click();
    const bool done = waitForSession(window);
    close(holder);
    ASSERT_TRUE(done);
    if (geteuid() == 0) {
        EXPECT_TRUE(window.link->portOpen);
        return;
    }
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_EQ(window.ui.status->text(),
              "Check Camera: COM not open (port 3 is held exclusively, perhaps left so by a program that ended; it "
              "is a pseudo-terminal: restart the program that provides it, or free it by running \"lumeye --port 3 "
              "check\" once as root)");
}
#endif

TEST_F(WindowOnCamera, CheckCameraOnlyReplacesStatus)
{
    startCamera(30, USB2DYN);
    const std::map<QString, bool> before = enabledStates(window);
    // GVG has to be enabled beforehand, or the comparisons below could not show that a silent
    // camera leaves it enabled.
    ASSERT_TRUE(window.ui.buttonGVG->isEnabled());

    window.ui.pushButton_checkcamera->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Check Camera: Lumeye3.0 Found");
    EXPECT_EQ(enabledStates(window), before);

    // A camera that stops answering changes the text, never the buttons.
    cam().setFaults([] {
        CamSimFaults faults;
        faults.neverAnswer = true;
        return faults;
    }());
    window.ui.pushButton_checkcamera->click();
    ASSERT_TRUE(waitForSession(window));
    EXPECT_EQ(window.ui.status->text(), "Check Camera: No PING Resp.");
    EXPECT_EQ(enabledStates(window), before);
    // The failed check does not reset the model found earlier.
    EXPECT_EQ(window.link->camModel, 30);
}

TEST_F(WindowOnCamera, DisconnectKeepsCheckedStates)
{
    startCamera(20, USB2DYN);
    window.ui.pushButton_stream->setChecked(true);
    window.ui.autoUpdateSettings->setChecked(true);
    // Checking Auto Update Settings talks to the camera, so that exchange has to end before the
    // disconnect.
    ASSERT_TRUE(waitForSession(window));
    disconnectWindow(window);
    EXPECT_TRUE(window.ui.pushButton_stream->isChecked());
    EXPECT_FALSE(window.ui.pushButton_stream->isEnabled());
    EXPECT_TRUE(window.ui.autoUpdateSettings->isChecked());
    // Unlike the other camera controls, this group stays enabled after the disconnect, because it
    // follows the check box, which is still checked.
    EXPECT_TRUE(window.ui.groupBoxImageSettings->isEnabled());
}

}  // namespace

namespace {

// The camera's port disappears while connected: every operation fails with
// its own text, and the window can still be disconnected.
}  // namespace

namespace {

// Closing a connected window ends it; the port is free for the next one.
TEST(WindowConnection, ClosingAConnectedWindowReleasesThePort)
{
    EmulatedCamera camera(cameraModel(20));
    // Allocated with new because WA_DeleteOnClose makes Qt delete the window; an object on the
    // stack would be destroyed twice.
    auto* first = new LumeyeGUI;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->timer->stop();
    connectWindow(*first, CM5);
    first->show();
    // Sends a byte past the window, straight through the bus layer: 1 is the count sent and shows
    // the port is open. The same call after the close has to give a negative result.
    ASSERT_EQ(bus_hal_tx(reinterpret_cast<const unsigned char*>("x"), 1), 1);
    EXPECT_TRUE(first->close());
    // The deletion is only queued by close(), and no event loop runs here to deliver it. This call
    // carries it out at once; first must not be used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(bus_hal_tx(reinterpret_cast<const unsigned char*>("x"), 1), 0);

    LumeyeGUI second;
    second.timer->stop();
    connectWindow(second, USB2DYN);
    EXPECT_EQ(second.ui.status->text(), "Check Camera: Lumeye2 Found");
}

}  // namespace
