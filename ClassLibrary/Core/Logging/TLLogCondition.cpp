/*
 * Implements the level filter, which switches between a set lookup and a range test depending on
 * whether a bound is set, and registers the class, its constructor and its methods under names
 * with the reflection system.
 */
#include "ClassLibrary/Core/Logging/TLLogCondition.h"

#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"

namespace TLLG {

TL_IMPLEMENT_RUNTIME_CLASS(TLLogCondition, "TLLogCondition");

namespace Condition {

TL_IMPLEMENT_RUNTIME_CLASS(FilterByID, "FilterByID");
TL_RUNTIME_BASE_CLASS(FilterByID, TLLogCondition);
TL_RUNTIME_CONSTRUCTOR(FilterByID, "FilterByID");
TL_RUNTIME_METHOD(FilterByID, "AddId", &FilterByID::AddId);
TL_RUNTIME_METHOD(FilterByID, "RemoveId", &FilterByID::RemoveId);
TL_RUNTIME_METHOD(FilterByID, "ClearId", &FilterByID::ClearId);
TL_RUNTIME_METHOD(FilterByID, "SetUpper", &FilterByID::SetUpper);
TL_RUNTIME_METHOD(FilterByID, "SetLower", &FilterByID::SetLower);

FilterByID::FilterByID() : ids_(TLKR::TLStdAllocator<tl_uint32>(TLLogObjectHeap())) {}

bool FilterByID::Check(const TLLoggingEvent& event) {
  const tl_uint32 v = static_cast<tl_uint32>(event.logLevel);
  // While a bound is set the ids are kept but ignored: after AddId(9) and SetUpper(5), level 9 is
  // rejected. Only AddId drops the bounds, so RemoveId and ClearId leave a range in force.
  if (!hasUpper_ && !hasLower_) return ids_.count(v) != 0;
  return (!hasUpper_ || v <= upper_) && (!hasLower_ || v >= lower_);
}

void FilterByID::AddId(tl_uint32 id) {
  hasUpper_ = false;
  hasLower_ = false;
  ids_.insert(id);
}

void FilterByID::RemoveId(tl_uint32 id) { ids_.erase(id); }

void FilterByID::ClearId() { ids_.clear(); }

void FilterByID::SetUpper(tl_uint32 upper) {
  upper_ = upper;
  hasUpper_ = true;
}

void FilterByID::SetLower(tl_uint32 lower) {
  lower_ = lower;
  hasLower_ = true;
}

}  // namespace Condition
}  // namespace TLLG
