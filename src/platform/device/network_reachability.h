#pragma once
// The one network reachability type: the device reports it and the online session reads it every
// frame.

#include <cstdint>

namespace velmo::platform {

enum class NetworkReachability : std::int32_t {
    NotReachable = 0,
    ReachableViaCarrierData = 1,
    ReachableViaLocalNetwork = 2,
};

}  // namespace velmo::platform
