// Fuzz harness: event packets from a peer. The input is a run of packets, each a kind
// byte (even: event message, kind 12; odd: completed event flag, kind 13), a size byte
// and that many payload bytes (the rest of the input when fewer remain), delivered one by
// one through a loopback session into the proxy's frame step. Handlers are registered for
// the zero key of every message kind; a packet that the proxy refuses (not exactly 20
// bytes of a kind 0 to 67, or not exactly 4 bytes) must run none of them. The event
// manager's observer holds one-shot conditions that take messages of their key; an
// accepted message ends at most one of them, a refused one none. A kind byte of 0xF0 or
// above sends a wait-synchronisation packet (kind 47) to an event-file instance that
// waits at instruction 1 on a flag nobody can set: it goes on exactly when the packet is
// a well-formed type-1 message of its key for index 1 (type 2 needs the host, and this
// member is none). A kind byte of 0xE0 to 0xEF carries an online record instead (its
// payload read as little-endian words: a kind, a slot or entity id, a place and an amount)
// that the online links hand to the online conditions (bonfire, summon result, session,
// player kill, bloodstains, summon signs, own signs, mini-blocks and the sign menu), which
// pass one frame: kinds and slots they do not know are ignored, nothing is indexed outside
// its table.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventConditionBonfire.h"
#include "Source/Event/ZarnEventConditionSession.h"
#include "Source/Event/ZarnEventConditionSos.h"
#include "Source/Event/ZarnEventCondition.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventProxy.h"
#include "tools/emevdasm/EmevdAssembler.h"

using namespace NS_ZARN;

namespace {

class OnePacket : public EventSessionLinks {
 public:
  tl_int32 kind = -1;
  std::vector<tl_uint8> bytes;
  bool waiting = false;
  tl_int32 GetMemberCount() override { return 1; }
  tl_int32 GetMemberSlot(tl_int32) override { return 0; }
  tl_int32 ReceivePacket(tl_int32 member, tl_int32 k, tl_uint8* buffer, tl_uint32 capacity) override {
    if (member != 0 || !waiting || k != kind) return -1;
    waiting = false;
    for (tl_uint32 i = 0; i < capacity && i < bytes.size(); ++i) buffer[i] = bytes[i];
    return static_cast<tl_int32>(bytes.size());
  }
};

OnePacket g_session;

// A one-shot condition of key (kind, event id, 0, 0) that takes part in the matching.
class KeyCondition : public ZarnEventCondition {
 public:
  KeyCondition(tl_int32 kind, tl_int32 eventId) : ZarnEventCondition(nullptr, eventId, kind, true, 0) {}
  bool Update(ZarnEventProxy*, tl_float32) override { return false; }
  bool GetNetMatchParams(tl_int32* p2, tl_int32* p3) const override { return *p2 = 0, *p3 = 0, true; }
  void PrintDebug(std::u16string* text, tl_int8) override { text->clear(); }
};

// Two conditions of each of a few keys; ended ones are replaced after each packet.
constexpr tl_int32 kKeys[][2] = {{0, 0}, {13, 0}, {67, 0}, {20, 1}};

ZarnEventObserver* Observer() {
  static ZarnEventObserver* observer = [] {
    CreateEventMan();
    ZarnEventMan* man = ZarnEventMan::GetInstance();
    if (!man) std::abort();
    ZarnEventObserver* o = CreateZarnEventObserver();
    if (!o) std::abort();
    man->observer = o;
    return o;
  }();
  return observer;
}

tl_int32 CountFinished(ZarnEventObserver* observer) {
  tl_int32 n = 0;
  for (ZarnEventCondition* c : observer->GetConditions()) n += c->finished ? 1 : 0;
  return n;
}

// Drops the ended conditions (the observer's pass) and tops every key up to two.
void Refill(ZarnEventObserver* observer, ZarnEventProxy* proxy) {
  observer->Update(proxy, 0.0f);
  for (const auto& key : kKeys) {
    tl_int32 have = 0;
    for (ZarnEventCondition* c : observer->GetConditions()) {
      have += c->eventMode == key[0] && c->eventId == key[1] ? 1 : 0;
    }
    for (; have < 2; ++have) {
      observer->AddCondition(new (alignof(KeyCondition), observer->GetHeap()) KeyCondition(key[0], key[1]));
    }
  }
}

ZarnEventProxy* Proxy() {
  static ZarnEventProxy* proxy = [] {
    TLTraceSetEnabled(false);
    EventPlayState::Create();
    ZarnEventFlagManImp::Create();
    EventSessionLinks::Set(&g_session);
    ZarnEventProxy* p = new (alignof(ZarnEventProxy), TLGetDefaultHeap()) ZarnEventProxy(TLGetDefaultHeap());
    if (!p || !p->GetLua()) std::abort();
    p->Initialize(EventPlayState::GetInstance());
    if (p->GetLua()->Execute("runs = 0 function H(p, q) runs = runs + 1 end", -1) != 0) std::abort();
    for (tl_int32 kind = 0; kind <= ZarnEventProxy::kLastMessageKind; ++kind) {
      p->GetMsgMap().AddHandler(kind, "H", false, 0, 0, 0, 0, 0);
    }
    return p;
  }();
  return proxy;
}

double Runs(ZarnEventProxy* proxy) {
  lua_State* L = proxy->GetLua()->GetMainState();
  lua_getglobal(L, "runs");
  const double runs = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return runs;
}

// The waiting instance (event 12000, slot 0) of a file kept for the run.
EmevdData* SyncFile() {
  static EmevdData* file = [] {
    gwtools::EmevdFileDesc desc;
    std::string error;
    if (!gwtools::AssembleEmevd("event 12000\n3[0] g=0 mode=1 flag=-1\n2000[0] slot=0 event=12001\nevent 12001\n",
                                &desc, &error)) {
      std::abort();
    }
    const std::vector<std::uint8_t> bytes = gwtools::WriteEmevd(desc);
    return EmevdData::Parse(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }();
  return file;
}

EmkEventInsList& SyncList() {
  static EmkEventInsList list;
  return list;
}

// Makes the instance wait again at instruction 1 when it went on.
void ArmWait() {
  EmkEventInsList& list = SyncList();
  if (list.FindInstance(12000, 0)) return;
  list.CreateInstanceById(SyncFile(), 12000, false, 0, nullptr, 0, 0);
  list.Update(1.0f / 30);
  ZarnEventIns* i = list.FindInstance(12000, 0);
  if (!i || i->GetConditions().progressIndex != 1) std::abort();
}

tl_int32 Le32(const std::vector<tl_uint8>& b, std::size_t at) {
  return static_cast<tl_int32>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<tl_uint32>(b[at + 3]) << 24));
}

// The online links' answers from the last record.
class RecordOnline : public EventOnlineLinks, public EventConditionLinks {
 public:
  tl_int32 words[5] = {-1, -1, 0, 0, 0};
  Stain AsStain() const {
    Stain s;
    s.id = words[1];
    s.position = {static_cast<tl_float32>(words[2]) / 256.0f, static_cast<tl_float32>(words[3]) / 256.0f, 0.0f, 1.0f};
    s.heroPoints = words[4];
    return s;
  }
  bool FindNearestStain(const Vec4&, tl_float32, Stain* out) override { return *out = AsStain(), words[0] == 1; }
  bool FindOwnStain(const Vec4&, tl_float32, Vec4* out) override { return *out = AsStain().position, words[0] == 2; }
  bool FindNearestStainRecord(const Vec4&, tl_float32, Stain* out) override { return *out = AsStain(), words[0] == 3; }
  tl_int32 GetSummonResult() override { return words[0] == 4 ? words[1] : -1; }
  bool IsSessionEstablished() override { return words[0] == 5; }
  bool GetRemotePlayerId(tl_int32 index, tl_int32* id) override { return *id = words[4], index == words[2]; }
  tl_int32 GetBonfireRequest(BonfireRequest which) override { return words[0] == 6 + which ? words[1] : -1; }
  bool IsInMultiplay() override { return words[0] == 10; }
  // The player list: entity ids from the record (the killer of the local player's hit).
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = id == 10000;
    c.hp = words[0] == 11 ? 0 : 100;
    return c;
  }
  tl_int32 GetPlayerCount() override { return words[0] == 11 ? (words[3] & 7) : 1; }
  tl_int32 GetPlayerEntityId(tl_int32 index) override { return index == 0 ? 10000 : words[1] + index - 1; }
  // Summon signs (kind 12: a sign of the record's kind and id at its place, the dialog's
  // answer from its amount), own signs posted (13) and the mini-block the player is in (14).
  Sign AsSign() const {
    Sign g;
    g.kind = words[1];
    g.id = words[2];
    g.position = {static_cast<tl_float32>(words[3]) / 256.0f, 0.0f, 0.0f, 1.0f};
    return g;
  }
  bool FindNearestSign(const Vec4&, tl_float32, Sign* out) override { return *out = AsSign(), words[0] == 12; }
  bool FindSign(tl_int32 id, Sign* out) override { return *out = AsSign(), words[0] == 12 && id == words[2]; }
  bool IsNearSign(tl_int32 id, const Vec4&, tl_float32) override { return words[0] == 12 && id == words[2]; }
  tl_int32 GetSignDialogAnswer() override { return words[0] == 12 ? words[4] : kDialogOpen; }
  bool IsOwnSignPosted(tl_int32 kind) override { return words[0] == 13 && kind == words[1]; }
  bool GetChrMiniBlock(tl_int32 id, tl_int32* number) override {
    *number = words[0] == 14 ? words[2] : -1;
    return id == 10000;
  }
  tl_int32 GetMenuStateValue(tl_int32 index) override { return index == 32 && words[0] == 12 ? words[3] & 1 : 0; }
};
RecordOnline g_records;

// The online conditions, made once and passed once a record.
ZarnEventObserver* OnlineObserver() {
  static ZarnEventObserver* observer = [] {
    ZarnEventObserver* o = new (alignof(ZarnEventObserver), TLGetDefaultHeap()) ZarnEventObserver(TLGetDefaultHeap());
    auto add = [o](ZarnEventCondition* c) { o->AddCondition(c, false); };
    TLKR::TLAllocator* heap = o->GetHeap();
    EventOnlineLinks::Set(&g_records);
    auto* bonfire = new (alignof(ZarnEventConditionBonfire), heap) ZarnEventConditionBonfire(o, 1);
    add(bonfire);
    bonfire->Setup(1001960, 2.0f, 90.0f, 1);
    add(new (alignof(ZarnEventConditionSessionInfo), heap) ZarnEventConditionSessionInfo(o, 2));
    for (tl_int32 type = 0; type < 4; ++type)
      add(new (alignof(ZarnEventConditionSession), heap) ZarnEventConditionSession(o, 3 + type, false, type));
    add(new (alignof(ZarnEventConditionPK), heap) ZarnEventConditionPK(o, 8, false));
    add(new (alignof(ZarnEventConditionSelfBlood), heap) ZarnEventConditionSelfBlood(o, 9, false, 255, false));
    add(new (alignof(ZarnEventConditionSelfBlood), heap) ZarnEventConditionSelfBlood(o, 10, false, 255, true));
    return o;
  }();
  return observer;
}

void PassOnlineRecord(const std::uint8_t* bytes, std::size_t length, ZarnEventProxy* proxy) {
  for (tl_int32 w = 0; w < 5; ++w) {
    tl_uint32 v = 0;
    for (tl_int32 k = 0; k < 4; ++k) {
      const std::size_t at = static_cast<std::size_t>(w * 4 + k);
      v |= static_cast<tl_uint32>(at < length ? bytes[at] : 0) << (8 * k);
    }
    g_records.words[w] = static_cast<tl_int32>(v);
  }
  EventOnlineLinks::Set(&g_records);
  EventConditionLinks::Set(&g_records);
  ZarnEventObserver* observer = OnlineObserver();
  // The own sign of the record's kind, and a sign menu of it that ends in this frame.
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) {
    man->ownSignKind = g_records.words[1];
    man->ownSignActive = man->ownSignValid = g_records.words[0] == 13 || g_records.words[0] == 14;
  }
  observer->AddCondition(new (alignof(ZarnEventConditionSosMenu), observer->GetHeap())
                             ZarnEventConditionSosMenu(observer, g_records.words[1]), false);
  observer->Update(proxy, 1.0f / 30);
  EventConditionLinks::Set(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZarnEventProxy* proxy = Proxy();
  ZarnEventObserver* observer = Observer();
  Refill(observer, proxy);
  std::size_t at = 0;
  while (at + 2 <= size) {
    if (data[at] >= 0xE0 && data[at] < 0xF0) {
      std::size_t length = data[at + 1];
      at += 2;
      if (length > size - at) length = size - at;
      PassOnlineRecord(data + at, length, proxy);
      at += length;
      continue;
    }
    if (data[at] >= 0xF0) {
      std::size_t length = data[at + 1];
      at += 2;
      if (length > size - at) length = size - at;
      ArmWait();
      g_session.kind = EventSessionLinks::kEventSyncPacket;
      g_session.bytes.assign(data + at, data + at + length);
      g_session.waiting = true;
      at += length;
      SyncList().Update(1.0f / 30);
      if (g_session.waiting) std::abort();
      const std::vector<tl_uint8>& b = g_session.bytes;
      const tl_uint32 payload = length >= 16 ? static_cast<tl_uint32>(Le32(b, 4)) : 0;
      const bool goesOn = length >= 16 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && payload >= 8 &&
                          payload <= EmkEventInsList::kSyncPayloadLimit && 16 + payload <= length &&
                          Le32(b, 8) == 12000 && b[12] == 0 && b[13] == 0 && Le32(b, 16) == 1;
      if (goesOn != (SyncList().FindInstance(12000, 0) == nullptr)) std::abort();
      continue;
    }
    const bool message = (data[at] & 1) == 0;
    std::size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    g_session.kind = message ? EventSessionLinks::kEventMessagePacket : EventSessionLinks::kEventFlagPacket;
    g_session.bytes.assign(data + at, data + at + length);
    g_session.waiting = true;
    at += length;
    const double before = Runs(proxy);
    const tl_int32 finishedBefore = CountFinished(observer);
    proxy->ReceiveNetMessages(1.0f / 30);
    if (g_session.waiting) std::abort();  // every packet is taken
    const bool accepted = message && length == ZarnEventProxy::kEventMessageBytes && Le32(g_session.bytes, 0) >= 0 &&
                          Le32(g_session.bytes, 0) <= ZarnEventProxy::kLastMessageKind;
    if (!accepted && Runs(proxy) != before) std::abort();
    const tl_int32 ended = CountFinished(observer) - finishedBefore;
    if (ended > 1 || (!accepted && ended != 0)) std::abort();
    Refill(observer, proxy);
  }
  return 0;
}
