// The server bench's anchor: the least an HTTP server on the same library can do. Keep-alive
// connections on a few I/O threads, every request read whole and answered with one fixed body.
// quillo_bench_anchor THREADS: listens on 127.0.0.1 at a free port, says
// "listening on 127.0.0.1:PORT pid PID" on its first line, and ends on SIGTERM.
// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// The size of a short game-port answer.
constexpr char kBody[] = "STATE=OK%";

class CConnection : public std::enable_shared_from_this<CConnection> {
public:
    explicit CConnection(tcp::socket socket) : socket_(std::move(socket)) {}

    void Read()
    {
        request_ = {};
        http::async_read(socket_, buffer_, request_, [self = shared_from_this()](const ErrorCode& ec, size_t) {
            if (!ec) self->Write();
        });
    }

private:
    void Write()
    {
        response_ = {};
        response_.version(request_.version());
        response_.result(http::status::ok);
        response_.set(http::field::content_type, "text/html; charset=utf-8");
        response_.keep_alive(request_.keep_alive());
        response_.body() = kBody;
        response_.prepare_payload();
        http::async_write(socket_, response_, [self = shared_from_this()](const ErrorCode& ec, size_t) {
            if (!ec && self->response_.keep_alive()) self->Read();
        });
    }

    tcp::socket socket_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> response_;
};

void Accept(tcp::acceptor& acceptor, asio::io_context& ioc)
{
    acceptor.async_accept(asio::make_strand(ioc), [&acceptor, &ioc](const ErrorCode& ec, tcp::socket socket) {
        if (ec) return;
        ErrorCode ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<CConnection>(std::move(socket))->Read();
        Accept(acceptor, ioc);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    asio::io_context ioc(threads);
    tcp::acceptor acceptor(ioc);
    const tcp::endpoint where(asio::ip::address_v4::loopback(), 0);
    ErrorCode ec;
    if (acceptor.open(where.protocol(), ec) || acceptor.bind(where, ec) || acceptor.listen(1024, ec)) {
        std::fprintf(stderr, "cannot listen: %s\n", ec.message().c_str());
        return 1;
    }
    asio::signal_set stop(ioc, SIGTERM, SIGINT);
    stop.async_wait([&ioc](const ErrorCode&, int) { ioc.stop(); });
    Accept(acceptor, ioc);
    std::printf("listening on 127.0.0.1:%d pid %d\n", acceptor.local_endpoint(ec).port(), int(getpid()));
    std::fflush(stdout);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back([&ioc] { ioc.run(); });
    ioc.run();
    for (std::thread& t : pool) t.join();
    return 0;
}
