// The USB2Dynamixel link: camera packets on the bus at 1,000,000 baud.
#include "datalink.h"

#include "bus_hal.h"

#include <QProgressDialog>

#include <cstring>

static const float USB2DYN_BAUD = 1000000.0f;
static const int MAX_PORT_INDEX = 19;
static const int MAX_PACKET = 100;

bool DataLinkUSB2Dyn::scanPortsAt(QStringList& portList, float baudrate)
{
    portList.clear();
    int found = 0;
    for (int index = 0; index <= MAX_PORT_INDEX; ++index) {
        if (bus_hal_open(index, baudrate)) {
            portList.append(QString::asprintf("%d", index));
            bus_hal_close();
            ++found;
        }
    }
    return found > 0;
}

bool DataLinkUSB2Dyn::scanPorts(QStringList& portList) { return scanPortsAt(portList, USB2DYN_BAUD); }

bool DataLinkUSB2Dyn::openPort(int index)
{
    portOpen = bus_hal_open(index, USB2DYN_BAUD) != 0;
    return portOpen;
}

void DataLinkUSB2Dyn::closePort()
{
    portOpen = false;
    bus_hal_close();
}

bool DataLinkUSB2Dyn::transfer(const unsigned char* packet, int length, unsigned char* reply, int replyLength,
                               int timeoutMs, QProgressDialog* progress)
{
    if (!portOpen || length < 2 || length > MAX_PACKET)
        return false;
    bus_hal_clear();

    // The checksum covers every byte that has two 0xFF bytes before it, so
    // the lead byte and the header are left out for both packet shapes.
    unsigned char copy[MAX_PACKET];
    memcpy(copy, packet, size_t(length));
    unsigned sum = 0;
    int ffSeen = copy[0] == 0xFF ? 1 : 0;
    for (int i = 1; i <= length - 2; ++i) {
        if (ffSeen >= 2)
            sum += copy[i];
        if (copy[i] == 0xFF)
            ++ffSeen;
    }
    copy[length - 1] = static_cast<unsigned char>(~sum);
    bus_hal_tx(copy, length);

    BusCounter start;
    bus_hal_start(&start);
    int received = 0;
    for (;;) {
        int n = bus_hal_rx(reply + received, replyLength - received);
        if (n > 0)
            received += n;
        if (progress && replyLength > 0)
            progress->setValue(received * 100 / replyLength);
        if (received >= replyLength || elapsedExceeds(&start, timeoutMs))
            break;
    }
    return received >= replyLength;
}
