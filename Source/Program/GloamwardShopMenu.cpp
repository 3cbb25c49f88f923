// The shops in the program: their links over the event flags that count a lineup row's
// purchases, the tendency a bought item changes, the soul flow after a sale (told to the
// listener of Source/Harness/ProgramFigures.h), the talking time and the equipment sent after an
// upgrade. The report's "shop_menu" object is the harness's (Source/Harness/GloamwardShopReport.cpp).
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Shop/ShopLinks.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {
namespace shopmenulinks {
namespace {

void (*g_soulFlowListener)(const SoulFlowNote&) = nullptr;

class ProgramShopLinks : public ShopLinks {
 public:
  tl_int32 GetEventFlag(tl_int32 flag) override {
    const ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags ? (flags->GetEventFlag(flag, false) ? 1 : 0) : -1;
  }
  bool SetEventFlag(tl_int32 flag, bool on) override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    if (!flags) return false;
    flags->SetEventFlag(flag, false, on);
    return true;
  }
  // A bought item's tendency change: the world tendency and the tendency of the area the
  // player stands in.
  void ApplyTendencyChange(tl_int32 changeId) override {
    GameDataMan* data = GameDataMan::GetInstance();
    QwcData* qwc = data ? data->GetQwcData() : nullptr;
    const PlayerGameData* player = FindLocalPlayerGameData();
    if (!qwc || changeId < 0) return;
    qwc->ApplyParamRow(changeId, EventConditionLinks::Get().GetCurrentMapId(), false, player ? player->param.ChrType : -1);
  }
  // After a sale the soul flows from the merchant's character (found by its event entity
  // id among the blocks' characters) into the local player: a soul slot on the player's
  // attachments, started from the merchant without a dummy polygon.
  void StartSoulFlow(tl_int32 merchantEntityId) override {
    SoulFlowNote flow{merchantEntityId, false, false, {}, {}};
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    PlayerIns* player = WorldChrManImp::FindLocalPlayer();
    const ChrIns* merchant =
        chrs && merchantEntityId != -1 ? chrs->GetChrInsByHandleInBlocks(chrs->FindChrHandleByEventEntityId(merchantEntityId))
                                       : nullptr;
    flow.found = merchant != nullptr;
    if (merchant && player) {
      if (ChrSoulEatSlot* slot = player->attachSys.AddSoulEatSlot()) {
        slot->Start(false, false, merchant, true, 255);
        flow.started = true;
        for (int k = 0; k < 3; ++k) flow.start[k] = slot->startPoint[k];
      }
      tl_float32 at[4];
      merchant->GetPosition(at);
      for (int k = 0; k < 3; ++k) flow.merchantAt[k] = at[k];
    }
    if (g_soulFlowListener) g_soulFlowListener(flow);
  }
  // The talk manager's talking time: the press that closed the shop starts no action.
  void SetTalkingTime(tl_float32 seconds) override {
    if (WorldTalkManImpl* talk = WorldTalkManImpl::GetInstance()) talk->SetInputHoldTime(seconds);
  }
  // After an upgrade the local player tells its peers its new equipment.
  void MarkPlayerEquipmentChanged() override {
    if (PlayerIns* player = WorldChrManImp::FindLocalPlayer()) player->SendStatusPacketIfLocal();
  }
};
ProgramShopLinks g_links;

}  // namespace
}  // namespace shopmenulinks

void SetSoulFlowListener(void (*listener)(const SoulFlowNote& flow)) { shopmenulinks::g_soulFlowListener = listener; }

namespace programlinks {

void InstallShopLinks() { SetShopLinks(&shopmenulinks::g_links); }
bool ShopLinksInstalled() { return &GetShopLinks() == &shopmenulinks::g_links; }

}  // namespace programlinks

}  // namespace NS_ZARN
