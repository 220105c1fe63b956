/*
 * Serves HTTP over plain TCP or TLS with Boost.Asio and Beast. The accept loop gives each socket a
 * session on its own strand, and the session takes one request at a time through waiting, reading,
 * handling and writing, then waits again or closes. Routes run on the I/O thread or the work pool,
 * and their replies return to the strand, so session fields need no lock; the session table has a
 * mutex, and the idle time and stop flag are atomic. Pending handlers own the sessions, while the
 * table holds only weak pointers. EnableTls and Bind come before Run, which blocks until Stop has
 * wound the connections down.
 */
#include "http/HttpServer.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <optional>
#include <type_traits>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/Router.h"
#include "http/ServerMetrics.h"
#include "http/WorkPool.h"

// Sections: the server's shared state; one connection; accepting and stopping.

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using TlsStream = asio::ssl::stream<tcp::socket>;

namespace {

constexpr int kBacklog = 1024;
// After an answer that ends a connection the client may still be sending (a refused body):
// read and drop that much for that long, so closing does not reset the answer away.
constexpr size_t kLingerBytes = 1 << 20;
constexpr auto kLinger = std::chrono::seconds(1);
// While stopping, the open connections are counted this often, so the end of the last one is
// noticed within about 50 ms.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

// Raw steady-clock ticks for the idle times; only their order matters, and 0 is kept to mean "not
// idle".
int64_t Ticks() { return Clock::now().time_since_epoch().count(); }

// An answer the server gives by itself, before any route is involved. It always ends the
// connection, and the log and metrics group such answers under "refused".
HttpReply Refusal(int status, const char* text, std::string reason)
{
    HttpReply r;
    r.status = status;
    r.body = std::string(text) + "\n";
    r.close = true;
    r.command = "refused";
    r.reason = std::move(reason);
    return r;
}

}  // namespace

// What the server needs of a connection, whatever its stream.
class CSession {
public:
    virtual ~CSession() = default;
    // The server stops: idle connections end now, requests being read get a short grace.
    virtual void PostShutdown() = 0;
    // A request rather than an order: the session may have begun reading between being chosen and
    // running this step, and then it is left alone.
    virtual void PostCloseIfIdle() = 0;
    // When this connection began waiting for its next request; 0 while it is not idle.
    int64_t IdleSince() const { return idleSince_.load(); }

protected:
    // Atomic because the session writes it on its strand while MakeRoom reads it from the
    // accepting thread.
    std::atomic<int64_t> idleSince_{0};
};

// ---------------------------------------------------------------------------------------------
// The server's shared state
// ---------------------------------------------------------------------------------------------

class CHttpServer::CImpl {
public:
    CImpl(const CRouter& routes, CWorkPool& pool, CServerMetrics& counters, const CAccessLog& access,
          size_t ioThreads, HttpLimits bounds)
        : router(routes), work(pool), metrics(counters), log(access), limits(bounds),
          ioThreads_(ioThreads < 1 ? 1 : ioThreads), acceptor_(ioc_), stopTimer_(ioc_)
    {
    }

    bool EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error);
    bool Bind(const std::string& host, int port, std::string& error, int& bound);
    bool Run();
    void Stop();
    bool Stopping() const { return stopping_.load(); }
    Clock::time_point StopDeadlineForReads() const { return stopAt_ + limits.stopGrace; }
    void Register(uint64_t id, std::shared_ptr<CSession> session);
    void Unregister(uint64_t id);
    size_t OpenConnections() const;

    const CRouter& router;
    CWorkPool& work;
    CServerMetrics& metrics;
    const CAccessLog& log;
    const HttpLimits limits;

private:
    void Accept();
    void OnAccept(const ErrorCode& ec, tcp::socket socket);
    // Closes the oldest idle connection; false when none is idle.
    bool MakeRoom();
    void BeginStop();
    void WatchStop();

    size_t ioThreads_;
    // Declared before the acceptor and the stop timer, which are built on it and must be destroyed
    // before it.
    asio::io_context ioc_;
    tcp::acceptor acceptor_;
    asio::steady_timer stopTimer_;
    std::atomic<bool> stopping_{false};
    Clock::time_point stopAt_;
    mutable std::mutex sessionsMutex_;
    // Weak, so the table does not keep a session alive. An entry counts as an open connection
    // until Close removes it.
    std::unordered_map<uint64_t, std::weak_ptr<CSession>> sessions_;
    // Empty for a plain server; OnAccept picks the stream type by it, so it must be set before
    // Run.
    std::optional<asio::ssl::context> tls_;
    uint64_t nextId_ = 0;
};

// ---------------------------------------------------------------------------------------------
// One connection. Everything runs on the connection's strand (the socket's executor).
// ---------------------------------------------------------------------------------------------

template <class Stream>
class CHttpSession : public CSession, public std::enable_shared_from_this<CHttpSession<Stream>> {
public:
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

    // The timer takes the stream's executor, so its handler runs on the same strand as the reads
    // and writes. `stream_` must stay declared before `timer_`, whose initializer uses it.
    CHttpSession(CHttpServer::CImpl& server, Stream stream, uint64_t id, std::string address)
        : server_(server), stream_(std::move(stream)), timer_(stream_.get_executor()), id_(id),
          address_(std::move(address))
    {
    }

    // Queues a step on the strand from any thread and keeps the session alive until it has run. It
    // needs an owning shared_ptr, so it cannot be used from the constructor; OnAccept posts Start
    // afterwards.
    void Post(void (CHttpSession::*step)())
    {
        asio::post(stream_.get_executor(), [self = Self(), step] { (self.get()->*step)(); });
    }
    void PostShutdown() override { Post(&CHttpSession::Shutdown); }
    void PostCloseIfIdle() override { Post(&CHttpSession::CloseIfIdle); }
    void Start();

private:
    // The usual path is Handshake, Idle, Reading, Handling, Writing, then Idle again or Lingering
    // and Closed. A plain socket also begins in Handshake, until Start runs. Completions check
    // that the state is still the one they were started in, because the timer or a stop may have
    // ended that phase meanwhile.
    enum class State { Handshake, Idle, Reading, Handling, Writing, Lingering, Closed };
    using Parser = http::request_parser<http::string_body>;

    std::shared_ptr<CHttpSession> Self() { return this->shared_from_this(); }
    tcp::socket& Socket() { return beast::get_lowest_layer(stream_); }
    void Shutdown();
    void CloseIfIdle()
    {
        if (state_ == State::Idle) Close();
    }
    void WaitForRequest();
    void ReadHeader();
    void OnHeader(const ErrorCode& ec);
    void ReadBody();
    void OnRead(const ErrorCode& ec);
    void Dispatch();
    void Answer(HttpReply reply);
    void OnWritten(const ErrorCode& ec);
    void Linger();
    void Drain();
    void Close();
    void Arm(Clock::time_point deadline);
    void Disarm();
    void OnTimer(unsigned generation);
    // The refusal a failed read deserves, or none when the connection just went away.
    std::optional<HttpReply> ReadFailure(const ErrorCode& ec) const;

    CHttpServer::CImpl& server_;
    Stream stream_;
    asio::steady_timer timer_;
    uint64_t id_;
    std::string address_;
    State state_ = State::Handshake;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    // Keeps the request alive for a route that was given only a reference and answers later;
    // released once the answer is written.
    std::shared_ptr<HttpRequest> request_;
    // A member because async_write only refers to it and it must stay in place until OnWritten.
    http::response<http::string_body> response_;
    std::vector<char> scratch_;
    size_t drained_ = 0;
    Clock::time_point started_;
    Clock::time_point deadline_;
    Clock::time_point timerAt_;  // when the wait set on timer_ ends
    // Number of the latest wait; a completion carrying an older number is ignored.
    unsigned generation_ = 0;
    bool armed_ = false;    // deadline_ holds
    bool waiting_ = false;  // a wait is set on timer_
    bool timedOut_ = false;
    bool keepAlive_ = false;
    bool head_ = false;
    unsigned version_ = 11;
    std::string command_;
};

template <class Stream>
void CHttpSession<Stream>::Start()
{
    if constexpr (kTls) {
        // The handshake counts against the deadline of the first request.
        Arm(Clock::now() + server_.limits.requestDeadline);
        stream_.async_handshake(asio::ssl::stream_base::server, [self = Self()](const ErrorCode& ec) {
            // The deadline may have closed the connection while this completion was on its way.
            if (self->state_ != State::Handshake) return;
            if (ec) return self->Close();
            self->WaitForRequest();
        });
    } else {
        WaitForRequest();
    }
}

// The timer is lazy: each request moves the deadline three times, and cancelling a wait costs
// a completion through the scheduler each time. A wait already set for no later than the new
// deadline stays; when it fires early it waits on. It is set for no later than the shortest
// limit from now, so the next phase's deadline, which is at least that far off, never needs
// it cancelled.
template <class Stream>
void CHttpSession<Stream>::Arm(Clock::time_point deadline)
{
    deadline_ = deadline;
    armed_ = true;
    if (waiting_ && timerAt_ <= deadline) return;
    // Needed only when the new deadline is earlier than the wait, such as the one-second linger or
    // the stop grace. The cancelled wait still completes, and its old generation number makes
    // OnTimer ignore it.
    if (waiting_) timer_.cancel();
    waiting_ = true;
    const auto shortest = std::min({server_.limits.requestDeadline, server_.limits.idleTimeout,
                                    server_.limits.writeTimeout});
    // With the default limits the shortest is 10 s. An idle deadline 15 s away therefore sets a
    // wait of 10 s, and when that fires OnTimer arms again for the 5 s left.
    timerAt_ = std::min(deadline, Clock::now() + shortest);
    timer_.expires_at(timerAt_);
    timer_.async_wait([self = Self(), generation = ++generation_](const ErrorCode&) { self->OnTimer(generation); });
}

template <class Stream>
void CHttpSession<Stream>::Disarm()
{
    armed_ = false;  // a wait still set finds nothing to do
}

template <class Stream>
void CHttpSession<Stream>::OnTimer(unsigned generation)
{
    if (generation != generation_) return;  // a cancelled wait, replaced
    waiting_ = false;
    if (!armed_ || state_ == State::Closed) return;
    // The wait was set for less than the deadline, or the deadline has moved on since; wait for
    // what remains.
    if (Clock::now() < deadline_) return Arm(deadline_);
    switch (state_) {
    case State::Reading:
        // The pending read ends with an error; OnHeader/OnRead answer 408.
        timedOut_ = true;
        // The cancelled read reports operation_aborted, which ReadFailure would otherwise take for
        // a departed client; it tests `timedOut_` first and so yields the 408.
        Socket().cancel();
        break;
    // Dispatch disarms the deadline, so a route's running time is not limited here.
    case State::Handling: break;
    default: Close();  // a handshake, an idle wait or a write that took too long
    }
}

template <class Stream>
void CHttpSession<Stream>::Shutdown()
{
    // Reading sessions only ever get a shorter deadline. Those handling or writing are left to
    // finish, and Answer closes them by clearing keep-alive while the server stops.
    if (state_ == State::Idle) Close();
    else if (state_ == State::Reading && server_.StopDeadlineForReads() < deadline_)
        Arm(server_.StopDeadlineForReads());
}

template <class Stream>
void CHttpSession<Stream>::WaitForRequest()
{
    // Catches a connection that was busy when the stop went round and only now comes back for
    // another request.
    if (server_.Stopping()) return Close();
    state_ = State::Idle;
    idleSince_ = Ticks();
    if (buffer_.size() > 0) return ReadHeader();  // a pipelined request is here already
    Arm(Clock::now() + server_.limits.idleTimeout);
    // Waits for the first bytes without the parser, so the idle limit covers the silence between
    // requests and the request deadline starts only when something arrives.
    stream_.async_read_some(buffer_.prepare(4096), [self = Self()](const ErrorCode& ec, size_t n) {
        if (self->state_ != State::Idle) return;
        self->buffer_.commit(n);
        if (ec) return self->Close();
        self->ReadHeader();
    });
}

template <class Stream>
void CHttpSession<Stream>::ReadHeader()
{
    state_ = State::Reading;
    // From here MakeRoom no longer sees this connection as one it may close.
    idleSince_ = 0;
    // Both the request deadline and the logged duration count from here, not from the accept or
    // the idle wait.
    started_ = Clock::now();
    Clock::time_point deadline = started_ + server_.limits.requestDeadline;
    if (server_.Stopping()) deadline = std::min(deadline, server_.StopDeadlineForReads());
    Arm(deadline);
    // A Beast parser handles a single message, so each request gets a new one. It enforces the two
    // size limits below and reports them as the errors that ReadFailure turns into 431 and 413.
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(server_.limits.maxHeaderBytes));
    parser_->body_limit(server_.limits.maxBody);
    // Reads the header alone first, so the line count and an Expect field can be dealt with before
    // the body. Bytes read beyond the header stay in `buffer_`.
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = Self()](const ErrorCode& ec, size_t) { self->OnHeader(ec); });
}

template <class Stream>
std::optional<HttpReply> CHttpSession<Stream>::ReadFailure(const ErrorCode& ec) const
{
    if (timedOut_) return Refusal(408, "Request Timeout", "");
    if (ec == http::error::header_limit) return Refusal(431, "Request Header Fields Too Large", "");
    if (ec == http::error::body_limit) return Refusal(413, "Payload Too Large", "");
    // The client left, perhaps in mid-message, so nobody is there to answer; the caller closes
    // without a log line or a metric.
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset ||
        ec == asio::error::operation_aborted || ec == http::error::partial_message)
        return std::nullopt;
    return Refusal(400, "Bad Request", "");
}

template <class Stream>
void CHttpSession<Stream>::OnHeader(const ErrorCode& ec)
{
    if (state_ != State::Reading) return;
    if (ec) {
        if (auto refusal = ReadFailure(ec)) return Answer(std::move(*refusal));
        return Close();
    }
    const auto& header = parser_->get();
    // The parser limits the header's bytes but not its number of lines. With the default limit 64
    // fields pass and 65 are refused.
    if (static_cast<size_t>(std::distance(header.begin(), header.end())) > server_.limits.maxHeaderLines)
        return Answer(Refusal(431, "Request Header Fields Too Large", ""));
    // The client holds its body back until it is told to go on; without this reply both sides
    // would wait. A message already complete has no body to ask for.
    if (beast::iequals(header[http::field::expect], "100-continue") && !parser_->is_done()) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        // The text is static because the write outlives this function, and the size leaves out the
        // terminating NUL.
        asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1),
                          [self = Self()](const ErrorCode& wrote, size_t) {
                              if (self->state_ != State::Reading) return;
                              // A failed write takes the same route as a failed read, so a
                              // deadline that passes here is still answered with 408.
                              if (wrote) return self->OnRead(wrote);
                              self->ReadBody();
                          });
        return;
    }
    ReadBody();
}

template <class Stream>
void CHttpSession<Stream>::ReadBody()
{
    if (parser_->is_done()) return Dispatch();
    // The deadline set in ReadHeader keeps running, so header and body together share one limit.
    http::async_read(stream_, buffer_, *parser_,
                     [self = Self()](const ErrorCode& ec, size_t) { self->OnRead(ec); });
}

template <class Stream>
void CHttpSession<Stream>::OnRead(const ErrorCode& ec)
{
    if (state_ != State::Reading) return;
    if (!ec) return Dispatch();
    if (auto refusal = ReadFailure(ec)) return Answer(std::move(*refusal));
    Close();
}

template <class Stream>
void CHttpSession<Stream>::Dispatch()
{
    Disarm();
    state_ = State::Handling;
    // Moves the message out of the parser. The target and field views below point into `message`,
    // so they are copied before this function ends.
    http::request<http::string_body> message = parser_->release();
    parser_.reset();
    auto request = std::make_shared<HttpRequest>();
    request->method = std::string(message.method_string());
    request->SetTarget(std::string_view(message.target().data(), message.target().size()));
    request->body = std::move(message.body());
    request->clientAddress = address_;
    for (const auto& field : message)
        request->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    // Taken from the request's version and Connection field; Answer may still turn it off.
    keepAlive_ = message.keep_alive();
    version_ = message.version();
    head_ = message.method() == http::verb::head;
    request_ = request;

    const CRouter::Route* route = server_.router.Find(request->method, request->path, request->rest);
    if (!route) {
        HttpReply missing;
        missing.status = 404;
        missing.body = "Not Found\n";
        missing.command = "not_found";
        return Answer(std::move(missing));
    }
    // The route's path names the request in the log unless the reply brings a command of its own.
    command_ = route->path;
    // Answered at once when the handler answers on this strand; from another thread, posted.
    CRouter::Respond respond = [self = Self()](HttpReply reply) {
        asio::dispatch(self->stream_.get_executor(),
                       [self, reply = std::move(reply)]() mutable { self->Answer(std::move(reply)); });
    };
    // `route` points into the router, so the router must stay unchanged while the server runs.
    if (route->runs == CRouter::Runs::OnIoThread) return route->handler(*request, std::move(respond));
    // The job shares ownership of the request and holds a copy of `respond`, which in turn keeps
    // the session alive until the route answers. When the pool refuses the job, the route's
    // prepared busy reply is sent from this strand.
    if (!server_.work.TrySubmit([route, request, respond] { route->handler(*request, respond); }))
        Answer(route->busy);
}

template <class Stream>
void CHttpSession<Stream>::Answer(HttpReply reply)
{
    // A reply that finds the connection closed, or another answer already being sent, is dropped,
    // since two writes on one stream must not overlap.
    if (state_ == State::Closed || state_ == State::Writing || state_ == State::Lingering) return;
    if (state_ == State::Reading) {
        // Refused before it was read whole: the rest of the stream cannot be trusted.
        Disarm();
        keepAlive_ = false;
        // Version and HEAD flag still describe the previous request on this connection, because
        // Dispatch has not seen this one.
        version_ = 11;
        head_ = false;
    }
    state_ = State::Writing;
    response_ = {};
    response_.version(version_);
    response_.result(static_cast<unsigned>(reply.status));
    response_.set(http::field::content_type, reply.contentType);
    // set replaces a field of the same name, so a route's own header wins over the content type
    // above.
    for (const auto& [name, value] : reply.headers) response_.set(name, value);
    // Open only if the client wants it, the reply allows it and the server is not stopping. The
    // field written next depends on the version, so the version has to be set before it.
    keepAlive_ = keepAlive_ && !reply.close && !server_.Stopping();
    response_.keep_alive(keepAlive_);
    response_.body() = std::move(reply.body);
    // Sets Content-Length from the body, so it must run before a HEAD answer's body is cleared. A
    // HEAD for an unknown path thus announces the 10 bytes of "Not Found\n" and sends none.
    response_.prepare_payload();
    if (head_) response_.body().clear();  // the length stays that of the GET answer
    if (!reply.command.empty()) command_ = std::move(reply.command);
    // Counted before the write, so a client that reads the answer and asks /metrics finds it.
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    server_.log.Write(address_, command_, reply.state, reply.status, ms, reply.reason);
    server_.metrics.Record(command_, reply.state, reply.status, ms);
    // One limit for the whole answer, not for each piece the client takes.
    Arm(Clock::now() + server_.limits.writeTimeout);
    http::async_write(stream_, response_,
                      [self = Self()](const ErrorCode& ec, size_t) { self->OnWritten(ec); });
}

template <class Stream>
void CHttpSession<Stream>::OnWritten(const ErrorCode& ec)
{
    if (state_ != State::Writing) return;
    request_.reset();
    command_.clear();
    // A read can complete just as the timer sets this flag; left set, it would turn a later
    // request's failure into a 408.
    timedOut_ = false;
    if (ec) return Close();
    if (keepAlive_) return WaitForRequest();
    Linger();
}

template <class Stream>
void CHttpSession<Stream>::Linger()
{
    state_ = State::Lingering;
    ErrorCode ignored;
    // Closes only the sending side: the client sees the end of the answer while this side goes on
    // reading.
    Socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Armed once for the whole linger, so a client that keeps sending does not extend it.
    Arm(Clock::now() + kLinger);
    scratch_.resize(16 * 1024);
    Drain();
}

template <class Stream>
void CHttpSession<Stream>::Drain()
{
    stream_.async_read_some(asio::buffer(scratch_), [self = Self()](const ErrorCode& ec, size_t n) {
        if (self->state_ != State::Lingering) return;
        self->drained_ += n;
        // The count must exceed 1 MiB: 64 full reads of 16 KiB reach it exactly and go on, and the
        // 65th closes. The client's own end of stream arrives as an error and closes too.
        if (ec || self->drained_ > kLingerBytes) return self->Close();
        self->Drain();
    });
}

template <class Stream>
void CHttpSession<Stream>::Close()
{
    if (state_ == State::Closed) return;
    // Set before the socket is closed, so the completions that closing sets off find the session
    // finished and do nothing. A second Close returns at once for the same reason.
    state_ = State::Closed;
    idleSince_ = 0;
    Disarm();
    timer_.cancel();  // the wait holds this session
    ErrorCode ignored;
    Socket().shutdown(tcp::socket::shutdown_both, ignored);
    Socket().close(ignored);
    // Frees the connection's place in the count, though pending handlers may keep the object
    // itself a little longer.
    server_.Unregister(id_);
}

// ---------------------------------------------------------------------------------------------
// Accepting and stopping
// ---------------------------------------------------------------------------------------------

bool CHttpServer::CImpl::EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error)
{
    // Built in a local and moved into `tls_` only when every step has succeeded, so a failure
    // leaves the server without a half-configured context.
    asio::ssl::context context(asio::ssl::context::tls_server);
    ErrorCode ec;
    // TLS 1.2 and later only.
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                        ec);
    if (!ec) context.use_certificate_chain_file(certFile, ec);
    if (ec) {
        error = "cannot use the certificate " + certFile + ": " + ec.message();
        return false;
    }
    context.use_private_key_file(keyFile, asio::ssl::context::pem, ec);
    if (ec) {
        error = "cannot use the private key " + keyFile + ": " + ec.message();
        return false;
    }
    // Compares the pair now, so a mismatch is reported at startup rather than showing up in
    // clients' handshakes.
    if (SSL_CTX_check_private_key(context.native_handle()) != 1) {
        error = "the private key " + keyFile + " does not belong to the certificate " + certFile;
        return false;
    }
    tls_.emplace(std::move(context));
    return true;
}

bool CHttpServer::CImpl::Bind(const std::string& host, int port, std::string& error, int& bound)
{
    const std::string where = host + ":" + std::to_string(port);
    ErrorCode ec;
    tcp::resolver resolver(ioc_);
    // `passive` asks for an address suited to listening, and `numeric_service` takes the port as a
    // number without a service lookup.
    auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        error = "cannot listen on " + where + ": " + (ec ? ec.message() : "no such address");
        return false;
    }
    // Only the first address found is used. Each acceptor call below returns its error code, so
    // the chain stops at the first failure and `ec` still holds the cause.
    tcp::endpoint endpoint = found.begin()->endpoint();
    // Address reuse only lets a restart bind past old connections in TIME_WAIT; Linux still
    // refuses a second listener on the port (there is no port sharing).
    if (!acceptor_.open(endpoint.protocol(), ec) &&
        !acceptor_.set_option(asio::socket_base::reuse_address(true), ec) &&
        !acceptor_.bind(endpoint, ec) && !acceptor_.listen(kBacklog, ec)) {
        // Read back from the socket because with port 0 the system chooses the port.
        bound = acceptor_.local_endpoint(ec).port();
        if (!ec) return true;
    }
    error = "cannot listen on " + where + ": " + ec.message();
    ErrorCode ignored;
    // Leaves the acceptor closed, which is how Run knows that nothing was bound.
    acceptor_.close(ignored);
    return false;
}

bool CHttpServer::CImpl::Run()
{
    if (!acceptor_.is_open()) return false;
    Accept();
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is the remaining one: with four I/O threads, three
    // are started here.
    for (size_t i = 1; i < ioThreads_; ++i) threads.emplace_back([this] { ioc_.run(); });
    ioc_.run();
    // Joined so that no handler is still running on these threads when Run returns.
    for (std::thread& t : threads) t.join();
    return true;
}

void CHttpServer::CImpl::Accept()
{
    // Each accepted socket gets a strand of its own, which becomes its session's executor. Just
    // one accept is pending at a time, as OnAccept asks for the next when it has finished.
    acceptor_.async_accept(asio::make_strand(ioc_), [this](const ErrorCode& ec, tcp::socket socket) {
        OnAccept(ec, std::move(socket));
    });
}

void CHttpServer::CImpl::OnAccept(const ErrorCode& ec, tcp::socket socket)
{
    if (stopping_ || !acceptor_.is_open()) return;
    if (ec) {
        // Out of descriptors or a peer that left before accept: try again shortly, never spin.
        auto pause = std::make_shared<asio::steady_timer>(ioc_, std::chrono::milliseconds(50));
        // The handler holds the timer's only lasting reference; without it the timer would be
        // destroyed at once and the wait cancelled.
        pause->async_wait([this, pause](const ErrorCode&) {
            if (!stopping_) Accept();
        });
        return;
    }
    ErrorCode ignored;
    // Sends small answers at once instead of holding them back to be merged with later data.
    socket.set_option(tcp::no_delay(true), ignored);
    // The peer may already be gone; with an error code this does not throw, and the session's
    // first read finds out.
    std::string address = socket.remote_endpoint(ignored).address().to_string(ignored);
    // MakeRoom runs only at the limit. The idle connection it picks closes later on its own
    // strand, so the count may pass the limit briefly.
    bool room = OpenConnections() < limits.maxConnections || MakeRoom();
    if (room) {
        uint64_t id = 0;
        {
            std::lock_guard lock(sessionsMutex_);
            id = ++nextId_;
        }
        if (tls_) {
            auto session = std::make_shared<CHttpSession<TlsStream>>(*this, TlsStream(std::move(socket), *tls_), id,
                                                                      std::move(address));
            // Registered before Start is posted; otherwise a session that closed quickly could
            // unregister first and leave its entry behind for good.
            Register(id, session);
            session->Post(&CHttpSession<TlsStream>::Start);
        } else {
            auto session = std::make_shared<CHttpSession<tcp::socket>>(*this, std::move(socket), id, std::move(address));
            Register(id, session);
            session->Post(&CHttpSession<tcp::socket>::Start);
        }
    } else {
        // With every connection busy the newcomer is closed without an HTTP answer.
        socket.close(ignored);
    }
    Accept();
}

bool CHttpServer::CImpl::MakeRoom()
{
    std::shared_ptr<CSession> oldest;
    int64_t oldestSince = 0;
    {
        std::lock_guard lock(sessionsMutex_);
        for (auto& [id, weak] : sessions_) {
            std::shared_ptr<CSession> s = weak.lock();
            // Zero stands both for a session that is gone and for one that is not idle; either is
            // passed over.
            int64_t since = s ? s->IdleSince() : 0;
            // A smaller tick count means a longer wait, so the smallest one is kept.
            if (since != 0 && (!oldest || since < oldestSince)) {
                oldest = std::move(s);
                oldestSince = since;
            }
        }
    }
    if (!oldest) return false;
    oldest->PostCloseIfIdle();
    // True means that a close was asked for, not that it has happened.
    return true;
}

void CHttpServer::CImpl::Register(uint64_t id, std::shared_ptr<CSession> session)
{
    std::lock_guard lock(sessionsMutex_);
    sessions_.emplace(id, std::move(session));
}

void CHttpServer::CImpl::Unregister(uint64_t id)
{
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(id);
}

size_t CHttpServer::CImpl::OpenConnections() const
{
    std::lock_guard lock(sessionsMutex_);
    return sessions_.size();
}

void CHttpServer::CImpl::Stop()
{
    // The exchange lets only the first call through, so the shutdown is started once.
    if (stopping_.exchange(true)) return;
    // The stop work runs on an I/O thread, so the caller does not wait for it; Run returns when it
    // is complete.
    asio::post(ioc_, [this] { BeginStop(); });
}

void CHttpServer::CImpl::BeginStop()
{
    stopAt_ = Clock::now();
    ErrorCode ignored;
    acceptor_.close(ignored);
    // Sessions are collected under the lock and told after its release, with strong pointers
    // keeping them alive in between.
    std::vector<std::shared_ptr<CSession>> open;
    {
        std::lock_guard lock(sessionsMutex_);
        for (auto& [id, weak] : sessions_)
            if (auto s = weak.lock()) open.push_back(std::move(s));
    }
    for (auto& s : open) s->PostShutdown();
    WatchStop();
}

void CHttpServer::CImpl::WatchStop()
{
    // With the default limits, requests being read get 1.5 s and the rest at most 3.5 s. Stopping
    // the io_context makes run() return on every thread, which lets Run finish.
    if (OpenConnections() == 0 || Clock::now() >= stopAt_ + limits.stopLimit) {
        // Whatever is left (a client that never reads) is closed with the io_context.
        ioc_.stop();
        return;
    }
    stopTimer_.expires_after(kStopPoll);
    stopTimer_.async_wait([this](const ErrorCode&) { WatchStop(); });
}

// ---------------------------------------------------------------------------------------------

CHttpServer::CHttpServer(const CRouter& router, CWorkPool& work, CServerMetrics& metrics,
                         const CAccessLog& log, size_t ioThreads, HttpLimits limits)
    : impl_(std::make_unique<CImpl>(router, work, metrics, log, ioThreads, limits))
{
}

// Defined here because the destructor of `impl_` needs the complete CImpl type.
CHttpServer::~CHttpServer() = default;

bool CHttpServer::EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error)
{
    return impl_->EnableTls(certFile, keyFile, error);
}

bool CHttpServer::Bind(const std::string& host, int port, std::string& error)
{
    // `port_` receives the port actually bound, and only when binding succeeds.
    return impl_->Bind(host, port, error, port_);
}

bool CHttpServer::Run() { return impl_->Run(); }

void CHttpServer::Stop() { impl_->Stop(); }

size_t CHttpServer::OpenConnections() const { return impl_->OpenConnections(); }
