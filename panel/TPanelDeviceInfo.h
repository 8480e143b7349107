#pragma once
// Everything the station configures on one panel besides users, access groups and
// capacity zones, with its stored byte form and the texts the settings window shows.
#include "panel/TPDeviceLib.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Names of relays 1 to 16.
class TRelayNames
{
public:
    // The grid that shows the names: the number in column 1, the name in column 2.
    class TNameGrid
    {
    public:
        virtual ~TNameGrid() = default;
        virtual int FixedRows() const = 0;
        virtual void SetRowCount(int Value) = 0;
        // Empties every cell below the fixed rows.
        virtual void ClearCells() = 0;
        virtual void BeginUpdate() = 0;
        virtual void EndUpdate() = 0;
        virtual QString Cells(int ACol, int ARow) const = 0;
        virtual void SetCells(int ACol, int ARow, const QString& Value) = 0;
    };

    TRelayNames();
    void Assign(const TRelayNames& Other);
    void ToGrid(TNameGrid& Grid, int Count) const;
    // An empty cell gives "Röle-" and the number.
    void FromGrid(const TNameGrid& Grid, int Count);
    // The 16 trimmed names joined by CR.
    QString ToText() const;
    // Names for which the text has a piece; the others stay.
    void FromText(const QString& Text);

    std::array<QString, 16> Names; // Names[n - 1] is relay n
};

class TPanelDeviceInfo
{
public:
    // A list box or combo box filled with texts, each with its index as the item's object.
    class TTextItems
    {
    public:
        virtual ~TTextItems() = default;
        virtual void Clear() = 0;
        virtual void AddObject(const QString& S, int Object) = 0;
    };

    static constexpr int Format = 107;

    TPanelDeviceInfo();
    TPanelDeviceInfo(const TPanelDeviceInfo&) = delete;
    TPanelDeviceInfo& operator=(const TPanelDeviceInfo&) = delete;
    // Without readers the target keeps its own reader objects and settings.
    void Assign(const TPanelDeviceInfo& Source, bool With_Readers = true);

    // The stored form (format 107). Reading takes every earlier format from 100 on;
    // a shorter form or an older format changes nothing, and a form cut short keeps
    // the values of what it lacks.
    TBytes ToBytes() const;
    void FromBytes(const TBytes& Bytes);

    // The card key a new panel gets: key "Default_Card_Key" of section "Panel" in the
    // station's settings file, "3A9C51E7B20D" when it is not set.
    static QString Default_Card_Key();

    // Number of a text like "5 000 ms": its digits only, 0 without any.
    static int Digits_To_Int(const QString& Text);

    static void Reader_Sensor_Task_Items(const TPDeviceLib::TReader::TReaderSensor& Sensor, TTextItems& Items);
    static QString Reader_Sensor_Task_ToString(const TPDeviceLib::TReader::TReaderSensor& Sensor);
    static TPDeviceLib::TReaderSensorTaskState Reader_Sensor_Task_FromString(const QString& Text);
    static QString Emergency_Exit_Task_ToString(TPDeviceLib::TEmergencyExitSensorWorkingTask Value);
    static TPDeviceLib::TEmergencyExitSensorWorkingTask Emergency_Exit_Task_FromString(const QString& Text);
    static QString Fire_Sensor_Task_ToString(TPDeviceLib::TFireSensorWorkingTask Value);
    static TPDeviceLib::TFireSensorWorkingTask Fire_Sensor_Task_FromString(const QString& Text);
    static QString Tamper_Sensor_Task_ToString(TPDeviceLib::TTamperSensorWorkingTask Value);
    static TPDeviceLib::TTamperSensorWorkingTask Tamper_Sensor_Task_FromString(const QString& Text);
    static QString Alarm_Sensor_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value);
    static TPDeviceLib::TLocalSensorWorkingTask Alarm_Sensor_Task_FromString(const QString& Text);
    static QString Local_Sensor1_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value);
    static TPDeviceLib::TLocalSensorWorkingTask Local_Sensor1_Task_FromString(const QString& Text);
    static QString Local_Sensor2_Task_ToString(TPDeviceLib::TLocalSensorWorkingTask Value);
    static TPDeviceLib::TLocalSensorWorkingTask Local_Sensor2_Task_FromString(const QString& Text);
    // The signal level of a local sensor: True (1) is normally closed.
    static QString Relay_Contact_ToString(bool Value);
    static bool Relay_Contact_FromString(const QString& Text);
    static QString Enabled_ToString(bool Value);
    static bool Enabled_FromString(const QString& Text);

    // Texts of a task by its index; the tables the texts above use.
    static const QStringList& Emergency_Exit_Task_Texts();
    static const QStringList& Fire_Sensor_Task_Texts();
    static const QStringList& Tamper_Sensor_Task_Texts();
    static const QStringList& Alarm_Sensor_Task_Texts();
    static const QStringList& Local_Sensor1_Task_Texts();
    static const QStringList& Local_Sensor2_Task_Texts();
    // Index 1 is the sensor's own name.
    static QStringList Reader_Sensor_Task_Texts(const TPDeviceLib::TReader::TReaderSensor& Sensor);

    TPDeviceLib::TReaders Readers;
    TPDeviceLib::TLocalSensorSettings Local_Sensors;
    uint8_t Spare_Byte = 0;
    QString Default_Key;
    // The key of the panel link (the panel's communication password, up to 8
    // characters); empty is key 0. Stored encoded, as the card key.
    QString Link_Key;
    uint32_t App_Id = 0x201703;
    uint8_t File_No = 5;
    uint8_t Sector_No = 3;
    bool Spare_Flag1 = false;
    bool Daylight_Saving_Time = false;
    bool TimeSync_Mode = false;
    bool Auto_Card_Detect = true;
    bool Spare_Flag2 = false;
    bool Web_Request = false;
    uint32_t Restart_Time = 0; // minutes after midnight
    bool Access_Control = true;
    bool Crypto_Web_Request = false;
    bool Crypto_Comm = false;
    bool Card_Data_Read_Enable = false;
    uint64_t Presentation_Card = 0;
    uint64_t Deleting_Card = 0;
    uint32_t Baudrate = 115200;
    uint32_t Alarm_Relay_Duration = 5000;
    uint64_t Card_Mask_Value = 0x7FFFFFFFFFFFFFFFull;
    TPDeviceLib::TRelayLib::TRelaysWeekList Relays_Week_List;
    TRelayNames Relay_Names;
    TPDeviceLib::TLogLib::TLogEventOptions Log_Event_Options;
    int64_t Spare_Int64 = 0;
};
