#pragma once
// CHttpConnection: the tournament traffic, in the game's text type, over one
// platform::CHttpTransfer. One object serves a whole synchronisation: Connect stores the page
// URL, the extra header text and the verb; each Post sends one body and keeps the whole answer
// as text (UTF-8 when valid, else byte by byte, zero bytes as "0": ResponseText.h), from which
// the protocol picks fields with FindField and reads records from Response().
//
// The transfer's contract holds: the 1 MiB cap, no redirects, verified TLS peers, no time-out
// of its own. Threads: one owner thread for everything but Close, which may also come from
// another thread while Post runs and makes the transfer fail within 100 ms.
#include <cstddef>
#include <string>

#include "core/WString.h"
#include "platform/net/HttpTransfer.h"

class CHttpConnection {
public:
    static constexpr size_t kMaxResponseBytes = platform::CHttpTransfer::kMaxResponseBytes;

    CHttpConnection() = default;
    virtual ~CHttpConnection();  // calls Close
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // Stores URL, header text and verb and makes the handles; no traffic yet. False when the
    // handles cannot be made or the URL is not http(s).
    bool Connect(const CWString& url, const CWString& headers, const CWString& verb);

    // One request; the whole response replaces Response(). False (and Response() empty) on any
    // transport failure, the 1 MiB cap, or cancellation.
    bool Post(const CWString& body);

    // The value after the first bare `key` and one separator character, up to `terminator`, in
    // the last response. False (and `value` unchanged) when absent.
    bool FindField(const CWString& key, const CWString& terminator, CWString& value) const;

    // Safe from another thread while Post runs: the transfer fails within 100 ms.
    void Close();

    const CWString& Response() const { return response_; }
    // Why the last Post failed (one line, never a body); the HTTP status of the last answer.
    const std::string& FailureReason() const { return transfer_.FailureReason(); }
    long Status() const { return transfer_.Status(); }

private:
    platform::CHttpTransfer transfer_;
    CWString response_;
};
