// The event scripts' and event files' cutscene requests ("RequestRemo", "RequestRemoPlus",
// the cutscene rows) reach the cutscene manager through the request functions installed
// here before the program entry, with the event system's cutscene-end hook as callback.
#include <cstdint>

#include "Source/Event/EventWorldLinks.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

static_assert(kEventRemoEnded == RemoManStep::kEventEnded && kEventRemoStarting == RemoManStep::kEventStarting,
              "the event system's hook reads the cutscene manager's callback events");

bool RequestEventRemo(tl_int32 remoId, tl_int32 flags, EventRemoHook hook, tl_int32 value2, tl_int32 value3,
                      tl_int32 chrHandle) {
  return RemoManStep::RequestRemo(remoId, flags, hook, static_cast<std::intptr_t>(value2),
                                  static_cast<std::intptr_t>(value3), chrHandle);
}

bool RequestEventRemoAt(const void* hit, const Vec4& position, const Vec4& rotation, tl_int32 remoId, tl_int32 flags,
                        EventRemoHook hook, tl_int32 value2, tl_int32 value3, tl_int32 chrHandle) {
  return RemoManStep::RequestRemoWithWarp(hit, position, rotation, remoId, flags, hook,
                                          static_cast<std::intptr_t>(value2), static_cast<std::intptr_t>(value3),
                                          chrHandle);
}

[[maybe_unused]] const bool g_eventRemoRequestInstalled =
    (SetEventRemoRequest(&RequestEventRemo, &RequestEventRemoAt), true);

}  // namespace

}  // namespace NS_ZARN
