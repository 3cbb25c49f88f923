// The object actions' session packets (kinds 43, 44 and 45) and the clients' host-state
// timers.
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjActMan.h"

namespace NS_ZARN {

namespace {

// Writes the low byte first, so 0x01020304 becomes 04 03 02 01 whatever the machine's own byte
// order. The unsigned copy keeps the shifts well defined for negative values.
void ActPutS32(tl_uint8* p, tl_int32 v) {
  const tl_uint32 u = static_cast<tl_uint32>(v);
  p[0] = static_cast<tl_uint8>(u);
  p[1] = static_cast<tl_uint8>(u >> 8);
  p[2] = static_cast<tl_uint8>(u >> 16);
  p[3] = static_cast<tl_uint8>(u >> 24);
}
// Keeps just the low 16 bits, so a value outside -32768 to 32767 does not come back unchanged
// through ActGetS16.
void ActPutS16(tl_uint8* p, tl_int32 v) {
  const tl_uint32 u = static_cast<tl_uint32>(v);
  p[0] = static_cast<tl_uint8>(u);
  p[1] = static_cast<tl_uint8>(u >> 8);
}
tl_int32 ActGetS32(const tl_uint8* p) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 |
                               static_cast<tl_uint32>(p[2]) << 16 | static_cast<tl_uint32>(p[3]) << 24);
}
tl_int32 ActGetS16(const tl_uint8* p) {
  // The cast through a signed 16-bit type restores the sign: bytes FF FF read back as -1, not
  // 65535.
  return static_cast<tl_int16>(static_cast<tl_uint16>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8));
}

// The oldest packet of the kind from the first member that has one: its length (-1 when
// none waits); `member` names the sender.
tl_int32 ActReceiveFromAny(tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity, tl_int32* member) {
  ObjActLinks& links = GetObjActLinks();
  const tl_int32 members = links.GetMemberCount();
  // Each call starts again at member 0, so repeated calls drain a lower member's queue before they
  // look at a higher one's.
  for (tl_int32 m = 0; m < members; ++m) {
    const tl_int32 n = links.ReceivePacket(m, kind, buffer, capacity);
    if (n >= 0) {
      *member = m;
      return n;
    }
  }
  return -1;
}

}  // namespace

// ---- sending

bool WorldObjActManImpl::SendExecPacket(tl_int32 chrNetId, tl_int32 block, tl_int32 flagValue, tl_int32 record) {
  tl_uint8 p[kExecPacketSize];
  ActPutS32(p, chrNetId);
  p[4] = static_cast<tl_uint8>(block);
  p[5] = static_cast<tl_uint8>(flagValue);
  ActPutS16(p + 6, record);
  return GetObjActLinks().SendPacketToAll(kExecPacket, p, sizeof p);
}

bool WorldObjActManImpl::SendStatePacket(tl_int32 block, tl_int32 record, tl_int32 state) {
  // Byte 1 is not assigned below; the zero fill keeps leftover stack contents out of the packet.
  tl_uint8 p[kStatePacketSize] = {};
  p[0] = static_cast<tl_uint8>(block);
  ActPutS16(p + 2, record);
  p[4] = static_cast<tl_uint8>(state);
  return GetObjActLinks().SendPacketToAll(kStatePacket, p, sizeof p);
}

bool WorldObjActManImpl::SendHostPacket(tl_int32 block, tl_int32 flagValue, tl_int32 record) {
  tl_uint8 p[kHostPacketSize];
  p[0] = static_cast<tl_uint8>(block);
  p[1] = static_cast<tl_uint8>(flagValue);
  ActPutS16(p + 2, record);
  return GetObjActLinks().SendPacketToAll(kHostPacket, p, sizeof p);
}

// ---- receiving

void WorldObjActManImpl::HandleExecPacket(const tl_uint8* bytes, tl_int32 size) {
  // The exact size test comes before any byte is read, so a packet of another length is dropped
  // whole.
  if (!bytes || size != static_cast<tl_int32>(kExecPacketSize)) return;
  // Only the low six bits name the block: 0x41 gives block 1.
  const tl_int32 block = bytes[4] & 0x3F;
  WorldBlockObjAct* b = GetBlockPart(block);
  if (!b || !b->IsLoaded()) return;
  FieldInsBase* chr = GetObjActLinks().ResolveChrNetworkId(ActGetS32(bytes));
  ExecuteFromNetwork(block, ActGetS16(bytes + 6), chr, bytes[5]);
}

void WorldObjActManImpl::HandleStatePacket(const tl_uint8* bytes, tl_int32 size) {
  if (!bytes || size != static_cast<tl_int32>(kStatePacketSize)) return;
  // A peer may switch an action on (Ob) or off (End), nothing else.
  const tl_int32 state = bytes[4];
  if (state != kObjActOb && state != kObjActEnd) return;
  WorldBlockObjAct* b = GetBlockPart(bytes[0] & 0x3F);
  ObjActInfo* r = b && b->IsLoaded() ? b->GetRecord(ActGetS16(bytes + 2)) : nullptr;
  if (!r) return;
  // This only stores the new trigger state; the handler does not execute the action itself.
  r->TriggerState = state;
  r->TraceLine("state from the session");
}

void WorldObjActManImpl::HandleHostPacket(const tl_uint8* bytes, tl_int32 size) {
  if (!bytes || size != static_cast<tl_int32>(kHostPacketSize)) return;
  const tl_int32 block = bytes[0];
  WorldBlockObjAct* b = GetBlockPart(block);
  ObjActInfo* r = b && b->IsLoaded() ? b->GetRecord(ActGetS16(bytes + 2)) : nullptr;
  if (!r) return;
  // The host's flag is not applied at once. It waits in a timer keyed by the head record, and
  // RunTimers compares it with the local flag when the time is up.
  SetTimer(block, HeadIndex(*r), bytes[1]);
}

void WorldObjActManImpl::UpdateNetwork(tl_float32 dt) {
  bool receive = true;
  // An interval of zero or less receives on every call. Otherwise the time counts down: from 0.1
  // with dt 0.04 it goes 0.06, 0.02, -0.02, so the third call receives and starts again at the
  // full 0.1, without carrying the overshoot.
  if (syncInterval > 0.0f) {
    timeToSync -= dt;
    if (timeToSync > 0.0f) {
      receive = false;
    } else {
      timeToSync = syncInterval;
    }
  }
  if (receive) {
    ObjActLinks& links = GetObjActLinks();
    tl_uint8 buffer[16];
    tl_int32 member = -1;
    tl_int32 n;
    while ((n = ActReceiveFromAny(kExecPacket, buffer, sizeof buffer, &member)) >= 0) HandleExecPacket(buffer, n);
    if (testNetSync) RunNetSyncTest();
    while ((n = ActReceiveFromAny(kStatePacket, buffer, sizeof buffer, &member)) >= 0) HandleStatePacket(buffer, n);
    // Host states count only on a client and only from the host; others are drained.
    const bool client = links.GetSessionState() == ObjActLinks::kSessionClient;
    while ((n = ActReceiveFromAny(kHostPacket, buffer, sizeof buffer, &member)) >= 0) {
      if (client && member == links.GetHostMember()) {
        HandleHostPacket(buffer, n);
      } else {
        TLTrace("objact: host state from member %d dropped", member);
      }
    }
  }
  // Timers run on every call with the full dt, also when the interval held back receiving.
  RunTimers(dt);
}

void WorldObjActManImpl::RunNetSyncTest() {
  // Cleared before the tests below, so one request gives one attempt even if the block turns out
  // not to be loaded.
  testNetSync = 0;
  ObjActLinks& links = GetObjActLinks();
  tl_int32 block = testBlock;
  // A negative test block stands for the block of the focus character.
  if (block < 0) {
    FieldInsBase* focus = links.GetFocusChr();
    block = focus ? links.GetChrBlockIndex(focus) : -1;
  }
  WorldBlockObjAct* b = GetBlockPart(block);
  if (!b || !b->IsLoaded()) return;
  ExecuteFromNetwork(block, testRecord, testChr >= 0 ? links.GetWorldChrByIndex(testChr) : nullptr, testFlag);
}

// ---- host-state timers

WorldObjActManImpl::HostTimer* WorldObjActManImpl::FindTimer(tl_int32 block, tl_int32 record) {
  for (HostTimer* t = timers_; t; t = t->next) {
    if (t->block == block && t->record == record) return t;
  }
  return nullptr;
}

void WorldObjActManImpl::SetTimer(tl_int32 block, tl_int32 record, tl_int32 flagValue) {
  // There is at most one timer per block and record: a repeated host state restarts the wait and
  // replaces the flag.
  HostTimer* t = FindTimer(block, record);
  if (!t) {
    void* mem = WorldFeatureAlloc(sizeof(HostTimer), alignof(HostTimer));
    if (!mem) return;
    t = new (mem) HostTimer{0.0f, static_cast<tl_int8>(block), 0, static_cast<tl_int16>(record), timers_};
    timers_ = t;
  }
  t->remaining = kHostStateDelay;
  t->flagValue = static_cast<tl_int8>(flagValue);
}

void WorldObjActManImpl::RestartTimer(tl_int32 block, tl_int32 record) {
  // Only an existing timer is extended, and its stored flag stays; none is created here.
  if (HostTimer* t = FindTimer(block, record)) t->remaining = kHostStateDelay;
}

void WorldObjActManImpl::RunTimers(tl_float32 dt) {
  // `link` addresses the pointer that leads to the current timer, so the head and later nodes are
  // unlinked in the same way.
  HostTimer** link = &timers_;
  while (HostTimer* t = *link) {
    HostTimer* next = t->next;
    t->remaining -= dt;
    if (t->remaining > 0.0f) {
      link = &t->next;
      continue;
    }
    ObjActInfo* r = GetObjActInfo(t->block, t->record);
    // At expiry the action is replayed only if the local flag still differs from the host's. The
    // flag is set first, so the replay runs with the new value.
    if (r && r->state && r->state->GetEventFlagValue() != t->flagValue) {
      r->state->SetEventFlagValue(t->flagValue != 0);
      ReplayObjAct(t->block, t->record);
    }
    *link = next;
    WorldFeatureFree(t);
  }
}

void WorldObjActManImpl::FreeTimers() {
  // Pending host states are discarded here without being applied.
  while (timers_) {
    HostTimer* next = timers_->next;
    WorldFeatureFree(timers_);
    timers_ = next;
  }
}

}  // namespace NS_ZARN
