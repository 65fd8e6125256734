#pragma once
// The test backend's "/me/preferences" (GET, PUT) and "/me/diagnostics" (POST) routes with their
// state. A PUT must carry a readable preferences record; the backend keeps the body's text as
// sent and answers with the record it now holds. A diagnostics batch is accepted while
// `acceptDiagnostics` holds; the event ids of accepted batches are kept in arrival order.
//
// The state is read and changed under the backend's lock (inside handlers directly, elsewhere
// through TestBackend::Exclusive).

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo::backend {

class TestBackend;

class PreferenceRoutes {
public:
    // Registers the routes on the backend, which must not outlive this object.
    explicit PreferenceRoutes(TestBackend& backend);

    // The text last PUT for an account; none before the first PUT (GET then answers the defaults
    // or `initial`).
    std::map<std::string, std::string, std::less<>> stored;
    // What GET answers for an account nothing was PUT for.
    std::map<std::string, std::string, std::less<>> initial;

    bool acceptDiagnostics = true;
    std::vector<std::string> acceptedEventIds;
    std::vector<std::size_t> batchSizes;  // of every batch received, accepted or not
};

}  // namespace velmo::backend
