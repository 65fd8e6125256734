#pragma once
// Little-endian words appended to a byte string, for the WAVE files the audio tests write.

#include <cstdint>
#include <string>

namespace velmo::platform {

inline void Put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace velmo::platform
