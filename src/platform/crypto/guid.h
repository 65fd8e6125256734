#pragma once
// GUID texts: new random (version 4) GUIDs and strict checks of the forms the game accepts.

#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform::crypto {

// A new version-4 GUID from the CSPRNG, lower-case and hyphenated (8-4-4-4-12). Raises CryptoError
// when the random source fails.
std::string NewGuid();

// True when the text is exactly a lower-case hyphenated GUID (36 characters) that is not all zeros.
bool IsCanonicalGuid(std::string_view text);

// Reads a GUID in any of the four usual forms (32 hex digits, hyphenated, in braces, in
// parentheses; either letter case) and gives it back lower-case and hyphenated. None for any other
// text and for the all-zero GUID.
std::optional<std::string> NormalizeGuid(std::string_view text);

}  // namespace velmo::platform::crypto
