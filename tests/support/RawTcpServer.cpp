/*
 * Listens on a loopback socket and hands each accepted connection to a callback on one background
 * thread. The constructor opens the socket and learns its port, Start launches the Serve loop, and
 * Stop raises a flag the loop checks, then joins it. ReadRequest and SendAll need no server
 * object; they work on the socket a callback receives.
 */
#include "support/RawTcpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

CRawTcpServer::CRawTcpServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
}

CRawTcpServer::~CRawTcpServer()
{
    // The thread must be joined before the listener closes, since Serve still polls and accepts on
    // it.
    Stop();
    if (listener_ >= 0) close(listener_);
}

bool CRawTcpServer::Start(Behaviour behaviour, int maxConnections)
{
    if (listener_ < 0 || thread_.joinable()) return false;
    thread_ = std::thread([this, behaviour, maxConnections] { Serve(behaviour, maxConnections); });
    return true;
}

void CRawTcpServer::Stop()
{
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void CRawTcpServer::Serve(Behaviour behaviour, int maxConnections)
{
    for (int served = 0; served < maxConnections && !stopping_;) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms limit lets an idle loop notice stopping_; a timeout doesn't count towards
        // maxConnections.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0) continue;
        ++served;
        behaviour(connection);
        close(connection);
    }
}

void CRawTcpServer::ReadRequest(int socket, int quietMs)
{
    std::string received;
    char buffer[4096];
    while (received.size() < 65536 && received.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{socket, POLLIN, 0};
        if (poll(&readable, 1, quietMs) <= 0) return;
        const ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        received.append(buffer, static_cast<size_t>(n));
    }
}

void CRawTcpServer::SendAll(int socket, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a peer's hang-up into an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}
