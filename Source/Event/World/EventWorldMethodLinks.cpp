#include "Source/Event/World/EventWorldMethodLinks.h"

#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/World/EventEntityLookups.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

// The online databases' slot of the bonfire database.
constexpr tl_int32 kBonfireDbSlot = 6;

class WorldMethodLinks : public EventWorldLinks {
 public:
  bool FindStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) override {
    return FindEventStartPoint(entityId, position, rotation);
  }
  bool PlaceChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr->WarpToPosition(at);
    chr->SetRotationAngles(angles);
    return true;
  }
  bool RestartChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr->ReviveAt(at, angles, true);
    return true;
  }
  void CloseMenus(tl_int32 closeMode) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseMenusForMode(closeMode);
  }
  void SetTalkMessage(tl_int32 messageId, bool flag) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetTalkMessage(messageId, flag ? 1 : 0);
  }
  void SetBonfireRequest(tl_int32 which, tl_int32 value) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* db = net ? dynamic_cast<ZarnNetBonfireDb*>(net->GetDbAt(kBonfireDbSlot)) : nullptr;
    if (!db) return;
    switch (which) {
      case 0: db->RequestLevelUpFirst(value); break;
      case 1: db->RequestLevelUp(value); break;
      case 2: db->RequestRegene(value); break;
      case 3: db->RequestRespawn(value); break;
      default: break;
    }
  }
};

WorldMethodLinks g_worldMethodLinks;

}  // namespace

EventWorldLinks& GetEventWorldMethodLinks() { return g_worldMethodLinks; }

}  // namespace NS_ZARN
