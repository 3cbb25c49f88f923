#include "Source/Event/EventWorldLinks.h"

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
EventWorldLinks g_noWorldLinks;
EventRemoRequest g_remoRequest = nullptr;
EventWorldLinks* g_worldLinks = &g_noWorldLinks;
}  // namespace

void EventWorldLinks::AddLocalSoul(tl_int32 amount) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr) player->AddSoul(amount);
}

namespace {
void Identity(tl_float32 rows[12]) {
  for (int i = 0; i < 12; ++i) rows[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
}  // namespace

void EventWorldLinks::GetObjDummyPolyMatrix(tl_int32, tl_int32, tl_float32 rows[12]) { Identity(rows); }
void EventWorldLinks::GetChrPlacementMatrix(tl_int32, tl_int32, tl_float32 rows[12]) { Identity(rows); }

void SetEventRemoRequest(EventRemoRequest request) { g_remoRequest = request; }

bool EventWorldLinks::RequestRemo(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3,
                                  tl_int32 chrHandle) {
  return g_remoRequest && g_remoRequest(remoId, flags, value2, value3, chrHandle);
}

EventWorldLinks& EventWorldLinks::Get() { return *g_worldLinks; }
void EventWorldLinks::Set(EventWorldLinks* links) { g_worldLinks = links ? links : &g_noWorldLinks; }

}  // namespace NS_ZARN
