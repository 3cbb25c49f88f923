/*
 * Holds the installed world links and the two cutscene request functions, and gives the base
 * methods that need more than a constant answer. Get follows a pointer that Set never leaves null;
 * the installed object stays the caller's and must outlive its use.
 */
#include "Source/Event/EventWorldLinks.h"

#include "Source/Event/EventServices.h"

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
EventWorldLinks g_noWorldLinks;
EventRemoRequest g_remoRequest = nullptr;
EventRemoWarpRequest g_remoWarpRequest = nullptr;
EventWorldLinks* g_worldLinks = &g_noWorldLinks;
}  // namespace

void EventWorldLinks::AddLocalSoul(tl_int32 amount) {
  GameDataMan* data = GameDataMan::GetInstance();
  // The base adds the plain amount, with no soul-gain rate; without game data or a local player
  // nothing is added.
  if (PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr) player->AddSoul(amount);
}

namespace {
void Identity(tl_float32 rows[12]) {
  // Indices 0, 5 and 10 are the diagonal of three rows of four, so the fourth column stays 0.
  for (int i = 0; i < 12; ++i) rows[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
}  // namespace

void EventWorldLinks::GetObjDummyPolyMatrix(tl_int32, tl_int32, tl_float32 rows[12]) { Identity(rows); }
void EventWorldLinks::GetChrPlacementMatrix(tl_int32, tl_int32, tl_float32 rows[12]) { Identity(rows); }

// Both functions are replaced together: leaving out the second clears an earlier one, and
// RequestRemoAt then returns false.
void SetEventRemoRequest(EventRemoRequest request, EventRemoWarpRequest warpRequest) {
  g_remoRequest = request;
  g_remoWarpRequest = warpRequest;
}

bool EventWorldLinks::RequestRemo(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3,
                                  tl_int32 chrHandle) {
  return g_remoRequest && g_remoRequest(remoId, flags, &CutsceneEnded, value2, value3, chrHandle);
}

bool EventWorldLinks::RequestRemoAt(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3,
                                    tl_int32 chrHandle, const void* hit, const Vec4& position, const Vec4& rotation) {
  // The warp function takes the placement first, unlike this method's own order.
  return g_remoWarpRequest &&
         g_remoWarpRequest(hit, position, rotation, remoId, flags, &CutsceneEnded, value2, value3, chrHandle);
}

EventWorldLinks& EventWorldLinks::Get() { return *g_worldLinks; }
void EventWorldLinks::Set(EventWorldLinks* links) { g_worldLinks = links ? links : &g_noWorldLinks; }

}  // namespace NS_ZARN
