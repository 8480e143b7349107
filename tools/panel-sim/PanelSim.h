#pragma once
// A stand-in door-controller panel: answers request frames over TCP (several
// connections) and over a pseudo-terminal that looks like a serial port. It
// speaks the wire protocol with codecs of its own, never with the station's
// classes, so that a shared mistake cannot cancel out.
#include "tools/panel-sim/PanelSimReaders.h"
#include "tools/panel-sim/PanelSimSettings.h"
#include "tools/panel-sim/PanelSimStores.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// What a panel reports about itself in its answer to command 70.
struct PanelSimFacts
{
    uint32_t Device_Id = 0x00A1B2C3;
    uint32_t Device_Version = 1002;
    uint32_t Adding_User_Count = 0;
    uint32_t User_Size = 0;
    uint32_t SizeOf_TUser = 0;
    uint32_t Log_Size = 0;
    uint32_t Reader_Count = 0;
    uint32_t System_Properties = 0;
    uint64_t Memory_Size = 0;
    uint32_t SizeOf_TReader = 0;
    uint32_t SizeOf_TUserReader = 0;
    uint32_t UserReader_Size = 0;
    uint32_t Group_Access_Zones_Count = 0;
    uint32_t Group_Access_Zone_Size = 0;
    uint32_t Group_Access_Zones_Size = 0;
    uint32_t Device_Model = 0;
    uint32_t TimeCode_Item_Size = 0;
    // device options word
    bool Daylight_Saving_Time = false;
    bool TimeSync_Mode = false;
    bool Web_Request = false;
    uint32_t Restart_Minute = 0;
    bool Access_Control = false;
    bool Crypto_Web_Request = false;
    bool Crypto_Comm = false;
    bool Card_Data_Read_Enable = false;

    uint32_t OptionsWord() const;
    QByteArray Encode() const;                 // the 76-byte block
    // Sets the number field of that name (Log_Size, Memory_Size, ...) as it stands,
    // records laid out by it; false for another name or a value wider than the field.
    bool Set(const QString& Name, uint64_t Value);
    static QStringList Names();
    // 790, 900, 990, 1002 (others: nearest below); record sizes agree with the layouts.
    // Their type bytes are the 2, 4, 8 and 16 reader models (83, 84, 85, 86).
    static PanelSimFacts Profile(uint32_t version);
    // The type text (command 17) of a profile's type byte; empty for another byte.
    static QByteArray Type_Text(uint32_t model);
};

// Ways to misbehave, applied to every reply until changed.
struct PanelSimFaults
{
    bool Silent = false;        // take requests, never answer
    int DelayMs = 0;            // wait before answering
    bool OneByteAtATime = false;
    int ByteGapMs = 2;          // pause between single bytes
    bool BadChecksum = false;   // last byte of the reply wrong
    QByteArray StrayBefore;     // sent in front of the reply frame
    QByteArray StrayAfter;      // sent behind it
    int SplitAt = 0;            // send the reply in two parts, cut here
    int SplitPauseMs = 50;
    bool DropConnection = false; // TCP: close after sending DropAfter bytes of the reply
    int DropAfter = 0;
    int FactsLength = -1;       // cut the command-70 data block to this length
    uint8_t DropOnCommand = 0;  // TCP: close while answering the DropOnNth request with this
    int DropOnNth = 1;          // command (counted from SetFaults), after DropAfter bytes
    uint8_t RefuseCommand = 0;  // answer this command with Reply_Bad_Payload, keeping nothing
    int RefuseOnNth = 0;        // with RefuseCommand: only its n-th request (counted from SetFaults); 0 every one
    // One command's reply spoilt: the SpoilOnNth request of SpoilCommand (counted from
    // SetFaults; 0 every one) is carried out, then answered as Spoil says.
    enum TSpoil : uint8_t {
        Spoil_None,
        Spoil_Late,         // after LateMs
        Spoil_Bad_Checksum, // with a wrong byte sum
        Spoil_Cut,          // only its first half, the rest never (the link stays up)
        Spoil_Trickle,      // one byte at a time, ByteGapMs apart
        Spoil_Held          // TCP: kept until ReleaseHeldReplies, however long that takes
    };
    uint8_t SpoilCommand = 0;
    int SpoilOnNth = 1;
    TSpoil Spoil = Spoil_None;
    int LateMs = 0;
    // Hostile replies (PanelSimHostile.cpp): records beyond what was asked or counted
    // (below 0: users fewer than counted), record sizes in the facts below the layout (0:
    // the true ones), users in descending card order.
    int Extra_Records = 0;
    uint32_t Claim_Log_Size = 0;
    uint32_t Claim_User_Size = 0;
    bool Descending_Users = false;
    // Lying headers: the reply to Lie_Command (0: none) announces Announce_Length bytes (0:
    // its true length), sends its own bytes and then filler, Stream_Rate bytes a second (0:
    // as fast as the station takes them), up to one byte short of what it announced, or
    // until the station closes.
    uint8_t Lie_Command = 0;
    uint32_t Announce_Length = 0;
    int Stream_Rate = 0;
    // No other fault but this lying header.
    static PanelSimFaults Lying_Header(uint8_t Command, uint32_t Announce, int Rate)
    {
        PanelSimFaults f;
        f.Lie_Command = Command;
        f.Announce_Length = Announce;
        f.Stream_Rate = Rate;
        return f;
    }
    // The answer to the stop (command 0, the "none" of Lie_Command) lies the same way,
    // streaming filler in place of the stop text.
    bool Lie_Stop = false;
    // Count replies (users and logs) say this many, in 8 bytes (0: the true count).
    uint64_t Claim_Count = 0;
    // The facts say this many users per upload frame (0: the true number).
    uint32_t Claim_Batch_Size = 0;
    // The user table goes out with its first record once more, and is counted so.
    bool Repeat_Card = false;
};

struct PanelSimRequest
{
    int Connection = 0;    // TCP connections count from 1; the serial line is 0
    uint8_t Command = 0;
    uint16_t Device_Num = 0;
    uint16_t Reserved = 0;
    QByteArray Payload;    // plain, after the cipher when it was enciphered
    bool Enciphered = false;
    bool ChecksumOk = true;
    QByteArray Raw;        // the frame as received
    int Baud = 0;          // serial only: line speed when the frame arrived
};

class PanelSim
{
public:
    explicit PanelSim(uint32_t version = 1002);
    ~PanelSim();
    PanelSim(const PanelSim&) = delete;
    PanelSim& operator=(const PanelSim&) = delete;

    // Listens on 127.0.0.1, or on every address for "any" (port 0 picks a
    // free one); false when it cannot.
    bool ListenTcp(uint16_t port = 0, const QString& address = QStringLiteral("127.0.0.1"));
    uint16_t TcpPort() const;
    // Opens a pseudo-terminal and serves its master side; SerialPath() is the
    // device the station opens.
    bool OpenSerial();
    QString SerialPath() const;
    void Close();

    void SetVersion(uint32_t version); // loads the version's profile
    void SetFacts(const PanelSimFacts& facts);
    PanelSimFacts Facts() const;
    void SetCipher(bool on);            // the Crypto_Comm option
    void SetKey(uint64_t key);
    void SetPassword(const QString& text); // the key as the station derives it from text
    void SetFaults(const PanelSimFaults& faults);
    PanelSimFaults Faults() const;
    // Called for every request before the panel carries it out (Carried_Out false:
    // false refuses it, keeping nothing) and after (true: false closes the link instead
    // of answering). Runs on the serving thread under the panel's lock.
    using RequestHook = std::function<bool(uint8_t Command, bool Carried_Out)>;
    void SetHook(RequestHook hook);
    // Refuses every user write (uploads and the erase of all users) with Reply_Bad_Payload,
    // keeping nothing, until switched off; SetFaults leaves it as it is.
    void SetRefuseUserWrites(bool on);
    bool RefusesUserWrites() const;

    // Users, logs, relay programs and group access zones.
    PanelSimStores& Stores();
    // Single-valued settings and the relay switch state, copied under the lock.
    PanelSimSettings Settings() const;
    void SetSettings(const PanelSimSettings& settings);
    // Reader ports, local sensors and live input states, copied under the lock.
    PanelSimReaders Readers() const;
    void SetReaders(const PanelSimReaders& readers);

    QList<PanelSimRequest> Requests() const;
    int RequestCount() const;
    void ClearRequests();
    int RepliesSent() const;
    int ConnectionsAccepted() const;
    int OpenConnections() const;
    void DropConnections();
    // Sends the replies kept by Spoil_Held, each on its own connection if that is still
    // open; returns once they are handed to the line.
    void ReleaseHeldReplies();
    // Waits (letting the calling thread's events run) until at least n requests
    // were taken, or n replies fully written; false after timeoutMs.
    bool WaitForRequests(int n, int timeoutMs = 5000) const;
    bool WaitForReplies(int n, int timeoutMs = 5000) const;

    // The frame layer, callable without any transport (tests, the program).
    struct Plan
    {
        QByteArray Bytes;      // everything to send, stray bytes included
        bool Silent = false;
        int DelayMs = 0;
        bool OneByteAtATime = false;
        int ByteGapMs = 0;
        int SplitAt = 0;
        int SplitPauseMs = 0;
        bool Drop = false;
        int DropAfter = 0;
        qint64 StreamTo = 0; // send filler behind Bytes up to this many bytes in all
        int StreamRate = 0;  // bytes a second; 0 as fast as they go
        bool Hold = false;   // TCP: not sent until ReleaseHeldReplies
    };
    Plan Handle(const QByteArray& frame, int connection, int baud);
    // Cuts complete frames off the front of buf, dropping noise before a start code.
    static QList<QByteArray> TakeFrames(QByteArray& buf);

    void NoteReplySent();
    // Bytes of the last reply with a lying header handed to the line so far.
    void NoteStreamed(qint64 n);
    qint64 StreamedBytes() const;

private:
    // The request hook said no (called under the lock).
    bool HookRefuses(uint8_t command, bool carriedOut);
    struct Impl;
    std::unique_ptr<Impl> d;
};
