/*
 * Turns each question or command of the object actions into a call on whatever holds the answer,
 * looked up at call time. Characters arrive as FieldInsBase pointers and pass through one checked
 * cast, so null or an instance of another kind leads to the method's empty answer: false, -1 or no
 * action. A missing manager or menu hook is met in the same way. The class adds no fields of its
 * own, and one shared object serves the whole program.
 */
#include "Source/FieldArea/ObjActFieldLinks.h"

#include <vector>

#include "Source/AiChr/ChrAiThink.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Task/MenuFlowHooks.h"
#include "Source/Navi/WorldNvmMan.h"

namespace NS_ZARN {

namespace {

// The kind test is what makes the static_cast valid; callers need to test only the result for
// null.
ChrIns* ObjActAsChr(FieldInsBase* f) {
  return f && f->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(f) : nullptr;
}

}  // namespace

bool ObjActFieldLinks::RequestActionButton(tl_int32 textId) {
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  return prompts && prompts->RequestActionButton(255, 8, -1, textId, 1, 0, false, false);
}

void ObjActFieldLinks::PostObjActExecuted(tl_int32 eventId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  // Both fields are set together, so a status left by an earlier action is not read with the new
  // event id.
  man->objectActionStatus = 0;
  man->objectActionKickEventId = eventId;
}

ObjActFieldLinks& GetObjActFieldLinks() {
  // Built at the first call and kept until the program ends, so the reference may be held.
  static ObjActFieldLinks links;
  return links;
}

FieldInsBase* ObjActFieldLinks::GetFocusChr() {
  WorldChrManImp* chr = WorldChrManImp::GetInstance();
  return chr ? chr->GetFocusChr() : nullptr;
}

FieldInsBase* ObjActFieldLinks::GetChrByHandle(tl_int32 handle) {
  WorldChrManImp* chr = WorldChrManImp::GetInstance();
  // The handle -1 stands for no character and is answered without asking the manager.
  return chr && handle != -1 ? chr->GetChrInsByHandle(handle) : nullptr;
}

void ObjActFieldLinks::NotifyObjActFinished(tl_int32 chrHandle) {
  // The character may have gone since it reserved the action; NoteObjActFinished is then handed
  // null.
  NoteObjActFinished(ObjActAsChr(GetChrByHandle(chrHandle)));
}

tl_int32 ObjActFieldLinks::GetChrBlockIndex(FieldInsBase* f) {
  ChrIns* chr = ObjActAsChr(f);
  return chr ? chr->GetFloorBlockIndex() : -1;
}

bool ObjActFieldLinks::GetChrPosition(FieldInsBase* f, Vec4* out) {
  ChrIns* chr = ObjActAsChr(f);
  if (!chr) return false;
  tl_float32 p[4];
  // The fourth component is fixed at 1, whatever GetPosition wrote there. Without a character, out
  // is left untouched.
  chr->GetPosition(p);
  *out = {p[0], p[1], p[2], 1.0f};
  return true;
}

bool ObjActFieldLinks::GetChrFrame(FieldInsBase* f, Mtx34* out) {
  ChrIns* chr = ObjActAsChr(f);
  if (!chr) return false;
  tl_float32 m[12];
  chr->GetRotationMatrix(m);
  for (int r = 0; r < 3; ++r) {
    // The flat array holds three rows of four: row 1, column 3 comes from m[7].
    for (int c = 0; c < 4; ++c) out->m[r][c] = m[4 * r + c];
  }
  return true;
}

bool ObjActFieldLinks::IsPlayerType(FieldInsBase* f) {
  // The other-player and reserved-range tests hold only for player instances.
  ChrIns* chr = ObjActAsChr(f);
  return chr && chr->IsPlayerIns();
}

bool ObjActFieldLinks::HoldsGoods(tl_int32 goodsId) {
  const PlayerGameData* data = FindLocalPlayerGameData();
  // Index 0 is a valid find, hence the test for zero or more. Negative goods ids are refused
  // before the search.
  return data && goodsId >= 0 && data->equipGameData.FindInventoryIndex(goodsId, kItemGoods) >= 0;
}

bool ObjActFieldLinks::IsLocalPlayer(FieldInsBase* f) {
  ChrIns* chr = ObjActAsChr(f);
  return chr && chr->IsLocalPlayer();
}

void ObjActFieldLinks::PlaceChr(FieldInsBase* f, const Vec4& position, const Vec4& angles) {
  ChrIns* chr = ObjActAsChr(f);
  if (!chr) return;
  const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
  const tl_float32 a[4] = {angles.x, angles.y, angles.z, 0.0f};
  chr->SetPositionAndAngles(p, a, false);
}

void ObjActFieldLinks::WarpChr(FieldInsBase* f, const Vec4& position) {
  ChrIns* chr = ObjActAsChr(f);
  if (!chr) return;
  const tl_float32 p[4] = {position.x, position.y, position.z, 1.0f};
  chr->WarpToPosition(p);
}

bool ObjActFieldLinks::IsPlayingEventAnimation(FieldInsBase* f) {
  ChrIns* chr = ObjActAsChr(f);
  return chr && chr->IsPlayingEventAnimation();
}

void ObjActFieldLinks::PlayEventAnimation(FieldInsBase* f, tl_int32 animId) {
  if (ChrIns* chr = ObjActAsChr(f)) chr->PlayEventAnimation(animId, 0);
}

// The synchronisation id goes first. A player without one is named by its number with bit 31 set:
// player 2 gives 0x80000002, which is negative as a signed number. Callers must therefore compare
// with -1 and not test for a value below zero.
tl_int32 ObjActFieldLinks::GetChrNetworkId(FieldInsBase* f) {
  ChrIns* chr = ObjActAsChr(f);
  if (!chr) return -1;
  if (chr->netSyncId != -1) return chr->netSyncId;
  if (chr->IsPlayerIns() && static_cast<PlayerIns*>(chr)->playerNo >= 0) {
    return static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<PlayerIns*>(chr)->playerNo) | 0x80000000u);
  }
  return -1;
}

// Negative ids other than -1 are passed on, because the ids that GetChrNetworkId makes from player
// numbers are negative too.
FieldInsBase* ObjActFieldLinks::ResolveChrNetworkId(tl_int32 id) { return id == -1 ? nullptr : FindChrByShortRef(id); }

bool ObjActFieldLinks::SpecialEffectRowExists(tl_int32 effectId) {
  return static_cast<bool>(SoloFindRow(kSoloSpEffectParam, effectId));
}

bool ObjActFieldLinks::HasSpecialEffect(FieldInsBase* f, tl_int32 effectId) {
  ChrIns* chr = ObjActAsChr(f);
  // A character may have no effect list, which counts as not having the effect.
  return chr && chr->GetSpecialEffect() && chr->GetSpecialEffect()->HasEntryWithId(effectId);
}

void ObjActFieldLinks::RequestFailureDialog(tl_int32 textId) {
  const MenuDialogFlowHooks* h = GetMenuDialogFlowHooks();
  if (h && h->request) h->request(textId, 1, 2, 0, 0, 7);
}

tl_uint32 ObjActFieldLinks::GetMenuStateFlags() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->getStateFlags ? h->getStateFlags() : 0;
}

// The node banks of the block's navigation under the door: their entity ids.
tl_int32 ObjActFieldLinks::FindNavNodesAtPosition(tl_uint32 mapId, const Vec4& position, tl_int32* out,
                                                  tl_int32 capacity) {
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  std::vector<tl_int32> ids;
  // The ids are gathered in a vector first because their number is not known beforehand; out
  // receives no more than its capacity.
  if (!man || !out || capacity <= 0 || !man->FindNodesAtPosition(mapId, position, &ids)) return 0;
  tl_int32 n = 0;
  for (tl_int32 id : ids) {
    if (n == capacity) break;
    out[n++] = id;
  }
  // This is the number written and not the number found: five nodes with a capacity of 3 give 3.
  return n;
}

bool ObjActFieldLinks::SetNavNodeFlags(tl_uint32 mapId, tl_int32 nodeId, tl_uint32 flags, bool clear) {
  WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  return man && man->SetNodeFlagsByEntityId(mapId, nodeId, flags, clear ? 1 : 0);
}

}  // namespace NS_ZARN
