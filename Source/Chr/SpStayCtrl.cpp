/*
 * Keeps a character's five stay animation ids and a change flag in one heap record, and shows them
 * on a debug page. Writers fill the record and raise the flag, and acknowledging lowers it again.
 * The page's test item sends one static set of values, shared by every controller, through the
 * same setter that game code can call.
 */
#include "Source/Chr/SpStayCtrl.h"

#include <new>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Res/Param/ParamRow.h"

namespace NS_ZARN {

bool SpStayCtrl::CreateRecord() {
  // The old record is freed before the allocation, so a failure leaves `record` null and the old
  // ids are lost.
  delete record;
  record = new (std::nothrow) SpStayRecord();
  return record != nullptr;
}

bool SpStayCtrl::Set(tl_int32 stay, tl_int32 damage, tl_int32 cancel, tl_int32 death, tl_int32 ret) {
  if (!EnsureRecord()) return false;
  *record = SpStayRecord{stay, damage, cancel, death, ret, true};
  return true;
}

bool SpStayCtrl::SetFromParam(tl_int32 stayId, tl_int32 damageId) {
  if (stayId <= 0) return true;
  if (!EnsureRecord()) return false;
  // Only two ids are replaced: cancel, death and return keep what an earlier `Set` stored, or -1
  // in a fresh record.
  record->stayAnimId = stayId;
  record->damageAnimId = damageId;
  record->changeRequested = true;
  return true;
}

bool SpStayCtrl::SetFromParam(const SoloRow& row) {
  if (!row) return true;
  return SetFromParam(row.S32(56, 0), row.S32(60, -1));
}

void SpStayCtrl::ClearStay() {
  if (!record) return;
  // The damage, cancel and death ids stay, so their getters still answer the ended stay's values.
  record->stayAnimId = -1;
  record->returnAnimId = -1;
  record->changeRequested = true;
}

void SpStayCtrl::Acknowledge() {
  if (EnsureRecord()) record->changeRequested = false;
}

SpStayCtrl::TestValues SpStayCtrl::s_test;

namespace {

// The record's live labels by number; the values of no record stand in without one.
void DrawStayLabel(SpStayCtrl* c, DbgMenuDraw& draw, tl_int32 item) {
  // Without a record the stay and return ids show 0, while a fresh record shows -1.
  const SpStayRecord* r = c->record;
  switch (item) {
    case 0: draw.PrintLineF(u"特殊待機アニメID:%d", r ? r->stayAnimId : 0); break;
    case 1: draw.PrintLineF(u"特殊待機ダメージアニメID:%d", r ? r->damageAnimId : -1); break;
    case 2: draw.PrintLineF(u"特殊待機キャンセルアニメID:%d", r ? r->cancelAnimId : -1); break;
    case 3: draw.PrintLineF(u"特殊待機死亡アニメID:%d", r ? r->deathAnimId : -1); break;
    case 4: draw.PrintLineF(u"特殊待機復帰アニメID:%d", r ? r->returnAnimId : 0); break;
    case 5:
      draw.PrintLineF(u"特殊待機アニメに変更する必要があるか:%s", r && r->changeRequested ? u"true" : u"false");
      break;
    default: draw.PrintLineF(u"============テスト============="); break;
  }
}

void ApplyStayTest(SpStayCtrl* c, const DbgMenuInput& input, tl_int32) {
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  const SpStayCtrl::TestValues& t = SpStayCtrl::s_test;
  c->Set(t.stay, t.damage, t.cancel, t.death, t.ret);
}

}  // namespace

void SpStayCtrl::BuildDebugMenu(DbgMenuNode* parent) {
  // The page is built once; a later call returns here.
  if (!parent || debugNode) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(parent, u"SpStayCtrl(特殊待機)");
  if (!node) return;
  debugNode = node;
  for (tl_int32 item = 0; item < 6; ++item) AddDbgMenuCallbackItem<SpStayCtrl>(node, this, nullptr, DrawStayLabel, item);
  AddDbgMenuCallbackItem<SpStayCtrl>(node, this, ApplyStayTest, DrawStayLabel, 6);
  static const struct {
    tl_int32 TestValues::*value;
    const tl_wchar* label;
  } kTweakers[5] = {{&TestValues::stay, u"StayAnimID:%d"},
                    {&TestValues::damage, u"DmgAnimID:%d"},
                    {&TestValues::cancel, u"CancelAnimID:%d"},
                    {&TestValues::death, u"DeadAnimID:%d"},
                    {&TestValues::ret, u"ReturnAnimID:%d"}};
  // The tweakers point into the static `s_test`, so an edit on one character's page shows on all
  // of them.
  for (const auto& t : kTweakers)
    DbgMenuAddOwned(node, new DbgMenuTweaker<tl_int32>(&(s_test.*t.value), t.label, -1, 99999999, 1, 0, 1.0f));
}

void SpStayCtrl::Destroy() {
  DbgMenuRemoveOwned(debugNode);
  delete record;
  record = nullptr;
}

}  // namespace NS_ZARN
