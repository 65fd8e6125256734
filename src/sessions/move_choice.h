#pragma once
// One way of moving the selected checker in a single gesture: one or more consecutive steps of
// that checker. Choices are identified by Id alone.

#include <span>
#include <string>
#include <vector>

#include "rules/types.h"

namespace velmo {

class MoveChoice {
public:
    explicit MoveChoice(std::span<const CheckerMove> steps);

    const std::vector<CheckerMove>& Steps() const { return steps; }
    // Each step as "from,to,die" joined by ";", e.g. "0,3,3;3,8,5" or "20,-1,6".
    const std::string& Id() const { return id; }
    // To of the last step; -1 bears the checker off.
    int Destination() const { return steps.empty() ? -1 : steps.back().To(); }

    static std::string MakeId(std::span<const CheckerMove> steps);

private:
    std::vector<CheckerMove> steps;
    std::string id;
};

}  // namespace velmo
