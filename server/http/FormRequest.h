#pragma once
// CFormRequest: a game-port request body decoded once, at the edge (net::DecodeForm), with
// limits: at most kMaxFields fields, no broken escape, no decoded NUL byte (no stored text can
// hold one). The first occurrence of a name wins.
#include <map>
#include <string>
#include <string_view>

class CFormRequest {
public:
    static constexpr size_t kMaxFields = 32;

    enum class Status { Ok, TooManyFields, BadEncoding, NulByte };

    Status Parse(std::string_view body);

    // The decoded value, or null when the field is absent.
    const std::string* Find(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;
};
