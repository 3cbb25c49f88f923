// The world character manager in the game flow: the in-game step makes it over the
// world's tables with the other world managers (its debug side builds the page "CHR DBG"
// then) and deletes it with them; the boot menu's start asks for the stored switches.
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Game/Chr/WorldChrManDbgImp.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/WorldRes.h"
#include "Source/Task/WorldChrManHooks.h"

namespace NS_ZARN {

namespace {

WorldChrManImp* g_made = nullptr;

void Create(WorldRes* world) {
  if (WorldChrManImp::GetInstance()) return;
  g_made = new (16, TLGetDefaultHeap()) WorldChrManImp(world);
  if (g_made) OnWorldChrManCreated(*g_made);
}

void Destroy() {
  TLDelete(g_made);
  g_made = nullptr;
}

const WorldChrManHooks kHooks = {&Create, &Destroy, &WorldChrManDbgImp::RequestStoredSwitches};
[[maybe_unused]] const bool g_hooked = (SetWorldChrManHooks(&kHooks), true);

}  // namespace

}  // namespace NS_ZARN
