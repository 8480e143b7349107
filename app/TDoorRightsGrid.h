#pragma once
// The door grid of a person's rights, shared by the persons page and the live monitor's
// person dialog: the rows are the door entries of the chosen access group showing the
// person's own values; the column editors, the pickers of days, hours and relays, and
// taking an edited cell into the person's own entry for that door. The doors page's
// access grid has the same columns and shares the steps of a cell (the static ones).

#include "model/TAccessGroups.h"
#include "model/TPersoneller.h"
#include "platform/Events.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;
class TMainClass;
class TMyComboBox;
class TTarnGrid;

class TDoorRightsGrid : public QObject
{
public:
    using TPersonel = TPersoneller::TPersonel;
    using TAccessGroup = TAccessGroups::TAccessGroup;
    using TAccessGroupDoor = TAccessGroups::TAccessGroupDoor;
    using TInfo = TAccessGroups::TAccessGroupInfo;

    enum : int {
        colDoor = 1,
        colUsing = 2,
        colTimeLimited = 3,
        colDaily = 4,
        colBegin = 5,
        colEnd = 6,
        colLifeTimeNumber = 7,
        colDays = 8,
        colPeriods = 9,
        colRelays = 10,
    };

    // The grid with the ten door-rights captions; it fills its width but never cuts a
    // caption (a narrow grid scrolls).
    static TTarnGrid* Make_Grid(QWidget* Parent);
    // The ten captions of a door-rights grid, the usage column's as given.
    static QStringList Captions(const QString& Using);

    // Wires Grid's editors and events; F2 and Enter open the editor at Edit_Column.
    TDoorRightsGrid(TMainClass& Main, TTarnGrid* Grid, int Edit_Column);

    // The person whose own entries the grid edits.
    std::function<TPersonel*()> Node;
    // Whether the operator may change persons.
    std::function<bool()> Edit_Right;
    // One of the person's own entries took a change.
    std::function<void()> Entry_Changed;
    // The grid's key-down step; the owner's handler, which may end in KeyDown.
    std::function<void(uint16_t& Key, TShiftState Shift)> Key_Down;

    TTarnGrid* Grid() const { return FGrid; }
    // The right and an access-group tree to edit against.
    bool Editable() const;
    // The group's door entries with the node's own values; one empty row without both.
    void Fill(TPersonel* Node, TAccessGroup* Group);
    // The node's own entry for the row's door entry; null when it holds none.
    TAccessGroupDoor* Own_Door_Entry(int Row) const;

    void DblClick();
    void KeyDown(uint16_t& Key, TShiftState Shift);
    void GridShowControl(QWidget* Control, int Col, int Row, bool& Show);
    void GridChanged(QWidget* Control, int Col, int Row, QString& Value);
    void GridChangedApply();
    // Leaving the grid or another row: read-only again.
    void Read_Only();

    // The access-group combo: an empty entry (no group), then the groups, each carrying
    // its code (looked up when used: the doors page may reload its tree).
    static void Load_Groups(TAccessGroups& Groups, TMyComboBox* Combo);
    static TAccessGroup* Group_Of_Entry(TAccessGroups& Groups, const TMyComboBox* Combo, int Index);
    // The entry of the group of that code; 0 (the empty entry) when none.
    static int Entry_Of_Group(const TMyComboBox* Combo, int64_t Code);
    // Copies of the door entries below an access group.
    static void Door_List_Of(const TAccessGroups::TAccessGroupList& Groups, int64_t Group_Code,
                             TAccessGroups::TAccessGroupDoorList& List);

    // Cell texts of a number (empty for 0) and of a date in minutes.
    static QString Number_Text(int32_t Value);
    static QString LifeTime_Text(int32_t Minutes);

    // ---- a cell of either door-rights grid
    // The usage column's editor: the five usages, none chosen.
    static void Fill_Using(QComboBox* Box);
    // The usage chosen in Box taken into Info (none chosen: the first); Value shows it.
    static void Take_Using(QComboBox* Box, TInfo& Info, QString& Value);
    // A typed number or date of Col taken into Info; Value becomes the text it shows.
    // False for the other columns.
    static bool Take_Typed(int Col, TInfo& Info, QString& Value);
    // The picker of a days, hours or relays column run over Info; Door is the door entry
    // of the row (its panel and relays). Text is the cell's new text; false when the
    // picker is missing or cancelled.
    static bool Pick(TMainClass& Main, int Col, const TAccessGroup& Door, TInfo& Info, QString& Text);

private:
    TMainClass& FMain;
    TTarnGrid* FGrid;
    int FEdit_Column;
};
