/*
 * Turns the timed events of an animation into actions on the owning character, such as attacks,
 * magic, effects, sounds, equipment changes and action flags. OnEvent packs a cursor into a call
 * with parameters, time and span; Dispatch checks the parameter size and then switches on the
 * event type, passing the longer cases to helpers. Parameters are raw bytes read at fixed offsets,
 * so that check has to come before any read. Some cases act only on the frame that enters the
 * event, others on each call. Results land in the character, its ActionFlags and the linked effect
 * and sound systems.
 */
#include "Source/Chr/ChrTaeAnimEvent.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

tl_int32 I32(const tl_uint8* p, tl_uint32 at) {
  tl_uint32 v = 0;
  // Assembled byte by byte, low byte first, so neither the alignment of p nor the host's byte
  // order matters: 10 27 00 00 reads as 10000.
  for (int i = 0; i < 4; ++i) v |= static_cast<tl_uint32>(p[at + i]) << (8 * i);
  return static_cast<tl_int32>(v);
}
tl_int16 I16(const tl_uint8* p, tl_uint32 at) {
  // The casts restore the sign, so FF FF reads as -1, which callers treat as no key or no dummy
  // point.
  return static_cast<tl_int16>(static_cast<tl_uint16>(p[at] | (p[at + 1] << 8)));
}
tl_float32 F32(const tl_uint8* p, tl_uint32 at) {
  const tl_int32 v = I32(p, at);
  tl_float32 f;
  // Copies the bit pattern; a plain cast would convert the integer's value instead.
  std::memcpy(&f, &v, 4);
  return f;
}
tl_int8 I8(const tl_uint8* p, tl_uint32 at) { return static_cast<tl_int8>(p[at]); }

// The bit must be 0 to 31, since a larger shift is undefined. Callers that take the bit from data
// check it first.
void SetBit(tl_uint32& word, tl_int32 bit) { word |= 1u << bit; }

// from + (to - from) x (time - start) / (end - start); `from` for an empty span.
tl_float32 Interpolate(const TaeEventCall& call, tl_float32 from, tl_float32 to) {
  const tl_float32 len = call.span[1] - call.span[0];
  if (len == 0.0f) return from;
  // For a span of 2 to 4 at time 3, going from 0 to 1 gives 0.5. Nothing is clamped, so a time
  // outside the span runs past the end values.
  return from + (to - from) * (call.time - call.span[0]) / len;
}

// The effect-slot kind of a time-act kind value: 1 gives 7, 2 gives 8, else 255.
tl_int32 SlotKind(tl_int32 kind) { return kind == 1 ? 7 : (kind == 2 ? 8 : 255); }

// The assembly's arm style and the character's hold record; state flags B bit 4 is
// cleared. (The player's grip effects have no update of their own to run.)
void TaeSetArmStyle(ChrIns& chr, ChrAsm& a, tl_int32 style) {
  a.armStyle = style;
  chr.SetHandMode(style);
  chr.stateFlags2 = static_cast<tl_uint8>(chr.stateFlags2 & ~0x10);
}

// The equipment written back to a player's game data.
void TaeStoreAsm(ChrIns& chr, bool changed) {
  // Characters that are not a PlayerIns have no game data to write back and are left alone.
  PlayerIns* player = dynamic_cast<PlayerIns*>(&chr);
  if (!player) return;
  player->StoreChrAsmToGameData();
  if (changed) player->equipChanged = 1;
}

// A bow (kind 10) or crossbow (11) in the hand (0 left, 1 right) decides: its arrow or
// bolt selection moves to the other ammunition slot when that slot holds an id. False
// when the weapon is neither.
bool TaeToggleAmmunition(ChrAsm& a, tl_int32 hand, bool* changed) {
  const tl_int32 kind = a.GetWeaponKind(hand == 0 ? ChrAsm::kPseudoLeftWeapon : ChrAsm::kPseudoRightWeapon);
  if (kind != 10 && kind != 11) return false;
  const tl_int32 sel = kind == 10 ? (hand == 0 ? ChrAsm::kLeftArrow : ChrAsm::kRightArrow)
                                  : (hand == 0 ? ChrAsm::kLeftBolt : ChrAsm::kRightBolt);
  // The selection is 0 or 1 and this flips it.
  const tl_int32 next = (a.selections[sel] + 1) % 2;
  // Arrows use equipment slots 4 and 6, bolts 5 and 7. An id of -1 marks an empty slot, and then
  // the selection stays.
  if (a.GetEquipId(2 * next + (kind == 10 ? 4 : 5)) != -1) {
    a.selections[sel] = next;
    *changed = true;
  }
  // True even when nothing moved: the weapon was a bow or crossbow, so the caller must not go on
  // to the other hand.
  return true;
}

// A mask of eight bytes: bit i set when byte i is 1.
tl_uint32 ByteMask(const tl_uint8* p) {
  tl_uint32 mask = 0;
  for (int i = 0; i < 8; ++i)
    if (p[i] == 1) mask |= 1u << i;
  // Bytes 1, 0, 1 followed by zeros give 5. A byte holding anything but 1 leaves its bit clear.
  return mask;
}

}  // namespace

tl_int32 RemapTaeSoundType(tl_int32 type, tl_int32 chrType) {
  // Types 8 and 9 never come out of this function, so a caller that treats them specially has to
  // test the type before remapping.
  if (type != 1 && type != 8 && type != 9) return type;
  switch (chrType) {
    case 1: case 2: case 3: case 4: case 10: case 11: case 12: return 10;
    default: return 1;
  }
}

// The fewest bytes each type may carry, enough for the highest offset Dispatch and its helpers
// read. Raise a size here when a case starts reading further. Types not listed return 0 and pass
// the size check.
tl_uint32 GetTaeParamSize(tl_uint32 type) {
  switch (type) {
    case 225: case 226: case 230: case 500: return 1;
    case 32: case 33: case 65: case 66: case 67: case 101: case 110: case 145: case 192: case 224: case 227:
    case 229: case 231: case 232: case 234: case 302: case 303: case 305: case 308: case 401: return 4;
    case 64: return 5;
    case 5: case 112: case 121: case 128: case 193: case 228: case 233: case 235: case 304: return 8;
    case 236: return 9;
    case 0: case 1: case 96: case 99: case 100: case 104: case 108: case 109: case 114: case 115: case 116: case 118:
    case 119: case 144: case 306: case 307: return 12;
    case 2: return 14;
    case 129: case 130: case 300: return 16;
    case 120: return 24;
    default: return 0;
  }
}

ActionFlags* ChrTaeAnimEvent::GetFlags() const {
  // An override replaces the controller's flags. The result is null without an override when there
  // is no owner or controller, so users test it before writing.
  if (flagsOverride_) return flagsOverride_;
  return owner_ && owner_->ctrl ? owner_->ctrl->GetActionFlags() : nullptr;
}

void ChrTaeAnimEvent::OnEvent(const TaeEventCursor& cursor) {
  if (cursor.type < 0) return;
  TaeEventCall call;
  call.type = static_cast<tl_uint32>(cursor.type);
  call.params = cursor.params;
  call.paramSize = cursor.paramSize;
  // The event is evaluated at the end of the step just played, which is the time Interpolate works
  // from.
  call.time = cursor.to;
  call.begin = cursor.entered ? 1 : 0;
  call.span[0] = cursor.GetStart();
  call.span[1] = cursor.GetEnd();
  Dispatch(call);
}

void ChrTaeAnimEvent::Dispatch(const TaeEventCall& call) {
  if (!call.params || !owner_) return;
  // Short data is reported and skipped, since the cases below read the bytes without further
  // checks.
  if (call.paramSize < GetTaeParamSize(call.type)) {
    TLTrace("ChrTaeAnimEvent: event type %d needs %d parameter bytes, the data holds %d", static_cast<tl_int32>(call.type),
            static_cast<tl_int32>(GetTaeParamSize(call.type)), static_cast<tl_int32>(call.paramSize));
    return;
  }
  ChrIns& chr = *owner_;
  ChrActionLinks& links = GetChrActionLinks();
  ActionFlags* flags = GetFlags();
  const tl_uint8* p = call.params;
  const bool special = chr.IsSpecialChrType();
  switch (call.type) {
    case 0: OnActionFlag(call, flags); break;
    case 1:
      // The behaviour id in the data is resolved against the attacking hand before the attack
      // starts.
      if (!special) chr.StartAttack(chr.ResolveBehaviorId(I32(p, 8), chr.GetAttackHand()), I32(p, 0), I32(p, 4), 1);
      break;
    case 2:
      if (!special) OnBehavior(call);
      break;
    case 5:
      // Unlike type 1, the id at offset 4 is passed on unresolved.
      if (!special) chr.StartAttack(I32(p, 4), 0, I32(p, 0), 1);
      break;
    case 64:
      if (!special) chr.CastMagic(chr.GetCurrentMagicId(), I32(p, 0), call.begin, p[4] == 0 ? 1 : 0);
      break;
    case 65:
      // Only the local player is asked whether the selected goods can be used; other characters go
      // straight to the use.
      if (!special && call.begin && (!chr.IsLocalPlayer() || chr.CanUseSelectedGoods()))
        chr.UseGoods(chr.currentItemId, I32(p, 0));
      break;
    case 66:
    case 67: {
      const tl_int32 id = I32(p, 0);
      if (special) break;
      SpecialEffect* list = chr.GetSpecialEffect();
      if (list && list->HasEntryWithId(id)) break;  // an entry already listed stays as it is
      // Types 66 and 67 differ only in the last argument. The call is repeated on each frame until
      // the id is found in the list.
      chr.ApplySpecialEffect(id, &chr, 0, 1.0f, 1.0f, 1.0f, call.type == 67);
      break;
    }
    case 96: {
      const tl_int32 key = I32(p, 8);
      // A key of zero or above identifies an effect that is refreshed on each call. A negative key
      // has no such identity, so it starts once, on entry. The same test recurs in the cases
      // below.
      if (!special && (key >= 0 || call.begin)) links.StartSingleEffect(chr, key, 1, 0, I32(p, 0), 255, I32(p, 4));
      break;
    }
    case 99:
      if (!special) links.StartSingleEffect(chr, I32(p, 8), 1, 1, I32(p, 0), 255, I32(p, 4));
      break;
    case 100:
      if (!special) links.StartSingleEffect(chr, I32(p, 8), 0, 1, I32(p, 0), 255, I32(p, 4));
      break;
    case 101:
      if (!special) links.StartSingleEffect(chr, I32(p, 0), 1, 0, -1, 255, -1);
      break;
    case 104: {
      // The data's key only decides whether to run; the effect itself goes under the fixed key
      // 10001.
      if (!special && (I32(p, 8) >= 0 || call.begin)) links.UpdateMultiEffect(chr, 10001, 0, I32(p, 0), I32(p, 4));
      break;
    }
    case 108: {
      const tl_int32 key = I32(p, 8);
      if (!special && (key >= 0 || call.begin)) links.UpdateMultiEffect(chr, key, 0, I32(p, 0), I32(p, 4));
      break;
    }
    case 109:
      if (!special) links.UpdateMultiEffect(chr, I32(p, 8), 1, I32(p, 0), I32(p, 4));
      break;
    case 110:
      if (!special) links.UpdateMultiEffect(chr, I32(p, 0), 0, -1, -1);
      break;
    case 112: {
      const tl_int32 t = chr.chrType;
      // Left out are types 1 to 4 and 10 to 12, the same ones RemapTaeSoundType maps to sound type
      // 10.
      if (!special && call.begin && (t == 0 || (t >= 5 && t <= 9) || t > 12))
        links.StartFootEffect(chr, I32(p, 0), I32(p, 4));
      break;
    }
    case 32:
      if (ChrAsm* a = static_cast<ChrAsm*>(chr.GetChrAsm())) {
        TaeSetArmStyle(chr, *a, I32(p, 0));
        TaeStoreAsm(chr, false);
      }
      break;
    case 33: {
      ChrAsm* a = static_cast<ChrAsm*>(chr.GetChrAsm());
      ChrManipulator* m = chr.ctrl ? chr.ctrl->GetActiveManipulator() : nullptr;
      // Equipment is switched once per event, for the local player or for a character whose
      // manipulator is not driven by the network.
      if (!call.begin || !a || !(chr.IsLocalPlayer() || (chr.Query42() && m && !m->IsNetworkDriven()))) break;
      const tl_int32 index = I32(p, 0);
      bool changed = false;
      if (index == 0 || index == 1) {
        // The selection held at this moment is handed to the manipulator, and the arm style
        // returns to one hand.
        if (m) m->equipSlotRequests[index] = a->selections[index];
        TaeSetArmStyle(chr, *a, ChrAsm::kOneHand);
        changed = true;
      } else if (index == 2) {
        // The left hand is tried first. If its weapon uses no ammunition and the right weapon is
        // held in both hands, the right one is toggled instead. Index 3 mirrors this.
        if (!TaeToggleAmmunition(*a, 0, &changed) && a->armStyle == ChrAsm::kRightBothHand)
          TaeToggleAmmunition(*a, 1, &changed);
      } else if (index == 3) {
        if (!TaeToggleAmmunition(*a, 1, &changed) && a->armStyle == ChrAsm::kLeftBothHand)
          TaeToggleAmmunition(*a, 0, &changed);
      }
      if (changed) TaeStoreAsm(chr, true);
      break;
    }
    case 114:
    case 115: {
      // A magic or goods use effect: the effect base of what is in use plus id x 100.
      const tl_int32 key = I32(p, 8);
      if (special || !(key >= 0 || call.begin)) break;
      // Only type 114 passes true as the last argument, and only on the entering frame.
      chr.attachSys.RequestMagicGoodsUseSfx(key, chr.GetUseEffectId(I32(p, 0)), SlotKind(I16(p, 4)), I16(p, 6),
                                            call.type == 114 && call.begin);
      break;
    }
    case 116: {
      // The thrown partner's effect material: its ArmorSFX, 29 for a special CHR_TYPE.
      const tl_int32 key = I32(p, 8);
      if (!(key >= 0 || call.begin)) break;
      // A pair handle of -1 means nobody is being thrown; then, or when the lookup finds no one,
      // the material is 0.
      ChrIns* partner = chr.throwNode && chr.throwNode->pairHandle != -1
                            ? links.FindChrByHandle(chr.throwNode->pairHandle)
                            : nullptr;
      const tl_int32 material = !partner ? 0 : (partner->IsSpecialChrType() ? 29 : partner->armorSfx);
      links.StartSingleEffect(chr, key, 1, 0, I32(p, 0) + material, 255, I32(p, 4));
      break;
    }
    case 118: {
      const tl_int32 key = I16(p, 10);
      if (!special && (key >= 0 || call.begin))
        links.RequestTraceEffect(chr, key, I32(p, 0), SlotKind(I16(p, 4)), I16(p, 6), I16(p, 8));
      break;
    }
    case 119: {
      const tl_int32 key = I32(p, 8);
      if (special || !(key >= 0 || call.begin) || !chr.GetChrAsm()) break;
      const tl_int32 weapon = chr.GetEquipId(chr.GetAttackHand());
      // The thousands of the weapon id, modulo 100, select a block of ten effects: weapon 1234000
      // gives 34, so 340 is added to the base id.
      links.StartSingleEffect(chr, key, 0, 0, I32(p, 0) + ((weapon / 1000) % 100) * 10, 255, I32(p, 4));
      break;
    }
    case 120: {
      const tl_int32 key = I32(p, 20);
      if (special || !(key >= 0 || call.begin)) break;
      const tl_int32 t = chr.chrType;
      // The parameters hold four effect ids at offsets 0, 4, 8 and 12, and index picks one. Some
      // character types have a fixed index; the rest take it from the attribute.
      tl_int32 index = 0;
      if (t == 2 || t == 12) index = 3;
      else if (t == 8) index = 1;
      else if (t == 1) index = 2;
      else {
        const tl_uint8 attribute = chr.GetCharaInitAttribute();
        index = attribute == 1 ? 2 : (attribute == 2 ? 3 : 0);
      }
      links.UpdateMultiEffect(chr, key, 0, I32(p, 4 * index), I32(p, 16));
      break;
    }
    case 121:
      if (!special) OnHeroPointTransfer(call);
      break;
    case 128:
    case 129:
    case 130:
      if (!special) OnSound(call);
      break;
    case 144:
      if (!special && call.begin) {
        tl_float32 m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        const tl_int32 dummyPoly = I16(p, 0);
        // The matrix is three rows of four with the translation in elements 3, 7 and 11. Without a
        // usable dummy point the character's own matrix supplies the position.
        if (dummyPoly < 0 || !chr.FindDummyPoly(dummyPoly, m)) chr.GetRotationMatrix(m);
        const tl_float32 at[4] = {m[3], m[7], m[11], 1.0f};
        links.Rumble(at, I16(p, 2), F32(p, 4), F32(p, 8));
      }
      break;
    case 145:
      if (call.begin && I16(p, 2) == 0 && chr.IsLocalPlayer()) links.RumbleById(I16(p, 0));
      break;
    case 192: chr.alpha = F32(p, 0); break;
    case 193: chr.alphaScale = Interpolate(call, F32(p, 0), F32(p, 4)); break;
    // This type reads no parameter bytes and uses the event's span alone.
    case 24: links.SetLayerSpan(chr, call.span[0], call.span[1]); break;
    case 228: {
      const tl_float32 v = Interpolate(call, F32(p, 0), F32(p, 4));
      // At v 0.25 this passes mode 2 with 0.75. From 1 upward the mode is -1, and at 0 or below it
      // is 1.
      links.SetBlend(chr, v >= 1.0f ? -1 : (v > 0.0f ? 2 : 1), 1.0f - v);
      break;
    }
    case 234: links.SetTimeActOffset(chr, I32(p, 0)); break;
    case 224:
      if (flags) flags->turnSpeed = static_cast<tl_float32>(I32(p, 0));
      break;
    case 225:
      if (flags) flags->percentA = p[0];
      break;
    case 226:
      // The byte is a percentage, so 50 becomes 0.5.
      if (flags) flags->frameScale = static_cast<tl_float32>(p[0] * 0.01);
      break;
    case 227: {
      const tl_int32 n = I32(p, 0);
      // The number comes from the data, so it is held to the 32 bits of the word before shifting.
      if (flags && n >= 0 && n <= 31) SetBit(flags->eventBits, n);
      break;
    }
    case 229:
      if (!special) chr.EmitAiSound(I32(p, 0));
      break;
    case 230:
      if (flags) flags->percentB = p[0];
      break;
    case 231:
      if (flags && call.begin) flags->messageArg = I32(p, 0);
      break;
    case 232:
      if (flags && chr.GetChrAsm()) {
        SetBit(flags->carryFlags, 3);
        flags->stateByteA = I8(p, 0), flags->stateByteB = I8(p, 1);
        flags->stateByteC = I8(p, 2), flags->stateByteD = I8(p, 3);
      }
      break;
    case 233:
      if (call.begin) {
        chr.stateFlags2 = static_cast<tl_uint8>(chr.stateFlags2 | 0x02);
        chr.Hook148(0, static_cast<tl_int32>(ByteMask(p)));
      }
      break;
    case 235:
      if (call.begin) links.SetBoneGroupMask(chr, ByteMask(p));
      break;
    case 236: {
      tl_float32 v = Interpolate(call, F32(p, 0), F32(p, 4));
      // The last byte chooses the reduction: 0.8 with a Query178 of 0.25 becomes 0.6. Values other
      // than 0 and 1 leave v unscaled.
      if (p[8] == 0) v *= 1.0f - chr.Query178();
      else if (p[8] == 1) v *= 1.0f - chr.Query179();
      if (flags) {
        SetBit(flags->actionFlags2, 4);
        flags->motionScaleValue = v;
      }
      break;
    }
    case 300: OnConditionalFlag(call, flags); break;
    case 302:
    case 401:
      // Applied once on entry, without the list test of types 66 and 67.
      if (call.begin) chr.ApplySpecialEffect(I32(p, 0), &chr, 0, 1.0f, 1.0f, 1.0f, call.type == 401);
      break;
    case 303: links.RequestAnimation(chr, I32(p, 0)); break;
    case 304:
      if (!special && call.begin) chr.StartThrowAttack(chr.ResolveBehaviorId(I32(p, 4), chr.GetAttackHand()), p[0]);
      break;
    case 306:
      if (!special) chr.SetModelParam(static_cast<tl_uint32>(I32(p, 8)), Interpolate(call, F32(p, 0), F32(p, 4)));
      break;
    case 305: {
      if (flags) flags->rangeLow = F32(p, 0);
      if (call.begin) {
        // The durability is set once on entry, so later frames do not refill it. A parameter of 40
        // with factor 1.5 gives 60; a negative factor is stored as it is.
        const tl_float32 x = chr.Query89();
        chr.ExtraSADurability = x >= 0.0f ? F32(p, 0) * x : x;
      }
      break;
    }
    case 307: {
      if (special) break;
      // Bit 2 decides how the judge id is looked up: through Query45, or through ResolveBehaviorId
      // with these flags. The whole word also goes on to StartAttack.
      const tl_int32 f = I32(p, 4);
      const tl_int32 judge = I32(p, 8);
      const tl_int32 id =
          (f & 0x04) ? chr.Query45(judge) : chr.ResolveBehaviorId(judge, chr.GetAttackHand(), static_cast<tl_uint32>(f));
      chr.StartAttack(id, I16(p, 0), I16(p, 2), f);
      break;
    }
    case 308:
      if (flags) {
        SetBit(flags->actionFlags2, 30);
        flags->talkLookFactor = static_cast<tl_float32>(I32(p, 0));
      }
      break;
    case 500:
      if (flags) {
        SetBit(flags->actionFlags, 14);
        flags->frameByte = p[0];
      }
      break;
    default: break;
  }
}

void ChrTaeAnimEvent::OnActionFlag(const TaeEventCall& call, ActionFlags* flags) {
  ChrIns& chr = *owner_;
  const tl_int32 sub = I32(call.params, 0);
  ActionFlagEvent e;
  e.kind = sub;
  e.paramFloat1 = F32(call.params, 4);
  e.paramWord2 = I32(call.params, 8);
  e.entered = call.begin != 0;
  // Sub-event 57 tests Query42; the others test for a special character type.
  e.chrCheck = sub == 57 ? chr.Query42() : chr.IsSpecialChrType();
  // The flags see the event first. The actions below run on the character even when there are no
  // flags.
  if (flags) flags->ApplyEvent(e);
  switch (sub) {
    case 46: {
      WorldChrEntry* entry = chr.GetEntry();
      // The dead bit set at the end of this block makes the later frames of the event skip it, so
      // collision and slots are handled once.
      if (entry && !entry->IsDead()) {
        if (chr.ctrl) {
          chr.ctrl->SetCollisionFlags(0x40);
          chr.ctrl->UpdateCollisionFilter();
        }
        chr.attachSys.SweepSlots();
        entry->flags = static_cast<tl_uint8>(entry->flags | WorldChrEntry::kDead);
      }
      break;
    }
    case 12:
      if (call.begin) chr.PerformDeath();
      break;
    case 47:
      if (call.begin) chr.KillFromTimeAct();  // nothing once the dead bit is set
      break;
    case 48:
      if (call.begin) chr.DropItemLotIfDead();
      break;
    case 76: chr.DropItemLot(); break;  // a lot drops once (the character's own flag)
    case 62:
      if (ChrPhysicsFrame* pf = GetChrUpdateLinks().GetPhysicsFrame(chr)) pf->pushBack = 1;
      break;
    case 88: chr.stateFlags2 = static_cast<tl_uint8>(chr.stateFlags2 & ~0x10); break;
    case 95: chr.SetModelFlagC(true); break;
    default: break;
  }
}

void ChrTaeAnimEvent::OnConditionalFlag(const TaeEventCall& call, ActionFlags* flags) {
  ChrIns& chr = *owner_;
  const tl_uint8* p = call.params;
  // The limit moves from the second parameter to the third over the span and is compared with the
  // value picked below. An unknown selector compares 0.
  const tl_float32 v = Interpolate(call, F32(p, 4), F32(p, 8));
  tl_float32 u = 0.0f;
  switch (I32(p, 0)) {
    case 1: u = chr.Query174(); break;
    case 2: u = chr.Query175(); break;
    case 3: u = chr.Query172(); break;
    case 5: u = chr.GetMagicStatFraction(); break;
    default: break;
  }
  if (!flags) return;
  const bool below = u < v;
  ActionFlagEvent e;
  // Some flags are raised below the limit and others at or above it. With u 0.3 and v 0.5, case 4
  // applies event 4 while case 26 applies nothing; a kind of 0 means no event.
  switch (I32(p, 12)) {
    case 4: e.kind = below ? 4 : 0; break;
    case 11:
      if (!below) SetBit(flags->actionFlags, 5);
      break;
    case 16: e.kind = below ? 16 : 0; break;
    case 22: e.kind = below ? 22 : 0; break;
    case 26: e.kind = below ? 0 : 26; break;
    // No comparison here: the limit itself is stored on each frame.
    case 27: flags->rangeHigh = v; break;
    case 29: e.kind = below ? 29 : 0; break;
    case 31: e.kind = below ? 31 : 0; break;
    case 32:
      if (!below) SetBit(flags->actionFlags, 20);
      break;
    case 93:
      if (u >= v) SetBit(flags->actionFlags2, 29);
      break;
    default: break;
  }
  if (e.kind != 0) flags->ApplyEvent(e);
}

void ChrTaeAnimEvent::OnSound(const TaeEventCall& call) {
  ChrIns& chr = *owner_;
  ChrActionLinks& links = GetChrActionLinks();
  const tl_uint8* p = call.params;
  const tl_int32 original = I32(p, 0);
  tl_int32 number = I32(p, 4);
  if (call.type == 128 && !call.begin) return;
  // Type 128 carries only a type and a number, so it plays once, on entry, at the character's
  // position.
  const tl_int32 dummyPoly = call.type == 128 ? -1 : I32(p, 8);
  const tl_int32 key = call.type == 128 ? -1 : I32(p, 12);
  if (call.type != 128 && !(key >= 0 || call.begin)) return;
  if (call.type == 130) {
    if (!chr.IsLocalPlayer() && !chr.IsRemotePlayer()) return;
    // The two offsets add up: number 500 for character type 8 with Query37 false becomes 100501.
    if (chr.chrType == 8) number += 100000;
    if (!chr.Query37()) number += 1;
  }
  // The tests below use the original type, because 8 and 9 are already replaced in the remapped
  // one.
  const tl_int32 type = RemapTaeSoundType(original, chr.chrType);
  // The last two digits give way to the floor material: 1234 on material 7 becomes 1207. Type 9
  // does the same with the armour sound.
  if (original == 8) number = number - number % 100 + (chr.floorMaterial & 0xFF) % 100;
  if (original == 9) number = number - number % 100 + chr.armorSe % 100;
  if (key >= 0) {
    // A keyed sound is updated on each call and keeps its dummy point; a sound without a key is
    // played once at a fixed position.
    links.UpdateSingleSound(chr, key, dummyPoly, type, number);
    return;
  }
  tl_float32 at[4];
  tl_float32 m[12];
  if (dummyPoly >= 0 && chr.FindDummyPoly(dummyPoly, m)) {
    at[0] = m[3], at[1] = m[7], at[2] = m[11], at[3] = 1.0f;
  } else {
    chr.GetPhysicsPosition(at);
  }
  links.PlaySoundById(type, number, at);
}

void ChrTaeAnimEvent::OnBehavior(const TaeEventCall& call) {
  ChrIns& chr = *owner_;
  const tl_uint8* p = call.params;
  const tl_uint8 flag = p[12];
  const tl_uint8 everyFrame = p[13];
  // Runs on entry only, unless the last parameter byte is 1, which repeats it on each frame.
  if (!call.begin && everyFrame != 1) return;
  const tl_int32 unresolved = chr.GetAttackHand();
  const tl_int32 hand = unresolved;
  const tl_int32 behaviorId = chr.ResolveBehaviorId(I32(p, 8), hand);
  BehaviorParamRef row(chr.GetBehaviorParamKind(), behaviorId);
  bool allowed = true;
  // The row's kind is read before any cost is checked, and kinds 3 and 4 need the character's
  // consent for this id.
  const tl_uint8 kind = row.row.U8(28, 0);
  if (kind == 3 || kind == 4) allowed = chr.Query112(behaviorId, behaviorId);  // the player reads it as a magic id
  if (!allowed) return;
  // The local player cannot use a behaviour that costs durability without any left.
  if (chr.GetPlayerGameData() && chr.IsLocalPlayer() && row.row.S32(24, 0) != 0 && chr.Query120(hand) < 1) return;
  // Nor, with game data, one whose HeroPoint cost (row byte 29) is more than it holds.
  if (PlayerGameData* data = chr.GetPlayerGameData();
      data && GetChrFrameLinks().GetHeroPoint(data) - row.row.U8(29, 0) < 0)
    return;
  // Reached only after the checks above pass, so a refused behaviour does not set the event flag.
  if (behaviorId == 228600200 || behaviorId == 228600210 || behaviorId == 228600220)
    GetChrActionLinks().SetEventFlag(11505100);
  // The final argument is the inverse of the repeat byte: 1 for a behaviour used once, 0 for one
  // used on each frame.
  chr.UseBehavior(behaviorId, I32(p, 0), flag, hand, unresolved, call.begin, everyFrame != 1 ? 1 : 0);
}

void ChrTaeAnimEvent::OnHeroPointTransfer(const TaeEventCall& call) {
  ChrIns& chr = *owner_;
  ChrActionLinks& links = GetChrActionLinks();
  const tl_uint8* p = call.params;
  const tl_int32 base = I32(p, 0);
  const tl_int32 dummyPoly = I16(p, 4);
  const tl_int32 key = I8(p, 6);
  const tl_int32 mode = I8(p, 7);
  if (key < 0 && !call.begin) return;
  tl_int32 offset = 1;
  if (chr.GetVowType() == 4) {
    // The points choose a step: 45 gives 5, 80 or more gives 10, below 10 gives 1. The step serves
    // both as the offset of the effect id and as the amount to transfer.
    const tl_int32 v = chr.GetVowPoints(4);
    offset = v >= 80 ? 10 : (v >= 30 ? 5 : (v >= 10 ? 3 : 1));
  }
  // The effect starts in any mode. The transfer after it needs mode 1, the entering frame and a
  // throw partner.
  links.StartSingleEffect(chr, key, 1, 0, base + offset, -1, dummyPoly);
  if (mode != 1 || !call.begin || !chr.throwNode || chr.throwNode->pairHandle == -1) return;
  ChrIns* partner = links.FindChrByHandle(chr.throwNode->pairHandle);
  if (!partner) return;
  const void* peer = nullptr;
  bool suppressed = false;
  // When the local player takes from a player with a peer handle, the amount is sent to that peer
  // and no points change here.
  if (chr.IsLocalPlayer() && partner->IsPlayerIns()) peer = links.GetPeerHandle(*partner);
  // In the reverse case, with the local player as partner and a peer behind the taker, this side
  // changes no points either.
  if (chr.IsPlayerIns() && partner->IsLocalPlayer() && links.GetPeerHandle(chr)) suppressed = true;
  if (peer) {
    links.SendHeroPointTransfer(peer, offset);
    return;
  }
  if (suppressed) return;
  PlayerGameData* data = partner->GetPlayerGameData();
  const tl_int32 held = data ? GetChrFrameLinks().GetHeroPoint(data) : 0;
  // No more is taken than the partner holds: a step of 5 against 3 held moves 3. Without game data
  // held is 0, so nothing moves.
  const tl_int32 amount = offset < held ? offset : held;
  chr.AddHeroPoint(amount);
  partner->AddHeroPoint(-amount);
  // The partner's points are read again after the subtraction, so the event flag bits receive the
  // remaining total.
  if (data && partner->Query206() != -1)
    links.SetEventFlagBits(partner->Query206() + 1, 7, static_cast<tl_uint32>(GetChrFrameLinks().GetHeroPoint(data)));
}

}  // namespace NS_ZARN
