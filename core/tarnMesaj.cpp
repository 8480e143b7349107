/*
 * Turns values into message text and passes it to the current TMessageSink. The two overloads that
 * take a style word beep first and then show the box, while the list overload only shows it, with
 * caption and style both taken from one dialog type. Kaydedilemedi goes through the overload that
 * takes a window, so it beeps as well.
 */
#include "core/tarnMesaj.h"

#include "core/tarnMath.h"

#include <QGuiApplication>
#include <QWidget>

tarnMesaj::TDeger::TDeger(double V) : FText(tarnMath::FloatToString(V, QStringLiteral("0"))) {}

void tarnMesaj::Mesaj(QWidget* Bicim, const TDeger& Mesaj, const QString& Baslik, unsigned MesajTipi)
{
    TMessageSink& sink = TMessageSink::Current();
    sink.Beep(MesajTipi);
    sink.Message(Bicim ? Bicim->window() : nullptr, Mesaj.Text(), Baslik, MesajTipi);
}

void tarnMesaj::Mesaj(const TDeger& Mesaj, unsigned MesajTipi)
{
    TMessageSink& sink = TMessageSink::Current();
    sink.Beep(MesajTipi);
    sink.Message(nullptr, Mesaj.Text(), Dialog_Basligi(mtCustom), MB_OK);
}

void tarnMesaj::Mesaj(std::initializer_list<TDeger> Mesaj, QChar Ayirac, TMsgDlgType MesajTipi)
{
    TMessageSink::Current().Message(nullptr, Birlestir(Mesaj, Ayirac), Dialog_Basligi(MesajTipi),
                                    Dialog_Stili(MesajTipi));
}

void tarnMesaj::Kaydedilemedi(QWidget* Bicim)
{
    Mesaj(Bicim, QStringLiteral("Değişiklikler kaydedilemedi!"), QStringLiteral("Uyarı"), MB_ICONWARNING);
}

// With '|' a line break (character 13) follows every second value, so {"A", 1, "B", 2} gives A1,
// break, B2, break. With another separator, each value gets one after it.
QString tarnMesaj::Birlestir(std::initializer_list<TDeger> Mesaj, QChar Ayirac)
{
    QString s;
    int i = 0;
    for (const TDeger& d : Mesaj) {
        s += d.Text();
        if (Ayirac != QLatin1Char('|'))
            s += Ayirac;
        else if (i % 2 == 1)
            s += QChar(13);
        ++i;
    }
    // The loop puts a separator after the last value too: "a,b," becomes "a,b" here.
    if (Mesaj.size() > 0 && !s.isEmpty() && s.back() == Ayirac)
        s.chop(1);
    return s;
}

QString tarnMesaj::Dialog_Basligi(TMsgDlgType MesajTipi)
{
    switch (MesajTipi) {
    case mtWarning: return QStringLiteral("Uyarı");
    case mtError: return QStringLiteral("Hata");
    case mtInformation: return QStringLiteral("Bilgi");
    case mtConfirmation: return QStringLiteral("Onay");
    // mtCustom ends here and shows the application's own name.
    default: return QGuiApplication::applicationDisplayName();
    }
}

unsigned tarnMesaj::Dialog_Stili(TMsgDlgType MesajTipi)
{
    switch (MesajTipi) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    default: return MB_OK;
    }
}
