#pragma once
// TrainingSaveWriter: the offline save's writer, on its own thread (see LatestFileWriter); the
// session flushes it on pause and on exit.

#include "platform/core/latest_file_writer.h"

namespace velmo {

using TrainingSaveWriter = platform::LatestFileWriter;

}  // namespace velmo
