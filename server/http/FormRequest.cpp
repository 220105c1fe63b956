#include "http/FormRequest.h"

namespace {

int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

CFormRequest::Status Decode(std::string_view in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 2 < in.size() && Hex(in[i + 1]) >= 0 && Hex(in[i + 2]) >= 0) {
            c = static_cast<char>(Hex(in[i + 1]) * 16 + Hex(in[i + 2]));
            i += 2;
        }
        if (c == '\0') return CFormRequest::Status::NulByte;
        if (out.size() == CFormRequest::kMaxValue) return CFormRequest::Status::TooLong;
        out.push_back(c);
    }
    return CFormRequest::Status::Ok;
}

}  // namespace

CFormRequest::Status CFormRequest::Parse(std::string_view body)
{
    fields_.clear();
    size_t count = 0;
    std::string name, value;
    while (!body.empty()) {
        size_t amp = body.find('&');
        std::string_view item = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (item.empty()) continue;
        if (++count > kMaxFields) return Status::TooManyFields;
        size_t eq = item.find('=');
        Status s = Decode(item.substr(0, eq), name);
        if (s == Status::Ok && eq != std::string_view::npos) s = Decode(item.substr(eq + 1), value);
        else value.clear();
        if (s != Status::Ok) return s;
        fields_.emplace(name, value);
    }
    return Status::Ok;
}

const std::string* CFormRequest::Find(const std::string& name) const
{
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : &it->second;
}
