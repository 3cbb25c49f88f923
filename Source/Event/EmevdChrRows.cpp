// Bank 2004 of the event files: characters (logic and team, placement and warps, death,
// invincibility and gravity, special effects, AI requests, event bodies, masks and
// background reading). A row whose character is missing does nothing; the script
// method bodies it shares test that themselves.
#include <iterator>

#include "Source/Event/EmevdActionRows.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventCondition.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace chrrows {
namespace {

using namespace emevdrows;

tl_int32 I32(const tl_uint8* a, tl_uint32 at) { return EmevdArgI32(a, at); }
tl_int32 Chr(const ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 at = 0) { return ins.ResolveEntity(I32(a, at)); }
bool Exists(tl_int32 entityId) { return ZarnEventMan::GetInstance() && EventConditionLinks::Get().GetChr(entityId).exists; }

// Rows with the character (resolved) first and the proxy's method after it.
#define CHR_ROW(name, body)                                         \
  void name(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {         \
    ZarnEventProxy* proxy = Proxy();                                      \
    const tl_int32 chr = Chr(ins, a);                                     \
    if (!proxy) return;                                                   \
    (void)chr;                                                            \
    body;                                                                 \
  }

CHR_ROW(EnableLogic, proxy->EnableLogic(chr, ArgOn(a, 4)))
CHR_ROW(SetTeamPlus, proxy->SetTeamTypePlus(chr, a[4], true))
CHR_ROW(SetEnabled, proxy->SetDisable(chr, !ArgOn(a, 4)))
CHR_ROW(SetCommandIndex, proxy->SetEventCommandIndex(chr, I32(a, 4), a[8]))
CHR_ROW(SetGravity, proxy->SetDisableGravity(chr, !ArgOn(a, 4)))
CHR_ROW(SetEventTarget, proxy->SetEventTarget(chr, Chr(ins, a, 4)))
CHR_ROW(SetDeadMode, proxy->SetDeadMode(chr, ArgOn(a, 4)))
CHR_ROW(ChangeInitPlacement, proxy->ChangeInitPosAng(chr, Chr(ins, a, 4)))
CHR_ROW(SetImmortal, (proxy->SetDeadMode(chr, ArgOn(a, 4)), proxy->EnableInvincible(chr, ArgOn(a, 4))))
CHR_ROW(ClearTargetAndThink, (proxy->ClearTarget(chr), proxy->ResetThink(chr)))
CHR_ROW(SendEventRequest, proxy->SendEventRequest(chr, a[8], static_cast<tl_float32>(I32(a, 4))))
CHR_ROW(SetMovePoint, proxy->SetMovePoint(chr, Chr(ins, a, 4), EmevdArgF32(a, 8)))
CHR_ROW(ChangeThink, proxy->ChangeThink(chr, I32(a, 4)))
CHR_ROW(ResetThink, proxy->ResetThink(chr))
CHR_ROW(EraseSpEffect, proxy->EraseEventSpecialEffect_2(chr, I32(a, 4)))
CHR_ROW(SetBackreadOff, proxy->SetDisableBackread_forEvent(chr, ArgOn(a, 4)))
CHR_ROW(ShowHpGauge, proxy->DisableHpGauge(chr, !ArgOn(a, 4)))
CHR_ROW(ForceOmission, proxy->ForceSetOmissionLevel(I32(a, 0), ArgOn(a, 4), a[5]))
CHR_ROW(AlwaysBackread, proxy->SetAlwayEnableBackread_forEvent(I32(a, 0), ArgOn(a, 4)))
CHR_ROW(SetCollision, proxy->SetColiEnable(I32(a, 0), ArgOn(a, 4)))
CHR_ROW(SetTeam, proxy->SetTeamType(I32(a, 0), a[4]))
// The opening death: the action controller's death kind 8 and state 2, the kill, and the
// death completed with its drop, reward and record (the full form of "OpeningDead").
CHR_ROW(OpeningDeath, proxy->OpeningDeadPlus(I32(a, 0), true, true, true))
#undef CHR_ROW

// The moves of rows 3, 40, 41 and 42: kind 0 to the target object's dummy polygon, 1
// to the target point, 2 onto the target character's placement (at its dummy polygon);
// any other kind moves nothing.
void MoveChr(ZarnEventProxy* proxy, tl_int32 chr, tl_uint8 kind, tl_int32 target, tl_int32 dummyPoly) {
  switch (kind) {
    case 0:
      proxy->WarpDmy(chr, target, dummyPoly);
      break;
    case 1:
      proxy->Warp(chr, target);
      break;
    case 2:
      proxy->CharactorCopyPosAng(target, dummyPoly, chr);
      break;
    default:
      break;
  }
}
void Move(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) MoveChr(proxy, Chr(ins, a), a[4], Chr(ins, a, 8), I32(a, 12));
}
// The warps of row 41 keep the character's relation to its hit: the placement itself is
// the same here, since a warp never unbinds the attached hit.
void MoveKeepingHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 size) { Move(ins, a, size); }
void MoveOntoHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 size) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  proxy->SetHitInfo(Chr(ins, a), I32(a, 16));
  Move(ins, a, size);
}
void MoveOntoOthersHit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 size) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 chr = Chr(ins, a);
  const tl_int32 other = I32(a, 16);
  if (Exists(chr) && Exists(other)) {
    const tl_int32 hit = EventActorLinks::Get().GetChrStandingHit(other);
    if (hit != -1) EventActorLinks::Get().AttachToMapHit(chr, hit, false);
  }
  Move(ins, a, size);
}

// Killed as the script method does, with its "DisableCollection" bit the inverted byte.
void Kill(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chr = Chr(ins, a);
  if (!Proxy() || !Exists(chr)) return;
  EventActorLinks& actors = EventActorLinks::Get();
  actors.SetChrFlag(chr, EventChrFlag::kDisableCollection, !ArgOn(a, 4));
  actors.ForceChrDead(chr);
}
void AddSpEffect(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chr = Chr(ins, a);
  if (Proxy() && Exists(chr)) EventActorLinks::Get().AddChrSpEffect(chr, I32(a, 4), chr, false);
}
void SetStayAnims(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chr = Chr(ins, a);
  const tl_int32 ids[5] = {I32(a, 4), I32(a, 8), I32(a, 12), I32(a, 16), I32(a, 20)};
  if (Proxy() && Exists(chr)) EventActorLinks::Get().SetSpStayAnims(chr, ids);
}
// Turns to the target, then waits (with suppression) for its turning animation to end,
// from the next frame.
void Turn(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chr = Chr(ins, a);
  if (ZarnEventProxy* proxy = Proxy()) proxy->TurnCharactor(chr, Chr(ins, a, 4));
  ins.SetSendSuppressed(true);
  ins.AddTestedCondition(0, new EcTestAnimPlaying(chr, -1));
  ins.SetContinue(false);
}

// ---- event bodies: the manager's 40 slots

void CreateBody(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const tl_int32 chr = Chr(ins, a);
  if (!man || !Proxy() || !Exists(chr)) return;
  ZarnEventMan::EventBody* body = man->AddEventBody(ArgI16(a, 4), chr, I32(a, 8), ins.GetMapId());
  if (!body) return;
  body->scales[0] = EmevdArgF32(a, 12);
  body->scales[1] = EmevdArgF32(a, 16);
  body->flags[0] = a[6];
  body->flags[1] = a[20];
  body->flags[2] = a[21];
}
ZarnEventMan::EventBody* BodyOf(ZarnEmkEventIns& ins, const tl_uint8* a) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->FindEventBody(I32(a, 4), Chr(ins, a)) : nullptr;
}
// With set maximum the maximum takes the value and the body is refreshed (its HP back to
// the new maximum); without it the HP never rises above the maximum.
void SetBodyHp(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventMan::EventBody* body = BodyOf(ins, a);
  if (!body) return;
  const tl_int32 value = I32(a, 8);
  if (ArgOn(a, 12)) {
    body->maxHp = value;
    body->hp = value;
  } else {
    body->hp = value < body->maxHp ? value : body->maxHp;
  }
}
void SetBodyReactions(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventMan::EventBody* body = BodyOf(ins, a)) {
    body->reactions[0] = I32(a, 8);
    body->reactions[1] = I32(a, 12);
  }
}
void SetBodyDamage(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventMan::EventBody* body = BodyOf(ins, a)) body->damage = I32(a, 8);
}

// Operation 0 clears, 1 sets, 2 toggles bit (bit mod 32); another applies it unchanged.
void ChangeHitMaskBit(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 chr = Chr(ins, a);
  const tl_uint32 bit = a[4] % 32u;
  switch (a[5]) {
    case 0:
      proxy->SubHitMaskByBit(chr, bit);
      break;
    case 1:
      proxy->AddHitMaskByBit(chr, bit);
      break;
    case 2:
      proxy->SwitchHitMask(chr, static_cast<int>(1u << bit));
      break;
    default:
      proxy->SwitchHitMask(chr, 0);
      break;
  }
}
void SetNetUpdateMask(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chr = Chr(ins, a);
  if (Proxy() && Exists(chr)) EventActorLinks::Get().SetNetUpdateMask(chr, I32(a, 4));
}
// The flags first <= id < end that are on, added to the base value, as the request.
void SendFlagCountRequest(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  // A range longer than the store holds flags counts nothing, as the flag-count test does.
  tl_int32 count = 0;
  const tl_int64 first = I32(a, 12), end = I32(a, 16);
  if (end - first <= EcTestMultiEventFlagState::kMaxFlags) {
    for (tl_int64 id = first; id < end; ++id) {
      if (ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(id))) ++count;
    }
  }
  proxy->SendEventRequest(I32(a, 0), a[8], static_cast<tl_float32>(static_cast<tl_int64>(I32(a, 4)) + count));
}

const EmevdInstructionRow kBank2004[] = {
    {1, &EnableLogic, 5},          {2, &SetTeamPlus, 5},
    {3, &Move, 16},                {4, &Kill, 5},
    {5, &SetEnabled, 5},           {6, &SetCommandIndex, 9},
    {8, &AddSpEffect, 8},          {9, &SetStayAnims, 24},
    {10, &SetGravity, 5},          {11, &SetEventTarget, 8},
    {12, &SetDeadMode, 5},         {13, &ChangeInitPlacement, 8},
    {14, &Turn, 8},                {15, &SetImmortal, 5},
    {16, &ClearTargetAndThink, 4}, {17, &SendEventRequest, 9},
    {18, &SetMovePoint, 12},       {19, &ChangeThink, 8},
    {20, &ResetThink, 4},          {21, &EraseSpEffect, 8},
    {22, &CreateBody, 22},         {23, &SetBodyHp, 13},
    {24, &SetBodyReactions, 16},   {25, &SetBodyDamage, 12},
    {27, &ChangeHitMaskBit, 6},    {28, &SetNetUpdateMask, 8},
    {29, &SetBackreadOff, 5},      {30, &ShowHpGauge, 5},
    {32, &SendFlagCountRequest, 20}, {34, &ForceOmission, 6},
    {35, &AlwaysBackread, 5},      {37, &OpeningDeath, 4},        {39, &SetCollision, 5},
    {40, &MoveOntoHit, 20},        {41, &MoveKeepingHit, 16},
    {42, &MoveOntoOthersHit, 20},  {44, &SetTeam, 5},
};

}  // namespace
}  // namespace chrrows

void AppendChrRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows) {
  if (bank == 2004) rows.insert(rows.end(), std::begin(chrrows::kBank2004), std::end(chrrows::kBank2004));
}

}  // namespace NS_ZARN
