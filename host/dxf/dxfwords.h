// Words of a DXF file as readers compare them: structure words, object
// types and header variable names without the blanks around them and
// regardless of case; $ACADVER values as version numbers.
#pragma once

#include <string_view>

// The value without the blanks and tabs around it.
inline std::string_view korDxfTrimmed(std::string_view value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    return value;
}

inline char korDxfUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the value is the word (given in upper case), trimmed and in any case.
inline bool korDxfIsWord(std::string_view value, std::string_view word) {
    value = korDxfTrimmed(value);
    if (value.size() != word.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (korDxfUpper(value[i]) != word[i]) return false;
    return true;
}

// The number of an $ACADVER value ("AC1021" gives 1021); 0 when it is none.
inline int korDxfVersionNumber(std::string_view acadver) {
    const std::string_view v = korDxfTrimmed(acadver);
    if (v.size() != 6 || v.substr(0, 2) != "AC") return 0;
    int n = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        if (v[i] < '0' || v[i] > '9') return 0;
        n = n * 10 + (v[i] - '0');
    }
    return n;
}
