#include "sync/TQenHTTPServer.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int hexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& S)
{
    std::string out;
    out.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '+') {
            out += ' ';
        } else if (S[i] == '%' && i + 2 < S.size() && hexValue(S[i + 1]) >= 0 && hexValue(S[i + 2]) >= 0) {
            out += char(hexValue(S[i + 1]) * 16 + hexValue(S[i + 2]));
            i += 2;
        } else {
            out += S[i];
        }
    }
    return out;
}

bool startsWithNoCase(const std::string& S, const char* Prefix)
{
    const size_t n = std::strlen(Prefix);
    return S.size() >= n && strncasecmp(S.c_str(), Prefix, n) == 0;
}

// Why Port on Host cannot be listened on, found by trying it once more ourselves.
QString bindFailure(const std::string& Host, uint16_t Port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    int error = errno;
    if (s >= 0) {
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(Port);
        if (::inet_pton(AF_INET, Host.c_str(), &a.sin_addr) != 1)
            error = EADDRNOTAVAIL;
        else if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(s, 1) == 0)
            error = 0;
        else
            error = errno;
        ::close(s);
    }
    const QString head = QString("Port %1 dinlenemiyor: ").arg(Port);
    switch (error) {
    case EACCES:
    case EPERM:
        return head + "bu portu dinleme yetkisi yok.";
    case EADDRINUSE:
        return head + "port başka bir program tarafından kullanılıyor.";
    case EADDRNOTAVAIL:
        return head + "adres bu bilgisayarda yok.";
    case 0:
        return head + "sunucu başlatılamadı.";
    default:
        return head + QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

TQenHTTPServer::TQenHTTPServer() = default;

TQenHTTPServer::~TQenHTTPServer() { Stop(); }

std::string TQenHTTPServer::Normalise_Peer(const std::string& Address)
{
    return startsWithNoCase(Address, "::ffff:") && Address.find('.') != std::string::npos ? Address.substr(7)
                                                                                             : Address;
}

void TQenHTTPServer::Parse_Query(const std::string& Text, std::vector<std::pair<std::string, std::string>>& Params)
{
    size_t from = 0;
    while (from <= Text.size()) {
        size_t to = Text.find('&', from);
        if (to == std::string::npos)
            to = Text.size();
        const std::string piece = Text.substr(from, to - from);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            Params.emplace_back(percentDecode(piece.substr(0, eq)),
                                eq == std::string::npos ? std::string() : percentDecode(piece.substr(eq + 1)));
        }
        from = to + 1;
    }
}

bool TQenHTTPServer::Start(uint16_t Listen_Port)
{
    if (FActive)
        return true;
    FLast_Error.clear();
    auto server = std::make_unique<httplib::Server>();
    const int threads = std::max(Connection_Threads, 2);
    server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    server->set_address_family(AF_INET);
    // The library's default would share the port (SO_REUSEPORT) with any other
    // listener: a port in use must fail instead.
    server->set_socket_options([](socket_t Sock) {
        const int on = 1;
        ::setsockopt(Sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(100000);
    server->set_keep_alive_timeout(Keep_Alive_Timeout);
    server->set_payload_max_length(Max_Body);
    server->set_default_headers({{"Server", Server_Software}});

    // The body must reach the handler as sent: a multipart body would otherwise be
    // taken apart by the library's own reader, so the handler is shown it as plain bytes.
    server->set_pre_routing_handler([](const httplib::Request& Req, httplib::Response&) {
        auto& req = const_cast<httplib::Request&>(Req); // the library's own non-const request
        for (auto& [name, value] : req.headers)
            if (strcasecmp(name.c_str(), "Content-Type") == 0 && startsWithNoCase(value, "multipart/"))
                value = "application/octet-stream";
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const size_t maxBody = Max_Body;
    const auto handle = [this](const httplib::Request& Req, httplib::Response& Res, std::string* Body, bool Has_Body,
                               bool Form) {
        TRequest request;
        request.Method = Req.method;
        request.Path = Req.path;
        const size_t q = Req.target.find('?');
        if (q != std::string::npos)
            Parse_Query(Req.target.substr(q + 1), request.Params);
        if (Form)
            Parse_Query(*Body, request.Params);
        else if (Has_Body) {
            request.Has_Body = true;
            request.Body = std::move(*Body);
        }
        request.Peer_IP = Normalise_Peer(Req.remote_addr);
        TResponse response;
        if (OnCommandGet)
            OnCommandGet(request, response);
        Res.status = 200;
        if (response.Has_Content) {
            std::string type = response.Content_Type;
            if (!response.Char_Set.empty())
                type += "; charset=" + response.Char_Set;
            Res.set_content(response.Content, type.c_str());
        }
    };
    const auto plain = [handle](const httplib::Request& Req, httplib::Response& Res) {
        std::string none;
        handle(Req, Res, &none, false, false);
    };
    const auto withBody = [handle, maxBody](const httplib::Request& Req, httplib::Response& Res,
                                            const httplib::ContentReader& Reader) {
        std::string body;
        bool tooBig = false;
        const bool read = Reader([&](const char* Data, size_t Length) {
            if (body.size() + Length > maxBody) {
                tooBig = true;
                return false;
            }
            body.append(Data, Length);
            return true;
        });
        if (!read || tooBig) {
            // A body announced too long was skipped by the library; one that ran over
            // without a length leaves the connection unusable.
            Res.status = tooBig || Res.status == -1 ? 413 : Res.status;
            if (tooBig)
                Res.set_header("Connection", "close");
            return;
        }
        const bool form = startsWithNoCase(Req.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
        handle(Req, Res, &body, !body.empty(), form);
    };
    const std::string any = ".*";
    server->Get(any, plain);
    server->Options(any, plain);
    server->Post(any, withBody);
    server->Put(any, withBody);
    server->Patch(any, withBody);
    server->Delete(any, withBody);
    server->Delete(any, plain); // without a length, DELETE has no body

    const std::string host = Binding_IP.isEmpty() ? std::string("0.0.0.0") : Binding_IP.toStdString();
    int port = Listen_Port;
    if (Listen_Port == 0)
        port = server->bind_to_any_port(host);
    else if (!server->bind_to_port(host, Listen_Port))
        port = -1;
    if (port <= 0) {
        FLast_Error = bindFailure(host, Listen_Port);
        return false;
    }
    if (OnBeforeStarted)
        OnBeforeStarted();
    FServer = std::move(server);
    FPort = uint16_t(port);
    FListener_Done = false;
    FListener = std::thread([this] {
        FServer->listen_after_bind();
        FListener_Done = true;
    });
    FActive = true;
    return true;
}

void TQenHTTPServer::Stop()
{
    if (!FActive)
        return;
    // stop() acts only on a running listener: wait for it to have begun.
    while (!FServer->is_running() && !FListener_Done)
        QThread::msleep(1);
    FServer->stop();
    // Requests still running may wait for the main thread: keep its events going.
    const bool main = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!FListener_Done) {
        if (main)
            QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    FListener.join();
    FServer.reset();
    FActive = false;
    FPort = 0;
}
