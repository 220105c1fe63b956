#pragma once
// CHttpTransfer: requests over HTTP or HTTPS on libcurl (the only code that sees curl). Open
// stores the URL, the extra header text and the verb and makes the handles; each Send posts one
// body and collects the whole answer, reusing the connection between sends. There is no retry,
// no redirect following, no cookie and no time-out of its own: the caller bounds the exchange
// and cancels it with Close.
//
// Contract:
// - Text is UTF-8 bytes throughout; the answer's bytes are handed over as they arrived.
// - An answer is capped at kMaxResponseBytes: past that the send fails and nothing of it is
//   kept. The HTTP status is not looked at: any page that arrives is an answer, and one cut
//   short counts as arrived as far as it came.
// - TLS peers are always verified; the user agent is "Quillo/VERSION"; no proxy is used; only
//   http and https URLs are taken.
// - Threads: one owner thread calls Open and Send. Close may also come from another thread
//   while Send runs: the transfer then fails within 100 ms (curl_multi_wakeup ends its wait at
//   once) and every later Send fails until the next Open. The owner frees the object only after
//   its Send returned.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

namespace platform {

class CHttpTransfer {
public:
    static constexpr size_t kMaxResponseBytes = 1024 * 1024;

    CHttpTransfer() = default;
    ~CHttpTransfer();  // calls Close
    CHttpTransfer(const CHttpTransfer&) = delete;
    CHttpTransfer& operator=(const CHttpTransfer&) = delete;

    // `headers`: "Name: value" lines, CR LF between them. No traffic yet; the first Open of a run
    // loads libcurl. False (with FailureReason) when the URL is not http(s), libcurl cannot be
    // loaded or the handles cannot be made.
    bool Open(const std::string& url, const std::string& headers, const std::string& verb);

    // One request with `body`; on success `received` holds the whole answer. False (and
    // `received` unchanged) on any transport failure, the cap, or cancellation.
    bool Send(const std::string& body, std::string& received);

    // Safe from another thread while Send runs.
    void Close();

    // Why the last Open or Send failed, in one line (curl's error text, "cancelled", the cap, the
    // loader's reason); empty after one that succeeded. Never holds the body or the answer.
    const std::string& FailureReason() const { return reason_; }
    // The HTTP status of the last answer that arrived; 0 when none did.
    long Status() const { return status_; }

    static std::string UserAgent();
    // Certificates (PEM) trusted besides the system's, for a private server; empty for none.
    // Set once at start-up, before any transfer.
    static void SetCaFile(const std::string& path);

private:
    struct Handles;

    bool Transfer(std::string& received);
    void FreeHandles();

    std::string body_;  // kept alive for curl while a request runs
    std::string reason_;
    long status_ = 0;

    // Guards the handles' existence and sending_ against a Close from another thread.
    std::mutex mutex_;
    Handles* handles_ = nullptr;
    bool sending_ = false;
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
