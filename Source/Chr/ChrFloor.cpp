// The collision part a character stands on and what it takes from it (draw and display
// groups, light, fog and scatter ids, draw parameters, play region, sound space), the
// armour material codes, and the model's appearance: fade, alpha, visibility, draw group
// and the small setters with the dirty bits they raise.
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

#include <cfloat>
#include <cstdint>

namespace NS_ZARN {

namespace {

// Takes over what the part under a character provides and passes it on to the model.
// SetAttachedObject reads the part, stores its values on the character and calls the small
// setters, which write to the model state and raise a dirty bit when a value changes. The draw
// group reaches the model later, through UpdateModelVisual, which also advances the fade and eases
// the floor alpha. The model may be absent, so its users test for it; the character's own fields
// are kept up regardless.
bool SameGroupMask(const DrawGroupMask& a, const DrawGroupMask& b) {
  for (int i = 0; i < 4; ++i) {
    if (a.words[i] != b.words[i]) return false;
  }
  return true;
}

// Null gives 0, but so does a real address that ends in 0x00.
tl_uint8 FloorLowByte(const void* p) { return static_cast<tl_uint8>(reinterpret_cast<std::uintptr_t>(p) & 0xFF); }

}  // namespace

tl_uint8 ChrIns::SetAttachedObject(void* hit) {
  ChrWorldLinks& links = GetChrWorldLinks();
  ChrFloorPart part;
  const bool known = hit && links.ReadFloorPart(hit, part);
  // The same part is ignored unless a play region hold is counting, because that countdown
  // advances only through repeated calls. An unknown or disabled part leaves the old floor bound,
  // while a null hit is let through and clears it.
  if ((hit == floorHit && playRegionHold == 0) || floorBindingLock || (hit && (!known || !part.enabled))) {
    return FloorLowByte(floorHit);
  }
  void* old = floorHit;
  floorHit = hit;
  if (hit) {
    drawGroup = part.drawGroup;
    dispGroup = part.dispGroup;
    if (links.GetModel(*this)) {
      SetModelDrawValue(part.drawValue);
      SetModelLightId(part.lightId);
      SetModelFogId(part.fogId);
      SetModelScatId(part.scatId);
      SetModelDrawParamId(part.drawParamId);
    }
    floorSurfaceHeight = part.surfaceHeight;
    playRegionId = part.playRegionId;
    if (part.playRegionHold) {
      // The ladder test joins this once the ladder queries exist.
      if (IsPlayRegionHoldRequested()) playRegionHold = 30;
      // A request sets 30 and the same call takes it to 29. Without further requests the region
      // reads -2 for 29 calls; the 30th reaches 0 and leaves the part's own region in place.
      if (playRegionHold > 0) {
        --playRegionHold;
        if (playRegionHold > 0) playRegionId = -2;
      }
    } else {
      playRegionHold = 0;
    }
    if (part.soundSpace >= 0) soundSpace = static_cast<tl_uint8>(part.soundSpace);
    if (blockIndex >= 0 && blockIndex != part.blockIndex && !IsLocalPlayer()) {
      // The home position is copied, so the lift of 0.5 after a failed ground test affects this
      // warp and not the stored home.
      tl_float32 home[4] = {homePosition[0], homePosition[1], homePosition[2], homePosition[3]};
      if (!links.CtrlGroundTest(*this)) home[1] += 0.5f;
      WarpToPosition(home);
      tl_float32 angles[4];
      GetPhysicsAngles(angles);
      links.SetRotationAngles(*this, angles);
      SyncPhysicsToModel();
      // The last valid floor is applied in its place; never itself again.
      if (floorHitLast != hit) SetAttachedObject(floorHitLast);
    }
    if (part.blockIndex != -1) {
      // With primaryId 5, a part of block 7 gives fallbackId 5 and primaryId 7. Binding another
      // part of block 7 then makes both 7.
      if (primaryId != -1) fallbackId = primaryId;
      primaryId = part.blockIndex;
      ChrFloorPart previous;
      if (old && links.ReadFloorPart(old, previous) && previous.blockIndex != part.blockIndex) CancelStateKind95();
    }
  }
  if (netSyncId != -1 && links.HasNetSyncEntry(netSyncId)) groupSyncPending = 1;
  return FloorLowByte(floorHit);
}

void ChrIns::CopyFloorGroupsWhileInactive() {
  if ((stateFlags & 0x20) || (stateFlags3 & 0x02)) return;
  if (entry && entry->state == WorldChrEntry::kStateActive) return;
  ChrWorldLinks& links = GetChrWorldLinks();
  if (!links.GetPhysics(*this)) return;
  void* ground = links.GetGroundPart(*this);
  ChrFloorPart part;
  if (!ground || !links.ReadFloorPart(ground, part)) return;
  // Only the two groups are copied, and only from an ordinary part of kind 0; floorHit stays as it
  // is.
  if (part.kind != 0 || IsSpecialHitType(part.hitType)) return;
  drawGroup = part.drawGroup;
  dispGroup = part.dispGroup;
}

tl_uint8 ChrIns::GetCharaInitAttribute() const {
  ChrWorldLinks& links = GetChrWorldLinks();
  // A negative answer means no value, so the search goes on from the init id to the NPC row and
  // ends at 0.
  if (charaInitId >= 1) {
    const tl_int32 a = links.GetInitAttributeByte(0, charaInitId);
    if (a >= 0) return static_cast<tl_uint8>(a);
  }
  if (const NpcParamRef* npc = GetNpcParamRef()) {
    const tl_int32 a = links.GetInitAttributeByte(1, npc->id);
    if (a >= 0) return static_cast<tl_uint8>(a);
  }
  return 0;
}

void ChrIns::SetArmorMaterials(tl_uint16 se, tl_uint16 sfx) {
  // The cast turns a negative type into a large number, so it is capped to 14 as well and takes
  // the default case.
  const tl_uint32 type = static_cast<tl_uint32>(chrType) > 14 ? 14 : static_cast<tl_uint32>(chrType);
  const tl_uint8 attribute = GetCharaInitAttribute();
  auto rule = [&](tl_uint16 v) -> tl_uint16 {
    // This replaces the value before the switch, so fixed results such as 80 or 81 still win over
    // 51.
    if (stateFlags4 & 0x20) v = 51;
    switch (type) {
      case 1: return 80;
      case 2:
      case 12: return 81;
      case 3:
      case 4:
      case 10:
      case 11: return v;
      default:
        if (attribute == 1) return 82;
        if (attribute == 2 || attribute == 3) return 83;
        return v;
    }
  };
  armorSe = rule(se);
  armorSfx = rule(sfx);
}

void ChrIns::UpdateModelVisual(tl_float32 dt) {
  UpdateModelVisibility();
  // The fade runs before the model test, so it goes on while there is no model. Reaching either
  // end clamps alpha and clears the rate, which also absorbs the huge rates used for fades of no
  // time.
  if (fadeRate != 0.0f) {
    alpha += fadeRate * dt;
    if (alpha >= 1.0f) {
      alpha = 1.0f;
      fadeRate = 0.0f;
    } else if (alpha <= 0.0f) {
      alpha = 0.0f;
      fadeRate = 0.0f;
      // Set only at the end of a fade-out that was started with hide.
      if (stateFlags5 & 0x08) stateFlags = static_cast<tl_uint8>(stateFlags | 0x40);
    }
  }
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (!m) return;
  if (!SameGroupMask(m->drawGroup, drawGroup)) {
    m->drawGroup = drawGroup;
    m->dirty |= ChrModelState::kDirtyDrawGroup;
  }
  const tl_float32 a = alpha * fadeScale * alphaScale;
  if (m->alpha != a) {
    m->alpha = a;
    m->dirty |= ChrModelState::kDirtyAlpha;
  }
  // A negative floorAlpha means full. The value moves at most 0.1 per call, whatever dt is: from
  // 0.75 to 1 it goes 0.85, 0.95, 1.
  const tl_float32 target = floorAlpha < 0.0f ? 1.0f : floorAlpha;
  tl_float32 f = m->floorAlpha;
  if (f < target) {
    f = target - f > 0.1f ? f + 0.1f : target;
  } else if (f > target) {
    f = f - target > 0.1f ? f - 0.1f : target;
  }
  if (f != m->floorAlpha) {
    m->floorAlpha = f;
    m->dirty |= ChrModelState::kDirtyFloorAlpha;
  }
  ++m->updates;
}

void ChrIns::UpdateModelVisibility() {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (!m) return;
  const bool visible = (stateFlags2 & 0x80) && !IsEntryInactive();
  if (m->visible != visible) {
    m->visible = visible;
    m->dirty |= ChrModelState::kDirtyVisible;
  }
}

void ChrIns::StartFadeOut(bool hide, tl_float32 a, tl_float32 t) {
  // A start value outside 0 to 1 keeps the current alpha, so a fade can begin where the last one
  // stood. From 0.5 over a time of 2 the rate is -0.25.
  if (a >= 0.0f && a <= 1.0f) alpha = a;
  stateFlags5 = static_cast<tl_uint8>(hide ? (stateFlags5 | 0x08) : (stateFlags5 & ~0x08));
  // A fade of no time ends in the next update (0 / 0 would leave alpha not a number).
  fadeRate = t > 0.0f ? -alpha / t : -FLT_MAX;
}

void ChrIns::StartFadeIn(tl_float32 a, tl_float32 t) {
  if (a >= 0.0f && a <= 1.0f) alpha = a;
  fadeRate = t > 0.0f ? (1.0f - alpha) / t : FLT_MAX;
}

void ChrIns::SetModelDrawValue(tl_int32 v) {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (!m || v < 0) return;
  // The low five bits of v go into the top five of flagByte: 3 becomes 0x18. ModelParamId builds
  // the light, fog and scatter ids from these bits, so all three are marked dirty.
  const tl_uint8 bits = static_cast<tl_uint8>((v & 0x1F) << 3);
  if ((m->flagByte & 0xF8) == bits) return;
  m->flagByte = static_cast<tl_uint8>((m->flagByte & 0x07) | bits);
  m->dirty |= ChrModelState::kDirtyLight | ChrModelState::kDirtyFog | ChrModelState::kDirtyScat;
}

namespace {
void SetModelIdByte(ChrModelState* m, tl_int8 ChrModelState::*field, tl_uint32 bit, tl_int32 v) {
  // A negative id means leave the model alone. The field is a signed byte, so ids must stay within
  // 127; ModelParamId reports a negative field as -1.
  if (!m || v < 0) return;
  if (m->*field == static_cast<tl_int8>(v)) return;
  m->*field = static_cast<tl_int8>(v);
  m->dirty |= bit;
}
}  // namespace

void ChrIns::SetModelLightId(tl_int32 v) {
  SetModelIdByte(GetChrWorldLinks().GetModel(*this), &ChrModelState::lightId, ChrModelState::kDirtyLight, v);
}
void ChrIns::SetModelFogId(tl_int32 v) {
  SetModelIdByte(GetChrWorldLinks().GetModel(*this), &ChrModelState::fogId, ChrModelState::kDirtyFog, v);
}
void ChrIns::SetModelScatId(tl_int32 v) {
  SetModelIdByte(GetChrWorldLinks().GetModel(*this), &ChrModelState::scatId, ChrModelState::kDirtyScat, v);
}

void ChrIns::SetModelDrawParamId(tl_int32 v) {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  // Unlike the byte ids above, a negative value is stored here too.
  if (!m || m->drawParamId == static_cast<tl_int16>(v)) return;
  m->drawParamId = static_cast<tl_int16>(v);
  m->dirty |= ChrModelState::kDirtyDrawParam;
}

void ChrIns::RaiseModelSubFlag() {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (m && m->hasParams) m->paramFlags = static_cast<tl_uint8>(m->paramFlags | 0x04);
}

void ChrIns::RaiseModelUpdateBit() {
  if (ChrModelState* m = GetChrWorldLinks().GetModel(*this)) m->dirty |= ChrModelState::kDirtyUpdate;
}

void ChrIns::SetModelFlagBit7(bool on) {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (!m || ((m->otherFlags & 0x80) != 0) == on) return;
  m->otherFlags = static_cast<tl_uint8>(on ? (m->otherFlags | 0x80) : (m->otherFlags & ~0x80));
  m->dirty |= ChrModelState::kDirtyFlag;
}

void ChrIns::SetFloorMaterial(tl_uint32 value) {
  const ChrPhysicsState* phys = GetChrWorldLinks().GetPhysics(*this);
  if (phys && phys->floorContact) {
    // While in contact, 0 keeps the last material and other values keep their last two digits:
    // 40312 gives 12. Losing contact resets it to 0.
    if (value != 0) floorMaterial = static_cast<tl_uint16>(value % 100);
  } else {
    floorMaterial = 0;
  }
}

namespace {
tl_int32 ModelParamId(const ChrIns& chr, tl_int8 ChrModelState::*id, tl_int32 which) {
  ChrWorldLinks& links = GetChrWorldLinks();
  if (const ChrModelState* m = links.GetModel(chr)) {
    const tl_int32 drawValue = m->flagByte >> 3;
    // Draw value 3 with id 5 gives 3 * 256 + 5 = 773. The floor part is asked only when there is
    // no model, not when the model's id is negative.
    return m->*id < 0 ? -1 : (drawValue << 8) | m->*id;
  }
  return chr.floorHit ? links.GetFloorParamId(chr.floorHit, which) : -1;
}
}  // namespace

void ChrIns::GetLightParamId(tl_int32& out) const { out = ModelParamId(*this, &ChrModelState::lightId, 0); }
void ChrIns::GetFogParamId(tl_int32& out) const { out = ModelParamId(*this, &ChrModelState::fogId, 1); }
void ChrIns::GetScatParamId(tl_int32& out) const { out = ModelParamId(*this, &ChrModelState::scatId, 2); }

tl_int32 ChrIns::ResolveMaterialId(tl_int32 kind, tl_int32 id) const {
  // The last two digits make room for the material: id 1234 on floor material 12 gives 1212. Kind
  // 9 does the same with the armour sound material.
  if (kind == 8) return id / 100 * 100 + (floorMaterial & 0xFF);
  if (kind == 9) return id / 100 * 100 + (armorSe & 0xFF);
  return id;
}

}  // namespace NS_ZARN
