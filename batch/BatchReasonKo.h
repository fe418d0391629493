#pragma once

// The batch run's reasons in the words the dialog shows (UTF-8 Korean).

#include <string>

#include "BatchRun.h"

namespace kivo::batch {

std::string BatchReasonKo(const BatchReason& reason);

}  // namespace kivo::batch
