#pragma once
// The station's HTTP server for web-mode terminals, on libmicrohttpd: one event-driven
// thread serves every connection, so a slow or idle socket holds no thread. Each
// connection is bounded: its headers by Connection_Memory (a header or request line
// that does not fit is refused, 414 or 431, and the connection closed), its body by
// Max_Body (413), its idle time by Keep_Alive_Timeout and the time to deliver one whole
// request by Request_Timeout. Connections are limited in total and per address, and a
// sender whose address is not among the known peers is closed at once, before a byte of
// it is read.
//
// Every method and path reach the one request event with the raw body (the message
// format reads multipart bodies itself) and the peer's IPv4 address. The event answers
// once, on any thread, at once or later; meanwhile the connection waits without a
// thread. Start and Stop belong to the main thread; Stop lets requests being answered
// finish with the main thread's events running.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TQenHTTPServer
{
public:
    // One request as the server hands it on: plain bytes, no Qt objects.
    struct TRequest
    {
        std::string Method;
        std::string Path;
        // Query parameters, then those of a url-encoded body, percent-decoded, in order.
        std::vector<std::pair<std::string, std::string>> Params;
        // The body of any other kind, as received; Has_Body false when there is none.
        bool Has_Body = false;
        std::string Body;
        // Dotted IPv4 text.
        std::string Peer_IP;
    };

    // Has_Content false: the server's default empty reply goes out.
    struct TResponse
    {
        bool Has_Content = false;
        std::string Content;
        std::string Content_Type;
        std::string Char_Set;
    };

    // Gives the reply of one request; the first call counts, later ones do nothing.
    using TAnswer = std::function<void(const TResponse& Response)>;
    using TCommandEvent = std::function<void(const TRequest& Request, TAnswer Answer)>;
    using TConnectionEvent = std::function<void(const std::string& Peer_IP)>;

    static constexpr const char* Server_Software = "Kelmora Web Server";
    static constexpr size_t Default_Max_Body = size_t(1) << 20;
    static constexpr size_t Default_Connection_Memory = size_t(32) << 10;

    TQenHTTPServer();
    ~TQenHTTPServer();
    TQenHTTPServer(const TQenHTTPServer&) = delete;
    TQenHTTPServer& operator=(const TQenHTTPServer&) = delete;

    // Listens on Listen_Port of Binding_IP (0: a free port, see Port()). False, with the
    // reason in Last_Error(), when the port cannot be had; nothing listens then.
    bool Start(uint16_t Listen_Port);
    void Stop();
    bool Active() const;
    uint16_t Port() const;
    QString Last_Error() const { return FLast_Error; }

    // The IPv4 addresses (host order) allowed to connect; none given: every address.
    // May be changed while listening, from any thread.
    void Set_Known_Peers(std::optional<std::vector<uint32_t>> Addresses);

    // The address to listen on; empty: every IPv4 address of the machine.
    QString Binding_IP;
    int Max_Connections = 64;
    int Connections_Per_Address = 4;
    // Seconds a connection may stay silent.
    int Keep_Alive_Timeout = 5;
    // Seconds from a connection's start, or its last reply, to the end of its next request.
    int Request_Timeout = 10;
    // Bytes of a connection's request line and headers, with the library's own buffers.
    size_t Connection_Memory = Default_Connection_Memory;
    size_t Max_Body = Default_Max_Body;
    // Parameters a request may carry, query and url-encoded form together; one with more
    // gets the default empty reply at once, read no further and never handed on. 0: any.
    size_t Max_Params = 0;

    // Raised before listening starts.
    std::function<void()> OnBeforeStarted;
    // Raised on the server's thread when a connection is taken and when it closes.
    TConnectionEvent OnConnect;
    TConnectionEvent OnDisconnect;
    // Raised on the server's thread for every whole request; must not wait.
    TCommandEvent OnCommandGet;

    // Name and value pairs of a query or url-encoded form, percent-decoded ("+" a blank),
    // added to Params; false, with none added past it, when Params would exceed Limit.
    static bool Parse_Query(const std::string& Text, std::vector<std::pair<std::string, std::string>>& Params,
                            size_t Limit = SIZE_MAX);

    struct TImpl;

private:
    std::shared_ptr<TImpl> d;
    std::optional<std::vector<uint32_t>> FKnown;
    QString FLast_Error;
};
