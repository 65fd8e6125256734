/*
 * Moves in the pieces and the runner, throwing at once on an empty runner, so that StartRoutine
 * can later call it untested.
 */
#include "shell/shell_services.h"

#include <stdexcept>
#include <utility>

namespace velmo {

ShellServices::ShellServices(Pieces pieces, RoutineRunner runner)
    : pieces(std::move(pieces)), runner(std::move(runner)) {
    if (!this->runner) throw std::invalid_argument("ShellServices needs a way to start routines");
}

platform::RoutineHandle ShellServices::StartRoutine(platform::Routine routine) const {
    return runner(std::move(routine));
}

}  // namespace velmo
