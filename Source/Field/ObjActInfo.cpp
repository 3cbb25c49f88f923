/*
 * Runs object actions as a state machine: a request opens the action, a character reserves it, the
 * object's animation runs, and the action ends or is made ready again. ProcessRequest and Reserve
 * move a record forward, Update times out the waiting states and closes a run, and EvaluateLinks
 * lets a group head end or reopen the records linked to it. State changes pass through
 * SetTriggerState, which restarts the shared timers. The trigger tests measure a character against
 * the object's dummy polygons and store the points that the debug drawing shows.
 */
#include "Source/Field/ObjActInfo.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Scalar.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"

namespace NS_ZARN {

namespace {

struct ActV3 {
  tl_float32 x, y, z;
};

ActV3 ActSub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
tl_float32 ActDot(const ActV3& a, const ActV3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
tl_float32 ActLength(const ActV3& v) { return SqrtF(ActDot(v, v)); }
// A zero-length vector normalises to itself.
ActV3 ActNormalise(const ActV3& v) {
  const tl_float32 len = ActLength(v);
  if (len == 0.0f) return v;
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

const char* GetObjActTriggerStateName(tl_int32 state) {
  static const char* const kNames[5] = {"Ob", "Req", "Chr", "Run", "End"};
  return state >= 0 && state < 5 ? kNames[state] : "?";
}

// A negative id counts as not playing, so a record whose runningObjAnim is -1 is taken as
// finished. The object must be on this very animation and its slot still playing.
bool IsObjPlayingAnim(const ObjIns& obj, tl_int32 animId) {
  if (animId < 0 || obj.GetAnimId() != animId) return false;
  void* anim = obj.GetInstances().anim;
  if (!anim || obj.GetAnimSlot() < 0) return false;
  return GetObjLinks().IsSlotPlaying(anim, obj.GetAnimSlot());
}

ObjActInfo::~ObjActInfo() {
  DestroyObjActState(state);
  state = nullptr;
  while (links) {
    // The next pointer is read before the link is destroyed. Destructor and memory are handled
    // apart because the memory goes back through WorldFeatureFree and not through delete.
    ObjActLink* next = links->next;
    links->~ObjActLink();
    WorldFeatureFree(links);
    links = next;
  }
}

// Looks the object up by handle at each call and keeps no pointer, so an object that has gone
// gives null; callers must test for it.
ObjIns* ObjActInfo::GetObject() const {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  return objects && ObjHandle != -1 ? objects->GetObjInsByHandle(ObjHandle) : nullptr;
}

void ObjActInfo::TraceLine(const char* why) const {
  TLTrace("objact %s [MyListIdx:%d][KickEventID:%d][ObjHandle:%x][TriggerState:%s][Kick:%s][Change:%s][SendNet:%s]",
          why, MyListIdx, KickEventID, static_cast<tl_uint32>(ObjHandle), GetObjActTriggerStateName(TriggerState),
          Kick ? "Y" : "N", Change ? "Y" : "N", SendNet ? "Y" : "N");
}

// ---- state changes

void ObjActInfo::SetTriggerState(tl_int32 s) {
  // Entering a state, even the current one, restarts both timers. Reserve relies on this: each
  // repeat call gives the reservation another second, and one that isn't renewed runs out in
  // Update.
  TriggerState = s;
  timeInState = 0.0f;
  reserveCountdown = 1.0f;
  TraceLine("state");
}

bool ObjActInfo::Reserve(tl_int32 chrHandle) {
  if (TriggerState != kObjActReq && TriggerState != kObjActChr) return false;
  reservingChr = chrHandle;
  SetTriggerState(kObjActChr);
  return true;
}

bool ObjActInfo::Stop() {
  // A running action can't be stopped this way; it has to finish through Update.
  if (TriggerState == kObjActRun) return false;
  SetTriggerState(kObjActEnd);
  return true;
}

bool ObjActInfo::ResetFinished() {
  if (TriggerState == kObjActEnd) {
    SetTriggerState(kObjActOb);
    return true;
  }
  if (TriggerState == kObjActOb) return true;
  TraceLine("reset refused");
  return false;
}

// Takes up a pending request. It opens an idle record, changes nothing on one already requested
// and is refused in any other state. The request is used up in every case, so it doesn't wait for
// the record to become free.
void ObjActInfo::ProcessRequest() {
  if (!requestPending) return;
  if (TriggerState == kObjActOb) {
    SetTriggerState(kObjActReq);
  } else if (TriggerState != kObjActReq) {
    // Traces the first refusal and then one in fifty (counts 0, 50, 100), so a request repeated
    // every frame doesn't fill the log.
    if (refusals_++ % 50 == 0) TraceLine("request refused");
  }
  requestPending = 0;
}

void ObjActInfo::KickEvent() {
  // Kick is cleared whether or not an event was posted, so one arming posts at most once; an id of
  // 0 means there is no event.
  if (Kick && KickEventID != 0) GetObjActLinks().PostObjActExecuted(KickEventID);
  Kick = 0;
}

// Brings linked records in line with whether this object is closed; one without a state counts as
// closed. Kind 0 links belong to the closed object and the other kinds to the open one. With the
// object closed, a kind 0 record in End goes back to Ob and a record of another kind is put in
// End; once it is open the roles swap.
void ObjActInfo::EvaluateLinks() {
  const bool closed = state ? state->IsInitialState() : true;
  for (ObjActLink* l = links; l; l = l->next) {
    ObjActInfo* r = l->record;
    if (!r) continue;
    const bool opens = l->kind == 0;
    if (opens != closed) {
      if (r->TriggerState != kObjActEnd) r->SetTriggerState(kObjActEnd);
    } else if (r->TriggerState == kObjActEnd) {
      r->SetTriggerState(kObjActOb);
    } else if (r->TriggerState != kObjActOb) {
      r->TraceLine("link left alone");
    }
  }
}

void ObjActInfo::Update(tl_float32 dt) {
  ObjActLinks& links = GetObjActLinks();
  switch (TriggerState) {
    case kObjActReq:
      timeInState += dt;
      if (timeInState >= eraseLimit) {
        timeInState = 0.0f;
        SetTriggerState(kObjActOb);
      }
      break;
    case kObjActChr:
      timeInState += dt;
      if (timeInState >= eraseLimit) {
        SetTriggerState(kObjActOb);
        reservingChr = -1;
      }
      reserveCountdown -= dt;
      // The erase limit above may have returned the record to Ob in this same update, so the state
      // is tested to avoid entering Ob twice.
      if (reserveCountdown <= 0.0f) {
        if (TriggerState != kObjActOb) SetTriggerState(kObjActOb);
        reserveCountdown = 3.0f;
        reservingChr = -1;
      }
      break;
    case kObjActRun: {
      ObjIns* obj = GetObject();
      if (!obj) {
        TraceLine("running without an object");
        break;
      }
      if (IsObjPlayingAnim(*obj, runningObjAnim)) break;
      runningObjAnim = -1;
      if (RowU8(kRowKickTiming) == 0) KickEvent();
      // The handle is cleared only after the notice, which needs it to say whose action has
      // finished.
      if (reservingChr != -1) links.NotifyObjActFinished(reservingChr);
      reservingChr = -1;
      if (state) SetTriggerState(kObjActEnd);
      Change = 0;
      // Only marks the navigation change; the block after the switch carries it out and, as it
      // runs in every state, tries again at each update until the object's resource is ready.
      navUpdatePending = 1;
      // Runs after this record has gone to End, so a link that lists it can put it straight back
      // to Ob.
      if (groupHead) groupHead->EvaluateLinks();
      break;
    }
    default:
      break;
  }
  if (navUpdatePending) {
    ObjIns* obj = GetObject();
    if (obj && obj->GetRes() && obj->GetRes()->IsReady() && navNodeId >= 0) {
      const bool closed = state ? state->IsInitialState() : true;
      links.SetNavNodeFlags(navMapId, navNodeId, kNavDoorFlag, !closed);
      navUpdatePending = 0;
    }
  }
}

// ---- tests

namespace {

// The object's dummy polygon: its world position and rotation rows; (0, 0, 0, 1) and the
// identity without a model or polygon.
void ActDmyPoly(const ObjIns& obj, tl_int32 id, Vec4* position, Mtx44* frame) {
  Mtx44 m;
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  void* model = obj.GetInstances().model;
  if (model && !GetObjLinks().GetDmyPolyMatrix(model, id, &m)) {
    // A failed lookup may have written part of the matrix, so the identity is built again and not
    // assumed.
    std::memset(&m, 0, sizeof m);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  }
  if (position) *position = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  if (frame) *frame = m;
}

Vec4 ActObjPosition(const ObjIns& obj) {
  // Here the translation is the last column, while the dummy polygon's matrix above keeps it in
  // row 3.
  const Mtx34& t = obj.GetPosRot();
  return {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
}

}  // namespace

void GetObjActDmyPoly(const ObjIns& obj, tl_int32 id, Vec4* position, Mtx44* frame) {
  ActDmyPoly(obj, id, position, frame);
}

// Tests whether the character stands close enough, looks at the action point and is on the right
// side of it. The in-range bit is cleared first, so any early return leaves it off. The action and
// display points are stored before the character is measured, so they are fresh even when the test
// fails.
bool ObjActInfo::TestTrigger(FieldInsBase* chr) {
  debugFlags &= static_cast<tl_uint8>(~kInRange);
  ObjIns* obj = GetObject();
  if (!chr || !obj || !state) return false;
  const tl_int32 a = state->GetOriginDmyPolyId(chr);
  const tl_int32 b = state->GetDirectionDmyPolyId(chr);
  Vec4 A = ActObjPosition(*obj);
  // Id 0 stands for the object's own position, which A already holds.
  if (a != 0) ActDmyPoly(*obj, a, &A, nullptr);
  actionPoint = A;
  Vec4 B;
  ActDmyPoly(*obj, b, &B, nullptr);
  const ActV3 u = ActNormalise(ActSub(B, A));
  // The row holds hundredths and the result is doubled: a value of 150 gives a radius of 3.0.
  const tl_float32 R = static_cast<tl_float32>(RowU16(kRowRadius) * 0.01) * 2.0f;
  displayPoint = {A.x + u.x * R, A.y + u.y * R, A.z + u.z * R, 1.0f};

  ObjActLinks& links = GetObjActLinks();
  Vec4 P;
  if (!links.GetChrPosition(chr, &P)) return false;
  // Written as a negated comparison, as are the two below, so that a NaN distance or angle fails
  // the test.
  if (!(ActLength(ActSub(A, P)) < R)) return false;
  Mtx34 rot;
  if (!links.GetChrFrame(chr, &rot)) return false;
  const ActV3 f = ActNormalise({-rot.m[0][2], rot.m[1][2], -rot.m[2][2]});
  // The row gives the angle allowed to either side: 60 degrees needs a dot product of at least
  // 0.5. The next line does the same for the character's place as seen from the action point,
  // against the direction u.
  if (!(ActDot(f, ActNormalise(ActSub(A, P))) >= FastCos(DegToRad(static_cast<tl_float32>(RowU8(kRowFacing)))))) return false;
  if (!(ActDot(u, ActNormalise(ActSub(P, A))) >= FastCos(DegToRad(static_cast<tl_float32>(RowU8(kRowPosition)))))) return false;
  debugFlags |= kInRange;
  return true;
}

bool ObjActInfo::TestSpecialConditions(FieldInsBase* chr) const {
  if (!chr || !state) return false;
  ObjActLinks& links = GetObjActLinks();
  // Conditions hold back only an object still in its initial state; later uses, and rows whose
  // first condition has type 0, pass freely.
  if (!state->IsInitialState() || !row || RowU8(kRowCond1Type) == 0) return true;
  const tl_int32 passFlag = RowS32(kRowPassFlag);
  if (passFlag != -1 && links.HasEventFlagStore() && links.GetEventFlag(passFlag)) return true;
  const bool local = links.IsLocalPlayer(chr);
  // Condition 1.
  const tl_int32 type1 = RowU8(kRowCond1Type);
  const tl_int32 id1 = RowU16(kRowCond1Id);
  // Passing condition 1 is enough. Failing it doesn't refuse yet but hands over to condition 2, so
  // either may open the action; with a second type of 0 the answer is then no. Goods count only
  // for the local player.
  if (type1 == 1 && local && links.HoldsGoods(id1)) return true;
  if (type1 == 2 && links.SpecialEffectRowExists(id1) && links.HasSpecialEffect(chr, id1)) return true;
  // Condition 2 decides.
  const tl_int32 type2 = RowU8(kRowCond2Type);
  const tl_int32 id2 = RowU16(kRowCond2Id);
  if (type2 == 1) return local && links.HoldsGoods(id2);
  if (type2 == 2) return links.SpecialEffectRowExists(id2) && links.HasSpecialEffect(chr, id2);
  return false;
}

// ---- ObjActCtrl

ObjActCtrl::~ObjActCtrl() {
  // The debug page goes before the list is freed, so no page is left over freed memory.
  RemoveDebugPage();
  WorldFeatureFree(list_);
}

}  // namespace NS_ZARN

// ---- debug drawing

namespace NS_ZARN {

void ObjActInfo::GetTriggerStateColour(tl_int32 s, tl_float32 (&colour)[4]) {
  static const tl_float32 kColours[6][4] = {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                                            {1.0f, 0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
                                            {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
  // Any state outside Ob to End takes the sixth colour, white.
  const tl_int32 i = s >= kObjActOb && s <= kObjActEnd ? s : 5;
  for (int c = 0; c < 4; ++c) colour[c] = kColours[i][c];
}

void ObjActInfo::DrawDebug(tl_uint8 blockFlags) const {
  const tl_uint8 kAll = kDrawLineToObj | kDrawInfo | kDrawLineToChr | kDrawActionPoint;
  // Bit 0 (the record's item is selected) draws everything.
  const tl_uint8 flags = static_cast<tl_uint8>((debugFlags & kDrawOn) ? kAll : (debugFlags | blockFlags) & kAll);
  // With no flag set the drawer isn't fetched, and without a drawer the object isn't looked up, so
  // the single test on obj covers all three cases.
  EzDraw* draw = flags ? GetWorldDebugEzDraw() : nullptr;
  ObjIns* obj = draw ? GetObject() : nullptr;
  if (!obj) return;
  ObjActLinks& links = GetObjActLinks();
  EzDrawState* s = draw->GetState();
  Vec4 stand;
  ActDmyPoly(*obj, state ? state->GetStandDmyPolyId() : -1, &stand, nullptr);
  if (flags & kDrawLineToObj) {
    Vec4 from;
    FieldInsBase* focus = links.GetFocusChr();
    if (focus && links.GetChrPosition(focus, &from)) {
      tl_float32 colour[4];
      GetTriggerStateColour(TriggerState, colour);
      s->SetColors(colour, colour);
      draw->DrawLine(from, stand);
    }
  }
  if (flags & kDrawLineToChr) {
    Vec4 to;
    FieldInsBase* chr = reservingChr != -1 ? links.GetChrByHandle(reservingChr) : nullptr;
    if (chr && links.GetChrPosition(chr, &to)) {
      const tl_float32 magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
      s->SetColors(magenta, magenta);
      draw->DrawLine(stand, to);
    }
  }
  if (flags & kDrawActionPoint) {
    const tl_float32 cyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    s->SetColors(cyan, cyan);
    EzDrawSphere(actionPoint, draw, 0.1f);
  }
  if (flags & kDrawInfo) {
    // The special conditions set (a type other than 0) and how many have passed.
    const tl_int32 type1 = RowU8(kRowCond1Type), type2 = RowU8(kRowCond2Type);
    const tl_int32 conditions = (type1 != 0 ? 1 : 0) + (type2 != 0 ? 1 : 0);
    tl_wchar text[256];
    TLFormatW(text, 255,
              u" [Idx:%d]KickID[%d]\nEraseTime[%.1f/%.1f]\n[RevCacelTime:%.1f]\n[revChrId:%d]\n"
              u"[□SpQualifiedType:%d Id:%d□]\n[■SpQualifiedType2:%d Id2:%d■]\n[SpQualifiedCnt:%d/%d]",
              MyListIdx, KickEventID, static_cast<tl_float64>(timeInState), static_cast<tl_float64>(eraseLimit),
              static_cast<tl_float64>(reserveCountdown), reservingChr, type1, RowU16(kRowCond1Id), type2,
              RowU16(kRowCond2Id), static_cast<tl_int32>(spQualifiedCnt), conditions);
    // At the object's world position, projected by the camera.
    if (s->textMode != 2) {
      // The mode is marked dirty only when it changes.
      s->textMode = 2;
      s->dirty |= EzDrawState::kDirtyTextMode;
    }
    const Mtx34& t = obj->GetPosRot();
    draw->DrawText3D(Vec4{t.m[0][3], t.m[1][3], t.m[2][3], 1.0f}, text);
  }
}

}  // namespace NS_ZARN
