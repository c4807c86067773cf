// The CLI tests render frames with the LUT view: the tests run inside an
// offscreen QApplication.
#include <QApplication>

#include <gtest/gtest.h>

// Kept alive to the end of the process: Qt's offscreen platform loses its
// screen objects when the application is destroyed, which the leak checker
// of the sanitizer build would report as our leak.
static QApplication* gApplication = nullptr;

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gApplication = new QApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
