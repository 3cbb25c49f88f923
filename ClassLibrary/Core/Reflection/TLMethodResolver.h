// Invokers and method records. A method record keeps every invoker registered under
// one name (the overloads) and, on a call, picks the first whose declared argument
// types fit the context: first by the exact (strict) keys, then by the loose keys in
// which every number and boolean is alike.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"

namespace TLRF {

class TLMethodInvokerBase;

// The declared parameter keys of one invoker (positions without a parameter hold 0).
struct TLArgumentDescriptor {
  TLTypeKey keys[TLAbstractInvokeContext::kMaxArguments];
  TLMethodInvokerBase* invoker;
};

// What every invoker tells about itself.
class TLMethodInvokerBase {
 public:
  virtual ~TLMethodInvokerBase();
  virtual tl_uint32 GetArgumentCount() const = 0;
  // Fill the descriptor with the strict (loose) parameter keys and this invoker.
  virtual void DescribeArguments(TLArgumentDescriptor* descriptor) = 0;
  virtual void DescribeLooseArguments(TLArgumentDescriptor* descriptor) = 0;
  // The key of the declared result in its result form.
  virtual TLTypeKey GetResultTypeKey() const = 0;

  // Method and function invokers whose parameters are all numbers, booleans or
  // enumerators can also be called without a context, from plain values (numbers,
  // booleans, nil) stored as the context's setters store them, one per parameter.
  virtual bool TakesPlainValues() const { return false; }
  // The call of Invoke on a context holding those values (and, for methods, the
  // target; null for functions): the same checks, the same result. False when the
  // invoker declines or cannot be called this way.
  virtual bool InvokePlainValues(const TLObjectRef* target, const TLInvokeValue* values,
                                 TLInvokeResultValue& result) {
    (void)target;
    (void)values;
    (void)result;
    return false;
  }

  // How a call through InvokeNumbers went.
  enum NumbersCall : tl_uint32 {
    kNumbersDeclined = 0,    // InvokePlainValues would have answered false
    kNumbersGaveNumber = 1,  // made; the result is a number other than a boolean, given as its float
    kNumbersGaveResult = 2,  // made; the result is in the result value
  };
  struct NumbersOutcome {
    tl_float64 number;  // with kNumbersGaveNumber: the float the result value would hold
    NumbersCall call;
  };
  // InvokePlainValues for a call whose values are all numbers, given as the numbers
  // themselves (one per parameter, each standing for the value TLStoreNumberValue
  // stores): the first two by value, so they travel in registers (0 where there is
  // no such parameter), the others (positions 2 on) in more. A result that is a
  // number other than a boolean comes back in the outcome, and the result value is
  // left as it is; any other result is written to the result value as
  // InvokePlainValues writes it.
  virtual NumbersOutcome InvokeNumbers(const TLObjectRef* target, tl_float64 first, tl_float64 second,
                                       const tl_float64* more, TLInvokeResultValue& result);
};

template <class Context>
struct TLInvokeOutcome {
  typedef bool Type;  // true when the call was made
};
template <>
struct TLInvokeOutcome<TLRuntimeConstructionContext> {
  typedef TLObjectRef Type;  // the new object; empty on failure
};

template <class Context>
class TLMethodInvoker : public TLMethodInvokerBase {
 public:
  virtual typename TLInvokeOutcome<Context>::Type Invoke(Context* context) = 0;
};

class TLMethodRecordBase {
 public:
  TLMethodRecordBase(TLRuntimeClass* owner, const char* name, const tl_wchar* wideName);
  ~TLMethodRecordBase();
  TLMethodRecordBase(const TLMethodRecordBase&) = delete;
  TLMethodRecordBase& operator=(const TLMethodRecordBase&) = delete;

  TLRuntimeClass* GetOwner() const { return owner_; }
  const char* GetName() const { return name_; }
  const tl_wchar* GetWideName() const { return wideName_; }
  tl_uint32 GetInvokerCount() const;
  TLMethodInvokerBase* GetInvoker(tl_uint32 index) const;

  // The record's invoker when it has only one and that one takes plain values, with
  // its parameter count; null otherwise. A call of the record with exactly that many
  // plain values can then go to it directly: both passes of the resolve would try no
  // other invoker, and the loose pass always matches such a call.
  TLMethodInvokerBase* GetPlainValueInvoker(tl_uint32* count) {
    if (!__atomic_load_n(&plainKnown_, __ATOMIC_ACQUIRE)) BuildDescriptors();
    *count = plainCount_;
    return plain_;
  }

 protected:
  void AddInvokerBase(TLMethodInvokerBase* invoker);
  typedef bool (*Attempt)(TLMethodInvokerBase* invoker, void* state);
  // Runs both passes over the descriptors and calls attempt for each that matches,
  // until one attempt succeeds. Without a context only the strict pass runs, against
  // keys that describe no arguments.
  bool Dispatch(const TLAbstractInvokeContext* context, Attempt attempt, void* state);

 private:
  struct Storage;
  void BuildDescriptors();

  TLRuntimeClass* owner_;
  const char* name_;
  const tl_wchar* wideName_;
  Storage* storage_;
  // Set with the descriptors: the only invoker when it takes plain values, its
  // parameter count, and (stored last, read with acquire) that both are known.
  TLMethodInvokerBase* plain_ = nullptr;
  tl_uint32 plainCount_ = 0;
  bool plainKnown_ = false;
};

template <class Context>
class TLMethodRecord : public TLMethodRecordBase {
 public:
  static constexpr bool kConstructs = std::is_same_v<Context, TLRuntimeConstructionContext>;

  using TLMethodRecordBase::TLMethodRecordBase;

  void AddInvoker(TLMethodInvoker<Context>* invoker) { AddInvokerBase(invoker); }

  // Method and function records: true when an invoker ran.
  bool Resolve(Context* context)
    requires(!kConstructs)
  {
    return Dispatch(context, &CallInvoker, context);
  }

  // Constructor records: the first non-empty reference an invoker gives, or empty.
  void Construct(TLObjectRef& out, Context* context)
    requires(kConstructs)
  {
    ConstructState state{context, TLObjectRef()};
    Dispatch(context, &CallConstructor, &state);
    out = state.result;
  }

 private:
  struct ConstructState {
    Context* context;
    TLObjectRef result;
  };
  static bool CallInvoker(TLMethodInvokerBase* invoker, void* state) {
    return static_cast<TLMethodInvoker<Context>*>(invoker)->Invoke(static_cast<Context*>(state));
  }
  static bool CallConstructor(TLMethodInvokerBase* invoker, void* state) {
    ConstructState* s = static_cast<ConstructState*>(state);
    s->result = static_cast<TLMethodInvoker<Context>*>(invoker)->Invoke(s->context);
    return !s->result.IsEmpty();
  }
};

typedef TLMethodRecord<TLMethodInvokeContext> TLClassMethodRecord;
typedef TLMethodRecord<TLFunctionInvokeContext> TLFunctionRecord;
typedef TLMethodRecord<TLRuntimeConstructionContext> TLConstructorRecord;

}  // namespace TLRF
