// Native handles to script values. A script value proxy holds one value of a script
// language (a number, a text, a table, a reflected object) for native code; table
// values are read and written through its table operations and through iterators.
// Proxies are made by a script engine on its heap and owned through a
// TLScriptObjectHolder, which destroys them and returns their memory to that heap.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"

namespace TLSC {

// Types of a script value.
enum TLScriptValueType : tl_int32 {
  kTLScriptNil = 0,        // nil; also values that are not held (functions, threads)
  kTLScriptNumberIn = 2,   // a number given by native code
  kTLScriptNumber = 3,     // a number (booleans become 1 or 0)
  kTLScriptString = 4,
  kTLScriptTable = 5,
  kTLScriptObject = 6,     // a reflected object
};

// Owns one object made on a heap: resetting runs the object's virtual destructor
// and returns the memory to that heap. Move-only.
template <class T>
class TLOwnedPointer {
 public:
  TLOwnedPointer() {}
  TLOwnedPointer(TLKR::TLAllocator* heap, T* object) : heap_(heap), object_(object) {}
  TLOwnedPointer(TLOwnedPointer&& other) noexcept : heap_(other.heap_), object_(other.object_) {
    other.object_ = nullptr;
  }
  TLOwnedPointer& operator=(TLOwnedPointer&& other) noexcept {
    if (this != &other) {
      Reset();
      heap_ = other.heap_;
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }
  TLOwnedPointer(const TLOwnedPointer&) = delete;
  TLOwnedPointer& operator=(const TLOwnedPointer&) = delete;
  ~TLOwnedPointer() { Reset(); }

  void Reset() {
    if (object_) {
      void* block = dynamic_cast<void*>(object_);
      object_->~T();
      heap_->Free(block);
      object_ = nullptr;
    }
  }
  void Reset(TLKR::TLAllocator* heap, T* object) {
    Reset();
    heap_ = heap;
    object_ = object;
  }
  // Gives up ownership without destroying.
  T* Release() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  TLKR::TLAllocator* heap_ = nullptr;
  T* object_ = nullptr;
};

class TLScriptObjectProxy;
class TLScriptTableIteratorProxy;
typedef TLOwnedPointer<TLScriptObjectProxy> TLScriptObjectHolder;
typedef TLOwnedPointer<TLScriptTableIteratorProxy> TLScriptIteratorHolder;

// One script value. Every operation that makes a proxy or an iterator returns a new
// object on the engine's heap (null when the heap is exhausted), owned by the caller.
class TLScriptObjectProxy {
 public:
  virtual ~TLScriptObjectProxy() {}
  virtual bool IsSpecial() const = 0;
  virtual TLScriptObjectProxy* Clone() = 0;
  virtual tl_int32 GetInteger() = 0;
  virtual tl_float64 GetNumber() = 0;
  // The text, owned by the proxy, or null when the value is not a text.
  virtual const char* GetString() = 0;
  virtual TLRF::TLObjectRef GetObject() = 0;
  virtual void AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  virtual void AssignValue(const TLScriptObjectHolder& holder) = 0;
  virtual void AssignString(const char* text) = 0;
  virtual void AssignNumber(tl_float64 value) = 0;
  virtual void AssignInteger(tl_int32 value) = 0;

  // Table operations; the value must be a table.
  virtual TLScriptTableIteratorProxy* Begin() = 0;
  virtual TLScriptTableIteratorProxy* End() = 0;
  virtual TLScriptTableIteratorProxy* Find(const TLScriptObjectHolder& key) = 0;
  virtual TLScriptTableIteratorProxy* Find(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  virtual TLScriptTableIteratorProxy* Find(const char* key) = 0;
  virtual TLScriptTableIteratorProxy* Find(tl_float64 key) = 0;
  virtual TLScriptTableIteratorProxy* Find(tl_int32 key) = 0;
  virtual TLScriptObjectProxy* GetElement(const TLScriptObjectHolder& key) = 0;
  virtual TLScriptObjectProxy* GetElement(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  virtual TLScriptObjectProxy* GetElement(const char* key) = 0;
  virtual TLScriptObjectProxy* GetElement(tl_float64 key) = 0;
  virtual TLScriptObjectProxy* GetElement(tl_int32 key) = 0;
  virtual void RemoveElement(const TLScriptTableIteratorProxy& at) = 0;
  virtual void RemoveElement(const TLScriptObjectHolder& key) = 0;
  virtual void RemoveElement(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  virtual void RemoveElement(const char* key) = 0;
  virtual void RemoveElement(tl_float64 key) = 0;
  virtual void RemoveElement(tl_int32 key) = 0;

  TLScriptValueType GetValueType() const { return valueType_; }

 protected:
  TLScriptValueType valueType_ = kTLScriptNil;
};

// A position in a table: at an entry (its key and value) or at the end.
class TLScriptTableIteratorProxy {
 public:
  virtual ~TLScriptTableIteratorProxy() {}
  virtual TLScriptObjectProxy* GetKey() = 0;
  virtual TLScriptObjectProxy* GetValue() = 0;
  virtual bool Equals(const TLScriptTableIteratorProxy& other) const = 0;
  virtual void Next() = 0;
  virtual TLScriptTableIteratorProxy* Clone() const = 0;
  // table[current key] = the value; the iterator stays where it is.
  virtual void AssignValue(const TLScriptObjectHolder& holder) = 0;
  virtual void AssignValue(const TLScriptObjectProxy* proxy) = 0;
  virtual void AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) = 0;
  virtual void AssignString(const char* text) = 0;
  virtual void AssignNumber(tl_float64 value) = 0;
  virtual void AssignInteger(tl_int32 value) = 0;
};

}  // namespace TLSC
