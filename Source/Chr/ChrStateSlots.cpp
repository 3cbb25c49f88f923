// The local player's state slots: the coliseum entrant post, the rescue signs, the
// retribution and resonance magic and the lantern.
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"

namespace NS_ZARN {

namespace {

struct RescueSignRow {
  tl_float32 angle;
  tl_int32 pointId;
  tl_uint8 variant;
  tl_uint8 signKind;
};

constexpr tl_uint32 kGroup2Map = 0x0C000000u, kGroup3Map = 0x0F010000u, kGroup4Map = 0x0C010000u;
// Radians within plus or minus pi, picked by the two low bits of the row when the key is 2.
constexpr tl_float32 kGroup2Angles[4] = {3.1394982f, -2.9578094f, -1.3901547f, 0.53407073f};
constexpr tl_float32 kSignHalfPi = 1.5707964f, kSignPi = 3.1415927f;
// The rows repeat in runs of four, so a draw from 0 to 11 picks each of the three points with the
// same weight: rows 0 to 3 give 151022, 4 to 7 give 151010 and 8 to 11 give 151000.
const RescueSignRow kGroup3Rows[12] = {
    {-kSignHalfPi, 151022, 0, 9}, {-kSignHalfPi, 151022, 0, 9}, {-kSignHalfPi, 151022, 0, 9}, {-kSignHalfPi, 151022, 0, 9},
    {-kSignHalfPi, 151010, 0, 9}, {-kSignHalfPi, 151010, 0, 9}, {-kSignHalfPi, 151010, 0, 9}, {-kSignHalfPi, 151010, 0, 9},
    {kSignHalfPi, 151000, 0, 9},  {kSignHalfPi, 151000, 0, 9},  {kSignHalfPi, 151000, 0, 9},  {kSignHalfPi, 151000, 0, 9}};
// Variant 1 fills rows 0 to 9 and variant 0 rows 10 to 19. Kinds 12 to 18 occur once per variant;
// kind 19 occurs three times per variant and is not sent by SendSign.
const RescueSignRow kGroup4Rows[20] = {
    {0.0f, 121310, 1, 19},     {kSignPi, 121310, 1, 12},      {0.0f, 121330, 1, 19},    {kSignHalfPi, 121330, 1, 13},
    {kSignPi, 121330, 1, 14},      {-kSignHalfPi, 121330, 1, 15}, {0.0f, 121350, 1, 19},    {kSignHalfPi, 121350, 1, 16},
    {kSignPi, 121350, 1, 17},      {-kSignHalfPi, 121350, 1, 18}, {0.0f, 121300, 0, 19},    {kSignPi, 121300, 0, 12},
    {0.0f, 121320, 0, 19},     {kSignHalfPi, 121320, 0, 13},  {kSignPi, 121320, 0, 14},     {-kSignHalfPi, 121320, 0, 15},
    {0.0f, 121340, 0, 19},     {kSignHalfPi, 121340, 0, 16},  {kSignPi, 121340, 0, 17},     {-kSignHalfPi, 121340, 0, 18}};

void Translation3(const AttachMatrix& m, tl_float32 out[3]) { out[0] = m.X(), out[1] = m.Y(), out[2] = m.Z(); }

}  // namespace

// ---- ChrColiseumEntrantSlot

AttachSysSlotBaseImpl* ChrColiseumEntrantSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  // Bit 0 is a request that lasts one update. It is cleared below, so the slot ends on the next
  // update unless someone sets it again in between.
  if (!(flags & 1)) {
    entrant = nullptr;
    EndSlot();
    SetKey(-1);
    return nullptr;
  }
  flags &= ~1u;
  // The request is already used up here, but the timer stands still while there is no player.
  if (!arg.player) return nullptr;
  timer -= dt;
  // While requests keep coming, a post goes out each time the timer runs down, and the reset to 30
  // below spaces the next one.
  if (timer > 0.0f) return nullptr;
  entrant = arg.player;
  tl_float32 p[4], angles[4];
  arg.player->GetPhysicsPosition(p);
  arg.player->GetPhysicsAngles(angles);
  position[0] = p[0], position[1] = p[1], position[2] = p[2];
  yaw = angles[1];
  GetChrAttachLinks().PostColiseumEntrant(position, 0x0C010000u, yaw);
  timer = 30.0f;
  return nullptr;
}

// ---- ChrRescueSignSlot

ChrRescueSignSlot::~ChrRescueSignSlot() {
  // A set sender means SendSign has run and its signs have not been withdrawn yet.
  if (sender) WithdrawSigns();
}

void ChrRescueSignSlot::ConfigureRandom() {
  flags |= 1;
  // A renewed slot keeps its row and its running timer; the draw happens once, when the slot is
  // new.
  if (IsReused()) return;
  const tl_uint32 r = GetChrAttachLinks().NextRandom();
  const tl_uint32 row = key == 2 ? (r & 3) : (r % 12);
  // The row lives in bits 1 to 5, above the request bit: row 11 is stored as 0x16 and bit 0 stays
  // as it was.
  flags = (flags & ~0x3Eu) | (row << 1);
  timer = 30.0f;
  sender = nullptr;
}

void ChrRescueSignSlot::ConfigureRow(tl_int32 variant, tl_int32 signKind) {
  tl_int32 found = -1;
  for (tl_int32 i = 0; i < 20; ++i) {
    // The first match wins. Variant 0 with kind 13 finds row 13, while variant 1 with kind 19
    // stops at row 0.
    if (kGroup4Rows[i].variant == variant && kGroup4Rows[i].signKind == signKind) {
      found = i;
      break;
    }
  }
  if (IsReused()) {
    flags |= 1;
    // Another row asked for: not renewed, so the slot ends and withdraws its signs.
    if (found >= 0 && found != Row()) flags &= ~1u;
    return;
  }
  // A pair that is not in the table falls back to row 0, whose kind 19 sends nothing. Setting bit
  // 0 here also makes the request for the first update.
  flags = (flags & ~0x3Eu) | 1u | (static_cast<tl_uint32>(found >= 0 ? found : 0) << 1);
  timer = 5.0f;
  sender = nullptr;
}

// The caller must have set sender, which is dereferenced here. The masks and remainders keep the
// index inside each table whatever the flags hold.
void ChrRescueSignSlot::SendSign() {
  ChrAttachLinks& links = GetChrAttachLinks();
  const tl_float32 origin[3] = {0.0f, 0.0f, 0.0f};
  if (key == 2) {
    links.SendSummonSignAt(*sender, 8, kGroup2Map, origin, kGroup2Angles[Row() & 3], 120100);
  } else if (key == 3) {
    const RescueSignRow& r = kGroup3Rows[Row() % 12];
    links.SendSummonSignAt(*sender, 9, kGroup3Map, origin, r.angle, r.pointId);
  } else if (key == 4) {
    const RescueSignRow& r = kGroup4Rows[Row() % 20];
    if (r.signKind <= 18) links.SendSummonSignAt(*sender, r.signKind, kGroup4Map, origin, r.angle, r.pointId);
  }
}

void ChrRescueSignSlot::WithdrawSigns() {
  ChrAttachLinks& links = GetChrAttachLinks();
  if (key == 2) {
    links.RemoveSign(8);
  } else if (key == 3) {
    links.RemoveSign(9);
  } else if (key == 4) {
    // Removes the whole range of kinds this key can send, so the current row does not matter.
    for (tl_int32 id = 12; id <= 18; ++id) links.RemoveSign(id);
  }
}

AttachSysSlotBaseImpl* ChrRescueSignSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (flags & 1) {
    if (arg.player) {
      timer -= dt;
      if (timer <= 0.0f) {
        // Set before SendSign, which needs it, and kept afterwards so that ending or destroying
        // the slot withdraws the sign.
        sender = arg.player;
        SendSign();
        flags &= ~1u;
        timer = 30.0f;
        return nullptr;
      }
    }
    // The request is used up even when no sign was due, so the slot has to be configured again
    // before each update.
    flags &= ~1u;
    return nullptr;
  }
  if (sender) {
    // This has to come before SetKey(-1), because WithdrawSigns chooses the signs by key.
    WithdrawSigns();
    sender = nullptr;
  }
  EndSlot();
  SetKey(-1);
  return nullptr;
}

// ---- ChrRetributionMagicSlot

AttachSysSlotBaseImpl* ChrRetributionMagicSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ChrAttachLinks& links = GetChrAttachLinks();
  if (links.HasActiveState(*arg.chr, 170)) {
    // Hits gathered since the last update are counted as one batch. With none, the window runs
    // down and the total is lost when it reaches zero.
    if (pendingHits == 0) {
      windowTime -= dt;
      if (windowTime <= 0.0f) hitTotal = 0, windowTime = 0.0f;
    } else {
      hitTotal += pendingHits;
      // Each batch below the limit reopens the window to 3. Batches of 2, 2 and 1 inside it reach
      // 5 and cast the magic, after which counting starts from zero.
      if (hitTotal < 5) {
        windowTime = 3.0f;
      } else {
        links.CastMagic(*arg.chr, 5710, 8, true, true);
        links.CancelStateKind(*arg.chr, 170);
        hitTotal = 0, windowTime = 0.0f;
      }
      pendingHits = 0;
    }
  } else {
    hitTotal = 0, pendingHits = 0, windowTime = 0.0f;
  }
  // With neither a total nor an open window there is nothing to carry over, so the slot ends; this
  // includes the update that cast the magic.
  if (hitTotal <= 0 && windowTime <= 0.0f) EndSlot();
  return nullptr;
}

// ---- ChrResonanceMagicSlot

void ChrResonanceMagicSlot::Request() {
  requested = 1;
  // A new slot starts with the timer at zero, so the first update with a positive dt applies the
  // effect at once. A renewed one keeps its 3 second rhythm.
  if (!IsReused()) level = 0, timer = 0.0f;
}

AttachSysSlotBaseImpl* ChrResonanceMagicSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (!requested) {
    EndSlot();
    return nullptr;
  }
  ChrAttachLinks& links = GetChrAttachLinks();
  timer -= dt;
  if (timer < 0.0f) {
    timer = 3.0f;
    tl_int32 current, base;
    links.GetResonance(current, base);
    // A negative current level falls back to the base. The bonus is added before clamping: current
    // -1, base 4 and state 169 give 5, clamped to 4, and effect 44.
    level = current >= 0 ? current : base;
    if (links.HasActiveState(*arg.chr, 169)) ++level;
    level = level < 0 ? 0 : level > 4 ? 4 : level;
    links.ApplySpecialEffect(*arg.chr, 40 + level);
    links.SetMenuResonanceLevel(level);
  }
  requested = 0;
  return nullptr;
}

// ---- ChrLanternSlot

ChrLanternSlot::~ChrLanternSlot() {
  // An index outside 0 to 511 means no light is held, so nothing is freed.
  if (lightIndex >= 0 && lightIndex < 512) GetChrAttachLinks().FreePointLight(lightIndex);
  glowEffect.DeleteInstanceTree();
  flameEffect.DeleteInstanceTree();
}

// Drops the effects and reports that the slot is not kept. The light stays held until the
// destructor frees it.
bool ChrLanternSlot::KeepOnSweep() {
  glowEffect.DeleteInstanceTree();
  flameEffect.DeleteInstanceTree();
  return false;
}

void ChrLanternSlot::Configure(bool second, bool first) {
  if (IsReused()) {
    flags = static_cast<tl_uint16>(flags & ~kFirst);
  } else {
    // A new slot must not see a stale index or kLight, or Update would move a light it does not
    // own. A renewed slot keeps both.
    lightIndex = -1;
    flags = static_cast<tl_uint16>(flags & ~(kLight | kShown | kFirst));
  }
  flags = static_cast<tl_uint16>((flags & ~(kFirst | kSecond)) | (second ? kSecond : 0) | (first ? kFirst : 0) |
                                 kRequested);
}

AttachSysSlotBaseImpl* ChrLanternSlot::Update(tl_float32 dt, const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  if (!(flags & kRequested)) {
    EndSlot();
    return nullptr;
  }
  ChrAttachLinks& links = GetChrAttachLinks();
  const ChrIns& chr = *arg.chr;
  const bool second = (flags & kSecond) != 0;
  // When both options are set, second wins.
  const bool first = !second && (flags & kFirst) != 0;
  const tl_int32 lightDummy = first ? 211 : 203;
  const tl_int32 effectDummy = second ? 201 : first ? 211 : 203;
  AttachMatrix lightAt, effectAt;
  if (!links.GetDummyPolyTransform(chr, lightDummy, lightAt)) lightAt = AttachMatrix();
  if (!links.GetDummyPolyTransform(chr, effectDummy, effectAt)) effectAt = AttachMatrix();
  tl_int32 bank = chr.floorHit ? links.GetFloorLightId(chr) : -1;
  // The low byte moves up by 30 and wraps, the high part stays: 0x0105 becomes 0x0123. The test on
  // bank keeps -1 as the mark for no bank.
  if (bank >= 0 && (first || second)) bank = (bank & 0x7F00) | (((bank & 0xFF) + 30) & 0xFF);
  const bool shown = ChrAttachSys::IsOwnerShown(chr);
  flags = static_cast<tl_uint16>(shown ? (flags | kShown) : (flags & ~kShown));
  tl_float32 lightPos[3];
  Translation3(lightAt, lightPos);
  if (shown) {
    if (flags & kLight) {
      if (lightIndex >= 0 && lightIndex < 512) links.SetLightPosition(lightIndex, lightPos);
    } else if (bank != -1) {
      // With all lights in use the lantern asks again next update rather than staying
      // dark until it is hidden.
      lightIndex = links.AllocPointLight(lightPos, bank);
      if (lightIndex >= 0) flags |= kLight;
    }
    if (flags & kLight) {
      if (first) {
        if (glowEffect.IsEmpty()) glowEffect.Spawn(20239, effectAt);
      } else {
        glowEffect.DeleteInstance();
      }
      glowEffect.SetTransform(effectAt);
      if (second) {
        if (flameEffect.IsEmpty()) flameEffect.Spawn(209, effectAt);
      } else {
        flameEffect.DeleteInstance();
      }
      flameEffect.SetTransform(effectAt);
    } else {
      glowEffect.DeleteInstance();
      flameEffect.DeleteInstance();
    }
    if (lightIndex >= 0 && lightIndex < 512) links.AdvanceLight(lightIndex, bank, dt);
  } else if (flags & kLight) {
    // Clearing kLight makes this release happen once per hiding, and lets a new light be requested
    // when the owner is shown again.
    flags = static_cast<tl_uint16>(flags & ~kLight);
    if (lightIndex >= 0 && lightIndex < 512) links.FreePointLight(lightIndex);
    lightIndex = -1;
    glowEffect.DeleteInstance();
    flameEffect.DeleteInstance();
  }
  flags = static_cast<tl_uint16>(flags & ~kRequested);
  return nullptr;
}

}  // namespace NS_ZARN
