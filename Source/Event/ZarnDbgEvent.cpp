/*
 * Builds the tree of event rows in the debug menu and answers the labels and input of the flag,
 * capture and action-button rows. The constructor hangs the pages under one root node and gives
 * its callback rows a pointer to the single object plus an integer that tells similar rows apart.
 * On a draw or a button press the menu calls a small function or lambda, many of which forward to
 * a member. These members keep no copy of the game's state: they look up the flag store or the
 * action manager on each call and cope with its absence. The destructor deletes the root, because
 * the rows must not outlive the object they point to.
 */
#include "Source/Event/ZarnDbgEvent.h"

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

namespace {

// Set by Create alone and cleared by Destroy before the object is deleted, so code that runs
// during the deletion and asks GetInstance gets null, not a half-destroyed object.
ZarnDbgEvent* g_dbgEvent = nullptr;

void FlagRowUpdate(ZarnDbgEvent* owner, const DbgMenuInput& input, tl_int32 row) { owner->FlagRowInput(row, input); }
void FlagRowDraw(ZarnDbgEvent* owner, DbgMenuDraw& draw, tl_int32 row) {
  draw.PrintLine(owner->FlagRowLabel(row).c_str());
}
void BitWidthUpdate(ZarnDbgEvent* owner, const DbgMenuInput& input, tl_int32) { owner->BitWidthInput(input); }
void BitWidthDraw(ZarnDbgEvent* owner, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(owner->BitWidthLabel().c_str()); }
void CaptureUpdate(ZarnDbgEvent* owner, const DbgMenuInput& input, tl_int32) { owner->CaptureInput(input); }
void CaptureDraw(ZarnDbgEvent*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"capNpcFlag [□+○]"); }
// The parameter packs list * 100 + row, so 205 means row 5 of list 2. This holds while kListRows
// stays at 100 or less.
void CandidateDraw(ZarnDbgEvent* owner, DbgMenuDraw& draw, tl_int32 param) {
  draw.PrintLine(owner->CandidateRowLabel(param / 100, param % 100).c_str());
}
void ActManStateDraw(ZarnDbgEvent* owner, DbgMenuDraw& draw, tl_int32 row) {
  draw.PrintLine(owner->ActManStateLabel(row).c_str());
}

// Any number other than 0 and 1 gives the new offers; the head may be null for an empty list,
// which the caller's walk accepts.
const ActionCandidate* DbgActListHead(const ZarnEventActManImp& man, tl_int32 list) {
  return list == 0 ? man.GetActiveHead() : list == 1 ? man.GetHeldHead() : man.GetNewHead();
}

// Writes the lowest byte first whatever the machine's own byte order, so 2 becomes 02 00 00 00.
void DbgStoreLE32(tl_uint8* at, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<tl_uint8>(v >> (8 * i));
}

}  // namespace

ZarnDbgEvent* ZarnDbgEvent::Create(DbgMenuItemNode* parent) {
  // One return serves two cases: the existing object when there is one, and null when the play
  // state or the parent is missing.
  if (g_dbgEvent || !EventPlayState::GetInstance() || !parent) return g_dbgEvent;
  // Allocated from the default heap with the type's own alignment; Destroy must release it with
  // the matching TLDelete.
  g_dbgEvent = new (alignof(ZarnDbgEvent), TLGetDefaultHeap()) ZarnDbgEvent(parent);
  return g_dbgEvent;
}

void ZarnDbgEvent::Destroy() {
  ZarnDbgEvent* dbg = g_dbgEvent;
  g_dbgEvent = nullptr;
  if (dbg) TLDelete(dbg);
}

ZarnDbgEvent* ZarnDbgEvent::GetInstance() { return g_dbgEvent; }

ZarnDbgEvent::ZarnDbgEvent(DbgMenuItemNode* parent) {
  root_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"EVENT"));
  // Without a root the object still exists but has no rows, its node getters answer null and the
  // destructor has nothing to delete.
  if (!root_) return;
  DbgMenuAddOwned(root_, NewDbgMenuTweaker_Bool<3>(u"EventDisp : %s", &eventDisplay, 1));
  // The new node goes straight into the builder. Each builder returns at once on null, so a node
  // that could not be added costs only its own page.
  BuildFlagRows(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"NewEventFlag")));
  BuildDrawPages(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"Draw")));
  BuildControlRows(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"Control")));
  BuildInformation(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"Information")));
  bosses_ = DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"EventBoss"));
  bodies_ = DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"EventBody"));
  BuildPadRows(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"EventPad")));
  eventMaker_ = DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"EventMakerEx"));
  BuildTendencyRows(DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"Tendency")));
  if (DbgMenuItemNode* act = DbgMenuAddOwned(root_, new DbgMenuStaticLabelNode(u"EVENT ACT MAN"))) {
    // The order must match DbgActListHead: 0 active, 1 held, 2 new.
    static const char16_t* const kLists[3] = {u"ENABLE", u"DISABLE", u"NEW"};
    for (tl_int32 list = 0; list < 3; ++list) {
      DbgMenuItemNode* node = DbgMenuAddOwned(act, new DbgMenuStaticLabelNode(kLists[list]));
      for (tl_int32 row = 0; node && row < kListRows; ++row) {
        DbgMenuAddOwned(node, new DbgMenuEzCbItem<ZarnDbgEvent>(this, nullptr, &CandidateDraw, list * 100 + row));
      }
    }
    if (DbgMenuItemNode* other = DbgMenuAddOwned(act, new DbgMenuStaticLabelNode(u"other"))) {
      // Four rows, one for each case of ActManStateLabel; a fifth would draw an empty line.
      for (tl_int32 row = 0; row < 4; ++row) {
        DbgMenuAddOwned(other, new DbgMenuEzCbItem<ZarnDbgEvent>(this, nullptr, &ActManStateDraw, row));
      }
    }
  }
}

void ZarnDbgEvent::BuildFlagRows(DbgMenuItemNode* flags) {
  if (!flags) return;
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(
                             this, [](ZarnDbgEvent* o, const DbgMenuInput& in, tl_int32) { o->FlagIdInput(in); },
                             [](ZarnDbgEvent* o, DbgMenuDraw& d, tl_int32) { d.PrintLine(o->FlagIdLabel().c_str()); }, 0));
  for (tl_int32 row = 0; row < kFlagRows; ++row) {
    DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(this, &FlagRowUpdate, &FlagRowDraw, row));
  }
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(this, &BitWidthUpdate, &BitWidthDraw, 0));
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(
                             this, [](ZarnDbgEvent* o, const DbgMenuInput& in, tl_int32) { o->SetValueInput(in); },
                             [](ZarnDbgEvent* o, DbgMenuDraw& d, tl_int32) { d.PrintLine(o->SetValueLabel().c_str()); }, 0));
  // The bank chosen at world entry, and the reset of the own-world bank.
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(this, nullptr, [](ZarnDbgEvent*, DbgMenuDraw& d, tl_int32) {
    const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
    // Bank 1 reads as enabled; another bank, or no store at all, reads as disabled.
    d.PrintLine(store && store->GetSelectedBank() == 1 ? u"NetMode:有効" : u"NetMode:無効");
  }, 0));
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(
                             this,
                             [](ZarnDbgEvent*, const DbgMenuInput& in, tl_int32) {
                               ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
                               if (store && (in.flags & DbgMenuInput::kDecide)) store->ClearOwnWorldBank();
                             },
                             [](ZarnDbgEvent*, DbgMenuDraw& d, tl_int32) { d.PrintLine(u"FlagReset"); }, 0));
  DbgMenuAddOwned(flags, new DbgMenuEzCbItem<ZarnDbgEvent>(this, &CaptureUpdate, &CaptureDraw, 0));
}

ZarnDbgEvent::~ZarnDbgEvent() {
  if (!root_) return;
  // The other node pointers and the shape map point into the tree under the root. They are dropped
  // before the tree is deleted, so nothing here can reach a deleted node or delete a shape node a
  // second time.
  DbgMenuItem* entry = root_;
  root_ = nullptr;
  bodies_ = nullptr;
  bosses_ = nullptr;
  regionDraw_ = nullptr;
  distanceDraw_ = nullptr;
  eventMaker_ = nullptr;
  shapeNodes_.clear();
  DbgMenuDeleteEntry(entry);
}

std::u16string ZarnDbgEvent::FlagRowLabel(tl_int32 row) const {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  const tl_int32 id = (store ? store->debugBaseFlagId : 0) + row;
  const char16_t* value = u"none";
  // An id without a slot shows "none", which keeps it apart from a flag that exists and is 0. With
  // base 1060, row 3 shows flag 1063.
  if (store && store->GetFlagSlot(id, true)) value = store->GetEventFlag(id, true) ? u"1" : u"0";
  tl_wchar text[64];
  TLFormatW(text, 63, u"Flag[%4d] : %ls", id, value);
  return text;
}

void ZarnDbgEvent::FlagRowInput(tl_int32 row, const DbgMenuInput& input) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store || !(input.flags & DbgMenuInput::kDecide)) return;
  const tl_int32 id = store->debugBaseFlagId + row;
  // Ids the store has no slot for are left alone, so the press does nothing on a row that shows
  // "none".
  if (!store->GetFlagSlot(id, true)) return;
  store->SetEventFlag(id, true, !store->GetEventFlag(id, true));
}

std::u16string ZarnDbgEvent::BitWidthLabel() const {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  tl_wchar text[32];
  TLFormatW(text, 31, u"UseBitNum:【%d】", store ? static_cast<tl_int32>(store->debugBitWidth) : 0);
  return text;
}

void ZarnDbgEvent::BitWidthInput(const DbgMenuInput& input) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store) return;
  // Reset wins over the other buttons of the same input. Otherwise the limits are tested before
  // each step, which keeps the width between 0 and kMaxBitWidth.
  if (input.flags & DbgMenuInput::kReset) {
    store->debugBitWidth = kDefaultBitWidth;
    return;
  }
  if ((input.flags & DbgMenuInput::kIncrease) && store->debugBitWidth < kMaxBitWidth) ++store->debugBitWidth;
  if ((input.flags & DbgMenuInput::kDecrease) && store->debugBitWidth > 0) --store->debugBitWidth;
}

void ZarnDbgEvent::CaptureInput(const DbgMenuInput& input) {
  if (input.IsHeldDecide()) CaptureVisitFlags();  // both buttons of the capture row
}

std::u16string ZarnDbgEvent::CapturePath(tl_int32 mapId) {
  // Unsigned, so the shift brings in zeros even for a negative id. 0x0A010000 gives area 10 and
  // block 1, hence "ev101000.nfd"; the low 16 bits play no part.
  const tl_uint32 id = static_cast<tl_uint32>(mapId);
  tl_wchar text[64];
  TLFormatW(text, 63, u"cap_event:/ev%02d%01d%03d.nfd", static_cast<tl_int32>(id >> 24),
            static_cast<tl_int32>((id >> 16) & 0xFF), 0);
  return text;
}

bool ZarnDbgEvent::CaptureVisitFlags() {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  EventFlagLinks& links = EventFlagLinks::Get();
  tl_int32 mapId = -1;
  if (!store || !store->IsReady() || !links.GetLocalPlayerMapId(&mapId)) return false;
  // The first call, with null, only asks for the record's size; the second one below fills the
  // buffer made from it.
  const tl_uint32 recordSize = store->BuildVisitRecord(nullptr);
  std::vector<tl_uint8, TLKR::TLStdAllocator<tl_uint8>> bytes(8 + recordSize, 0,
                                                          TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap()));
  // The tag takes bytes 0 to 3 without a terminator, the version bytes 4 to 7, and the record
  // starts at byte 8. A record of 100 bytes thus makes a file of 108.
  std::memcpy(bytes.data(), "DFPN", 4);
  DbgStoreLE32(bytes.data() + 4, kCaptureVersion);
  // An empty record ends the capture before the file is touched.
  if (store->BuildVisitRecord(bytes.data() + 8) == 0) return false;
  return links.WriteCaptureFile(CapturePath(mapId).c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
}

std::u16string ZarnDbgEvent::CandidateRowLabel(tl_int32 list, tl_int32 row) const {
  tl_wchar text[96];
  const ZarnEventActManImp* man = ZarnEventActManImp::GetInstance();
  const ActionCandidate* c = man ? DbgActListHead(*man, list) : nullptr;
  // Walks the linked list from its head on each call; a list shorter than the row ends in null and
  // the row shows dashes.
  for (tl_int32 i = 0; c && i < row; ++i) c = c->next;
  if (!c) {
    TLFormatW(text, 95, u"%02d:---", row);
    return text;
  }
  // The filled diamond marks the offer the manager currently has chosen, the hollow one the
  // others.
  TLFormatW(text, 95, u"%02d:%ls%d %d %0.3f %d %d %d", row, c == man->GetCurrent() ? u"◆" : u"◇", c->flagId,
            c->messageId, static_cast<double>(c->holdTime), static_cast<tl_int32>(c->priority),
            static_cast<tl_int32>(c->holdType), (c->bits & ActionCandidate::kUsable) ? 1 : 0);
  return text;
}

std::u16string ZarnDbgEvent::ActManStateLabel(tl_int32 row) const {
  // Zeroed at the start, so a missing manager or an unknown row gives an empty line.
  tl_wchar text[96] = {};
  const ZarnEventActManImp* man = ZarnEventActManImp::GetInstance();
  if (!man) return text;
  switch (row) {
    case 0:
      TLFormatW(text, 95, u"Disp:%d Action:%d Change:%d Gray:%d", man->IsDisplay() ? 1 : 0, man->IsAction() ? 1 : 0,
                man->IsChange() ? 1 : 0, man->IsGray() ? 1 : 0);
      break;
    case 1:
      TLFormatW(text, 95, u"ExecAction:%d RequestExec:%d Change:%d", man->IsExecuted() ? 1 : 0,
                man->IsPressA() ? 1 : 0, man->IsChangeRequested() ? 1 : 0);
      break;
    case 2:
    case 3: {
      // Rows 2 and 3 show talk slots 0 and 1.
      const ZarnEventActManImp::TalkSlot& slot = man->GetTalkSlot(row - 2);
      TLFormatW(text, 95, u"No%d TalkId:%d HelpId:%d IsValid:%d", row - 2, slot.talkId, slot.helpId,
                slot.valid ? 1 : 0);
      break;
    }
    default: break;
  }
  return text;
}

}  // namespace NS_ZARN
