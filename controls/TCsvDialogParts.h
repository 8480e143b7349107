#pragma once
// What the two CSV dialogs share: the file filter, and the bottom row of a hidden
// progress bar (its room kept, so nothing moves when it shows) beside the confirm and
// cancel buttons.
#include <QString>

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;

class TCsvDialogParts {
public:
    TCsvDialogParts() = delete;

    static QString Filter() { return QStringLiteral("CSV(Virgülle ayrılmış) (*.csv)|*.csv"); }
    static QString DefaultExt() { return QStringLiteral("csv"); }
    static void Yerini_Koru(QWidget* W);
    // Makes the bar and the two buttons (the first the default one) and their row.
    static QHBoxLayout* Alt_Satir(QProgressBar*& Gosterge, QPushButton*& Btn_Tamam, const QString& Tamam,
                                  QPushButton*& Btn_Iptal);
};
