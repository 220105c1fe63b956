#pragma once
// HttpLimits: everything a client controls, bounded. A request's header may take at most
// `maxHeaderBytes` in all and `maxHeaderLines` lines (431), its body `maxBody` bytes (413), and
// the whole request must arrive within `requestDeadline` however slowly it trickles (408, then
// the connection closes). A keep-alive connection waiting for its next request closes after
// `idleTimeout`; an answer the client does not read closes it after `writeTimeout`. Past
// `maxConnections` open connections the oldest idle one is closed for each new one, and a new
// one is refused when none is idle. On stop, a request being read gets `stopGrace` to arrive,
// and everything is closed after `stopLimit` whatever the clients do.
#include <chrono>
#include <cstddef>

struct HttpLimits {
    size_t maxHeaderBytes = 8 * 1024;
    size_t maxHeaderLines = 64;
    size_t maxBody = 64 * 1024;
    std::chrono::milliseconds requestDeadline{10'000};
    std::chrono::milliseconds idleTimeout{15'000};
    std::chrono::milliseconds writeTimeout{10'000};
    size_t maxConnections = 10'000;
    std::chrono::milliseconds stopGrace{1'500};
    std::chrono::milliseconds stopLimit{3'500};
};
