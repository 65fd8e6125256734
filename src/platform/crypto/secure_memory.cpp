/*
 * Both overloads wipe in place through OPENSSL_cleanse, which the compiler may not drop as a dead
 * store; empty input is skipped.
 */
#include "platform/crypto/secure_memory.h"

#include <openssl/crypto.h>

namespace velmo::platform::crypto {

void SecureCleanse(std::span<std::uint8_t> bytes) noexcept {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

void SecureCleanse(std::string& text) noexcept {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
}

}  // namespace velmo::platform::crypto
