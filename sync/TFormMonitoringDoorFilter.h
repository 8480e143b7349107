#pragma once
// Which doors the live monitor shows: check marks on the monitor's filter door list,
// kept in "Monitor_Doors.Lst" of the station folder (a line per node: "1" or "0" and
// the node's code, in tree order). The filter is active while a door is checked.

#include "core/TTarnDialog.h"
#include "model/TDoors.h"

class QPushButton;
class TTarnTreeView;

class TFormMonitoringDoorFilter : public TTarnDialog
{
public:
    explicit TFormMonitoringDoorFilter(TDoors& Doors, QWidget* Parent = nullptr);

    static QString FileName();

    // The tree shows List (the monitor's filter doors), unchecked until Load_Filter.
    void Fill_Tree(TDoors::TDoorList* List);
    // Reads the file into the check marks of the tree's doors.
    void Load_Filter();
    bool Door_Allowed(int64_t Code) const;
    bool Filter_Active() const { return FFilter_Active; }

    TTarnTreeView* TreeView_Kapilar = nullptr;
    QPushButton* Btn_Tamam = nullptr;
    QPushButton* Btn_Iptal = nullptr;

    void Btn_TamamClick();

private:
    // The active flag from the tree's checked doors.
    void Compute_Active();
    void Save_Filter() const;

    TDoors& FDoors;
    bool FFilter_Active = false;
};
