/*
 * Owns the single play-state record on the default heap: Create makes it and seeds its true-death
 * byte, GetInstance lends it out, and Destroy frees it, after which Create works again.
 */
#include "Source/Event/EventPlayState.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace NS_ZARN {

namespace {
EventPlayState* g_playState = nullptr;

bool ReadTrueDeadProperty() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // Without a runtime or property set the answer matches the property's own default.
  return properties ? properties->GetBool(u"Game.Event.TrueDead", true) : true;
}
}  // namespace

EventPlayState* EventPlayState::Create() {
  if (g_playState) return nullptr;
  g_playState = new (TLGetDefaultHeap()) EventPlayState();
  if (g_playState) g_playState->trueDead = ReadTrueDeadProperty() ? 1 : 0;
  return g_playState;
}

void EventPlayState::Destroy() {
  TLDelete(g_playState);
  g_playState = nullptr;
}

EventPlayState* EventPlayState::GetInstance() { return g_playState; }

}  // namespace NS_ZARN
