/*
 * Sends request bodies over one configured curl handle and collects each answer in memory, up to a
 * cap. Open builds the handles, Send lends them to Transfer, and Transfer drives curl's multi
 * interface in a loop that another thread can interrupt. The mutex is held only around changes of
 * state, not during the transfer: while sending_ is set, Close just raises cancelled_ and wakes
 * the loop, and Send frees the handles afterwards. Otherwise Close frees them itself.
 */
#include "platform/net/HttpTransfer.h"

#include <mutex>
#include <string_view>

#include "platform/net/CurlLibrary.h"

namespace {

// Read by Configure and written by SetCaFile without a lock, so the write has to come before the
// first Open. A later change reaches only handles opened after it.
std::string& CaFile()
{
    static std::string file;
    return file;
}

// How long one wait for network activity may last before the loop looks again; Close wakes the
// wait at once, so this bounds nothing the player sees.
constexpr int kPollMs = 1000;

// Lives on Transfer's stack for one request. The overflow flag tells the cap apart from other
// failures, since curl itself reports just a write error.
struct WriteSink {
    std::string* received;
    bool overflow;
};

// Curl may call this many times for one answer. With 1,048,000 bytes held, 576 more reach the cap
// of 1,048,576 exactly and are kept; 577 are refused whole.
size_t WriteReceived(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<WriteSink*>(context);
    const size_t bytes = size * count;
    // A short count makes curl fail the transfer: nothing past the cap is ever held.
    if (sink->received->size() + bytes > platform::CHttpTransfer::kMaxResponseBytes) {
        sink->overflow = true;
        return 0;
    }
    sink->received->append(data, bytes);
    return bytes;
}

// Curl calls this on the thread that runs the transfer; a non-zero return makes it abort.
int AbortWhenCancelled(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

bool IsHttpUrl(const std::string& url)
{
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != scheme[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// "Name: value" lines split at CR LF (or LF); empty lines are dropped.
curl_slist* HeaderList(const platform::CCurlLibrary& curl, const std::string& text)
{
    // A body over 1 KiB would otherwise wait a second for "100 Continue".
    curl_slist* list = curl.slist_append(nullptr, "Expect:");
    size_t start = 0;
    while (list != nullptr && start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) {
            // A failed append returns null and leaves the old list as it was, so the old head is
            // kept until the result is known; overwriting it at once would leak the list.
            curl_slist* grown = curl.slist_append(list, line.c_str());
            if (grown == nullptr) {
                curl.slist_free_all(list);
                return nullptr;
            }
            list = grown;
        }
        // Steps over the LF. For "A: 1\r\nB: 2" the starts are 0, 6 and 11; the last is past the
        // size of 10 and ends the loop.
        start = end + 1;
    }
    return list;
}

// The order of the tests matters: a cancelled or capped transfer can also leave a curl error,
// which would hide the real cause. An unfinished one still has CURLE_OK as its result, whose text
// would mislead.
std::string FailureText(const platform::CCurlLibrary& curl, bool finished, bool cancelled, bool overflow, CURLcode result, const char* detail)
{
    if (cancelled) return "cancelled";
    if (overflow) return "the answer is larger than 1 MiB";
    if (!finished) return "the transfer stopped";
    // The buffer names the host or the certificate; the code's text is the fallback.
    return detail[0] != '\0' ? std::string(detail) : std::string(curl.easy_strerror(result));
}

}  // namespace

namespace platform {

// Owns all that curl needs for one Open.
struct CHttpTransfer::Handles {
    explicit Handles(const CCurlLibrary& library) : curl(library) {}
    const CCurlLibrary& curl;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string verb;

    // Also runs on a half-built object when Open fails, hence the null tests. The header list goes
    // last because the easy handle only points to it.
    ~Handles()
    {
        if (multi != nullptr) curl.multi_cleanup(multi);
        if (easy != nullptr) curl.easy_cleanup(easy);
        curl.slist_free_all(headers);
    }

    // Curl copies the string options, so the local agent may go out of scope. It keeps bare
    // pointers to the header list and to `cancelled`, which must both outlive the easy handle.
    bool Configure(const std::atomic<bool>& cancelled)
    {
        const std::string agent = UserAgent();
        bool ok = curl.easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                  // A cancelled name lookup is left to finish on its own instead of being waited for.
                  curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteReceived) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled) == CURLE_OK &&
                  curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &cancelled) == CURLE_OK;
        // The body option set in Transfer already makes the request a POST. Any other verb, such
        // as "PUT", replaces just the method word, and the body is still sent.
        if (ok && verb != "POST") ok = curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str()) == CURLE_OK;
        // The file's authorities join the system's directory of them (CAPATH stays).
        if (ok && !CaFile().empty()) ok = curl.easy_setopt(easy, CURLOPT_CAINFO, CaFile().c_str()) == CURLE_OK;
        return ok;
    }
};

CHttpTransfer::~CHttpTransfer() { Close(); }

void CHttpTransfer::SetCaFile(const std::string& path) { CaFile() = path; }

std::string CHttpTransfer::UserAgent() { return std::string("Quillo/") + QUILLO_VERSION; }

bool CHttpTransfer::Open(const std::string& url, const std::string& headers, const std::string& verb)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Old handles go first, so after a failed Open the next Send reports "no connection" instead
    // of using the previous URL.
    FreeHandles();
    cancelled_ = false;
    if (!IsHttpUrl(url)) {
        reason_ = "not an http or https URL";
        return false;
    }
    const CCurlLibrary* curl = CCurlLibrary::Get(reason_);
    if (curl == nullptr) return false;
    auto* handles = new Handles(*curl);
    handles->url = url;
    handles->verb = verb.empty() ? "POST" : verb;
    handles->easy = curl->easy_init();
    handles->multi = curl->multi_init();
    handles->headers = HeaderList(*curl, headers);
    // Configure comes last in the chain because it needs a valid easy handle.
    if (handles->easy == nullptr || handles->multi == nullptr || handles->headers == nullptr ||
        !handles->Configure(cancelled_)) {
        delete handles;
        reason_ = "the connection could not be set up";
        return false;
    }
    reason_.clear();
    handles_ = handles;
    return true;
}

bool CHttpTransfer::Send(const std::string& body, std::string& received)
{
    status_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A Close during a Send leaves cancelled_ set, and one between Sends leaves no handles;
        // either way this refuses until the next Open.
        if (handles_ == nullptr || cancelled_) {
            reason_ = cancelled_ ? "cancelled" : "no connection";
            return false;
        }
        // From here until it is cleared, Close does not free the handles, which lets Transfer use
        // them without the lock.
        sending_ = true;
    }
    reason_.clear();
    body_ = body;
    std::string answer;
    const bool arrived = Transfer(answer);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sending_ = false;
        // Does the freeing that Close left to this thread. If Close came just after the answer was
        // complete, this Send still succeeds and the next one fails.
        if (cancelled_) FreeHandles();
    }
    if (!arrived) return false;
    received = std::move(answer);
    return true;
}

// Runs one transfer on the multi handle until it ends or Close cancels it.
bool CHttpTransfer::Transfer(std::string& received)
{
    const CCurlLibrary& curl = handles_->curl;
    CURL* easy = handles_->easy;
    CURLM* multi = handles_->multi;
    WriteSink sink{&received, false};
    char detail[CURL_ERROR_SIZE] = {};
    // The explicit size lets the body contain zero bytes. Curl does not copy the body, so body_
    // must stay unchanged until the transfer ends.
    if (curl.easy_setopt(easy, CURLOPT_WRITEDATA, &sink) != CURLE_OK ||
        curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, detail) != CURLE_OK ||
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size())) != CURLE_OK ||
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body_.c_str()) != CURLE_OK ||
        curl.multi_add_handle(multi, easy) != CURLM_OK) {
        reason_ = "the request could not be set up";
        return false;
    }

    bool finished = false;
    CURLcode result = CURLE_OK;
    while (!finished && !cancelled_) {
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) break;
        int queued = 0;
        // The result is copied out because the message does not survive the removal of the handle
        // below.
        while (CURLMsg* message = curl.multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                finished = true;
                result = message->data.result;
            }
        }
        // A wake-up sent before the wait begins is remembered by curl and ends the next poll at
        // once, so a Close between the loop's test and this call is not lost.
        if (!finished && curl.multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) break;
    }
    // Lets the next Send add the same easy handle again; the open connection stays with the multi
    // handle for reuse.
    curl.multi_remove_handle(multi, easy);
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
    // The buffer is a local array, so curl must not keep its address after the return.
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    // An answer cut short is judged by its reader, as if it had ended there.
    const bool arrived = finished && !cancelled_ && !sink.overflow && (result == CURLE_OK || result == CURLE_PARTIAL_FILE);
    if (!arrived) reason_ = FailureText(curl, finished, cancelled_, sink.overflow, result, detail);
    return arrived;
}

void CHttpTransfer::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (sending_) {
        // The transfer runs on the owner's thread: it sees the flag when the wake-up ends its
        // wait, and frees the handles itself.
        cancelled_ = true;
        // This curl call may be made from another thread. The flag is set before it so that the
        // woken loop sees it, and the held mutex keeps Send from freeing the multi handle
        // meanwhile.
        handles_->curl.multi_wakeup(handles_->multi);
        return;
    }
    FreeHandles();
}

// Callers hold mutex_. Resetting the pointer makes a repeated Close harmless, as deleting null
// does nothing.
void CHttpTransfer::FreeHandles()
{
    delete handles_;
    handles_ = nullptr;
}

}  // namespace platform
