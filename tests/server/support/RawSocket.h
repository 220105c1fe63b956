#pragma once
// Plain TCP sockets for tests that behave as no HTTP library would: half a header, a body that
// never ends, thousands of idle connections.
#include <string>
#include <string_view>

namespace servertest {

// A blocking connection to 127.0.0.1:`port`, or -1. Sends time out after `sendSeconds`.
int ConnectTo(int port, int sendSeconds = 5);
// True when every byte was sent.
bool SendAll(int s, std::string_view text);
// Everything the peer sends until it closes, waiting at most `seconds`; "<still open>" is
// appended when it did not close in that time.
std::string ReadToClose(int s, int seconds);
// The resident memory of process `pid` in KiB (0 when it cannot be read).
long ResidentKiB(int pid);
// Raises this process's descriptor limit to its hard limit; the new soft limit.
long RaiseDescriptorLimit();

}  // namespace servertest
