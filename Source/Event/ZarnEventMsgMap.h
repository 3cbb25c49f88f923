// The event message map: the Lua handlers that event scripts registered under a message
// key (kind, param1, param2, param3), and the keys of handlers that ran once and are done.
// Dispatch calls every matching handler by name as handler(proxy, ScriptCallParam).
//
// Handlers may add and remove handlers while a dispatch runs (a handler's script calls
// back into the proxy): a dispatch calls only the entries that were there when it began,
// removals during a dispatch mark the entry and free it once the outermost dispatch has
// finished, and dispatches nest at most kMaxDispatchDepth deep.
//
// One map per event proxy. Main thread only.
#pragma once

#include <list>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Event/ScriptCallParam.h"

namespace TLLU {
class TLLua;
}

namespace NS_ZARN {

class ZarnEventProxy;

// One registration.
struct MsgHandlerEntry {
  tl_int32 kind = 0;
  tl_int32 param1 = 0;
  tl_int32 param2 = 0;
  tl_int32 param3 = 0;
  tl_uint8 deleteAfterCall = 0;  // "IsDelete"
  tl_uint8 send = 1;             // "IsSend": the proxy's network registration mode
  tl_uint8 repeat = 0;           // the proxy's repeat mode
  tl_uint8 deleted = 0;          // marked by MarkDeletedById, freed by PurgeDeleted
  tl_uint8 state = 3;            // set at creation; nothing reads it here
  tl_uint8 removed = 0;          // out of the handler list, freed after the running dispatch
  tl_uint32 serial = 0;          // registration order
  char* functionName = nullptr;  // the Lua function, copied (on the map's heap)
};

class ZarnEventMsgMap {
 public:
  static constexpr tl_int32 kMaxDispatchDepth = 16;

  ZarnEventMsgMap();
  virtual ~ZarnEventMsgMap();
  ZarnEventMsgMap(const ZarnEventMsgMap&) = delete;
  ZarnEventMsgMap& operator=(const ZarnEventMsgMap&) = delete;

  // Appends a handler (deleted clear); false when it cannot be allocated or the name is
  // null.
  bool AddHandler(tl_int32 kind, const char* functionName, bool deleteAfterCall, tl_int32 param1, tl_int32 param2,
                  tl_int32 param3, tl_uint8 send, tl_uint8 repeat);
  bool Register(tl_int32 kind, const char* functionName, bool deleteAfterCall, tl_int32 param1, tl_int32 param2,
                tl_int32 param3, tl_uint8 send, tl_uint8 repeat) {
    return AddHandler(kind, functionName, deleteAfterCall, param1, param2, param3, send, repeat);
  }
  // -1 when the key is completed; otherwise calls every matching handler in registration
  // order and answers how many were called (0 for a dispatch refused by the depth limit).
  tl_int32 Dispatch(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3, TLLU::TLLua* lua,
                    ZarnEventProxy* proxy, tl_int32 playId, bool isNetMessage);
  // Removes every handler whose four values equal these; true when one went.
  bool RemoveHandlers(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3);
  void MarkDeletedById(tl_int32 id);
  void PurgeDeleted();

  // The handlers in registration order (debug menus).
  tl_uint32 GetHandlerCount() const { return handlerCount_; }
  const MsgHandlerEntry* GetHandlerAt(tl_int32 index) const;
  tl_uint32 GetCompletedCount() const { return static_cast<tl_uint32>(completed_.size()); }
  bool IsCompleted(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) const;
  tl_int32 GetDispatchDepth() const { return depth_; }

  // Whether an entry answers a message (the matching rule by kind).
  static bool Matches(const MsgHandlerEntry& entry, tl_int32 kind, tl_int32 param1, tl_int32 param2,
                      tl_int32 param3);

 private:
  typedef std::list<MsgHandlerEntry*, TLKR::TLStdAllocator<MsgHandlerEntry*>> EntryList;

  MsgHandlerEntry* NewEntry(tl_int32 kind, const char* functionName, tl_int32 param1, tl_int32 param2,
                            tl_int32 param3);
  void FreeEntry(MsgHandlerEntry* entry);
  // Takes the entry out of the handler list now, or marks it for the end of the dispatch.
  void Remove(EntryList::iterator it);
  void FlushRemoved();

  TLKR::TLAllocator* heap_;
  EntryList handlers_;
  EntryList completed_;
  tl_uint32 handlerCount_ = 0;  // handlers not removed
  tl_uint32 nextSerial_ = 0;
  tl_int32 depth_ = 0;
  bool removedPending_ = false;
  // One parameter block per dispatch level. A script may keep the block it was handed
  // beyond the call; these live as long as the map, so such a block reads stale values
  // instead of freed memory.
  ScriptCallParam params_[kMaxDispatchDepth];
};

}  // namespace NS_ZARN
