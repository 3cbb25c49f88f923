// Generated invokers: templates over a native method, free function or constructor
// that describe its parameters by type key, read the arguments from an invoke
// context, make the call and write the result back.
//
// How a parameter type is described and read, and how a result is stored, are the
// traits TLInvokeParameterTraits<P> and TLInvokeResultTraits<R>; other subsystems
// specialise them for types of their own (archives, engine strings).
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace TLRF {

template <class... P>
struct TLTypeList {};

namespace detail {

template <class T>
constexpr bool kIsScalarParameter = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// Reads a number, a boolean or an enumerator from a value that is not an object:
// floating-point parameters take the float, all others the handle (cut to their width).
template <class U>
U ReadScalar(const TLInvokeValue& value) {
  if constexpr (std::is_same_v<U, bool>) {
    return value.GetHandle() != 0;
  } else if constexpr (std::is_floating_point_v<U>) {
    return static_cast<U>(value.GetNumber());
  } else if constexpr (std::is_enum_v<U>) {
    return static_cast<U>(static_cast<std::underlying_type_t<U>>(value.GetHandle()));
  } else {
    return static_cast<U>(value.GetHandle());
  }
}

// An object argument passes when its class is the parameter's class or derives from it.
template <class Class>
bool ObjectFits(const TLInvokeArguments& args, tl_uint32 position) {
  const TLObjectRef& ref = args.GetObject(position);
  return TLRuntimeClassDynamicCast<Class>(ref.runtimeClass, ref.object) != nullptr;
}

}  // namespace detail

template <class P, class Enable = void>
struct TLInvokeParameterTraits {
  static_assert(sizeof(P) == 0,
                "this parameter type cannot be passed by reflection: use a value, a const reference, "
                "a pointer or a class reference, or specialise TLInvokeParameterTraits");
};

// Numbers, booleans and enumerators, by value or by const reference.
template <class P>
struct TLInvokeParameterTraits<P, std::enable_if_t<detail::kIsScalarParameter<std::remove_cvref_t<P>> &&
                                                   (!std::is_reference_v<P> ||
                                                    std::is_const_v<std::remove_reference_t<P>>)>> {
  typedef std::remove_cvref_t<P> U;
  // Read from a plain value (number, boolean, nil) whenever the argument is no object.
  static constexpr bool kPlain = true;
  static TLTypeKey StrictKey() { return TLGetTypeKey<U, TLTypeForm::kConst>(); }
  static TLTypeKey LooseKey() { return TLScalarTypeKey(); }
  static bool Accepts(const TLInvokeArguments& args, tl_uint32 position) {
    return !args.IsObject(position) || detail::ObjectFits<U>(args, position);
  }
  static U Read(const TLInvokeArguments& args, tl_uint32 position) {
    if (args.IsObject(position)) return *static_cast<const U*>(args.GetObject(position).object);
    return detail::ReadScalar<U>(args.GetValue(position));
  }
};

// Pointers: texts (char, tl_wchar) and objects. An object argument gives its
// address, any other argument the value's handle (null for nil).
template <class P>
struct TLInvokeParameterTraits<P, std::enable_if_t<std::is_pointer_v<std::remove_cvref_t<P>> &&
                                                   (!std::is_reference_v<P> ||
                                                    std::is_const_v<std::remove_reference_t<P>>)>> {
  typedef std::remove_cvref_t<P> U;
  typedef std::remove_pointer_t<U> Pointee;
  typedef std::remove_cv_t<Pointee> Class;
  static TLTypeKey StrictKey() { return TLGetTypeKey<Class, TLTypeForm::kConstPointer>(); }
  static TLTypeKey LooseKey() { return StrictKey(); }
  static bool Accepts(const TLInvokeArguments& args, tl_uint32 position) {
    return !args.IsObject(position) || detail::ObjectFits<Class>(args, position);
  }
  static U Read(const TLInvokeArguments& args, tl_uint32 position) {
    if (args.IsObject(position)) return static_cast<U>(args.GetObject(position).object);
    return static_cast<U>(args.GetValue(position).GetAddress());
  }
};

// Class objects by value or by reference: only an object argument of a fitting
// class can be read as one.
template <class P>
struct TLInvokeParameterTraits<P, std::enable_if_t<std::is_class_v<std::remove_cvref_t<P>> &&
                                                   !std::is_rvalue_reference_v<P>>> {
  typedef std::remove_cvref_t<P> Class;
  static TLTypeKey StrictKey() { return TLGetTypeKey<Class, TLTypeForm::kConst>(); }
  static TLTypeKey LooseKey() { return StrictKey(); }
  static bool Accepts(const TLInvokeArguments& args, tl_uint32 position) {
    return args.IsObject(position) && detail::ObjectFits<Class>(args, position);
  }
  static Class& Read(const TLInvokeArguments& args, tl_uint32 position) {
    return *static_cast<Class*>(args.GetObject(position).object);
  }
};

template <class R, class Enable = void>
struct TLInvokeResultTraits {
  static_assert(sizeof(R) == 0,
                "this result type cannot be returned by reflection: return a number, a pointer, a "
                "reference or a small trivially copyable value, or specialise TLInvokeResultTraits");
};

template <>
struct TLInvokeResultTraits<void> {
  static TLTypeKey ResultTypeKey() { return TLGetTypeKey<void, TLTypeForm::kValue>(); }
};

// Numbers and booleans: kind 1 with the float, the integer and the handle.
template <class R>
struct TLInvokeResultTraits<R, std::enable_if_t<detail::kIsScalarParameter<std::remove_cv_t<R>>>> {
  typedef std::remove_cv_t<R> U;
  static TLTypeKey ResultTypeKey() { return TLGetTypeKey<U, TLTypeForm::kValue>(); }
  // The float of the stored value.
  static tl_float64 ToNumber(U value) {
    if constexpr (std::is_enum_v<U>) {
      return static_cast<tl_float64>(static_cast<std::underlying_type_t<U>>(value));
    } else {
      return static_cast<tl_float64>(value);
    }
  }
  static void Store(TLInvokeResultValue& result, U value) {
    const tl_float64 d = ToNumber(value);
    if constexpr (std::is_enum_v<U>) {
      result.StoreScalar(d, static_cast<tl_int64>(static_cast<std::underlying_type_t<U>>(value)),
                         TLGetTypeKey<U, TLTypeForm::kConst>());
    } else if constexpr (std::is_floating_point_v<U>) {
      // The integer is the value cut toward zero, as a number argument's is.
      const bool fits = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
      result.StoreScalar(d, fits ? static_cast<tl_int64>(d) : static_cast<tl_int64>(0x8000000000000000ull),
                         TLGetTypeKey<U, TLTypeForm::kConst>());
    } else {
      result.StoreScalar(d, static_cast<tl_int64>(value), TLGetTypeKey<U, TLTypeForm::kConst>());
    }
  }
};

// Pointers: kind 2 with the const-pointer key of the pointed-to type.
template <class R>
struct TLInvokeResultTraits<R, std::enable_if_t<std::is_pointer_v<std::remove_cv_t<R>>>> {
  typedef std::remove_pointer_t<std::remove_cv_t<R>> Pointee;
  typedef std::remove_cv_t<Pointee> Class;
  static TLTypeKey ResultTypeKey() {
    return std::is_const_v<Pointee> ? TLGetTypeKey<Class, TLTypeForm::kConstPointer>()
                                    : TLGetTypeKey<Class, TLTypeForm::kPointer>();
  }
  static void Store(TLInvokeResultValue& result, R value) {
    result.StoreAddress(value, kTLInvokeAddress, TLGetTypeKey<Class, TLTypeForm::kConstPointer>());
  }
};

// References: kind 3 with the const key of the referred type.
template <class R>
struct TLInvokeResultTraits<R, std::enable_if_t<std::is_lvalue_reference_v<R>>> {
  typedef std::remove_cvref_t<R> Class;
  static TLTypeKey ResultTypeKey() { return TLGetTypeKey<Class, TLTypeForm::kValue>(); }
  static void Store(TLInvokeResultValue& result, R value) {
    result.StoreAddress(&value, kTLInvokeObjectAddress, TLGetTypeKey<Class, TLTypeForm::kConst>());
  }
};

// Small plain objects by value: kind 4, a copy in the result's inline storage.
template <class R>
struct TLInvokeResultTraits<R, std::enable_if_t<std::is_class_v<std::remove_cv_t<R>>>> {
  typedef std::remove_cv_t<R> Class;
  static_assert(std::is_trivially_copyable_v<Class> && sizeof(Class) <= TLInvokeResultValue::kStorageBytes &&
                    alignof(Class) <= 16,
                "a class returned by value must be trivially copyable and fit the result's inline storage; "
                "specialise TLInvokeResultTraits for other classes");
  static TLTypeKey ResultTypeKey() { return TLGetTypeKey<Class, TLTypeForm::kValue>(); }
  static void Store(TLInvokeResultValue& result, const Class& value) {
    std::memcpy(result.GetStorage(), &value, sizeof(Class));
    result.SetKind(kTLInvokeObjectValue);
    result.SetTypeKey(TLGetTypeKey<Class, TLTypeForm::kConst>());
  }
};

namespace detail {

template <class... P>
void DescribeParameters(TLArgumentDescriptor* descriptor, TLMethodInvokerBase* invoker, bool loose) {
  static_assert(sizeof...(P) <= TLAbstractInvokeContext::kMaxArguments, "at most 15 parameters");
  (void)loose;
  tl_uint32 i = 0;
  ((descriptor->keys[i++] = loose ? TLInvokeParameterTraits<P>::LooseKey() : TLInvokeParameterTraits<P>::StrictKey()),
   ...);
  for (; i < TLAbstractInvokeContext::kMaxArguments; ++i) descriptor->keys[i] = kTLNoTypeKey;
  descriptor->invoker = invoker;
}

// Whether the traits of P read a plain value (their kPlain is true).
template <class P, class = void>
struct TLIsPlainParameter : std::false_type {};
template <class P>
struct TLIsPlainParameter<P, std::void_t<decltype(TLInvokeParameterTraits<P>::kPlain)>>
    : std::bool_constant<TLInvokeParameterTraits<P>::kPlain> {};
template <class... P>
constexpr bool kPlainParameters = (TLIsPlainParameter<P>::value && ...);

template <class... P, std::size_t... I>
bool AcceptsArguments(const TLInvokeArguments& args, std::index_sequence<I...>) {
  return (TLInvokeParameterTraits<P>::Accepts(args, static_cast<tl_uint32>(I)) && ...);
}

// Calls f with the arguments read from the context and stores what it returns.
template <class R, class... P, class F, std::size_t... I>
void CallAndStore(const TLInvokeArguments& args, TLInvokeResultValue& result, F&& f, std::index_sequence<I...>) {
  (void)args;
  if constexpr (std::is_void_v<R>) {
    (void)result;
    f(TLInvokeParameterTraits<P>::Read(args, static_cast<tl_uint32>(I))...);
  } else {
    TLInvokeResultTraits<R>::Store(result, f(TLInvokeParameterTraits<P>::Read(args, static_cast<tl_uint32>(I))...));
  }
}

// Whether InvokeNumbers gives a result of type R as its bare float: numbers and
// enumerators other than booleans (whose result the callers tell apart by its key).
// The check names no parameter of type R, which R = void would make ill-formed.
template <class R>
constexpr bool kNumberResult = !std::is_same_v<std::remove_cv_t<R>, bool> && requires {
  TLInvokeResultTraits<R>::ToNumber(std::declval<R>());
};

// The value the number setter stores, but for its key, which no parameter that reads
// plain values looks at.
inline TLInvokeValue NumberValue(tl_float64 number) {
  TLInvokeValue value{TLInvokeValue::HeaderOnly()};
  TLStoreNumberScalar(value, number, kTLNoTypeKey);
  return value;
}

// The number at position I of an InvokeNumbers call.
template <std::size_t I>
tl_float64 NumberAt(tl_float64 first, tl_float64 second, const tl_float64* more) {
  if constexpr (I == 0) {
    return first;
  } else if constexpr (I == 1) {
    return second;
  } else {
    return more[I - 2];
  }
}

// CallAndStore for InvokeNumbers: the arguments are the values the number setter
// would store (built here, so each read folds into the conversion of its number).
template <class R, class... P, class F, std::size_t... I>
TLMethodInvokerBase::NumbersOutcome CallWithNumbers(tl_float64 first, tl_float64 second, const tl_float64* more,
                                                    TLInvokeResultValue& result, F&& f, std::index_sequence<I...>) {
  const auto finish = [&](const TLInvokeArguments& args) -> TLMethodInvokerBase::NumbersOutcome {
    if constexpr (kNumberResult<R>) {
      (void)result;
      return {
          TLInvokeResultTraits<R>::ToNumber(f(TLInvokeParameterTraits<P>::Read(args, static_cast<tl_uint32>(I))...)),
          TLMethodInvokerBase::kNumbersGaveNumber};
    } else {
      CallAndStore<R, P...>(args, result, f, std::index_sequence<I...>());
      return {0.0, TLMethodInvokerBase::kNumbersGaveResult};
    }
  };
  if constexpr (sizeof...(P) == 0) {
    (void)first;
    (void)second;
    (void)more;
    return finish(TLInvokeArguments(0, nullptr, nullptr));
  } else {
    const TLInvokeValue values[] = {NumberValue(NumberAt<I>(first, second, more))...};
    return finish(TLInvokeArguments(0, nullptr, values));
  }
}

// The invoker's common descriptions.
template <class Base, class R, class... P>
class TLInvokerDescriptions : public Base {
 public:
  tl_uint32 GetArgumentCount() const override { return sizeof...(P); }
  void DescribeArguments(TLArgumentDescriptor* descriptor) override {
    DescribeParameters<P...>(descriptor, this, false);
  }
  void DescribeLooseArguments(TLArgumentDescriptor* descriptor) override {
    DescribeParameters<P...>(descriptor, this, true);
  }
  TLTypeKey GetResultTypeKey() const override { return TLInvokeResultTraits<R>::ResultTypeKey(); }
};

}  // namespace detail

// Classes whose script methods refuse a text parameter given no characters (nil), so
// that none of their members sees a null text: specialise with value true.
template <class Class>
struct TLRefusesNullText : std::false_type {};

namespace detail {
template <class P>
bool TextPresent(const TLInvokeArguments& args, tl_uint32 position) {
  typedef std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>> Pointee;
  if constexpr (std::is_pointer_v<std::remove_cvref_t<P>> &&
                (std::is_same_v<Pointee, char> || std::is_same_v<Pointee, tl_wchar>)) {
    return args.IsObject(position) || args.GetValue(position).GetAddress() != nullptr;
  } else {
    (void)args;
    (void)position;
    return true;
  }
}
template <class... P, std::size_t... I>
bool TextsPresent(const TLInvokeArguments& args, std::index_sequence<I...>) {
  return (TextPresent<P>(args, static_cast<tl_uint32>(I)) && ...);
}
}  // namespace detail

// Fixed, when given, is the member itself as a constant (a member of Class or of a
// base; the member given to the constructor is then the same): the calls name it
// directly, so the compiler can inline it.
template <class Class, class R, class Params, bool IsConst, auto Fixed = nullptr>
class TLConcreteMethodInvoker;

template <class Class, class R, class... P, bool IsConst, auto Fixed>
class TLConcreteMethodInvoker<Class, R, TLTypeList<P...>, IsConst, Fixed> final
    : public detail::TLInvokerDescriptions<TLMethodInvoker<TLMethodInvokeContext>, R, P...> {
 public:
  typedef std::conditional_t<IsConst, R (Class::*)(P...) const, R (Class::*)(P...)> Member;

  explicit TLConcreteMethodInvoker(Member member) : member_(member), own_(TLGetRuntimeClassOf<Class>()) {}

  bool Invoke(TLMethodInvokeContext* context) override {
    if (!context || context->GetCount() != sizeof...(P)) return false;
    if (!detail::AcceptsArguments<P...>(context->GetArguments(), std::index_sequence_for<P...>())) return false;
    if constexpr (TLRefusesNullText<Class>::value) {
      if (!detail::TextsPresent<P...>(context->GetArguments(), std::index_sequence_for<P...>())) return false;
    }
    const TLObjectRef& target = context->GetTarget();
    if (!Fits(target)) return false;
    context->ClearTargetFlag();
    Call(target, context->GetArguments(), context->GetResult());
    return true;
  }

  bool TakesPlainValues() const override { return detail::kPlainParameters<P...>; }
  bool InvokePlainValues(const TLObjectRef* target, const TLInvokeValue* values,
                         TLInvokeResultValue& result) override {
    if constexpr (detail::kPlainParameters<P...>) {
      if (!target || !Fits(*target)) return false;
      Call(*target, TLInvokeArguments(0, nullptr, values), result);
      return true;
    } else {
      (void)target;
      (void)values;
      (void)result;
      return false;
    }
  }
  TLMethodInvokerBase::NumbersOutcome InvokeNumbers(const TLObjectRef* target, tl_float64 first, tl_float64 second,
                                                    const tl_float64* more, TLInvokeResultValue& result) override {
    if constexpr (detail::kPlainParameters<P...>) {
      if (!target || !Fits(*target)) return {0.0, TLMethodInvokerBase::kNumbersDeclined};
      return detail::CallWithNumbers<R, P...>(first, second, more, result, Bind(*target),
                                              std::index_sequence_for<P...>());
    } else {
      return TLMethodInvokerBase::InvokeNumbers(target, first, second, more, result);
    }
  }

 private:
  // The target must be an object of this class or of a class derived from it.
  bool Fits(const TLObjectRef& target) const {
    if (!target.object || !target.runtimeClass) return false;
    return target.runtimeClass == own_ || target.runtimeClass->IsDerivedFrom(own_);
  }
  // The call of the member on the target.
  auto Bind(const TLObjectRef& target) const {
    Class* self = static_cast<Class*>(target.object);
    if constexpr (std::is_null_pointer_v<decltype(Fixed)>) {
      Member member = member_;
      return [self, member](auto&&... a) -> R { return (self->*member)(std::forward<decltype(a)>(a)...); };
    } else {
      constexpr Member kMember = Fixed;
      return [self](auto&&... a) -> R { return (self->*kMember)(std::forward<decltype(a)>(a)...); };
    }
  }
  void Call(const TLObjectRef& target, const TLInvokeArguments& args, TLInvokeResultValue& result) {
    detail::CallAndStore<R, P...>(args, result, Bind(target), std::index_sequence_for<P...>());
  }

  Member member_;
  const TLRuntimeClass* own_;  // the record of Class
};

// Fixed as for methods: the function itself as a constant.
template <class R, class Params, auto Fixed = nullptr>
class TLConcreteFunctionInvoker;

template <class R, class... P, auto Fixed>
class TLConcreteFunctionInvoker<R, TLTypeList<P...>, Fixed> final
    : public detail::TLInvokerDescriptions<TLMethodInvoker<TLFunctionInvokeContext>, R, P...> {
 public:
  typedef R (*Function)(P...);

  explicit TLConcreteFunctionInvoker(Function function) : function_(function) {}

  bool Invoke(TLFunctionInvokeContext* context) override {
    if (!context || context->GetCount() != sizeof...(P)) return false;
    if (!detail::AcceptsArguments<P...>(context->GetArguments(), std::index_sequence_for<P...>())) return false;
    Call(context->GetArguments(), context->GetResult());
    return true;
  }

  bool TakesPlainValues() const override { return detail::kPlainParameters<P...>; }
  bool InvokePlainValues(const TLObjectRef* target, const TLInvokeValue* values,
                         TLInvokeResultValue& result) override {
    (void)target;
    if constexpr (detail::kPlainParameters<P...>) {
      Call(TLInvokeArguments(0, nullptr, values), result);
      return true;
    } else {
      (void)values;
      (void)result;
      return false;
    }
  }
  TLMethodInvokerBase::NumbersOutcome InvokeNumbers(const TLObjectRef* target, tl_float64 first, tl_float64 second,
                                                    const tl_float64* more, TLInvokeResultValue& result) override {
    if constexpr (detail::kPlainParameters<P...>) {
      (void)target;
      return detail::CallWithNumbers<R, P...>(first, second, more, result, Bind(), std::index_sequence_for<P...>());
    } else {
      return TLMethodInvokerBase::InvokeNumbers(target, first, second, more, result);
    }
  }

 private:
  // The call of the function.
  auto Bind() const {
    if constexpr (std::is_null_pointer_v<decltype(Fixed)>) {
      Function function = function_;
      return [function](auto&&... a) -> R { return function(std::forward<decltype(a)>(a)...); };
    } else {
      constexpr Function kFunction = Fixed;
      return [](auto&&... a) -> R { return kFunction(std::forward<decltype(a)>(a)...); };
    }
  }
  void Call(const TLInvokeArguments& args, TLInvokeResultValue& result) {
    detail::CallAndStore<R, P...>(args, result, Bind(), std::index_sequence_for<P...>());
  }

  Function function_;
};

template <class Class, class Params>
class TLConcreteConstructor;

template <class Class, class... P>
class TLConcreteConstructor<Class, TLTypeList<P...>> final
    : public detail::TLInvokerDescriptions<TLMethodInvoker<TLRuntimeConstructionContext>, void, P...> {
 public:
  static constexpr tl_size kAlignment = alignof(Class) > 4 ? alignof(Class) : 4;

  // A constructor's result is its class.
  TLTypeKey GetResultTypeKey() const override { return TLGetTypeKey<Class, TLTypeForm::kValue>(); }

  TLObjectRef Invoke(TLRuntimeConstructionContext* context) override {
    TLKR::TLAllocator* heap = nullptr;
    if (context) {
      if (context->GetCount() != sizeof...(P)) return TLObjectRef();
      if (!detail::AcceptsArguments<P...>(context->GetArguments(), std::index_sequence_for<P...>())) {
        return TLObjectRef();
      }
      heap = context->GetHeap();
    } else if constexpr (sizeof...(P) != 0) {
      return TLObjectRef();
    }
    void* memory = detail::AllocateInstance(sizeof(Class), kAlignment, heap);
    if (!memory) return TLObjectRef();
    try {
      if constexpr (sizeof...(P) == 0) {
        new (memory) Class();
      } else {
        Construct(memory, context->GetArguments(), std::index_sequence_for<P...>());
      }
    } catch (...) {
      if (!context || !context->KeepsMemoryOnThrow()) detail::ReleaseInstanceMemory(memory, heap);
      throw;
    }
    TLObjectRef ref;
    ref.runtimeClass = TLGetRuntimeClassOf<Class>();
    ref.object = memory;
    return ref;
  }

 private:
  template <std::size_t... I>
  static void Construct(void* memory, const TLInvokeArguments& args, std::index_sequence<I...>) {
    new (memory) Class(TLInvokeParameterTraits<P>::Read(args, static_cast<tl_uint32>(I))...);
  }
};

}  // namespace TLRF
