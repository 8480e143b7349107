#pragma once
// The station's HTTP server for web-mode terminals, on cpp-httplib. Every method and
// path reach the one request event, on a connection thread of the server, with the
// raw body (the message format reads multipart bodies itself) and the peer's IPv4
// address. Keep-alive on, no Nagle delay; bodies above Max_Body are refused (413)
// without being handled or kept.
//
// Start and Stop belong to the main thread; Stop waits for the connection threads with
// the main thread's events running, so a request waiting on the main thread finishes.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

class TQenHTTPServer
{
public:
    // One request as the connection thread hands it on: plain bytes, no Qt objects.
    struct TRequest
    {
        std::string Method;
        std::string Path;
        // Query parameters, then those of a url-encoded body, percent-decoded, in order.
        std::vector<std::pair<std::string, std::string>> Params;
        // The body of any other kind, as received; Has_Body false when there is none.
        bool Has_Body = false;
        std::string Body;
        // Dotted IPv4 text (an IPv4-mapped IPv6 address is given in its IPv4 form).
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

    using TCommandEvent = std::function<void(const TRequest& Request, TResponse& Response)>;

    static constexpr const char* Server_Software = "Kelmora Web Server";
    static constexpr size_t Default_Max_Body = size_t(1) << 20;

    TQenHTTPServer();
    ~TQenHTTPServer();
    TQenHTTPServer(const TQenHTTPServer&) = delete;
    TQenHTTPServer& operator=(const TQenHTTPServer&) = delete;

    // Listens on Listen_Port of Binding_IP (0: a free port, see Port()). False, with the
    // reason in Last_Error(), when the port cannot be had; nothing listens then.
    bool Start(uint16_t Listen_Port);
    void Stop();
    bool Active() const { return FActive; }
    uint16_t Port() const { return FPort; }
    QString Last_Error() const { return FLast_Error; }

    // The address to listen on; empty: every IPv4 address of the machine.
    QString Binding_IP;
    // Connection threads; a kept-alive connection holds one, so one a terminal and some over.
    int Connection_Threads = 16;
    // Seconds an idle kept-alive connection stays open.
    int Keep_Alive_Timeout = 5;
    size_t Max_Body = Default_Max_Body;

    // Raised before listening starts.
    std::function<void()> OnBeforeStarted;
    // Raised on a connection thread for every request.
    TCommandEvent OnCommandGet;

    // "::ffff:a.b.c.d" becomes "a.b.c.d"; anything else is kept.
    static std::string Normalise_Peer(const std::string& Address);
    // Name and value pairs of a query or url-encoded form, percent-decoded ("+" a blank).
    static void Parse_Query(const std::string& Text, std::vector<std::pair<std::string, std::string>>& Params);

private:
    std::unique_ptr<httplib::Server> FServer;
    std::thread FListener;
    std::atomic<bool> FListener_Done{true};
    bool FActive = false;
    uint16_t FPort = 0;
    QString FLast_Error;
};
