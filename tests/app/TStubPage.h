#pragma once
// A page that only records what the main window asks of it.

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
