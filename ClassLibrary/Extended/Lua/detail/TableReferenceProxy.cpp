// Tables seen from native code: the table operations of the binding's proxies, the
// proxy of one table element, and iterators. Tables and keys are anchored in the
// registry; every operation leaves the main state's stack as it found it.
#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Lua/detail/ObjectProxy.h"

namespace TLLP {

tl_int32 NumberToInt32(tl_float64 value);

namespace {
const char kElementFile[] = "ClassLibrary/Extended/Lua/Source/detail/TableReferenceProxy";

// Restores the stack top when the scope ends, whichever way it ends.
class StackRestore {
 public:
  // The top is saved at construction, so the guard must be declared before the first push of its
  // scope. Whatever lies above that mark is dropped on return and when an exception passes
  // through.
  explicit StackRestore(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackRestore() { lua_settop(L_, top_); }
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;

 private:
  lua_State* L_;
  int top_;
};

// Booleans count as numbers and both sorts of userdata as objects. Functions and threads share the
// default with nil, so PushValue pushes nil for an element that holds one.
TLSC::TLScriptValueType ElementType(int luaType) {
  switch (luaType) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER: return TLSC::kTLScriptNumber;
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA: return TLSC::kTLScriptObject;
    case LUA_TSTRING: return TLSC::kTLScriptString;
    case LUA_TTABLE: return TLSC::kTLScriptTable;
    default: return TLSC::kTLScriptNil;
  }
}

// One step of a table traversal, run protected: a key that the table no longer
// holds ends the traversal instead of the process.
struct NextStep {
  // Registry references, not stack indices: lua_cpcall gives the body a stack of its own that
  // holds just the pointer to this struct.
  int table;
  int key;      // LUA_NOREF: from the start
  int nextKey;  // out: LUA_NOREF at the end
};

// Needs the protected call because lua_next raises an error for a key it cannot find. The result
// travels in the struct, since lua_cpcall discards what the body returns. For {a = 1} and no key,
// nextKey comes to refer to 'a'; from 'a', lua_next returns 0 and nextKey stays LUA_NOREF.
int NextStepBody(lua_State* L) {
  NextStep* step = static_cast<NextStep*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, step->table);
  if (step->key == LUA_NOREF) {
    lua_pushnil(L);
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, step->key);
  }
  if (lua_next(L, -2)) {
    lua_pop(L, 1);
    step->nextKey = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return 0;
}

// Returns a new reference that the caller must release, or LUA_NOREF; the two it is given are not
// released here. As nextKey starts at LUA_NOREF, an error and the normal end give the same answer.
int NextKeyAfter(lua_State* L, int table, int key) {
  NextStep step{table, key, LUA_NOREF};
  if (lua_cpcall(L, &NextStepBody, &step) != 0) lua_pop(L, 1);
  return step.nextKey;
}

}  // namespace

// ---- table operations ----

template <class Key>
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::FindKey(const Key& key) {
  // NewIteratorAtKey expects the table below the key and takes both off the stack. A key without a
  // value gives an end iterator; null means that memory ran out.
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, key);
  return NewIteratorAtKey(thread_);
}

template <class Key>
TLSC::TLScriptObjectProxy* LuaProxyBase::ElementOf(const Key& key) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, key);
  return NewElementProxy(thread_);
}

template <class Key>
void LuaProxyBase::Remove(const Key& key) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, key);
  // Storing nil is how Lua deletes an entry. Metamethods are honoured, and an error in one, or a
  // nil key, is reported by SafeSetTable without reaching the caller.
  lua_pushnil(L);
  SafeSetTable(L);
}

TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Begin() {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  return NewIteratorAtBegin(thread_);
}

// An end iterator holds no references, so no table is pushed and the call works even when the
// proxy's value is not a table.
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::End() { return NewIteratorAtEnd(thread_); }

TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Find(const TLSC::TLScriptObjectHolder& key) { return FindKey(key); }
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Find(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, runtimeClass, object);
  return NewIteratorAtKey(thread_);
}
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Find(const char* key) { return FindKey(key); }
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Find(tl_float64 key) { return FindKey(key); }
TLSC::TLScriptTableIteratorProxy* LuaProxyBase::Find(tl_int32 key) { return FindKey(key); }

TLSC::TLScriptObjectProxy* LuaProxyBase::GetElement(const TLSC::TLScriptObjectHolder& key) { return ElementOf(key); }
TLSC::TLScriptObjectProxy* LuaProxyBase::GetElement(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, runtimeClass, object);
  return NewElementProxy(thread_);
}
TLSC::TLScriptObjectProxy* LuaProxyBase::GetElement(const char* key) { return ElementOf(key); }
TLSC::TLScriptObjectProxy* LuaProxyBase::GetElement(tl_float64 key) { return ElementOf(key); }
TLSC::TLScriptObjectProxy* LuaProxyBase::GetElement(tl_int32 key) { return ElementOf(key); }

void LuaProxyBase::RemoveElement(const TLSC::TLScriptTableIteratorProxy& at) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  // The key is the iterator's but the table is this proxy's own, whichever table the iterator
  // walks. An end iterator gives LUA_NOREF and removes nothing. The reference still belongs to the
  // iterator, so it is not released.
  const int key = GetIteratorKey(at);
  if (key == LUA_NOREF) return;
  lua_rawgeti(L, LUA_REGISTRYINDEX, key);
  lua_pushnil(L);
  SafeSetTable(L);
}
void LuaProxyBase::RemoveElement(const TLSC::TLScriptObjectHolder& key) { Remove(key); }
void LuaProxyBase::RemoveElement(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushTable(L);
  PushKey(L, runtimeClass, object);
  lua_pushnil(L);
  SafeSetTable(L);
}
void LuaProxyBase::RemoveElement(const char* key) { Remove(key); }
void LuaProxyBase::RemoveElement(tl_float64 key) { Remove(key); }
void LuaProxyBase::RemoveElement(tl_int32 key) { Remove(key); }

// ---- element proxies ----

LuaTableReferenceProxy::LuaTableReferenceProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, lua_State* L)
    : LuaProxyBase(heap, thread) {
  // Expects the table below the key on top of L. Copies are needed because SafeGetTable consumes
  // its two operands; the first push moves the key from -1 to -2, so the same index serves twice.
  lua_pushvalue(L, -2);
  lua_pushvalue(L, -2);
  SafeGetTable(L);  // table, key, table[key]
  // After this the kind changes through the Assign methods alone. If a script replaces the number
  // 5 by a table, PushValue still treats the element as a number and pushes 0.
  valueType_ = ElementType(lua_type(L, -1));
  lua_pop(L, 1);
  // luaL_ref pops the top, so the key goes before the table. A nil key gives LUA_REFNIL, which
  // reads back as nil and needs no release.
  key_ = luaL_ref(L, LUA_REGISTRYINDEX);
  table_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaTableReferenceProxy::~LuaTableReferenceProxy() {
  lua_State* L = MainState();
  luaL_unref(L, LUA_REGISTRYINDEX, key_);
  luaL_unref(L, LUA_REGISTRYINDEX, table_);
  if (text_) heap_->Free(text_);
}

// Reads the current value on each call, with __index honoured. A failing metamethod gives nil, so
// one value is pushed either way.
void LuaTableReferenceProxy::PushElement(lua_State* L) const {
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  SafeGetTable(L);
}

// Pops the value on top after writing it to the element. SafeSetTable consumes its three operands,
// so it gets a copy, taken from -3, below the table and the key.
void LuaTableReferenceProxy::StoreTop(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  lua_pushvalue(L, -3);
  SafeSetTable(L);
  lua_pop(L, 1);
}

void LuaTableReferenceProxy::PushValue(lua_State* L) const {
  switch (valueType_) {
    case TLSC::kTLScriptNumber: {
      PushElement(L);
      const tl_float64 number = lua_tonumber(L, -1);
      lua_pop(L, 1);
      lua_pushnumber(L, number);
      break;
    }
    case TLSC::kTLScriptString:
    case TLSC::kTLScriptTable: PushElement(L); break;
    case TLSC::kTLScriptObject: {
      PushElement(L);
      const TLRF::TLObjectRef* ref = ToObjectUserdata(L, -1);
      // Copied before the pop: a userdata that an __index handler produced may have no other
      // holder and could be collected once off the stack.
      const TLRF::TLObjectRef copy = ref ? *ref : TLRF::TLObjectRef();
      lua_pop(L, 1);
      PushObjectReference(L, copy.runtimeClass, copy.object);
      break;
    }
    default: lua_pushnil(L); break;
  }
}

void LuaTableReferenceProxy::PushTable(lua_State* L) const {
  PushElement(L);
  if (!lua_istable(L, -1)) {
    // Popped before the panic, so the stack is level for a caller that catches it.
    lua_pop(L, 1);
    PanicNotTable(kElementFile);
  }
}

TLSC::TLScriptObjectProxy* LuaTableReferenceProxy::Clone() {
  lua_State* L = MainState();
  StackRestore restore(L);
  // Takes the element itself, not the reference PushValue would build, so the new proxy holds the
  // same userdata and keeps an owned object alive.
  PushElement(L);
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  return NewValueProxy(thread_, L, -1);
}

tl_int32 LuaTableReferenceProxy::GetInteger() { return NumberToInt32(GetNumber()); }

tl_float64 LuaTableReferenceProxy::GetNumber() {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushElement(L);
  return lua_tonumber(L, -1);
}

const char* LuaTableReferenceProxy::GetString() {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushElement(L);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  if (!text) return nullptr;
  // Lua may collect its string once the value is popped, so the caller gets a copy: for 'abc' four
  // bytes, three of text and the terminator. The pointer holds until the next successful GetString
  // or the end of the proxy.
  char* copy = static_cast<char*>(heap_->Allocate(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  // The old text goes only after the new one exists, so a failed allocation leaves an earlier
  // pointer valid.
  if (text_) heap_->Free(text_);
  text_ = copy;
  return text_;
}

TLRF::TLObjectRef LuaTableReferenceProxy::GetObject() {
  if (valueType_ == TLSC::kTLScriptNil) return TLRF::TLObjectRef();
  if (valueType_ != TLSC::kTLScriptObject) TLPanic(kElementFile, 0, "Try to get type ID of non user data object");
  lua_State* L = MainState();
  StackRestore restore(L);
  PushElement(L);
  const TLRF::TLObjectRef* ref = ToObjectUserdata(L, -1);
  return ref ? *ref : TLRF::TLObjectRef();
}

void LuaTableReferenceProxy::AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushObjectReference(L, runtimeClass, object);
  StoreTop(L);
  valueType_ = TLSC::kTLScriptObject;
}

void LuaTableReferenceProxy::AssignValue(const TLSC::TLScriptObjectHolder& holder) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushScriptValue(L, holder);
  StoreTop(L);
  valueType_ = holder ? holder->GetValueType() : TLSC::kTLScriptNil;
}

void LuaTableReferenceProxy::AssignString(const char* text) {
  lua_State* L = MainState();
  StackRestore restore(L);
  // lua_pushstring pushes nil for a null pointer, so a null text clears the entry.
  lua_pushstring(L, text);
  StoreTop(L);
  valueType_ = TLSC::kTLScriptString;
}

void LuaTableReferenceProxy::AssignNumber(tl_float64 value) {
  lua_State* L = MainState();
  StackRestore restore(L);
  lua_pushnumber(L, value);
  StoreTop(L);
  valueType_ = TLSC::kTLScriptNumber;
}

void LuaTableReferenceProxy::AssignInteger(tl_int32 value) { AssignNumber(static_cast<tl_float64>(value)); }

// Expects table and key on the main state's stack and takes both even on failure: the constructor
// turns them into references, the other path pops them.
TLSC::TLScriptObjectProxy* NewElementProxy(TLLU::TLLuaThread* thread) {
  TLKR::TLAllocator* heap = thread->GetEngine()->GetHeap();
  lua_State* L = thread->GetEngine()->GetMainState();
  void* memory = heap->AllocateAligned(sizeof(LuaTableReferenceProxy), alignof(LuaTableReferenceProxy));
  if (!memory) {
    lua_pop(L, 2);
    return nullptr;
  }
  return new (memory) LuaTableReferenceProxy(heap, thread, L);
}

// ---- iterators ----

lua_State* LuaTableIterationProxy::MainState() const { return thread_->GetEngine()->GetMainState(); }

LuaTableIterationProxy::~LuaTableIterationProxy() {
  if (!valid_) return;
  lua_State* L = MainState();
  luaL_unref(L, LUA_REGISTRYINDEX, key_);
  luaL_unref(L, LUA_REGISTRYINDEX, table_);
}

// Takes ownership of both references. The old key is released after the step, which still reads
// it. At the end the table is released too, so an end iterator holds nothing and cannot go back to
// its table.
void LuaTableIterationProxy::Start(int table, int key) {
  lua_State* L = MainState();
  const int next = NextKeyAfter(L, table, key);
  if (key != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, key);
  if (next == LUA_NOREF) {
    luaL_unref(L, LUA_REGISTRYINDEX, table);
    valid_ = false;
    table_ = key_ = LUA_NOREF;
    return;
  }
  SetAt(table, next);
}

void LuaTableIterationProxy::Next() {
  if (!valid_) return;
  const int table = table_;
  const int key = key_;
  // From here the references belong to Start; with valid_ cleared, the destructor would not
  // release them again.
  valid_ = false;
  Start(table, key);
}

TLSC::TLScriptObjectProxy* LuaTableIterationProxy::GetKey() {
  lua_State* L = MainState();
  if (!valid_) return thread_->GetEngine()->CreateNilProxy();
  StackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  return NewValueProxy(thread_, L, -1);
}

// Gives a proxy of the entry, not a copy of its value, so assignments through it reach the table.
// It has references of its own and stays on this entry when the iterator moves on.
TLSC::TLScriptObjectProxy* LuaTableIterationProxy::GetValue() {
  lua_State* L = MainState();
  if (!valid_) return thread_->GetEngine()->CreateNilProxy();
  StackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  return NewElementProxy(thread_);
}

bool LuaTableIterationProxy::Equals(const TLSC::TLScriptTableIteratorProxy& other) const {
  const LuaTableIterationProxy* that = dynamic_cast<const LuaTableIterationProxy*>(&other);
  if (!that) return false;
  // Two end iterators are equal whatever tables they came from, and an end never equals a live
  // iterator.
  if (!valid_ || !that->valid_) return valid_ == that->valid_;
  lua_State* L = MainState();
  StackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, that->table_);
  if (!SafeEqual(L, -1, -2)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, that->key_);
  return SafeEqual(L, -1, -2);
}

TLSC::TLScriptTableIteratorProxy* LuaTableIterationProxy::Clone() const {
  void* memory = heap_->AllocateAligned(sizeof(LuaTableIterationProxy), alignof(LuaTableIterationProxy));
  if (!memory) return nullptr;
  LuaTableIterationProxy* copy = new (memory) LuaTableIterationProxy(heap_, thread_);
  if (valid_) {
    lua_State* L = MainState();
    // The copy needs its own references: with shared ones, the first iterator to step or die would
    // release what the other still uses.
    lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
    const int table = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
    copy->SetAt(table, luaL_ref(L, LUA_REGISTRYINDEX));
  }
  return copy;
}

// Takes the value off the stack in both cases; at the end it is dropped. Storing nil clears the
// entry, and Lua lets a traversal go on from a cleared key.
void LuaTableIterationProxy::Store(lua_State* L) {
  if (!valid_) {
    lua_pop(L, 1);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, key_);
  lua_pushvalue(L, -3);
  SafeSetTable(L);
  lua_pop(L, 1);
}

void LuaTableIterationProxy::AssignValue(const TLSC::TLScriptObjectHolder& holder) { AssignValue(holder.Get()); }

void LuaTableIterationProxy::AssignValue(const TLSC::TLScriptObjectProxy* proxy) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushScriptValue(L, proxy);
  Store(L);
}

void LuaTableIterationProxy::AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  lua_State* L = MainState();
  StackRestore restore(L);
  PushObjectReference(L, runtimeClass, object);
  Store(L);
}

void LuaTableIterationProxy::AssignString(const char* text) {
  lua_State* L = MainState();
  StackRestore restore(L);
  lua_pushstring(L, text);
  Store(L);
}

void LuaTableIterationProxy::AssignNumber(tl_float64 value) {
  lua_State* L = MainState();
  StackRestore restore(L);
  lua_pushnumber(L, value);
  Store(L);
}

void LuaTableIterationProxy::AssignInteger(tl_int32 value) { AssignNumber(static_cast<tl_float64>(value)); }

namespace {
LuaTableIterationProxy* NewIterator(TLLU::TLLuaThread* thread) {
  TLKR::TLAllocator* heap = thread->GetEngine()->GetHeap();
  void* memory = heap->AllocateAligned(sizeof(LuaTableIterationProxy), alignof(LuaTableIterationProxy));
  return memory ? new (memory) LuaTableIterationProxy(heap, thread) : nullptr;
}
}  // namespace

TLSC::TLScriptTableIteratorProxy* NewIteratorAtBegin(TLLU::TLLuaThread* thread) {
  lua_State* L = thread->GetEngine()->GetMainState();
  LuaTableIterationProxy* iterator = NewIterator(thread);
  if (!iterator) {
    lua_pop(L, 1);
    return nullptr;
  }
  iterator->Start(luaL_ref(L, LUA_REGISTRYINDEX), LUA_NOREF);
  return iterator;
}

TLSC::TLScriptTableIteratorProxy* NewIteratorAtEnd(TLLU::TLLuaThread* thread) { return NewIterator(thread); }

// Takes table and key off the stack in each outcome: no memory, key found, key absent. The lookup
// honours __index but the step in Next does not, so an iterator at an inherited key ends at its
// next step.
TLSC::TLScriptTableIteratorProxy* NewIteratorAtKey(TLLU::TLLuaThread* thread) {
  lua_State* L = thread->GetEngine()->GetMainState();
  LuaTableIterationProxy* iterator = NewIterator(thread);
  if (!iterator) {
    lua_pop(L, 2);
    return nullptr;
  }
  lua_pushvalue(L, -2);
  lua_pushvalue(L, -2);
  SafeGetTable(L);
  // A stored false counts as present; just nil means that the key is missing.
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) {
    const int key = luaL_ref(L, LUA_REGISTRYINDEX);
    iterator->SetAt(luaL_ref(L, LUA_REGISTRYINDEX), key);
  } else {
    lua_pop(L, 2);
  }
  return iterator;
}

// The number is borrowed and is good until the iterator moves or dies. An end iterator and one of
// a foreign type both give LUA_NOREF.
int GetIteratorTable(const TLSC::TLScriptTableIteratorProxy& iterator) {
  const LuaTableIterationProxy* own = dynamic_cast<const LuaTableIterationProxy*>(&iterator);
  return own && own->IsValid() ? own->GetTableReference() : LUA_NOREF;
}

int GetIteratorKey(const TLSC::TLScriptTableIteratorProxy& iterator) {
  const LuaTableIterationProxy* own = dynamic_cast<const LuaTableIterationProxy*>(&iterator);
  return own && own->IsValid() ? own->GetKeyReference() : LUA_NOREF;
}

}  // namespace TLLP
