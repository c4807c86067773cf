// Port naming of the Windows serial backend.
#include "bus_hal.h"

#include <gtest/gtest.h>

TEST(PortName, IsTheWin32DevicePath)
{
    char name[64];
    EXPECT_STREQ(bus_hal_port_name(3, name, sizeof name), "\\\\.\\COM3");
    EXPECT_STREQ(bus_hal_port_name(0, name, sizeof name), "\\\\.\\COM0");
    EXPECT_STREQ(bus_hal_port_name(-1, name, sizeof name), "\\\\.\\COM-1");
}
