#pragma once
// The online match routes of the test backend: the snapshot, the ready, turn and resignation
// commands, the event log and the first page of the match history, served from a MatchStore.

namespace velmo::backend {

class MatchStore;
class TestBackend;

// The store must outlive the backend's serving.
void RegisterMatchRoutes(TestBackend& backend, MatchStore& store);

}  // namespace velmo::backend
