/*
 * Runs an HTTP server on libmicrohttpd and hands each complete request to the OnCommandGet event,
 * which may answer at once or later from another thread. Start binds the socket itself, copies the
 * settings into a TImpl and starts the library's thread and a sweeper thread. Handle collects the
 * body, raises the event and suspends the connection; Answer stores the reply and resumes it, and
 * the library then calls Handle again to send it. One mutex guards what these threads share. Stop
 * drains the waiting requests before it takes the threads down.
 */
#include "sync/TQenHTTPServer.h"

#include <microhttpd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// Gives -1 for anything that is not a hex digit, which percentDecode uses to tell an escape from
// plain text.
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
            // Skips the two digits; the loop's own step skips the percent sign.
            i += 2;
        } else {
            out += S[i];
        }
    }
    return out;
}

bool startsWithNoCase(const char* S, const char* Prefix)
{
    // A missing header arrives as null and counts as no match.
    return S && strncasecmp(S, Prefix, std::strlen(Prefix)) == 0;
}

// Port on Host bound and listening, or -1 with errno kept.
int listenOn(const std::string& Host, uint16_t Port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port);
    // Only dotted IPv4 text is accepted, not a host name. A text that does not parse leaves errno
    // unset, so it is set here for bindFailure.
    if (::inet_pton(AF_INET, Host.c_str(), &a.sin_addr) != 1) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    // A port in use must fail: the address is reused, the port never shared.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, SOMAXCONN) != 0) {
        // The close below may overwrite errno, and the caller needs the reason of the bind or
        // listen failure.
        const int error = errno;
        ::close(s);
        errno = error;
        return -1;
    }
    return s;
}

QString bindFailure(uint16_t Port, int Error)
{
    const QString head = QString("Port %1 dinlenemiyor: ").arg(Port);
    switch (Error) {
    case EACCES:
    case EPERM:
        return head + "bu portu dinleme yetkisi yok.";
    case EADDRINUSE:
        return head + "port başka bir program tarafından kullanılıyor.";
    case EADDRNOTAVAIL:
        return head + "adres bu bilgisayarda yok.";
    // Start passes 0 when the port was bound but the library's daemon did not start, a case
    // without an error number of its own.
    case 0:
        return head + "sunucu başlatılamadı.";
    default:
        return head + QString::fromLocal8Bit(std::strerror(Error));
    }
}

std::string peerOf(const sockaddr* Address)
{
    // Stays empty for a missing or non-IPv4 address.
    char text[INET_ADDRSTRLEN] = "";
    if (Address && Address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Address)->sin_addr, text, sizeof text);
    return text;
}

} // namespace

// What the server's thread, the sweeper and the answering threads share.
struct TQenHTTPServer::TImpl : std::enable_shared_from_this<TImpl>
{
    // One connection (the library's socket context).
    struct TConnection
    {
        int Fd = -1;
        std::string Peer;
        // By then its next request must be whole; max while the request is answered.
        TClock::time_point Deadline;
        // Set once the sweeper has shut the socket down, so later rounds pass over this connection
        // until the library reports its end.
        bool Cut = false;
    };

    // One request (the library's request context), from its first line to its end.
    struct TCall
    {
        std::string Target; // as sent, query included
        bool Started = false;
        // Set once the event's turn has come; from then on a call of Handle for this request means
        // that the reply is to be sent.
        bool Dispatched = false;
        std::string Body;
        MHD_Connection* Connection = nullptr;
        TConnection* Owner = nullptr;
        // Running lasts until Handle has suspended the connection, Waiting means it is suspended
        // with no answer yet, and Answered is final. Changes are made under Lock.
        enum { Running, Waiting, Answered } State = Running;
        TResponse Response;
    };

    // Settings copied at Start: the callbacks read them on the server's thread.
    size_t Max_Body = Default_Max_Body;
    size_t Max_Params = 0;
    std::chrono::seconds Request_Timeout{10};
    TCommandEvent OnCommandGet;
    TConnectionEvent OnConnect;
    TConnectionEvent OnDisconnect;

    MHD_Daemon* Daemon = nullptr;
    int Listen_Fd = -1;
    uint16_t Port = 0;

    // Guards Known, Connections, Waiting and Stopping, as well as the deadlines and the call
    // states. The user's events are called without it, since they may call back into Answer or
    // Set_Known, which take it.
    std::mutex Lock;
    std::condition_variable Changed;
    // No value admits any IPv4 peer, while an empty set admits none.
    std::optional<std::set<uint32_t>> Known;
    std::set<TConnection*> Connections;
    // Holds the calls whose connection is suspended; Stop waits for it to become empty.
    std::set<std::shared_ptr<TCall>> Waiting;
    bool Stopping = false;
    std::thread Sweeper;

    // Replaces the whole set. It is read only when a connection is accepted, so connections
    // already open are not affected.
    void Set_Known(const std::optional<std::vector<uint32_t>>& Addresses)
    {
        std::lock_guard lock(Lock);
        Known.reset();
        if (Addresses)
            Known.emplace(Addresses->begin(), Addresses->end());
    }

    // Closes the connections whose request is overdue: the library sees their end.
    void Sweep()
    {
        std::unique_lock lock(Lock);
        while (!Stopping) {
            // Wakes every 250 ms or when Stop signals, so an overdue connection is cut up to about
            // a quarter of a second late. The lock is released during the wait.
            Changed.wait_for(lock, std::chrono::milliseconds(250));
            const auto now = TClock::now();
            for (TConnection* c : Connections)
                if (!c->Cut && c->Deadline <= now) {
                    c->Cut = true;
                    ::shutdown(c->Fd, SHUT_RDWR);
                }
        }
    }

    // The answer of a request: queued at once when the event is still running, else the
    // waiting connection is woken to send it.
    void Answer(const std::shared_ptr<TCall>& Call, const TResponse& Response)
    {
        std::lock_guard lock(Lock);
        // Only the first answer counts. This also ignores an answer that comes after Stop has
        // already sent the request out empty.
        if (Call->State == TCall::Answered)
            return;
        Call->Response = Response;
        // In the Running state the connection is not suspended yet, so only the response and the
        // new state are stored; Handle sees them and resumes the connection itself.
        if (Call->State == TCall::Waiting) {
            Waiting.erase(Call);
            MHD_resume_connection(Call->Connection);
        }
        Call->State = TCall::Answered;
    }

    static MHD_Result Queue(MHD_Connection* Connection, unsigned Status, const TResponse& Response, bool Close)
    {
        // The library makes its own copy of the content, so Response need not outlive this call.
        MHD_Response* r = MHD_create_response_from_buffer(Response.Content.size(),
                                                          const_cast<char*>(Response.Content.data()),
                                                          MHD_RESPMEM_MUST_COPY);
        if (!r)
            return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_SERVER, Server_Software);
        if (Response.Has_Content) {
            // A type of "text/html" with the character set "utf-8" gives "text/html;
            // charset=utf-8".
            std::string type = Response.Content_Type;
            if (!Response.Char_Set.empty())
                type += "; charset=" + Response.Char_Set;
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
        }
        if (Close)
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(Connection, Status, r);
        // Drops this function's reference only; a queued response is kept by the library until it
        // has been sent.
        MHD_destroy_response(r);
        return queued;
    }

    static MHD_Result Accept_Policy(void* Cls, const sockaddr* Address, socklen_t)
    {
        auto* self = static_cast<TImpl*>(Cls);
        if (!Address || Address->sa_family != AF_INET)
            return MHD_NO;
        std::lock_guard lock(self->Lock);
        // The known addresses are in host byte order, hence the conversion of the peer's address
        // before the lookup.
        return !self->Known ||
                       self->Known->count(ntohl(reinterpret_cast<const sockaddr_in*>(Address)->sin_addr.s_addr))
                   ? MHD_YES
                   : MHD_NO;
    }

    static void Notify_Connection(void* Cls, MHD_Connection* Connection, void** Socket_Context,
                                  MHD_ConnectionNotificationCode Code)
    {
        auto* self = static_cast<TImpl*>(Cls);
        if (Code == MHD_CONNECTION_NOTIFY_STARTED) {
            // Owned through the socket context: created when the connection starts and deleted in
            // the closing branch below.
            auto* c = new TConnection;
            const MHD_ConnectionInfo* fd = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            const MHD_ConnectionInfo* addr = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            c->Fd = fd ? fd->connect_fd : -1;
            c->Peer = peerOf(addr ? addr->client_addr : nullptr);
            // The time runs from the connect, so a peer that sends nothing is cut as well.
            c->Deadline = TClock::now() + self->Request_Timeout;
            *Socket_Context = c;
            {
                std::lock_guard lock(self->Lock);
                self->Connections.insert(c);
            }
            // Called after the lock is released, so the event may set the known peers without
            // blocking itself.
            if (self->OnConnect)
                self->OnConnect(c->Peer);
            return;
        }
        auto* c = static_cast<TConnection*>(*Socket_Context);
        if (!c)
            return;
        {
            // the socket is still open here: the sweeper never cuts a reused one
            std::lock_guard lock(self->Lock);
            self->Connections.erase(c);
        }
        *Socket_Context = nullptr;
        if (self->OnDisconnect)
            self->OnDisconnect(c->Peer);
        delete c;
    }

    static void* Begin_Request(void*, const char* Uri, MHD_Connection* Connection)
    {
        // The library carries a plain pointer, so it gets a heap-allocated shared_ptr, which comes
        // back as Context in Handle and is deleted in End_Request. The call itself can live
        // longer, held by an answer still to come.
        auto* call = new std::shared_ptr<TCall>(std::make_shared<TCall>());
        (*call)->Target = Uri ? Uri : "";
        (*call)->Connection = Connection;
        return call;
    }

    static void End_Request(void* Cls, MHD_Connection* Connection, void** Context, MHD_RequestTerminationCode)
    {
        auto* self = static_cast<TImpl*>(Cls);
        auto* call = static_cast<std::shared_ptr<TCall>*>(*Context);
        *Context = nullptr;
        // Drops the request's hold on the call; an answering callback may still keep it alive.
        delete call;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        if (info && info->socket_context) {
            std::lock_guard lock(self->Lock);
            // A kept-alive connection gets a fresh time limit for its next request, in place of
            // the unlimited one set while the last was being answered.
            static_cast<TConnection*>(info->socket_context)->Deadline = TClock::now() + self->Request_Timeout;
        }
    }

    // Called several times for one request: first with the headers, then for each piece of the
    // body, then with no data left, and once more after the connection is resumed.
    static MHD_Result Handle(void* Cls, MHD_Connection* Connection, const char*, const char* Method, const char*,
                             const char* Upload_Data, size_t* Upload_Size, void** Context)
    {
        auto* self = static_cast<TImpl*>(Cls);
        auto* holder = static_cast<std::shared_ptr<TCall>*>(*Context);
        if (!holder)
            return MHD_NO;
        const std::shared_ptr<TCall> call = *holder;
        // The resume comes after the answer was stored, so Response is complete here. The status
        // is 200 in this branch whatever the content.
        if (call->Dispatched)
            return Queue(Connection, MHD_HTTP_OK, call->Response, false);
        if (!call->Started) {
            call->Started = true;
            const char* length = MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // A declared length over the limit is refused before any of the body is read, and the
            // connection is closed because that body would still follow. A length equal to
            // Max_Body passes.
            if (length && std::strtoull(length, nullptr, 10) > self->Max_Body)
                return Queue(Connection, MHD_HTTP_CONTENT_TOO_LARGE, TResponse(), true);
            return MHD_YES;
        }
        if (*Upload_Size) {
            // a body without a length that runs over: nothing of it is kept
            if (call->Body.size() + *Upload_Size > self->Max_Body)
                return MHD_NO;
            // The size is set to zero afterwards to tell the library that the whole piece was
            // taken; otherwise it would offer the rest again.
            call->Body.append(Upload_Data, *Upload_Size);
            *Upload_Size = 0;
            return MHD_YES;
        }

        TRequest request;
        request.Method = Method ? Method : "";
        const size_t q = call->Target.find('?');
        // Without a question mark q is npos and the whole target is the path. The split comes
        // before the decoding, so an encoded question mark stays part of the path.
        request.Path = percentDecode(call->Target.substr(0, q));
        // Zero means no limit on the number of parameters.
        const size_t limit = self->Max_Params ? self->Max_Params : SIZE_MAX;
        bool fits = q == std::string::npos || Parse_Query(call->Target.substr(q + 1), request.Params, limit);
        // A body sent with one of these methods is read but not passed on.
        const bool bodyless = request.Method == "GET" || request.Method == "HEAD" || request.Method == "OPTIONS";
        if (fits && !bodyless && !call->Body.empty()) {
            if (startsWithNoCase(MHD_lookup_connection_value(Connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE),
                                 "application/x-www-form-urlencoded")) {
                // Form fields are added after the query's parameters and count towards the same
                // limit.
                fits = Parse_Query(call->Body, request.Params, limit);
            } else {
                request.Has_Body = true;
                request.Body = std::move(call->Body);
            }
        }
        // Releases the buffer now, as the call may wait a long time for its answer.
        std::string().swap(call->Body);
        const MHD_ConnectionInfo* info = MHD_get_connection_info(Connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        call->Owner = info ? static_cast<TConnection*>(info->socket_context) : nullptr;
        if (call->Owner) {
            request.Peer_IP = call->Owner->Peer;
            std::lock_guard lock(self->Lock);
            // The time limit is for receiving a request, so the sweeper must leave the connection
            // alone while the event works on it. End_Request sets a new limit.
            call->Owner->Deadline = TClock::time_point::max();
        }
        call->Dispatched = true;
        // Without an event, or with too many parameters, the request gets the default empty
        // response through the same resume path.
        if (!self->OnCommandGet || !fits) {
            std::lock_guard lock(self->Lock);
            call->State = TCall::Answered;
        } else {
            // An answer after Stop finds the server gone and does nothing.
            self->OnCommandGet(request, [weak = self->weak_from_this(), call](const TResponse& Response) {
                if (const auto server = weak.lock())
                    server->Answer(call, Response);
            });
        }

        // The reply always goes out once the connection is resumed, also when it is there
        // already: queued at once, it would leave a sender that half-closed after a
        // kept-alive request unnoticed until the sweep.
        std::lock_guard lock(self->Lock);
        MHD_suspend_connection(Connection);
        if (call->State == TCall::Answered) {
            MHD_resume_connection(Connection);
        } else {
            call->State = TCall::Waiting;
            self->Waiting.insert(call);
        }
        return MHD_YES;
    }
};

TQenHTTPServer::TQenHTTPServer() = default;

TQenHTTPServer::~TQenHTTPServer() { Stop(); }

bool TQenHTTPServer::Active() const { return d != nullptr; }

// The port really bound, so after a Start with port 0 this is the one the system chose.
uint16_t TQenHTTPServer::Port() const { return d ? d->Port : 0; }

// Appends to Params, and Limit counts the entries already there. "a=1&&b" adds (a, 1) and (b,
// empty), the empty piece being skipped. False means the limit was hit, with the entries read up
// to then left in Params.
bool TQenHTTPServer::Parse_Query(const std::string& Text, std::vector<std::pair<std::string, std::string>>& Params,
                                 size_t Limit)
{
    size_t from = 0;
    while (from <= Text.size()) {
        size_t to = Text.find('&', from);
        if (to == std::string::npos)
            to = Text.size();
        const std::string piece = Text.substr(from, to - from);
        if (!piece.empty()) {
            if (Params.size() >= Limit)
                return false;
            // Split before decoding, so an encoded "=" or "&" stays inside its name or value. Only
            // the first "=" separates: "a=b=c" gives the value "b=c".
            const size_t eq = piece.find('=');
            Params.emplace_back(percentDecode(piece.substr(0, eq)),
                                eq == std::string::npos ? std::string() : percentDecode(piece.substr(eq + 1)));
        }
        from = to + 1;
    }
    return true;
}

void TQenHTTPServer::Set_Known_Peers(std::optional<std::vector<uint32_t>> Addresses)
{
    // Kept here as well as in the running server, so that the next Start applies it again.
    FKnown = std::move(Addresses);
    if (d)
        d->Set_Known(FKnown);
}

bool TQenHTTPServer::Start(uint16_t Listen_Port)
{
    // A running server is left as it is, even if Listen_Port differs.
    if (d)
        return true;
    FLast_Error.clear();
    const std::string host = Binding_IP.isEmpty() ? std::string("0.0.0.0") : Binding_IP.toStdString();
    const int fd = listenOn(host, Listen_Port);
    if (fd < 0) {
        // errno must be read before any other call can change it.
        FLast_Error = bindFailure(Listen_Port, errno);
        return false;
    }
    // Asks the socket for its actual port, which differs from Listen_Port when that is 0.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);

    auto impl = std::make_shared<TImpl>();
    impl->Max_Body = Max_Body;
    impl->Max_Params = Max_Params;
    // At least one second, since a limit of zero would make a connection overdue at once.
    impl->Request_Timeout = std::chrono::seconds(std::max(Request_Timeout, 1));
    impl->OnCommandGet = OnCommandGet;
    impl->OnConnect = OnConnect;
    impl->OnDisconnect = OnDisconnect;
    // Has to be in place before the daemon starts, because the first peer may connect immediately.
    impl->Set_Known(FKnown);
    impl->Listen_Fd = fd;
    impl->Port = ntohs(bound.sin_port);

    // The port is already bound here, but no request is served until the daemon runs.
    if (OnBeforeStarted)
        OnBeforeStarted();
    TImpl* self = impl.get();
    // One internal thread runs the library's callbacks, so they do not overlap. Suspending a
    // connection in Handle needs MHD_ALLOW_SUSPEND_RESUME. The limits are raised to workable
    // minimums, as a zero would mean no limit or no room at all.
    impl->Daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, &TImpl::Accept_Policy, self, &TImpl::Handle,
        self, MHD_OPTION_LISTEN_SOCKET, MHD_socket(fd), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        size_t(std::max<size_t>(Connection_Memory, 4096)), MHD_OPTION_CONNECTION_LIMIT,
        unsigned(std::max(Max_Connections, 1)), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        unsigned(std::max(Connections_Per_Address, 1)), MHD_OPTION_CONNECTION_TIMEOUT,
        unsigned(std::max(Keep_Alive_Timeout, 1)), MHD_OPTION_URI_LOG_CALLBACK, &TImpl::Begin_Request, self,
        MHD_OPTION_NOTIFY_COMPLETED, &TImpl::End_Request, self, MHD_OPTION_NOTIFY_CONNECTION,
        &TImpl::Notify_Connection, self, MHD_OPTION_END);
    // The sweeper has not been started yet, so there is no thread to join; only the socket needs
    // closing.
    if (!impl->Daemon) {
        ::close(fd);
        FLast_Error = bindFailure(Listen_Port, 0);
        return false;
    }
    // The thread uses a plain pointer, which holds because Stop joins it before it releases d.
    impl->Sweeper = std::thread([self] { self->Sweep(); });
    d = std::move(impl);
    return true;
}

void TQenHTTPServer::Stop()
{
    if (!d)
        return;
    // No new connections; the requests being answered may need the main thread.
    const MHD_socket listening = MHD_quiesce_daemon(d->Daemon);
    // An event handler may be waiting for work queued to the main thread. If Stop blocks that very
    // thread, its events have to be processed here or the answer would not come.
    const bool main = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // Waits at most ten seconds for the open answers.
    QDeadlineTimer patience(10000);
    for (;;) {
        {
            // Held only for the test, so that Answer can take the lock and empty Waiting between
            // the rounds.
            std::lock_guard lock(d->Lock);
            if (d->Waiting.empty() || patience.hasExpired())
                break;
        }
        if (main)
            QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    {
        // what was not answered by then goes out empty
        std::lock_guard lock(d->Lock);
        // The library requires suspended connections to be resumed before the daemon is stopped.
        for (const auto& call : d->Waiting) {
            call->Response = TResponse();
            call->State = TImpl::TCall::Answered;
            MHD_resume_connection(call->Connection);
        }
        d->Waiting.clear();
        d->Stopping = true;
    }
    d->Changed.notify_all();
    // The sweeper ends before the daemon does, so it no longer touches sockets while the library
    // closes them.
    d->Sweeper.join();
    // Closing the remaining connections still calls End_Request and Notify_Connection, which use
    // the TImpl, so d may be released only after this returns.
    MHD_stop_daemon(d->Daemon);
    // Quiescing handed the listening socket back, so closing it falls to this method.
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    d.reset();
}
