#pragma once
// Cancellation of long rules queries (the computer opponent's search, legal-turn generation).
//
// A query takes a std::stop_token; a default token can never be cancelled and costs nothing to check.
// When the token's source requests a stop (from any thread), the query raises
// OperationCanceledError at its next check and leaves nothing behind. Callers that run a query on a
// worker catch this type and discard the task.

#include <stdexcept>
#include <stop_token>

namespace velmo {

// Raised when a query notices that its stop token was cancelled.
class OperationCanceledError : public std::runtime_error {
public:
    OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

// Raises OperationCanceledError when a stop was requested on the token.
inline void ThrowIfCancellationRequested(const std::stop_token& token) {
    if (token.stop_requested()) throw OperationCanceledError();
}

}  // namespace velmo
