/*
 * Keeps a list of Lua handlers under four-number keys and runs those that answer a message, using
 * up the once handlers as it goes. A message passes from the completed keys through the matching
 * rule to the Lua call; a used-up handler then leaves the live list, and its key may join the
 * completed ones. Handlers can re-enter the map, so the nesting depth decides whether a removal
 * frees an entry at once or only marks it, and serial numbers keep new entries out of dispatches
 * already running.
 */
#include "Source/Event/ZarnEventMsgMap.h"

#include <cstring>
#include <iterator>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// Handler ids of the system's own events: their once handlers are never remembered as
// completed.
bool IsSystemHandlerId(tl_int32 id) { return id >= 4000 && id <= 4095; }

// Calls the Lua function by name with the proxy and the parameter block; nothing that
// fails here (a missing function, a script error, no memory for the arguments) leaves
// the call.
void CallHandler(TLLU::TLLua* lua, const char* name, ZarnEventProxy* proxy, ScriptCallParam* param) {
  if (!lua || !name) return;
  try {
    TLKR::TLAllocator* heap = lua->GetHeap();
    TLSC::TLScriptObjectHolder self(heap, lua->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), proxy));
    TLSC::TLScriptObjectHolder block(heap, lua->CreateObjectProxy(ScriptCallParam::GetRuntimeClassStatic(), param));
    if (!self.Get() || !block.Get()) return;
    TLSC::TLScriptArgumentList arguments(heap);
    arguments.push_back(self.Get());
    arguments.push_back(block.Get());
    TLSC::TLScriptCallResult result;
    lua->Call(result, name, arguments);
  } catch (...) {
    TLTrace("event handler %s: the call could not be made", name);
  }
}

}  // namespace

// Both lists allocate through heap_, so heap_ has to stay declared before them in the class.
ZarnEventMsgMap::ZarnEventMsgMap()
    : heap_(TLGetDefaultHeap()),
      handlers_(TLKR::TLStdAllocator<MsgHandlerEntry*>(heap_)),
      completed_(TLKR::TLStdAllocator<MsgHandlerEntry*>(heap_)) {}

// The lists hold bare pointers, so the entries are freed one by one first; entries still marked as
// removed are in handlers_ too and go with them.
ZarnEventMsgMap::~ZarnEventMsgMap() {
  for (MsgHandlerEntry* entry : handlers_) FreeEntry(entry);
  for (MsgHandlerEntry* entry : completed_) FreeEntry(entry);
  handlers_.clear();
  completed_.clear();
}

MsgHandlerEntry* ZarnEventMsgMap::NewEntry(tl_int32 kind, const char* functionName, tl_int32 param1,
                                           tl_int32 param2, tl_int32 param3) {
  // The map keeps its own copy of the name, terminator included, so the caller's string may go
  // away after registration.
  const tl_size length = std::strlen(functionName);
  char* name = static_cast<char*>(TLAllocate(length + 1, 1, heap_));
  if (!name) return nullptr;
  std::memcpy(name, functionName, length + 1);
  MsgHandlerEntry* entry = new (alignof(MsgHandlerEntry), heap_) MsgHandlerEntry();
  if (!entry) {
    TLDeallocateToHeap(name, heap_);
    return nullptr;
  }
  entry->kind = kind;
  entry->param1 = param1;
  entry->param2 = param2;
  entry->param3 = param3;
  entry->functionName = name;
  return entry;
}

void ZarnEventMsgMap::FreeEntry(MsgHandlerEntry* entry) {
  if (!entry) return;
  if (entry->functionName) TLDeallocateToHeap(entry->functionName, heap_);
  entry->~MsgHandlerEntry();
  TLDeallocateToHeap(entry, heap_);
}

bool ZarnEventMsgMap::AddHandler(tl_int32 kind, const char* functionName, bool deleteAfterCall, tl_int32 param1,
                                 tl_int32 param2, tl_int32 param3, tl_uint8 send, tl_uint8 repeat) {
  if (!functionName) return false;
  MsgHandlerEntry* entry = NewEntry(kind, functionName, param1, param2, param3);
  if (!entry) return false;
  entry->deleteAfterCall = deleteAfterCall ? 1 : 0;
  entry->send = send;
  entry->repeat = repeat;
  entry->serial = nextSerial_;
  try {
    handlers_.push_back(entry);
  } catch (...) {
    FreeEntry(entry);
    return false;
  }
  // The serial advances only once the entry is in the list, so list order and serial order agree
  // and a failed registration uses no number.
  ++nextSerial_;
  ++handlerCount_;
  return true;
}

// For the special kinds the message's unused parameters are ignored, but the entry's own must be
// 0. An entry (12, 500, 1, 0) answers the message (12, 500, 1, 7), while an entry (12, 500, 1, 7)
// answers none.
bool ZarnEventMsgMap::Matches(const MsgHandlerEntry& e, tl_int32 kind, tl_int32 param1, tl_int32 param2,
                              tl_int32 param3) {
  if (e.kind != kind) return false;
  switch (kind) {
    case 12:
    case 57:
      return e.param1 == param1 && e.param2 == param2 && e.param3 == 0;
    case 32:
    case 33:
    case 43:
    case 54:
      return e.param1 == param1 && e.param2 == 0 && e.param3 == 0;
    default:
      return e.param1 == param1 && e.param2 == param2 && e.param3 == param3;
  }
}

// Compares all four values exactly, without the per-kind rule of Matches.
bool ZarnEventMsgMap::IsCompleted(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) const {
  for (const MsgHandlerEntry* e : completed_) {
    if (e->kind == kind && e->param1 == param1 && e->param2 == param2 && e->param3 == param3) return true;
  }
  return false;
}

tl_int32 ZarnEventMsgMap::Dispatch(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3,
                                   TLLU::TLLua* lua, ZarnEventProxy* proxy, tl_int32 playId, bool isNetMessage) {
  // A completed key silences the whole message, including handlers registered under that key
  // later. The test runs once, before the walk, so two once handlers sharing a key are both called
  // in the same dispatch.
  if (IsCompleted(kind, param1, param2, param3)) return -1;
  // Without a Lua state no handler can be called; the handlers stay as they are.
  if (!lua) return 0;
  if (depth_ >= kMaxDispatchDepth) {
    TLTrace("event message (%d, %d, %d, %d): dispatches nest deeper than %d; not dispatched", kind, param1, param2,
            param3, kMaxDispatchDepth);
    return 0;
  }
  // Entries registered from here on (by the handlers called) wait for the next dispatch.
  const tl_uint32 limit = nextSerial_;
  // Each nesting level fills its own block, so a dispatch started by a handler leaves the outer
  // handler's parameters intact.
  ScriptCallParam& param = params_[depth_];
  ++depth_;
  tl_int32 count = 0;
  // While depth_ is above 0 Remove only marks, so this iterator and the entry stay valid whatever
  // the handler does. With nextSerial_ at 7 on entry, serials 0 to 6 can run; one added meanwhile
  // gets 7 and is skipped.
  for (EntryList::iterator it = handlers_.begin(); it != handlers_.end(); ++it) {
    MsgHandlerEntry* entry = *it;
    if (entry->removed || entry->serial >= limit || !Matches(*entry, kind, param1, param2, param3)) continue;
    param = ScriptCallParam(isNetMessage, playId, param1, param2, param3);
    CallHandler(lua, entry->functionName, proxy, &param);
    // The last called handler's network mode stays the proxy's send switch, also for the
    // messages that follow (peers see the same traffic).
    if (proxy) proxy->SetSendSwitch(entry->send);
    // A call that failed inside CallHandler counts too, and a once handler is used up by it.
    ++count;
    // An entry its own handler removed is already marked, and its key is not recorded as
    // completed.
    if (!entry->deleteAfterCall || entry->removed) continue;
    if (!IsSystemHandlerId(param1) && !entry->repeat) {
      // The completed list needs its own copy because the entry and its name are freed at the
      // flush. If memory runs out the key is not remembered, but the handler still goes.
      MsgHandlerEntry* done = NewEntry(entry->kind, entry->functionName, entry->param1, entry->param2, entry->param3);
      if (done) {
        done->deleteAfterCall = entry->deleteAfterCall;
        done->send = entry->send;
        done->serial = entry->serial;
        try {
          completed_.push_back(done);
        } catch (...) {
          FreeEntry(done);
        }
      }
    }
    Remove(it);
  }
  --depth_;
  // Outer dispatches still hold iterators into the list, so marked entries are freed only at depth
  // 0.
  if (depth_ == 0) FlushRemoved();
  return count;
}

void ZarnEventMsgMap::Remove(EntryList::iterator it) {
  MsgHandlerEntry* entry = *it;
  if (entry->removed) return;
  // The count drops when the entry is marked, not when it is freed, so it matches what
  // GetHandlerAt can reach.
  --handlerCount_;
  if (depth_ > 0) {
    entry->removed = 1;
    removedPending_ = true;
    return;
  }
  handlers_.erase(it);
  FreeEntry(entry);
}

void ZarnEventMsgMap::FlushRemoved() {
  if (!removedPending_) return;
  removedPending_ = false;
  for (EntryList::iterator it = handlers_.begin(); it != handlers_.end();) {
    if ((*it)->removed) {
      FreeEntry(*it);
      it = handlers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool ZarnEventMsgMap::RemoveHandlers(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  bool any = false;
  for (EntryList::iterator it = handlers_.begin(); it != handlers_.end();) {
    MsgHandlerEntry* e = *it;
    // The successor is taken first because Remove may erase the current node.
    EntryList::iterator next = std::next(it);
    if (!e->removed && e->kind == kind && e->param1 == param1 && e->param2 == param2 && e->param3 == param3) {
      Remove(it);
      any = true;
    }
    it = next;
  }
  return any;
}

// Goes by param1 alone, whatever the kind. A marked handler still answers messages until
// PurgeDeleted runs.
void ZarnEventMsgMap::MarkDeletedById(tl_int32 id) {
  for (MsgHandlerEntry* e : handlers_) {
    if (!e->removed && e->param1 == id) e->deleted = 1;
  }
}

void ZarnEventMsgMap::PurgeDeleted() {
  for (EntryList::iterator it = handlers_.begin(); it != handlers_.end();) {
    EntryList::iterator next = std::next(it);
    if ((*it)->deleted) Remove(it);
    it = next;
  }
}

const MsgHandlerEntry* ZarnEventMsgMap::GetHandlerAt(tl_int32 index) const {
  // The negative test comes first, since the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<tl_uint32>(index) >= handlerCount_) return nullptr;
  tl_int32 i = 0;
  for (const MsgHandlerEntry* e : handlers_) {
    // Marked entries take no index: with A, a removed B and C in the list, index 1 gives C.
    if (e->removed) continue;
    if (i++ == index) return e;
  }
  return nullptr;
}

}  // namespace NS_ZARN
