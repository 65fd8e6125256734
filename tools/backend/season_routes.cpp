/*
 * Answers three reads from a SeasonBook owned elsewhere: an account's awards, the season art and
 * the table of a closed season. The awards and results handlers authenticate first, while the art
 * handler asks for no account. None of them writes to the book, so a test's data stays as it was
 * set.
 */
#include "backend/season_routes.h"

#include <charconv>

#include "backend/test_backend.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

template <typename T>
std::string Array(const std::vector<T>& items) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& item : items) out.push_back(ToJsonValue(item));
    return out.dump();
}

}  // namespace

void RegisterSeasonRoutes(TestBackend& backend, SeasonBook& book) {
    backend.Route("GET", "/api/v1/me/season-awards", [&backend, &book](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto found = book.awards.find(*who.accountId);
        // An account without awards gets an empty array, not a 404.
        return HttpAnswer::Json(
            200, Array(found == book.awards.end() ? std::vector<SeasonAwardReply>{} : found->second));
    });
    backend.Route("GET", "/api/v1/seasons/art",
                  [&book](const HttpCall&) { return HttpAnswer::Json(200, Array(book.art)); });
    backend.Route("GET", "/api/v1/seasons/{id}/results", [&backend, &book](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string text = call.Param("id");
        std::int64_t season = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), season);
        // Text after the number, as in "3a", is a 400; a well-formed number that is not in the
        // book goes on to the 404.
        if (error != std::errc() || end != text.data() + text.size())
            return HttpAnswer::Problem(400, "invalid_request");
        auto found = book.closed.find(season);
        if (found == book.closed.end()) return HttpAnswer::Problem(404, "season_not_found");
        // Work on a copy, because the own entry differs from caller to caller.
        ClosedSeasonReply reply = found->second;
        reply.ownEntry.reset();
        if (reply.leaders)
            for (const auto& entry : *reply.leaders)
                if (entry.accountId == who.accountId) reply.ownEntry = entry;
        // `places` is asked only when the leaders lack the caller; an account in neither gets no
        // own entry.
        if (!reply.ownEntry) {
            if (auto season = book.places.find(found->first); season != book.places.end())
                if (auto own = season->second.find(*who.accountId); own != season->second.end())
                    reply.ownEntry = own->second;
        }
        return HttpAnswer::Json(200, ToJson(reply));
    });
}

}  // namespace velmo::backend
