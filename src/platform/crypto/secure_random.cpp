/*
 * Fills a buffer from OpenSSL's generator piece by piece, and wipes all of it before throwing if
 * any piece fails.
 */
#include "platform/crypto/secure_random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/secure_memory.h"

namespace velmo::platform::crypto {

void FillRandom(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // RAND_bytes counts in int, so 3,000,000,000 bytes take two calls: 2,147,483,647, then
        // 852,516,353.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, INT_MAX);
        if (RAND_bytes(bytes.data() + done, static_cast<int>(chunk)) != 1) {
            ERR_clear_error();
            SecureCleanse(bytes);
            throw CryptoError("The secure random source failed.");
        }
        done += chunk;
    }
}

}  // namespace velmo::platform::crypto
