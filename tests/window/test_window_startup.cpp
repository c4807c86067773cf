// The main window as it comes up: title, page, status line, which controls
// are usable before any connection, the form's ranges and the radio ids.
#include "datalink.h"
#include "displaysetup.h"
#include "lumeyegui.h"
#include "settingswrite.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Checks the state the LumeyeGUI constructor leaves behind, by reading the window's public members
// directly and, in a few tests, by driving one widget and watching the signal or member it
// changes. Each test builds its own window, so the tests can run in any order; the one state that
// outlives a test is the list of recorded connect warnings, which its test clears first. Only the
// image test shows the window, because sizes are settled by layout once it is shown.
TEST(WindowStartup, ShowsTitleSettingsPageAndStatus)
{
    LumeyeGUI window;
    EXPECT_EQ(window.windowTitle(), "LumeyeGUI");
    EXPECT_EQ(window.ui.tabWidget->currentWidget(), window.ui.tab_2);
    EXPECT_EQ(window.ui.tabWidget->tabText(window.ui.tabWidget->currentIndex()), "Camera Settings");
    EXPECT_EQ(window.ui.tabWidget->tabText(0), "Color Look Up Table");
    EXPECT_EQ(window.ui.status->text(), "Status:");
    EXPECT_FALSE(window.settingsChanged);
}

TEST(WindowStartup, ControlsNeedingACameraStartDisabled)
{
    LumeyeGUI window;
    const Ui::LumeyeGUIClass& ui = window.ui;
    const std::vector<QWidget*> disabled = {
        ui.pushButton_connect,     ui.pushButton_checkcamera, ui.pushButton_sample,
        ui.pushButton_stream,      ui.buttonRegion,          ui.buttonGriding,          ui.buttonGVG,
        ui.WriteLUT,               ui.readLUT,               ui.autoUpdateSettings,     ui.groupBoxImageSettings,
        ui.groupBoxColorBalance,   ui.groupBoxPostProcessing, ui.groupBoxDirectRegAccess, ui.hue,
        ui.lockColours,            ui.saveCameraSettings,    ui.loadCameraSettings};
    for (QWidget* widget : disabled)
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();

    // Editing the table and its files needs no camera; the port list is
    // ready to be scanned for the link of the type shown.
    const std::vector<QWidget*> enabled = {ui.comboBox_conntype, ui.comboBox_port,       ui.pushButton_save,
                                           ui.pushButton_load,
                                           ui.eraseLut,          ui.pushButton_erase,    ui.pushButton_exchange,
                                           ui.colorCombo,        ui.checkBox_interpolate, ui.radioButton0,
                                           ui.lutView};
    for (QWidget* widget : enabled)
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
}

// The type shown is the type Connect uses: its link exists from the start.
TEST(WindowStartup, ConnectionTypeShowsFirstEntryWithItsLink)
{
    LumeyeGUI window;
    QComboBox* types = window.ui.comboBox_conntype;
    const QStringList expected = {"USB2Dynamixel", "ROBOBUILDER RBC", "CM5", "CM510", "Direct Serial Connection"};
    // The loop below runs over the expected names only, so an extra entry at the end of the combo
    // box would be noticed by this count alone.
    ASSERT_EQ(types->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(types->itemText(i), expected[i]);
    EXPECT_EQ(types->currentText(), "USB2Dynamixel");
    // The cast gives null both for a link of another class and for no link at all, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<DataLinkUSB2Dyn*>(window.link), nullptr);
    EXPECT_FALSE(window.link->portOpen);
    EXPECT_EQ(window.ui.comboBox_port->count(), 0);
}

TEST(WindowStartup, SelectingTheCurrentConnectionTypeCreatesNoLink)
{
    LumeyeGUI window;
    const DataLink* first = window.link;
    QSignalSpy changes(window.ui.comboBox_conntype, QOverload<int>::of(&QComboBox::currentIndexChanged));
    window.ui.comboBox_conntype->setCurrentIndex(0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(window.link, first);
}

TEST(WindowStartup, SettingsRangesAndRegisterFields)
{
    LumeyeGUI window;
    const Ui::LumeyeGUIClass& ui = window.ui;
    struct Range {
        QSlider* slider;
        int maximum;
        QSpinBox* value;  // beside the slider; hue shows its value as a label
    };
    const Range ranges[] = {{ui.exposure, 500000, ui.exposureValue},   {ui.gain, 255, ui.gainValue},
                            {ui.redGain, 63, ui.redGainValue},         {ui.greenGain, 63, ui.greenGainValue},
                            {ui.blueGain, 63, ui.blueGainValue},       {ui.contrast, 255, ui.contrastValue},
                            {ui.brightness, 255, ui.brightnessValue}, {ui.saturation, 255, ui.saturationValue},
                            {ui.hue, 99, nullptr}};
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.slider->objectName().toStdString());
        EXPECT_EQ(range.slider->minimum(), 0);
        EXPECT_EQ(range.slider->maximum(), range.maximum);
        EXPECT_EQ(range.slider->value(), 0);
        EXPECT_EQ(range.slider->orientation(), Qt::Vertical);
        if (range.value) {
            EXPECT_EQ(range.value->minimum(), 0);
            EXPECT_EQ(range.value->maximum(), range.maximum);
            EXPECT_EQ(range.value->value(), 0);
            // A value being typed reaches the slider only once it is entered.
            EXPECT_FALSE(range.value->keyboardTracking());
        }
    }
    EXPECT_EQ(ui.hueValue->text(), "0");
    EXPECT_FALSE(ui.hueValue->isEnabled());
    EXPECT_EQ(ui.exposure->pageStep(), 100);
    for (QSpinBox* box : {ui.regAddr, ui.regData}) {
        EXPECT_EQ(box->displayIntegerBase(), 16);
        EXPECT_EQ(box->maximum(), 255);
        EXPECT_EQ(box->value(), 0);
    }
    for (QPushButton* button : {ui.pushButton_connect, ui.pushButton_sample, ui.pushButton_stream, ui.autoUpdateSettings})
        EXPECT_TRUE(button->isCheckable()) << button->objectName().toStdString();
}

// The form wires its signals to the window's slots by name; a name that
// does not match makes Qt warn at construction instead of failing the build.
std::vector<QString> gConnectWarnings;

// A Qt message handler is a plain function pointer and cannot capture anything, hence the global
// list. While it is installed, messages that do not match are dropped instead of printed.
void recordConnectWarnings(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains("QObject::connect"))
        gConnectWarnings.push_back(message);
}

TEST(WindowStartup, EveryFormConnectionFindsItsSlot)
{
    // The list outlives the test, so a repeated run in the same process would otherwise report old
    // warnings again.
    gConnectWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordConnectWarnings);
    {
        // The window lives only inside this block, so it is both built and destroyed while the
        // recorder is installed; the earlier handler is back before any failure is reported.
        LumeyeGUI window;
    }
    qInstallMessageHandler(previous);
    for (const QString& warning : gConnectWarnings)
        ADD_FAILURE() << warning.toStdString();
}

TEST(WindowStartup, TimerTicksEvery300Ms)
{
    LumeyeGUI window;
    ASSERT_NE(window.timer, nullptr);
    EXPECT_TRUE(window.timer->isActive());
    EXPECT_EQ(window.timer->interval(), 300);
    // A QObject deletes its children, so this parent ties the timer's life to the window's.
    EXPECT_EQ(window.timer->parent(), &window);
}

TEST(WindowStartup, RadioButtonsCarryTheirClassAsId)
{
    LumeyeGUI window;
    const Ui::LumeyeGUIClass& ui = window.ui;
    QRadioButton* const radios[8] = {ui.radioButton0, ui.radioButton1, ui.radioButton2, ui.radioButton3,
                                     ui.radioButton4, ui.radioButton5, ui.radioButton6, ui.radioButton7};
    const char* const names[8] = {"Background", "Color 1", "Color 2", "Color 3",
                                  "Color 4",    "Color 5", "Color 6", "Color 7"};
    EXPECT_TRUE(ui.buttonGroup->exclusive());
    // The class being edited shows as chosen: the table's class 0.
    EXPECT_EQ(window.ui.lutView->currentClass, 0);
    EXPECT_EQ(ui.buttonGroup->checkedButton(), ui.radioButton0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(ui.buttonGroup->id(radios[k]), k);
        EXPECT_EQ(radios[k]->text(), names[k]);
        // The form's place and height; the form's width unless the font
        // needs more for the text, the same for all eight.
        EXPECT_EQ(radios[k]->geometry(), QRect(10, 10 + 20 * k, radios[0]->width(), 17));
        EXPECT_GE(radios[k]->width(), std::max(97, radios[k]->sizeHint().width()));
        EXPECT_EQ(ui.colorCombo->itemText(k), names[k]);
    }
}

TEST(WindowStartup, ClickingRadioButtonThreeSelectsClassThree)
{
    LumeyeGUI window;
    QSignalSpy clicks(window.ui.buttonGroup, &QButtonGroup::idClicked);
    EXPECT_EQ(window.ui.lutView->currentClass, 0);
    window.ui.radioButton3->click();
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 3);
    EXPECT_EQ(window.ui.lutView->currentClass, 3);
}

// The keyboard order of the connection controls, the tab widget and the
// table commands, as met walking the focus chain from the first of them.
TEST(WindowStartup, TabOrderFollowsTheControls)
{
    LumeyeGUI window;
    const Ui::LumeyeGUIClass& ui = window.ui;
    const std::vector<QWidget*> order = {ui.comboBox_conntype,  ui.comboBox_port, ui.pushButton_connect,
                                         ui.pushButton_checkcamera, ui.tabWidget,  ui.WriteLUT,
                                         ui.readLUT,            ui.checkBox_interpolate, ui.pushButton_exchange,
                                         ui.colorCombo};
    std::vector<QWidget*> met;
    QWidget* widget = ui.comboBox_conntype;
    // The focus chain is a ring, so without the step limit a listed control missing from it would
    // keep the loop running for ever.
    for (int steps = 0; steps < 500 && met.size() < order.size(); ++steps) {
        QWidget* listed = widget;
        // A tab widget hands its keyboard focus to its tab bar, so meeting the bar counts as
        // meeting the tab widget.
        if (widget == ui.tabWidget->tabBar())
            listed = ui.tabWidget;
        // Widgets not listed are skipped and repeats ignored, so only the relative order of the
        // listed ones is tested; others may lie between them.
        if (std::find(order.begin(), order.end(), listed) != order.end() &&
            std::find(met.begin(), met.end(), listed) == met.end())
            met.push_back(listed);
        widget = widget->nextInFocusChain();
    }
    ASSERT_EQ(met.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(met[i], order[i]) << "position " << i << ": " << met[i]->objectName().toStdString();
}

// At zoom 1 image positions are view positions: the views ask for exactly
// the 160 x 120 image and show it from their top-left corner, unscaled.
TEST(WindowStartup, ImagesAtZoomOneMapOneToOne)
{
    LumeyeGUI window;
    window.ui.zoomCombo->setCurrentIndex(1);
    // Layout sizes are applied on showing and through events, so the width and height checks need
    // both calls.
    window.show();
    QApplication::processEvents();
    for (PixelImageView* view : {static_cast<PixelImageView*>(window.ui.originalImage), window.ui.overlayImage,
                                 window.ui.resultImage}) {
        EXPECT_EQ(view->zoom(), 1) << view->objectName().toStdString();
        EXPECT_EQ(view->minimumSize(), QSize(160, 120)) << view->objectName().toStdString();
        EXPECT_GE(view->height(), 120) << view->objectName().toStdString();
        EXPECT_GE(view->width(), 160) << view->objectName().toStdString();
        EXPECT_FALSE(view->hasScaledContents());
        EXPECT_TRUE(view->alignment() & Qt::AlignLeft);
        EXPECT_TRUE(view->alignment() & Qt::AlignTop);
        QPoint pixel;
        // Positions go to the nearest pixel: 159.4 still gives column 159, the last one, while
        // 159.5 below would give 160 and is refused although its row, 10, is valid.
        ASSERT_TRUE(view->imagePixelAt(QPointF(159.4, 119.4), &pixel));
        EXPECT_EQ(pixel, QPoint(159, 119));
        EXPECT_FALSE(view->imagePixelAt(QPointF(159.5, 10), &pixel));
    }
    EXPECT_GE(window.ui.lutView->width(), 500);
    EXPECT_GE(window.ui.lutView->height(), 300);
}

// A first start (nothing remembered) opens on the colour table, where
// training happens; a later start reopens the page used last, and a page
// that is no longer there gives the first start's.
TEST(WindowStartup, OpensOnTheColourTableThenOnThePageLastUsed)
{
    {
        LumeyeGUI first;
        first.restoreLastRun();
        EXPECT_EQ(first.ui.tabWidget->currentWidget(), first.ui.tab);
        first.ui.tabWidget->setCurrentIndex(1);
        first.close();
    }
    {
        LumeyeGUI next;
        next.restoreLastRun();
        EXPECT_EQ(next.ui.tabWidget->currentWidget(), next.ui.tab_2);
    }
    QSettings().setValue(LumeyeGUI::TAB_KEY, 7);
    LumeyeGUI damaged;
    damaged.restoreLastRun();
    EXPECT_EQ(damaged.ui.tabWidget->currentWidget(), damaged.ui.tab);
}

// On X11 the window draws without OpenGL unless the user chose an
// integration: Qt's own set-up would load a graphics driver it never uses.
TEST(WindowStartup, DisplayDrawsWithoutOpenGLUnlessTheUserChose)
{
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    chooseDisplayDefaults();
#ifdef _WIN32
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) << "the Windows build stays as it is";
#else
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
#endif
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    chooseDisplayDefaults();
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("xcb_egl")) << "the user's choice is kept";
    if (wasSet)
        qputenv("QT_XCB_GL_INTEGRATION", before);
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");
}

namespace {

// Points the settings somewhere else for a test, the writer's own too,
// and back to where they were afterwards.
class SettingsFolder {
public:
    explicit SettingsFolder(const QString& folder)
        : before_(QFileInfo(QFileInfo(QSettings().fileName()).absolutePath()).absolutePath())
    {
        point(folder);
    }
    ~SettingsFolder() { point(before_); }

private:
    static void point(const QString& folder)
    {
        finishSettingWrites();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    }
    QString before_;
};

const char* const NOT_SAVED = "Settings not saved: ";

bool waitForStatus(LumeyeGUI& window, const QString& start)
{
    return QTest::qWaitFor([&] { return window.ui.status->text().startsWith(start); }, 10000);
}

}  // namespace

// Remembered settings that cannot be written (a read-only folder, a file
// where the folder should be) are named once in the status line while the
// window runs, not lost at its end without a word: at once when the file
// cannot be written from the start, else at the first write that fails.
TEST(WindowStartup, SettingsThatCannotBeWrittenAreNamedOnce)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps the settings in the registry";
#endif
    QTemporaryDir folder;
    {
        // A file where the settings' folder would be made: nobody, root
        // included, can write there.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsFolder settings(folder.filePath(QStringLiteral("blocker/settings")));
        LumeyeGUI window;
        ASSERT_TRUE(waitForStatus(window, NOT_SAVED)) << window.ui.status->text().toStdString();
        EXPECT_EQ(window.ui.status->text(),
                  QStringLiteral("Settings not saved: %1 cannot be written, so this run will not be remembered")
                      .arg(QDir::toNativeSeparators(QSettings().fileName())));
        // Once: the writes that fail later say nothing more.
        window.ui.status->setText(QStringLiteral("Status:"));
        writeSetting(QStringLiteral("test/later"), 1);
        finishSettingWrites();
        QTest::qWait(50);
        EXPECT_EQ(window.ui.status->text(), QStringLiteral("Status:"));
    }
    {
        // Writable at the start; then the folder goes and a file takes its
        // place, as a disk taken away would leave it.
        const QString place = folder.filePath(QStringLiteral("later"));
        ASSERT_TRUE(QDir().mkpath(place));
        SettingsFolder settings(place);
        LumeyeGUI window;
        QTest::qWait(50);
        EXPECT_FALSE(window.ui.status->text().startsWith(NOT_SAVED)) << window.ui.status->text().toStdString();
        ASSERT_TRUE(QDir(place).removeRecursively());
        QFile blocker(place);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        writeSetting(QStringLiteral("test/failing"), 2);
        EXPECT_TRUE(waitForStatus(window, NOT_SAVED)) << window.ui.status->text().toStdString();
    }
}
