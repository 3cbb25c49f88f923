// Declaring reflected classes, methods, constructors and free functions.
//
//   // Header:
//   class TLWidget : public TLGadget {
//     TL_DECLARE_RUNTIME_CLASS();   // leaves the access at public
//     ...
//   };
//   // One source file (a source of an OBJECT library, so the linker keeps it):
//   TL_IMPLEMENT_RUNTIME_CLASS(TLWidget, "TLWidget");
//   TL_RUNTIME_BASE_CLASS(TLWidget, TLGadget);
//   TL_RUNTIME_CONSTRUCTOR(TLWidget, "TLWidget");                 // TLWidget()
//   TL_RUNTIME_CONSTRUCTOR(TLWidget, "TLWidget", int, const char*);
//   TL_RUNTIME_METHOD(TLWidget, "SetSize", &TLWidget::SetSize);
//   TL_RUNTIME_METHOD(TLWidget, "Set", static_cast<void (TLWidget::*)(int)>(&TLWidget::Set));
//   TL_RUNTIME_FUNCTION("Clamp", &Clamp);
//
// Each line is a static object whose initialiser registers the item before the
// program entry. Names are narrow literals; the wide name is the same literal in
// UTF-16.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Reflection/TLInvokers.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace TLRF {

namespace detail {

template <class M>
struct MemberFunctionTraits;
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...)> {
  typedef R Result;
  typedef TLTypeList<P...> Parameters;
  static constexpr bool kConst = false;
};
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...) const> : MemberFunctionTraits<R (C::*)(P...)> {
  static constexpr bool kConst = true;
};
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...) noexcept> : MemberFunctionTraits<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberFunctionTraits<R (C::*)(P...) const noexcept> : MemberFunctionTraits<R (C::*)(P...) const> {};

template <class F>
struct FunctionTraits;
template <class R, class... P>
struct FunctionTraits<R (*)(P...)> {
  typedef R Result;
  typedef TLTypeList<P...> Parameters;
};
template <class R, class... P>
struct FunctionTraits<R (*)(P...) noexcept> : FunctionTraits<R (*)(P...)> {};

}  // namespace detail

template <class Class>
struct TLClassRegistration {
  TLClassRegistration(const char* name, const tl_wchar* wideName) {
    TLRuntimeClassImpl<Class, 0>* record = TLRuntimeClassImpl<Class, 0>::GetInstance();
    record->SetNames(name, wideName);
    TLRuntimeClass::Register(record);
  }
};

template <class Class, class Base>
struct TLBaseClassRegistration {
  static_assert(std::is_base_of_v<Base, Class>, "the base class must be a base of the class");
  TLBaseClassRegistration() { TLGetRuntimeClassOf<Class>()->SetBaseClass(TLGetRuntimeClassOf<Base>()); }
};

// member is also given as the constant Fixed, so the invoker can call it directly.
template <class Class, class Member, Member Fixed>
class TLMethodRegistration {
  typedef detail::MemberFunctionTraits<Member> Traits;
  typedef TLConcreteMethodInvoker<Class, typename Traits::Result, typename Traits::Parameters, Traits::kConst, Fixed>
      Invoker;

 public:
  // A member inherited from a base class is called on this class's objects.
  TLMethodRegistration(Member member, const char* name, const tl_wchar* wideName)
      : invoker_(static_cast<typename Invoker::Member>(member)) {
    TLGetRuntimeClassOf<Class>()->AddMethod(&invoker_, name, wideName);
  }

 private:
  Invoker invoker_;
};

template <class Class, class Parameters>
class TLConstructorRegistration {
 public:
  TLConstructorRegistration(const char* name, const tl_wchar* wideName) {
    TLGetRuntimeClassOf<Class>()->SetConstructor(&invoker_, name, wideName);
  }

 private:
  TLConcreteConstructor<Class, Parameters> invoker_;
};

template <class Function, std::decay_t<Function> Fixed>
class TLFunctionRegistration {
  typedef detail::FunctionTraits<std::decay_t<Function>> Traits;
  typedef TLConcreteFunctionInvoker<typename Traits::Result, typename Traits::Parameters, Fixed> Invoker;

 public:
  TLFunctionRegistration(Function function, const char* name, const tl_wchar* wideName) : invoker_(function) {
    TLRuntimeClass::RegisterFunction(&invoker_, name, wideName);
  }

 private:
  Invoker invoker_;
};

}  // namespace TLRF

#define TL_RF_CONCAT_(a, b) a##b
#define TL_RF_CONCAT(a, b) TL_RF_CONCAT_(a, b)
#define TL_RF_UNIQUE(prefix) TL_RF_CONCAT(prefix, __COUNTER__)
#define TL_RF_WIDE_(text) u##text
#define TL_RF_WIDE(text) TL_RF_WIDE_(text)

// Inside the class: the class's record and its virtual accessor.
#define TL_DECLARE_RUNTIME_CLASS()                              \
 public:                                                        \
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();      \
  virtual ::TLRF::TLRuntimeClass* GetRuntimeClass() const

// In one source file: the accessors and the registration under name.
#define TL_IMPLEMENT_RUNTIME_CLASS(Class, name)                                                               \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }              \
  TL_REGISTER_RUNTIME_CLASS(Class, name)

// Registers any class (no accessors needed in the class itself).
#define TL_REGISTER_RUNTIME_CLASS(Class, name) \
  static const ::TLRF::TLClassRegistration<Class> TL_RF_UNIQUE(tlRuntimeClass_)(name, TL_RF_WIDE(name))

#define TL_RUNTIME_BASE_CLASS(Class, Base) \
  static const ::TLRF::TLBaseClassRegistration<Class, Base> TL_RF_UNIQUE(tlRuntimeBase_)

#define TL_RUNTIME_METHOD(Class, name, member)                                                         \
  static ::TLRF::TLMethodRegistration<Class, decltype(member), member> TL_RF_UNIQUE(tlRuntimeMethod_)( \
      member, name, TL_RF_WIDE(name))

// The parameter types follow the record's name; none for a default constructor.
#define TL_RUNTIME_CONSTRUCTOR(Class, name, ...)                                                    \
  static ::TLRF::TLConstructorRegistration<Class, ::TLRF::TLTypeList<__VA_ARGS__>> TL_RF_UNIQUE( \
      tlRuntimeConstructor_)(name, TL_RF_WIDE(name))

#define TL_RUNTIME_FUNCTION(name, function)                                                             \
  static ::TLRF::TLFunctionRegistration<decltype(function), function> TL_RF_UNIQUE(tlRuntimeFunction_)( \
      function, name, TL_RF_WIDE(name))
