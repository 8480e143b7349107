#pragma once
// A page that only records what the main window asks of it.

#include "app/TFormMain.h"
#include "controls/TBaseMenuForm.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class TStubPage : public TBaseMenuForm
{
public:
    TStubPage(const QString& Name, QStringList& Log) : FName(Name), FLog(Log)
    {
        auto* panel = new QFrame(this);
        panel->setObjectName("Panel_Form");
    }

    // A stand-in set as the main window's page of that kind, freed by the window.
    static TStubPage* Stand_In(TFormMain& Main, TFormMain::TPageKind Kind, const QString& Name, QStringList& Log)
    {
        auto* page = new TStubPage(Name, Log);
        page->setParent(&Main, page->windowFlags());
        Main.Pages[Kind] = page;
        return page;
    }

    void Form_Hazirla() override { FLog << FName + " prepare"; }
    void Form_KeyDown(uint16_t& Key, TShiftState Shift) override
    {
        FLog << FName + QStringLiteral(" key %1/%2").arg(Key).arg(Shift);
        Key = 0; // must not reach the other pages
    }
    bool Showing() const { return PagePanel() && !PagePanel()->isHidden(); }

private:
    QString FName;
    QStringList& FLog;
};
