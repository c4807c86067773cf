// main of the test programs of code with no widgets (the table model, the
// files, the camera's results): the tests run inside one QCoreApplication,
// with no display, no platform plugin and no window.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
