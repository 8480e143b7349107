#pragma once
// One web-mode message of an access terminal: reads a request in any of its accepted
// forms into THttpParams, checks the session id and builds the reply, enciphered and
// sent as hex text when the Encrypted switch is on. The constants of the session-id
// test and of both ciphers are in sync/WebProtocol.h, shared with the terminals.
//
// Request values stay the bytes the terminal sent (never read as UTF-8); texts are
// their "ANSI" (Windows-1254) characters.

#include "core/Types.h"
#include "model/THttpParams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TWebAccess
{
public:
    // The request's parameters (query and url-encoded form), as sent, in order.
    using TParams = std::vector<std::pair<QByteArray, QByteArray>>;

    TWebAccess(const QString& Key, bool Encrypted);

    // More parameters than this (request, block pairs or form parts) are more than any
    // message has many times over: such a request is read as nothing, so it is refused.
    static constexpr size_t Max_Params = 256;

    // Fills Http_Params from one request; Post_Stream null: the request has no body
    // stream (no body, or a url-encoded form already among Params).
    void Parse(const QString& Method, const TParams& Params, const QByteArray* Post_Stream);
    bool CheckSessionId(uint64_t Id) const;
    void Add_Line(const QString& Text) { FLines.append(Text); }
    // Lines joined by CR LF; when Encrypted, the hex text of the enciphered ANSI bytes.
    void BuildReply(bool Cancel, QString& Text) const;

    uint64_t Key() const { return FKey; }
    bool Encrypted() const { return FEncrypted; }

    THttpParams Http_Params;

    // The Session_Id text as an unsigned decimal number; 0 when it is none.
    static uint64_t Session_Number(const QString& Session_Id);
    // Numbers of the message: decimal text, blanks around it ignored; anything else, or
    // a number the field cannot hold, reads 0.
    static int64_t Read_Signed(const QByteArray& Text, int64_t Min, int64_t Max);
    static uint64_t Read_Unsigned(const QByteArray& Text, uint64_t Max);
    // Year, month, day, hour, minute, second as runs of digits; a missing one counts as
    // 2000, 1, 1, 0, 0, 0; no valid date-time gives 1 Jan 2000 00:00:00.
    static TDateTime Decode_Log_Time(const QByteArray& Text);
    // Enable flag, then Group_Id, Capacity, AccessCount of zones 1 to 16; missing: 0.
    static void Decode_Group_Access_Zones(const QByteArray& Text, TGroupAccessZones& Zones);
    // Bits 63..58 the panel's own sensors, then three bits a reader from the top down.
    static void Decode_Sensors(int64_t Value, int32_t Reader_Count, TSensorSignals& Signals);

    // Undoes a terminal's request cipher on hex text; empty when it cannot be read.
    static TBytes Decrypt_Request(const QByteArray& Hex, uint64_t Key);
    // The reply cipher: one byte longer, Salt first.
    static TBytes Encrypt_Reply(const TBytes& Plain, uint64_t Key, uint8_t Salt);
    // The salt from the milliseconds of the station's clock.
    static uint8_t Reply_Salt();

    // A readable dump of the fields, Password masked, for a trace.
    void Dump(QStringList& Lines) const;

private:
    void Set_Field(int Index, const QByteArray& Value, bool Short_Form);
    void Read_Long_Names(const TParams& Params);
    void Read_Block(QByteArray Block, bool Decipher);
    void Collect_Extras(const TParams& Params);

    uint64_t FKey;
    bool FEncrypted;
    QStringList FLines;
};
