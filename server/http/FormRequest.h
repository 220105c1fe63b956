#pragma once
// CFormRequest: an application/x-www-form-urlencoded body decoded once, at the edge, with
// limits: at most kMaxFields fields, each name and value at most kMaxValue bytes once decoded.
// "+" is a space and "%XY" a byte; a "%" not followed by two hex digits stays a literal "%"
// (older clients send values unencoded). A decoded NUL byte is refused: no stored text holds
// one. The first occurrence of a name wins.
#include <map>
#include <string>
#include <string_view>

class CFormRequest {
public:
    static constexpr size_t kMaxFields = 32;
    static constexpr size_t kMaxValue = 48 * 1024;

    enum class Status { Ok, TooManyFields, TooLong, NulByte };

    Status Parse(std::string_view body);

    // The decoded value, or null when the field is absent.
    const std::string* Find(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;
};
