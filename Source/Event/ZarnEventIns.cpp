/*
 * Runs event programs one frame at a time. Each update refreshes the condition groups, then
 * executes instructions until a wait in group 0 holds, an instruction gives up the frame, the
 * per-update limit is reached or the program runs out. Instructions steer the counter through the
 * step and the continue switch, which take effect in the advance after them. Waits are shared with
 * peers by comparing syncedIndex, which messages raise, with progressIndex, which follows the
 * local counter.
 */
#include "Source/Event/ZarnEventIns.h"

#include <cstring>
#include <limits>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

namespace {

// Built from single bytes, so p needs no alignment: 10 27 00 00 reads as 0x2710, or 10000.
tl_uint32 InsU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}
tl_uint16 InsU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | p[1] << 8); }

}  // namespace

// ---- ZarnEventIns

ZarnEventIns::ZarnEventIns(EmkEventInsList* list, tl_int32 eventId, tl_int16 slot, tl_int32 mapId, tl_uint16 serial)
    : list_(list), eventId_(eventId), slot_(slot), word_(static_cast<tl_uint16>(serial << 1)), mapId_(mapId) {}

ZarnEventIns::~ZarnEventIns() { ClearGroups(conditions_); }

void ZarnEventIns::Update(tl_float32 dt) { UpdateConditions(*this, conditions_, dt); }

void ZarnEventIns::Reset() {
  ClearGroups(conditions_);
  networkSync_ = 1;
}

// The zero-time update comes before filing, so the condition has been tested once before its group
// is next evaluated.
bool ZarnEventIns::AddTestedCondition(tl_int32 number, EventCondition* condition) {
  if (!condition) return false;
  condition->Update(0.0f, this);
  return AddCondition(conditions_, number, condition);
}

// The range checks come before the writes, so a refused message changes nothing. An index may
// equal count, the position just past the last instruction.
void ZarnEventIns::OnNetMessage(tl_int32 senderSlot, tl_int32 type, const tl_uint8* payload, tl_uint32 size) {
  if (type >= 4096 || !payload) return;
  ZarnEmkEventIns* cursor = GetCursor();
  const tl_int64 count = cursor ? cursor->GetEvent().instructionCount : 0;
  if (type == 2 && size >= 12) {
    const tl_int32 entity = static_cast<tl_int32>(InsU32(payload));
    const tl_int32 index = static_cast<tl_int32>(InsU32(payload + 4));
    if (entity < 0 || index < 0 || index > count) return;
    proxy_.id = entity;
    conditions_.syncedIndex = index;
    latched_ = InsU16(payload + 8);
  } else if (type == 1 && size >= 8) {
    const tl_int32 index = static_cast<tl_int32>(InsU32(payload));
    // A satisfied wait counts only if this instance stands at that same wait; one for an earlier
    // or later index is dropped.
    if (index < 0 || index > count || index != conditions_.progressIndex || senderSlot < 0 ||
        senderSlot > EmkEventInsList::kLastNetPlayer - EmkEventInsList::kFirstNetPlayer) {
      return;
    }
    proxy_.id = EmkEventInsList::kFirstNetPlayer + senderSlot;
    conditions_.syncedIndex = index;
    latched_ = InsU16(payload + 4);
  }
}

// ---- ZarnEmkEventIns

ZarnEmkEventIns::ZarnEmkEventIns(EmkEventInsList* list, EmevdData* data, const EmevdEvent& event, tl_int16 slot,
                                 tl_int32 mapId, tl_uint16 serial, const tl_uint8* params, tl_uint32 paramSize)
    : ZarnEventIns(list, static_cast<tl_int32>(event.id), slot, mapId, serial), data_(data), event_(event) {
  if (params) {
    hasParams_ = true;
    params_.assign(params, params + paramSize);
  }
  // A step of 0 fetches the first instruction. params_ must be filled by now, since the fetch
  // substitutes from it.
  Advance(0);
}

ZarnEmkEventIns::~ZarnEmkEventIns() {
  // The groups' nodes hang below the instance's: they go first.
  ClearGroups(conditions_);
  DetachSetDebugNodes(conditions_);
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

namespace {

tl_int32 InstanceTitle(ZarnEmkEventIns* ins, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2 || !record.text || !ins) return 0;
  record.text->append(ins->GetDebugLabel().c_str());
  return 0;
}

}  // namespace

void ZarnEmkEventIns::AttachDebugNode(DbgMenuItemNode* parent) {
  if (!parent || debugNode_) return;
  typedef DbgMenuEzCbExStaticLabelNode<ZarnEmkEventIns, tl_int32> LabelNode;
  debugNode_ = DbgMenuAddOwned(parent, new LabelNode(u"", this, &InstanceTitle, 0));
  AttachSetDebugNode(conditions_, debugNode_);
}

std::u16string ZarnEmkEventIns::GetDebugLabel() const {
  std::u16string name;
  const EmeldData* names = data_ ? data_->GetNames() : nullptr;
  if (!names || !names->GetView().GetEventName(event_.id, &name)) {
    tl_wchar id[16];
    TLFormatW(id, 15, u"%d", eventId_);
    name = id;
  }
  tl_wchar rest[64];
  TLFormatW(rest, 63, u"《%d》 ACT:%d/%d", static_cast<tl_int32>(slot_), GetProgramCounter(), event_.instructionCount);
  std::u16string label = name + rest + u"\n条件グルプフラグ:OR(1~):";
  for (tl_int32 g = 1; g <= 8; ++g) label += (latched_ & EventGroupBit(-g)) ? u"●" : u"○";
  label += u"| AND(1~):";
  for (tl_int32 g = 1; g <= 8; ++g) label += (latched_ & EventGroupBit(g)) ? u"▲" : u"△";
  return label;
}

// hasCurrent_ turns false when no instruction lies at the new counter, which is how Update learns
// that the program is over.
void ZarnEmkEventIns::Advance(tl_int32 step) {
  pc_ += step;
  args_.clear();
  hasCurrent_ = data_ && data_->GetView().GetInstruction(event_, pc_, &current_);
  if (hasCurrent_ && hasParams_) {
    SubstituteEmevdParameters(data_->GetView(), event_, pc_, current_, params_.data(),
                              static_cast<tl_uint32>(params_.size()), &args_);
  }
}

void ZarnEmkEventIns::AdvanceNow() {
  // The step is put back to 1 before moving, so a jump counts once: from counter 5 a step of 3
  // lands on 8, and the next advance on 9.
  const tl_int32 step = step_;
  step_ = 1;
  Advance(step);
}

const tl_uint8* ZarnEmkEventIns::GetArguments(tl_uint32* size) const {
  *size = 0;
  if (!hasCurrent_) return nullptr;
  if (hasParams_) {
    *size = static_cast<tl_uint32>(args_.size());
    return args_.data();
  }
  const tl_uint8* bytes = data_->GetView().GetArguments(current_);
  if (bytes) *size = current_.argLength;
  return bytes;
}

bool ZarnEmkEventIns::MainSatisfied() const {
  const EventConditionGroup* main = FindGroup(conditions_, 0);
  return !main || EvaluateGroup(*main);
}

void ZarnEmkEventIns::Update(tl_float32 dt) {
  UpdateConditions(*this, conditions_, dt);
  for (tl_int32 executed = 0;; ++executed) {
    // A file whose instructions never let the frame go yields here.
    if (executed >= EmkEventInsList::kInstructionsPerUpdate) return;
    const bool main = MainSatisfied();
    bool here = false;
    // No peer has cleared this wait yet, so it must hold locally. With progressIndex 4 and
    // syncedIndex 0 the local result decides; once a message sets syncedIndex to 4, the wait
    // passes even while the local conditions fail.
    if (conditions_.syncedIndex < conditions_.progressIndex) {
      if (!main) return;
      here = true;
    }
    const EventConditionGroup* group0 = FindGroup(conditions_, 0);
    if (group0 && group0->first) {
      if (here) {
        // Latched while the groups still exist; ClearGroups below drops them.
        LatchGroups(*this, conditions_);
        // The suppression is used up by one wait and also leaves the proxy's entity unchanged.
        if (suppressSend_) {
          suppressSend_ = 0;
        } else {
          proxy_.id = EntityIdProxy::kLocalPlayer;
          if (networkSync_ && list_) list_->SendWaitSatisfied(*this);
        }
      }
      ClearGroups(conditions_);
    }
    if (!hasCurrent_) break;
    tl_uint32 size = 0;
    const tl_uint8* args = GetArguments(&size);
    ExecuteEmevdInstruction(*this, current_.bank, current_.index, args, size);
    // Must follow the execution: the instruction may have set the step, and args may point into
    // args_, which the advance rewrites.
    AdvanceNow();
    const bool goOn = continue_ != 0;
    continue_ = 1;
    conditions_.progressIndex = pc_;
    // Tested before the yield, so a program whose last instruction gives up the frame still ends
    // in this update.
    if (!hasCurrent_) break;
    if (!goOn) return;
  }
  End(false);
}

void ZarnEmkEventIns::Reset() {
  ClearGroups(conditions_);
  networkSync_ = 1;
  hasCurrent_ = false;
  args_.clear();
  pc_ = 0;
  Advance(0);
  suppressSend_ = 0;
}

void ZarnEmkEventIns::End(bool restart) {
  if (restart) {
    conditions_.syncedIndex = 0;
    latched_ = 0;
    ClearGroups(conditions_);
    // The counter is not moved here: from counter 7 the step becomes -7, and the next AdvanceNow
    // lands on instruction 0.
    if (pc_ > 0) {
      step_ = -pc_;
      continue_ = 0;
    }
  } else {
    conditions_.syncedIndex = 0;
    // When an instruction ends the event, Update calls End(false) again after the advance; the
    // ended bit keeps that call from filing a second restart record.
    if (!IsEnded() && GetRestartDigit(0) == 1 && list_) {
      list_->AddRestartRecord(eventId_, slot_, mapId_, hasParams_ ? &params_ : nullptr, data_);
    }
    step_ = event_.instructionCount - pc_;
    SetEnded();
  }
  // Summed in 64 bits so that id plus slot cannot wrap. Event 11000500 in slot 2 sets flag
  // 11000502, on a restart as well as on an end.
  const tl_int64 flag = static_cast<tl_int64>(eventId_) + slot_;
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  if (eventId_ >= 99 && slot_ >= 0 && flag <= std::numeric_limits<tl_int32>::max() && flags && flags->IsReady()) {
    ZarnEventFlagManImp::SetEventFlagOfStore(static_cast<tl_int32>(flag), true);
  }
  proxy_.id = EntityIdProxy::kLocalPlayer;
}

// Digits count from the units up, without the sign: 120 gives 0, 2 and 1 for n 0, 1 and 2, and 0
// beyond.
tl_int32 ZarnEmkEventIns::GetRestartDigit(tl_int32 n) const {
  tl_int64 v = event_.restart;
  if (v < 0) v = -v;
  for (tl_int32 i = 0; i < n && v; ++i) v /= 10;
  return static_cast<tl_int32>(v % 10);
}

// ---- ZarnEmkPostConstructorEventIns

ZarnEmkPostConstructorEventIns::ZarnEmkPostConstructorEventIns(EmkEventInsList* list, tl_int32 mapId,
                                                               tl_uint16 serial)
    : ZarnEventIns(list, kPostConstructorEventId, -1, mapId, serial) {}

ZarnEmkPostConstructorEventIns::~ZarnEmkPostConstructorEventIns() {
  if (list_) list_->OnPostConstructorGone();
}

// The countdown starts at 1, so the first update only uses it up and the second does the work.
void ZarnEmkPostConstructorEventIns::Update(tl_float32) {
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  if (mapId_ != -1) {
    EventFileLinks& links = EventFileLinks::Get();
    // Bits 16 to 23 decide: 0x0C010000 gives 0x01 and is rechecked, 0x0CFF0000 gives 0xFF and is
    // not.
    if (((static_cast<tl_uint32>(mapId_) >> 16) & 0xFF) != 0xFF) links.RecheckBlockObjActions(mapId_);
    if (mapId_ == links.GetPlayerBlockMapId()) links.PlaceEventDrivenMembers();
  }
  End(false);
}

// Unlike an event-file instance, this sets no event flag and files no restart record.
void ZarnEmkPostConstructorEventIns::End(bool) { SetEnded(); }

}  // namespace NS_ZARN
