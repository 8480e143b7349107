/*
 * Lists the printers and keeps the process's choice in gChosen, which gLock guards. The index
 * returned with the list comes from Varsayilan_Yazici, so it follows that choice.
 */
#include "core/tarnPrinter.h"

#include <QMutex>
#include <QPrinterInfo>

namespace {

QMutex gLock;
QString gChosen;

} // namespace

int tarnPrinter::Kurulu_Yazicilari_Yukle(QStringList& Yazicilar)
{
    Yazicilar = QPrinterInfo::availablePrinterNames();
    return int(Yazicilar.indexOf(Varsayilan_Yazici()));
}

bool tarnPrinter::Yazici_Degistir_NT_2000_XP(const QString& Yazici_Adi)
{
    try {
        if (QPrinterInfo::availablePrinterNames().contains(Yazici_Adi)) {
            // Taken after the name search, so the printer query runs outside the lock.
            QMutexLocker lock(&gLock);
            gChosen = Yazici_Adi;
        }
        return true;
    } catch (...) {
        return false;
    }
}

QString tarnPrinter::Varsayilan_Yazici()
{
    {
        QMutexLocker lock(&gLock);
        if (!gChosen.isEmpty())
            return gChosen;
    }
    return QPrinterInfo::defaultPrinterName();
}
