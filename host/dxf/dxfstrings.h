// UTF-8 and wide strings: the database keeps names as wide strings, DXF
// groups as UTF-8.
#pragma once

#include <string>
#include <string_view>

std::wstring korWiden(std::string_view utf8);
std::string korNarrow(std::wstring_view text);
