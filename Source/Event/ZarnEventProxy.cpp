/*
 * Connects the map-event scripts with the game in both directions. Scripts register handlers in
 * the message map under a kind and three parameters; firing a message dispatches it to the
 * matching handlers in the Lua state and, with the send switch on, packs it for the other players.
 * ReceiveNetMessages drains the same packets on the other side, dispatches them locally and offers
 * them to the observer's conditions. Registrations take on the network and repeat modes in force
 * at the time of the call, which scripts switch with begin and end pairs. The Lua state may be
 * missing, so the direct script calls test for it.
 */
#include "Source/Event/ZarnEventProxy.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventSupport.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Res/Script/LuaResCap.h"

namespace NS_ZARN {

namespace {

// Registration and firing share these kinds: a handler filed under one is reached only by messages
// of the same kind.
constexpr tl_int32 kLuaCallKind = 12;
constexpr tl_int32 kCustomLuaCallKind = 54;

// Script messages are taken and not shown.
void DropScriptMessage(const char*) {}

// Writes byte by byte so the packet does not depend on the machine's byte order: 258 becomes 02 01
// 00 00. The unsigned copy keeps the shifts well defined for negative values, and -1 becomes four
// FF bytes.
void PutLE32(tl_uint8* at, tl_int32 value) {
  const tl_uint32 v = static_cast<tl_uint32>(value);
  at[0] = static_cast<tl_uint8>(v);
  at[1] = static_cast<tl_uint8>(v >> 8);
  at[2] = static_cast<tl_uint8>(v >> 16);
  at[3] = static_cast<tl_uint8>(v >> 24);
}

// Reverses PutLE32. Each byte is widened to unsigned before shifting, since a high byte of 0x80 or
// more would overflow a signed int.
tl_int32 GetLE32(const tl_uint8* at) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(at[0]) | (static_cast<tl_uint32>(at[1]) << 8) |
                               (static_cast<tl_uint32>(at[2]) << 16) | (static_cast<tl_uint32>(at[3]) << 24));
}

bool IsAsciiSeparator(tl_wchar c) { return c == u'/' || c == u'\\' || c == u':'; }

// The path's stem: the file name without mount, folders and extension (everything from
// the first "." of the name on).
void StemOf(const tl_wchar* path, tl_wchar* out, tl_uint32 capacity) {
  // For "a:/b/c.d.e" the start moves past the colon and both slashes, and the copy stops at the
  // first dot, leaving "c". A path that ends in a separator leaves an empty stem.
  const tl_wchar* start = path;
  for (const tl_wchar* p = path; *p; ++p) {
    if (IsAsciiSeparator(*p)) start = p + 1;
  }
  tl_uint32 n = 0;
  // The bound reserves one place for the terminator, so capacity must be at least 1 and a longer
  // name is cut to capacity - 1 characters.
  for (const tl_wchar* p = start; *p && *p != u'.' && n + 1 < capacity; ++p) out[n++] = *p;
  out[n] = 0;
}

}  // namespace

TLRF::TLRuntimeClass* ZarnEventProxy::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<ZarnEventProxy>(); }
TLRF::TLRuntimeClass* ZarnEventProxy::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

ZarnEventProxy::ZarnEventProxy(TLKR::TLAllocator* scriptHeap)
    : scriptResources_(TLKR::TLStdAllocator<ByteRange>(TLGetDefaultHeap())), scriptHeap_(scriptHeap) {
  // Memory and construction are separate steps so that a throwing Lua constructor can be caught
  // and its block returned to the script heap. Either failure leaves lua_ null and the proxy
  // usable without scripts.
  void* memory = TLAllocate(sizeof(TLLU::TLLua), alignof(TLLU::TLLua), scriptHeap_);
  if (!memory) return;
  try {
    lua_ = new (memory) TLLU::TLLua(scriptHeap_, kLuaLibraries);
  } catch (...) {
    TLDeallocateToHeap(memory, scriptHeap_);
    lua_ = nullptr;
    TLTrace("the event Lua state could not be made");
    return;
  }
  // The base library's native-library loader stays out of the event state.
  lua_->Execute("loadlib = nil", -1);
}

ZarnEventProxy::~ZarnEventProxy() {
  if (lua_) TLDeleteToHeap(lua_, scriptHeap_);
  lua_ = nullptr;
}

// A class that cannot be registered is traced but does not fail the call. The record is kept as a
// pointer, not owned; until it is set, CompleteEvent and IsCompleteEvent answer false.
bool ZarnEventProxy::Initialize(EventPlayState* stateRecord) {
  if (lua_) {
    for (const char* name : {"ZarnEventProxy", "ScriptCallParam", "ChrIns", "EnemyIns"}) {
      if (!lua_->RegisterClass(name)) TLTrace("event Lua state: no runtime class %s to register", name);
    }
  }
  stateRecord_ = stateRecord;
  EventManLinks::Get().ResetMenuEventRequests();
  return true;
}

bool ZarnEventProxy::CallLuaFunction(const char* name) { return CallLuaFunctionWith(name, nullptr, 0); }

// Values 5 and 7 with a count of 2 produce the Lua call name(proxy, 5, 7). Besides a script error,
// a missing state, a bad count or a failed allocation gives false.
bool ZarnEventProxy::CallLuaFunctionWith(const char* name, const tl_int32* values, tl_int32 count) {
  constexpr tl_int32 kMostValues = 4;
  if (!name) return true;
  if (!lua_ || count < 0 || count > kMostValues || (count > 0 && !values)) return false;
  try {
    TLKR::TLAllocator* heap = lua_->GetHeap();
    TLSC::TLScriptObjectHolder self(heap, lua_->CreateObjectProxy(GetRuntimeClassStatic(), this));
    if (!self.Get()) return false;
    // The argument list receives only what Get returns, so the holders have to stay alive until
    // the call is over. That is why they sit in a fixed array outside the loop, and why the count
    // is limited.
    TLSC::TLScriptObjectHolder numbers[kMostValues];
    TLSC::TLScriptArgumentList arguments(heap);
    arguments.push_back(self.Get());
    for (tl_int32 i = 0; i < count; ++i) {
      numbers[i] = TLSC::TLScriptObjectHolder(heap, lua_->CreateIntegerProxy(values[i]));
      if (!numbers[i].Get()) return false;
      arguments.push_back(numbers[i].Get());
    }
    TLSC::TLScriptCallResult result;
    lua_->Call(result, name, arguments);
    return result.GetCode() == 0;
  } catch (...) {
    TLTrace("event Lua function %s: the call could not be made", name);
    return false;
  }
}

bool ZarnEventProxy::LoadScript(const char* functionName, const tl_wchar* path) {
  if (!path) return false;
  tl_wchar stem[256];
  StemOf(path, stem, 256);
  LuaMan* man = LuaMan::GetInstance();
  // Resources are found by stem alone, so folders and extension play no part in the choice. An
  // empty stem is not looked up and ends as not found.
  LuaResCap* script = man && stem[0] ? man->FindLua(stem) : nullptr;
  if (!script) return false;
  // The list is a record only: without memory for it the script runs unrecorded.
  TLStdVectorTryPushBack(scriptResources_, ByteRange{script->GetBegin(), script->GetEnd()});
  if (lua_) {
    char name[256];
    tl_uint32 n = 0;
    for (const tl_wchar* p = script->GetName(); p && *p && n + 1 < sizeof(name); ++p) {
      // The chunk name is narrow text, so characters outside ASCII become question marks; the
      // script's content is untouched.
      name[n++] = *p < 0x80 ? static_cast<char>(*p) : '?';
    }
    name[n] = 0;
    const char* begin = reinterpret_cast<const char*>(script->GetBegin());
    // An error inside the chunk is the script's: the steps below run all the same.
    lua_->ExecuteBuffer(name, begin, begin + script->GetSize());
    // Reloading the countdown along with the collection keeps TickGarbage from running another one
    // right after the load.
    collectionCountdown_ = kCollectionInterval;
    lua_->CollectGarbage();
    lua_->SetPrintOutput(&DropScriptMessage);
  }
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) ++man->debug.scriptLoads;
  // With no function to call, finding the resource is enough for true, even if its chunk raised an
  // error. With a name, the answer is that of the call.
  if (!functionName || !functionName[0]) return true;
  return CallLuaFunction(functionName);
}

namespace {
// Shared by all proxies, as the setter is static.
ZarnEventProxy::FiredMessageListener g_firedListener = nullptr;
}  // namespace

void ZarnEventProxy::SetFiredMessageListener(FiredMessageListener listener) { g_firedListener = listener; }

tl_int32 ZarnEventProxy::StartEventMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  const tl_int32 playId = EventManLinks::Get().GetLocalPlayId();
  const tl_int32 count = msgMap_.Dispatch(kind, param1, param2, param3, lua_, this, playId, false);
  if (g_firedListener) g_firedListener(kind, param1, param2, param3, count);
  // A count of -1 marks a completed key, so only positive counts are added to the handler
  // statistics.
  if (ZarnEventMan* man = ZarnEventMan::GetInstance(); man && count > 0) man->NoteHandlerCalls(count);
  // Sending does not depend on the local result: the others get the message even when no handler
  // ran here, since their own registrations may differ.
  if (sendSwitch_) {
    // Layout in steps of four bytes: kind at 0, the parameters at 4, 8 and 12, the sender's play
    // id at 16. ReceiveNetMessages reads the same offsets, so both must change together.
    tl_uint8 packet[kEventMessageBytes];
    PutLE32(packet, kind);
    PutLE32(packet + 4, param1);
    PutLE32(packet + 8, param2);
    PutLE32(packet + 12, param3);
    PutLE32(packet + 16, playId);
    EventSessionLinks::Get().SendPacketToAll(EventSessionLinks::kEventMessagePacket, packet, kEventMessageBytes);
  }
  return count;
}

tl_int32 ZarnEventProxy::ReceiveNetMessage(tl_int32 playId, tl_int32 kind, tl_int32 param1, tl_int32 param2,
                                           tl_int32 param3) {
  // The final argument tells the map that the message came from the network; StartEventMessage
  // passes false there. This path sends no packet of its own, which keeps a received message from
  // being passed round again.
  const tl_int32 count = msgMap_.Dispatch(kind, param1, param2, param3, lua_, this, playId, true);
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (man && count > 0) man->NoteHandlerCalls(count);
  // The observer is asked whatever the count was, so a message without a handler here can still
  // end a waiting condition.
  if (man && man->observer) man->observer->MatchNetMessage(kind, param1, param2, param3);
  return count;
}

void ZarnEventProxy::ReceiveNetMessages(tl_float32 dt) {
  EventSessionLinks& session = EventSessionLinks::Get();
  const tl_int32 members = session.GetMemberCount();
  tl_uint8 buffer[32];
  // Event messages: exactly 20 bytes of a known kind from a member of the session.
  for (tl_int32 member = 0; member < members; ++member) {
    // Reads until the queue reports a negative size, so several messages from one member are
    // handled in the same frame. A malformed packet costs only itself, because the loop goes on
    // with the next.
    for (;;) {
      const tl_int32 size =
          session.ReceivePacket(member, EventSessionLinks::kEventMessagePacket, buffer, sizeof(buffer));
      if (size < 0) break;
      if (size != static_cast<tl_int32>(kEventMessageBytes)) {
        TLTrace("event message from member %d: %d bytes instead of 20; dropped", member, size);
        continue;
      }
      const tl_int32 kind = GetLE32(buffer);
      // The kind comes from another machine and is checked before it reaches the map: 0 and 67
      // pass, -1 and 68 are dropped.
      if (kind < 0 || kind > kLastMessageKind) {
        TLTrace("event message from member %d: kind %d is no message kind; dropped", member, kind);
        continue;
      }
      ReceiveNetMessage(GetLE32(buffer + 16), kind, GetLE32(buffer + 4), GetLE32(buffer + 8), GetLE32(buffer + 12));
    }
  }
  // Completed event flags: 4 bytes; an id without a slot changes nothing.
  for (tl_int32 member = 0; member < members; ++member) {
    for (;;) {
      const tl_int32 size = session.ReceivePacket(member, EventSessionLinks::kEventFlagPacket, buffer, sizeof(buffer));
      if (size < 0) break;
      if (size != static_cast<tl_int32>(kEventFlagBytes)) {
        TLTrace("event flag from member %d: %d bytes instead of 4; dropped", member, size);
        continue;
      }
      // The packet carries no value, so a received flag can only be switched on. It goes directly
      // to the store, without CompleteEvent, and so is not sent out again.
      EventSetFlag(GetLE32(buffer), true);
    }
  }
  // Counting and clearing happen in different calls. With 0.05 seconds and a dt of 0.03 the timer
  // goes to 0.02, then to -0.01, and the third call clears the flag. Resetting the id to -1 keeps
  // this from repeating.
  if (timedFlagTimer_ > 0.0f) {
    timedFlagTimer_ -= dt;
  } else if (timedFlag_ != -1) {
    EventSetFlag(timedFlag_, false);
    timedFlag_ = -1;
  }
  // Handed over on every call, so a change through SetActionButtonLock takes effect at the next
  // step.
  EventManLinks::Get().SetActionButtonLock(actionButtonLock_);
}

// With a dt of 0.4 the countdown goes 0.6, 0.2, -0.2; the third call collects and starts again
// from 1.0. The overshoot is not carried over.
void ZarnEventProxy::TickGarbage(tl_float32 dt) {
  collectionCountdown_ -= dt;
  if (collectionCountdown_ > 0.0f) return;
  collectionCountdown_ = kCollectionInterval;
  if (lua_) lua_->CollectGarbage();
}

void ZarnEventProxy::EventSetFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }

// ---- completion, flags, script-to-script calls, message brackets

void ZarnEventProxy::SendFlagPacket(tl_int32 flagId) {
  tl_uint8 packet[kEventFlagBytes];
  PutLE32(packet, flagId);
  EventSessionLinks::Get().SendPacketToAll(EventSessionLinks::kEventFlagPacket, packet, kEventFlagBytes);
}

// The result says whether a state record is present, not whether the flag changed. The packet goes
// out in both cases.
bool ZarnEventProxy::CompleteEvent(int eventId) {
  bool result = false;
  if (stateRecord_) {
    // The flag is set when the store is ready and the id has a slot; either way the
    // event counts as completed.
    ZarnEventFlagManImp::SetEventFlagOfStore(eventId, true);
    result = true;
  }
  SendFlagPacket(eventId);
  return result;
}

bool ZarnEventProxy::IsCompleteEvent(int eventId) const {
  return stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId);
}

unsigned char ZarnEventProxy::IsCompleteEventValue(int eventId) const { return IsCompleteEvent(eventId) ? 1 : 0; }

// Any value but 0 switches the flag on. Unlike CompleteEvent this changes the local store only and
// tells no other player.
unsigned char ZarnEventProxy::SetEventFlag(int flagId, unsigned char value) {
  ZarnEventFlagManImp::SetEventFlagOfStore(flagId, value != 0);
  return 1;
}

bool ZarnEventProxy::SetFlagInitState(int state) {
  if (!stateRecord_) return false;
  // States 0 to 2 are kept as given; a 5, for example, is stored as 0 and answered with false.
  const bool known = state >= 0 && state <= 2;
  stateRecord_->flagInitState = known ? state : 0;
  return known;
}

// Marks the event's handlers and its conditions together, so neither outlives the other. Both are
// only flagged, and the observer's next Update removes them, which lets a handler delete its own
// event. The answer is false in every case and says nothing about success.
bool ZarnEventProxy::DeleteEvent(int eventId) {
  msgMap_.MarkDeletedById(eventId);
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (man && man->observer) man->observer->MarkDeletedById(eventId);
  return false;
}

// Both modes are read at this moment, so a later begin or end does not alter a handler already
// filed.
bool ZarnEventProxy::Register(tl_int32 kind, const char* handler, bool once, tl_int32 param1, tl_int32 param2,
                              tl_int32 param3) {
  return msgMap_.AddHandler(kind, handler, once, param1, param2, param3, netRegistrationMode_, repeatMode_);
}

// Filed under (eventId, param, 0). LuaCallStart fires with the same 0 in third place, while
// LuaCallStartPlus puts its param2 there.
bool ZarnEventProxy::LuaCall(int eventId, int param, const char* handler, bool once) {
  return Register(kLuaCallKind, handler, once, eventId, param, 0);
}

bool ZarnEventProxy::LuaCallStart(int eventId, int param) {
  // The low byte of the handler count: true when one or more ran, and for a completed
  // key (-1).
  return static_cast<tl_uint8>(StartEventMessage(kLuaCallKind, eventId, param, 0)) != 0;
}

bool ZarnEventProxy::LuaCallStartPlus(int eventId, int param, int param2) {
  // A completed key gives -1, whose low byte is 255, so the script sees true although no handler
  // ran.
  return static_cast<tl_uint8>(StartEventMessage(kLuaCallKind, eventId, param, param2)) != 0;
}

// Only the event id is set in the key; the other two places are 0, while the start functions fire
// with the caller's parameters in them.
bool ZarnEventProxy::CustomLuaCall(int eventId, const char* handler, bool once) {
  return Register(kCustomLuaCallKind, handler, once, eventId, 0, 0);
}

bool ZarnEventProxy::CustomLuaCallStart(int eventId, int param) {
  return static_cast<tl_uint8>(StartEventMessage(kCustomLuaCallKind, eventId, param, 0)) != 0;
}

bool ZarnEventProxy::CustomLuaCallStartPlus(int eventId, int param, int param2) {
  return static_cast<tl_uint8>(StartEventMessage(kCustomLuaCallKind, eventId, param, param2)) != 0;
}

// The mode is a plain byte without a depth count, so these brackets do not nest: the first end
// restores network registration for everything after it. A missing end leaves the mode at 0 for
// later registrations.
bool ZarnEventProxy::NotNetMessage_begin() {
  netRegistrationMode_ = 0;
  return false;
}

bool ZarnEventProxy::NotNetMessage_end() {
  netRegistrationMode_ = 1;
  return true;
}

// Works like the network bracket but starts from 0: handlers registered up to the matching end get
// repeat mode 1.
bool ZarnEventProxy::RepeatMessage_begin() {
  repeatMode_ = 1;
  return true;
}

bool ZarnEventProxy::RepeatMessage_end() {
  repeatMode_ = 0;
  return true;
}

int ZarnEventProxy::DivideRest(int a, int b) { return DivideRestOf(a, b); }

// The action-button manager's enable byte; no test of the event manager.
void ZarnEventProxy::SetEnableEventPad(bool on) {
  // Without a manager the request is dropped, not remembered for one made later.
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->SetEnabled(on);
}

}  // namespace NS_ZARN
