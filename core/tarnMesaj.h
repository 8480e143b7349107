#pragma once
// User messages: a beep of the message's type, then a box owned by the calling window.
// Everything goes through TMessageSink, so tests read the texts instead of boxes.
// Main thread only.
#include "platform/TMessageSink.h"

#include <QString>
#include <initializer_list>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class tarnMesaj {
public:
    tarnMesaj() = delete;

    // Anything with a text form; numbers take the station's decimal separator.
    class TDeger {
    public:
        TDeger(const QString& S) : FText(S) {}
        TDeger(const char* S) : FText(QString::fromUtf8(S)) {}
        TDeger(QChar C) : FText(C) {}
        TDeger(int V) : FText(QString::number(V)) {}
        TDeger(unsigned V) : FText(QString::number(V)) {}
        TDeger(long V) : FText(QString::number(V)) {}
        TDeger(long long V) : FText(QString::number(V)) {}
        TDeger(unsigned long V) : FText(QString::number(V)) {}
        TDeger(unsigned long long V) : FText(QString::number(V)) {}
        TDeger(double V);
        const QString& Text() const { return FText; }

    private:
        QString FText;
    };

    // Beep of MesajTipi, then a box with caption Baslik and style MesajTipi owned by
    // Bicim's window (none when Bicim is null). The button pressed is not reported.
    static void Mesaj(QWidget* Bicim, const TDeger& Mesaj, const QString& Baslik, unsigned MesajTipi);
    // Beep of MesajTipi, then a plain box (no icon, the application title, one OK).
    static void Mesaj(const TDeger& Mesaj, unsigned MesajTipi);
    // No beep: the values joined by Ayirac ('|' joins them in pairs, one line a pair)
    // in a box of the dialog type.
    static void Mesaj(std::initializer_list<TDeger> Mesaj, QChar Ayirac, TMsgDlgType MesajTipi);
    // The warning of a store that failed ("Değişiklikler kaydedilemedi!"), owned by Bicim's
    // window; every window that stores tells it in these words.
    static void Kaydedilemedi(QWidget* Bicim);

    // The text the last overload shows.
    static QString Birlestir(std::initializer_list<TDeger> Mesaj, QChar Ayirac);
    // Caption and style word of a dialog type.
    static QString Dialog_Basligi(TMsgDlgType MesajTipi);
    static unsigned Dialog_Stili(TMsgDlgType MesajTipi);
};
