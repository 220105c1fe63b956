/*
 * Turns the configured server text into the address requests are posted to, and extracts the bare
 * host name from such an address. Both work on UTF-8 and share FindAuthority, whose false answer
 * means there is no "://".
 */
#include "tournament/GamePortUrl.h"

#include <string>

#include "core/RegistryStore.h"
#include "net/GamePortNames.h"

namespace {

constexpr int kServerStringId = 302;

// Where the authority of `url` begins and ends (after "://", up to the path, query or fragment).
bool FindAuthority(const std::string& url, size_t& start, size_t& end)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    start = scheme + 3;
    // Starting at `start` passes over the slashes of "://".
    end = url.find_first_of("/?#", start);
    if (end == std::string::npos) end = url.size();
    return true;
}

}  // namespace

CWString GamePortUrl(const CWString& server)
{
    std::string text = server.ToUtf8();
    size_t start = 0;
    size_t end = 0;
    if (!FindAuthority(text, start, end)) return CWString::FromUtf8("https://" + text + "/" + net::kGamePortPath);
    const std::string rest = text.substr(end);
    if (rest.empty() || rest == "/") text = text.substr(0, end) + "/" + net::kGamePortPath;
    return CWString::FromUtf8(text);
}

CWString GamePortUrl() { return GamePortUrl(LoadString(kServerStringId)); }

CWString GamePortHost(const CWString& url)
{
    const std::string text = url.ToUtf8();
    size_t start = 0;
    size_t end = 0;
    if (!FindAuthority(text, start, end)) return CWString();
    std::string host = text.substr(start, end - start);
    // User information goes first, since its own colon would otherwise end the host below.
    const size_t user = host.rfind('@');
    if (user != std::string::npos) host.erase(0, user + 1);
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        // "[::1]:8080" gives "::1"; without the closing bracket the answer is empty.
        return CWString::FromUtf8(close == std::string::npos ? std::string() : host.substr(1, close - 1));
    }
    return CWString::FromUtf8(host.substr(0, host.find(':')));
}
