/*
 * Builds the records of the layout's object actions block by block and runs them. Update offers
 * the focus character's block a prompt, executes the confirmed record and then advances that
 * block's records. Prompts, selectors, network messages and flag replays end in ExecuteObjAct,
 * after FillRequest has worked out the animations and placement; the record's Kick, Change and
 * SendNet marks, set just before, tell it which side effects apply. Requests and reservations
 * merely change a record's state, and ObjActCtrl collects the indices of those waiting. The hooks
 * at the end tie loading and unloading to the block's life.
 */
#include "Source/Field/WorldObjActMan.h"

#include "Source/Draw/EzDraw.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Scalar.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

WorldObjActManImpl* WorldObjActManImpl::instance_ = nullptr;

namespace {

// The event data as Load reads it: the kick event at 0, the part index at 4, the parameter id (16
// bits) at 8, the kind byte at 10 and the event flag id at 12.
constexpr tl_uint32 kActEntryDataSize = 16;
constexpr tl_int32 kActCopiedFlagFrom = 61010610;
constexpr tl_int32 kActCopiedFlagTo = 11010610;
// Room in front of the records for their count. It is 16 bytes, not 4, so that the records behind
// it keep the 16-byte alignment of the allocation.
constexpr tl_uint32 kActArrayHeader = 16;
constexpr tl_float32 kActPi = 3.14159265358979f;
constexpr tl_float32 kActTwoPi = 6.28318530717959f;

tl_int16 ActReadS16(const MsbView& layout, tl_uint32 at) {
  tl_int16 v;
  // Copied by bytes, so the offset need not be aligned for a 16-bit read.
  std::memcpy(&v, layout.GetImage() + at, sizeof v);
  return v;
}

// Load sizes the array with this in its first pass and fills it with this in the second, so both
// must use the same answer or the records would run past the array.
tl_int32 ActRecordsOfKind(tl_int32 kind) { return kind == 1 ? 4 : kind == 3 ? 2 : 1; }

// The parameter id of an object model name: its 2nd to 5th characters as decimal digits;
// 10000 without an object model or with a name too short for four digits.
tl_int32 ActParamIdFromModel(const MsbView& layout, MsbEntry part) {
  const tl_int32 modelIndex = static_cast<tl_int32>(layout.GetEntryField(part, 0x0C));
  const MsbEntry model = layout.GetEntry(kMsbModels, modelIndex);
  if (!model || layout.GetEntryType(kMsbModels, model) != 1) return 10000;
  const char* name = layout.GetEntryName(model);
  if (std::strlen(name) < 5) return 10000;
  // For example "o0512" gives 512, and "o512", being four characters long, has already given
  // 10000.
  return 1000 * (name[1] - '0') + 100 * (name[2] - '0') + 10 * (name[3] - '0') + (name[4] - '0');
}

// Takes off the nearest whole number of turns, rounding halves away from zero, which leaves an
// angle between -pi and pi. For 4.0 the quotient is 0.64, n is 1 and the result is about -2.28;
// for -4.0 it is about 2.28.
tl_float32 ActWrapPi(tl_float32 a) {
  const tl_float32 q = a / kActTwoPi;
  const tl_float32 n = static_cast<tl_float32>(q < 0.0f ? -static_cast<tl_int64>(-q + 0.5f) : static_cast<tl_int64>(q + 0.5f));
  return a - kActTwoPi * n;
}

}  // namespace

// ---- block parts

WorldBlockObjAct::~WorldBlockObjAct() { Unload(); }

// Rebuilds the block in two passes, one counting records and one filling them. False reports that
// something failed, yet what could be built stays and is usable.
bool WorldBlockObjAct::Load() {
  // Drops the records of an earlier load first, since the pointers to them are overwritten below.
  Unload();
  bool ok = true;
  marker_ = WorldFeatureAlloc(1, 1);
  if (!marker_) ok = false;
  const MsbView* layout = info_ ? info_->GetLayout() : nullptr;
  const tl_int32 slot = GetSlot();
  const tl_int32 entries = layout ? layout->GetEventCount(kMsbEventObjAct) : 0;
  tl_int32 n = 0;
  for (tl_int32 e = 0; e < entries; ++e) {
    // An event whose data does not resolve counts as kind 0 and still takes one record. Events of
    // kinds 0, 1 and 3 give 1 + 4 + 2 = 7 records.
    const tl_uint32 data = layout->ResolveEntryOffset(layout->GetEventByIndex(kMsbEventObjAct, e), 0x14, kActEntryDataSize);
    n += ActRecordsOfKind(data ? layout->GetImage()[data + 10] : 0);
  }
  if (n > 0) {
    array_ = WorldFeatureAlloc(kActArrayHeader + sizeof(ObjActInfo) * static_cast<tl_size>(n), 16);
    if (!array_) {
      ok = false;
    } else {
      std::memset(array_, 0, kActArrayHeader);
      std::memcpy(array_, &n, sizeof n);
      records_ = reinterpret_cast<ObjActInfo*>(static_cast<tl_uint8*>(array_) + kActArrayHeader);
      for (tl_int32 i = 0; i < n; ++i) new (&records_[i]) ObjActInfo();
      // Set after the constructors have run, because Unload destroys exactly this many records.
      count_ = n;
    }
  }
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  ObjActLinks& links = GetObjActLinks();
  tl_int32 index = 0;
  // Without an array records_ is null and the pass is skipped, so a failed allocation leaves the
  // block with no records.
  for (tl_int32 e = 0; e < entries && records_; ++e) {
    const MsbEntry event = layout->GetEventByIndex(kMsbEventObjAct, e);
    const tl_uint32 data = layout->ResolveEntryOffset(event, 0x14, kActEntryDataSize);
    const tl_int32 kind = data ? layout->GetImage()[data + 10] : 0;
    // The group's head is its first record. A kind 1 event that starts at index 3 fills records 3
    // to 6, with relIdx 0 to 3 and record 3 as head.
    const tl_int32 first = index;
    const tl_int32 group = ActRecordsOfKind(kind);
    for (tl_int32 r = 0; r < group; ++r, ++index) {
      ObjActInfo& rec = records_[index];
      rec.MsbName = layout->GetEntryName(event);
      if (data) {
        // a. The object of the named part.
        const tl_int32 partIndex = layout->ReadS32(data + 4);
        const MsbEntry part = layout->GetEntry(kMsbParts, partIndex);
        ObjIns* obj = nullptr;
        if (part && layout->GetEntryType(kMsbParts, part) == kMsbPartLinked && objects) {
          // The event counts through the whole part list, the object manager from the first linked
          // part: with that first part at 40, part 43 is object 3 of the block.
          obj = objects->GetObjIns(slot, partIndex - layout->GetPartFirstIndex(kMsbPartLinked));
        }
        // A record without its object gets no parameter, state or group place, but it keeps its
        // index so that the records after it do not shift.
        if (!obj) {
          rec.TraceLine("part is no object");
          ok = false;
        } else {
          rec.ObjHandle = obj->GetHandle();
          // b. The parameter row.
          tl_int32 prm = ActReadS16(*layout, data + 8);
          // An id of -1 in the event means that the object's model name supplies it.
          if (prm == -1) prm = ActParamIdFromModel(*layout, part);
          ParamRowRef ref;
          GetObjActParamRow(ref, prm);
          rec.PrmId = prm;
          rec.row = ref.row;
          // c. The state object and its flag.
          const tl_int32 flagId = layout->ReadS32(data + 12);
          rec.state = CreateObjActState(kind, &rec);
          if (rec.state) rec.state->SetEventFlagId(flagId);
          // While loading, a record with this flag id carries the flag's present value over to the
          // second id.
          if (flagId == kActCopiedFlagFrom && links.HasEventFlagStore()) {
            links.SetEventFlag(kActCopiedFlagTo, links.GetEventFlag(kActCopiedFlagFrom));
          }
          // d. Doors find their navigation nodes.
          if (rec.state && rec.state->HasNavMeshLink()) {
            const Mtx34& t = obj->GetPosRot();
            // The translation is the fourth column of the matrix.
            const Vec4 at = {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
            rec.navMapId = layout->GetMapId();
            tl_int32 found = links.FindNavNodesAtPosition(rec.navMapId, at, rec.navNodeIds, ObjActInfo::kMaxNavNodes);
            // The count is brought into 0 to kMaxNavNodes because FindByNavNode later reads that
            // many entries of navNodeIds.
            if (found < 0) found = 0;
            if (found > ObjActInfo::kMaxNavNodes) found = ObjActInfo::kMaxNavNodes;
            rec.navNodeCount = found;
            // The first node doubles as the record's main one; -1 stands for none.
            rec.navNodeId = found > 0 ? rec.navNodeIds[0] : -1;
          }
          // e. The place in the group and the block.
          rec.groupHead = &records_[first];
          rec.relIdx = r;
          rec.stateType = static_cast<tl_uint8>(kind);
          rec.MyListIdx = index;
          rec.WldIdx = slot;
          rec.navUpdatePending = 1;
        }
        // f. Whatever happened above.
        rec.KickEventID = layout->ReadS32(data);
        rec.eraseLimit = 5.0f;
      }
    }
  }
  // The door groups' links: the opening pair (kind 0) and the closing pair (kind 1).
  for (tl_int32 i = 0; i + 3 < count_; ++i) {
    ObjActInfo& head = records_[i];
    // Passes group heads of kind 1 alone. The loop bound has already made sure that three more
    // records follow, which the link loop below relies on.
    if (head.stateType != 1 || head.relIdx != 0 || head.groupHead != &head) continue;
    // Holds the address of the pointer to fill next, so links are appended in record order and the
    // first needs no special case.
    ObjActLink** tail = &head.links;
    for (tl_int32 k = 0; k < 4; ++k) {
      void* block = WorldFeatureAlloc(sizeof(ObjActLink), alignof(ObjActLink));
      if (!block) {
        ok = false;
        // Links made before a failed allocation stay, leaving the door with a shorter list.
        break;
      }
      ObjActLink* link = new (block) ObjActLink();
      link->record = &records_[i + k];
      // Records 0 and 1 of the door form the opening pair, 2 and 3 the closing pair.
      link->kind = k < 2 ? 0 : 1;
      *tail = link;
      tail = &link->next;
    }
    // Runs once the list is finished, so it sees the links of both pairs.
    head.EvaluateLinks();
  }
  // The block counts as loaded whatever failed; callers do not look at the report.
  loaded_ = 1;
  if (!ok) TLTrace("objact: block %d built its %d records with failures", slot, count_);
  return ok;
}

void WorldBlockObjAct::Unload() {
  // The records were constructed in place inside raw memory, so their destructors must be called
  // by hand before the memory is freed.
  for (tl_int32 i = 0; i < count_; ++i) records_[i].~ObjActInfo();
  WorldFeatureFree(array_);
  array_ = nullptr;
  records_ = nullptr;
  count_ = 0;
  WorldFeatureFree(marker_);
  marker_ = nullptr;
  loaded_ = 0;
  // The prompt is dropped with the records; otherwise the next update could confirm one whose
  // record is gone.
  buttonPressed = 0;
  hasCandidates = 0;
  promptTextId = -1;
}

// ---- the manager

WorldObjActManImpl::WorldObjActManImpl(WorldInfo* world) : WorldFeatureMan(world) {
  GameMan* game = GameMan::GetInstance();
  BuildDebugPage(game ? game->GetDebugParent(0) : nullptr);
}

WorldObjActManImpl::~WorldObjActManImpl() {
  RemoveDebugPage();
  FreeTimers();
  for (tl_int32 i = 0; i < blockCount_; ++i) blocks_[i].Unload();
  // Cleared just when it points here, so destroying another instance leaves the registered one in
  // place.
  if (instance_ == this) instance_ = nullptr;
}

bool WorldObjActManImpl::Create(WorldInfo* world) { return CreateFeatureSingleton(instance_, world); }

void WorldObjActManImpl::Destroy() { DestroyFeatureSingleton(instance_); }

// The block's debug page is taken down before the records are replaced and built again from the
// new ones. The result is Load's report, so false may also mean a block that loaded with failures.
bool WorldObjActManImpl::LoadBlock(tl_int32 slot) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return false;
  RemoveBlockDebugPage(*b);
  const bool ok = b->Load();
  BuildBlockDebugPage(*b);
  return ok;
}

bool WorldObjActManImpl::UnloadBlock(tl_int32 slot) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return false;
  RemoveBlockDebugPage(*b);
  b->Unload();
  return true;
}

ObjActInfo* WorldObjActManImpl::GetObjActInfo(tl_int32 slot, tl_int32 index) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  return b ? b->GetRecord(index) : nullptr;
}

// Finds the index a door's four records share, so that they use one timer: with the head at 4,
// record 6 answers 4. A record without a group answers its own index.
tl_int32 WorldObjActManImpl::HeadIndex(const ObjActInfo& record) {
  return record.groupHead ? record.groupHead->MyListIdx : record.MyListIdx;
}

// ---- per frame

void WorldObjActManImpl::Update(tl_float32 dt) {
  ObjActLinks& links = GetObjActLinks();
  FieldInsBase* chr = links.GetFocusChr();
  const tl_int32 chrBlock = chr ? links.GetChrBlockIndex(chr) : -1;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 i = 0; i < areas_[a].GetBlockCount(); ++i) {
      WorldBlockObjAct* block = areas_[a].GetBlockPart(i);
      // Records advance in the focus character's block alone; elsewhere their states and timers
      // stand still. Without a character no block is updated, but the network step below still
      // runs.
      if (!block || !chr || block->GetSlot() != chrBlock) continue;
      UpdateBlock(*block, chr, dt);
    }
  }
  UpdateNetwork(dt);
  // The sync test's character, picked on the manager's page, is marked in the drawing.
  if (debugNode_ && testChr >= 0) HighlightTestChr();
}

void WorldObjActManImpl::HighlightTestChr() const {
  ObjActLinks& links = GetObjActLinks();
  EzDraw* draw = GetWorldDebugEzDraw();
  FieldInsBase* chr = draw ? links.GetWorldChrByIndex(testChr) : nullptr;
  Vec4 at;
  if (!chr || !links.GetChrPosition(chr, &at)) return;
  const tl_float32 magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  draw->GetState()->SetColors(magenta, magenta);
  // Lifted by 2 so the marker floats above the character's position.
  at.y += 2.0f;
  EzDrawSphere(at, draw, 0.2f);
}

void WorldObjActManImpl::UpdateBlock(WorldBlockObjAct& block, FieldInsBase* chr, tl_float32 dt) {
  ObjActLinks& links = GetObjActLinks();
  // Confirming and offering ask different things of this value: the bits in 0xC8 do not stop a
  // confirmation, but a non-zero value stops the search for candidates. With 0x40 set, last
  // frame's prompt can be confirmed while nothing new is offered, and then nothing is executed.
  const tl_uint32 menus = links.GetMenuStateFlags();
  // a. The prompt offered last frame, confirmed this frame.
  block.buttonPressed = block.hasCandidates && (menus & ~0xC8u) == 0 && links.RequestActionButton(block.promptTextId);
  // b. The candidates: the first in index order is offered.
  block.hasCandidates = 0;
  ObjActInfo* first = nullptr;
  if (menus == 0) {
    for (tl_int32 i = 0; i < block.GetRecordCount(); ++i) {
      ObjActInfo* r = block.GetRecord(i);
      // Running and ended records are not tested, so they cannot be offered.
      if (r->TriggerState == kObjActRun || r->TriggerState == kObjActEnd) continue;
      // TestTrigger comes first in the condition on purpose of order: records after the first hit
      // are tested too, and swapping the operands would skip them.
      if (r->TestTrigger(chr) && !first) first = r;
    }
  }
  block.hasCandidates = first ? 1 : 0;
  block.promptTextId = first && first->state ? first->state->GetPromptMessageId() : -1;
  // c. The confirmed prompt.
  if (first && block.buttonPressed) {
    // The trigger test put the record on offer; this second test decides between executing it and
    // showing the failure text of its row, or -1 without a row.
    if (first->TestSpecialConditions(chr)) {
      ExecuteByIndexAs(block.GetSlot(), first->MyListIdx, chr);
    } else {
      links.RequestFailureDialog(first->row ? first->RowS32(ObjActInfo::kRowFailText) : -1);
    }
  }
  // d. Requests, then the records' states and timers.
  for (tl_int32 i = 0; i < block.GetRecordCount(); ++i) block.GetRecord(i)->ProcessRequest();
  // A separate pass, so that the block's requests have been processed before the first record
  // advances.
  for (tl_int32 i = 0; i < block.GetRecordCount(); ++i) {
    ObjActInfo* record = block.GetRecord(i);
    record->Update(dt);
    record->DrawDebug(block.debugDrawAll);
    // The selected item's mark lasts one drawing.
    record->debugFlags &= static_cast<tl_uint8>(~ObjActInfo::kDrawOn);
  }
}

// ---- record operations

bool WorldObjActManImpl::FindBySelector(tl_int32 slot, ObjActSelector& sel) {
  // Searches by object handle. With prmId -1, relIdx is ignored and collectAll gathers the
  // object's records, found ending on the last: records 5, 6 and 7 give a list of three and found
  // at 7. With a parameter id the search stops at the first match, so the list grows by one at
  // most.
  sel.found = nullptr;
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return false;
  for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
    ObjActInfo* r = b->GetRecord(i);
    if (r->ObjHandle != sel.objHandle) continue;
    if (sel.prmId == -1) {
      if (!sel.collectAll) {
        sel.found = r;
        return true;
      }
      // A full list drops further matches, though found still moves on. The caller must set
      // listCount beforehand, since entries are appended.
      if (sel.list && sel.listCount < sel.listCapacity) sel.list[sel.listCount++] = r;
      sel.found = r;
      continue;
    }
    if (r->PrmId == sel.prmId && (sel.relIdx == -1 || r->relIdx == sel.relIdx)) {
      if (sel.collectAll && sel.list && sel.listCount < sel.listCapacity) sel.list[sel.listCount++] = r;
      sel.found = r;
      return true;
    }
  }
  return sel.found != nullptr;
}

ObjActInfo* WorldObjActManImpl::FindByNavNode(tl_int32 slot, tl_int32 nodeId, tl_int32 hintIndex) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return nullptr;
  auto holds = [nodeId](const ObjActInfo* r) {
    for (tl_int32 k = 0; k < r->navNodeCount; ++k) {
      if (r->navNodeIds[k] == nodeId) return true;
    }
    return false;
  };
  // The hint is tried first to spare the search; one that is out of range or holds other nodes
  // costs nothing but the full scan.
  if (ObjActInfo* hint = b->GetRecord(hintIndex)) {
    if (holds(hint)) return hint;
  }
  for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
    if (holds(b->GetRecord(i))) return b->GetRecord(i);
  }
  return nullptr;
}

ObjActInfo* WorldObjActManImpl::FindNearest(tl_int32 slot, const Vec4& point) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return nullptr;
  ObjActInfo* best = nullptr;
  tl_float32 bestDist = 0.0f;
  for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
    ObjActInfo* r = b->GetRecord(i);
    // Records that are requested, running or ended are no candidates.
    if (r->TriggerState != kObjActOb) continue;
    Vec4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    if (ObjIns* obj = r->GetObject()) GetObjActDmyPoly(*obj, r->state ? r->state->GetStandDmyPolyId() : -1, &at, nullptr);
    const tl_float32 dx = at.x - point.x, dy = at.y - point.y, dz = at.z - point.z;
    const tl_float32 d = SqrtF(dx * dx + dy * dy + dz * dz);
    // A record exactly at the range still counts, and because the comparison below is strict, the
    // lower index wins a tie.
    if (d > kNearestRange) continue;
    if (!best || d < bestDist) {
      best = r;
      bestDist = d;
    }
  }
  return best;
}

ObjActInfo* WorldObjActManImpl::FindNearestToChr(tl_int32 slot, FieldInsBase* chr) {
  Vec4 p;
  if (!chr || !GetObjActLinks().GetChrPosition(chr, &p)) return nullptr;
  return FindNearest(slot, p);
}

// True says the record exists, not that it was executed: the request waits for ProcessRequest in
// UpdateBlock.
bool WorldObjActManImpl::RequestObjAct(tl_int32 slot, tl_int32 index) {
  ObjActInfo* r = GetObjActInfo(slot, index);
  if (!r) return false;
  r->Request();
  return true;
}

bool WorldObjActManImpl::RequestObjAct(tl_int32 slot, ObjActSelector& selector) {
  if (!FindBySelector(slot, selector)) return false;
  selector.found->Request();
  return true;
}

bool WorldObjActManImpl::ReserveObjAct(tl_int32 slot, tl_int32 index, tl_int32 chrHandle) {
  ObjActInfo* r = GetObjActInfo(slot, index);
  // The record decides whether the reservation holds; a missing record is refused as well.
  return r && r->Reserve(chrHandle);
}

bool WorldObjActManImpl::ReserveObjAct(tl_int32 slot, ObjActSelector& selector, tl_int32 chrHandle) {
  return FindBySelector(slot, selector) && selector.found->Reserve(chrHandle);
}

bool WorldObjActManImpl::StopObjAct(tl_int32 slot, tl_int32 index) {
  ObjActInfo* r = GetObjActInfo(slot, index);
  return r && r->Stop();
}

bool WorldObjActManImpl::StopObjAct(tl_int32 slot, ObjActSelector& selector) {
  return FindBySelector(slot, selector) && selector.found->Stop();
}

// Ends the matching records, up to 64, whatever state they are in. The stoppedByEvent mark makes a
// later replay leave their trigger state alone. With members in the session the result is true if
// at least one state packet went out; without them it is true as soon as a record was found.
bool WorldObjActManImpl::StopObjActByEvent(tl_int32 slot, ObjActSelector& selector) {
  ObjActInfo* matches[64];
  selector.collectAll = true;
  selector.list = matches;
  selector.listCapacity = 64;
  selector.listCount = 0;
  if (!FindBySelector(slot, selector)) return false;
  const bool session = GetObjActLinks().GetMemberCount() > 0;
  bool sent = false;
  for (tl_int32 i = 0; i < selector.listCount; ++i) {
    ObjActInfo* r = matches[i];
    r->SetTriggerState(kObjActEnd);
    r->stoppedByEvent = 1;
    if (session && SendStatePacket(slot, r->MyListIdx, kObjActEnd)) sent = true;
  }
  return !session || sent;
}

bool WorldObjActManImpl::ResetFinishedObjAct(tl_int32 slot, tl_int32 index, bool clearStoppedByEvent) {
  ObjActInfo* r = GetObjActInfo(slot, index);
  if (!r) return false;
  // The mark is cleared even when ResetFinished then refuses.
  if (clearStoppedByEvent) r->stoppedByEvent = 0;
  return r->ResetFinished();
}

bool WorldObjActManImpl::ResetFinishedObjActByEvent(tl_int32 slot, ObjActSelector& selector, bool clearStoppedByEvent) {
  if (!FindBySelector(slot, selector)) return false;
  ObjActInfo* r = selector.found;
  if (clearStoppedByEvent) r->stoppedByEvent = 0;
  // A record that has not ended goes the ordinary way and sends nothing from here; an ended one is
  // put back directly and the members are told.
  if (r->TriggerState != kObjActEnd) return r->ResetFinished();
  r->SetTriggerState(kObjActOb);
  if (GetObjActLinks().GetMemberCount() > 0) return SendStatePacket(slot, r->MyListIdx, kObjActOb);
  return true;
}

// Brings a block's objects into line with their event flags by replaying the actions whose flag is
// on. One failure does not stop the rest.
bool WorldObjActManImpl::ReplicateFromFlags(tl_int32 slot) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return false;
  bool ok = true;
  for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
    ObjActInfo* r = b->GetRecord(i);
    // Only the first record of a group is replayed, since replaying the others too would start
    // further animations on the door's object.
    if (!r->state || r->state->IsEventFlagOff() || r->relIdx != 0) continue;
    r->SetTriggerState(kObjActOb);
    if (!ReplayObjAct(slot, i)) {
      r->TraceLine("replay refused");
      ok = false;
    }
  }
  return ok;
}

bool WorldObjActManImpl::GetRequestedIndices(tl_int32 slot, tl_int32* out, tl_int32 capacity, tl_int32* count) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  if (!b) return false;
  for (tl_int32 i = 0; i < b->GetRecordCount(); ++i) {
    const tl_int32 s = b->GetRecord(i)->TriggerState;
    if (s != kObjActReq && s != kObjActChr) continue;
    // The count runs on past the capacity so the caller learns the size it needs: with room for 2
    // and three requests, two indices are stored and count rises by 3. It is added to, so the
    // caller must zero it first.
    if (*count < capacity) out[*count] = i;
    ++*count;
  }
  return true;
}

// ---- executions

void WorldObjActManImpl::FillRequest(tl_int32 slot, const ObjActInfo& r, FieldInsBase* chr, bool replay,
                                     tl_int32 flagValue, ObjActExecRequest& out) {
  // Works out the whole request without changing the record, so the execution paths differ just in
  // the character, the replay mark and the flag value they pass.
  ObjActLinks& links = GetObjActLinks();
  out = ObjActExecRequest();
  out.blockIndex = slot;
  out.recordIndex = r.MyListIdx;
  out.chrHandle = chr ? chr->GetHandle() : -1;
  if (!chr) {
    out.chrAnimId = -1;
  } else if (!r.row) {
    out.chrAnimId = 0;
  } else {
    // The row holds separate base animations for players and other characters, and the state adds
    // its own offset: base 7100 with offset 2 gives 7102.
    out.chrAnimId = (r.state ? r.state->GetChrAnimOffset(chr) : 0) +
                    r.RowU16(links.IsPlayerType(chr) ? ObjActInfo::kRowPlayerAnim : ObjActInfo::kRowOtherAnim);
  }
  out.standDmyPolyId = r.state ? r.state->GetStandDmyPolyId() : -1;
  out.objAnimId = (r.state ? r.state->GetObjAnimOffset(replay, flagValue) : 0) + r.RowU8(ObjActInfo::kRowObjAnim);
  out.placementMode = r.RowU8(ObjActInfo::kRowPlacement);
  out.flagValue = flagValue;
}

// Carries out one action. False means that the record does not exist; an object already busy with
// the animation still gives true, after the character has been placed and animated, but leaves
// state, flag and network untouched.
bool WorldObjActManImpl::ExecuteObjAct(WorldBlockObjAct& block, const ObjActExecRequest& req, bool replay) {
  ObjActInfo* r = block.GetRecord(req.recordIndex);
  if (!r) return false;
  ObjActLinks& links = GetObjActLinks();
  // 1.
  FieldInsBase* chr = req.chrHandle != -1 ? links.GetChrByHandle(req.chrHandle) : nullptr;
  ObjIns* obj = r->GetObject();
  // Replaying a record that an event stopped shows the object's animation but changes neither its
  // running animation nor its trigger state.
  const bool change = !(replay && r->stoppedByEvent);
  // 2. The object's animation.
  bool refused = false;
  if (obj) {
    if (IsObjPlayingAnim(*obj, req.objAnimId)) {
      refused = true;
      TLTrace("objact: object %x (part %d) plays animation %d already; execution of record %d refused",
              static_cast<tl_uint32>(obj->GetHandle()), obj->GetPartIndex(), req.objAnimId, req.recordIndex);
    } else {
      obj->SetAnimation(req.objAnimId);
      if (replay) {
        ObjLinks& objLinks = GetObjLinks();
        void* anim = obj->GetInstances().anim;
        if (anim && obj->GetAnimSlot() >= 0) {
          // A replay jumps to one sixtieth of a second before the end, so the object appears
          // already moved: a 2.0 second animation starts at about 1.983.
          objLinks.SetAnimTime(anim, obj->GetAnimSlot(),
                               objLinks.GetAnimDuration(anim, obj->GetAnimSlot()) - 1.0f / 60.0f);
        }
      }
      if (change) r->runningObjAnim = req.objAnimId;
    }
  }
  // 3. The character's placement.
  if (chr && obj) {
    Vec4 polyPos;
    Mtx44 m;
    GetObjActDmyPoly(*obj, req.standDmyPolyId, &polyPos, &m);
    Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
    bool place = false;
    // Mode 0 moves the character onto the object's point and turns it by the point's matrix. An
    // identity rotation is taken as no usable point and places nothing.
    if (req.placementMode == 0) {
      const bool identity = m.m[0][0] == 1.0f && m.m[0][1] == 0.0f && m.m[0][2] == 0.0f && m.m[1][0] == 0.0f &&
                            m.m[1][1] == 1.0f && m.m[1][2] == 0.0f && m.m[2][0] == 0.0f && m.m[2][1] == 0.0f &&
                            m.m[2][2] == 1.0f;
      if (!identity) {
        position = polyPos;
        angles.y = Float32Atan2(m.m[2][0], -m.m[2][2]);
        place = true;
      }
    } else if (req.placementMode == 1) {
      Vec4 p;
      if (links.GetChrPosition(chr, &p)) {
        // Mode 1 keeps the character where it is and just turns it by the direction to the point.
        position = p;
        const tl_float32 dx = polyPos.x - p.x, dy = polyPos.y - p.y, dz = polyPos.z - p.z;
        angles.x = ActWrapPi(-Float32Atan2(dy, SqrtF(dx * dx + dz * dz)));
        // Half a turn is added to the direction and the sum wrapped: a point along +x gives pi/2 +
        // pi, which becomes -pi/2.
        angles.y = ActWrapPi(Float32Atan2(dx, dz) + kActPi);
        place = true;
      }
    }
    if (place) links.PlaceChr(chr, position, angles);
  }
  // 4. The character's animation.
  if (chr && !links.IsPlayingEventAnimation(chr)) links.PlayEventAnimation(chr, req.chrAnimId);
  // Leaving here keeps a repeated execution from toggling the flag or sending packets a second
  // time.
  if (refused) return true;
  // 5.
  if (change && r->TriggerState != kObjActRun) r->SetTriggerState(kObjActRun);
  // 6.
  if (r->SendNet && r->state) r->state->ToggleEventFlag();
  // Read after the toggle, so the packets below carry the new value. Records run from the network
  // or a replay have SendNet at 0 and keep the flag as it was set.
  const tl_int32 flagValue = r->state ? r->state->GetEventFlagValue() : 0;
  // 7.
  if (links.GetSessionState() == ObjActLinks::kSessionHost) SendHostPacket(req.blockIndex, flagValue, req.recordIndex);
  // 8. The other actions of the door are not offered while one runs.
  if (r->groupHead) {
    for (ObjActLink* l = r->groupHead->links; l; l = l->next) {
      // A link without a record reads as running and is therefore skipped, as are records that run
      // or have ended.
      const tl_int32 s = l->record ? l->record->TriggerState : kObjActRun;
      if (s == kObjActOb || s == kObjActReq || s == kObjActChr) l->record->SetTriggerState(kObjActEnd);
    }
  }
  // 9.
  if (r->SendNet && !sendingOff && links.GetMemberCount() > 0) {
    // SendNet limits this to actions started here; an action received from another member is not
    // sent on. Without a character the id is -1.
    SendExecPacket(chr ? links.GetChrNetworkId(chr) : -1, req.blockIndex, flagValue, req.recordIndex);
    if (links.GetSessionState() == ObjActLinks::kSessionClient) RestartTimer(req.blockIndex, HeadIndex(*r));
  }
  // 10.
  if (r->RowU8(ObjActInfo::kRowKickTiming) == 1) r->KickEvent();
  return true;
}

bool WorldObjActManImpl::ExecuteByIndexAs(tl_int32 slot, tl_int32 index, FieldInsBase* chr) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  ObjActInfo* r = b ? b->GetRecord(index) : nullptr;
  if (!r) return false;
  // Marks a local execution: it may kick its event, change the state, toggle the flag and go out
  // to the session.
  r->Kick = r->Change = r->SendNet = 1;
  ObjActExecRequest req;
  FillRequest(slot, *r, chr, false, r->state ? r->state->GetEventFlagValue() : 0, req);
  // FillRequest copied MyListIdx, which Load leaves unset on a record without an object, so the
  // index asked for is put in its place.
  req.recordIndex = index;
  return ExecuteObjAct(*b, req, false);
}

bool WorldObjActManImpl::ExecuteAs(tl_int32 slot, ObjActSelector& selector, FieldInsBase* chr) {
  if (!FindBySelector(slot, selector)) return false;
  WorldBlockObjAct* b = GetBlockPart(slot);
  // The records lie in one array, so the distance from the first one is the index. The block
  // exists, or the search would have failed.
  return ExecuteByIndexAs(slot, static_cast<tl_int32>(selector.found - b->GetRecord(0)), chr);
}

bool WorldObjActManImpl::ExecuteFromNetwork(tl_int32 slot, tl_int32 index, FieldInsBase* chr, tl_int32 flagValue) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  ObjActInfo* r = b ? b->GetRecord(index) : nullptr;
  if (!r) return false;
  // The sender's value is stored before the request is filled, since the flag is not toggled while
  // SendNet is 0.
  if (r->state) r->state->SetEventFlagValue(flagValue != 0);
  // A record already running keeps its marks, so a late message does not cancel the kick or
  // sending of the action under way.
  if (r->TriggerState != kObjActRun) {
    r->Kick = 0;
    r->SendNet = 0;
    r->Change = 1;
  }
  ObjActExecRequest req;
  FillRequest(slot, *r, chr, false, flagValue, req);
  req.recordIndex = index;
  const bool done = ExecuteObjAct(*b, req, false);
  // The timer step in ExecuteObjAct is skipped when SendNet is 0, so a client restarts the group's
  // timer here.
  if (done && GetObjActLinks().GetSessionState() == ObjActLinks::kSessionClient) RestartTimer(slot, HeadIndex(*r));
  return done;
}

bool WorldObjActManImpl::ReplayObjAct(tl_int32 slot, tl_int32 index) {
  WorldBlockObjAct* b = GetBlockPart(slot);
  ObjActInfo* r = b ? b->GetRecord(index) : nullptr;
  if (!r) return false;
  // With the marks at 0 a replay neither toggles the flag that called for it nor sends packets,
  // and there is no character to place.
  r->Kick = r->Change = r->SendNet = 0;
  ObjActExecRequest req;
  FillRequest(slot, *r, nullptr, true, r->state ? r->state->GetEventFlagValue() : 0, req);
  req.recordIndex = index;
  return ExecuteObjAct(*b, req, true);
}

// ---- ObjActCtrl

void ObjActCtrl::Update(tl_float32, tl_int32 blockSlot) {
  blockSlot_ = blockSlot;
  // Emptied first, so the early returns below leave an empty list, not last frame's.
  count_ = 0;
  WorldObjActManImpl* man = WorldObjActManImpl::GetInstance();
  if (!man) return;
  tl_int32 needed = 0;
  if (!man->GetRequestedIndices(blockSlot, list_, capacity_, &needed)) return;
  // The first call fills what fits and reports the full need. With room for 4 and 6 requests, the
  // list grows to 6 and is filled again from the start.
  if (needed > capacity_) {
    auto* grown = static_cast<tl_int32*>(WorldFeatureAlloc(sizeof(tl_int32) * static_cast<tl_size>(needed), 4));
    // The old list is freed after the new one exists, so a failed allocation keeps it for the next
    // update.
    if (!grown) return;
    WorldFeatureFree(list_);
    list_ = grown;
    capacity_ = needed;
    // Must be zeroed, because GetRequestedIndices adds to it: left at 6, the second call would
    // start storing at entry 6 of a list of 6.
    needed = 0;
    man->GetRequestedIndices(blockSlot, list_, capacity_, &needed);
  }
  count_ = needed;
}

// ---- hooks

namespace {
// Serves both hooks and tells them apart by the hook id. It answers true even when loading reports
// failures, since the block counts as loaded all the same.
bool ObjActBlockHook(void*, const WorldHookCall& call) {
  WorldObjActManImpl* man = WorldObjActManImpl::GetInstance();
  if (!man || !call.block || !call.block->GetInfo()) return true;
  const tl_int32 slot = call.block->GetInfo()->GetWorldBlockIndex();
  if (call.hook == kHookBlockObjActActivate) {
    man->LoadBlock(slot);
  } else {
    man->UnloadBlock(slot);
  }
  return true;
}
}  // namespace

// Both entries must be set together: with activation alone, a released block would keep its
// records.
void InstallWorldObjActHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockObjActActivate] = &ObjActBlockHook;
  hooks.fn[kHookBlockObjActRelease] = &ObjActBlockHook;
}

}  // namespace NS_ZARN
