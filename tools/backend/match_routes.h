#pragma once
// The online match routes of the test backend: the snapshot, the ready, turn and resignation
// commands, the event log and the match history in pages, served from a MatchStore.

#include <cstddef>

namespace velmo::backend {

class MatchStore;
class TestBackend;

// Matches a history page holds.
inline constexpr std::size_t HistoryPageSize = 20;

// The store must outlive the backend's serving.
void RegisterMatchRoutes(TestBackend& backend, MatchStore& store);

}  // namespace velmo::backend
