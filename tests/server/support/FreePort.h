#pragma once
// A TCP port on 127.0.0.1 that was free a moment ago, for programs that cannot pick their own
// and report it (PostgreSQL, haproxy); 0 when none could be had.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

inline int FreeLoopbackPort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

}  // namespace servertest
