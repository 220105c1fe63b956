/*
 * Splits a request target into its path and decoded parameters, and finds headers and parameters
 * by name.
 */
#include "http/HttpRequest.h"

#include <strings.h>

#include "net/FormCodec.h"

const std::string* HttpRequest::Header(std::string_view name) const
{
    // When a header was sent twice, the first one is returned.
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return &value;
    return nullptr;
}

const std::string* HttpRequest::Query(const std::string& name) const
{
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void HttpRequest::SetTarget(std::string_view text)
{
    target = text;
    size_t mark = text.find('?');
    // Without a "?" mark is npos and substr keeps the whole text; "/a?b=1" gives "/a" and "b=1".
    path = text.substr(0, mark);
    query = mark == std::string_view::npos ? std::string() : std::string(text.substr(mark + 1));
    // Cleared before decoding, so a broken query leaves no parameters of an earlier target.
    params_.clear();
    net::FormFields fields;
    if (!net::DecodeForm(query, fields)) return;
    for (auto& [key, value] : fields) params_.emplace(std::move(key), std::move(value));
}
