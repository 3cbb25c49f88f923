/*
 * Lets a debug menu record the player's position in slots and send the player back to one. The
 * menu callbacks only store data: Decide copies a slot's position into the pending one, and Step
 * later performs the move. A single global instance connects the menu items, Step and the callers
 * of GetInstance.
 */
#include "Source/Event/ZarnEventDbgSys.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/ZarnEventIns.h"

namespace NS_ZARN {

namespace {

ZarnEventDbgSys* g_eventDbgSys = nullptr;

void UpdateTeleportItem(ZarnEventDbgSys* sys, const DbgMenuInput& input, tl_int32 slot) {
  if (sys) sys->HandleInput(slot, input);
}

void DrawTeleportItem(ZarnEventDbgSys* sys, DbgMenuDraw& draw, tl_int32 slot) {
  if (sys) draw.PrintLine(sys->GetItemLabel(slot).c_str());
}

}  // namespace

ZarnEventDbgSys* ZarnEventDbgSys::Create(DbgMenuItemNode* parent) {
  if (!g_eventDbgSys) g_eventDbgSys = new (16, TLGetDefaultHeap()) ZarnEventDbgSys(parent);
  return g_eventDbgSys;
}

void ZarnEventDbgSys::Destroy() {
  ZarnEventDbgSys* sys = g_eventDbgSys;
  g_eventDbgSys = nullptr;
  if (sys) TLDelete(sys);
}

ZarnEventDbgSys* ZarnEventDbgSys::GetInstance() { return g_eventDbgSys; }

ZarnEventDbgSys::ZarnEventDbgSys(DbgMenuItemNode* parent) {
  // Without a parent the instance still works through its methods; it just has no menu items.
  if (!parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"ZarnEventDbgSys"));
  if (!debugNode_) return;
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) {
    // Each item keeps a pointer to this object, so the items must not outlive it; the destructor
    // deletes the node for that reason.
    DbgMenuAddOwned(debugNode_,
                    new DbgMenuEzCbItem<ZarnEventDbgSys, tl_int32>(this, &UpdateTeleportItem, &DrawTeleportItem, slot));
  }
}

ZarnEventDbgSys::~ZarnEventDbgSys() {
  if (!debugNode_) return;
  DbgMenuItem* entry = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(entry);
}

void ZarnEventDbgSys::Step() {
  ZarnEventDbgSys* sys = g_eventDbgSys;
  if (!sys) return;
  const Vec4& p = sys->pending_;
  // All zeros means that nothing is pending. Deciding a slot that was never recorded therefore
  // moves nobody, and it also cancels a move still waiting.
  if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && p.w == 0.0f) return;
  // Returning before the clear keeps the request until the player exists.
  if (!EventConditionLinks::Get().GetChr(EntityIdProxy::kLocalPlayer).exists) return;
  EventFileLinks::Get().PlaceLocalPlayer(p);
  sys->pending_ = {0, 0, 0, 0};
}

void ZarnEventDbgSys::HandleInput(tl_int32 slot, const DbgMenuInput& input) {
  // Recording comes first, so an input carrying both flags decides the position just stored.
  if (input.flags & DbgMenuInput::kReset) Record(slot);
  if (input.flags & (DbgMenuInput::kTimes100 | DbgMenuInput::kDecide)) Decide(slot);
}

void ZarnEventDbgSys::Record(tl_int32 slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(EntityIdProxy::kLocalPlayer);
  if (!player.exists) return;
  slots_[slot].mapId = EventFileLinks::Get().GetPlayerBlockMapId();
  slots_[slot].position = player.position;
}

void ZarnEventDbgSys::Decide(tl_int32 slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  pending_ = slots_[slot].position;
}

std::u16string ZarnEventDbgSys::GetItemLabel(tl_int32 slot) const {
  tl_wchar text[128];
  if (slot < 0 || slot >= kSlotCount) {
    TLFormatW(text, 127, u"デバッグ機能予定地[%d]", slot);
    return text;
  }
  const Slot& s = slots_[slot];
  const tl_uint32 id = static_cast<tl_uint32>(s.mapId);
  tl_wchar name[24];
  // The id holds one number per byte, highest first: 0x0A010000 prints as m10_01_00_00. An
  // unrecorded slot's -1 prints 255 four times, which still fits the buffer.
  TLFormatW(name, 23, u"m%02d_%02d_%02d_%02d", static_cast<tl_int32>(id >> 24),
            static_cast<tl_int32>((id >> 16) & 0xFF), static_cast<tl_int32>((id >> 8) & 0xFF),
            static_cast<tl_int32>(id & 0xFF));
  TLFormatW(text, 127, u"≪%ls: %.3f, %.3f, %.3f≫ < デバッグ移動[%d]", name, static_cast<double>(s.position.x),
            static_cast<double>(s.position.y), static_cast<double>(s.position.z), slot);
  return text;
}

}  // namespace NS_ZARN
