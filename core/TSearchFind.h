#pragma once
// One result of the device search boxes, carried by its line of the result list (the
// list owns it: TMainClass::Clear_Objects frees it with the lines).

#include <QObject>

class QLabel;
class QListWidget;
class QString;

class TSearchFind : public QObject
{
public:
    TSearchFind(int ADeviceIndex, int AReaderIndex) : DeviceIndex(ADeviceIndex), ReaderIndex(AReaderIndex) {}

    // A line of List carrying a new result.
    static void Add(QListWidget* List, const QString& Text, int ADeviceIndex, int AReaderIndex);
    // The result of line Index; null for no such line.
    static TSearchFind* Of(const QListWidget* List, int Index);
    // " <count> sonuç bulundu" of List into Label.
    static void Show_Count(const QListWidget* List, QLabel* Label);

    int DeviceIndex; // row of the device in the search list
    int ReaderIndex; // reader number - 1, or -1 for the device itself
};
