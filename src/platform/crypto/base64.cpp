/*
 * Converts bytes to base64 and back by packing three bytes into a 24-bit number and cutting it
 * into four 6-bit digits. Both directions share one alphabet, whose reverse table is built at
 * compile time. Decoding stops at the first fault and drops the bytes gathered so far, so a caller
 * never gets a partial result.
 */
#include "platform/crypto/base64.h"

#include <array>

namespace velmo::platform::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    // Digits have values 0 to 63, so 0xFF cannot be mistaken for one.
    for (auto& entry : table) entry = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kDecode = MakeDecodeTable();

bool IsSkippedWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The single byte 0x4D becomes 0x4D0000, whose top two digits are 19 and 16, giving
        // "TQ==".
        const std::uint32_t v = bytes[i] << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text, Base64Whitespace whitespace) {
    // Gather the significant characters first; the strict form has none to skip.
    std::string compact;
    if (whitespace == Base64Whitespace::Ignore) {
        compact.reserve(text.size());
        for (char c : text) {
            if (!IsSkippedWhitespace(c)) compact.push_back(c);
        }
        // The view now points into compact, which is declared outside this block so that it
        // outlives the loop below.
        text = compact;
    }
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        if (last) {
            // A '=' in third place without one in fourth leaves padding at 0, and the table lookup
            // then refuses it.
            if (text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        }
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint8_t d = 0;
            if (k < 4 - padding) {
                d = kDecode[static_cast<unsigned char>(text[i + k])];
                if (d == kInvalid) return std::nullopt;  // also catches '=' in the middle
            }
            v = (v << 6) | d;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (padding == 2) {
            // "TR==" gives 0x4D1000: the byte 0x4D is followed by a set bit that encoding would
            // not produce, so it is refused.
            if ((v & 0xFFFF) != 0) return std::nullopt;  // stray bits after the last byte
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (padding == 1) {
            if ((v & 0xFF) != 0) return std::nullopt;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace velmo::platform::crypto
