/*
 * Exercises the runtime class registry: finding classes by narrow name, wide name or type key,
 * gathering methods into records, linking base classes, and creating and destroying objects
 * through a class record. Some fixture types are registered by macros at namespace scope, while
 * tests with local types call SetBaseClass and AddMethod directly. Records outlive the test that
 * touches them, so each test that changes one uses types of its own. Expected failures are
 * captured as text by PanicText, after which the test carries on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace TLRF;

namespace {

using gwtest::PanicText;
using gwtest::Wide;

// Two different classes registered under one name, in this order.
struct FirstOfName {};
struct SecondOfName {};
// The order of these two registrations matters: a lookup by the shared name must return the class
// registered first.
TL_REGISTER_RUNTIME_CLASS(FirstOfName, "RcSharedName");
TL_REGISTER_RUNTIME_CLASS(SecondOfName, "RcSharedName");

// A base that registers "Name" before a derived class declares it again.
struct RcBase {
  virtual ~RcBase() {}
  // The two overloads give results that cannot be confused: 41 gives 42 here, while "abc" gives 3
  // + 100 = 103 in the derived class.
  int Name(int v) { return v + 1; }
};
struct RcDerived : RcBase {
  int Name(const char* s) { return static_cast<int>(std::strlen(s)) + 100; }
};
TL_REGISTER_RUNTIME_CLASS(RcBase, "RcBase");
TL_REGISTER_RUNTIME_CLASS(RcDerived, "RcDerived");
// The base's "Name" and the base link both come before the derived "Name", so that the derived
// overload can join the base's record. If the derived method were registered before the base's, it
// would get a record of its own.
TL_RUNTIME_METHOD(RcBase, "Name", &RcBase::Name);
TL_RUNTIME_BASE_CLASS(RcDerived, RcBase);
TL_RUNTIME_METHOD(RcDerived, "Name", &RcDerived::Name);

// An object class that counts its destructions.
struct RcCounted {
  // Shared by all tests in the process, so a test that counts destructions sets it back to 0
  // first.
  static int destroyed;
  // Destroying a child also runs this destructor, so each object counts once whichever of the two
  // classes it has.
  virtual ~RcCounted() { ++destroyed; }
  // A non-zero start value lets a test see that the constructor really ran on the allocated
  // memory.
  int value = 7;
};
int RcCounted::destroyed = 0;
struct RcCountedChild : RcCounted {};
struct RcStranger {
  virtual ~RcStranger() {}
};
TL_REGISTER_RUNTIME_CLASS(RcCounted, "RcCounted");
TL_RUNTIME_CONSTRUCTOR(RcCounted, "RcCounted");
TL_REGISTER_RUNTIME_CLASS(RcCountedChild, "RcCountedChild");
TL_RUNTIME_BASE_CLASS(RcCountedChild, RcCounted);
TL_RUNTIME_CONSTRUCTOR(RcCountedChild, "RcCountedChild");
// No constructor is registered for this class, which a later test relies on to get an empty
// reference from CreateInstance.
TL_REGISTER_RUNTIME_CLASS(RcStranger, "RcStranger");

struct PrimitiveCase {
  const char* name;
  // Expected GetInstanceSize in bytes; void is expected to report 0.
  tl_uint32 size;
  TLRuntimeClass* record;
};

// Pairs each built-in record, fetched by C++ type, with the name and size it must report. Names
// are compared exactly, spaces included: "void**" has none, while "bool **" has one.
std::vector<PrimitiveCase> PrimitiveCases() {
  return {
      {"void", 0, TLGetPrimitiveRuntimeClass<void>()},
      {"tl_int8", 1, TLGetPrimitiveRuntimeClass<tl_int8>()},
      {"tl_int16", 2, TLGetPrimitiveRuntimeClass<tl_int16>()},
      {"tl_int32", 4, TLGetPrimitiveRuntimeClass<tl_int32>()},
      {"tl_int64", 8, TLGetPrimitiveRuntimeClass<tl_int64>()},
      {"tl_uint8", 1, TLGetPrimitiveRuntimeClass<tl_uint8>()},
      {"tl_uint16", 2, TLGetPrimitiveRuntimeClass<tl_uint16>()},
      {"tl_uint32", 4, TLGetPrimitiveRuntimeClass<tl_uint32>()},
      {"tl_uint64", 8, TLGetPrimitiveRuntimeClass<tl_uint64>()},
      {"tl_char", 1, TLGetPrimitiveRuntimeClass<tl_char>()},
      {"tl_float32", 4, TLGetPrimitiveRuntimeClass<tl_float32>()},
      {"tl_float64", 8, TLGetPrimitiveRuntimeClass<tl_float64>()},
      {"bool", 1, TLGetPrimitiveRuntimeClass<bool>()},
      {"tl_wchar", 2, TLGetPrimitiveRuntimeClass<tl_wchar>()},
      {"<function>", 1, TLGetPrimitiveRuntimeClass<TLFunctionType>()},
      {"tl_int8 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_int8**>()},
      {"tl_int16 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_int16**>()},
      {"tl_int32 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_int32**>()},
      {"tl_int64 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_int64**>()},
      {"tl_uint8 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_uint8**>()},
      {"tl_uint16 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_uint16**>()},
      {"tl_uint32 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_uint32**>()},
      {"tl_uint64 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_uint64**>()},
      {"tl_char **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_char**>()},
      {"tl_float32 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_float32**>()},
      {"tl_float64 **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_float64**>()},
      {"void**", sizeof(void*), TLGetPrimitiveRuntimeClass<void**>()},
      {"bool **", sizeof(void*), TLGetPrimitiveRuntimeClass<bool**>()},
      {"tl_wchar **", sizeof(void*), TLGetPrimitiveRuntimeClass<tl_wchar**>()},
  };
}

}  // namespace

TEST(RuntimeClassRegistry, BuiltInTypesAreFoundByNarrowAndWideName) {
  const std::vector<PrimitiveCase> cases = PrimitiveCases();
  // 15 plain entries plus 14 pointer entries; a row added to or dropped from the table must change
  // this number.
  ASSERT_EQ(29u, cases.size());
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A length of 0 makes the lookup measure the name itself, so this and the explicit strlen
    // below must agree.
    EXPECT_EQ(c.record, TLRuntimeClass::FindByName(c.name, 0));
    EXPECT_EQ(c.record, TLRuntimeClass::FindByName(c.name, static_cast<tl_uint32>(std::strlen(c.name))));
    EXPECT_EQ(c.record, TLRuntimeClass::FindByName(Wide(c.name).c_str(), 0));
    EXPECT_STREQ(c.name, c.record->GetName());
    EXPECT_EQ(Wide(c.name), std::u16string(c.record->GetWideName()));
    EXPECT_TRUE(c.record->IsPrimitive());
    EXPECT_EQ(c.size, c.record->GetInstanceSize());
    EXPECT_EQ(nullptr, c.record->GetBaseClass());
  }
  // A measured name finds only its own length: "tl_int32" is not "tl_int32 **".
  EXPECT_NE(TLRuntimeClass::FindByName("tl_int32"), TLRuntimeClass::FindByName("tl_int32 **"));
  // An explicit length takes a prefix of the text.
  EXPECT_EQ(TLGetPrimitiveRuntimeClass<tl_int32>(), TLRuntimeClass::FindByName("tl_int32 **", 8));
}

TEST(RuntimeClassRegistry, UnknownNullAndEmptyNamesFindNothing) {
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByName("tl_int33"));
  // The casts choose between the narrow and wide overloads; a bare nullptr would fit both.
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByName(static_cast<const char*>(nullptr)));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByName(static_cast<const tl_wchar*>(nullptr)));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByName(""));
  // Lookup is case-sensitive, so the upper-case spelling finds nothing.
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByName(u"TL_INT32"));
}

// Each record owns four keys: plain, const, pointer and const pointer. One set collects them over
// all records, so 29 records must yield 116 different keys, and each key must lead back to its own
// record and name.
TEST(RuntimeClassRegistry, TypeKeysAreUniqueAndFindTheirClass) {
  std::set<TLTypeKey> seen;
  for (const PrimitiveCase& c : PrimitiveCases()) {
    const TLTypeKey keys[4] = {c.record->GetTypeKey(), c.record->GetConstTypeKey(), c.record->GetPointerTypeKey(),
                               c.record->GetConstPointerTypeKey()};
    for (TLTypeKey key : keys) {
      EXPECT_NE(kTLNoTypeKey, key);
      EXPECT_NE(kTLWildcardTypeKey, key);
      // insert reports false in second when the key is already present, which catches a clash
      // within one record as well as between two.
      EXPECT_TRUE(seen.insert(key).second) << c.name;
      EXPECT_EQ(c.record, TLRuntimeClass::FindByTypeKey(key));
      EXPECT_STREQ(c.name, TLRuntimeClass::FindNarrowNameByTypeKey(key));
      EXPECT_EQ(Wide(c.name), std::u16string(TLRuntimeClass::FindNameByTypeKey(key)));
    }
  }
  // The scalar key is outside the per-class keys and leads to no class, just like the two reserved
  // keys below.
  EXPECT_FALSE(seen.count(TLScalarTypeKey()));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByTypeKey(TLScalarTypeKey()));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByTypeKey(kTLNoTypeKey));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindByTypeKey(kTLWildcardTypeKey));
  EXPECT_EQ(nullptr, TLRuntimeClass::FindNameByTypeKey(kTLNoTypeKey));
  // Adding const to a type that is already const must not produce another key. The extra
  // parentheses keep the macro from splitting its arguments at the template commas.
  EXPECT_EQ((TLGetTypeKey<int, TLTypeForm::kConst>()), (TLGetTypeKey<const int, TLTypeForm::kConst>()));
}

TEST(RuntimeClassRegistry, FirstOfTwoClassesWithOneNameWinsAndBothAreListed) {
  // Fetching by C++ type bypasses the name, so both records can be reached although the name gives
  // only one.
  TLRuntimeClass* first = TLGetRuntimeClassOf<FirstOfName>();
  TLRuntimeClass* second = TLGetRuntimeClassOf<SecondOfName>();
  EXPECT_EQ(first, TLRuntimeClass::FindByName("RcSharedName"));
  EXPECT_EQ(first, TLRuntimeClass::FindByName(u"RcSharedName"));
  // Each is still found by its own keys, and both are in the enumeration, in order.
  EXPECT_EQ(second, TLRuntimeClass::FindByTypeKey(second->GetConstTypeKey()));
  std::vector<TLRuntimeClass*> listed;
  for (const TLNameEntry* e = TLRuntimeClass::GetClassesBegin(); e != TLRuntimeClass::GetClassesEnd(); ++e) {
    if (e->name && std::strcmp(e->name, "RcSharedName") == 0) listed.push_back(static_cast<TLRuntimeClass*>(e->target));
  }
  // Comparing whole vectors checks the order and also that neither class is listed twice.
  EXPECT_EQ((std::vector<TLRuntimeClass*>{first, second}), listed);
}

TEST(RuntimeClassRegistry, ClassTableIsOrderedByNameLength) {
  tl_uint32 previous = 0;
  size_t count = 0;
  for (const TLNameEntry* e = TLRuntimeClass::GetClassesBegin(); e != TLRuntimeClass::GetClassesEnd(); ++e) {
    // Equal lengths are allowed, since classes such as the two sharing a name sit side by side.
    EXPECT_LE(previous, e->length);
    EXPECT_EQ(std::strlen(e->name), e->length);
    previous = e->length;
    ++count;
  }
  // A lower bound, because the table also holds the classes registered by macros in addition to
  // the built-in ones.
  EXPECT_GE(count, 29u);
}

namespace {
struct OrderProbe {
  void A() {}
  void Bb() {}
  void Ccc() {}
  void Dd() {}
  void E() {}
};
}  // namespace

TEST(RuntimeClassMethods, AreKeptByNameLengthThenRegistrationOrder) {
  // Static, because AddMethod is handed their addresses and the class record outlives this test.
  static TLConcreteMethodInvoker<OrderProbe, void, TLTypeList<>, false> a(&OrderProbe::A), bb(&OrderProbe::Bb),
      ccc(&OrderProbe::Ccc), dd(&OrderProbe::Dd), e(&OrderProbe::E), ccc2(&OrderProbe::Ccc);
  TLRuntimeClass* c = TLGetRuntimeClassOf<OrderProbe>();
  // The exact list checked below needs a record that starts empty, so nothing else may add methods
  // to OrderProbe.
  EXPECT_EQ(c->GetMethodsBegin(), c->GetMethodsEnd());
  // Added as Bb, A, Ccc, Dd, E, the methods must come out as A, E, Bb, Dd, Ccc: sorted by length,
  // with ties in the order they were added.
  c->AddMethod(&bb, "Bb", u"Bb");
  c->AddMethod(&a, "A", u"A");
  c->AddMethod(&ccc, "Ccc", u"Ccc");
  c->AddMethod(&dd, "Dd", u"Dd");
  c->AddMethod(&e, "E", u"E");
  c->AddMethod(&ccc2, "Ccc", u"Ccc");  // an overload joins the existing record

  std::vector<std::string> names;
  for (const TLNameEntry* it = c->GetMethodsBegin(); it != c->GetMethodsEnd(); ++it) {
    names.push_back(it->name);
    EXPECT_EQ(Wide(it->name), std::u16string(it->wideName));
    EXPECT_EQ(it->target, c->FindMethod(it->name));
  }
  EXPECT_EQ((std::vector<std::string>{"A", "E", "Bb", "Dd", "Ccc"}), names);

  TLClassMethodRecord* record = c->FindMethod("Ccc");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(2u, record->GetInvokerCount());
  EXPECT_EQ(c, record->GetOwner());
  EXPECT_STREQ("Ccc", record->GetName());
  EXPECT_EQ(record, c->FindMethodByWideName(u"Ccc"));
  // Near misses: "Cc" is a prefix of a real name, and "Cce" has the right length but a different
  // last letter.
  EXPECT_EQ(nullptr, c->FindMethod("Cc"));
  EXPECT_EQ(nullptr, c->FindMethod("Cce"));
  EXPECT_EQ(nullptr, c->FindMethod(nullptr));
  EXPECT_EQ(nullptr, c->FindMethodByWideName(nullptr));
}

TEST(RuntimeClassMethods, ADerivedOverloadOfABaseMethodJoinsTheBaseRecord) {
  TLRuntimeClass* base = TLRuntimeClass::FindByName("RcBase");
  TLRuntimeClass* derived = TLRuntimeClass::FindByName("RcDerived");
  ASSERT_NE(nullptr, base);
  ASSERT_NE(nullptr, derived);
  EXPECT_EQ(base, derived->GetBaseClass());

  TLClassMethodRecord* record = base->FindMethod("Name");
  ASSERT_NE(nullptr, record);
  // Looking up the method on either class gives the same record, which stays owned by the base
  // although one of its invokers belongs to the derived class.
  EXPECT_EQ(record, derived->FindMethod("Name"));
  EXPECT_EQ(base, record->GetOwner());
  EXPECT_EQ(2u, record->GetInvokerCount());
  EXPECT_EQ(derived->GetMethodsBegin(), derived->GetMethodsEnd());  // nothing of its own

  // Both overloads are reached through the one record.
  RcDerived object;
  TLObjectRef target{derived, &object};
  TLMethodInvokeContext byText(target, record);
  // The kind of argument decides the overload: text at index 0 selects the derived one, a number
  // the base one.
  byText.SetString(0, "abc");
  ASSERT_TRUE(record->Resolve(&byText));
  EXPECT_EQ(103, byText.GetResult().GetInteger());
  TLMethodInvokeContext byNumber(target, record);
  byNumber.SetNumber(0, 41);
  ASSERT_TRUE(record->Resolve(&byNumber));
  EXPECT_EQ(42, byNumber.GetResult().GetInteger());
}

TEST(RuntimeClassMethods, ADerivedMethodRegisteredFirstKeepsItsOwnRecord) {
  struct B {
    virtual ~B() {}
    void F() {}
  };
  struct D : B {};
  // D declares no F, so &D::F names the function inherited from B and is converted to a member
  // pointer of D.
  static TLConcreteMethodInvoker<D, void, TLTypeList<>, false> onDerived(&D::F);
  static TLConcreteMethodInvoker<B, void, TLTypeList<>, false> onBase(&B::F);
  TLRuntimeClass* b = TLGetRuntimeClassOf<B>();
  TLRuntimeClass* d = TLGetRuntimeClassOf<D>();
  d->SetBaseClass(b);
  // The base link is already set, but the base has no "F" yet, so there is no record to join.
  // Adding "F" to the base afterwards leaves the derived record as it is.
  d->AddMethod(&onDerived, "F", u"F");
  b->AddMethod(&onBase, "F", u"F");
  ASSERT_NE(nullptr, d->FindMethod("F"));
  EXPECT_NE(b->FindMethod("F"), d->FindMethod("F"));
  EXPECT_EQ(d, d->FindMethod("F")->GetOwner());
}

TEST(RuntimeClassHierarchy, SetBaseClassThatClosesACyclePanicsAndKeepsTheOldBase) {
  struct A {};
  struct B {};
  struct C {};
  TLRuntimeClass* a = TLGetRuntimeClassOf<A>();
  TLRuntimeClass* b = TLGetRuntimeClassOf<B>();
  TLRuntimeClass* c = TLGetRuntimeClassOf<C>();
  b->SetBaseClass(a);
  c->SetBaseClass(b);
  EXPECT_TRUE(c->IsDerivedFrom(a));
  EXPECT_FALSE(a->IsDerivedFrom(c));
  // The links are c to b to a, so giving a the base c would close the loop. The next line tries
  // the shortest loop, a class as its own base.
  EXPECT_EQ("継承関係が循環しています", PanicText([&] { a->SetBaseClass(c); }));
  EXPECT_EQ("継承関係が循環しています", PanicText([&] { a->SetBaseClass(a); }));
  // The refused calls must leave the base as it was, here null.
  EXPECT_EQ(nullptr, a->GetBaseClass());
  // Moving a class elsewhere in the tree is fine; so is clearing the base.
  c->SetBaseClass(a);
  EXPECT_EQ(a, c->GetBaseClass());
  c->SetBaseClass(nullptr);
  EXPECT_FALSE(c->IsDerivedFrom(a));
}

TEST(RuntimeClassHierarchy, KindTestFollowsTheRegisteredChain) {
  RcCountedChild child;
  TLRuntimeClass* childClass = TLGetRuntimeClassOf<RcCountedChild>();
  // The answer comes from the class record passed in and its registered base links.
  EXPECT_EQ(&child, TLRuntimeClassDynamicCast<RcCounted>(childClass, &child));
  EXPECT_EQ(&child, TLRuntimeClassDynamicCast<RcCountedChild>(childClass, &child));
  EXPECT_EQ(nullptr, TLRuntimeClassDynamicCast<RcStranger>(childClass, &child));
  EXPECT_EQ(nullptr, TLRuntimeClassDynamicCast<RcCounted>(childClass, nullptr));
  struct Unregistered {};
  // The record and the target are the same type here, yet the cast gives null because that type
  // was never registered.
  EXPECT_EQ(nullptr, TLRuntimeClassDynamicCast<Unregistered>(TLGetRuntimeClassOf<Unregistered>(), &child));
}

TEST(RuntimeClassInstances, AreCreatedAndDestroyedByClassName) {
  RcCounted::destroyed = 0;
  TLRuntimeClass* c = TLRuntimeClass::FindByName("RcCounted");
  ASSERT_NE(nullptr, c);
  EXPECT_FALSE(c->IsPrimitive());
  EXPECT_EQ(sizeof(RcCounted), c->GetInstanceSize());

  // Without a context: the default heap; destroyed back to the heap that owns it.
  TLObjectRef ref;
  c->CreateInstance(ref, nullptr);
  ASSERT_FALSE(ref.IsEmpty());
  EXPECT_EQ(c, ref.runtimeClass);
  EXPECT_EQ(7, static_cast<RcCounted*>(ref.object)->value);
  c->DestroyInstance(ref, nullptr);
  EXPECT_EQ(nullptr, ref.object);
  EXPECT_EQ(1, RcCounted::destroyed);

  // With a context: the context's heap, and back to the heap given.
  CountingHeap heap;
  TLRuntimeConstructionContext context(&heap, false);
  TLRuntimeClass* child = TLRuntimeClass::FindByName(u"RcCountedChild");
  ASSERT_NE(nullptr, child);
  child->CreateInstance(ref, &context);
  ASSERT_FALSE(ref.IsEmpty());
  EXPECT_EQ(child, ref.runtimeClass);
  EXPECT_EQ(1, heap.allocations);
  // Saved now because DestroyInstance clears ref.object, and the freed address is compared
  // afterwards.
  void* address = ref.object;
  c->DestroyInstance(ref, &heap);  // through the base's record: the chain contains it
  EXPECT_EQ(nullptr, ref.object);
  // The count carries on from the first half: one object destroyed there, one here.
  EXPECT_EQ(2, RcCounted::destroyed);
  EXPECT_EQ(1, heap.frees);
  EXPECT_EQ(address, heap.lastFreed);

  // A null object is left alone.
  TLObjectRef empty{c, nullptr};
  c->DestroyInstance(empty, &heap);
  EXPECT_EQ(1, heap.frees);
}

TEST(RuntimeClassInstances, DestroyWithAForeignChainClearsTheReferenceAndLeavesTheObjectAlive) {
  RcCounted::destroyed = 0;
  CountingHeap heap;
  // Built by hand in the counting heap, so a wrongful release would show in heap.frees.
  RcCounted* object = new (heap.Allocate(sizeof(RcCounted))) RcCounted();
  TLObjectRef ref{TLGetRuntimeClassOf<RcCounted>(), object};
  // The object's class must be the called record or derive from it. RcStranger is not in that
  // chain, so only the reference is cleared and the caller still owns the object; the separate
  // pointer keeps it reachable.
  TLGetRuntimeClassOf<RcStranger>()->DestroyInstance(ref, &heap);
  EXPECT_EQ(nullptr, ref.object);
  EXPECT_EQ(0, RcCounted::destroyed);
  EXPECT_EQ(0, heap.frees);
  // The base record does not destroy through a derived record either.
  TLObjectRef asBase{TLGetRuntimeClassOf<RcCounted>(), object};
  TLGetRuntimeClassOf<RcCountedChild>()->DestroyInstance(asBase, &heap);
  EXPECT_EQ(0, RcCounted::destroyed);
  EXPECT_EQ(7, object->value);
  // Both refused calls left the object alive, so it is destroyed and freed here by hand.
  object->~RcCounted();
  heap.Free(object);
}

TEST(RuntimeClassInstances, ClassesWithoutConstructorsGiveAnEmptyReference) {
  // The made-up address is never dereferenced; it shows that CreateInstance overwrites an old
  // reference even when it creates nothing.
  TLObjectRef ref{TLGetRuntimeClassOf<RcStranger>(), reinterpret_cast<void*>(1)};
  TLGetRuntimeClassOf<RcStranger>()->CreateInstance(ref, nullptr);
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_EQ(nullptr, ref.runtimeClass);
}

TEST(RuntimeClassFailures, ProgrammingErrorsPanicWithTheirTexts) {
  EXPECT_EQ("Programming Error. Given runtime class is NULL.", PanicText([] { TLRuntimeClass::Register(nullptr); }));
  EXPECT_EQ("Must be a programming error. Primitive Objects cannot be created from Reflection.", PanicText([] {
              int value = 0;
              TLObjectRef ref{TLGetPrimitiveRuntimeClass<int>(), &value};
              TLGetPrimitiveRuntimeClass<int>()->DestroyInstance(ref, nullptr);
            }));
  struct Probe {
    void F() {}
  };
  // Static storage lets the lambda below use the invoker without capturing it.
  static TLConcreteMethodInvoker<Probe, void, TLTypeList<>, false> f(&Probe::F);
  EXPECT_EQ("Logical error: Given method name is NULL.",
            PanicText([] { TLGetRuntimeClassOf<Probe>()->AddMethod(&f, nullptr, nullptr); }));
  // Here the names are valid and only the invoker is null, the reverse of the call above, so each
  // text is tied to one bad argument.
  EXPECT_EQ("Given MethodInvoker is NULL. Logical error.",
            PanicText([] { TLGetRuntimeClassOf<Probe>()->AddMethod(nullptr, "F", u"F"); }));
  EXPECT_EQ("Given MethodInvoker is NULL. Logical error.",
            PanicText([] { TLGetRuntimeClassOf<Probe>()->SetConstructor(nullptr, "Probe", u"Probe"); }));
  // All three arguments are null, and the missing name is the one reported.
  EXPECT_EQ("Logical error: Given function name is NULL.",
            PanicText([] { TLRuntimeClass::RegisterFunction(nullptr, nullptr, nullptr); }));
}
