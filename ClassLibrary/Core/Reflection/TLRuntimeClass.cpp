/*
 * Keeps the process-wide tables of runtime classes, type keys and free functions, plus each
 * class's own method list and constructor record. Registration runs from static initialisers, so
 * the tables come into being on first request; the functions here take no lock of their own, so
 * callers must keep registration apart from lookups on other threads. Name tables are ordered by
 * name length alone and the key table by signed key value, and the searches depend on exactly
 * those orders. Methods are looked up from the class towards its bases, and the same lookup
 * decides whether a new overload joins an existing record.
 */
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRF {

namespace {

const char kRuntimeClassSource[] = "ClassLibrary/Core/Reflection/Source/TLRuntimeClass";

// Does not return, so callers go on without a branch for the failed case. The message is passed as
// an argument of "%s", so a percent sign in it is not read as a format.
[[noreturn]] void Fail(tl_int32 line, const char* message) { TLPanic(kRuntimeClassSource, line, "%s", message); }

using detail::SystemHeapArray;

typedef SystemHeapArray<TLNameEntry> NameTable;

struct TypeKeyEntry {
  TLTypeKey key;
  TLRuntimeClass* runtimeClass;
};
typedef SystemHeapArray<TypeKeyEntry> TypeKeyTable;

// The three tables are built in place on first use and never destroyed, so that
// lookups made while other static objects are torn down still work.
template <class Table, int Which>
Table& StaticTable() {
  // The byte array has no destructor to run at exit, and the pointer below is initialised by the
  // first call. A registration from another source file therefore finds a ready table whatever the
  // order of static initialisation.
  alignas(Table) static unsigned char storage[sizeof(Table)];
  static Table* table = new (storage) Table();
  return *table;
}

// The number keeps the tables apart: the class and function tables have the same type, so with
// equal numbers they would be one table.
NameTable& ClassTable() { return StaticTable<NameTable, 0>(); }
TypeKeyTable& KeyTable() { return StaticTable<TypeKeyTable, 1>(); }
NameTable& FunctionTable() { return StaticTable<NameTable, 2>(); }

tl_uint32 NarrowLength(const char* name) { return name ? static_cast<tl_uint32>(std::strlen(name)) : 0; }

// Counts UTF-16 units, not characters. Searches by wide name compare this count with the narrow
// length stored in the entry, so they rely on both being equal, as they are for ASCII names.
tl_uint32 WideLength(const tl_wchar* name) {
  tl_uint32 n = 0;
  if (name) {
    while (name[n] != 0) ++n;
  }
  return n;
}

// The entry keeps the name pointers, not copies, so both names must live as long as the table; the
// registration macros pass literals. The length is measured here once, so the names must be final
// by now.
TLNameEntry MakeEntry(void* item, const char* name, const tl_wchar* wideName) {
  if (!item) Fail(__LINE__, "Programming Error. Given item is NULL.");
  TLNameEntry entry;
  entry.target = item;
  entry.name = name;
  entry.wideName = wideName;
  entry.length = NarrowLength(name);
  return entry;
}

bool ShorterThan(const TLNameEntry& entry, tl_uint32 length) { return entry.length < length; }
bool LongerThan(tl_uint32 length, const TLNameEntry& entry) { return length < entry.length; }

// After the last entry whose length is not greater: keeps registration order within a length.
void InsertByLength(NameTable& table, const TLNameEntry& entry) {
  // With lengths 3, 5, 5, 8 a new entry of length 5 goes in before the 8, behind the older fives.
  // Inserting may move the whole array, which ends the validity of entry pointers handed out
  // earlier.
  table.insert(std::upper_bound(table.begin(), table.end(), entry.length, LongerThan), entry);
}

// Compares exactly length characters without looking for a terminator, so callers must first have
// checked that the entry has this length.
bool SameName(const TLNameEntry& entry, const char* name, tl_uint32 length) {
  return length == 0 || (entry.name && std::memcmp(entry.name, name, length) == 0);
}

bool SameName(const TLNameEntry& entry, const tl_wchar* name, tl_uint32 length) {
  return length == 0 || (entry.wideName && std::memcmp(entry.wideName, name, length * sizeof(tl_wchar)) == 0);
}

// Binary search on the length, then a short run of comparisons.
template <class Char>
const TLNameEntry* FindInTable(const NameTable& table, const Char* name, tl_uint32 length) {
  // Lands on the first entry of the wanted length: with lengths 3, 5, 5, 8 and a wanted 5 that is
  // index 1, and the loop tries indexes 1 and 2. Of two entries with the same name the one
  // registered first is found.
  auto it = std::lower_bound(table.begin(), table.end(), length, ShorterThan);
  for (; it != table.end() && it->length == length; ++it) {
    if (SameName(*it, name, length)) return &*it;
  }
  return nullptr;
}

// A method list is short: scan from the front, skipping shorter names and stopping
// at the first longer one.
template <class Char>
void* FindInList(const NameTable& list, const Char* name, tl_uint32 length) {
  for (const TLNameEntry& entry : list) {
    if (entry.length < length) continue;
    if (entry.length > length) break;
    if (SameName(entry, name, length)) return entry.target;
  }
  return nullptr;
}

template <class Record>
Record* NewRecord(TLRuntimeClass* owner, const char* name, const tl_wchar* wideName, const char* outOfMemory) {
  // The record is built in raw system heap memory, so it must go back through DeleteRecord, which
  // runs the destructor by hand and frees the block to the same heap; a plain delete would not
  // match.
  void* memory = detail::SystemHeapAllocate(sizeof(Record), alignof(Record));
  if (!memory) Fail(__LINE__, outOfMemory);
  return new (memory) Record(owner, name, wideName);
}

template <class Record>
void DeleteRecord(Record* record) {
  if (!record) return;
  record->~Record();
  detail::SystemHeapFree(record);
}

}  // namespace

// Created by AddMethod when the class gets its first record of its own. Until then methods_ is
// null, and the functions that read it test for that.
struct TLRuntimeClass::MethodList {
  NameTable entries;
};

namespace detail {
void PanicPrimitiveDestroy() { Fail(__LINE__, "Must be a programming error. Primitive Objects cannot be created from Reflection."); }
}  // namespace detail

TLRuntimeClass::TLRuntimeClass() {}

TLRuntimeClass::~TLRuntimeClass() {
  if (methods_) {
    // The entries hold untyped pointers, so the list would not destroy the records itself; they
    // must go before it. A record sits only in the list of the class that created it, so overloads
    // added to a base's record are not released here.
    for (TLNameEntry& entry : methods_->entries) DeleteRecord(static_cast<TLClassMethodRecord*>(entry.target));
    methods_->~MethodList();
    detail::SystemHeapFree(methods_);
    methods_ = nullptr;
  }
  DeleteRecord(constructor_);
  constructor_ = nullptr;
}

void TLRuntimeClass::Register(TLRuntimeClass* runtimeClass) {
  if (!runtimeClass) Fail(__LINE__, "Programming Error. Given runtime class is NULL.");
  // Takes the names as they are now, so SetNames must have run before.
  const TLNameEntry entry = MakeEntry(runtimeClass, runtimeClass->GetName(), runtimeClass->GetWideName());

  NameTable& classes = ClassTable();
  if (classes.empty()) classes.reserve(512);
  InsertByLength(classes, entry);

  TypeKeyTable& keys = KeyTable();
  if (keys.empty()) keys.reserve(512);
  // One class is found under four keys, one for each type form, so the 512 reserved places hold
  // 128 classes before the array grows.
  keys.push_back({runtimeClass->GetTypeKey(), runtimeClass});
  keys.push_back({runtimeClass->GetConstTypeKey(), runtimeClass});
  keys.push_back({runtimeClass->GetPointerTypeKey(), runtimeClass});
  keys.push_back({runtimeClass->GetConstPointerTypeKey(), runtimeClass});
  // Sorted again at each registration, so FindByTypeKey can search at once. Keys compare as signed
  // numbers: 0x80000000 comes before 1. The search must use the same comparison, or it would miss
  // keys from the upper half.
  std::stable_sort(keys.begin(), keys.end(), [](const TypeKeyEntry& a, const TypeKeyEntry& b) {
    return static_cast<tl_int32>(a.key) < static_cast<tl_int32>(b.key);
  });
}

void TLRuntimeClass::SetBaseClass(TLRuntimeClass* base) {
  // Walks up from the new base before linking. If A already derives from B, giving B the base A
  // meets B on the second step and fails; a class given as its own base fails on the first.
  // Without this check the loops that climb base_ might never end. A null base passes and leaves
  // the class without one.
  for (const TLRuntimeClass* c = base; c; c = c->base_) {
    if (c == this) Fail(__LINE__, "継承関係が循環しています");
  }
  base_ = base;
}

// A class counts as derived from itself, since the walk starts at this.
bool TLRuntimeClass::IsDerivedFrom(const TLRuntimeClass* other) const {
  for (const TLRuntimeClass* c = this; c; c = c->base_) {
    if (c == other) return true;
  }
  return false;
}

TLClassMethodRecord* TLRuntimeClass::FindMethod(const char* name) const {
  if (!name) return nullptr;
  const tl_uint32 length = NarrowLength(name);
  // The nearest class wins: a record on a derived class hides a base's record of the same name
  // with all its overloads, because the search stops at the first hit.
  for (const TLRuntimeClass* c = this; c; c = c->base_) {
    if (!c->methods_) continue;
    if (void* found = FindInList(c->methods_->entries, name, length)) return static_cast<TLClassMethodRecord*>(found);
  }
  return nullptr;
}

TLClassMethodRecord* TLRuntimeClass::FindMethodByWideName(const tl_wchar* name) const {
  if (!name) return nullptr;
  const tl_uint32 length = WideLength(name);
  for (const TLRuntimeClass* c = this; c; c = c->base_) {
    if (!c->methods_) continue;
    if (void* found = FindInList(c->methods_->entries, name, length)) return static_cast<TLClassMethodRecord*>(found);
  }
  return nullptr;
}

const TLNameEntry* TLRuntimeClass::GetMethodsBegin() const {
  // Covers only the class's own records, not those of its bases. Without a list, begin and end are
  // both null, which reads as an empty range.
  return methods_ ? methods_->entries.data() : nullptr;
}

const TLNameEntry* TLRuntimeClass::GetMethodsEnd() const {
  return methods_ ? methods_->entries.data() + methods_->entries.size() : nullptr;
}

void TLRuntimeClass::AddMethod(TLMethodInvoker<TLMethodInvokeContext>* invoker, const char* name,
                               const tl_wchar* wideName) {
  // A name already known on the chain gathers the new overload, even when a base
  // class registered it.
  TLClassMethodRecord* record = FindMethod(name);
  // The outcome depends on the order of registration. If the base is already linked and has this
  // name, the overload joins the base's record and is also seen through the base; if the base is
  // linked later, this class gets its own record, which then hides the base's.
  if (!record) {
    // FindMethod answers null for a null name, so such a call ends up here.
    if (!name) Fail(__LINE__, "Logical error: Given method name is NULL.");
    if (!methods_) {
      void* memory = detail::SystemHeapAllocate(sizeof(MethodList), alignof(MethodList));
      if (!memory) Fail(__LINE__, "Out of memory: Failed to allocate memory for method");
      methods_ = new (memory) MethodList();
    }
    if (methods_->entries.empty()) methods_->entries.reserve(4);
    record = NewRecord<TLClassMethodRecord>(this, name, wideName,
                                            "Out of memory: Failed to allocate memory for method");
    InsertByLength(methods_->entries, MakeEntry(record, name, wideName));
  }
  record->AddInvoker(invoker);
}

void TLRuntimeClass::SetConstructor(TLMethodInvoker<TLRuntimeConstructionContext>* invoker, const char* name,
                                    const tl_wchar* wideName) {
  // Later calls add overloads to the first record; their names are not used.
  if (!constructor_) {
    constructor_ = NewRecord<TLConstructorRecord>(this, name, wideName,
                                                  "Out of memory: Failed to allocate memory for method");
  }
  constructor_->AddInvoker(invoker);
}

TLRuntimeClass* TLRuntimeClass::FindByName(const char* name, tl_uint32 length) {
  if (!name) return nullptr;
  // A length of 0 means the name is terminated and gets measured. With a length given, the name
  // may be a piece of a longer text: "TLWidget::Set" with 8 looks up "TLWidget".
  if (length == 0) length = NarrowLength(name);
  const TLNameEntry* entry = FindInTable(ClassTable(), name, length);
  return entry ? static_cast<TLRuntimeClass*>(entry->target) : nullptr;
}

TLRuntimeClass* TLRuntimeClass::FindByName(const tl_wchar* name, tl_uint32 length) {
  if (!name) return nullptr;
  if (length == 0) length = WideLength(name);
  const TLNameEntry* entry = FindInTable(ClassTable(), name, length);
  return entry ? static_cast<TLRuntimeClass*>(entry->target) : nullptr;
}

TLRuntimeClass* TLRuntimeClass::FindByTypeKey(TLTypeKey key) {
  const TypeKeyTable& keys = KeyTable();
  auto it = std::lower_bound(keys.begin(), keys.end(), static_cast<tl_int32>(key),
                             [](const TypeKeyEntry& e, tl_int32 k) { return static_cast<tl_int32>(e.key) < k; });
  // The search gives the first key not below the wanted one, which may be another: with keys 3 and
  // 7, asking for 5 stops at 7, and the equality test turns that into null.
  return (it != keys.end() && it->key == key) ? it->runtimeClass : nullptr;
}

const tl_wchar* TLRuntimeClass::FindNameByTypeKey(TLTypeKey key) {
  TLRuntimeClass* c = FindByTypeKey(key);
  return c ? c->GetWideName() : nullptr;
}

const char* TLRuntimeClass::FindNarrowNameByTypeKey(TLTypeKey key) {
  TLRuntimeClass* c = FindByTypeKey(key);
  return c ? c->GetName() : nullptr;
}

// The range holds until the next registration, which may move the array.
const TLNameEntry* TLRuntimeClass::GetClassesBegin() { return ClassTable().data(); }
const TLNameEntry* TLRuntimeClass::GetClassesEnd() { return ClassTable().data() + ClassTable().size(); }

void TLRuntimeClass::RegisterFunction(TLMethodInvoker<TLFunctionInvokeContext>* invoker, const char* name,
                                      const tl_wchar* wideName) {
  // Checked first, because FindFunction also answers null for a null name and a record without a
  // name would follow.
  if (!name) Fail(__LINE__, "Logical error: Given function name is NULL.");
  TLFunctionRecord* record = FindFunction(name);
  if (!record) {
    // A free function has no class, so the record of the function type stands in as owner.
    record = NewRecord<TLFunctionRecord>(TLGetPrimitiveRuntimeClass<TLFunctionType>(), name, wideName,
                                         "Out of memory: Failed to allocate memory for function.");
    NameTable& functions = FunctionTable();
    if (functions.empty()) functions.reserve(64);
    InsertByLength(functions, MakeEntry(record, name, wideName));
  }
  record->AddInvoker(invoker);
}

TLFunctionRecord* TLRuntimeClass::FindFunction(const char* name) {
  if (!name) return nullptr;
  const TLNameEntry* entry = FindInTable(FunctionTable(), name, NarrowLength(name));
  return entry ? static_cast<TLFunctionRecord*>(entry->target) : nullptr;
}

TLFunctionRecord* TLRuntimeClass::FindFunctionByWideName(const tl_wchar* name) {
  if (!name) return nullptr;
  const TLNameEntry* entry = FindInTable(FunctionTable(), name, WideLength(name));
  return entry ? static_cast<TLFunctionRecord*>(entry->target) : nullptr;
}

const TLNameEntry* TLRuntimeClass::GetFunctionsBegin() { return FunctionTable().data(); }
const TLNameEntry* TLRuntimeClass::GetFunctionsEnd() { return FunctionTable().data() + FunctionTable().size(); }

void TLRuntimeClass::CreateInstance(TLObjectRef& out, TLRuntimeConstructionContext* context) {
  // Cleared first, so a class without a constructor record gives an empty reference rather than
  // what out held before. Base classes are not asked for a constructor.
  out = TLObjectRef();
  if (constructor_) constructor_->Construct(out, context);
}

// The built-in records, registered here so that they come with the registry
// itself whatever a program links.
namespace {

template <class T>
struct PrimitiveRegistration {
  PrimitiveRegistration(const char* name, const tl_wchar* wideName) {
    // The second argument is 1 here, while TLClassRegistration uses 0 for ordinary classes. Names
    // are set before Register, which measures them.
    TLRuntimeClassImpl<T, 1>* record = TLRuntimeClassImpl<T, 1>::GetInstance();
    record->SetNames(name, wideName);
    TLRuntimeClass::Register(record);
  }
};

#define TL_RF_PRIMITIVE_AT(type, name, line) const PrimitiveRegistration<type> g_primitive##line(name, u##name)
#define TL_RF_PRIMITIVE_LINE(type, name, line) TL_RF_PRIMITIVE_AT(type, name, line)
#define TL_RF_PRIMITIVE(type, name) TL_RF_PRIMITIVE_LINE(type, name, __LINE__)

TL_RF_PRIMITIVE(void, "void");
TL_RF_PRIMITIVE(tl_int8, "tl_int8");
TL_RF_PRIMITIVE(tl_int16, "tl_int16");
TL_RF_PRIMITIVE(tl_int32, "tl_int32");
TL_RF_PRIMITIVE(tl_int64, "tl_int64");
TL_RF_PRIMITIVE(tl_uint8, "tl_uint8");
TL_RF_PRIMITIVE(tl_uint16, "tl_uint16");
TL_RF_PRIMITIVE(tl_uint32, "tl_uint32");
TL_RF_PRIMITIVE(tl_uint64, "tl_uint64");
TL_RF_PRIMITIVE(tl_char, "tl_char");
TL_RF_PRIMITIVE(tl_float32, "tl_float32");
TL_RF_PRIMITIVE(tl_float64, "tl_float64");
TL_RF_PRIMITIVE(bool, "bool");
TL_RF_PRIMITIVE(tl_wchar, "tl_wchar");
TL_RF_PRIMITIVE(TLFunctionType, "<function>");
// Single pointers need no record of their own, as they are the pointer form of the value type's
// record. A pointer to a pointer is outside those four forms and is registered as a type in
// itself.
TL_RF_PRIMITIVE(tl_int8**, "tl_int8 **");
TL_RF_PRIMITIVE(tl_int16**, "tl_int16 **");
TL_RF_PRIMITIVE(tl_int32**, "tl_int32 **");
TL_RF_PRIMITIVE(tl_int64**, "tl_int64 **");
TL_RF_PRIMITIVE(tl_uint8**, "tl_uint8 **");
TL_RF_PRIMITIVE(tl_uint16**, "tl_uint16 **");
TL_RF_PRIMITIVE(tl_uint32**, "tl_uint32 **");
TL_RF_PRIMITIVE(tl_uint64**, "tl_uint64 **");
TL_RF_PRIMITIVE(tl_char**, "tl_char **");
TL_RF_PRIMITIVE(tl_float32**, "tl_float32 **");
TL_RF_PRIMITIVE(tl_float64**, "tl_float64 **");
TL_RF_PRIMITIVE(void**, "void**");
TL_RF_PRIMITIVE(bool**, "bool **");
TL_RF_PRIMITIVE(tl_wchar**, "tl_wchar **");

#undef TL_RF_PRIMITIVE
#undef TL_RF_PRIMITIVE_LINE
#undef TL_RF_PRIMITIVE_AT

}  // namespace

}  // namespace TLRF
