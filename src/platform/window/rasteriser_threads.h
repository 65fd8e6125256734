#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) draws with. Left alone it starts one a
// core; past a few, the hand-off between them (binning, waking, idle spinning) takes more of the
// processor than the extra threads save in time, and on a machine without a GPU the player pays that
// in battery and heat. The count is read from LP_NUM_THREADS once, when the first context is made;
// Mesa's hardware drivers ignore it.

#include <optional>
#include <string>

namespace velmo::platform {

// The count for a machine with `cores` cores (0 when the system does not say): never more than the
// machine has, never fewer than one.
int SoftwareRasteriserThreads(unsigned cores);

// What to put in LP_NUM_THREADS, given what the environment holds there (null when unset); none when
// the environment's own value stands, which is any value that is not empty, read by Mesa or not.
std::optional<std::string> SoftwareRasteriserThreadsSetting(const char* current, unsigned cores);

// Sets LP_NUM_THREADS for this process from the machine's cores unless the player set it; to be
// called before the first GL context exists. The window's start does it, so the game and every
// benchmark that opens a DesktopWindow draw with the same count.
void ChooseSoftwareRasteriserThreads();

}  // namespace velmo::platform
