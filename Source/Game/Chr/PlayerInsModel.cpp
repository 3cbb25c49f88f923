// The player's model assembly as far as the player decides it: the face cycle of the
// assembled model's base part, which of the body and the assembled model is shown, the
// look byte and the model colour. The models themselves are reached through
// PlayerInsLinks.
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/PlayerInsLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// A player without game data answers true.
bool PlayerIns::Query37() const { return gameData ? GetPlayerInsLinks().GetLookByte(gameData) != 0 : true; }

// The time counts only while the cycle is off: a timer of 1.2 gives off and 1.2, while 3.0 or a
// hidden head gives on and 0.
void PlayerIns::GetFaceCycle(bool& on, tl_float32& time) const {
  if (ChrTypeHidesHead(chrType, GetCharaInitAttribute()) || faceCycleTimer >= 3.0f) {
    on = true;
    time = 0.0f;
    return;
  }
  on = false;
  time = faceCycleTimer;
}

void PlayerIns::MakeModelFlags(tl_uint8 out[4]) const {
  const bool ghost = IsReplayGhost();
  out[0] = ghost ? 32 : 102;
  out[1] = ghost ? 0x03 : 0x33;
  out[2] = 15;
  out[3] = 0;
  if (IsNpcPlayer() && npcParamRef && npcParamRef->row) {
    // Byte 300 of the row replaces the last flag only when it is not 0, and only after both the
    // reference and its row are known to exist.
    const tl_uint8 b = npcParamRef->row.U8(300, 0);
    if (b >= 1) out[3] = b;
  }
}

void PlayerIns::EnterWorld() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_uint8 flags[4];
  MakeModelFlags(flags);
  // The models must be created first, because the equip parts go on only if an assembled model
  // exists.
  links.CreateModels(*this, flags);
  if (links.HasAsmModel(*this) && chrAsm) links.ApplyEquipParts(*this, *chrAsm, IsSpecialChrType());
  ChrIns::EnterWorld();
  ApplyAnimIdOffset();
  AttachDebugLabel();
}

void PlayerIns::ReleaseModel() {
  GetPlayerInsLinks().ReleaseModels(*this);
  // Clearing this makes UpdateModelVisual request the parts again once there is an assembled
  // model.
  partsReady = 0;
}

void PlayerIns::LeaveWorld() {
  ReleaseModel();
  ChrIns::LeaveWorld();
}

ChrAsmPartsRequest PlayerIns::MakePartsRequest() const {
  ChrAsmPartsRequest r;
  // A plain request overrides the character type: special is forced off and the equip parts are
  // forced on.
  const bool plain = RequestsPlainParts();
  r.look = Query37();
  r.special = plain ? false : IsSpecialChrType();
  r.equipParts = plain ? true : ChrTypeShowsEquipParts(chrType);
  r.hiddenHead = ChrTypeHidesHead(chrType, GetCharaInitAttribute());
  r.plain = plain;
  r.modelHold = modelHoldFlag != 0;
  return r;
}

void PlayerIns::RequestParts() {
  if (!chrAsm) return;
  // The result is kept, so a refused request leaves partsReady at 0 and UpdateModelVisual tries
  // again on its next run.
  partsReady = GetPlayerInsLinks().RequestParts(*this, *chrAsm, MakePartsRequest()) ? 1 : 0;
}

void PlayerIns::Hook18(tl_int32 value) {
  (void)value;
  RequestParts();
}

void PlayerIns::UpdateModelVisual(tl_float32 dt) {
  ChrIns::UpdateModelVisual(dt);
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (!links.HasAsmModel(*this)) return;
  // Bit 0x04 forces one new request even when the parts are ready. It is cleared before the
  // request, so it does not repeat by itself.
  if ((playerFlags & 0x04) || !partsReady) {
    playerFlags = static_cast<tl_uint8>(playerFlags & ~0x04);
    RequestParts();
    if (chrAsm) links.ApplyEquipParts(*this, *chrAsm, IsSpecialChrType());
  }
  // An inactive or skipped character gets no face update, but its part physics are still called,
  // with the last argument true.
  if (IsEntryInactive() || skipLevel < 0) {
    links.UpdatePartPhysics(*this, dt, true);
    return;
  }
  bool on = false;
  tl_float32 time = 0.0f;
  GetFaceCycle(on, time);
  links.UpdateBasePart(*this, on, time);
  links.UpdatePartPhysics(*this, dt, false);
}

void PlayerIns::UpdateModelVisibility() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if ((stateFlags2 & 0x80) && !IsEntryInactive()) {
    // Without an assembled model the visibility is left as it was. With one, chrAsmEnabled picks
    // exactly one of the two to show.
    if (!links.HasAsmModel(*this)) return;
    links.ShowModels(*this, chrAsmEnabled != 0, chrAsmEnabled == 0);
    return;
  }
  links.ShowModels(*this, false, false);
}

void PlayerIns::GetModelColour(tl_float32 out[4]) const { GetPlayerInsLinks().GetModelColour(*this, out); }

tl_uint32 PlayerIns::GetPackedModelColour() const {
  tl_float32 c[4];
  GetModelColour(c);
  tl_uint32 packed = 0;
  for (int i = 0; i < 4; ++i) {
    // The first component ends in the top byte and fractions are cut off: 1, 0.5, 0, 1 becomes
    // 255, 127, 0, 255, packed as 0xFF7F00FF.
    const tl_float32 v = c[i] > 1.0f ? 1.0f : c[i];
    packed = (packed << 8) | (static_cast<tl_uint32>(static_cast<tl_int32>(v * 255.0f)) & 0xFFu);
  }
  return packed;
}

}  // namespace NS_ZARN
