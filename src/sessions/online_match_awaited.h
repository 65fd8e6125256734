#pragma once
// The result of one API completion as a timed routine waits for it: the routine polls `done` once
// per frame. Held by a shared pointer so that a completion arriving after the routine was stopped
// writes into memory that is still alive.

#include <optional>
#include <utility>

#include "services/api_error.h"

namespace velmo {

template <typename T>
struct Awaited {
    bool done = false;
    std::optional<T> value;
    ApiErrorText error;

    void Complete(std::optional<T> reply, ApiErrorText failure) {
        done = true;
        value = std::move(reply);
        error = std::move(failure);
    }
};

}  // namespace velmo
