/*
 * Plays an access terminal in web mode: a message is a list of named fields, which Post turns into
 * one of five request forms, enciphered where the form allows it. Every form ends in Send, which
 * writes the HTTP text, has Exchange carry it over the kept-alive socket and then deciphers the
 * reply. FSocket and FPending belong together, as FPending holds bytes received on that socket and
 * not yet used, so Disconnect resets both. The socket never blocks; Wait supplies the time limits.
 * A failed exchange is reported by Sent being false. There is no lock, so a terminal serves one
 * caller at a time.
 */
#include "tools/web-terminal/WebTerminal.h"

#include "sync/WebProtocol.h"

#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace WebTerminal {

namespace {

// The array size must match the number of rows. A larger size would leave null names at the end,
// which Short_Key would then compare with a string.
const std::array<std::pair<const char*, const char*>, 21> kKeys = {{
    {"Session_Id", "SA"}, {"Message_Type", "MT"}, {"Completed_Type", "CT"}, {"Process_Id", "PI"},
    {"Device_Id", "DI"}, {"Reader_Num", "RN"}, {"Reader_Count", "RC"}, {"Card_Id", "CI"}, {"Password", "PW"},
    {"Registration_Number", "RG"}, {"User_Count", "UC"}, {"Log_Count", "LC"}, {"Log_Event", "LE"},
    {"Log_Time", "LT"}, {"Data_Count", "DC"}, {"Data", "DT"}, {"Group_Access_Zones", "GA"}, {"Sensors", "SN"},
    {"Screen_Model", "SM"}, {"Screen_Width", "SW"}, {"Screen_Height", "SH"},
}};

// Bit i of the result is bit Bits[i] of B: if Bits[0] is 3, an input of 0x08 gives 0x01. Bits must
// hold each of 0 to 7 once, or bits of the input are lost.
uint8_t unpermute(uint8_t B, const std::array<uint8_t, 8>& Bits)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (B & (1u << Bits[size_t(i)]))
            r |= uint8_t(1u << i);
    return r;
}

// Counts from the lowest byte and starts again after eight. Key_Of puts the first character
// highest, so for "ABCDEFGH" index 0 gives H, index 7 gives A and index 8 gives H again.
uint8_t keyByte(uint64_t Key, size_t I) { return uint8_t(Key >> (8 * (I % 8))); }

std::string toHex(const std::vector<uint8_t>& B)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : B) {
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

} // namespace

// A name already present keeps its place and only its value changes; a new one goes to the end.
// That matters because the list order is the sending order.
TMessage& TMessage::Set(const std::string& Long_Name, const std::string& Value)
{
    for (auto& f : Fields)
        if (f.first == Long_Name) {
            f.second = Value;
            return *this;
        }
    Fields.emplace_back(Long_Name, Value);
    return *this;
}

TMessage TMessage::Heartbeat(uint64_t Session_Id)
{
    TMessage m;
    m.Set("Session_Id", std::to_string(Session_Id)).Set("Message_Type", std::to_string(WebProtocol::Message_Heartbeat));
    return m;
}

// The time text goes in as given, without a check of its format.
TMessage TMessage::Passage(uint64_t Session_Id, int64_t Card_Id, int Reader_Num, const std::string& Log_Time,
                           int Log_Event)
{
    TMessage m;
    m.Set("Session_Id", std::to_string(Session_Id))
        .Set("Message_Type", std::to_string(WebProtocol::Message_Passage))
        .Set("Reader_Num", std::to_string(Reader_Num))
        .Set("Card_Id", std::to_string(Card_Id))
        .Set("Log_Event", std::to_string(Log_Event))
        .Set("Log_Time", Log_Time);
    return m;
}

TTerminal::TTerminal(const std::string& Host, int Port, const std::string& Source_IP, const std::string& Key,
                     bool Encrypted)
    : FHost(Host), FPort(Port), FSource_IP(Source_IP), FKey(Key_Of(Key)), FEncrypted(Encrypted)
{
}

TTerminal::~TTerminal() { Disconnect(); }

// The low half is the number itself; the high half holds check bytes. Check byte k is number byte
// k XOR the next one, wrapping after the fourth, XOR its mask byte. For number 1 the high half is
// 0x01000001 before the mask.
uint64_t TTerminal::Make_Session_Id(uint32_t Number)
{
    uint64_t high = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = uint8_t(Number >> (8 * k)) ^ uint8_t(Number >> (8 * ((k + 1) % 4))) ^
                          WebProtocol::Session_Mask[size_t(k)];
        high |= uint64_t(b) << (8 * k);
    }
    return high << 32 | Number;
}

// Trims bytes up to 32 at both ends and ignores what follows the eighth byte: " AB " becomes
// 0x4142000000000000. The casts to uint8_t keep bytes above 127 from counting as negative and
// being trimmed.
uint64_t TTerminal::Key_Of(const std::string& Key)
{
    size_t from = 0, to = Key.size();
    while (from < to && uint8_t(Key[from]) <= 32)
        ++from;
    while (to > from && uint8_t(Key[to - 1]) <= 32)
        --to;
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i)
        v = v << 8 | (from + i < to ? uint8_t(Key[from + i]) : 0);
    return v;
}

std::string TTerminal::Encrypt_Request(const std::string& Plain, uint64_t Key, uint8_t Salt)
{
    std::vector<uint8_t> b(Plain.begin(), Plain.end());
    // Each pair trades bits without loss: the first byte collects the even bits of both, the
    // second the odd bits. The pair FF 00 becomes 55 55. An odd last byte stays as it is.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        const uint8_t a = b[i], c = b[i + 1];
        b[i] = uint8_t((a & 0x55) | ((c & 0x55) << 1));
        b[i + 1] = uint8_t((c & 0xAA) | ((a & 0xAA) >> 1));
    }
    for (size_t i = 0; i < b.size(); ++i)
        b[i] ^= keyByte(Key, i);
    // Going upwards, each byte takes its neighbour before that one is changed: 1, 2, 3 becomes 3,
    // 1, 3. The last byte stays unchained, so undoing this has to start from the end.
    for (size_t i = 0; i + 1 < b.size(); ++i)
        b[i] ^= b[i + 1];
    std::vector<uint8_t> out;
    // The salt leads and is not XORed with itself, but it is inverted and permuted below like the
    // rest. The text is therefore two hex digits longer than twice the plain length.
    out.push_back(Salt);
    for (uint8_t x : b)
        out.push_back(uint8_t(x ^ Salt));
    for (uint8_t& x : out)
        x = unpermute(uint8_t(~x), WebProtocol::Request_Bits);
    return toHex(out);
}

// Replies use a simpler scheme than requests, with no pairing or chaining. Only an even number of
// upper-case hex digits is accepted, and Plain is empty whenever the result is false. True means
// the salt was in range, not that the key matched: the salt does not depend on the key.
bool TTerminal::Decrypt_Reply(const std::string& Hex, uint64_t Key, std::string& Plain)
{
    Plain.clear();
    if (Hex.size() < 2 || Hex.size() % 2)
        return false;
    std::vector<uint8_t> b;
    for (size_t i = 0; i < Hex.size(); i += 2) {
        const auto digit = [](char C) { return C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1; };
        const int hi = digit(Hex[i]), lo = digit(Hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        b.push_back(uint8_t(hi * 16 + lo));
    }
    for (uint8_t& x : b)
        x = unpermute(uint8_t(~x), WebProtocol::Reply_Bits);
    const uint8_t salt = b[0];
    if (salt < WebProtocol::Salt_Min || salt >= WebProtocol::Salt_Min + WebProtocol::Salt_Span)
        return false;
    // Byte 0 is the salt, so the key starts at byte 1 with index 0.
    for (size_t i = 1; i < b.size(); ++i)
        Plain += char(b[i] ^ salt ^ WebProtocol::Reply_Fixed_Byte ^ keyByte(Key, i - 1));
    return true;
}

std::string TTerminal::Short_Key(const std::string& Long_Name)
{
    for (const auto& [l, s] : kKeys)
        if (Long_Name == l)
            return s;
    return Long_Name;
}

// A space becomes %20, not '+', and "a/b" becomes "a%2Fb". The unsigned loop variable matters, as
// isalnum must not be given a negative value.
std::string TTerminal::Url_Encode(const std::string& Text)
{
    std::string out;
    for (unsigned char c : Text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Names and values are joined without escaping. The two URL forms escape the whole block later,
// after sealing.
std::string TTerminal::Block(const TMessage& Message)
{
    std::string s;
    for (const auto& [name, value] : Message.Fields)
        s += (s.empty() ? "" : "&") + name + "=" + value;
    return s;
}

// Values go in raw, so none may contain the boundary line. The closing boundary is marked by two
// more dashes.
std::string TTerminal::Multipart(const std::vector<std::pair<std::string, std::string>>& Parts,
                                 const std::string& Boundary)
{
    std::string s;
    for (const auto& [name, value] : Parts)
        s += "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    return s + "--" + Boundary + "--\r\n";
}

std::string TTerminal::Seal(const std::string& Plain) const
{
    return FEncrypted ? Encrypt_Request(Plain, FKey, Salt) : Plain;
}

TReply TTerminal::Post(const TMessage& Message, TForm Form)
{
    const std::string boundary = "----PortavoTerminal7MA4YWxkTrZu0gW";
    switch (Form) {
    // Each value is sealed on its own, with its own leading salt and the key starting afresh,
    // while the two-letter names stay readable. The block forms seal the names as well.
    case TForm::Short_Keys: {
        std::vector<std::pair<std::string, std::string>> parts;
        for (const auto& [name, value] : Message.Fields)
            parts.emplace_back(Short_Key(name), Seal(value));
        return Send("POST", "/", Multipart(parts, boundary), "multipart/form-data; boundary=" + boundary);
    }
    case TForm::Block_Part:
        return Send("POST", "/", Multipart({{"b", Seal(Block(Message))}}, boundary),
                    "multipart/form-data; boundary=" + boundary);
    case TForm::Url_Block:
        return Send("POST", "/", "b_urlencoded=" + Url_Encode(Seal(Block(Message))),
                    "application/x-www-form-urlencoded");
    case TForm::Long_Names: {
        std::string body;
        // Escapes names and values separately, so the '=' and '&' added here remain the only
        // separators.
        for (const auto& [name, value] : Message.Fields) {
            if (!body.empty())
                body += '&';
            body += Url_Encode(name);
            body += '=';
            body += Url_Encode(value);
        }
        return Send("POST", "/", body, "application/x-www-form-urlencoded");
    }
    case TForm::Get_Block:
        return Send("GET", "/?b=" + Url_Encode(Seal(Block(Message))), "", "");
    }
    return {};
}

TReply TTerminal::Post_Raw(const std::string& Body, const std::string& Content_Type)
{
    return Send("POST", "/", Body, Content_Type);
}

TReply TTerminal::Send(const std::string& Method, const std::string& Target, const std::string& Body,
                       const std::string& Content_Type)
{
    std::string request = Method + " " + Target + " HTTP/1.1\r\nHost: " + FHost + ":" + std::to_string(FPort) +
                          "\r\nConnection: keep-alive\r\n";
    // An empty POST still states a length of 0, so the receiver knows that no body follows.
    if (!Body.empty() || Method == "POST" || Method == "PUT")
        request += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
    if (!Content_Type.empty())
        request += "Content-Type: " + Content_Type + "\r\n";
    request += "\r\n" + Body;
    TReply reply;
    // A kept-alive connection the station has closed meanwhile is made anew once.
    const bool fresh = FSocket < 0;
    // Only a connection that existed before this call earns a second try. That is noted beforehand
    // because Exchange opens and closes the socket itself.
    if (!Exchange(request, reply) && !fresh && !reply.Sent)
        Exchange(request, reply);
    if (!reply.Sent)
        return reply;
    // An empty body has nothing to decipher and counts as readable. If deciphering fails, Text is
    // empty but Body keeps the raw reply.
    if (FEncrypted && !reply.Body.empty())
        reply.Readable = Decrypt_Reply(reply.Body, FKey, reply.Text);
    else {
        reply.Text = reply.Body;
        reply.Readable = true;
    }
    return reply;
}

// An error or hang-up on the socket also ends the wait with true; the send or recv that follows
// then reports it. A signal restarts the wait with the full time.
bool TTerminal::Wait(bool Write, int Seconds) const
{
    pollfd p{FSocket, short(Write ? POLLOUT : POLLIN), 0};
    int r;
    do
        r = ::poll(&p, 1, Seconds * 1000);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

bool TTerminal::Connect()
{
    Disconnect();
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FSocket < 0)
        return false;
    const int on = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is still 0 here, so the system picks the local one. The same structure is filled
    // with the station's address afterwards.
    if (!FSource_IP.empty()) {
        if (::inet_pton(AF_INET, FSource_IP.c_str(), &a.sin_addr) != 1 ||
            ::bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Disconnect();
            return false;
        }
    }
    a.sin_port = htons(uint16_t(FPort));
    // inet_pton reads dotted IPv4 addresses only and looks up no names, hence the replacement for
    // localhost.
    if (::inet_pton(AF_INET, FHost == "localhost" ? "127.0.0.1" : FHost.c_str(), &a.sin_addr) != 1) {
        Disconnect();
        return false;
    }
    if (::connect(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        int error = errno;
        // Writable only means the attempt is over, so SO_ERROR has to tell how it went, 0 being
        // success. On a time-out error still holds EINPROGRESS and the connection counts as
        // failed.
        if (error == EINPROGRESS && Wait(true, Connect_Timeout)) {
            socklen_t length = sizeof error;
            ::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        if (error != 0) {
            Disconnect();
            return false;
        }
    }
    return true;
}

// May be called repeatedly. Left-over bytes are dropped, or they would be taken for the start of
// the next connection's reply.
void TTerminal::Disconnect()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    FPending.clear();
}

bool TTerminal::Exchange(const std::string& Request, TReply& Reply)
{
    Reply = TReply();
    if (FSocket < 0 && !Connect())
        return false;
    for (size_t sent = 0; sent < Request.size();) {
        // May take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the program.
        const ssize_t n = ::send(FSocket, Request.data() + sent, Request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR) && Wait(true, Read_Timeout))
            continue;
        if (n <= 0) {
            // the station may have answered (413) and closed before taking it all
            break;
        }
        sent += size_t(n);
    }
    // Reads until Ready says the reply is whole; at the end of the stream Ended is set.
    bool ended = false;
    // Adds one piece to FPending. False means end of stream, error or time-out, and only the last
    // leaves ended unset. The time limit applies to each wait, so a slow reply may take longer in
    // all.
    const auto fill = [&]() -> bool {
        char buf[16384];
        for (;;) {
            const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
            if (n > 0) {
                FPending.append(buf, size_t(n));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ended = true;
                return false;
            }
            if (!Wait(false, Read_Timeout))
                return false;
        }
    };
    size_t head;
    while ((head = FPending.find("\r\n\r\n")) == std::string::npos)
        if (!fill()) {
            Disconnect();
            return false;
        }
    const std::string headers = FPending.substr(0, head);
    FPending.erase(0, head + 4);
    int status = 0;
    // The skipped version numbers do not count as results, so "HTTP/1.1 200 OK" gives 1 and a
    // status of 200.
    if (std::sscanf(headers.c_str(), "HTTP/%*d.%*d %d", &status) != 1) {
        Disconnect();
        return false;
    }
    Reply.Status = status;
    long long length = -1;
    bool close = false;
    // Starts at the line break behind the status line. The last header has none, as the text was
    // cut before it; to is then npos, which ends the loop.
    for (size_t from = headers.find("\r\n"); from != std::string::npos;) {
        from += 2;
        const size_t to = headers.find("\r\n", from);
        const std::string line = headers.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        if (strcasecmp(name.c_str(), "Content-Length") == 0)
            length = std::atoll(value.c_str());
        else if (strcasecmp(name.c_str(), "Content-Type") == 0)
            Reply.Content_Type = value;
        else if (strcasecmp(name.c_str(), "Connection") == 0 && strcasecmp(value.c_str(), "close") == 0)
            close = true;
    }
    if (length >= 0) {
        while (FPending.size() < size_t(length))
            if (!fill()) {
                Disconnect();
                return false;
            }
        // Takes exactly the stated length; further bytes stay in FPending for the next reply.
        Reply.Body = FPending.substr(0, size_t(length));
        FPending.erase(0, size_t(length));
    } else {
        // Without a length only the end of the stream marks the end of the body, so the connection
        // cannot be used again.
        while (fill()) {
        }
        Reply.Body = FPending;
        FPending.clear();
        close = true;
    }
    Reply.Sent = true;
    if (close || ended)
        Disconnect();
    return true;
}

} // namespace WebTerminal
