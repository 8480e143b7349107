/*
 * Builds the parts that small dialogs share and makes date and time boxes select the section that
 * is clicked. The builders return widgets and rows for the caller to fill, connect and lay out.
 * Type_On_Click works through an event filter on the line edit inside the box.
 */
#include "controls/TDialogParts.h"

#include "controls/TGradPanel.h"
#include "controls/TWexoListView.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class TSectionOnClick : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease)
            if (auto* box = qobject_cast<QDateTimeEdit*>(static_cast<QWidget*>(Watched)->parentWidget()))
                QTimer::singleShot(0, box, [box] { box->setSelectedSection(box->currentSection()); });
        return false;
    }
};

} // namespace

void TDialogParts::Type_On_Click(QDateTimeEdit* Box)
{
    if (auto* edit = Box->findChild<QLineEdit*>())
        edit->installEventFilter(new TSectionOnClick(Box));
}

TGradPanel* TDialogParts::Title_Strip(QWidget* Parent, const QString& Text)
{
    auto* title = new TGradPanel(Parent);
    title->setFixedHeight(24);
    title->SetGradientStyle(gsHorizontal);
    title->SetBeginColor(16117735);
    title->SetEndColor(13150327);
    auto* label = new QLabel(Text, title);
    label->move(8, 4);
    return title;
}

TWexoListView* TDialogParts::Event_List()
{
    auto* list = new TWexoListView;
    list->SetCheckboxes(true);
    list->Editing = false;
    list->SetColumns({{QString(), 23, taLeftJustify},
                      {QStringLiteral("Sıra No"), 50, taRightJustify},
                      {QStringLiteral("Log Açıklaması"), 505, taLeftJustify}});
    return list;
}

// The buttons and the row have no parent yet; they get one when the caller sets the row in a
// dialog's layout.
QHBoxLayout* TDialogParts::Ok_Cancel_Row(QWidget* Left, QPushButton*& Btn_Tamam, QPushButton*& Btn_Iptal)
{
    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"));
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"));
    Btn_Tamam->setDefault(true);
    Btn_Iptal->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    if (Left)
        row->addWidget(Left);
    row->addStretch();
    row->addWidget(Btn_Tamam);
    row->addWidget(Btn_Iptal);
    return row;
}
