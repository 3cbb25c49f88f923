/*
 * Starts sounds, effects and point lights for cut events and keeps their handles so they can be
 * moved or released later. A negative slot takes a free entry of a one-shot pool. A kept slot
 * belongs to whichever event calls again with the same values between two sweeps; SweepKept
 * releases a slot that got no such call. OnCutEnd empties the one-shot effect and light pools, and
 * the destructor releases what is left. In all these tables a negative handle or index means an
 * empty entry.
 */
#include "Source/Cutscene/RemoPlayIns.h"

#include <cstdio>

namespace NS_ZARN {

namespace {
// The translation is read from row 3 of the matrix, with w set to 1.
Vec4 Position(const Mtx44& m) { return Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }
}  // namespace

RemoPlayIns::RemoPlayIns(RemoScnIns* scene, const RemoServices& services) : scene_(scene), services_(services) {
  // The empty initializers in the class fill these arrays with 0, which the "handle >= 0" tests
  // accept as a real handle. Without these loops every one-shot light entry would look taken, and
  // the destructor would free light 0.
  for (tl_int32& h : oneShotSounds_) h = -1;
  for (tl_int32& h : oneShotEffects_) h = -1;
  for (tl_int32& h : oneShotLights_) h = -1;
}

RemoPlayIns::~RemoPlayIns() {
  for (KeptSound& s : keptSounds_) StopSound(s.handle);
  for (tl_int32& h : oneShotSounds_) StopSound(h);
  for (KeptEffect& e : keptEffects_) DeleteEffect(e.handle);
  for (tl_int32& h : oneShotEffects_) DeleteEffect(h);
  for (KeptLight& l : keptLights_) FreeLight(l.index);
  for (tl_int32& i : oneShotLights_) FreeLight(i);
}

bool RemoPlayIns::SoundPlaying(tl_int32 handle) const {
  return handle >= 0 && services_.sound && services_.sound->IsPlaying(handle);
}

// The handle is passed by reference and ends as -1 even when the sound had already finished, so a
// second call does nothing.
void RemoPlayIns::StopSound(tl_int32& handle) {
  if (SoundPlaying(handle)) services_.sound->Stop(handle);
  handle = -1;
}

bool RemoPlayIns::EffectAlive(tl_int32 handle) const {
  return handle >= 0 && services_.effect && services_.effect->IsAlive(handle);
}

void RemoPlayIns::DeleteEffect(tl_int32& handle) {
  if (EffectAlive(handle)) services_.effect->DeleteWithChildren(handle);
  handle = -1;
}

void RemoPlayIns::FreeLight(tl_int32& index) {
  if (index >= 0 && services_.light) services_.light->Free(index);
  index = -1;
}

void RemoPlayIns::Marker(bool on, const Mtx44& placement, const char* format, tl_int32 value) const {
  if (!on || !services_.draw) return;
  char text[32];
  std::snprintf(text, sizeof(text), format, static_cast<int>(value));
  services_.draw->DebugMarker(placement, 0.5f, text);
}

void RemoPlayIns::PlaySound(const Mtx44& placement, tl_int32 type, tl_int32 number, tl_int32 slot) {
  if (slot >= kKeptSounds || !services_.sound) return;
  const Vec4 at = Position(placement);
  if (slot < 0) {
    // The first entry whose sound has ended is reused, so this pool needs no cleanup pass of its
    // own.
    for (tl_int32& h : oneShotSounds_) {
      if (SoundPlaying(h)) continue;
      StopSound(h);
      h = services_.sound->Play(type, number, at);
      Marker(dispSe, placement, "SE%d", type);
      return;
    }
    return;  // all still playing: nothing starts
  }
  KeptSound& s = keptSounds_[slot];
  // The test is on the handle, not on SoundPlaying: a kept sound that has run out is not restarted
  // while its event goes on refreshing the slot. If Play gave a negative handle, the next call
  // tries again.
  if (s.type == type && s.number == number && s.handle >= 0) {
    s.refreshed = true;
    services_.sound->MoveEmitter(s.handle, at);
  } else {
    StopSound(s.handle);
    s.type = type;
    s.number = number;
    s.refreshed = true;
    s.handle = services_.sound->Play(type, number, at);
  }
  Marker(dispSe, placement, "SE%d", type);
}

void RemoPlayIns::SpawnEffect(const Mtx44& placement, tl_int32 effectId, tl_int32 slot) {
  if (slot >= kKeptEffects || !services_.effect) return;
  if (slot < 0) {
    for (tl_int32& h : oneShotEffects_) {
      if (EffectAlive(h)) continue;
      h = services_.effect->Spawn(effectId, placement);
      Marker(dispSfx, placement, "SFX%d", effectId);
      return;
    }
    return;
  }
  KeptEffect& e = keptEffects_[slot];
  // Unlike a kept sound, an effect that has died is spawned again by the next call with the same
  // id, because this test asks whether it is alive.
  if (EffectAlive(e.handle) && e.id == effectId) {
    e.refreshed = true;
    services_.effect->Place(e.handle, placement);
  } else {
    DeleteEffect(e.handle);  // the old one goes before the new one is spawned
    e.id = effectId;
    e.refreshed = true;
    e.handle = services_.effect->Spawn(effectId, placement);
  }
  Marker(dispSfx, placement, "SFX%d", effectId);
}

void RemoPlayIns::PointLight(const Mtx44& placement, tl_int16 drawParamId, tl_int32 kind, tl_int32 slot) {
  if (slot >= kKeptLights || !services_.light) return;
  const Vec4 at = Position(placement);
  // The high byte of the id is the area and the low byte the label. 2565 (0x0A05) gives area 10,
  // table 10, label 5; 3077 (0x0C05) gives area 12, which is above 11, so table is -1. A negative
  // id gives -1 for all three.
  const tl_int32 area = drawParamId < 0 ? -1 : (drawParamId >> 8);
  const tl_int32 table = (area >= 0 && area <= 11) ? area : -1;
  const tl_int32 label = drawParamId < 0 ? -1 : (drawParamId & 0xFF);
  if (slot < 0) {
    // There is no query for a light having ended, so an entry stays taken until OnCutEnd or the
    // destructor frees it.
    for (tl_int32& i : oneShotLights_) {
      if (i >= 0) continue;
      i = services_.light->Allocate(drawParamId, kind, table, at);
      Marker(dispPointLight, placement, "PNT%d", label);
      return;
    }
    return;  // all 64 taken: nothing allocated
  }
  KeptLight& l = keptLights_[slot];
  if (l.index >= 0 && l.id == drawParamId) {
    l.refreshed = true;
    services_.light->Move(l.index, at);
  } else {
    FreeLight(l.index);
    l.id = drawParamId;
    l.refreshed = true;
    l.index = services_.light->Allocate(drawParamId, kind, table, at);
  }
  Marker(dispPointLight, placement, "PNT%d", label);
}

// Clearing the mark on a surviving slot makes its event prove itself again before the next sweep.
// Resetting the ids of a released slot keeps a later call from matching stale values.
void RemoPlayIns::SweepKept() {
  for (KeptSound& s : keptSounds_) {
    if (s.refreshed) {
      s.refreshed = false;
    } else {
      s.type = -1;
      s.number = -1;
      StopSound(s.handle);
    }
  }
  for (KeptEffect& e : keptEffects_) {
    if (e.refreshed) {
      e.refreshed = false;
    } else {
      e.id = -1;
      DeleteEffect(e.handle);
    }
  }
  for (KeptLight& l : keptLights_) {
    if (l.refreshed) {
      l.refreshed = false;
    } else {
      l.id = -1;
      FreeLight(l.index);
    }
  }
}

// After a normal end the one-shot sounds ring on into the next cut. Kept slots are left to
// SweepKept, so a following cut that calls with the same slot and values carries them on without a
// restart.
void RemoPlayIns::OnCutEnd(bool skipped) {
  for (tl_int32& h : oneShotEffects_) DeleteEffect(h);
  for (tl_int32& i : oneShotLights_) FreeLight(i);
  if (skipped)
    for (tl_int32& h : oneShotSounds_) StopSound(h);
}

void RemoPlayIns::ResetStepRequests() {
  stepFlag16_ = false;
  for (RemoDrawParamBlend& b : sceneDrawParams_) b = RemoDrawParamBlend();
}

void RemoPlayIns::TakeOverlay(tl_int32* id, tl_int32* weight) {
  // Written as a negated comparison so that a NaN weight also counts as no request.
  if (overlayId_ < 0 || !(overlayWeight_ > 0.0f)) {
    *id = -1;
    *weight = -1;
  } else {
    // Rounds to the nearest byte: 0.5 gives 128.0 and so 128, while 1.0 gives 255.5 and is clamped
    // to 255.
    tl_float32 w = overlayWeight_ * 255.0f + 0.5f;
    if (w > 255.0f) w = 255.0f;
    *id = overlayId_;
    *weight = static_cast<tl_int32>(w);
  }
  // The request lasts for one read; an event has to set it again for the next one.
  overlayId_ = -1;
  overlayWeight_ = 0.0f;
}

}  // namespace NS_ZARN
