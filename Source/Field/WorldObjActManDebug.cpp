// The object action manager's debug pages: "WorldObjActMan" under the game's debug root
// with the network sync test, the sync interval, the sending switch, "Send Host State" and
// the host-state timer list; per loaded block "WorldBlockObjAct[m%02d_%02d]" with the
// buttons that switch all its actions to Ob, stop or switch on the action nearest the
// focus character as an event would, replicate from the flags, and the prompt's values;
// under it one page per record, titled with the record's short text: force Run, request,
// the shared parameter id and its change, the trigger state, the kicked event, the erase
// limit, the pass flag and, for doors and loops, the event flag (toggled on decide) and
// the door's recorded value. Each area's loaded blocks hang under "WorldAreaObjAct
// AreaNo:%d"; a block page carries the network test fields, and a record's item moves the
// focus character onto its stand point.
// The lines are callback labels: kind 2 asks for the text, the other kinds carry the input.
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/FieldInsBase.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// A text request (kind 2) is never a confirm, and a record without input counts as none, so
// callers may test this without checking either first.
bool ActIsDecide(const DbgMenuCbRecord& r) {
  return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kDecide) != 0;
}
// Turns the increase and decrease flags into +1, -1 or 0. Both flags held together cancel out, as
// do a text request and missing input, so a caller can use the result as a plain "was stepped"
// test.
tl_int32 ActStep(const DbgMenuCbRecord& r) {
  if (r.kind == 2 || !r.input) return 0;
  const bool up = (r.input->flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (r.input->flags & DbgMenuInput::kDecrease) != 0;
  return up == down ? 0 : up ? 1 : -1;
}
// Moves the value by one step and clamps it to the inclusive range. With a range of -1 to 99 and a
// step of 1, an increase at 99 computes 100 and stores 99, and a decrease at -1 computes -2 and
// stores -1. Without a step the value is left alone, even when it lies outside the range. The sum
// is cast back to T before the clamp, so the limits must leave room for one step beyond them
// within T.
template <class T>
void ActStepValue(const DbgMenuCbRecord& r, T& value, T minimum, T maximum, T step) {
  const tl_int32 s = ActStep(r);
  if (!s) return;
  T v = static_cast<T>(value + (s > 0 ? step : -step));
  value = v < minimum ? minimum : v > maximum ? maximum : v;
}
// Takes any nonzero value as on, so a masked bit can be passed without being reduced to 1 first.
const char16_t* ActOnOff(tl_uint8 on) { return on ? u"ON" : u"OFF"; }

// Adds one callback line under the parent and returns its node, which can itself be the parent of
// further lines. A null parent gives null, so a page that failed to build makes its child lines
// drop out without a check at each call. The label starts empty because the callback supplies the
// text. The node is handed the raw owner pointer, so the owner has to outlive it.
template <class T>
DbgMenuItemNode* ActLine(DbgMenuItemNode* parent, T* owner, tl_int32 (*callback)(T*, DbgMenuCbRecord&, tl_int32),
                         tl_int32 line) {
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<T>(u"", owner, callback, line));
}

// The record nearest the point whatever its state (the debug buttons' choice).
ObjActInfo* ActNearestAny(WorldBlockObjAct& block, const Vec4& p) {
  // Null until a record with an object has been measured, which is why the comparison below tests
  // it before bestD has a meaning.
  ObjActInfo* best = nullptr;
  tl_float32 bestD = 0.0f;
  for (tl_int32 i = 0; i < block.GetRecordCount(); ++i) {
    ObjActInfo* r = block.GetRecord(i);
    ObjIns* obj = r->GetObject();
    // A record whose object is not there has no stand point to measure and cannot be chosen; a
    // block with no objects at all gives null.
    if (!obj) continue;
    Vec4 at;
    GetObjActDmyPoly(*obj, r->state ? r->state->GetStandDmyPolyId() : -1, &at, nullptr);
    const tl_float32 dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
    // The squared distance is enough to compare: offsets of (1, 2, 2) give 9 and (0, 0, 2) give 4,
    // so the second record wins. No range limit applies, unlike FindNearest with its 3 m.
    const tl_float32 d = dx * dx + dy * dy + dz * dz;
    // The strict comparison keeps the lower index when two records are equally far away.
    if (!best || d < bestD) best = r, bestD = d;
  }
  return best;
}

}  // namespace

// Serves the lines of the manager's own page. In each case kind 2 writes the text and any other
// kind goes to the input helpers, which ignore a call that carries no input. The edits go straight
// into the manager's fields, so the next update works with the new values.
tl_int32 WorldObjActManImpl::DebugLine(WorldObjActManImpl* m, DbgMenuCbRecord& r, tl_int32 line) {
  if (!m) return 0;
  switch (line) {
    // A switch flips on a confirm and equally on a step in either direction; the direction does
    // not matter. The other switches of these pages behave the same way.
    case kDbgTestNetSync:
      if (r.kind == 2) r.text->format(u"同期テストを実行する|Test NetSync:%s", ActOnOff(m->testNetSync));
      else if (ActIsDecide(r) || ActStep(r)) m->testNetSync = !m->testNetSync;
      break;
    case kDbgTestBlock:
      if (r.kind == 2) r.text->format(u"同期テスト Target WorldBlockIdx(-1:ActiveIdx):%d", static_cast<tl_int32>(m->testBlock));
      else ActStepValue<tl_int8>(r, m->testBlock, -1, 99, 1);
      break;
    case kDbgTestRecord:
      if (r.kind == 2) r.text->format(u"同期テスト MyIdx:%d", m->testRecord);
      else ActStepValue<tl_int32>(r, m->testRecord, -1, 9999, 1);
      break;
    case kDbgTestChr:
      if (r.kind == 2) r.text->format(u"同期テスト ChrIdx:%d", m->testChr);
      else ActStepValue<tl_int32>(r, m->testChr, -1, 99999999, 1);
      break;
    case kDbgTestFlag:
      if (r.kind == 2) r.text->format(u"同期テスト ホストステート:%d", static_cast<tl_int32>(m->testFlag));
      else ActStepValue<tl_int8>(r, m->testFlag, 0, 10, 1);
      break;
    // Steps by 0.1 between -1 and 30. This changes the interval alone; the countdown already
    // running is the separate line below.
    case kDbgInterval:
      if (r.kind == 2) r.text->format(u"ネット同期繰り返し時間:%.1f", static_cast<tl_float64>(m->syncInterval));
      else ActStepValue<tl_float32>(r, m->syncInterval, -1.0f, 30.0f, 0.1f);
      break;
    case kDbgTimeToSync:
      if (r.kind == 2) r.text->format(u"次のネット同期残り時間:%.1f", static_cast<tl_float64>(m->timeToSync));
      else ActStepValue<tl_float32>(r, m->timeToSync, -1.0f, 30.0f, 0.1f);
      break;
    case kDbgSendingOff:
      if (r.kind == 2) r.text->format(u"ネット送信無効か:%s", ActOnOff(m->sendingOff));
      else if (ActIsDecide(r) || ActStep(r)) m->sendingOff = !m->sendingOff;
      break;
    // Sends at once from the sync test's fields, outside the receive step. The argument order is
    // block, flag value, record: with block 2, flag 1 and record 7 the call is SendHostPacket(2,
    // 1, 7). A step does nothing here, so scrolling through values cannot send a packet.
    case kDbgSendHost:
      if (r.kind == 2) r.text->format(u"Send Host State(push enter)");
      else if (ActIsDecide(r)) m->SendHostPacket(m->testBlock, m->testFlag, m->testRecord);
      break;
    case kDbgTimers:
      // The whole list is one label with several rows. Each timer is formatted into its own
      // string, starting with a line break, and appended in list order; without timers the heading
      // stands alone.
      if (r.kind == 2) {
        r.text->format(u"タイマー一覧|Timer list");
        for (const HostTimer* t = m->timers_; t; t = t->next) {
          DbgMenuString one;
          one.format(u"\nWldID:%d MyListIdx:%d HostState:%d KickRemainTime:%.1f", static_cast<tl_int32>(t->block),
                     static_cast<tl_int32>(t->record), static_cast<tl_int32>(t->flagValue),
                     static_cast<tl_float64>(t->remaining));
          r.text->append(one.c_str());
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

// Serves the lines of a block's page. The callback gets the block as its owner, so the manager
// comes from the singleton; the items that need it check it for null, while the others work on the
// block alone.
tl_int32 WorldObjActManImpl::DebugBlockLine(WorldBlockObjAct* b, DbgMenuCbRecord& r, tl_int32 line) {
  WorldObjActManImpl* m = instance_;
  if (!b) return 0;
  const tl_int32 slot = b->GetSlot();
  switch (line) {
    case kDbgDrawAll:
    case kDbgDrawAll + 1:
    case kDbgDrawAll + 2:
    case kDbgDrawAll + 3: {
      static const tl_uint8 kBits[4] = {ObjActInfo::kDrawLineToObj, ObjActInfo::kDrawLineToChr, ObjActInfo::kDrawInfo,
                                        ObjActInfo::kDrawActionPoint};
      const tl_int32 k = line - kDbgDrawAll;
      const char16_t* on = ActOnOff(b->debugDrawAll & kBits[k]);
      if (r.kind != 2) {
        // Flips the block-wide bit and leaves each record's own debugFlags as they are, so
        // switching it off again does not lose what was chosen per record.
        if (ActIsDecide(r) || ActStep(r)) b->debugDrawAll ^= kBits[k];
      } else if (k == 0) {
        r.text->format(u"ObjAct全描画|All Draw Line to Obj Tgt  : %s", on);
      } else if (k == 1) {
        r.text->format(u"予約キャラ全描画|All Draw Line to Reserved Chr  : %s", on);
      } else if (k == 2) {
        r.text->format(u"ObjAct情報 全描画|All Draw Obj Info : %s", on);
      } else {
        r.text->format(u"アクションポイント全描画|All Draw Action Point : %s", on);
      }
      break;
    }
    case kDbgObserveAll:
      if (r.kind == 2) {
        r.text->format(u"全ObjActを->監視|Set Observe State All[push enter]");
      } else if (ActIsDecide(r)) {
        // Works on the records directly rather than through ResetFinishedObjActByEvent, and skips
        // those already in Ob.
        for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
          if (b->GetRecord(i)->TriggerState != kObjActOb) b->GetRecord(i)->ResetFinished();
        }
      }
      break;
    // Both buttons share the choice of the target and differ in the final call. The request for
    // text is answered first and leaves the case, so everything after it runs on input alone.
    case kDbgNearStop:
    case kDbgNearReset: {
      if (r.kind == 2) {
        if (line == kDbgNearStop) {
          r.text->format(u"近くのObjActを監視->停止|Near ObjAct InValidate Trigger State by Event[push enter]");
        } else {
          r.text->format(u"近くのObjActを停止->監視|Near ObjAct InValidate Trigger State by Event[push enter]");
        }
        break;
      }
      if (!ActIsDecide(r) || !m) break;
      ObjActLinks& links = GetObjActLinks();
      Vec4 p;
      FieldInsBase* chr = links.GetFocusChr();
      // Without a focus character, or when its position cannot be had, there is no point to
      // measure from and the press is dropped.
      if (!chr || !links.GetChrPosition(chr, &p)) break;
      ObjActInfo* near = ActNearestAny(*b, p);
      if (!near) break;
      // The event functions take a selector and no index, so the record is described by its
      // object, parameter and relIdx. With all three set nothing is left at -1, which would match
      // any value and widen the selection to other actions of the same object.
      ObjActSelector sel;
      sel.objHandle = near->ObjHandle;
      sel.prmId = near->PrmId;
      sel.relIdx = near->relIdx;
      if (line == kDbgNearStop) {
        m->StopObjActByEvent(slot, sel);
      } else {
        // The final true also clears the stopped-by-event mark, so this button undoes what the
        // stop button set.
        m->ResetFinishedObjActByEvent(slot, sel, true);
      }
      break;
    }
    case kDbgReplicate:
      if (r.kind == 2) r.text->format(u"RepolicateObjActInfo by event flg[push enter]");
      else if (ActIsDecide(r) && m) m->ReplicateFromFlags(slot);
      break;
    case kDbgNetTitle:
      if (r.kind == 2) r.text->format(u"===== Network Test =====");
      break;
    // This field and the ones down to the MyIdx line belong to the block, so each block page keeps
    // its own test values.
    case kDbgNetRecord:
      if (r.kind == 2) r.text->format(u"Target ObjActIdx Network State : %d", static_cast<tl_int32>(b->testNetRecord));
      else ActStepValue<tl_uint32>(r, b->testNetRecord, 0u, 0xFFFFFFFFu, 1u);
      break;
    case kDbgNetOperate:
      if (r.kind == 2) r.text->format(u"オペレートテストする|Test Net Operate : %s", ActOnOff(b->testNetOperate));
      else if (ActIsDecide(r) || ActStep(r)) b->testNetOperate = !b->testNetOperate;
      break;
    case kDbgNetState:
      if (r.kind == 2) r.text->format(u"Test Net State : %s", ActOnOff(b->testNetState));
      else if (ActIsDecide(r) || ActStep(r)) b->testNetState = !b->testNetState;
      break;
    case kDbgNetReceived:
      if (r.kind == 2) r.text->format(u"Receive Trigger State : %d", b->testReceivedTrigger);
      else ActStepValue<tl_int32>(r, b->testReceivedTrigger, 0, 4, 1);
      break;
    case kDbgNetChr:
      if (r.kind == 2) r.text->format(u"オペレートテスト ChrIdx|ChrIdx for operate test : %d", b->testOperateChr);
      else ActStepValue<tl_int32>(r, b->testOperateChr, 0, 99999999, 1);
      break;
    case kDbgNetMyIdx:
      if (r.kind == 2) r.text->format(u"オペレートテスト MyIdx|MyIdx for operate test : %d", b->testOperateRecord);
      else ActStepValue<tl_int32>(r, b->testOperateRecord, 0, 99999999, 1);
      break;
    // This line and the prompt line show values and take no input.
    case kDbgButton:
      if (r.kind == 2) r.text->format(u"ButtonPressed:%d", static_cast<tl_int32>(b->buttonPressed));
      break;
    case kDbgPrompt:
      if (r.kind == 2) r.text->format(u"Menu Msg ID:%d", b->promptTextId);
      break;
    default:
      break;
  }
  return 0;
}

// A single value for all record pages: it can be set on one record's page and applied from
// another's. It starts at -1 and is stepped between -1 and 999999.
tl_int32 WorldObjActManImpl::debugParamId = -1;

// Serves the title of a record's page and the lines below it. The owner is the record itself, so
// the page must be gone before the block's record array is freed.
tl_int32 WorldObjActManImpl::DebugRecordLine(ObjActInfo* a, DbgMenuCbRecord& r, tl_int32 line) {
  if (!a) return 0;
  // A nonzero state kind means the state is an ObjActFlagState, which makes the cast valid. Kind 0
  // and a record without a state give null, and the event flag line then does nothing. A new state
  // kind without an event flag would break this test.
  ObjActFlagState* flags = a->state && a->state->GetKind() != 0 ? static_cast<ObjActFlagState*>(a->state) : nullptr;
  switch (line) {
    case kDbgRecDraw:
    case kDbgRecDraw + 1:
    case kDbgRecDraw + 2:
    case kDbgRecDraw + 3: {
      // Here kDrawInfo comes second and kDrawLineToChr third; the texts below follow this order,
      // not that of the block page.
      static const tl_uint8 kBits[4] = {ObjActInfo::kDrawLineToObj, ObjActInfo::kDrawInfo, ObjActInfo::kDrawLineToChr,
                                        ObjActInfo::kDrawActionPoint};
      const tl_int32 k = line - kDbgRecDraw;
      const char16_t* on = ActOnOff(a->debugFlags & kBits[k]);
      if (r.kind != 2) {
        if (ActIsDecide(r) || ActStep(r)) a->debugFlags ^= kBits[k];
      } else if (k == 0) {
        r.text->format(u"対象Objへのライン描画:%s", on);
      } else if (k == 1) {
        r.text->format(u"対象Obj上に情報描画:%s", on);
      } else if (k == 2) {
        r.text->format(u"予約キャラへのライン描画:%s", on);
      } else {
        r.text->format(u"アクションポイントの描画:%s", on);
      }
      break;
    }
    case kDbgRecTitle: {
      if (r.kind == 2) {
        r.text->format(u" [Idx:%d]KickID[%d] EraseTime[%.1f/%.1f] RevCacelTime:%.1f[revChr:%x]", a->MyListIdx,
                       a->KickEventID, static_cast<tl_float64>(a->timeInState), static_cast<tl_float64>(a->eraseLimit),
                       static_cast<tl_float64>(a->reserveCountdown), static_cast<tl_uint32>(a->reservingChr));
        break;
      }
      // The item's hooks arrive while it is the selected entry: the record draws; a confirm
      // moves the focus character onto the stand point, keeping its orientation.
      a->debugFlags |= ObjActInfo::kDrawOn;
      if (!ActIsDecide(r)) break;
      ObjIns* obj = a->GetObject();
      ObjActLinks& links = GetObjActLinks();
      FieldInsBase* focus = links.GetFocusChr();
      if (!obj || !focus) break;
      Vec4 stand;
      GetObjActDmyPoly(*obj, a->state ? a->state->GetStandDmyPolyId() : -1, &stand, nullptr);
      // A stand point exactly at the origin is treated as no position, so the focus character is
      // not moved there.
      if (stand.x == 0.0f && stand.y == 0.0f && stand.z == 0.0f) break;
      links.WarpChr(focus, stand);
      break;
    }
    case kDbgRecRun:
      if (r.kind == 2) r.text->format(u"Force Change Tri State to Run[push enter]");
      else if (ActIsDecide(r)) a->SetTriggerState(kObjActRun);
      break;
    case kDbgRecReq:
      if (r.kind == 2) r.text->format(u"Change Tri State to Req[push enter]");
      else if (ActIsDecide(r)) a->Request();
      break;
    // Editing this number changes no record; the next item applies it.
    case kDbgRecParamId:
      if (r.kind == 2) r.text->format(u"CharacterId: %d", debugParamId);
      else ActStepValue<tl_int32>(r, debugParamId, -1, 999999, 1);
      break;
    case kDbgRecChangeParam: {
      if (r.kind == 2) {
        r.text->format(u"Change ObjAct Param ID[push enter]");
        break;
      }
      if (!ActIsDecide(r)) break;
      ParamRowRef ref;
      GetObjActParamRow(ref, debugParamId);
      // An id without a row leaves the record and its links as they were, so PrmId and row never
      // part.
      if (!ref.row) break;
      a->PrmId = debugParamId;
      a->row = ref.row;
      // The linked records get the same id and row, so that the group goes on working with one
      // parameter. PrmId and row are set as a pair throughout, since selectors compare the id
      // while the record reads its values from the row.
      for (ObjActLink* l = a->links; l; l = l->next) {
        if (l->record) l->record->PrmId = debugParamId, l->record->row = ref.row;
      }
      break;
    }
    // Stepping writes the field itself within 0 to 4 and does not go through SetTriggerState,
    // unlike the force Run item. The final text covers a value that is none of the five states.
    case kDbgRecTrigger:
      if (r.kind == 2) r.text->format(u"TriggerState:%d(%s)", a->TriggerState, a->TriggerState == kObjActOb ? u"監視"
                                      : a->TriggerState == kObjActReq ? u"要請" : a->TriggerState == kObjActChr ? u"予約"
                                      : a->TriggerState == kObjActRun ? u"実行" : a->TriggerState == kObjActEnd ? u"停止"
                                      : u"不明(ありえない)");
      else ActStepValue<tl_int32>(r, a->TriggerState, 0, 4, 1);
      break;
    case kDbgRecKickId:
      if (r.kind == 2) r.text->format(u"KickEventID:%d", a->KickEventID);
      else ActStepValue<tl_int32>(r, a->KickEventID, -1, 99999999, 1);
      break;
    // Changes the limit of this one record in steps of 0.1; the time already spent in the state is
    // kept.
    case kDbgRecEraseLimit:
      if (r.kind == 2) r.text->format(u"EraseTime:%.1f", static_cast<tl_float64>(a->eraseLimit));
      else ActStepValue<tl_float32>(r, a->eraseLimit, 0.0f, 100.0f, 0.1f);
      break;
    case kDbgRecPassFlag:
      if (r.kind == 2) r.text->format(u"特殊条件パス用イベントフラグ:%d", a->RowS32(ObjActInfo::kRowPassFlag));
      break;
    case kDbgRecFlag:
      // Nothing is written or toggled for a record whose state has no event flag.
      if (!flags) break;
      if (r.kind == 2) r.text->format(u"EventFlg:%d=>%d", flags->GetEventFlagId(), flags->IsEventFlagOff() ? 1 : 0);
      else if (ActIsDecide(r)) flags->ToggleEventFlag();
      break;
    case kDbgRecRecorded: {
      // recordedFlagValue exists in the door state alone, so the cast needs kind 1 exactly; the
      // nonzero test used for the event flag would let loops through.
      ObjActDoorState* door = a->state && a->state->GetKind() == 1 ? static_cast<ObjActDoorState*>(a->state) : nullptr;
      if (!door) break;
      if (r.kind == 2) r.text->format(u"RecordedFlgVal:%d", door->recordedFlagValue);
      else ActStepValue<tl_int32>(r, door->recordedFlagValue, 0, 1, 1);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Serves the lines of the request controller's page. The controller keeps a block slot and a list
// of record indices, not record pointers, so the items here look the records up through the
// manager.
tl_int32 ObjActCtrl::DebugLine(ObjActCtrl* c, DbgMenuCbRecord& r, tl_int32 line) {
  if (!c) return 0;
  switch (line) {
    case kDbgCurTime:
      if (r.kind == 2) r.text->format(u"curUpdateTime:%.1f", static_cast<tl_float64>(c->curUpdateTime));
      break;
    case kDbgTime:
      if (r.kind == 2) r.text->format(u"UpdateTime:%.1f", static_cast<tl_float64>(c->updateTime));
      else ActStepValue<tl_float32>(r, c->updateTime, 0.0f, 100.0f, 0.1f);
      break;
    case kDbgReserve: {
      if (r.kind == 2) {
        r.text->format(u"Test ChrReserve[push enter]");
        break;
      }
      WorldObjActManImpl* m = WorldObjActManImpl::GetInstance();
      FieldInsBase* chr = GetObjActLinks().GetWorldChrByIndex(0);
      // Reserves the first listed request for the world's character 0, which need not be the focus
      // character. The count is tested before list_[0] is read, so an empty list makes the press
      // do nothing.
      if (ActIsDecide(r) && m && chr && c->count_ > 0) m->ReserveObjAct(c->blockSlot_, c->list_[0], chr->GetHandle());
      break;
    }
    case kDbgList: {
      if (r.kind != 2) break;
      WorldObjActManImpl* m = WorldObjActManImpl::GetInstance();
      if (c->count_ == 0) {
        r.text->format(u"No Request");
        break;
      }
      r.text->format(u"Request List\n");
      for (tl_int32 i = 0; i < c->count_; ++i) {
        // An index that no longer gives a record is left out of the list. Without a manager this
        // holds for every entry, and the heading remains alone.
        const ObjActInfo* a = m ? m->GetObjActInfo(c->blockSlot_, c->list_[i]) : nullptr;
        if (!a) continue;
        DbgMenuString one;
        one.format(u" [Idx:%d]KickID[%d] EraseTime[%.1f/%.1f] RevCacelTime:%.1f[revChr:%x]\n", a->MyListIdx,
                   a->KickEventID, static_cast<tl_float64>(a->timeInState), static_cast<tl_float64>(a->eraseLimit),
                   static_cast<tl_float64>(a->reserveCountdown), static_cast<tl_uint32>(a->reservingChr));
        r.text->append(one.c_str());
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// A second call while the page exists does nothing, as does a null parent, so repeated calls
// cannot add the page twice. The loop relies on the line ids from kDbgCurTime to kDbgList being
// consecutive.
void ObjActCtrl::BuildDebugPage(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"ObjActCtrl"));
  if (!debugNode_) return;
  for (tl_int32 line = kDbgCurTime; line <= kDbgList; ++line) ActLine(debugNode_, this, &DebugLine, line);
}

// The member is cleared before the entry is deleted, so it never points at a deleted node and a
// later BuildDebugPage can make the page again.
void ObjActCtrl::RemoveDebugPage() {
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

// Builds the manager's own lines, ids 0 to 9 in enum order; an id added between kDbgTestNetSync
// and kDbgTimers appears on the page by itself. The block pages are built separately and need this
// page to exist first.
void WorldObjActManImpl::BuildDebugPage(DbgMenuItemNode* root) {
  if (debugNode_ || !root) return;
  debugNode_ = DbgMenuAddOwned(root, new DbgMenuStaticLabelNode(u"WorldObjActMan"));
  if (!debugNode_) return;
  for (tl_int32 line = kDbgTestNetSync; line <= kDbgTimers; ++line) ActLine(debugNode_, this, &DebugLine, line);
}

void WorldObjActManImpl::RemoveDebugPage() {
  // The block pages go first, while their nodes still exist: they hang below the manager's page,
  // and this also clears the node pointers kept in the blocks and areas.
  for (tl_int32 i = 0; i < blockCount_; ++i) RemoveBlockDebugPage(blocks_[i]);
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

// Needs the manager's page and the block's info, and does nothing when the block already has a
// page. The records must be built beforehand, because one page is made for each record present now
// and holds that record's address.
void WorldObjActManImpl::BuildBlockDebugPage(WorldBlockObjAct& b) {
  if (!debugNode_ || b.debugNode || !b.GetInfo()) return;
  WorldBlockInfo* info = b.GetInfo();
  WorldAreaObjAct* area = b.GetArea();
  DbgMenuItemNode* parent = debugNode_;
  if (area) {
    // The first block of an area makes the area's page and later blocks find it there. If it
    // cannot be made, the block page hangs directly under the manager's page instead.
    if (!area->debugNode) area->debugNode = AddDbgMenuLabelNodeF(debugNode_, u"WorldAreaObjAct AreaNo:%d", info->GetAreaNo());
    if (area->debugNode) parent = area->debugNode;
  }
  b.debugNode = AddDbgMenuLabelNodeF(parent, u"WorldBlockObjAct[m%02d_%02d]", info->GetAreaNo(),
                                     info->GetAreaBlockIndex());
  if (!b.debugNode) return;
  for (tl_int32 line = kDbgDrawAll; line <= kDbgDrawAllLast; ++line) ActLine(b.debugNode, &b, &DebugBlockLine, line);
  for (tl_int32 line = kDbgObserveAll; line <= kDbgPrompt; ++line) ActLine(b.debugNode, &b, &DebugBlockLine, line);
  for (tl_int32 i = 0; i < b.GetRecordCount(); ++i) {
    ObjActInfo* a = b.GetRecord(i);
    // The title line doubles as the record's page: the node returned here is the parent of the
    // lines that follow.
    DbgMenuItemNode* page = ActLine(b.debugNode, a, &DebugRecordLine, kDbgRecTitle);
    // The ids are ordered so that each state kind shows a longer or shorter run: without a state
    // or with kind 0 the lines end at 208 (pass flag), a door goes on to 210 (recorded value), and
    // any other kind stops at 209 (event flag). A line for all records therefore belongs before
    // kDbgRecPassFlag.
    const tl_int32 last = !a->state || a->state->GetKind() == 0 ? kDbgRecPassFlag
                          : a->state->GetKind() == 1       ? kDbgRecRecorded
                                                           : kDbgRecFlag;
    for (tl_int32 line = kDbgRecDraw; line <= kDbgRecDrawLast; ++line) ActLine(page, a, &DebugRecordLine, line);
    for (tl_int32 line = kDbgRecRun; line <= last; ++line) ActLine(page, a, &DebugRecordLine, line);
  }
}

// Must run while the block's records are still alive, since the record lines hold their addresses.
// A block without a page returns early and leaves the area's page alone.
void WorldObjActManImpl::RemoveBlockDebugPage(WorldBlockObjAct& b) {
  if (!b.debugNode) return;
  DbgMenuItem* node = b.debugNode;
  b.debugNode = nullptr;
  DbgMenuDeleteEntry(node);
  WorldAreaObjAct* area = b.GetArea();
  // The child count is read after the block page is deleted. If two blocks of an area had pages,
  // removing the first leaves a count of 1 and the area page stays; removing the second brings it
  // to 0 and the area page goes too.
  if (!area || !area->debugNode || area->debugNode->GetChildCount() != 0) return;
  node = area->debugNode;
  area->debugNode = nullptr;
  DbgMenuDeleteEntry(node);
}

}  // namespace NS_ZARN
