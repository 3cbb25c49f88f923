// The character attach slot kinds: effects requested at a body point (single, multi,
// one-shot, trace, magic/goods use), the body sound, the burn, the camouflage fade, the
// action points and the body effect and fade slots (shine, shinpansha, statue, soul
// dead). Each is asked for through ChrAttachSys and configured by its requester; most
// live only while they are asked for every frame.
#pragma once

#include "Source/Chr/ChrAttachSys.h"
#include "Source/Field/AttachFx.h"

namespace NS_ZARN {

struct ActPnt;
class DbgMenuNode;

// Where an attach point (dummy-polygon id, part index) is on the body this frame: the
// character's own transform for a negative id; its dummy polygon (identity without one)
// for a negative part; the player's equipment part model's dummy polygon otherwise, and
// the character's transform again when there is no player.
AttachMatrix ResolveChrAttachPoint(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg, tl_int32 dummyId, tl_int32 part);
// The character's own transform widened to 4x4.
AttachMatrix ChrOwnTransform(const ChrIns& chr);

// ---- requested effect slots

class ChrSingleSfxSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 {
    kDrawn = 1 << 0, kSoftEnd = 1 << 1, kSoftEndCopy = 1 << 2, kKeepActive = 1 << 3,
    kKeep = 1 << 4, kStarted = 1 << 5, kHandedOver = 1 << 6
  };
  ChrSingleSfxSlot() : ChrAttachSysSlot(2, kUnsetKey) {}
  ~ChrSingleSfxSlot() override;
  bool KeepOnDeath() const override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(bool softEnd, bool keep, tl_int32 effect, tl_int32 part, tl_int32 dummy);

  // The death sweep (asked through a const slot) drops the keep and the requests.
  tl_int32 effectId = -1;
  mutable tl_int32 requestedEffectId = -1;
  tl_int16 dummyId = -1;
  mutable tl_int16 requestedDummyId = -1;
  tl_int8 part = -1;
  mutable tl_int8 requestedPart = -1;
  mutable tl_uint16 flags = 0;
  AttachEffect effect;
};

class ChrMultiSfxSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kDrawn = 1 << 0, kSoftEnd = 1 << 1, kKeepActive = 1 << 2, kKeep = 1 << 3, kStarted = 1 << 4, kHandedOver = 1 << 5 };
  ChrMultiSfxSlot() : ChrAttachSysSlot(3, kUnsetKey) {}
  ~ChrMultiSfxSlot() override;
  bool KeepOnDeath() const override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(bool keep, tl_int32 effect, tl_int32 dummy);

  tl_int32 effectId = -1;
  mutable tl_int32 requestedEffectId = -1;
  tl_int16 dummyId = -1;
  mutable tl_int16 requestedDummyId = -1;
  mutable tl_uint16 flags = 0;
  tl_int16 effectCount = 0;
  AttachEffect* effects = nullptr;

 private:
  void FreeEffects(bool deleteTrees);
};

class ChrSingleOneshotSfxSlot : public ChrAttachSysSlot {
 public:
  ChrSingleOneshotSfxSlot() : ChrAttachSysSlot(13, -1) {}
  ~ChrSingleOneshotSfxSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(tl_int32 dummy);

  tl_int32 effectId = -1;
  tl_int16 dummyId = -1;
  tl_int8 part = -1;
  tl_uint8 started = 0;
  AttachEffect effect;
};

class ChrSingleTraceSfxSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kRequested = 1 << 0, kDrawn = 1 << 1, kStarted = 1 << 2 };
  ChrSingleTraceSfxSlot() : ChrAttachSysSlot(14, kUnsetKey) {}
  ~ChrSingleTraceSfxSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(tl_int32 effect, tl_int32 part, tl_int32 dummyA, tl_int32 dummyB);

  tl_int32 effectId = -1;
  tl_int16 dummyIdA = -1, dummyIdB = -1;
  tl_int8 part = -1;
  tl_uint16 flags = 0;
  AttachEffect effect;
};

class ChrMagicGoodsUseSfxSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kRequested = 1 << 0, kSpawned = 1 << 1 };
  ChrMagicGoodsUseSfxSlot() : ChrAttachSysSlot(15, kUnsetKey) {}
  ~ChrMagicGoodsUseSfxSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(tl_int32 effect, tl_int32 part, tl_int32 dummy);

  tl_int32 effectId = -1;
  tl_int16 dummyId = -1;
  tl_int8 part = -1;
  tl_uint16 flags = 0;
  AttachEffect effect;
};

// ---- footsteps and conditions

class ChrFootEffectSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kShown = 1 << 0, kSpawned = 1 << 1, kFollow = 1 << 2 };
  ChrFootEffectSlot() : ChrAttachSysSlot(7, -1) {}
  ~ChrFootEffectSlot() override { effect.DeleteInstance(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Start(const ChrIns& chr, tl_int32 baseId, tl_int32 dummy);
  tl_int32 HeightType() const { return (flags >> 3) & 3; }
  tl_int32 OrientationType() const { return (flags >> 5) & 3; }

  tl_int32 sfxId = -1;
  tl_int16 dummyPolyId = -1;
  tl_uint16 flags = 0;
  tl_uint32 floorMaterial = 0xFFFFFFFFu;
  tl_float32 forcedHeight = 0.0f;
  AttachEffect effect;
};

class ChrConditionSfxSeSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 {
    kRequested = 1 << 0, kShown = 1 << 1, kDeactivate = 1 << 2, kKeepAlive = 1 << 3, kCreated = 1 << 4,
    kSoundStarted = 1 << 5, kReleased = 1 << 6, kWasRequested = 1 << 7
  };
  ChrConditionSfxSeSlot() : ChrAttachSysSlot(20, kUnsetKey) {}
  ~ChrConditionSfxSeSlot() override;
  bool KeepOnDeath() const override { return true; }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Set(bool keepAliveByEffects, tl_int32 dummy, tl_int32 sfx, tl_int32 sound, tl_int32 endDummy, tl_int32 endSfx,
           tl_int32 endSound);

  tl_int32 sfxId = -1;
  tl_int32 soundId = -1;
  tl_int16 dummyPolyId = -1;
  tl_uint16 flags = 0;
  tl_int32 endSfxId = -1;
  tl_int32 endSoundId = -1;
  tl_int16 endDummyPolyId = -1;
  tl_int16 effectCount = 0;
  AttachEffect* effects = nullptr;
  AttachSound sound;

 private:
  void FreeEffects();
};

// ---- states of the local player: coliseum, rescue signs, magic, lantern

class ChrColiseumEntrantSlot : public ChrAttachSysSlot {
 public:
  ChrColiseumEntrantSlot() : ChrAttachSysSlot(33, kUnsetKey) {}
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  tl_uint32 flags = 0;  // bit 0: requested since the last update
  tl_float32 timer = 0.0f;
  ChrIns* entrant = nullptr;
  tl_float32 position[3] = {};
  tl_float32 yaw = 0.0f;
};

class ChrRescueSignSlot : public ChrAttachSysSlot {
 public:
  ChrRescueSignSlot() : ChrAttachSysSlot(27, kUnsetKey) {}
  ~ChrRescueSignSlot() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  // Keys 2 and 3: a fresh slot picks its row at random.
  void ConfigureRandom();
  // Key 4: the row of the variant and sign kind; a reused slot asked for another row ends.
  void ConfigureRow(tl_int32 variant, tl_int32 signKind);
  tl_int32 Row() const { return static_cast<tl_int32>((flags >> 1) & 0x1F); }

  tl_uint32 flags = 0;  // bit 0 requested this frame; bits 1-5 the row
  tl_float32 timer = 0.0f;
  ChrIns* sender = nullptr;

 private:
  void SendSign();
  void WithdrawSigns();
};

class ChrRetributionMagicSlot : public ChrAttachSysSlot {
 public:
  ChrRetributionMagicSlot() : ChrAttachSysSlot(31, 0) {}
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void AddHit() { ++pendingHits; }

  tl_int32 hitTotal = 0;
  tl_float32 windowTime = 0.0f;
  tl_int32 pendingHits = 0;
};

class ChrResonanceMagicSlot : public ChrAttachSysSlot {
 public:
  ChrResonanceMagicSlot() : ChrAttachSysSlot(30, kUnsetKey) {}
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Request();

  tl_int32 level = 0;
  tl_float32 timer = 0.0f;
  tl_uint8 requested = 0;
};

class ChrLanternSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kRequested = 1 << 0, kLight = 1 << 1, kShown = 1 << 2, kFirst = 1 << 3, kSecond = 1 << 4 };
  ChrLanternSlot() : ChrAttachSysSlot(12, 0) {}
  ~ChrLanternSlot() override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(bool second, bool first);

  tl_uint16 flags = 0;
  tl_int32 lightIndex = -1;
  AttachEffect glowEffect;
  AttachEffect flameEffect;
};

// ---- weapon enchantment

class ChrWepEnchantSlot : public ChrAttachSysSlot {
 public:
  ChrWepEnchantSlot() : ChrAttachSysSlot(18, kUnsetKey) {}
  ~ChrWepEnchantSlot() override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(bool weaponBit, bool lookBitIn, tl_int32 sound, tl_int32 effect, tl_int32 lookTypeIn);
  // Below this squared length of the first enchant point's first row the points count as
  // collapsed: no effects and no sound.
  static tl_float32 s_degenerateThreshold;

  tl_int32 effectId = -1, requestedEffectId = -1;
  tl_int32 soundId = -1, requestedSoundId = -1;
  tl_float32 intensity = 0.0f;
  tl_float32 holdTime = 0.0f;
  tl_int8 lookType = 0, requestedLookType = 0;
  tl_uint8 lookBit = 0, requestedLookBit = 0;
  tl_uint8 flags = 0;  // bit 0 requested this frame; bit 1 part model 7 (clear: 8)
  tl_int16 effectCount = 0;
  AttachEffect* effects = nullptr;
  AttachSound sound;

 private:
  void ReleaseEffects();
};

class ChrSorceryWepSlot : public ChrAttachSysSlot {
 public:
  struct Hand {
    tl_uint32 entryFlags = 0;  // bit 0 wanted last frame, 1 spawned, 2 left hand, 8 alternative
    tl_int32 entryEffectId = -1;
    AttachEffect entryEffect;
  };
  ChrSorceryWepSlot() : ChrAttachSysSlot(11, 0) { hands[1].entryFlags = 4; }
  ~ChrSorceryWepSlot() override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(bool alternative0, bool alternative1);

  tl_uint16 flags = 0;  // bit 0 requested this frame; bit 1 shown
  Hand hands[2];

 private:
  static void ResetHand(Hand& hand);
};

// ---- the body sound

class ChrSingleSeSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kKeepCopy = 1 << 1, kKeep = 1 << 2 };
  ChrSingleSeSlot() : ChrAttachSysSlot(1, kUnsetKey) {}
  ~ChrSingleSeSlot() override { sound.Stop(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(tl_int32 dummy, tl_int32 type, tl_int32 id);

  tl_int32 soundType = -1, requestedSoundType = -1;
  tl_int32 soundId = -1, requestedSoundId = -1;
  tl_int16 dummyId = -1, requestedDummyId = -1;
  tl_int8 part = -1, requestedPart = -1;
  tl_uint16 flags = 0;
  AttachSound sound;
};

// ---- the burn

class ChrBurnSlot : public ChrAttachSysSlot {
 public:
  struct Point {
    tl_int32 pointIndex = 0;
    tl_float32 delay = 0.0f;
    AttachEffect effect;
  };
  ChrBurnSlot() : ChrAttachSysSlot(4, kUnsetKey) {}
  ~ChrBurnSlot() override;
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  // Sets the slot burning from a hit point (a fresh slot), or brings its points' delays
  // forward for another hit in the same frame (a reused slot before its first update).
  static void Ignite(ChrIns& chr, ChrBurnSlot& slot, const tl_float32 hit[3]);
  // Puts the burn out: no longer found, nothing more lights, burning flames go.
  static void Extinguish(ChrBurnSlot& slot);

  tl_int32 sfxId = -1;
  tl_int32 soundId = -1;
  tl_int16 dummyPolyId = -1;
  tl_int16 delayCount = 0;
  tl_float32* ignitionDelays = nullptr;
  tl_int32 pointCount = 0;
  Point* points = nullptr;
  tl_uint8 soundStarted = 0;
  AttachSound sound;
  tl_float32 elapsed = 0.0f;

 private:
  void FreeArrays();
};

// ---- camouflage and action points

class ChrCamouflageSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint8 { kCamouflaged = 1 << 0, kFar = 1 << 1, kRequested = 1 << 2 };
  ChrCamouflageSlot() : ChrAttachSysSlot(21, kUnsetKey) {}
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Set(bool camouflage, ChrAttachSys& sys, tl_int32 priority, tl_float32 nearDist, tl_float32 farDist,
           tl_float32 farA, tl_float32 nearA);

  tl_int32 priority = 0;
  tl_float32 nearDistance = 0.0f, farDistance = 0.0f;
  tl_float32 alpha = 0.0f, farAlpha = 0.0f, nearAlpha = 1.0f;
  tl_uint8 flags = 0;
};

class ChrActPntSlot : public ChrAttachSysSlot {
 public:
  struct Entry {
    tl_float32 lifeTimer;
    ActPnt* point;
  };
  ChrActPntSlot() : ChrAttachSysSlot(16, kUnsetKey) {}
  ~ChrActPntSlot() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Setup(tl_int32 n);
  ActPnt* FindValidPoint() const;
  // The entries sit right after the slot in its own allocation.
  Entry* Entries() { return reinterpret_cast<Entry*>(this + 1); }
  const Entry* Entries() const { return reinterpret_cast<const Entry*>(this + 1); }
  static tl_size SizeFor(tl_int32 n) { return sizeof(ChrActPntSlot) + static_cast<tl_size>(n) * sizeof(Entry); }

  tl_uint16 flags = 0;  // bit 0: hide the points in the next update
  tl_int16 pointCount = 0;
};

// ---- body effect and fade slots

class ChrShineTreasureSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kOn = 1 << 0, kDrawn = 1 << 1 };
  ChrShineTreasureSlot() : ChrAttachSysSlot(0, kUnsetKey) {}
  ~ChrShineTreasureSlot() override { effect.DeleteInstance(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(tl_int32 effect);

  tl_uint16 flags = 0;
  tl_int32 effectId = -1;
  AttachEffect effect;
};

class ChrShinpanshaHaraSlot : public ChrAttachSysSlot {
 public:
  ChrShinpanshaHaraSlot() : ChrAttachSysSlot(23, kUnsetKey) {}
  ~ChrShinpanshaHaraSlot() override { effect.DeleteInstance(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  tl_uint16 flags = 0;  // bit 0: requested this frame
  AttachEffect effect;
};

class ChrStatueDeadSlot : public ChrAttachSysSlot {
 public:
  ChrStatueDeadSlot() : ChrAttachSysSlot(29, kUnsetKey) {}
  // Lets go of the handles; the effects run on without the slot.
  ~ChrStatueDeadSlot() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  tl_uint32 stoneFlag = 0;
  tl_int32 effectCount = 0;
  AttachEffect* effects = nullptr;

 private:
  void ReleaseHandles();
};

class alignas(16) ChrRigidOffsetSfxSlot : public ChrAttachSysSlot {
 public:
  enum : tl_uint16 { kDrawn = 1 << 0, kSpawned = 1 << 1, kFloatSwitch = 1 << 2 };
  ChrRigidOffsetSfxSlot() : ChrAttachSysSlot(8, -1) {}
  ~ChrRigidOffsetSfxSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  void Configure(const tl_float32 offset34[12], bool floatSwitch, tl_int32 effect, tl_int32 rigid);

  tl_int32 effectId = -1;
  tl_int16 rigidIndex = -1;
  tl_uint16 flags = 0;
  tl_float32 offset[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  AttachEffect effect;
};

class alignas(16) ChrSoulEatSlot : public ChrAttachSysSlot {
 public:
  ChrSoulEatSlot() : ChrAttachSysSlot(10, -1) {}
  ~ChrSoulEatSlot() override { effect.DeleteInstanceTree(); }
  bool KeepOnSweep() override;
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;
  // The effect choice and where the soul comes from (the source's dummy polygon, given
  // as a byte: 255 is none).
  void Start(bool first, bool second, const ChrIns* source, bool third, tl_uint8 dummyId);

  tl_uint16 flags = 0;  // bit 0 started; bits 1-3 the effect choice
  tl_float32 startPoint[4] = {0, 0, 0, 1};
  AttachEffect effect;
};

class ChrSoulDeadSlot : public ChrAttachSysSlot {
 public:
  ChrSoulDeadSlot() : ChrAttachSysSlot(22, kUnsetKey) {}
  AttachSysSlotBaseImpl* Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  tl_float32 timer = 0.0f;
};

// The kind's own lines of a slot's debug page (foot effect, condition, weapon
// enchantment, rigid offset), under the common lines (ChrAttachDebugLines.cpp).
void AddChrSlotDebugLines(AttachSysSlotBaseImpl* slot, DbgMenuNode* node);

// The treasure shine of the character of a handle: on asks for the shine slot with the
// effect, off switches the slot found with kind 0 and key 0 off (it ends in its next
// update). False when the handle names no character.
bool SwitchChrShineTreasure(tl_int32 chrHandle, tl_int32 effectId, bool on);

}  // namespace NS_ZARN
