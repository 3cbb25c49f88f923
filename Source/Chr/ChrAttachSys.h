// The character's attach system: the slots that follow a character (effects, sounds,
// lights, fades, signs), renewed by the character's update while they are wanted and
// updated once a frame after it. The slot kinds derive from ChrAttachSysSlot.
#pragma once

#include "Source/Field/AttachSys.h"

namespace NS_ZARN {

class ChrIns;
class ChrActPntSlot;
class ChrBurnSlot;
class ChrCamouflageSlot;
class ChrSorceryWepSlot;
class ChrRigidOffsetSfxSlot;
class ChrSoulEatSlot;
class ChrWepEnchantSlot;
class ChrColiseumEntrantSlot;
class ChrLanternSlot;
class ChrRescueSignSlot;
class ChrResonanceMagicSlot;
class ChrRetributionMagicSlot;
class ChrConditionSfxSeSlot;
class ChrFootEffectSlot;
class ChrMagicGoodsUseSfxSlot;
class ChrMultiSfxSlot;
class ChrShineTreasureSlot;
class ChrShinpanshaHaraSlot;
class ChrSingleOneshotSfxSlot;
class ChrSingleSeSlot;
class ChrSingleSfxSlot;
class ChrSingleTraceSfxSlot;
class ChrSoulDeadSlot;
class ChrStatueDeadSlot;
class ChrHellkiteBreathSlot;

// Built by the character for each update: the owner, its model draw instance (may be
// null) and the owner again when it is a player (else null).
struct CHR_ATTACHSYS_SLOT_UPDATE_ARG {
  ChrIns* chr = nullptr;
  void* model = nullptr;
  ChrIns* player = nullptr;
};

class ChrAttachSysSlot : public AttachSysSlotBase<CHR_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  using AttachSysSlotBase::AttachSysSlotBase;
  // The slot's debug page goes with it.
  ~ChrAttachSysSlot() override;
};

class ChrAttachSys : public AttachSysBase<CHR_ATTACHSYS_SLOT_UPDATE_ARG> {
 public:
  ChrAttachSys() = default;
  ~ChrAttachSys() override {}

  // The debug-page title of a character slot kind; null for the kinds no slot uses.
  static const tl_wchar* GetKindTitle(tl_int32 kind);
  // The slot's debug page under `debugParent`: a node titled by the kind, the key line
  // and the slot-type line. Nothing without a parent or a title, or when the node cannot
  // be added (the slot keeps a null page and works on).
  void BuildSlotDebugPage(AttachSysSlotBaseImpl* slot);

  // The Add of a kind: the slot made at the head of the list (16-byte aligned for the
  // kinds with vector fields) with its debug page; null when memory is short.
  template <class T, class... A>
  T* AddKindSlot(tl_size alignment, A&&... args) {
    T* slot = AddSlotAligned<T>(alignment, std::forward<A>(args)...);
    if (slot) BuildSlotDebugPage(slot);
    return slot;
  }
  // The Request of a keyed kind: a key of 0 or more finds the in-use slot (marked
  // reused); otherwise, and for a negative key, the kind's Add with the key written.
  // Single-instance kinds request key 0.
  template <class T, class... A>
  T* RequestKindSlot(tl_int32 kind, tl_int32 key, A&&... args) {
    if (key >= 0) {
      if (AttachSysSlotBaseImpl* found = FindSlot(kind, key)) {
        found->MarkReused();
        return static_cast<T*>(found);
      }
    }
    T* slot = AddKindSlot<T>(4, std::forward<A>(args)...);
    if (slot) slot->SetKey(key);
    return slot;
  }

  // False without a character: the frame's pass is skipped and the slots keep their
  // state. Otherwise the character's alpha scale returns to 1.0 and its camouflage bit
  // is cleared (the fading slots set them again during the pass); true.
  bool PreUpdate(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) override;

  // The update argument for a character.
  static CHR_ATTACHSYS_SLOT_UPDATE_ARG MakeArg(ChrIns& chr);
  // Whether the slots that show effects count the owner as shown: drawable, its entry
  // not dead, a generated entry suspended, the entry active and visible this frame.
  static bool IsOwnerShown(const ChrIns& chr);

  // ---- slot kinds (ChrAttachSlots.h): Add makes a new slot (null when memory is short);
  // Request finds the in-use slot of the key (marked reused) or adds one with that key;
  // a negative key always adds.
  ChrSingleSeSlot* AddSingleSeSlot();
  ChrSingleSeSlot* RequestSingleSeSlot(tl_int32 key);
  ChrSingleSfxSlot* AddSingleSfxSlot();
  ChrSingleSfxSlot* RequestSingleSfxSlot(tl_int32 key);
  ChrMultiSfxSlot* AddMultiSfxSlot();
  ChrMultiSfxSlot* RequestMultiSfxSlot(tl_int32 key);
  ChrBurnSlot* AddBurnSlot();
  ChrBurnSlot* RequestBurnSlot(tl_int32 key);
  ChrSingleOneshotSfxSlot* AddSingleOneshotSfxSlot();
  ChrSingleTraceSfxSlot* AddSingleTraceSfxSlot();
  ChrSingleTraceSfxSlot* RequestSingleTraceSfxSlot(tl_int32 key);
  ChrMagicGoodsUseSfxSlot* AddMagicGoodsUseSfxSlot();
  ChrMagicGoodsUseSfxSlot* RequestMagicGoodsUseSfxSlot(tl_int32 key);
  ChrFootEffectSlot* AddFootEffectSlot();
  ChrConditionSfxSeSlot* AddConditionSfxSeSlot();
  ChrConditionSfxSeSlot* RequestConditionSfxSeSlot(tl_int32 key);
  ChrColiseumEntrantSlot* AddColiseumEntrantSlot();
  ChrColiseumEntrantSlot* RequestColiseumEntrantSlot();
  ChrRescueSignSlot* AddRescueSignSlot();
  ChrRetributionMagicSlot* AddRetributionMagicSlot();
  ChrRetributionMagicSlot* RequestRetributionMagicSlot();
  ChrResonanceMagicSlot* AddResonanceMagicSlot();
  ChrResonanceMagicSlot* RequestResonanceMagicSlot();
  ChrLanternSlot* AddLanternSlot();
  ChrLanternSlot* RequestLanternSlot();
  ChrWepEnchantSlot* AddWepEnchantSlot();
  ChrRigidOffsetSfxSlot* AddRigidOffsetSfxSlot();
  ChrSoulEatSlot* AddSoulEatSlot();
  ChrSorceryWepSlot* AddSorceryWepSlot();
  ChrSorceryWepSlot* RequestSorceryWepSlot();
  ChrActPntSlot* AddActPntSlot(tl_size size);
  ChrActPntSlot* RequestActPntSlot(tl_size size);
  ChrCamouflageSlot* AddCamouflageSlot();
  ChrCamouflageSlot* RequestCamouflageSlot();
  ChrShineTreasureSlot* AddShineTreasureSlot();
  ChrShineTreasureSlot* RequestShineTreasureSlot();
  ChrShinpanshaHaraSlot* AddShinpanshaHaraSlot();
  ChrShinpanshaHaraSlot* RequestShinpanshaHaraSlot();
  ChrStatueDeadSlot* AddStatueDeadSlot();
  ChrStatueDeadSlot* RequestStatueDeadSlot();
  ChrSoulDeadSlot* AddSoulDeadSlot();
  ChrSoulDeadSlot* RequestSoulDeadSlot();

  // ---- requests combined with their configuration
  // The landing dust: a one-off effect 20344 at the character's origin.
  void PlayLandingSfx();
  // A trace between two attach points; a slot of the key holding other values is let go.
  void RequestSingleTraceSfx(tl_int32 key, tl_int32 effectId, tl_int32 part, tl_int32 dummyA, tl_int32 dummyB);
  // A magic or goods use effect; with `restart` or other values the old slot of the key is
  // let go (effects 22723, 22724 and 22726 deleted at once).
  void RequestMagicGoodsUseSfx(tl_int32 key, tl_int32 effectId, tl_int32 part, tl_int32 dummy, bool restart);
  // A footstep effect (base id plus the floor material's low byte) for a shown character.
  void StartFootEffect(ChrIns& chr, tl_int32 baseId, tl_int32 dummy);
  // A condition of `key` with its start effect (a fresh request only) and end effects.
  ChrConditionSfxSeSlot* StartConditionSfxSe(tl_int32 key, tl_int32 dummy, tl_int32 sfx, tl_int32 sound,
                                             tl_int32 startDummy, tl_int32 startSfx, tl_int32 startSound,
                                             tl_int32 endDummy, tl_int32 endSfx, tl_int32 endSound);
  // The coliseum post: requested this frame (a fresh slot waits 5 s).
  ChrColiseumEntrantSlot* RequestColiseumEntrant();
  // Rescue signs of group 2 or 3 (a random row) and of group 4 (the row of variant and kind).
  void RequestRescueSign(tl_int32 key);
  void RequestRescueSignRow(tl_int32 variant, tl_int32 signKind);
  void RequestLantern(bool second, bool first);
  void RequestResonanceMagic();
  void AddRetributionHit();
  // The enchantment of weapon 0 (part model 8) or 1 (part model 7).
  void RequestWepEnchant(tl_int32 weapon, tl_int32 effectId, tl_int32 soundId, tl_int32 lookType, bool lookBit);
  void RequestSingleSe(tl_int32 type, tl_int32 key, tl_int32 id, tl_int32 dummy);
  // Burns of the family of keys 0-2 (StartBurn) or 10-12 (StartBurnSecond) from a hit.
  void StartBurn(ChrIns* chr, const tl_float32 hit[3]);
  void StartBurnSecond(ChrIns* chr, const tl_float32 hit[3]);
  void SetCamouflage(tl_int32 priority, tl_float32 nearDistance, tl_float32 farDistance, tl_float32 farAlpha,
                     tl_float32 nearAlpha, bool camouflage);
  // The action-point slot sized for the character's dummy polygons 220..228.
  void RequestActPnt(ChrIns& chr);
  void RequestShinpanshaHara();
  // Fresh: the fade starts (instant: the character is gone next update); 0. Found again:
  // 100 while the fade is running, else 0.
  tl_int32 RequestSoulDead(bool instant);
  // The dragon's breath over a map object (ChrBreathSlot.h): always a new slot.
  ChrHellkiteBreathSlot* AddHellkiteBreathSlot();
  void StartHellkiteBreath(tl_int32 kind, tl_int32 dragonEntity, tl_int32 targetEntity);

 private:
  void StartBurnFamily(ChrIns* chr, const tl_float32 hit[3], tl_int32 firstKey);
};

// The draw layer's rules for a character's model: the draw-class flag from CHR_TYPE, the
// init attribute and the special-effect-134 bit, and the draw type number (0..21) from
// the bit, CHR_TYPE, the init attribute and the character's queries 185 and 180.
tl_int32 ChrDrawClassFlag(tl_int32 chrType, tl_int32 initAttribute, bool bit134);
tl_int32 ComputeChrDrawType(bool bit134, tl_int32 chrType, tl_int32 initAttribute, tl_int32 query185,
                            tl_int32 query180);

}  // namespace NS_ZARN
