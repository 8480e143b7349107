#pragma once
// Installed printers. Choosing a default printer holds for this process only: the
// system's default printer is never changed.

#include <QString>
#include <QStringList>

class tarnPrinter
{
public:
    // Fills the list with the printer names; returns the index of the default one, -1 when none.
    static int Kurulu_Yazicilari_Yukle(QStringList& Yazicilar);
    // Makes the named printer the process's default; an unknown name changes nothing. True
    // unless an error occurred.
    static bool Yazici_Degistir_NT_2000_XP(const QString& Yazici_Adi);
    // The printer chosen for this process, else the system's default.
    static QString Varsayilan_Yazici();
};
