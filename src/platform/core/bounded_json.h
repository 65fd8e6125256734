#pragma once
// Reading JSON that comes from outside (a file on disk, a backend reply, a request body) without
// letting its nesting reach any recursion: nlohmann's parser keeps its own stack, but copying,
// comparing or writing a value recurses once per level. A text nested deeper than any record the
// game reads is refused while it is parsed, before anything of its deep part is built.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace velmo::platform {

// More levels of arrays and objects than any record the game or its backend writes.
inline constexpr std::size_t MaxJsonDepth = 64;

// The parsed value, or a discarded one (is_discarded()) when the text is not JSON, holds invalid
// UTF-8, or nests arrays and objects more than maxDepth levels deep. Never throws a parse error.
nlohmann::json ParseBoundedJson(std::string_view text, std::size_t maxDepth = MaxJsonDepth);

}  // namespace velmo::platform
