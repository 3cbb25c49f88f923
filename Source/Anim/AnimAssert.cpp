/*
 * Traces a failed check, then reports it to the installed hook or, without one, to the runtime's
 * assert event manager if both exist.
 */
#include "Source/Anim/AnimAssert.h"

#include <atomic>

#include "ClassLibrary/Core/System/TLAssertEvent.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {
std::atomic<AnimAssertHook> g_hook{nullptr};
}

// Returns the previous hook, so a caller can put it back later.
AnimAssertHook SetAnimAssertHook(AnimAssertHook hook) { return g_hook.exchange(hook); }

void AnimAssert(const char* source, tl_int32 line, const char* condition) {
  TLTrace("[Anim] assertion failed: %s(%d): %s", source, line, condition);
  // Loaded once, so a concurrent exchange cannot null the pointer between test and call.
  if (AnimAssertHook hook = g_hook.load()) {
    hook(source, line, condition);
    return;
  }
  if (TLSY::TLRuntime* runtime = TLSY::TLGetRuntime()) {
    if (TLSY::TLAssertEventManager* manager = runtime->GetAssertEventManager()) {
      TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, u"Time-act data assertion", u"Source/Anim", line, 0};
      manager->RaiseAssert(&event);
    }
  }
}

}  // namespace NS_ZARN
