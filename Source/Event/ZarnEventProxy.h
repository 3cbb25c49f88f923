// The event proxy: the one object through which the map-event Lua scripts reach the game
// and the game reaches the scripts. It owns the event Lua state and the message map, and
// holds the modes that decide whether a fired message is also sent to the other players
// and whether a once handler is remembered as completed.
//
// Scripts call its members by name (the reflected methods registered by the event
// scripts' object library); every handler a message fires is called as
// handler(proxy, ScriptCallParam). Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLInvokers.h"
#include "Source/Event/ZarnEventMsgMap.h"

namespace TLLU {
class TLLua;
}

namespace NS_ZARN {

class EventPlayState;
struct EventDistanceParams;

class ZarnEventProxy {
 public:
  // The libraries of the event state: base with the engine's coroutine table, print,
  // loadfile and dofile; table; string; math. Neither io, os, debug nor loadlib.
  static constexpr tl_uint32 kLuaLibraries = 0x0F;
  static constexpr tl_float32 kCollectionInterval = 1.0f;
  static constexpr tl_uint32 kEventMessageBytes = 20;
  static constexpr tl_uint32 kEventFlagBytes = 4;
  static constexpr tl_int32 kLastMessageKind = 67;

  // The Lua state is made last, on the heap; it stays null when it cannot be made.
  explicit ZarnEventProxy(TLKR::TLAllocator* scriptHeap);
  virtual ~ZarnEventProxy();
  ZarnEventProxy(const ZarnEventProxy&) = delete;
  ZarnEventProxy& operator=(const ZarnEventProxy&) = delete;

  TL_DECLARE_RUNTIME_CLASS();

  // Registers the classes "ZarnEventProxy", "ScriptCallParam", "ChrIns" and "EnemyIns" in
  // the Lua state, keeps the event state record and resets the menu's event requests.
  bool Initialize(EventPlayState* stateRecord);

  // The global Lua function with the proxy as its only argument; true when the call
  // succeeded (and for a null name, without a call).
  bool CallLuaFunction(const char* name);
  // The same with integers after the proxy (Lua numbers, at most four).
  bool CallLuaFunctionWith(const char* name, const tl_int32* values, tl_int32 count);
  // Runs the Lua script resource of the path's stem, then (a non-empty name) calls that
  // function with the proxy. False when no resource has that stem or the call failed.
  bool LoadScript(const char* functionName, const tl_wchar* path);

  // Fires the message locally and, with the send switch on, sends it to the other
  // players; the number of handlers called (-1 when the key is completed).
  tl_int32 StartEventMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3);
  // Told of every message fired here (not those received) with the number of handlers it
  // called: what the program's report keeps of the scripts' conditions. One listener; null
  // removes it.
  typedef void (*FiredMessageListener)(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3,
                                       tl_int32 handlers);
  static void SetFiredMessageListener(FiredMessageListener listener);
  // The summons' index of a mini-block number: n / 1000 x 9000 + n + 4000, -1 for a
  // negative number or without the event manager's proxy.
  static tl_int32 MiniBlockIndexOf(tl_int32 number);
  // Fires a message received from another player, then offers it to the observer.
  tl_int32 ReceiveNetMessage(tl_int32 playId, tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3);
  // The frame's step: received event messages and completed flags, the timed flag and the
  // action-button lock.
  void ReceiveNetMessages(tl_float32 dt);
  // The Lua state's collection countdown: at or below 0, reloaded and a full collection run.
  void TickGarbage(tl_float32 dt);

  // Sets or clears one event flag (nothing while the store is not ready or for an
  // unmapped id).
  static void EventSetFlag(tl_int32 id, bool on);

  // ---- the script functions (EventProxyFunctions.def): every row a member
#define EVENT_FN(family, body, result, name, parameters, qualifier) result name parameters qualifier;
#include "Source/Event/EventProxyFunctions.def"
#undef EVENT_FN

  // ---- state
  TLLU::TLLua* GetLua() const { return lua_; }
  ZarnEventMsgMap& GetMsgMap() { return msgMap_; }
  const ZarnEventMsgMap& GetMsgMap() const { return msgMap_; }
  EventPlayState* GetStateRecord() const { return stateRecord_; }
  tl_uint8 GetNetRegistrationMode() const { return netRegistrationMode_; }
  tl_uint8 GetRepeatMode() const { return repeatMode_; }
  tl_uint8 GetSendSwitch() const { return sendSwitch_; }
  void SetSendSwitch(tl_uint8 on) { sendSwitch_ = on; }
  tl_uint8 GetActionButtonLock() const { return actionButtonLock_; }
  void SetActionButtonLock(tl_uint8 lock) { actionButtonLock_ = lock; }
  // A flag cleared when its time has run out in update frames.
  void SetTimedFlag(tl_int32 id, tl_float32 seconds) {
    timedFlag_ = id;
    timedFlagTimer_ = seconds;
  }
  tl_int32 GetTimedFlag() const { return timedFlag_; }
  tl_float32 GetCollectionCountdown() const { return collectionCountdown_; }
  // The debug menu's timer row sets the countdown directly.
  void SetCollectionCountdown(tl_float32 seconds) { collectionCountdown_ = seconds; }
  // Set when the game flow returns to the title after a file error.
  tl_uint8 GetReturning() const { return returning_; }
  void SetReturning() { returning_ = 1; }
  tl_uint32 GetScriptResourceCount() const { return static_cast<tl_uint32>(scriptResources_.size()); }

 private:
  struct ByteRange {
    const tl_uint8* begin;
    const tl_uint8* end;
  };
  typedef std::vector<ByteRange, TLKR::TLStdAllocator<ByteRange>> ByteRangeList;

  bool Register(tl_int32 kind, const char* handler, bool once, tl_int32 param1, tl_int32 param2, tl_int32 param3);
  // The character region forms: refused while the event's flag is on; the condition, then
  // the handler under (mode, event, character, region).
  bool RegisterRegion(tl_int32 mode, tl_int32 kind, int eventId, int chrId, int regionId, const char* handler,
                      bool once);
  // The player's action-button forms (mode 2, character 10000): the prompt's help id,
  // situation mask and the angle written into the region.
  bool RegisterActionRegion(tl_int32 kind, int eventId, int regionId, const char* handler, tl_float32 angle,
                            int helpId, tl_uint8 attribute, bool once);
  // The distance forms: refused while the event's flag is on; the condition, then the
  // handler under (mode of the kind, event, target, 0).
  bool RegisterDistance(int eventId, const EventDistanceParams& params, const char* handler, bool once);
  // A session condition of the type (0 JustIn .. 3 Out) and its handler.
  bool RegisterSession(int eventId, const char* handler, bool once, int type);
  // The talk forms: refused while the event's flag is on; handler keyed (0, 0).
  bool RegisterTalk(tl_int32 state, int eventId, int targetId, const char* handler, float distance, float angle,
                    int helpId, int valueBufferId, bool once);
  // The animation-end forms: refused while the event's flag is on; registered in repeat
  // mode, keyed (target, animation).
  bool RegisterAnimEnd(int eventId, int targetId, int animId, const char* handler, bool once, bool plus);
  void SendFlagPacket(tl_int32 flagId);

  TLLU::TLLua* lua_ = nullptr;
  ByteRangeList scriptResources_;
  ZarnEventMsgMap msgMap_;
  EventPlayState* stateRecord_ = nullptr;
  tl_uint8 netRegistrationMode_ = 1;
  tl_uint8 sendSwitch_ = 1;
  tl_uint8 repeatMode_ = 0;
  tl_uint8 actionButtonLock_ = 0;
  tl_uint8 returning_ = 0;
  tl_uint8 loadWait_ = 0;
  tl_int32 timedFlag_ = -1;
  tl_float32 timedFlagTimer_ = -1.0f;
  tl_float32 collectionCountdown_ = kCollectionInterval;
  TLKR::TLAllocator* scriptHeap_;
};

}  // namespace NS_ZARN

// A script that gives a handler name as nil gets the reflective-invocation error.
template <>
struct TLRF::TLRefusesNullText<NS_ZARN::ZarnEventProxy> : std::true_type {};
