#pragma once
// A stand-in access terminal in web mode: builds heartbeats and passages, posts them to
// the station in any of the accepted forms, plain or enciphered, from a chosen source
// address, and reads the replies. Its codecs and its small HTTP/1.1 client (one kept-alive
// connection) are written here, from the shared values of sync/WebProtocol.h only;
// nothing else of the station is used.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WebTerminal {

enum class TForm {
    Short_Keys,   // multipart, one part a field under its two-letter key
    Block_Part,   // multipart, one part "b" holding the block of long-name pairs
    Url_Block,    // url-encoded form, parameter "b_urlencoded" holding the block
    Long_Names,   // url-encoded form of long-name pairs (never enciphered)
    Get_Block,    // GET with parameter "b" holding the block
};

// The fields of one message by long name, in the order they are sent.
struct TMessage
{
    std::vector<std::pair<std::string, std::string>> Fields;

    TMessage& Set(const std::string& Long_Name, const std::string& Value);
    static TMessage Heartbeat(uint64_t Session_Id);
    static TMessage Passage(uint64_t Session_Id, int64_t Card_Id, int Reader_Num, const std::string& Log_Time,
                            int Log_Event = 0);
};

struct TReply
{
    bool Sent = false;     // an HTTP reply came back
    int Status = 0;
    std::string Content_Type;
    std::string Body;      // as received
    std::string Text;      // deciphered when enciphered; empty when it cannot be read
    bool Readable = false; // Text holds the reply
};

class TTerminal
{
public:
    TTerminal(const std::string& Host, int Port, const std::string& Source_IP, const std::string& Key, bool Encrypted);
    ~TTerminal();
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    TReply Post(const TMessage& Message, TForm Form);
    // A body of the given bytes as it stands (for refusals of malformed or huge posts).
    TReply Post_Raw(const std::string& Body, const std::string& Content_Type);
    // Any method and target; a body is sent with its length when not empty.
    TReply Send(const std::string& Method, const std::string& Target, const std::string& Body,
                const std::string& Content_Type);

    // Seconds to wait for a connection and for a reply.
    int Connect_Timeout = 5;
    int Read_Timeout = 30;

    // The salt of the next enciphered request (the station reads any).
    uint8_t Salt = 0x42;

    // ---- codecs
    // A session id that passes the station's test, for the terminal's number.
    static uint64_t Make_Session_Id(uint32_t Number);
    // The key text packed big-endian, 8 bytes, trimmed, zero-filled.
    static uint64_t Key_Of(const std::string& Key);
    // Plain bytes to the hex text the station deciphers.
    static std::string Encrypt_Request(const std::string& Plain, uint64_t Key, uint8_t Salt);
    // The station's hex reply back to its bytes; false when it is no such reply.
    static bool Decrypt_Reply(const std::string& Hex, uint64_t Key, std::string& Plain);
    static std::string Short_Key(const std::string& Long_Name);
    static std::string Url_Encode(const std::string& Text);
    // "Long=Value&..." of the message.
    static std::string Block(const TMessage& Message);
    static std::string Multipart(const std::vector<std::pair<std::string, std::string>>& Parts,
                                 const std::string& Boundary);

private:
    std::string Seal(const std::string& Plain) const;
    // One exchange on the kept-alive connection, made anew when there is none.
    bool Exchange(const std::string& Request, TReply& Reply);
    bool Connect();
    void Disconnect();
    // Waits for the socket to be readable (or writable); false on the time-out.
    bool Wait(bool Write, int Seconds) const;

    std::string FHost;
    int FPort;
    std::string FSource_IP;
    int FSocket = -1;
    std::string FPending; // bytes read past the last reply
    uint64_t FKey;
    bool FEncrypted;
};

} // namespace WebTerminal
