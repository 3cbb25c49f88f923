// The second draw-parameter bank set of the sample area (area 10's set 1), which the
// block's event switches to: every table of the area's set 0 again under a name with
// "_1_" (m10_1_...), except the depth of field, whose far blur starts at 40 m and is full
// at 120 m.
#pragma once

#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace gwtools {

constexpr float kSampleSecondSetDofFarStart = 40.0f;

// Appends the set-1 copies of the area's tables ("DrawParam\m10_<kind>.param") in the
// binder, with ids after the last.
void AddSampleSecondDrawParamSet(std::vector<Bnd3Entry>& tables);

}  // namespace gwtools
