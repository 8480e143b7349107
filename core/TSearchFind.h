#pragma once
// One result of the device search boxes.

#include <QObject>

class TSearchFind : public QObject
{
public:
    TSearchFind(int ADeviceIndex, int AReaderIndex) : DeviceIndex(ADeviceIndex), ReaderIndex(AReaderIndex) {}

    int DeviceIndex; // row of the device in the search list
    int ReaderIndex; // reader number - 1, or -1 for the device itself
};
