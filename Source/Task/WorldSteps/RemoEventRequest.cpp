// The event scripts' cutscene requests ("RequestRemo", "RequestRemoPlus") reach the
// cutscene manager through the request function installed here before the program entry
// (with no cutscene-end hook).
#include <cstdint>

#include "Source/Event/EventWorldLinks.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

bool RequestEventRemo(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3, tl_int32 chrHandle) {
  return RemoManStep::RequestRemo(remoId, flags, nullptr, static_cast<std::intptr_t>(value2),
                                  static_cast<std::intptr_t>(value3), chrHandle);
}

[[maybe_unused]] const bool g_eventRemoRequestInstalled = (SetEventRemoRequest(&RequestEventRemo), true);

}  // namespace

}  // namespace NS_ZARN
