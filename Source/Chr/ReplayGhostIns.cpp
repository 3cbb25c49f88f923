// The replay ghost: a player character that looks like the recorded player, moved by the
// replay manipulator over the replay's samples, and the fade that hides a wandering
// ghost inside a bonfire's area.
#include <cstdio>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// A sign preview gets no manipulator, so ReplayManip returns null for it and SetReplay and
// LoadReplayFile both fail; its look comes through SetSignLook instead. Other types get the replay
// manipulator.
tl_int32 ManipulatorKindOf(tl_int32 chrType) {
  return chrType == ReplayGhostIns::kSignPreview ? ChrManipulator::kKindNone : ChrManipulator::kKindReplay;
}

// The id when the parameter table of its slot has its row; -1 (empty) otherwise. A peer's
// look record names what the ghost wears, so nothing it names goes past the tables.
tl_int32 KnownEquipId(tl_int32 slot, tl_int32 id) {
  if (id < 0) return -1;
  bool known = false;
  // The slot picks the table: 0-7 weapons, 8-12 protectors, 13-14 accessories, the rest goods. An
  // id is checked only against its own slot's table, so a protector id in slot 3 is kept only if a
  // weapon row has the same number.
  if (slot < 8) {
    WeaponParamRef ref;
    ref.Set(id);
    known = static_cast<bool>(ref.row);
  } else if (slot < 13) {
    ProtectorParamRef ref;
    ref.Set(id);
    known = static_cast<bool>(ref.row);
  } else if (slot < 15) {
    EquipParamAccessoryRef ref(id);
    known = static_cast<bool>(ref.row);
  } else {
    GoodsParamRef ref(id);
    known = static_cast<bool>(ref.row);
  }
  return known ? id : -1;
}

}  // namespace

ReplayGhostIns::ReplayGhostIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 chrType,
                               const MsbPartRef* partRef, tl_int32 partIndex, tl_int32 netSyncId)
    : PlayerIns(entry, building, handle, -1, ManipulatorKindOf(chrType), chrType, nullptr, nullptr, partRef, partIndex,
                netSyncId) {
  fadeEnabled_ = chrType == kWanderingGhost || chrType == kSignPreview;
}

ReplayGhostIns::~ReplayGhostIns() { TLDelete(replay_); }

ReplayManipulator* ReplayGhostIns::ReplayManip() const {
  ChrManipulator* m = GetOwnManipulator();
  return m && m->GetKind() == ChrManipulator::kKindReplay ? static_cast<ReplayManipulator*>(m) : nullptr;
}

bool ReplayGhostIns::SetReplay(const ReplayData& data) {
  ReplayManipulator* manip = ReplayManip();
  if (!manip) return false;
  // Copied before the old replay is freed, so a failed allocation leaves the old one in place. The
  // ghost owns this copy; the ReplayRecord made below holds the samples again and belongs to the
  // manipulator.
  ReplayData* copy = new (16, TLGetDefaultHeap()) ReplayData(data);
  if (!copy) return false;
  TLDelete(replay_);
  replay_ = copy;
  genderFlag_ = data.GetGender();
  if (chrAsm) {
    for (tl_int32 i = 0; i < PlayerLookRecord::kEquipIds; ++i) chrAsm->SetEquipId(i, KnownEquipId(i, data.GetEquipId(i)));
    // An arm style above kRightBothHand becomes kOneHand, so the assembly never holds a value past
    // the last style accepted here.
    chrAsm->armStyle = data.GetArmStyle() <= ChrAsm::kRightBothHand ? data.GetArmStyle() : ChrAsm::kOneHand;
  }
  stateFlag31_ = data.GetStateBit31();
  stateFlag30_ = data.GetStateBit30();
  auto* record = new ReplayRecord();
  record->Assign(data);
  manip->SetReplayData(record);
  return true;
}

// Covers the weapon and protector slots only (0-12); accessory and goods slots keep what they had.
void ReplayGhostIns::SetSignLook(const tl_int32 equipIds[13], tl_uint32 colour, tl_uint8 gender,
                                 const tl_float32 scales[5]) {
  if (chrAsm) {
    for (tl_int32 i = 0; i < 13; ++i) chrAsm->SetEquipId(i, KnownEquipId(i, equipIds[i]));
  }
  SetColour(colour);
  genderFlag_ = gender;
  for (int i = 0; i < 5; ++i) bodyScale.factors[i] = scales[i];
}

bool ReplayGhostIns::LoadReplayFile(tl_int32 number) {
  // The number is held to 0-99 to fit the two digits of the name: 7 gives "replay:/record07.rcd".
  if (!ReplayManip() || number < 0 || number > 99) return false;
  char path[32];
  std::snprintf(path, sizeof path, "replay:/record%02d.rcd", number);
  ReplayData data;
  if (!data.LoadFile(path) || !SetReplay(data)) return false;
  // Only a successful load stops the fade stepping; fadeTenths_ stays at its current value.
  fadeEnabled_ = false;
  return true;
}

void ReplayGhostIns::Update(tl_float32 dt) {
  PlayerIns::Update(dt);
  if (fadeEnabled_) StepFade();
}

// The groups and the no-gravity state are set again after the base update on each pass, so nothing
// the base does to them lasts.
void ReplayGhostIns::PostUpdate(tl_float32 dt) {
  PlayerIns::PostUpdate(dt);
  drawGroup = DrawGroupMask::kDefault;
  dispGroup = DrawGroupMask::kDefault;
  SetNoGravity(true);
}

void ReplayGhostIns::BuildDebugMenuRoot(DbgMenuItemNode* parent) {
  if (!parent) return;
  ChrIns::BuildDebugMenuRoot(parent);
}

// Runs one tenth per call along a line from 10 (shown) through 0 (invisible) to -10
// (half-transparent). Showing climbs and hiding descends; either way, leaving 0 waits for the
// model.
void ReplayGhostIns::StepFade() {
  const bool wasNonNegative = fadeTenths_ >= 0;
  if (fadeTarget_ == 0) {
    // Showing: from nothing only once the model is ready.
    if (fadeTenths_ == 0 && !IsResourceReady()) return;
    ++fadeTenths_;
  } else {
    // Hiding: past nothing into half-transparency only once the model is ready.
    if (fadeTenths_ == 0) {
      if (!IsResourceReady()) return;
      --fadeTenths_;
      fadeTenths_ = fadeTenths_ < -10 ? -10 : fadeTenths_;
      return;
    }
    --fadeTenths_;
  }
  // Clamping on the starting side makes a climb from -1 stop at exactly 0, where the next call
  // checks the model again before going on to 1.
  if (wasNonNegative) {
    fadeTenths_ = fadeTenths_ < 0 ? 0 : fadeTenths_ > 10 ? 10 : fadeTenths_;
  } else {
    fadeTenths_ = fadeTenths_ < -10 ? -10 : fadeTenths_ > 0 ? 0 : fadeTenths_;
  }
}

bool ReplayGhostIns::IsFaded() const {
  if (chrType == kSignPreview) return true;
  return fadeTarget_ != 0 ? fadeTenths_ <= 0 : fadeTenths_ < 0;
}

tl_float32 ReplayGhostIns::GetModelAlphaFactor() const {
  if (chrType == kSignPreview) return 0.5f;
  const tl_float32 v = GetFadeValue();
  // Negative values are the half-transparent side: -1 gives 0.5 and -0.4 gives 0.2.
  return v >= 0.0f ? v : -v * 0.5f;
}

bool ReplayGhostIns::IsReplayFinished() const {
  const ReplayManipulator* manip = ReplayManip();
  return manip && manip->finished;
}

void ReplayGhostIns::SetColour(tl_uint32 packed) {
  // The highest byte is component 0: 0xFF800000 gives 1.0, about 0.502, 0 and 0.
  for (int i = 0; i < 4; ++i) colour_[i] = static_cast<tl_float32>((packed >> (24 - 8 * i)) & 0xFFu) / 255.0f;
}

}  // namespace NS_ZARN
