/*
 * Builds the bottom row of the CSV dialogs; the bar and buttons have no parent until the caller
 * puts the row into a dialog's layout.
 */
#include "controls/TCsvDialogParts.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QPushButton>

void TCsvDialogParts::Yerini_Koru(QWidget* W)
{
    QSizePolicy p = W->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    W->setSizePolicy(p);
}

QHBoxLayout* TCsvDialogParts::Alt_Satir(QProgressBar*& Gosterge, QPushButton*& Btn_Tamam, const QString& Tamam,
                                        QPushButton*& Btn_Iptal)
{
    Gosterge = new QProgressBar;
    Gosterge->setTextVisible(false);
    Yerini_Koru(Gosterge);
    // Hidden explicitly, the bar stays hidden when the dialog opens, until the caller shows it.
    Gosterge->hide();
    Btn_Tamam = new QPushButton(Tamam);
    Btn_Tamam->setDefault(true);
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"));
    // Without this, the cancel button would become the default one in a dialog when it gets the
    // focus.
    Btn_Iptal->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(Gosterge, 1);
    row->addSpacing(20);
    row->addWidget(Btn_Tamam);
    row->addWidget(Btn_Iptal);
    return row;
}
