#pragma once
// UTF-8 to code points and back. Malformed bytes become U+FFFD, one per bad byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::platform {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);
// The length in UTF-16 code units, the unit in which text limits are counted.
std::size_t Utf16Length(std::u32string_view text);

}  // namespace velmo::platform
