#include "Source/Event/EventWorldLinks.h"

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
EventWorldLinks g_noWorldLinks;
EventWorldLinks* g_worldLinks = &g_noWorldLinks;
}  // namespace

void EventWorldLinks::AddLocalSoul(tl_int32 amount) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr) player->AddSoul(amount);
}

EventWorldLinks& EventWorldLinks::Get() { return *g_worldLinks; }
void EventWorldLinks::Set(EventWorldLinks* links) { g_worldLinks = links ? links : &g_noWorldLinks; }

}  // namespace NS_ZARN
