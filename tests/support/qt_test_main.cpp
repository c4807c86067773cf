// main of the test programs that need Qt: the tests run inside one
// offscreen QApplication (progress dialogs, pixmaps and widgets need it).
// Settings (the window's last run, the file dialogs' own) go to a temporary
// folder, never the user's, and every test starts on empty settings, as on
// a first start.
#include "private_settings.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
class FreshSettings : public ::testing::EmptyTestEventListener {
    // Every value and group goes, but not the settings' own key: clear()
    // deletes that key from Windows' registry, and a QSettings the code
    // under test keeps open (the settings writer's) would go on writing
    // through its handle on the deleted key, where nothing can read it.
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QSettings settings;
        for (const QString& key : settings.childKeys())
            settings.remove(key);
        for (const QString& group : settings.childGroups())
            settings.remove(group);
    }
};
}  // namespace

// Kept to the end of the process: the offscreen platform drops its screen
// objects when the application is destroyed, which the sanitizer build's
// leak checker would report as a leak of ours.
static QApplication* gApplication = nullptr;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir settingsFolder;
    usePrivateSettings(settingsFolder.path());
    gApplication = new QApplication(argc, argv);
#ifdef _WIN32
    // On Windows (seen under Wine), Qt's own file dialog on the offscreen
    // platform takes no file (selectFile leaves it empty) until a window
    // has been shown in the process: show one first.
    {
        QWidget first;
        first.show();
        QCoreApplication::processEvents();
    }
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("LumeyeTests"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}
