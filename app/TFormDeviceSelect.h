#pragma once
// The dialog "Okuyucu Seçimi": the doors window binds a door to one reader of one panel
// with it. It lists the panels and, for the current panel, the readers no door uses yet
// (the door's own reader stays listed while its reader is changed); a reader may be
// renamed in place and is stored at once. Made once at start-up and reused.

#include "core/TTarnDialog.h"
#include "panel/TPDeviceLib.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;
class TDevice;
class TMainClass;
class TTarnGrid;
class TTarnPopupControl;
class TTarnSearchBox;

class TFormDeviceSelect : public TTarnDialog
{
public:
    // The answer of "Okuyucu İptal": the caller takes the reader away from the door.
    enum { No = 2 };

    TFormDeviceSelect(TMainClass& Main, QWidget* Parent);
    ~TFormDeviceSelect() override;

    // The one instance of the run, set at start-up (tests set their own).
    static QPointer<TFormDeviceSelect>& Form();

    // Lists the panels and chooses the starting row: with no preselection (0, 0) the first
    // panel with a free reader, else the door's panel with its own reader current.
    void Prepare_Readers(int32_t Reader_Num, int64_t Device_Code);
    // Some reader of some listed panel is bound to no door.
    bool Has_Free_Reader() const;

    // Result fields; until a valid "Seç" the code and reader number hold the preselection.
    int64_t Device_Code = 0;
    int32_t Reader_Num = 0;
    int32_t Reader_Count = 0;
    int32_t Relay_Count = 0;
    QString Device_IP;
    QString Device_Name;
    QString Reader_Name;
    bool Reader_Names_Changed = false;

    TTarnSearchBox* Edit_SearchBox = nullptr;
    TTarnPopupControl* IPopup_Search = nullptr;
    QListWidget* ListBox_Search = nullptr;
    QLabel* Label_Finded_Count = nullptr;
    TTarnGrid* Grid_DeviceList = nullptr;
    TTarnGrid* Grid_Readers = nullptr;
    QPushButton* Btn_No = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    // A close request while a reader name is being edited only ends the editing.
    void done(int Result) override;

    void Btn_OkClick();
    void Edit_SearchBoxInvokeSearch(const QString& Text);
    void ListBox_SearchClick(int Index);

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Clear_Result();
    bool Is_Bound(const TDevice& Device, int32_t Number) const;
    // The first Reader_Count readers of the panel, in number order.
    static int Readers_Of(const TDevice& Device);
    void Fill_Readers(TDevice* Device, int32_t Exempt);
    void Set_Grid_Events(bool Attach);
    void Grid_DeviceListSelectRow(int Row);
    void Grid_ReadersChanged(int Row, QString& Value);
    void Focus_Device_Grid();
    TDevice* Current_Device() const;
    TPDeviceLib::TReader* Current_Reader() const;

    TMainClass& FMain;
    // The door's own panel and reader while its reader is changed (0 and 0 for a new door).
    int64_t FPre_Device_Code = 0;
    int32_t FPre_Reader_Num = 0;
};
