// Why a wanted move is refused: RulesEngine::ExplainDestination and its helpers.
//
// The explanation replays the drafted steps and then the wished route on a plain copy of the board,
// one rule at a time, so that it can name the first rule in the way. It runs once per tap or drag on
// the main thread; clarity matters more here than speed, so it keeps the counts as they are stored
// (absolute points, signed) and asks the same questions as the legal-turn search in the same order.

#include <array>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "rules/rules_engine.h"
#include "rules/turn_search.h"

namespace velmo {

namespace {

using Reason = MoveRejectionReason;

MoveRejection Rejected(Reason reason) {
    return MoveRejection(reason, 0, 0);
}

class ExplanationSearch {
public:
    ExplanationSearch(const GameState& state, Dice dice)
        : points(state.CopyPoints()),
          sign(Sign(state.ToMove())),
          head(HeadPoint(state.ToMove())),
          opponentHead(HeadPoint(Opponent(state.ToMove()))),
          headLimit(TurnSearch::HeadLimit(state, dice)),
          opponentOff(state.Off(Opponent(state.ToMove()))),
          isDouble(dice.IsDouble()),
          diagnosticOff(state.Off(state.ToMove())) {
        if (isDouble) {
            remaining[static_cast<std::size_t>(dice.First())] = 4;
        } else {
            remaining[static_cast<std::size_t>(dice.First())] = 1;
            remaining[static_cast<std::size_t>(dice.Second())] = 1;
        }
        path.reserve(TurnMove::MaxSteps);
    }

    // Plays the drafted steps without checks: they begin a legal turn.
    void LoadDiagnosticPrefix(std::span<const CheckerMove> prefix) {
        for (const CheckerMove& step : prefix) {
            At(step.From()) -= sign;
            if (step.IsBearOff()) {
                ++diagnosticOff;
            } else {
                At(step.To()) += sign;
            }
            --remaining[static_cast<std::size_t>(step.Die())];
            if (step.From() == head) ++diagnosticHeadDepartures;
            path.push_back(step);
        }
    }

    // Reasons that show on the board after the drafted steps, before any route is looked at.
    MoveRejection CheckDestinationBoundary(int from, int to, int selectedDie) const {
        if (diagnosticOff == GameState::CheckersPerSide) return Rejected(Reason::GameFinished);
        if (sign * At(from) < 1) return Rejected(Reason::NoOwnChecker);
        bool anyDie = false;
        for (int die = 1; die <= 6; ++die) anyDie = anyDie || remaining[static_cast<std::size_t>(die)] > 0;
        if (!anyDie) return Rejected(Reason::NoDiceRemaining);
        if (selectedDie != 0 && remaining[static_cast<std::size_t>(selectedDie)] == 0) {
            return Rejected(Reason::DieUnavailable);
        }
        if (from == head && diagnosticHeadDepartures >= headLimit)
            return MoveRejection(Reason::HeadQuota, 0, headLimit);
        if (to == CheckerMove::OffBoard && !AllHome()) return Rejected(Reason::BearingNotAllHome);
        if (to != CheckerMove::OffBoard && sign * At(to) < 0) return Rejected(Reason::OpponentPoint);
        return Rejected(Reason::None);
    }

    // The first route, in depth-first order with smaller dice first, that carries one checker from
    // `from` to `target` with the unused dice, ignoring every rule but the dice themselves.
    std::optional<std::vector<CheckerMove>> FirstGeometricRoute(int from, int target, int selectedDie) {
        std::vector<CheckerMove> chain;
        chain.reserve(TurnMove::MaxSteps);
        if (FindRoute(from, target, selectedDie, chain)) return chain;
        return std::nullopt;
    }

    // Replays the route step by step and names the first rule that refuses a step.
    MoveRejection ExplainChain(const std::vector<CheckerMove>& route, const TurnList& legal) {
        for (const CheckerMove& step : route) {
            const int f = step.From();
            const int t = step.To();
            const int d = step.Die();
            if (d < 1 || d > 6) return Rejected(Reason::DieUnavailable);
            if (const MoveRejection boundary = CheckDestinationBoundary(f, t, d); !boundary.IsAllowed()) {
                return boundary;
            }
            if (t != Ahead(f, d)) return Rejected(Reason::DestinationMismatch);
            int landed = CheckerMove::OffBoard;
            if (const Reason single = AdvanceSingleStep(f, d, diagnosticHeadDepartures, landed);
                single != Reason::None) {
                if (single == Reason::HeadQuota) return MoveRejection(Reason::HeadQuota, 0, headLimit);
                return Rejected(single);
            }

            // Does some legal turn continue the steps played so far with exactly this step?
            bool matches = false;
            bool continues = false;
            bool differentDice = false;
            int firstDie = 0;
            for (const TurnMove& turn : legal) {
                if (turn.Size() <= path.size() || !RulesEngine::StartsWith(turn.Steps(), path)) continue;
                const CheckerMove& next = turn[path.size()];
                if (next == step) matches = true;
                if (!continues) {
                    continues = true;
                    firstDie = next.Die();
                } else if (next.Die() != firstDie) {
                    differentDice = true;
                }
            }
            if (matches) {
                --remaining[static_cast<std::size_t>(d)];
                path.push_back(step);
                if (f == head) ++diagnosticHeadDepartures;
                if (t == CheckerMove::OffBoard) ++diagnosticOff;
                continue;
            }
            const int required = differentDice ? 0 : firstDie;
            const bool singleSteps = !legal.empty() && legal.front().Size() == 1;
            if (singleSteps && !isDouble && d < required)
                return MoveRejection(Reason::HigherDieRequired, required, 0);
            if (required == 0 || required == d)
                return MoveRejection(Reason::MaximumDiceRequired, required, 0);
            return MoveRejection(Reason::DieOrderRequired, required, 0);
        }
        return Rejected(Reason::None);
    }

private:
    int& At(int point) { return points[static_cast<std::size_t>(point)]; }
    int At(int point) const { return points[static_cast<std::size_t>(point)]; }
    int Progress(int point) const { return (point - head + 24) % 24; }
    int PointAt(int progress) const { return (progress + head) % 24; }

    // The point `die` pips ahead of `from` along the mover's route, or off the board.
    int Ahead(int from, int die) const {
        const int target = Progress(from) + die;
        return target > 23 ? CheckerMove::OffBoard : PointAt(target);
    }

    bool FindRoute(int at, int target, int selectedDie, std::vector<CheckerMove>& chain) {
        for (int die = 1; die <= 6; ++die) {
            auto& left = remaining[static_cast<std::size_t>(die)];
            if (left == 0) continue;
            if (chain.empty() && selectedDie != 0 && die != selectedDie) continue;
            const int to = Ahead(at, die);
            chain.push_back(CheckerMove(at, to, die));
            --left;
            const bool found =
                to == target || (to != CheckerMove::OffBoard && FindRoute(to, target, selectedDie, chain));
            ++left;
            if (found) return true;
            chain.pop_back();
        }
        return false;
    }

    bool AllHome() const {
        for (int progress = 0; progress < 18; ++progress) {
            if (sign * At(PointAt(progress)) > 0) return false;
        }
        return true;
    }

    bool HasCheckerBehind(int progress) const {
        for (int p = 0; p < progress; ++p) {
            if (sign * At(PointAt(p)) > 0) return true;
        }
        return false;
    }

    bool CreatesForbiddenPrime() const {
        if (opponentOff >= 1) return false;
        for (int s = 0; s <= 18; ++s) {
            bool block = true;
            for (int k = 0; k < 6 && block; ++k) block = sign * At((opponentHead + s + k) % 24) >= 1;
            if (!block) continue;
            if (s == 18) return true;
            bool opponentAhead = false;
            for (int q = s + 6; q < 24 && !opponentAhead; ++q)
                opponentAhead = sign * At((opponentHead + q) % 24) < 0;
            if (!opponentAhead) return true;
        }
        return false;
    }

    // One step by the rules, in the order the search asks; leaves the step applied when allowed.
    Reason AdvanceSingleStep(int from, int die, int headDepartures, int& to) {
        to = CheckerMove::OffBoard;
        if (sign * At(from) < 1) return Reason::NoOwnChecker;
        if (from == head && headDepartures >= headLimit) return Reason::HeadQuota;
        const int target = Progress(from) + die;
        if (target >= 24) {
            if (!AllHome()) return Reason::BearingNotAllHome;
            if (target != 24 && HasCheckerBehind(Progress(from))) return Reason::BearingOvershoot;
        } else {
            to = PointAt(target);
            if (sign * At(to) < 0) return Reason::OpponentPoint;
        }
        At(from) -= sign;
        if (to != CheckerMove::OffBoard) At(to) += sign;
        if (CreatesForbiddenPrime()) {
            if (to != CheckerMove::OffBoard) At(to) -= sign;
            At(from) += sign;
            return Reason::SixPrime;
        }
        return Reason::None;
    }

    std::array<int, 24> points;
    int sign;
    int head;
    int opponentHead;
    int headLimit;
    int opponentOff;
    bool isDouble;
    std::array<int, 7> remaining{};
    std::vector<CheckerMove> path;
    int diagnosticHeadDepartures = 0;
    int diagnosticOff;
};

}  // namespace

MoveRejection RulesEngine::PrepareExplanation(const GameStatePtr& state, Dice dice,
                                              std::span<const CheckerMove> prefix, TurnListPtr& legal) {
    ValidateArguments(state, dice);
    legal = EmptyTurns();
    if (state->IsFinished()) return Rejected(Reason::GameFinished);
    if (state->Ply() == 0 && dice.IsDouble()) return Rejected(Reason::OpeningDiceMustDiffer);
    legal = GetLegalTurns(state, dice);
    for (const TurnMove& turn : *legal) {
        if (HasPrefix(turn.Steps(), prefix)) return Rejected(Reason::None);
    }
    return Rejected(Reason::InvalidPrefix);
}

MoveRejection RulesEngine::ExplainDestination(const GameStatePtr& state, Dice dice,
                                              std::span<const CheckerMove> prefix, int from, int to,
                                              int selectedDie) {
    if (from < 0 || from > 23) throw ArgumentOutOfRangeError("from");
    if (to < CheckerMove::OffBoard || to > 23) throw ArgumentOutOfRangeError("to");
    if (selectedDie < 0 || selectedDie > 6) throw ArgumentOutOfRangeError("selectedDie");

    TurnListPtr legal;
    if (const MoveRejection prepared = PrepareExplanation(state, dice, prefix, legal);
        !prepared.IsAllowed()) {
        return prepared;
    }

    // Allowed when some legal continuation of the prefix carries this very checker, step after step,
    // through or onto the destination.
    for (const TurnMove& turn : *legal) {
        if (!HasPrefix(turn.Steps(), prefix)) continue;
        int at = from;
        for (std::size_t i = prefix.size(); i < turn.Size(); ++i) {
            const CheckerMove& step = turn[i];
            if (step.From() != at) break;
            if (i == prefix.size() && selectedDie != 0 && step.Die() != selectedDie) break;
            at = step.To();
            if (at == to) return Rejected(Reason::None);
            if (at == CheckerMove::OffBoard) break;
        }
    }

    ExplanationSearch search(*state, dice);
    search.LoadDiagnosticPrefix(prefix);
    if (const MoveRejection boundary = search.CheckDestinationBoundary(from, to, selectedDie);
        !boundary.IsAllowed()) {
        return boundary;
    }
    const auto route = search.FirstGeometricRoute(from, to, selectedDie);
    if (!route) return Rejected(Reason::DestinationMismatch);
    return search.ExplainChain(*route, *legal);
}

}  // namespace velmo
