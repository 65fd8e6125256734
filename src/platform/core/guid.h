#pragma once
// Guid: a 128-bit identifier. New ones are random (version 4) from the system's CSPRNG; text is read
// strictly in four forms and always written lower-case and hyphenated.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform {

class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The all-zero GUID.
    constexpr Guid() = default;
    // The GUID whose text form is these 16 bytes in order, two hex digits each.
    constexpr explicit Guid(const Bytes& bytes) : bytes(bytes) {}

    // A random version-4 GUID. Throws std::runtime_error when the CSPRNG fails.
    static Guid NewV4();

    // Reads exactly one of "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx",
    // "{...}" or "(...)" around the hyphenated form, hex digits in any case; no whitespace, nothing else.
    static std::optional<Guid> TryParse(std::string_view text);

    // Whether the text is the lower-case hyphenated form exactly and not all zeros: the only form
    // allowed for ids that go into request paths and queries.
    static bool IsCanonicalNonZero(std::string_view text);

    // The lower-case hyphenated form, 36 characters.
    std::string ToString() const;

    bool IsZero() const;
    const Bytes& GetBytes() const { return bytes; }

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;

private:
    Bytes bytes{};
};

}  // namespace velmo::platform

template <>
struct std::hash<velmo::platform::Guid> {
    std::size_t operator()(const velmo::platform::Guid& guid) const noexcept;
};
