/*
 * Answers what can follow a drafted prefix by filtering the list of whole legal turns; it keeps no
 * state and applies no movement rules of its own. Next gives the possible single steps and Routes
 * the journeys of one checker, both taken from turns that extend the prefix. Routes first folds
 * together journeys that differ only in the order of their dice, then sorts them, then drops
 * bear-offs that make no difference to the rest of the turn. Remaining works from the dice alone,
 * so a die it returns need not be playable.
 */
#include "sessions/turn_draft_options.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

namespace velmo {
namespace {

std::span<const CheckerMove> StepsOf(const TurnMove& turn) {
    return turn.Steps();
}

// The turn must be strictly longer than the prefix. This lets Next read the step at prefix.size(),
// and it means a finished turn offers nothing more.
bool Extends(const TurnMove& turn, std::span<const CheckerMove> prefix) {
    auto steps = StepsOf(turn);
    return steps.size() > prefix.size() && TurnDraftOptions::StartsWith(steps, prefix);
}

// Sorting the dice gives both orders the same key: from point 10, a 4 then a 2 and a 2 then a 4
// both end as "16:2,4".
std::string RouteKey(int cursor, const std::vector<CheckerMove>& route) {
    std::vector<int> dice;
    dice.reserve(route.size());
    for (const auto& step : route) dice.push_back(step.Die());
    std::sort(dice.begin(), dice.end());
    std::string key = std::to_string(cursor);
    key += ':';
    for (std::size_t i = 0; i < dice.size(); ++i) {
        if (i > 0) key += ',';
        key += std::to_string(dice[i]);
    }
    return key;
}

// Which positions the rest of the turn can still reach after full, as a canonical text: two
// bear-offs with the same text leave the player exactly the same choices.
std::string ContinuationSignature(std::span<const TurnMove> turns, const std::vector<CheckerMove>& full) {
    // The set removes duplicates and sorts, so the result does not depend on the order in which
    // turns are listed.
    std::set<std::string> texts;
    for (const auto& turn : turns) {
        auto steps = StepsOf(turn);
        if (!TurnDraftOptions::StartsWith(steps, full)) continue;
        // Net change per point made by the steps after full, with slot 24 for checkers borne off.
        // A step from 5 to 8 leaves -1 at 5 and +1 at 8, so different step orders with the same
        // outcome give the same text. A turn that ends with full gives all zeros.
        std::array<int, 25> counters{};
        for (std::size_t i = full.size(); i < steps.size(); ++i) {
            counters[static_cast<std::size_t>(steps[i].From())] -= 1;
            counters[steps[i].To() < 0 ? 24u : static_cast<std::size_t>(steps[i].To())] += 1;
        }
        std::string text;
        for (std::size_t i = 0; i < counters.size(); ++i) {
            if (i > 0) text += ',';
            text += std::to_string(counters[i]);
        }
        texts.insert(std::move(text));
    }
    std::string signature;
    for (const auto& text : texts) {
        if (!signature.empty()) signature += '|';
        signature += text;
    }
    return signature;
}

}  // namespace

bool TurnDraftOptions::StartsWith(std::span<const CheckerMove> steps, std::span<const CheckerMove> prefix) {
    return StepsStartWith(steps, prefix);
}

std::vector<CheckerMove> TurnDraftOptions::Next(std::span<const TurnMove> turns,
                                                std::span<const CheckerMove> prefix) {
    std::vector<CheckerMove> next;
    for (const auto& turn : turns) {
        if (!Extends(turn, prefix)) continue;
        const auto& step = StepsOf(turn)[prefix.size()];
        if (std::find(next.begin(), next.end(), step) == next.end()) next.push_back(step);
    }
    return next;
}

// Dice below 1 leave nothing to play. A double counts as four dice, so 3-3 with one step drafted
// leaves three 3s; 5-2 with the 2 played leaves the 5. Each step uses up just one matching die.
std::vector<int> TurnDraftOptions::Remaining(const Dice& dice, std::span<const CheckerMove> prefix) {
    if (dice.First() < 1 || dice.Second() < 1) return {};
    std::vector<int> remaining;
    if (dice.First() == dice.Second())
        remaining.assign(4, dice.First());
    else
        remaining = {dice.First(), dice.Second()};
    for (const auto& step : prefix) {
        auto it = std::find(remaining.begin(), remaining.end(), step.Die());
        if (it != remaining.end()) remaining.erase(it);
    }
    return remaining;
}

// Follows the checker on source through each turn and records a candidate after every step, so
// stopping midway is offered too. With the turns 0-2-5 and 0-3-5, the routes from 0 end at 2, at 3
// and at 5, the last one found twice and kept once.
std::vector<MoveChoice> TurnDraftOptions::Routes(std::span<const TurnMove> turns,
                                                 std::span<const CheckerMove> prefix, int source,
                                                 int selectedDie) {
    std::map<std::string, MoveChoice> candidates;
    std::vector<CheckerMove> route;
    for (const auto& turn : turns) {
        if (!Extends(turn, prefix)) continue;
        auto steps = StepsOf(turn);
        route.clear();
        int cursor = source;
        for (std::size_t i = prefix.size(); i < steps.size(); ++i) {
            const auto& step = steps[i];
            // The walk ends as soon as the turn moves a different checker, because a route is one
            // checker's unbroken path.
            if (step.From() != cursor) break;
            // The selected die restricts only the first step; later steps may use any die.
            if (route.empty() && selectedDie != 0 && step.Die() != selectedDie) break;
            route.push_back(step);
            cursor = step.To();
            MoveChoice choice(route);
            auto key = RouteKey(cursor, route);
            auto found = candidates.find(key);
            if (found == candidates.end())
                candidates.emplace(std::move(key), std::move(choice));
            else if (choice.Id() < found->second.Id())
                found->second = std::move(choice);
            if (cursor == -1) break;
        }
    }

    std::vector<MoveChoice> ordered;
    ordered.reserve(candidates.size());
    for (auto& entry : candidates) ordered.push_back(std::move(entry.second));
    // Shorter routes come first, so the merge below keeps the bear-off that uses the fewest dice;
    // equal lengths are settled by id.
    std::sort(ordered.begin(), ordered.end(), [](const MoveChoice& a, const MoveChoice& b) {
        if (a.Steps().size() != b.Steps().size()) return a.Steps().size() < b.Steps().size();
        return a.Id() < b.Id();
    });

    auto bearOffs = std::count_if(ordered.begin(), ordered.end(),
                                  [](const MoveChoice& c) { return c.Destination() == -1; });
    if (bearOffs < 2) return ordered;

    // Bear-offs with different dice that leave the same choices for the rest of the turn are one
    // gesture to the player: keep the first of them.
    std::vector<MoveChoice> merged;
    std::vector<std::string> keptSignatures;
    for (auto& choice : ordered) {
        if (choice.Destination() != -1) {
            merged.push_back(std::move(choice));
            continue;
        }
        // The signature compares turns from their first step, so the drafted prefix has to stand
        // before the route.
        std::vector<CheckerMove> full(prefix.begin(), prefix.end());
        full.insert(full.end(), choice.Steps().begin(), choice.Steps().end());
        auto signature = ContinuationSignature(turns, full);
        // If the last checker can leave with a 5 or a 6, nothing follows either way, the
        // signatures match and one route remains. If a 5 alone leaves a 2 for another checker
        // while 2 then 5 leaves nothing, they differ and both stay.
        if (std::find(keptSignatures.begin(), keptSignatures.end(), signature) != keptSignatures.end())
            continue;
        keptSignatures.push_back(std::move(signature));
        merged.push_back(std::move(choice));
    }
    return merged;
}

}  // namespace velmo
