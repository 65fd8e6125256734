#pragma once
// A node budget shared by several legal-turn searches in a row (the computer opponent's reply
// search draws all its searches from one budget). Not thread-safe: one query chain uses it at a time.

#include <cstdint>

namespace velmo {

class SearchBudget {
public:
    explicit SearchBudget(std::int32_t limit) noexcept : limit(limit) {}

    // False once Used has reached the limit; otherwise counts one unit and answers true.
    bool TryConsume() noexcept {
        if (used >= limit) return false;
        ++used;
        return true;
    }

    std::int32_t Used() const noexcept { return used; }
    std::int32_t Limit() const noexcept { return limit; }

private:
    std::int32_t limit;
    std::int32_t used = 0;
};

}  // namespace velmo
