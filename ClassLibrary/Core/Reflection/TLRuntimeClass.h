// Runtime classes: one static record per reflected type, holding its registered
// name, its base class, its constructors, its named methods and four type keys.
// Records register themselves in one process-wide registry while static
// initialisers run; afterwards classes and free functions are found by name or by
// type key, and instances are created and destroyed by class name.
#pragma once

#include <new>
#include <type_traits>

#include "ClassLibrary/Core/Reflection/TLMethodResolver.h"
#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"

namespace TLRF {

class TLRuntimeClass {
 public:
  TLRuntimeClass();
  // Destroys every method record and the constructor record.
  virtual ~TLRuntimeClass();
  TLRuntimeClass(const TLRuntimeClass&) = delete;
  TLRuntimeClass& operator=(const TLRuntimeClass&) = delete;

  virtual const char* GetName() const = 0;
  virtual const tl_wchar* GetWideName() const = 0;
  virtual TLTypeKey GetTypeKey() const = 0;               // T
  virtual TLTypeKey GetConstTypeKey() const = 0;          // const T: value arguments
  virtual TLTypeKey GetPointerTypeKey() const = 0;        // T*
  virtual TLTypeKey GetConstPointerTypeKey() const = 0;   // const T*
  virtual bool IsPrimitive() const = 0;
  // Destroys the referenced object when its class is this class or derives from it,
  // returning the memory to heap (or, without one, to the heap that owns it); the
  // reference's object is cleared in every case.
  virtual void DestroyInstance(TLObjectRef& ref, TLKR::TLAllocator* heap) = 0;
  virtual tl_uint32 GetInstanceSize() const = 0;
  virtual void SetConstructor(TLMethodInvoker<TLRuntimeConstructionContext>* invoker, const char* name,
                              const tl_wchar* wideName);
  virtual void AddMethod(TLMethodInvoker<TLMethodInvokeContext>* invoker, const char* name,
                         const tl_wchar* wideName);

  // Adds the class to the class table and its four keys to the type-key table.
  static void Register(TLRuntimeClass* runtimeClass);

  TLRuntimeClass* GetBaseClass() const { return base_; }
  // Sets the direct base; a base whose chain leads back to this class panics.
  void SetBaseClass(TLRuntimeClass* base);
  // True when this class is other or derives from it.
  bool IsDerivedFrom(const TLRuntimeClass* other) const;
  TLConstructorRecord* GetConstructor() const { return constructor_; }

  // The record of that name on this class or the nearest base that has it.
  TLClassMethodRecord* FindMethod(const char* name) const;
  TLClassMethodRecord* FindMethodByWideName(const tl_wchar* name) const;
  // This class's own methods, by name length (registration order within a length).
  const TLNameEntry* GetMethodsBegin() const;
  const TLNameEntry* GetMethodsEnd() const;

  // The first registered class with that name (length 0: measured).
  static TLRuntimeClass* FindByName(const char* name, tl_uint32 length = 0);
  static TLRuntimeClass* FindByName(const tl_wchar* name, tl_uint32 length = 0);
  // The class that registered the key in any of its four forms.
  static TLRuntimeClass* FindByTypeKey(TLTypeKey key);
  static const tl_wchar* FindNameByTypeKey(TLTypeKey key);
  static const char* FindNarrowNameByTypeKey(TLTypeKey key);
  static const TLNameEntry* GetClassesBegin();
  static const TLNameEntry* GetClassesEnd();

  // Free functions: overloads accumulate under one name.
  static void RegisterFunction(TLMethodInvoker<TLFunctionInvokeContext>* invoker, const char* name,
                               const tl_wchar* wideName);
  static TLFunctionRecord* FindFunction(const char* name);
  static TLFunctionRecord* FindFunctionByWideName(const tl_wchar* name);
  static const TLNameEntry* GetFunctionsBegin();
  static const TLNameEntry* GetFunctionsEnd();

  // Runs the matching constructor; empty when there is none or none matches.
  void CreateInstance(TLObjectRef& out, TLRuntimeConstructionContext* context);

 private:
  struct MethodList;

  TLRuntimeClass* base_ = nullptr;
  TLConstructorRecord* constructor_ = nullptr;
  MethodList* methods_ = nullptr;
};

// The owner class of every free-function record.
struct TLFunctionType {};

namespace detail {
[[noreturn]] void PanicPrimitiveDestroy();
}

// The record of type T. Built-in types use Primitive = 1, classes Primitive = 0.
template <class T, int Primitive>
class TLRuntimeClassImpl final : public TLRuntimeClass {
 public:
  // The class's record, constructed on first use. Class records stay for the whole
  // run; built-in records are destroyed at exit.
  static TLRuntimeClassImpl* GetInstance() {
    if constexpr (Primitive != 0) {
      static TLRuntimeClassImpl instance;
      return &instance;
    } else {
      static TLRuntimeClassImpl* instance = Construct();
      return instance;
    }
  }

  void SetNames(const char* name, const tl_wchar* wideName) {
    name_ = name;
    wideName_ = wideName;
  }

  const char* GetName() const override { return name_; }
  const tl_wchar* GetWideName() const override { return wideName_; }
  TLTypeKey GetTypeKey() const override { return TLGetTypeKey<T, TLTypeForm::kValue>(); }
  TLTypeKey GetConstTypeKey() const override { return TLGetTypeKey<T, TLTypeForm::kConst>(); }
  TLTypeKey GetPointerTypeKey() const override { return TLGetTypeKey<T, TLTypeForm::kPointer>(); }
  TLTypeKey GetConstPointerTypeKey() const override { return TLGetTypeKey<T, TLTypeForm::kConstPointer>(); }
  bool IsPrimitive() const override { return Primitive != 0; }

  void DestroyInstance(TLObjectRef& ref, TLKR::TLAllocator* heap) override {
    if constexpr (Primitive != 0) {
      (void)ref;
      (void)heap;
      detail::PanicPrimitiveDestroy();
    } else {
      if (!ref.object) return;
      if (ref.runtimeClass && ref.runtimeClass->IsDerivedFrom(this)) {
        if constexpr (std::is_destructible_v<T>) {
          T* object = static_cast<T*>(ref.object);
          object->~T();
          detail::ReleaseInstanceMemory(object, heap);
        }
      }
      ref.object = nullptr;
    }
  }

  tl_uint32 GetInstanceSize() const override {
    if constexpr (std::is_void_v<T>) {
      return 0;
    } else {
      return static_cast<tl_uint32>(sizeof(T));
    }
  }

 private:
  TLRuntimeClassImpl() = default;

  static TLRuntimeClassImpl* Construct() {
    detail::EnsureSingletonLock();
    alignas(TLRuntimeClassImpl) static unsigned char storage[sizeof(TLRuntimeClassImpl)];
    return new (storage) TLRuntimeClassImpl();
  }

  const char* name_ = nullptr;
  const tl_wchar* wideName_ = nullptr;
};

// The record of a built-in type (int, double, char**, ...).
template <class T>
inline TLRuntimeClass* TLGetPrimitiveRuntimeClass() {
  return TLRuntimeClassImpl<T, 1>::GetInstance();
}

// The record of class T, whether or not it is registered yet.
template <class T>
inline TLRuntimeClass* TLGetRuntimeClassOf() {
  return TLRuntimeClassImpl<T, 0>::GetInstance();
}

// The kind test: address as a Target when the object's class is Target's
// registered class or derives from it; null for a null address or an
// unregistered Target.
template <class Target>
Target* TLRuntimeClassDynamicCast(const TLRuntimeClass* objectClass, void* address) {
  if (!address || !objectClass) return nullptr;
  const TLRuntimeClass* target = TLRuntimeClass::FindByTypeKey(TLGetTypeKey<Target, TLTypeForm::kValue>());
  if (!target || !objectClass->IsDerivedFrom(target)) return nullptr;
  return static_cast<Target*>(address);
}

}  // namespace TLRF
