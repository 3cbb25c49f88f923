// Script values held by native code for the Lua engine: numbers and texts by value,
// tables and objects through registry references; elements of tables and iterators
// over them. Included by the binding's sources only.
#pragma once

#include "ClassLibrary/Extended/Lua/detail/LuaInternal.h"

namespace TLLP {

// What the binding's proxies have in common: the heap and thread they belong to,
// how they push their value, and the table operations over that value.
class LuaProxyBase : public TLSC::TLScriptObjectProxy {
 public:
  LuaProxyBase(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread) : heap_(heap), thread_(thread) {}

  // Pushes exactly one value on L.
  virtual void PushValue(lua_State* L) const = 0;

  bool IsSpecial() const override { return false; }

  TLSC::TLScriptTableIteratorProxy* Begin() override;
  TLSC::TLScriptTableIteratorProxy* End() override;
  TLSC::TLScriptTableIteratorProxy* Find(const TLSC::TLScriptObjectHolder& key) override;
  TLSC::TLScriptTableIteratorProxy* Find(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  TLSC::TLScriptTableIteratorProxy* Find(const char* key) override;
  TLSC::TLScriptTableIteratorProxy* Find(tl_float64 key) override;
  TLSC::TLScriptTableIteratorProxy* Find(tl_int32 key) override;
  TLSC::TLScriptObjectProxy* GetElement(const TLSC::TLScriptObjectHolder& key) override;
  TLSC::TLScriptObjectProxy* GetElement(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  TLSC::TLScriptObjectProxy* GetElement(const char* key) override;
  TLSC::TLScriptObjectProxy* GetElement(tl_float64 key) override;
  TLSC::TLScriptObjectProxy* GetElement(tl_int32 key) override;
  void RemoveElement(const TLSC::TLScriptTableIteratorProxy& at) override;
  void RemoveElement(const TLSC::TLScriptObjectHolder& key) override;
  void RemoveElement(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  void RemoveElement(const char* key) override;
  void RemoveElement(tl_float64 key) override;
  void RemoveElement(tl_int32 key) override;

  TLLU::TLLuaThread* GetThread() const { return thread_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 protected:
  lua_State* MainState() const;
  // Pushes the value when it is a table; otherwise panics (the stack unchanged).
  virtual void PushTable(lua_State* L) const = 0;

  TLKR::TLAllocator* heap_;
  TLLU::TLLuaThread* thread_;

 private:
  template <class Key>
  TLSC::TLScriptTableIteratorProxy* FindKey(const Key& key);
  template <class Key>
  TLSC::TLScriptObjectProxy* ElementOf(const Key& key);
  template <class Key>
  void Remove(const Key& key);
};

class LuaObjectProxy : public LuaProxyBase {
 public:
  // nil
  LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread);
  LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, tl_float64 number);
  LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, const char* text);
  // The value at a stack index of L; a light userdata or an empty position panics.
  LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, lua_State* L, int index);
  ~LuaObjectProxy() override;

  void PushValue(lua_State* L) const override;

  TLSC::TLScriptObjectProxy* Clone() override;
  tl_int32 GetInteger() override;
  tl_float64 GetNumber() override;
  const char* GetString() override;
  TLRF::TLObjectRef GetObject() override;
  void AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  // The value becomes an object the script owns (collected through its class).
  void AssignOwnedObject(TLRF::TLRuntimeClass* runtimeClass, void* object);
  void AssignValue(const TLSC::TLScriptObjectHolder& holder) override;
  void AssignString(const char* text) override;
  void AssignNumber(tl_float64 value) override;
  void AssignInteger(tl_int32 value) override;

  // Becomes the value at a stack index of L (see the constructor).
  void AssignFromStack(lua_State* L, int index);

 protected:
  void PushTable(lua_State* L) const override;

 private:
  void ReleaseValue();

  tl_float64 number_ = 0;
  char* text_ = nullptr;
  int reference_ = LUA_NOREF;
};

// One element of one table, read anew on every call.
class LuaTableReferenceProxy : public LuaProxyBase {
 public:
  // From a table and a key pushed in that order on L (both popped).
  LuaTableReferenceProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, lua_State* L);
  ~LuaTableReferenceProxy() override;

  void PushValue(lua_State* L) const override;

  TLSC::TLScriptObjectProxy* Clone() override;
  tl_int32 GetInteger() override;
  tl_float64 GetNumber() override;
  const char* GetString() override;
  TLRF::TLObjectRef GetObject() override;
  void AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  void AssignValue(const TLSC::TLScriptObjectHolder& holder) override;
  void AssignString(const char* text) override;
  void AssignNumber(tl_float64 value) override;
  void AssignInteger(tl_int32 value) override;

  // Pushes table[key] itself (the same Lua value).
  void PushElement(lua_State* L) const;

 protected:
  void PushTable(lua_State* L) const override;

 private:
  // table[key] = the value on top of L (popped).
  void StoreTop(lua_State* L);

  int table_ = LUA_NOREF;
  int key_ = LUA_NOREF;
  char* text_ = nullptr;  // the last text GetString gave out
};

class LuaTableIterationProxy : public TLSC::TLScriptTableIteratorProxy {
 public:
  LuaTableIterationProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread) : heap_(heap), thread_(thread) {}
  ~LuaTableIterationProxy() override;

  TLSC::TLScriptObjectProxy* GetKey() override;
  TLSC::TLScriptObjectProxy* GetValue() override;
  bool Equals(const TLSC::TLScriptTableIteratorProxy& other) const override;
  void Next() override;
  TLSC::TLScriptTableIteratorProxy* Clone() const override;
  void AssignValue(const TLSC::TLScriptObjectHolder& holder) override;
  void AssignValue(const TLSC::TLScriptObjectProxy* proxy) override;
  void AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) override;
  void AssignString(const char* text) override;
  void AssignNumber(tl_float64 value) override;
  void AssignInteger(tl_int32 value) override;

  bool IsValid() const { return valid_; }
  int GetTableReference() const { return table_; }
  int GetKeyReference() const { return key_; }

  // Takes over the table reference and moves to the first entry after key (a
  // reference, or LUA_NOREF for the first entry); false at the end.
  void Start(int table, int key);
  void SetAt(int table, int key) {
    valid_ = true;
    table_ = table;
    key_ = key;
  }

 private:
  lua_State* MainState() const;
  void Store(lua_State* L);  // table[current key] = the value on top (popped)

  TLKR::TLAllocator* heap_;
  TLLU::TLLuaThread* thread_;
  bool valid_ = false;
  int table_ = LUA_NOREF;
  int key_ = LUA_NOREF;
};

}  // namespace TLLP
