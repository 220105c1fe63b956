#pragma once
// A bare TCP server for tests that need a peer no HTTP library would be: one that answers
// garbage, or closes without a word. Bound to 127.0.0.1 on a free port at construction; Start()
// serves connections one at a time on its own thread, at most `maxConnections` of them, each
// given to the test's behaviour with its socket; Stop() or the destructor ends and joins it.
#include <atomic>
#include <functional>
#include <thread>

class CRawTcpServer {
public:
    // Gets the connected socket; the server closes it when the behaviour returns.
    using Behaviour = std::function<void(int socket)>;

    CRawTcpServer();
    ~CRawTcpServer();
    CRawTcpServer(const CRawTcpServer&) = delete;
    CRawTcpServer& operator=(const CRawTcpServer&) = delete;

    bool Start(Behaviour behaviour, int maxConnections = 8);
    void Stop();

    // 0 when binding failed.
    int Port() const { return port_; }

    // Reads what has arrived on `socket` until the request's blank line, a pause of `quietMs`, or
    // 64 KiB, so a behaviour answers after the request like a server would.
    static void ReadRequest(int socket, int quietMs = 200);
    static void SendAll(int socket, const char* data, size_t size);

private:
    void Serve(Behaviour behaviour, int maxConnections);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
