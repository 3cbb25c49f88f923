// Lua values and reflected objects: object userdata and their metatables, the
// conversions of arguments and results, the closures through which scripts call
// reflected constructors, methods, functions and operators, and LuaObjectProxy.
#include "ClassLibrary/Extended/Lua/detail/ObjectProxy.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Script/TLScriptResults.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLLP {

namespace {
const char kProxyFile[] = "ClassLibrary/Extended/Lua/Source/detail/ObjectProxy";

// The global under which a metatable is kept: the 4 bytes of a type key.
void PushKeyText(lua_State* L, TLRF::TLTypeKey key) {
  // Lowest byte first, by shifts, so the text does not depend on the machine's byte order: key
  // 0x11223344 gives the bytes 44 33 22 11. The length is passed because a byte of the key may be
  // zero.
  const char bytes[4] = {static_cast<char>(key & 0xFF), static_cast<char>((key >> 8) & 0xFF),
                         static_cast<char>((key >> 16) & 0xFF), static_cast<char>((key >> 24) & 0xFF)};
  lua_pushlstring(L, bytes, 4);
}

// The memory of an object userdata: the reference and whether the script owns the
// object. Scripts can reach and rewrite metatables, never this mark, so only the
// collector of an owned object's own class destroys it.
struct ObjectBox {
  // Has to stay the box's own reference and not a copy: ToObjectUserdata hands out its address,
  // and the collector clears the object pointer through the box.
  TLRF::TLObjectRef ref;
  tl_uint32 owned;
};

ObjectBox* ToObjectBox(lua_State* L, int index) {
  // Only userdata have an address; of those, a light one has length 0.
  void* memory = lua_touserdata(L, index);
  // The size is the only test, so userdata of another kind must not have the size of an ObjectBox.
  if (!memory || lua_objlen(L, index) != sizeof(ObjectBox)) return nullptr;
  return static_cast<ObjectBox*>(memory);
}

// Leaves exactly one new value on the stack. The key selects the behaviour: the type key's
// metatable has a "__gc", the const key's has none.
void PushObject(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object, TLRF::TLTypeKey metatableKey,
                bool owned) {
  ObjectBox* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
  box->ref.runtimeClass = runtimeClass;
  box->ref.object = object;
  box->owned = owned ? 1 : 0;
  PushKeyText(L, metatableKey);
  // A raw read, so that no metamethod on the table of globals runs here. A script can overwrite
  // the global, hence the check that a table was found before it is set as metatable.
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, -2);
  } else {
    lua_pop(L, 1);
  }
}

// Never returns null: a failed allocation ends in a panic. The caller owns the copy and frees it
// on the same heap.
char* CopyText(TLKR::TLAllocator* heap, const char* text, tl_size length) {
  char* copy = static_cast<char*>(heap->Allocate(length + 1));
  if (!copy) TLPanic(kProxyFile, 0, "bad allocation");
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

// Rounds towards zero and clamps: 3.9 gives 3, -3.9 gives -3, 3e9 gives 2147483647 and NaN gives
// 0. The range tests must come before the cast, since converting a double that does not fit is
// undefined in C++.
tl_int32 NumberToInt32(tl_float64 value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return static_cast<tl_int32>(-2147483647 - 1);
  return static_cast<tl_int32>(value);
}

[[noreturn]] void PanicNotTable(const char* file) { TLPanic(file, 0, "Treat non-table object as table"); }

// The pointer leads into the userdata's own memory, so it is good only while Lua keeps that
// userdata: copy the reference before popping the last use of it.
TLRF::TLObjectRef* ToObjectUserdata(lua_State* L, int index) {
  ObjectBox* box = ToObjectBox(L, index);
  return box ? &box->ref : nullptr;
}

// Hands the object to the script: when the userdata is collected, CollectorBody destroys it.
// Native code must not destroy it as well. A null object or class becomes nil and hands over
// nothing.
void PushOwnedObject(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object) {
  if (!object || !runtimeClass) {
    lua_pushnil(L);
    return;
  }
  PushObject(L, runtimeClass, object, runtimeClass->GetTypeKey(), true);
}

// The object stays with its present owner and has to outlive the script's use of it. Unlike
// PushOwnedObject, a null object still makes a userdata, which MethodBody later refuses as self.
void PushObjectReference(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object) {
  PushObject(L, runtimeClass, object, runtimeClass ? runtimeClass->GetConstTypeKey() : 0, false);
}

// Sets at most one position. A value with no conversion leaves its position unset instead of
// failing here, so it is the later resolve that decides about the call.
void PushArgument(lua_State* L, TLRF::TLAbstractInvokeContext& context, tl_uint32 position, int index, bool passNil) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      if (passNil) context.SetNil(position);
      break;
    case LUA_TBOOLEAN:
      context.SetBool(position, lua_toboolean(L, index) != 0);
      break;
    case LUA_TLIGHTUSERDATA:
      // A null light userdata is an explicit nil, passed even when passNil is false; a non-null
      // one is left unset.
      if (!lua_touserdata(L, index)) context.SetNil(position);
      break;
    case LUA_TNUMBER:
      context.SetNumber(position, lua_tonumber(L, index));
      break;
    case LUA_TSTRING:
      context.SetString(position, lua_tostring(L, index));
      break;
    case LUA_TUSERDATA:
      if (const TLRF::TLObjectRef* ref = ToObjectUserdata(L, index)) context.SetObject(position, *ref);
      break;
    default:
      break;  // tables, functions and threads are left unset
  }
}

// Returns how many values it pushed, which is also what a native function returns to Lua. An
// unknown kind, or an object value of an unknown class, pushes nothing and gives 0.
int PushResult(lua_State* L, TLRF::TLInvokeResultValue& result) {
  const TLRF::TLTypeKey key = result.GetTypeKey();
  switch (result.GetKind()) {
    case TLRF::kTLInvokeNumber:
      // Booleans arrive as numbers too, and only the type key tells them apart. Without this test
      // a script would get 0, which counts as true in Lua.
      if (key == TLRF::TLGetTypeKey<bool, TLRF::TLTypeForm::kConst>()) {
        lua_pushboolean(L, result.GetNumber() != 0.0);
      } else {
        lua_pushnumber(L, result.GetNumber());
      }
      return 1;
    case TLRF::kTLInvokeAddress: {
      // A const char pointer becomes a Lua string, which Lua copies; a null pointer becomes nil.
      // Other addresses need a registered class to be of use to a script.
      if (key == TLRF::TLGetTypeKey<char, TLRF::TLTypeForm::kConstPointer>()) {
        lua_pushstring(L, static_cast<const char*>(result.GetAddress()));
        return 1;
      }
      TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByTypeKey(key);
      if (!result.GetAddress() || !runtimeClass) {
        lua_pushnil(L);
      } else {
        PushObjectReference(L, runtimeClass, result.GetAddress());
      }
      return 1;
    }
    case TLRF::kTLInvokeObjectAddress: {
      TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByTypeKey(key);
      if (!runtimeClass) {
        lua_pushnil(L);
      } else {
        PushObjectReference(L, runtimeClass, result.GetAddress());
      }
      return 1;
    }
    case TLRF::kTLInvokeObjectValue: {
      void* storage = result.GetStorage();
      // Three carrier types are recognised by key before the class lookup, because their contents
      // are what the script should get, not the carriers themselves.
      if (key == TLSC::TLScriptTextKey()) {
        const TLSC::TLScriptText* text = static_cast<const TLSC::TLScriptText*>(storage);
        // The length is limited to the capacity, so the push never reads past the bytes of the
        // text.
        const tl_uint32 length = text->length < TLSC::TLScriptText::kCapacity ? text->length : TLSC::TLScriptText::kCapacity;
        lua_pushlstring(L, text->bytes, length);
        return 1;
      }
      if (key == TLSC::TLScriptOwnedObjectKey()) {
        const TLSC::TLScriptOwnedObject* owned = static_cast<const TLSC::TLScriptOwnedObject*>(storage);
        PushOwnedObject(L, owned->runtimeClass, owned->object);
        return 1;
      }
      if (key == TLSC::TLScriptObjectReferenceKey()) {
        const TLSC::TLScriptObjectReference* ref = static_cast<const TLSC::TLScriptObjectReference*>(storage);
        PushObjectReference(L, ref->runtimeClass, ref->object);
        return 1;
      }
      TLRF::TLRuntimeClass* runtimeClass = TLRF::TLRuntimeClass::FindByTypeKey(key);
      if (!runtimeClass) return 0;
      // A copy owned by the script: copy construction, else a default object that
      // receives the bytes.
      TLRF::TLObjectRef copy;
      TLKR::TLAllocator* heap = FindEngine(L)->GetHeap();
      {
        TLRF::TLRuntimeConstructionContext context(heap, false);
        // The stored value is passed as the only argument, which makes CreateInstance look for a
        // constructor that takes an object of its own class.
        context.SetObject(0, runtimeClass, storage);
        runtimeClass->CreateInstance(copy, &context);
      }
      if (copy.IsEmpty()) {
        TLRF::TLRuntimeConstructionContext context(heap, false);
        runtimeClass->CreateInstance(copy, &context);
        if (!copy.IsEmpty()) {
          tl_uint32 size = runtimeClass->GetInstanceSize();
          // The result holds no more than kStorageBytes, so a larger instance gets only that many
          // bytes and keeps its default contents beyond them.
          if (size > TLRF::TLInvokeResultValue::kStorageBytes) size = TLRF::TLInvokeResultValue::kStorageBytes;
          std::memcpy(copy.object, storage, size);
        }
      }
      // If both attempts failed, the null reference turns into nil here, and the script still gets
      // one value.
      PushOwnedObject(L, copy.runtimeClass, copy.object);
      return 1;
    }
    default:
      return 0;
  }
}

// Pushes exactly one value in every case, so callers can count on the stack growing by one.
// Proxies of this binding know how to push themselves; the rest are converted by type.
void PushScriptValue(lua_State* L, const TLSC::TLScriptObjectProxy* proxy) {
  if (!proxy) {
    lua_pushnil(L);
    return;
  }
  if (const LuaProxyBase* own = dynamic_cast<const LuaProxyBase*>(proxy)) {
    own->PushValue(L);
    return;
  }
  // A value of another engine: what can be carried over.
  TLSC::TLScriptObjectProxy* other = const_cast<TLSC::TLScriptObjectProxy*>(proxy);
  switch (proxy->GetValueType()) {
    case TLSC::kTLScriptNumberIn:
    case TLSC::kTLScriptNumber: lua_pushnumber(L, other->GetNumber()); break;
    case TLSC::kTLScriptString: lua_pushstring(L, other->GetString()); break;
    // Only a reference: the other engine's proxy keeps whatever ownership it has. Tables of
    // another engine fall to the default case and become nil.
    case TLSC::kTLScriptObject: {
      const TLRF::TLObjectRef ref = other->GetObject();
      PushObjectReference(L, ref.runtimeClass, ref.object);
      break;
    }
    default: lua_pushnil(L); break;
  }
}

void PushScriptValue(lua_State* L, const TLSC::TLScriptObjectHolder& holder) { PushScriptValue(L, holder.Get()); }

void PushKey(lua_State* L, const TLSC::TLScriptObjectHolder& key) { PushScriptValue(L, key); }
void PushKey(lua_State* L, TLRF::TLRuntimeClass* runtimeClass, void* object) {
  PushObjectReference(L, runtimeClass, object);
}
void PushKey(lua_State* L, const char* key) { lua_pushstring(L, key); }
void PushKey(lua_State* L, tl_float64 key) { lua_pushnumber(L, key); }
// Lua 5.1 has one number type, so the key 3 given as an integer and as 3.0 finds the same table
// entry.
void PushKey(lua_State* L, tl_int32 key) { lua_pushnumber(L, key); }

// ---- closures called by scripts ----

namespace {

const char kMethodFailed[] = "Reflective invocation for runtime class method %s() failed.";
const char kCallFailed[] = "Reflective invocation for %s() failed.";

// How a call with plain arguments went.
enum PlainCall {
  kNotPlain,
  kPlainDeclined,
  kPlainMade,        // the result is in the result value
  kPlainGaveNumber,  // the result is a number (not a boolean), given as its float
};

// A call whose arguments (stack positions first to the top) are all plain values
// (numbers, booleans, nil as the engine passes it) and match the parameter count of
// a record's only invoker that takes plain values: the resolve could end in nothing
// but that invoker's answer, so the call goes to it with the values the setters
// would store, and no context is made; when they are all numbers, with the numbers
// themselves. kNotPlain: the call does not qualify and takes the general path.
[[gnu::always_inline]] inline PlainCall CallWithPlainValues(lua_State* L, TLRF::TLMethodRecordBase* record, int first,
                                                            const TLRF::TLObjectRef* target,
                                                            TLRF::TLInvokeResultValue& result, tl_float64* number) {
  // The count must match exactly, because missing or surplus arguments are for the full resolve to
  // judge. For a method called with two arguments first is 2 and the top is 3, so 3 - 2 + 1 = 2.
  tl_uint32 count;
  TLRF::TLMethodInvokerBase* invoker = record->GetPlainValueInvoker(&count);
  if (!invoker || lua_gettop(L) - first + 1 != static_cast<int>(count)) return kNotPlain;
  // The first two numbers are passed to the invoker by value and the others through the array:
  // with three arguments the third is more[0]. With fewer than two, the zeros stand in.
  tl_float64 numbers[2] = {0.0, 0.0};
  tl_float64 more[TLRF::TLAbstractInvokeContext::kMaxArguments - 2];
  tl_uint32 read = 0;
  for (; read < count; ++read) {
    const int index = first + static_cast<int>(read);
    if (lua_type(L, index) != LUA_TNUMBER) break;
    (read < 2 ? numbers[read] : more[read - 2]) = lua_tonumber(L, index);
  }
  // All arguments were numbers. Otherwise the loop stopped at the first other value, and the
  // conversion below starts again from argument 0.
  if (read == count) {
    const TLRF::TLMethodInvokerBase::NumbersOutcome outcome =
        invoker->InvokeNumbers(target, numbers[0], numbers[1], more, result);
    switch (outcome.call) {
      case TLRF::TLMethodInvokerBase::kNumbersGaveNumber:
        *number = outcome.number;
        return kPlainGaveNumber;
      case TLRF::TLMethodInvokerBase::kNumbersGaveResult:
        return kPlainMade;
      default:
        // The invoker has answered, so this must not become kNotPlain: that would send the same
        // call down the general path a second time.
        return kPlainDeclined;
    }
  }
  // Each slot is constructed only when its argument is reached. Returning kNotPlain from the loop
  // is still allowed, because nothing has been called and the arguments are untouched on the
  // stack.
  TLRF::detail::TLArgumentSlots<TLRF::TLInvokeValue, TLRF::TLAbstractInvokeContext::kMaxArguments> values;
  for (tl_uint32 i = 0; i < count; ++i) {
    const int index = first + static_cast<int>(i);
    TLRF::TLInvokeValue* value = new (&values[i]) TLRF::TLInvokeValue(TLRF::TLInvokeValue::HeaderOnly());
    switch (lua_type(L, index)) {
      case LUA_TNUMBER:
        TLRF::TLStoreNumberValue(*value, lua_tonumber(L, index));
        break;
      case LUA_TBOOLEAN:
        TLRF::TLStoreBoolValue(*value, lua_toboolean(L, index) != 0);
        break;
      case LUA_TNIL:
        // When the engine does not pass nil, PushArgument would leave this position unset. That
        // state has no plain value, so the call needs a context.
        if (!FindEngine(L)->GetPassNilArguments()) return kNotPlain;
        TLRF::TLStoreNilValue(*value);
        break;
      case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(L, index)) return kNotPlain;
        TLRF::TLStoreNilValue(*value);
        break;
      default:
        return kNotPlain;
    }
  }
  return invoker->InvokePlainValues(target, values.items, result) ? kPlainMade : kPlainDeclined;
}

// PushResult, with the common result of such calls, a number, pushed at once.
inline int PushPlainCallResult(lua_State* L, TLRF::TLInvokeResultValue& result) {
  // Booleans have the same kind but must reach the script as Lua booleans, so they go on to
  // PushResult.
  if (result.GetKind() == TLRF::kTLInvokeNumber &&
      result.GetTypeKey() != TLRF::TLGetTypeKey<bool, TLRF::TLTypeForm::kConst>()) {
    lua_pushnumber(L, result.GetNumber());
    return 1;
  }
  return PushResult(L, result);
}

// The general path: the arguments from stack position first on converted into a
// fresh context (made from contextArguments), which the record resolves. The
// context ends before anything is pushed (a push may raise); only the parts of the
// result its kind uses are taken out of it. Kept out of line, so the direct calls'
// frame stays small.
template <class Context, class... ContextArguments>
[[gnu::noinline]] bool ResolveThroughContext(lua_State* L, int first, TLRF::TLMethodRecord<Context>* record,
                                             TLRF::TLInvokeResultValue& result,
                                             const ContextArguments&... contextArguments) {
  // Read once before the loop, so that all arguments of the call are treated alike. Stack position
  // first becomes argument 0: for a method, position 2 is argument 0 and position 3 is argument 1.
  const bool passNil = FindEngine(L)->GetPassNilArguments();
  const int n = lua_gettop(L);
  Context context(contextArguments...);
  for (int i = first; i <= n; ++i) PushArgument(L, context, static_cast<tl_uint32>(i - first), i, passNil);
  const bool ok = record->Resolve(&context);
  // Has to happen before the return, since the context that holds the result ends with this
  // function.
  if (ok) result.TakeUsedFrom(context.GetResult());
  return ok;
}

// A call of a record on the arguments from stack position first on: plain values
// straight to its only invoker when they qualify, else through a context made from
// contextArguments. failed is the error text, with the record's name.
template <class Context, class... ContextArguments>
[[gnu::always_inline]] inline int CallRecord(lua_State* L, LuaRaise& raise, TLRF::TLMethodRecord<Context>* record,
                                             int first, const TLRF::TLObjectRef* target, const char* failed,
                                             const ContextArguments&... contextArguments) {
  // Stays empty until a call succeeds; both paths write to it, and it is pushed only after their
  // success.
  TLRF::TLInvokeResultValue result{TLRF::TLInvokeResultValue::HeaderOnly()};
  tl_float64 number;
  switch (CallWithPlainValues(L, record, first, target, result, &number)) {
    case kPlainGaveNumber:
      lua_pushnumber(L, number);
      return 1;
    case kPlainMade:
      // The arguments below the result are left for Lua to drop with the frame.
      return PushPlainCallResult(L, result);
    // A refusal by the only plain invoker is final. Going through a context would end at the same
    // invoker.
    case kPlainDeclined:
      raise.Format(false, failed, record->GetName());
      return 0;
    case kNotPlain:
      break;
  }
  if (!ResolveThroughContext<Context>(L, first, record, result, contextArguments...)) {
    raise.Format(false, failed, record->GetName());
    return 0;
  }
  // For a method this keeps self at index 1, so the object cannot be collected while the result,
  // which may point into it, is being pushed. For a function first is 1 and the stack is emptied.
  lua_settop(L, first - 1);
  return PushResult(L, result);
}

int MethodBody(lua_State* L, LuaRaise& raise) {
  TLRF::TLClassMethodRecord* record =
      static_cast<TLRF::TLClassMethodRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Self is argument 1, as the script's colon call passes it. The reference points into that
  // userdata, which stays on the stack for the whole call.
  const TLRF::TLObjectRef* self = ToObjectUserdata(L, 1);
  if (!self || !self->object) {
    raise.Format(false, kMethodFailed, record->GetName());
    return 0;
  }
  // The reference and the record at the end are the constructor arguments of the method context,
  // used only if the general path is taken.
  return CallRecord(L, raise, record, 2, self, kMethodFailed, *self, record);
}

int FunctionBody(lua_State* L, LuaRaise& raise) {
  TLRF::TLFunctionRecord* record = static_cast<TLRF::TLFunctionRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  return CallRecord(L, raise, record, 1, nullptr, kCallFailed, record);
}

// Stands behind the global that bears the class's name. The class comes from the closure's
// upvalue, so this one function serves all classes.
int ConstructorBody(lua_State* L, LuaRaise& raise) {
  TLRF::TLRuntimeClass* runtimeClass = static_cast<TLRF::TLRuntimeClass*>(lua_touserdata(L, lua_upvalueindex(1)));
  TLLU::TLLua* engine = FindEngine(L);
  TLKR::TLAllocator* heap = engine->GetHeap();
  const int n = lua_gettop(L);
  TLRF::TLObjectRef created;
  {
    // If the heap is exhausted, created stays empty and the script gets the same error as for a
    // constructor that does not match.
    TLRF::TLRuntimeConstructionContext* context = new (heap) TLRF::TLRuntimeConstructionContext(heap, false);
    if (context) {
      try {
        for (int i = 1; i <= n; ++i) {
          PushArgument(L, *context, static_cast<tl_uint32>(i - 1), i, engine->GetPassNilArguments());
        }
        runtimeClass->CreateInstance(created, context);
      } catch (...) {
        TLDeleteToHeap(context, heap);
        throw;
      }
      // Deleted before anything is pushed: a push can raise a Lua error, which need not run C++
      // cleanup on its way out.
      TLDeleteToHeap(context, heap);
    }
  }
  lua_settop(L, 0);
  if (created.IsEmpty()) {
    raise.Format(false, "Object instantiation for %s failed.", runtimeClass->GetName());
    return 0;
  }
  PushOwnedObject(L, created.runtimeClass, created.object);
  return 1;
}

// "__gc" of owned objects: never raises; a failure goes to the engine's error output.
int CollectorBody(lua_State* L, LuaRaise&) {
  TLRF::TLRuntimeClass* runtimeClass = static_cast<TLRF::TLRuntimeClass*>(lua_touserdata(L, lua_upvalueindex(1)));
  ObjectBox* box = ToObjectBox(L, 1);
  // Only an owned object of this class: a script that calls the collector itself on
  // a reference or on an object of another class destroys nothing.
  if (!box || !box->owned || !box->ref.object || box->ref.runtimeClass != runtimeClass) return 0;
  // The copy keeps the address for the destruction, because the box is cleared first. Clearing it
  // afterwards would leave it set if the destructor threw or came back here.
  TLRF::TLObjectRef target = box->ref;
  box->ref.object = nullptr;  // a second call finds nothing to destroy
  runtimeClass->DestroyInstance(target, nullptr);
  return 0;
}

int CollectorEntry(lua_State* L) {
  LuaRaise raise;
  // LuaEntry would raise the error into whatever script code happened to trigger the collection.
  // Here it is caught and reported, and the collection goes on.
  RunGuarded(L, &CollectorBody, raise);
  if (raise.raised) FindEngine(L)->ReportError(raise.text);
  return 0;
}

// These three lists and kArithmeticEntries share one index and must keep the same order: index 1
// is "operator-", "_tl2_sub", "__sub" and ArithmeticBody<1>.
const char* const kOperatorNames[] = {"operator+", "operator-", "operator*", "operator/"};
const char* const kHookNames[] = {"_tl2_add", "_tl2_sub", "_tl2_mul", "_tl2_div"};
const char* const kMetaNames[] = {"__add", "__sub", "__mul", "__div"};

// The left operand decides. An object there is asked for its operator method with the right
// operand as argument 0; anything else goes to the registered function of that name with both
// operands. For 2 * v the left is a number, so the function "operator*" gets 2 and v.
template <int Operator>
int ArithmeticBody(lua_State* L, LuaRaise& raise) {
  const char* name = kOperatorNames[Operator];
  TLLU::TLLua* engine = FindEngine(L);
  const bool passNil = engine->GetPassNilArguments();
  const TLRF::TLObjectRef* self = ToObjectUserdata(L, 1);
  TLRF::TLInvokeResultValue result{TLRF::TLInvokeResultValue::HeaderOnly()};
  bool ok = false;
  if (self && self->object) {
    TLRF::TLClassMethodRecord* record = self->runtimeClass ? self->runtimeClass->FindMethod(name) : nullptr;
    if (record) {
      // The context lives only in this block, so it is gone before the result is pushed; the
      // needed parts of its result are taken out first.
      TLRF::TLMethodInvokeContext context(*self, record);
      PushArgument(L, context, 0, 2, passNil);
      ok = record->Resolve(&context);
      if (ok) result.TakeUsedFrom(context.GetResult());
    }
  } else {
    TLRF::TLFunctionRecord* record = TLRF::TLRuntimeClass::FindFunction(name);
    if (record) {
      TLRF::TLFunctionInvokeContext context(record);
      PushArgument(L, context, 0, 1, passNil);
      PushArgument(L, context, 1, 2, passNil);
      ok = record->Resolve(&context);
      if (ok) result.TakeUsedFrom(context.GetResult());
    }
  }
  if (!ok) {
    raise.Format(false, kCallFailed, name);
    return 0;
  }
  lua_settop(L, 0);
  return PushResult(L, result);
}

const lua_CFunction kArithmeticEntries[] = {&LuaEntry<&ArithmeticBody<0>>, &LuaEntry<&ArithmeticBody<1>>,
                                            &LuaEntry<&ArithmeticBody<2>>, &LuaEntry<&ArithmeticBody<3>>};

// Fills the metatable on top with "__index" (the method table at methods) and the
// arithmetic fields.
void FillMetatable(lua_State* L, int methods) {
  lua_pushvalue(L, methods);
  lua_setfield(L, -2, "__index");
  for (int i = 0; i < 4; ++i) {
    // Takes whatever the global holds at this moment, so InstallArithmeticHooks has to run before
    // classes are registered. A global that is still nil leaves the field out, and the operator
    // then fails in scripts.
    lua_getglobal(L, kHookNames[i]);
    lua_setfield(L, -2, kMetaNames[i]);
  }
}

void RegisterOneClass(lua_State* L, TLRF::TLRuntimeClass* runtimeClass) {
  // Primitive and unnamed classes get no globals at all.
  if (runtimeClass->IsPrimitive() || !runtimeClass->GetName()) return;
  lua_newtable(L);
  const int methods = lua_gettop(L);
  for (TLRF::TLRuntimeClass* c = runtimeClass; c; c = c->GetBaseClass()) {
    for (const TLRF::TLNameEntry* e = c->GetMethodsBegin(); e != c->GetMethodsEnd(); ++e) {
      lua_pushstring(L, e->name);
      // The record travels as the closure's upvalue, where MethodBody reads it. Lua keeps only the
      // address, so the record must outlive the state's use of it.
      lua_pushlightuserdata(L, e->target);
      lua_pushcclosure(L, &LuaEntry<&MethodBody>, 1);
      lua_settable(L, methods);
    }
  }
  lua_pushfstring(L, "_TLvt_%s", runtimeClass->GetName());
  // The same table that both metatables use as "__index". A function that a script adds to
  // "_TLvt_" plus the class name is therefore found on owned objects and references alike.
  lua_pushvalue(L, methods);
  lua_settable(L, LUA_GLOBALSINDEX);

  // The metatable for objects the script owns, found by PushObject under the same key. Its
  // collector carries the class and destroys only objects of exactly that class.
  PushKeyText(L, runtimeClass->GetTypeKey());
  lua_newtable(L);
  lua_pushlightuserdata(L, runtimeClass);
  lua_pushcclosure(L, &CollectorEntry, 1);
  lua_setfield(L, -2, "__gc");
  FillMetatable(L, methods);
  lua_settable(L, LUA_GLOBALSINDEX);

  // The metatable for references: same methods and operators but no "__gc", so dropping a
  // reference leaves the object alone.
  PushKeyText(L, runtimeClass->GetConstTypeKey());
  lua_newtable(L);
  FillMetatable(L, methods);
  lua_settable(L, LUA_GLOBALSINDEX);

  lua_pushlightuserdata(L, runtimeClass);
  lua_pushcclosure(L, &LuaEntry<&ConstructorBody>, 1);
  lua_setglobal(L, runtimeClass->GetName());
  // Restores the stack to its height on entry, so that registering many classes in a row does not
  // fill it.
  lua_settop(L, methods - 1);
}

void RegisterOneFunction(lua_State* L, const TLRF::TLNameEntry& entry) {
  lua_pushlightuserdata(L, entry.target);
  lua_pushcclosure(L, &LuaEntry<&FunctionBody>, 1);
  lua_setglobal(L, entry.name);
}

// Does the registered name match the request (a name, or a prefix before "*")?
bool Matches(const TLRF::TLNameEntry& entry, const char* request, tl_size requestLength, bool prefix) {
  // For the request "Vec*" the compared length is 3: "Vector" matches, "Ve" is too short. Without
  // the star, "Vec" matches only a name of length 3.
  if (!entry.name) return false;
  if (prefix) return entry.length >= requestLength && std::strncmp(entry.name, request, requestLength) == 0;
  return entry.length == requestLength && std::strcmp(entry.name, request) == 0;
}

// lua_cpcall passes a single pointer, so input and answer share this struct. It lives in
// Register's frame, and matched stays readable even when the body ends in an error.
struct RegisterRequest {
  const char* name;
  bool classes;
  bool matched;
};

int RegisterBody(lua_State* L) {
  RegisterRequest* request = static_cast<RegisterRequest*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  const tl_size length = std::strlen(request->name);
  // The length test comes first, since an empty name has no last character to look at.
  const bool prefix = length > 0 && request->name[length - 1] == '*';
  const tl_size compared = prefix ? length - 1 : length;
  // For classes a lone "*" takes in the functions as well, while "Vec*" stays with classes. In a
  // request for functions "*" compares 0 characters and so matches each named function.
  const bool everything = request->classes && length == 1 && prefix;
  if (request->classes) {
    for (const TLRF::TLNameEntry* e = TLRF::TLRuntimeClass::GetClassesBegin(); e != TLRF::TLRuntimeClass::GetClassesEnd();
         ++e) {
      if (!Matches(*e, request->name, compared, prefix)) continue;
      RegisterOneClass(L, static_cast<TLRF::TLRuntimeClass*>(e->target));
      request->matched = true;
      if (!prefix) break;  // the first class of that name
    }
  }
  if (!request->classes || everything) {
    for (const TLRF::TLNameEntry* e = TLRF::TLRuntimeClass::GetFunctionsBegin();
         e != TLRF::TLRuntimeClass::GetFunctionsEnd(); ++e) {
      if (!Matches(*e, request->name, compared, prefix)) continue;
      // An exact name does not end this loop. Where several functions share a name, each
      // assignment replaces the one before, and the last entry is what scripts call.
      RegisterOneFunction(L, *e);
      request->matched = true;
    }
  }
  return 0;
}

bool Register(lua_State* L, const char* name, bool classes) {
  if (!name) return false;
  RegisterRequest request{name, classes, false};
  // Runs protected, so an error during registration, such as a lack of memory, comes back as a
  // status instead of leaving through native code. What was registered before the error stays, and
  // the answer counts it.
  if (lua_cpcall(L, &RegisterBody, &request) != 0) {
    FindEngine(L)->ReportError(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  return request.matched;
}

}  // namespace

void InstallArithmeticHooks(lua_State* L) {
  // Makes the globals that FillMetatable copies into each metatable, so this comes before any
  // registration of classes.
  for (int i = 0; i < 4; ++i) {
    lua_pushcfunction(L, kArithmeticEntries[i]);
    lua_setglobal(L, kHookNames[i]);
  }
}

bool RegisterClasses(lua_State* L, const char* name) { return Register(L, name, true); }
bool RegisterFunctions(lua_State* L, const char* name) { return Register(L, name, false); }

// ---- LuaObjectProxy ----

lua_State* LuaProxyBase::MainState() const { return thread_->GetEngine()->GetMainState(); }

LuaObjectProxy::LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread) : LuaProxyBase(heap, thread) {}

LuaObjectProxy::LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, tl_float64 number)
    : LuaProxyBase(heap, thread) {
  AssignNumber(number);
}

LuaObjectProxy::LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, const char* text)
    : LuaProxyBase(heap, thread) {
  AssignString(text);
}

LuaObjectProxy::LuaObjectProxy(TLKR::TLAllocator* heap, TLLU::TLLuaThread* thread, lua_State* L, int index)
    : LuaProxyBase(heap, thread) {
  AssignFromStack(L, index);
}

LuaObjectProxy::~LuaObjectProxy() { ReleaseValue(); }

// Returns the proxy to nil, and can be called repeatedly. The reference is given back through the
// main state, so a proxy that holds a table or an object must be gone before the engine closes
// that state. The old number stays in number_, but nobody reads it while the type is nil.
void LuaObjectProxy::ReleaseValue() {
  if (text_) {
    heap_->Free(text_);
    text_ = nullptr;
  }
  if (reference_ != LUA_NOREF) {
    luaL_unref(MainState(), LUA_REGISTRYINDEX, reference_);
    reference_ = LUA_NOREF;
  }
  valueType_ = TLSC::kTLScriptNil;
}

void LuaObjectProxy::AssignFromStack(lua_State* L, int index) {
  const int type = lua_type(L, index);
  // Checked before the release, so a panic leaves the proxy with its old value.
  if (type == LUA_TLIGHTUSERDATA || type == LUA_TNONE) {
    TLPanic(kProxyFile, 0, "TLLua LuaObjectProxy received unknown type from lua.");
  }
  ReleaseValue();
  switch (type) {
    case LUA_TBOOLEAN:
      // A boolean is kept as 1 or 0 and comes back to scripts as a number, so a script that tests
      // it must compare: 0 is true in Lua.
      number_ = lua_toboolean(L, index) ? 1.0 : 0.0;
      valueType_ = TLSC::kTLScriptNumber;
      break;
    case LUA_TNUMBER:
      number_ = lua_tonumber(L, index);
      valueType_ = TLSC::kTLScriptNumber;
      break;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      text_ = CopyText(heap_, text, length);
      valueType_ = TLSC::kTLScriptString;
      break;
    }
    case LUA_TTABLE:
    case LUA_TUSERDATA:
      lua_pushvalue(L, index);
      // The value may be on a coroutine's stack. References are made and released on the main
      // state; moving works because both threads belong to one Lua state and share its registry.
      if (L != MainState()) lua_xmove(L, MainState(), 1);
      reference_ = luaL_ref(MainState(), LUA_REGISTRYINDEX);
      valueType_ = type == LUA_TTABLE ? TLSC::kTLScriptTable : TLSC::kTLScriptObject;
      break;
    default:
      break;  // nil, functions and threads
  }
}

// Pushes exactly one value. Tables go as the very same table, so changes made by the receiver are
// seen through this proxy.
void LuaObjectProxy::PushValue(lua_State* L) const {
  switch (valueType_) {
    case TLSC::kTLScriptNumberIn:
    case TLSC::kTLScriptNumber: lua_pushnumber(L, number_); break;
    case TLSC::kTLScriptString: lua_pushstring(L, text_); break;
    case TLSC::kTLScriptTable: lua_rawgeti(L, LUA_REGISTRYINDEX, reference_); break;
    case TLSC::kTLScriptObject: {
      lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
      // An object the script owns goes as itself, so that whoever takes it keeps it
      // alive; any other object as a reference.
      const ObjectBox* box = ToObjectBox(L, -1);
      if (box && box->owned) break;
      const TLRF::TLObjectRef* ref = ToObjectUserdata(L, -1);
      // Copied before the pop, because ref points into the userdata being popped. An unknown
      // userdata gives an empty reference.
      const TLRF::TLObjectRef copy = ref ? *ref : TLRF::TLObjectRef();
      lua_pop(L, 1);
      PushObjectReference(L, copy.runtimeClass, copy.object);
      break;
    }
    default: lua_pushnil(L); break;
  }
}

void LuaObjectProxy::PushTable(lua_State* L) const {
  if (valueType_ != TLSC::kTLScriptTable) PanicNotTable(kProxyFile);
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
}

// Texts are copied, while tables and objects remain the same Lua value. The new proxy is null when
// the heap is exhausted.
TLSC::TLScriptObjectProxy* LuaObjectProxy::Clone() {
  LuaObjectProxy* copy = new (heap_) LuaObjectProxy(heap_, thread_);
  if (!copy) return nullptr;
  copy->valueType_ = valueType_;
  copy->number_ = number_;
  if (text_) {
    try {
      copy->text_ = CopyText(heap_, text_, std::strlen(text_));
    } catch (...) {
      TLSC::TLScriptObjectHolder drop(heap_, copy);
      throw;
    }
  }
  if (reference_ != LUA_NOREF) {
    lua_State* L = MainState();
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
    // A second reference to the same value, not the same number again: each proxy gives back its
    // own, and a shared one would be released twice.
    copy->reference_ = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return copy;
}

tl_int32 LuaObjectProxy::GetInteger() {
  switch (valueType_) {
    case TLSC::kTLScriptNumberIn:
    case TLSC::kTLScriptNumber: return NumberToInt32(number_);
    case TLSC::kTLScriptString: {
      // Reads leading decimal digits and stops at the first other character: "42abc" gives 42,
      // "abc" gives 0. The clamps matter where long is wider than 32 bits.
      const long value = std::strtol(text_, nullptr, 10);
      if (value > 2147483647L) return 2147483647;
      if (value < -2147483647L - 1) return static_cast<tl_int32>(-2147483647 - 1);
      return static_cast<tl_int32>(value);
    }
    default: return 0;
  }
}

tl_float64 LuaObjectProxy::GetNumber() {
  switch (valueType_) {
    case TLSC::kTLScriptNumberIn:
    case TLSC::kTLScriptNumber: return number_;
    // Understands fractions and exponents, unlike GetInteger: the text "1e3" is 1000 here and 1
    // there.
    case TLSC::kTLScriptString: return std::strtod(text_, nullptr);
    default: return 0.0;
  }
}

// Numbers are not turned into text. The pointer belongs to the proxy and ends with its next
// assignment or its destruction.
const char* LuaObjectProxy::GetString() { return valueType_ == TLSC::kTLScriptString ? text_ : nullptr; }

// Nil gives an empty reference, but a number, text or table is misuse and panics, so check the
// value type first. The result does not keep the object alive; this proxy does.
TLRF::TLObjectRef LuaObjectProxy::GetObject() {
  if (valueType_ == TLSC::kTLScriptNil) return TLRF::TLObjectRef();
  if (valueType_ != TLSC::kTLScriptObject) TLPanic(kProxyFile, 0, "Try to get type ID of non user data object");
  lua_State* L = MainState();
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
  const TLRF::TLObjectRef* ref = ToObjectUserdata(L, -1);
  const TLRF::TLObjectRef result = ref ? *ref : TLRF::TLObjectRef();
  lua_pop(L, 1);
  return result;
}

// Keeps a reference userdata in the registry; the object itself stays with its owner, and
// releasing the proxy does not destroy it.
void LuaObjectProxy::AssignObject(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  ReleaseValue();
  lua_State* L = MainState();
  PushObjectReference(L, runtimeClass, object);
  reference_ = luaL_ref(L, LUA_REGISTRYINDEX);
  valueType_ = TLSC::kTLScriptObject;
}

// From here on Lua owns the object. It is destroyed by the collector once neither this proxy nor a
// script holds the userdata, not at the moment the proxy is released.
void LuaObjectProxy::AssignOwnedObject(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  ReleaseValue();
  lua_State* L = MainState();
  PushOwnedObject(L, runtimeClass, object);
  reference_ = luaL_ref(L, LUA_REGISTRYINDEX);
  valueType_ = TLSC::kTLScriptObject;
}

void LuaObjectProxy::AssignValue(const TLSC::TLScriptObjectHolder& holder) {
  // Assigning a proxy to itself changes nothing, and leaving early avoids releasing the value that
  // is about to be read.
  if (holder.Get() == this) return;
  lua_State* L = MainState();
  const int top = lua_gettop(L);
  PushScriptValue(L, holder);
  // A table or an object stays the same Lua value; a number, a text or nil is copied.
  const LuaObjectProxy* same = dynamic_cast<const LuaObjectProxy*>(holder.Get());
  const LuaTableReferenceProxy* element = dynamic_cast<const LuaTableReferenceProxy*>(holder.Get());
  // PushScriptValue may have made a fresh reference userdata, which would not keep an owned object
  // alive. It is swapped for the source's own userdata, so both proxies hold the same one.
  if (same && same->valueType_ == TLSC::kTLScriptObject) {
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, same->reference_);
  } else if (element && element->GetValueType() == TLSC::kTLScriptObject) {
    // The element's own userdata: an owned object stays alive while this proxy holds it.
    lua_pop(L, 1);
    element->PushElement(L);
    // AssignFromStack panics on a light userdata, so the element is taken as nil instead.
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
  }
  try {
    // Can panic, for example when copying a text fails. The catch block brings the main state's
    // stack back to its old height before passing the exception on.
    AssignFromStack(L, -1);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
}

void LuaObjectProxy::AssignString(const char* text) {
  // Copied before the old value is released: text may be this proxy's own string, and a failed
  // copy leaves the old value in place. Null is taken as an empty text, not as nil.
  char* copy = CopyText(heap_, text ? text : "", text ? std::strlen(text) : 0);
  ReleaseValue();
  text_ = copy;
  valueType_ = TLSC::kTLScriptString;
}

void LuaObjectProxy::AssignNumber(tl_float64 value) {
  ReleaseValue();
  number_ = value;
  valueType_ = TLSC::kTLScriptNumber;
}

void LuaObjectProxy::AssignInteger(tl_int32 value) { AssignNumber(static_cast<tl_float64>(value)); }

TLSC::TLScriptObjectProxy* NewValueProxy(TLLU::TLLuaThread* thread, lua_State* L, int index) {
  TLKR::TLAllocator* heap = thread->GetEngine()->GetHeap();
  // Turns a position counted from the top into a fixed one, which stays right if more is pushed:
  // with 5 values, -1 becomes 5 - 1 + 1 = 5. Pseudo-indices such as LUA_GLOBALSINDEX do not
  // survive this sum, so push their value first, as GetGlobalTableProxy does.
  const int absolute = index < 0 ? lua_gettop(L) + index + 1 : index;
  return new (heap) LuaObjectProxy(heap, thread, L, absolute);
}

}  // namespace TLLP

namespace TLLU {

using TLLP::LuaObjectProxy;

// Like the other creators here, it binds the proxy to the main thread object and returns null when
// the heap is exhausted.
TLSC::TLScriptObjectProxy* TLLua::CreateObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  LuaObjectProxy* proxy = new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_);
  if (proxy) proxy->AssignObject(runtimeClass, object);
  return proxy;
}

TLSC::TLScriptObjectProxy* TLLua::CreateOwnedObjectProxy(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  // A null return, here or for lack of memory, means that the object was not taken over and still
  // belongs to the caller.
  if (!runtimeClass || !object) return nullptr;
  LuaObjectProxy* proxy = new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_);
  if (proxy) proxy->AssignOwnedObject(runtimeClass, object);
  return proxy;
}

TLSC::TLScriptObjectProxy* TLLua::CreateProxyCopy(const TLSC::TLScriptObjectHolder& holder) {
  LuaObjectProxy* proxy = new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_);
  if (proxy) {
    try {
      // Copying can panic after the proxy was made, so the catch block gives the new proxy to a
      // holder before passing the exception on.
      proxy->AssignValue(holder);
    } catch (...) {
      TLSC::TLScriptObjectHolder drop(GetHeap(), proxy);
      throw;
    }
  }
  return proxy;
}

TLSC::TLScriptObjectProxy* TLLua::CloneProxy(TLSC::TLScriptObjectProxy* proxy) {
  return proxy ? proxy->Clone() : nullptr;
}

TLSC::TLScriptObjectProxy* TLLua::CreateStringProxy(const char* text) {
  return new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_, text);
}

TLSC::TLScriptObjectProxy* TLLua::CreateNumberProxy(tl_float64 value) {
  return new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_, value);
}

TLSC::TLScriptObjectProxy* TLLua::CreateIntegerProxy(tl_int32 value) {
  return new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_, static_cast<tl_float64>(value));
}

TLSC::TLScriptObjectProxy* TLLua::CreateNilProxy() { return new (GetHeap()) LuaObjectProxy(GetHeap(), &mainThread_); }

TLSC::TLScriptObjectProxy* TLLua::CreateTableProxy() {
  lua_State* L = mainState_;
  lua_newtable(L);
  TLSC::TLScriptObjectProxy* proxy = nullptr;
  try {
    // The proxy takes its own registry reference to the table, so the stack's copy can be popped
    // afterwards. It is popped on the exception path too, or each failure would leave one value on
    // the main stack.
    proxy = TLLP::NewValueProxy(&mainThread_, L, -1);
  } catch (...) {
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return proxy;
}

TLSC::TLScriptObjectProxy* TLLua::GetGlobalTableProxy() {
  lua_State* L = mainState_;
  // Pushed first because NewValueProxy needs a real stack position. The proxy then refers to the
  // live table of globals, not to a copy of it.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  TLSC::TLScriptObjectProxy* proxy = nullptr;
  try {
    proxy = TLLP::NewValueProxy(&mainThread_, L, -1);
  } catch (...) {
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return proxy;
}

}  // namespace TLLU
