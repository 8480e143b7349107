#pragma once
// The stand-in panel's tables: users, the log with its read pointer, relay programs and
// group access zones, with the panel's own codecs for their records.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

struct PanelSimFacts;

// One card holder as the panel keeps it: wire values, per reader the raw rights block.
struct PanelSimUser
{
    uint64_t Card = 0;
    uint8_t Access = 1;
    QByteArray Name;            // 21 bytes on panels that carry names
    uint64_t Password = 0;
    uint16_t CreditWord = 0;    // as the firmware encodes it
    uint16_t Group = 0xFFFF;
    std::array<uint8_t, 8> AntiPassback{2, 2, 2, 2, 2, 2, 2, 2}; // below 900
    uint64_t Registration = 0;
    uint32_t Relays = 0;
    QByteArray Pgm = QByteArray(41, 0);
    // Every reader's rights block, one after another, each ReaderBlock bytes long.
    QByteArray Readers;
    int ReaderBlock = 0;
    int ReaderCount() const { return ReaderBlock > 0 ? int(Readers.size() / ReaderBlock) : 0; }
    char* Block(int r) { return Readers.data() + qsizetype(r) * ReaderBlock; }
    const char* Block(int r) const { return Readers.constData() + qsizetype(r) * ReaderBlock; }
};

// One log entry; Reader is the raw reader index the record carries.
struct PanelSimLog
{
    uint64_t Card = 1;
    uint8_t Event = 0;
    uint8_t Reader = 0;
    uint32_t Seconds = 0; // since 1 Jan 2000
    uint64_t Registration = 0;
};

class PanelSimStores
{
public:
    // Upload flag bits that keep what the panel counted.
    enum : uint8_t {
        Keep_Anti_Passback = 4, Keep_Credit = 8, Keep_Daily_Count = 16, Keep_Period_Info = 32,
        Keep_Last_Access = 64, Keep_Lifetime_Count = 128
    };

    // Answers the record commands; false for a command these tables do not serve.
    bool Answer(uint8_t command, const QByteArray& payload, const PanelSimFacts& facts, uint8_t& code,
                QByteArray& data);

    // Sizes of this panel's records.
    static int ReaderBlockSize(const PanelSimFacts& f);
    static int UserWriteSize(const PanelSimFacts& f);
    static int UserReadSize(const PanelSimFacts& f); // after the card number, before padding
    static int LogRecordSize(const PanelSimFacts& f);
    // Makes User_Size, UserReader_Size and Log_Size agree with the layouts.
    static void FitSizes(PanelSimFacts& f);

    // Tables, for tests and the program.
    std::vector<PanelSimUser> Users() const;
    void PutUser(const PanelSimUser& u);
    void SeedUsers(int n, const PanelSimFacts& facts);
    void ClearUsers();
    int UserCount() const;
    // The user holding card; false when none does.
    bool User(uint64_t card, PanelSimUser& u) const;
    // Entry (1), exit (2), free exit (3) or none (0), as u's rights at reader (from 0) say.
    static uint8_t ReaderDirection(const PanelSimUser& u, int reader, const PanelSimFacts& f);

    void AddLog(const PanelSimLog& l);
    // n entries, timed from firstSeconds on, stepSeconds apart; with invalidEvery above 0,
    // every invalidEvery-th of them (the last of each run) carries card 0, which the
    // station's validity test refuses.
    void SeedLogs(int n, int invalidEvery = 0, uint32_t firstSeconds = 700000000u, uint32_t stepSeconds = 1);
    // Appends a passage with the registration number stored with the card's user (0 for
    // a card without one), as a panel logs it; returns it.
    PanelSimLog AddPassage(uint64_t card, uint8_t reader, uint8_t event, uint32_t seconds);
    // A wall-clock time as the panel's clock counts it: seconds since 1 Jan 2000 00:00.
    static uint32_t PanelSeconds(const QDateTime& wallClock);
    std::vector<PanelSimLog> Logs() const; // every entry kept, read or not
    int LogPointer() const;                // entries before it were read with deletion
    int WaitingLogs() const;

    QByteArray GroupZones() const; // Enable and 16 zones, 193 bytes
    void SetGroupZones(const QByteArray& block);
    QByteArray RelayDay(int day) const; // 400 bytes

    // Access configuration as written since the last erase: per block command the
    // frames in order, the format tag taken off.
    std::vector<QByteArray> AccessFrames(uint8_t command) const;

    // Log record in the panel's layout (padded to the facts' size).
    static QByteArray EncodeLog(const PanelSimLog& l, const PanelSimFacts& f);
    // Read form of a user (card included), padded to the facts' size.
    static QByteArray EncodeUser(const PanelSimUser& u, const PanelSimFacts& f);
    // Write form of a user; false when the bytes do not hold one.
    static bool DecodeUser(const QByteArray& in, int pos, const PanelSimFacts& f, PanelSimUser& u);

private:
    bool Upload(const QByteArray& payload, const PanelSimFacts& f);
    // The zones as command 88 sends them, laid out by the facts' sizes (under the lock).
    QByteArray ZoneBlock(const PanelSimFacts& f) const;

    mutable std::mutex FLock;
    std::map<uint64_t, PanelSimUser> FUsers;
    std::vector<PanelSimLog> FLogs;
    size_t FLogPointer = 0;
    QByteArray FZones = QByteArray(193, 0);
    std::array<QByteArray, 8> FRelayDays; // days 1..7
    std::map<uint8_t, std::vector<QByteArray>> FAccess;
};
