#pragma once
// CHttpConnection: the tournament traffic over HTTP or HTTPS (libcurl; the only code that sees
// curl). One object serves a whole synchronisation: Connect stores the page URL, the extra header
// text and the verb; each Post sends one request with a body and keeps the whole answer, reusing
// the connection between requests. There is no retry, no redirect following, no cookie and no
// time-out of its own: the caller bounds the whole exchange and cancels it with Close.
//
// Contract:
// - The answer is read as UTF-8 when valid, else byte by byte (ResponseText.h); it is capped at
//   kMaxResponseBytes, past which the request fails and nothing of it is kept. The HTTP status is
//   not looked at: any page that arrives is an answer.
// - The body is sent as the UTF-8 bytes of its text; the caller encodes form values.
// - TLS peers are always verified; the user agent is "Quillo/VERSION"; no proxy is used.
// - Threads: one owner thread calls Connect, Post, FindField and Response. Close may also come
//   from another thread while Post runs: the transfer then fails within 100 ms and every later
//   Post fails until the next Connect. The owner frees the object only after its Post returned.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "core/WString.h"

class CHttpConnection {
public:
    static constexpr size_t kMaxResponseBytes = 1024 * 1024;

    CHttpConnection() = default;
    virtual ~CHttpConnection();  // calls Close
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // Stores URL, header text ("Name: value" lines, CR LF between them) and verb and makes the
    // handles; no traffic yet. False when the handles cannot be made or the URL is not http(s).
    bool Connect(const CWString& url, const CWString& headers, const CWString& verb);

    // One request; the whole response replaces Response(). False (and Response() empty) on any
    // transport failure, the cap, or cancellation. An answer cut short counts as arrived.
    bool Post(const CWString& body);

    // The value after `key` and one separator character, up to `terminator`, in the last
    // response (first occurrence of the bare key). False (and `value` unchanged) when absent.
    bool FindField(const CWString& key, const CWString& terminator, CWString& value) const;

    // Safe from another thread while Post runs: the transfer fails within 100 ms.
    void Close();

    const CWString& Response() const { return response_; }

private:
    struct Handles;

    bool Transfer(std::string& received);
    void FreeHandles();

    CWString url_;
    CWString headers_;
    CWString verb_;
    CWString response_;
    std::string body_;  // kept alive for curl while a request runs

    // Guards the handles' existence and posting_ against a Close from another thread.
    std::mutex mutex_;
    Handles* handles_ = nullptr;
    bool posting_ = false;
    std::atomic<bool> cancelled_{false};
};
