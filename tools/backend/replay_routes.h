#pragma once
// The replay route of the test backend: a match's whole event log in pages, each with the match's
// snapshot as it stands, built from the matches the store really played.

namespace velmo::backend {

class MatchStore;
class TestBackend;

// GET "/api/v1/matches/{id}/replay?afterSequence=n". Call before the backend serves.
void RegisterReplayRoutes(TestBackend& backend, MatchStore& store);

}  // namespace velmo::backend
