/*
 * Turns a raw body into a map of fields and refuses the whole body when one limit is broken. Find
 * is meaningful once Parse has returned Ok.
 */
#include "http/FormRequest.h"

#include <algorithm>

#include "net/FormCodec.h"

CFormRequest::Status CFormRequest::Parse(std::string_view body)
{
    fields_.clear();
    // A cheap look first, so a body of thousands of fields is not decoded at all.
    if (static_cast<size_t>(std::count(body.begin(), body.end(), '&')) > 4 * kMaxFields)
        return Status::TooManyFields;
    net::FormFields fields;
    if (!net::DecodeForm(body, fields)) return Status::BadEncoding;
    // Repeated names count here: 33 copies of one field are refused, though the map would hold
    // one.
    if (fields.size() > kMaxFields) return Status::TooManyFields;
    for (auto& [name, value] : fields) {
        if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            return Status::NulByte;
        // emplace leaves an existing key alone, which is how the first occurrence wins.
        fields_.emplace(std::move(name), std::move(value));
    }
    return Status::Ok;
}

const std::string* CFormRequest::Find(const std::string& name) const
{
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}
