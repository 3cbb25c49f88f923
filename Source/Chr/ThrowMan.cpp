// Not in a unity build: its packet float helpers have the player packets' names.
#include "Source/Chr/ThrowMan.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrManUpdate.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

// Shares of a character's height at which `CheckThrow` runs its upper and lower casts. A height of
// 1.8 gives 1.44 and 0.756.
tl_float32 g_throwSphereCastHeight[2] = {0.8f, 0.42f};

ThrowManImpl* ThrowManImpl::instance_ = nullptr;

// ---- packets

namespace {

// The packet helpers write the lowest byte first whatever the machine's own order: 0x1234 becomes
// 34 12.
void PutU16(tl_uint8* p, tl_uint16 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
void PutU32(tl_uint8* p, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}
void PutF32(tl_uint8* p, tl_float32 f) {
  tl_uint32 v;
  // Copies the bit pattern unchanged, so NaN and infinity travel too; `ReceiveStartPacket` filters
  // them out.
  std::memcpy(&v, &f, 4);
  PutU32(p, v);
}
tl_uint16 GetU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
tl_uint32 GetU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}
tl_float32 GetF32(const tl_uint8* p) {
  const tl_uint32 v = GetU32(p);
  tl_float32 f;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

void WriteThrowStartPacket(const ThrowStartPacket& packet, tl_uint8 (&out)[kThrowStartPacketSize]) {
  // Bytes that no field covers go out as 0 and not as leftover stack contents.
  std::memset(out, 0, sizeof out);
  // The first three floats of a pose are the position and the fourth is the yaw; the defender's
  // pose follows at byte 16.
  for (int i = 0; i < 4; ++i) PutF32(out + 4 * i, packet.attackerPose[i]);
  for (int i = 0; i < 4; ++i) PutF32(out + 16 + 4 * i, packet.defenderPose[i]);
  PutU16(out + 32, packet.defenderId);
  PutU16(out + 34, packet.attackerId);
  PutU32(out + 36, static_cast<tl_uint32>(packet.throwId));
  out[40] = packet.defenderDead;
}

void WriteThrowEscapePacket(const ThrowEscapePacket& packet, tl_uint8 (&out)[kThrowEscapePacketSize]) {
  PutU16(out, packet.chrId);
  out[2] = packet.escHp;
  out[3] = packet.weight;
}

void WriteThrowCancelPacket(const ThrowCancelPacket& packet, tl_uint8 (&out)[kThrowCancelPacketSize]) {
  PutU16(out, packet.partnerId);
  PutU16(out + 2, packet.ownId);
}

bool ReadThrowStartPacket(const tl_uint8* data, tl_uint32 size, ThrowStartPacket* out) {
  // A longer buffer is accepted here; the exact length is tested by `ReceiveNetworkThrows`. On
  // false `out` stays untouched.
  if (!data || size < kThrowStartPacketSize) return false;
  for (int i = 0; i < 4; ++i) out->attackerPose[i] = GetF32(data + 4 * i);
  for (int i = 0; i < 4; ++i) out->defenderPose[i] = GetF32(data + 16 + 4 * i);
  out->defenderId = GetU16(data + 32);
  out->attackerId = GetU16(data + 34);
  out->throwId = static_cast<tl_int32>(GetU32(data + 36));
  out->defenderDead = data[40];
  return true;
}

bool ReadThrowEscapePacket(const tl_uint8* data, tl_uint32 size, ThrowEscapePacket* out) {
  if (!data || size < kThrowEscapePacketSize) return false;
  out->chrId = GetU16(data);
  out->escHp = data[2];
  out->weight = data[3];
  return true;
}

bool ReadThrowCancelPacket(const tl_uint8* data, tl_uint32 size, ThrowCancelPacket* out) {
  if (!data || size < kThrowCancelPacketSize) return false;
  out->partnerId = GetU16(data);
  out->ownId = GetU16(data + 2);
  return true;
}

// ---- the base links

namespace {
ThrowManLinks g_throwManLinksBase;
ThrowManLinks* g_throwManLinks = nullptr;
}  // namespace

// Never null: setting a null pointer brings the base links back. A set object is not owned, so it
// must stay alive until it is replaced.
ThrowManLinks& GetThrowManLinks() { return g_throwManLinks ? *g_throwManLinks : g_throwManLinksBase; }
void SetThrowManLinks(ThrowManLinks* links) { g_throwManLinks = links; }

tl_int32 ThrowManLinks::GetSessionIdOfChr(const ChrIns& chr) {
  const WorldChrManImp* world = WorldChrManImp::GetInstance();
  const tl_uint32 id = world ? world->GetShortHandle(&chr) : kChrShortHandleNone;
  // Ids travel in 16-bit packet fields, so a wider one counts as no id.
  return id == kChrShortHandleNone || id > 0xFFFFu ? -1 : static_cast<tl_int32>(id);
}

ChrIns* ThrowManLinks::GetChrBySessionId(tl_int32 id) {
  const WorldChrManImp* world = WorldChrManImp::GetInstance();
  // 0xFFFF is the packets' value for no character and is never looked up.
  return world && id >= 0 && id < 0xFFFF ? world->GetChrInsByShortHandle(id) : nullptr;
}

tl_int32 ThrowManLinks::GetBaseEffectVariation(const ChrIns& chr) { return chr.armorSfx; }

void ThrowManLinks::SetEffectVariation(ChrIns& chr, tl_int32 value) { chr.sfxVariationId = static_cast<tl_int16>(value); }

ChrIns* ThrowManLinks::GetChrByHandle(tl_int32 handle) {
  const WorldChrManImp* world = WorldChrManImp::GetInstance();
  return world && handle != -1 ? world->GetChrInsByHandle(handle) : nullptr;
}

ChrIns* ThrowManLinks::GetFocusChr() {
  const WorldChrManImp* world = WorldChrManImp::GetInstance();
  return world ? world->GetFocusChr() : nullptr;
}

void ThrowManLinks::ReadEscapePad(tl_uint32* buttonWord, tl_float32 stick[2]) {
  *buttonWord = 0;
  stick[0] = stick[1] = 0.0f;
  // Both outputs are already cleared, so without a pad manager the caller reads no buttons and a
  // centred stick.
  if (!PadMan::GetInstance()) return;
  DbgMapWalkPad pad(PadMan::GetUserDevice(0));
  // The fourth input word: virtual bits 96..127.
  for (tl_int32 bit = 0; bit < 32; ++bit) {
    // Input 96 lands in bit 0 and input 99 in bit 3.
    if (pad.IsOn(96 + bit)) *buttonWord |= 1u << bit;
  }
  PadQuery::GetMoveStick2(pad, stick);
}

void ThrowManLinks::SetMoveTarget(ChrIns& chr, const tl_float32 position[4], const tl_float32 rotation[4]) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (!ctrl || !ctrl->actionCtrl) return;
  // `SetMotionTarget` takes the rotation first, the reverse of this method's parameters.
  ctrl->actionCtrl->SetMotionTarget(Vec4{rotation[0], rotation[1], rotation[2], rotation[3]},
                                    Vec4{position[0], position[1], position[2], position[3]});
}

void ThrowManLinks::ClearMoveRequest(ChrIns& chr) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (!ctrl) return;
  // The speed lies on the control and the direction on the manipulator, so both are cleared; the
  // speed is cleared even when no manipulator is active.
  ctrl->moveSpeed = 0.0f;
  if (ChrManipulator* m = ctrl->GetActiveManipulator()) m->moveDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void ThrowManLinks::SetAnimSpeed(ChrIns& chr, tl_float32 speed) {
  ChrCtrl* ctrl = chr.GetCtrl();
  if (ctrl && ctrl->animCtrl) ctrl->animCtrl->SetGameSpeed(speed);
}

tl_uint32 ThrowManLinks::GetActionFlags2(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  const ActionFlags* flags = ctrl ? ctrl->GetActionFlags() : nullptr;
  // Without a control or flags the word reads as 0, so callers that test a bit see it unset.
  return flags ? flags->actionFlags2 : 0u;
}

void ThrowManLinks::DrawLine(const tl_float32 from[4], const tl_float32 to[4], const tl_float32 colour[4],
                             tl_float32 width) {
  (void)width;
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  const tl_float32 c[4] = {colour[0], colour[1], colour[2], colour[3]};
  ez->GetState()->SetPrimaryColor(c);
  ez->DrawLine(Vec4{from[0], from[1], from[2], 1.0f}, Vec4{to[0], to[1], to[2], 1.0f});
}

void ThrowManLinks::DrawCapsule(const tl_float32 from[4], const tl_float32 to[4], tl_float32 radius,
                                const tl_float32 colour[4]) {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  const tl_float32 c[4] = {colour[0], colour[1], colour[2], colour[3]};
  ez->GetState()->SetPrimaryColor(c);
  EzDrawCapsule(Vec4{from[0], from[1], from[2], 1.0f}, Vec4{to[0], to[1], to[2], 1.0f}, ez, radius);
}

// ---- the manager's life

ThrowManImpl::ThrowManImpl() {
  scratch_[0] = TLAllocate(1, 1, TLGetDefaultHeap());
  scratch_[1] = TLAllocate(1, 1, TLGetDefaultHeap());
}

// The manager owns the records and the nodes, while records merely point at nodes.
ThrowManImpl::~ThrowManImpl() {
  DbgMenuRemoveOwned(debugPage_);
  TLDeallocate(scratch_[0]);
  TLDeallocate(scratch_[1]);
  for (PairRec* r : pairs_) TLDelete(r);
  for (EscapeRec* r : escapes_) TLDelete(r);
  for (StartRec* r : starts_) TLDelete(r);
  // Nodes still listed belong to characters that outlive the manager: they are freed
  // with it (their characters are told only while the manager knows them alive).
  for (ThrowNode* node : nodes_) {
    // Reads the owner, so a character that dies earlier must have had its nodes removed first. The
    // link is cleared only if it still names this node.
    if (node->owner && node->owner->throwNode == node) node->owner->throwNode = nullptr;
    TLDelete(node);
  }
  if (instance_ == this) instance_ = nullptr;
}

ThrowManImpl* ThrowManImpl::Create() {
  // A repeated call answers the existing manager and builds no second debug page.
  if (instance_) return instance_;
  instance_ = new (16, TLGetDefaultHeap()) ThrowManImpl();
  if (instance_) {
    const GameMan* game = GameMan::GetInstance();
    instance_->BuildDebugPage(game ? game->GetDebugParent(0) : nullptr);
  }
  return instance_;
}

void ThrowManImpl::Destroy() {
  ThrowManImpl* man = instance_;
  // Cleared before the delete, so `instance_` no longer names the manager while its destructor
  // runs.
  instance_ = nullptr;
  TLDelete(man);
}

// ---- nodes

ThrowNode* ThrowManImpl::CreateNode(ChrIns* owner, bool withSelfEscape) {
  ThrowNode* node = new (16, TLGetDefaultHeap()) ThrowNode();
  if (!node) return nullptr;
  ThrowNode::Init(node, owner, withSelfEscape);
  // The list owns the node and the caller gets a borrowed pointer; the node is to be given back
  // through `RemoveNode` or `RemoveNodesOf`, not deleted directly.
  nodes_.push_back(node);
  return node;
}

void ThrowManImpl::DropRecordsNaming(const ThrowNode* node) {
  // One lambda serves the three lists because each record type has an attacker and a defender. The
  // index moves on only when nothing was erased, since an erase shifts the next record into the
  // same place.
  auto drop = [node](auto& list) {
    for (tl_size i = 0; i < list.size();) {
      if (list[i]->attacker == node || list[i]->defender == node) {
        TLDelete(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  };
  drop(pairs_);
  drop(escapes_);
  drop(starts_);
}

bool ThrowManImpl::RemoveNode(ThrowNode* node) {
  for (tl_size i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i] != node) continue;
    // Every record naming the node goes, not only the first of each list: a record
    // left behind would name a freed node.
    DropRecordsNaming(node);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
    TLDelete(node);
    return true;
  }
  // A node that is not listed is left alone, so removing by a stale pointer frees nothing twice.
  return false;
}

void ThrowManImpl::RemoveNodesOf(const ChrIns* owner) {
  for (tl_size i = 0; i < nodes_.size();) {
    ThrowNode* node = nodes_[i];
    // The owner is only compared and never read, so this also works while the character is being
    // torn down.
    if (node->owner != owner) {
      ++i;
      continue;
    }
    DropRecordsNaming(node);
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
    TLDelete(node);
  }
}

bool ThrowManImpl::IsNamedByAnyRecord(const ThrowNode* node) const {
  for (const PairRec* r : pairs_) {
    if (r->attacker == node || r->defender == node) return true;
  }
  for (const EscapeRec* r : escapes_) {
    if (r->attacker == node || r->defender == node) return true;
  }
  for (const StartRec* r : starts_) {
    if (r->attacker == node || r->defender == node) return true;
  }
  return false;
}

bool ThrowManImpl::IsInPairAsDefender(const ThrowNode* node) const {
  for (const PairRec* r : pairs_) {
    if (r->defender == node) return true;
  }
  return false;
}

bool ThrowManImpl::IsInPair(const ThrowNode* node) const {
  for (const PairRec* r : pairs_) {
    if (r->attacker == node || r->defender == node) return true;
  }
  return false;
}

// ---- starts, escapes, deaths

namespace {

// 1 the attacker's dummy polygon places the pair, 2 the defender's, 0 neither.
tl_int32 PositionKind(const ThrowNode::ThrowParam& p) {
  // When both dummies are set the attacker's wins.
  if (p.attackerDummy != 0) return 1;
  return p.defenderDummy != 0 ? 2 : 0;
}

}  // namespace

// Links two nodes as attacker (state 1) and defender (state 2) and queues a pair record. No
// animation starts here: `UpdatePairs` plays it once both sides are in place. Every refusal
// returns before a node is changed.
tl_int32 ThrowManImpl::StartThrow(ThrowNode* attacker, ThrowNode* defender, tl_int32 throwId) {
  if (!attacker || !defender || attacker == defender) return -1;
  const SoloRow row = ThrowBankMan::FindThrowParamSafe(throwId);
  ThrowNode::ThrowParam p;
  if (!row || !GetThrowNodeLinks().GetThrowParam(throwId, p)) return -1;
  // Asked before either node is touched: a running pair's defender stays as it is.
  if (IsInPairAsDefender(defender)) return -1;
  // Allocated before the nodes are written, so a lack of memory leaves both as they were.
  PairRec* rec = new (16, TLGetDefaultHeap()) PairRec();
  if (!rec) return -1;
  const tl_int32 k = PositionKind(p);
  const bool flag0 = (p.flags & 1u) != 0;

  attacker->pairHandle = defender->owner ? defender->owner->GetHandle() : -1;
  // With kind 0 one side moves and the other turns: flag bit 0 unset makes the attacker move and
  // the defender turn, and a set bit swaps them. With kind 1 only the attacker turns for now, with
  // kind 2 only the defender; the other side's move is ordered later by `UpdatePairs`.
  attacker->m_needAdjustTurnToPairDir = static_cast<tl_uint8>(k == 1 || (k == 0 && flag0));
  attacker->m_needAdjustMoveToPairDmy = static_cast<tl_uint8>(k == 0 && !flag0);
  attacker->state = 1;
  attacker->throwId = throwId;
  attacker->throwParam = row.Get();
  // Only the attacker's node receives the escape value, which is why `ReceiveEscapePacket` looks
  // for state 1 on the node it is sent for. A negative row value becomes 0.
  attacker->escHp = static_cast<tl_int16>(p.escapeHp < 0 ? 0 : p.escapeHp);

  defender->pairHandle = attacker->owner ? attacker->owner->GetHandle() : -1;
  defender->m_needAdjustTurnToPairDir = static_cast<tl_uint8>(k == 2 || (k == 0 && !flag0));
  defender->m_needAdjustMoveToPairDmy = static_cast<tl_uint8>(k == 0 && flag0);
  defender->state = 2;
  defender->throwId = throwId;
  defender->throwParam = row.Get();

  rec->attacker = attacker;
  rec->defender = defender;
  rec->throwId = throwId;
  // Limits how long the two may take to reach their places.
  rec->timer = TimeoutValue;
  // Kind 0 marks a throw started on this side, which `UpdatePairs` then queues for sending.
  rec->kind = 0;
  pairs_.push_back(rec);
  return throwId;
}

void ThrowManImpl::Escape(ThrowNode* attacker, ThrowNode* defender) {
  // Accepts only a running throw. The states written at the end make a second call for the same
  // pair return here.
  if (!attacker || !defender || attacker->state != 1 || defender->state != 2) return;
  bool queued = false;
  // One waiting escape for either node is enough to hold back a new record.
  for (const EscapeRec* r : escapes_) queued = queued || r->attacker == attacker || r->defender == defender;
  if (!queued) {
    if (EscapeRec* rec = new (16, TLGetDefaultHeap()) EscapeRec()) {
      rec->attacker = attacker;
      rec->defender = defender;
      escapes_.push_back(rec);
    }
  }
  attacker->state = 3;
  defender->state = 4;
}

void ThrowManImpl::EscapeFromChr(ChrIns* defenderChr, ThrowNode* attacker) {
  if (!defenderChr || !defenderChr->throwNode || !attacker) return;
  Escape(attacker, defenderChr->throwNode);
}

void ThrowManImpl::SetThrowDeath(ThrowNode* attacker, ThrowNode* defender) {
  // Either side may be null. Once the states are 5 and 6, `Escape` refuses the pair.
  if (attacker) attacker->state = 5;
  if (defender) defender->state = 6;
}

// ---- the frame

namespace {

// Adjusting, and at its target (a target of (0, 0, 0, 1) counts as reached).
bool HasArrived(const ThrowNode* node) { return node->alignSet && node->IsAtTarget(); }

// A missing character counts as dead, so a pair whose attacker has no owner is reset and not
// played.
bool IsDead(const ChrIns* chr) { return !chr || chr->hp <= 0; }

}  // namespace

// A record stays listed until both nodes have arrived or its timer has run out. Then the throw is
// either played or reset, and the record is removed in both cases.
void ThrowManImpl::UpdatePairs(tl_float32 dt) {
  ThrowNodeLinks& nodeLinks = GetThrowNodeLinks();
  for (tl_size i = 0; i < pairs_.size();) {
    PairRec* rec = pairs_[i];
    ThrowNode* a = rec->attacker;
    ThrowNode* d = rec->defender;
    ThrowNode::ThrowParam p;
    const bool hasRow = nodeLinks.GetThrowParam(rec->throwId, p);
    // Without a row the kind is 0, so no dummy position is read from the unfilled parameters.
    const tl_int32 k = hasRow ? PositionKind(p) : 0;
    const bool aIn = HasArrived(a);
    const bool dIn = HasArrived(d);
    // The placing side has to arrive first; only then is the partner sent to its dummy, which has
    // settled by that time.
    if (k == 1 && aIn && !dIn) d->m_needAdjustMoveToPairDmy = 1;
    if (k == 2 && dIn && !aIn) a->m_needAdjustMoveToPairDmy = 1;
    // The debug hold also freezes the timer, so a held pair does not expire.
    if (!stopBeforeAnim && rec->timer > 0.0f) rec->timer -= dt;
    // A timer of 0.02 with a step of 0.033 falls to -0.013 and expires in the same frame.
    const bool expired = rec->timer <= 0.0f;
    if (!(aIn && dIn) && !expired) {
      ++i;
      continue;
    }
    // The start positions are taken before any animation can move the characters. While the debug
    // hold is on they are refreshed every frame.
    if (a->owner) a->owner->GetPhysicsPosition(a->startPosition);
    if (d->owner) d->owner->GetPhysicsPosition(d->startPosition);
    if (k == 1 && a->owner) a->owner->GetDummyPolyPosition(p.attackerDummy, a->startDummyPosition);
    if (k == 2 && d->owner) d->owner->GetDummyPolyPosition(p.defenderDummy, d->startDummyPosition);
    if (stopBeforeAnim) {
      ++i;
      continue;
    }
    // Only throw types 13 and 16 end on a dead defender; with any other type the throw is still
    // played on one.
    const bool deadDefenderEnds = hasRow && (p.throwType == 13 || p.throwType == 16) && IsDead(d->owner);
    // Read before the animation starts, which reach the characters' hit handling.
    const tl_uint8 kind = rec->kind;
    const tl_int32 throwId = rec->throwId;
    // Expiry is tested first, so a pair that arrives in the very frame its timer runs out is reset
    // all the same.
    if (expired || IsDead(a->owner) || deadDefenderEnds) {
      a->ResetPair();
      d->ResetPair();
    } else {
      a->PlayAttackerAnim();
      d->PlayDefenderAnim(kind);
      if (kind == 0) {
        bool queued = false;
        // At most one start notification waits for each defender.
        for (const StartRec* s : starts_) queued = queued || s->defender == d;
        if (!queued) {
          if (StartRec* s = new (16, TLGetDefaultHeap()) StartRec()) {
            s->attacker = a;
            s->defender = d;
            s->throwId = throwId;
            starts_.push_back(s);
          }
        }
      }
    }
    // The record is looked up again: an animation start may have changed the lists.
    for (tl_size j = 0; j < pairs_.size(); ++j) {
      // Only the pointer is compared, because the record may already have been freed together with
      // a node. If it is gone, nothing is erased and `i` already stands at the next record.
      if (pairs_[j] != rec) continue;
      pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(j));
      TLDelete(rec);
      // If an animation start removed an earlier record, this one has slid down, say from 2 to 1.
      // After the erase the next record is at 1, so `i` has to follow or that record would miss a
      // frame.
      if (j < i) --i;
      break;
    }
  }
  // Runs in every frame, also when no pair is waiting.
  UpdateEscapes();
}

void ThrowManImpl::UpdateEscapes() {
  ThrowManLinks& links = GetThrowManLinks();
  for (tl_size i = 0; i < escapes_.size();) {
    EscapeRec* rec = escapes_[i];
    ThrowNode* a = rec->attacker;
    ThrowNode* d = rec->defender;
    // State 0 on either side means that the throw is over and there is no escape left to play.
    bool drop = a->state == 0 || d->state == 0;
    // The escape waits until the attacker's flag bit 13 is set; until then the record stays listed
    // and is asked again each frame.
    if (!drop && a->owner && (links.GetActionFlags2(*a->owner) & (1u << 13))) {
      // A dead defender gets no escape animation, and neither does the attacker, but the record is
      // dropped all the same.
      if (d->owner && d->owner->hp > 0) {
        // 3 and 4 are the numbers `Escape` gives the attacker and the defender as states.
        a->owner->PlaySubEventAnimation(ThrowNode::ResolveThrowAnimId(3, a));
        d->owner->PlaySubEventAnimation(ThrowNode::ResolveThrowAnimId(4, d));
      }
      drop = true;
    }
    if (!drop) {
      ++i;
      continue;
    }
    for (tl_size j = 0; j < escapes_.size(); ++j) {
      if (escapes_[j] != rec) continue;
      escapes_.erase(escapes_.begin() + static_cast<std::ptrdiff_t>(j));
      TLDelete(rec);
      // The same step back as in `UpdatePairs`, for animation starts that shorten the list.
      if (j < i) --i;
      break;
    }
  }
}

void ThrowManImpl::SendStartNotifications() {
  ThrowManLinks& links = GetThrowManLinks();
  for (StartRec* rec : starts_) {
    ChrIns* a = rec->attacker->owner;
    ChrIns* d = rec->defender->owner;
    const tl_int32 defenderId = d ? links.GetSessionIdOfChr(*d) : -1;
    // A defender without a session id cannot be named to the others, so its start is not sent.
    if (!a || defenderId == -1) continue;
    ThrowStartPacket packet;
    tl_float32 angles[4];
    a->GetPhysicsPosition(packet.attackerPose);
    a->GetPhysicsAngles(angles);
    // Has to follow the position call, because the yaw takes the fourth float of the same array.
    packet.attackerPose[3] = angles[1];
    d->GetPhysicsPosition(packet.defenderPose);
    d->GetPhysicsAngles(angles);
    packet.defenderPose[3] = angles[1];
    packet.defenderId = static_cast<tl_uint16>(defenderId);
    // An attacker without an id goes out as 0xFFFF, which the receiving side resolves to no
    // character and ignores.
    packet.attackerId = static_cast<tl_uint16>(links.GetSessionIdOfChr(*a));
    packet.throwId = rec->throwId;
    packet.defenderDead = d->hp <= 0 ? 1 : 0;
    tl_uint8 bytes[kThrowStartPacketSize];
    WriteThrowStartPacket(packet, bytes);
    links.SendPacketToAll(kThrowStartPacketKind, bytes, sizeof bytes);
  }
  // The queue is emptied whether or not a packet went out; nothing is tried again next frame.
  for (StartRec* rec : starts_) TLDelete(rec);
  starts_.clear();
}

// ---- received packets

void ThrowManImpl::ReceiveNetworkThrows() {
  ThrowManLinks& links = GetThrowManLinks();
  // Room for any session payload; a packet of another length than its kind's is not
  // one of ours and changes nothing.
  static constexpr tl_uint32 kRoom = 2048;
  // Bounds the work of one frame, so a steady stream of packets cannot hold it up.
  static constexpr tl_int32 kMaxPerKind = 1024;
  tl_uint8 buffer[kRoom];
  // Escapes and cancels are read before starts, so within a frame they act on the throws that were
  // already running.
  for (tl_int32 n = 0; n < kMaxPerKind; ++n) {
    const tl_uint32 size = links.ReceivePacket(kThrowEscapePacketKind, buffer, kRoom);
    if (size == 0) break;
    ThrowEscapePacket packet;
    // The reader alone would accept a longer packet, hence the test for equal size.
    if (size == kThrowEscapePacketSize && ReadThrowEscapePacket(buffer, size, &packet)) ReceiveEscapePacket(packet);
  }
  for (tl_int32 n = 0; n < kMaxPerKind; ++n) {
    const tl_uint32 size = links.ReceivePacket(kThrowCancelPacketKind, buffer, kRoom);
    if (size == 0) break;
    ThrowCancelPacket packet;
    if (size == kThrowCancelPacketSize && ReadThrowCancelPacket(buffer, size, &packet)) ReceiveCancelPacket(packet);
  }
  for (tl_int32 n = 0; n < kMaxPerKind; ++n) {
    const tl_uint32 size = links.ReceivePacket(kThrowStartPacketKind, buffer, kRoom);
    if (size == 0) break;
    ThrowStartPacket packet;
    if (size == kThrowStartPacketSize && ReadThrowStartPacket(buffer, size, &packet)) ReceiveStartPacket(packet);
  }
}

void ThrowManImpl::ReceiveEscapePacket(const ThrowEscapePacket& packet) {
  ChrIns* chr = GetThrowManLinks().GetChrBySessionId(packet.chrId == 0xFFFF ? -1 : packet.chrId);
  ThrowNode* node = chr ? chr->throwNode : nullptr;
  if (!node) return;
  ThrowNode* partner = GetThrowNodeLinks().FindNodeByHandle(node->pairHandle);
  ThrowNode::ThrowParam p;
  // The escape value counts only for a throw whose row has one; the weight below is taken in
  // either case.
  if (node->GetParam(p) && p.escapeHp != 0) {
    node->escHp = packet.escHp;
    // Only the attacker's node can trigger the escape, and only while both sides are still in the
    // running throw.
    if (node->escHp < 1 && node->state == 1 && partner && partner->state == 2) Escape(node, partner);
  }
  // Maps the byte to 0..1: 255 gives 1.0 and 128 about 0.502. Both partners receive the same
  // weight.
  const tl_float32 weight = static_cast<tl_float32>(packet.weight) / 255.0f;
  node->desiredWeight = weight;
  if (partner) partner->desiredWeight = weight;
}

void ThrowManImpl::ReceiveCancelPacket(const ThrowCancelPacket& packet) {
  ThrowManLinks& links = GetThrowManLinks();
  ChrIns* first = links.GetChrBySessionId(packet.partnerId == 0xFFFF ? -1 : packet.partnerId);
  ChrIns* second = links.GetChrBySessionId(packet.ownId == 0xFFFF ? -1 : packet.ownId);
  if (first) first->StopSubEventAnimation();
  // If both ids name one character it is stopped only once.
  if (second && second != first) second->StopSubEventAnimation();
}

// Applies a throw that was started elsewhere. No pair record is made, so there is no wait for
// alignment and no timeout, and the start is not sent out again.
void ThrowManImpl::ReceiveStartPacket(const ThrowStartPacket& packet) {
  for (int i = 0; i < 4; ++i) {
    // One NaN or infinity drops the whole packet before a character is touched, so it cannot enter
    // the movement targets.
    if (!std::isfinite(packet.attackerPose[i]) || !std::isfinite(packet.defenderPose[i])) return;
  }
  ThrowManLinks& links = GetThrowManLinks();
  ChrIns* a = links.GetChrBySessionId(packet.attackerId == 0xFFFF ? -1 : packet.attackerId);
  ChrIns* d = links.GetChrBySessionId(packet.defenderId == 0xFFFF ? -1 : packet.defenderId);
  if (!a || !d || a == d || !a->throwNode || !d->throwNode) return;
  ThrowNode* an = a->throwNode;
  ThrowNode* dn = d->throwNode;
  const tl_float32 aPos[4] = {packet.attackerPose[0], packet.attackerPose[1], packet.attackerPose[2], 1.0f};
  // The yaw returns to the second angle, where `SendStartNotifications` took it from.
  const tl_float32 aRot[4] = {0.0f, packet.attackerPose[3], 0.0f, 0.0f};
  const tl_float32 dPos[4] = {packet.defenderPose[0], packet.defenderPose[1], packet.defenderPose[2], 1.0f};
  const tl_float32 dRot[4] = {0.0f, packet.defenderPose[3], 0.0f, 0.0f};
  links.SetMoveTarget(*a, aPos, aRot);
  links.SetMoveTarget(*d, dPos, dRot);
  for (int i = 0; i < 4; ++i) an->throwPosition[i] = aPos[i], dn->throwPosition[i] = dPos[i];
  const SoloRow row = ThrowBankMan::FindThrowParamSafe(packet.throwId);
  an->remoteStart = dn->remoteStart = 1;
  an->state = 1;
  dn->state = 2;
  an->throwId = dn->throwId = packet.throwId;
  an->throwParam = dn->throwParam = row.Get();
  // Both sides are linked by handle before the animations start, just as `StartThrow` links them
  // before its pair is played.
  an->pairHandle = d->GetHandle();
  dn->pairHandle = a->GetHandle();
  an->PlayAttackerAnim();
  // Kind 1 tells the defender's node that the start came from outside; pairs made by `StartThrow`
  // pass 0.
  dn->PlayDefenderAnim(1);
}

// ---- the debug view

void ThrowManImpl::DrawDebug() {
  ThrowManLinks& links = GetThrowManLinks();
  if (!debugPage_ && !links.HasDebugMenu()) return;
  if (drawAll) {
    for (ThrowNode* node : nodes_) node->DrawDebug(nodeDrawFlags);
  } else {
    for (tl_int32 index : {attackerSelection, defenderSelection}) {
      // A selection that names no node is skipped.
      if (ThrowNode* node = GetNode(index)) node->DrawDebug(nodeDrawFlags);
    }
  }
  if (drawSphereCasts) {
    static const tl_float32 kHit[4] = {0.945f, 0.411f, 0.101f, 1.0f};
    static const tl_float32 kClear[4] = {0.211f, 0.478f, 0.639f, 1.0f};
    // Shows the casts last recorded by a throw check, orange when blocked and blue when clear.
    for (const SphereCast& c : sphereCasts) links.DrawCapsule(c.from, c.to, c.radius, c.hit ? kHit : kClear);
  }
}

// ---- the world character manager's frame

void StepThrowsBeforeChrs(tl_float32 dt) {
  (void)dt;
  // Packets are applied before the characters are stepped, so they update with the new states in
  // the same frame.
  if (ThrowManImpl* man = ThrowManImpl::GetInstance()) man->ReceiveNetworkThrows();
}

void StepThrowsAfterChrs(tl_float32 dt) {
  if (ThrowManImpl* man = ThrowManImpl::GetInstance()) {
    // The pairs come first because they fill the start queue, which the next call sends and
    // empties in the same frame.
    man->UpdatePairs(dt);
    man->SendStartNotifications();
    man->DrawDebug();
  }
}

void StepThrowsPaused() {
  // While paused only the view is drawn: timers stand still, and queued starts and incoming
  // packets wait.
  if (ThrowManImpl* man = ThrowManImpl::GetInstance()) man->DrawDebug();
}

void ChrUpdateLinks::StepThrowNode(ChrIns& chr, tl_float32 dt) {
  if (chr.throwNode) chr.throwNode->Update(dt);
}

}  // namespace NS_ZARN
