/*
 * Carries the game's text to and from the byte-based transfer: Connect and Post encode to UTF-8,
 * and Post decodes the answer into the response that FindField searches.
 */
#include "tournament/HttpConnection.h"

#include <string>
#include <string_view>

#include "net/RecordGrammar.h"
#include "tournament/ResponseText.h"

namespace {

// Borrows the text's buffer, so the view must not outlive `text`.
std::u16string_view View(const CWString& text) { return {text.Text(), static_cast<size_t>(text.Length())}; }

}  // namespace

CHttpConnection::~CHttpConnection() { Close(); }

bool CHttpConnection::Connect(const CWString& url, const CWString& headers, const CWString& verb)
{
    return transfer_.Open(url.ToUtf8(), headers.ToUtf8(), verb.ToUtf8());
}

bool CHttpConnection::Post(const CWString& body)
{
    // Cleared before sending, so that after a failure FindField cannot find values of the previous
    // answer.
    response_ = CWString();
    std::string received;
    if (!transfer_.Send(body.ToUtf8(), received)) return false;
    response_ = DecodeResponseBytes(std::move(received));
    return true;
}

bool CHttpConnection::FindField(const CWString& key, const CWString& terminator, CWString& value) const
{
    std::u16string found;
    if (!net::FindField(View(response_), View(key), View(terminator), found)) return false;
    value = CWString(found.c_str());
    return true;
}

void CHttpConnection::Close() { transfer_.Close(); }
