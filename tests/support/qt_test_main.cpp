// main of the test programs that need Qt: the tests run inside one
// offscreen QApplication (progress dialogs, pixmaps and widgets need it).
#include <QApplication>

#include <gtest/gtest.h>

// Kept to the end of the process: the offscreen platform drops its screen
// objects when the application is destroyed, which the sanitizer build's
// leak checker would report as a leak of ours.
static QApplication* gApplication = nullptr;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gApplication = new QApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
