// The script interface's own behaviour, and call results, through an engine that
// keeps every default.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Script/TLScriptEngine.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using gwtest::PanicText;

// Shared by the tests in this file and only ever raised by CountedValue, so a test that reads it
// must set it to 0 first.
int destroyedValues = 0;

// A value that only counts its destruction.
struct CountedValue : TLSC::TLScriptObjectProxy {
  explicit CountedValue(tl_int32 v) : value(v) {}
  // Owners reach this through the virtual destructor of TLScriptObjectProxy, so the counter shows
  // when ownership really ended. Releasing the memory without running the destructor would leave
  // it unchanged.
  ~CountedValue() override { ++destroyedValues; }
  bool IsSpecial() const override { return false; }
  TLSC::TLScriptObjectProxy* Clone() override { return nullptr; }
  tl_int32 GetInteger() override { return value; }
  tl_float64 GetNumber() override { return value; }
  const char* GetString() override { return nullptr; }
  TLRF::TLObjectRef GetObject() override { return TLRF::TLObjectRef(); }
  void AssignObject(TLRF::TLRuntimeClass*, void*) override {}
  void AssignValue(const TLSC::TLScriptObjectHolder&) override {}
  void AssignString(const char*) override {}
  void AssignNumber(tl_float64) override {}
  void AssignInteger(tl_int32) override {}
  TLSC::TLScriptTableIteratorProxy* Begin() override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* End() override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* Find(const TLSC::TLScriptObjectHolder&) override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* Find(TLRF::TLRuntimeClass*, void*) override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* Find(const char*) override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* Find(tl_float64) override { return nullptr; }
  TLSC::TLScriptTableIteratorProxy* Find(tl_int32) override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetElement(const TLSC::TLScriptObjectHolder&) override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetElement(TLRF::TLRuntimeClass*, void*) override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetElement(const char*) override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetElement(tl_float64) override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetElement(tl_int32) override { return nullptr; }
  void RemoveElement(const TLSC::TLScriptTableIteratorProxy&) override {}
  void RemoveElement(const TLSC::TLScriptObjectHolder&) override {}
  void RemoveElement(TLRF::TLRuntimeClass*, void*) override {}
  void RemoveElement(const char*) override {}
  void RemoveElement(tl_float64) override {}
  void RemoveElement(tl_int32) override {}
  tl_int32 value;
};

// An engine with one working factory, CreateIntegerProxy, and two execute methods that record
// their input in last. Methods it does not override, such as GetErrorString, Compile and
// ExecuteBuffer, run the base class code, and that code is what the first test examines.
struct Plain : TLSC::TLScriptEngine {
  Plain() : TLScriptEngine(TLGetDefaultHeap(), "plain") {}
  TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  TLSC::TLScriptObjectProxy* CreateObjectProxy(TLRF::TLRuntimeClass*, void*) override { return nullptr; }
  TLSC::TLScriptObjectProxy* CreateProxyCopy(const TLSC::TLScriptObjectHolder&) override { return nullptr; }
  TLSC::TLScriptObjectProxy* CloneProxy(TLSC::TLScriptObjectProxy*) override { return nullptr; }
  TLSC::TLScriptObjectProxy* CreateStringProxy(const char*) override { return nullptr; }
  TLSC::TLScriptObjectProxy* CreateNumberProxy(tl_float64) override { return nullptr; }
  TLSC::TLScriptObjectProxy* CreateIntegerProxy(tl_int32 value) override {
    // Placed on the engine's heap because the owner of a proxy returns its memory there (see
    // TLOwnedPointer::Reset). A block from the global new would be handed to the wrong allocator.
    return new (GetHeap()) CountedValue(value);
  }
  TLSC::TLScriptObjectProxy* CreateNilProxy() override { return nullptr; }
  TLSC::TLScriptObjectProxy* GetGlobalTableProxy() override { return nullptr; }
  const char* GetVersion() const override { return "0"; }
  bool IsRunning() const override { return false; }
  tl_int32 ExecuteString(const char* name, const char* text, tl_int32 length) override {
    // Takes exactly length bytes, so the text needs no terminator: name "n" with "ab" and 2 leaves
    // "n:ab". The name must not be null, as std::string cannot be built from a null pointer.
    last = std::string(name) + ":" + std::string(text, length);
    return 0;
  }
  tl_int32 Execute(const char* text, tl_int32 length) override {
    // The fixed prefix tells this nameless route apart from ExecuteString when a test looks at
    // last.
    last = "(no name):" + std::string(text, length);
    return 0;
  }
  void Call(TLSC::TLScriptCallResult&, const char*, const TLSC::TLScriptArgumentList&) override {}
  std::string last;
};

}  // namespace

// Pins down what an engine gets without overriding anything: error texts, panics for globals, and
// a compile step that keeps the source text as its output.
TEST(ScriptEngine, InterfaceDefaults) {
  Plain plain;
  EXPECT_STREQ("No errors", plain.GetErrorString(0));
  EXPECT_STREQ("Runtime error", plain.GetErrorString(-1));
  EXPECT_STREQ("Unknown error", plain.GetErrorString(5));
  // Code 6 has no text although its neighbours 5 and 7 do, so callers must be ready for a null
  // pointer.
  EXPECT_EQ(nullptr, plain.GetErrorString(6));
  EXPECT_STREQ("Unknown error", plain.GetErrorString(7));
  EXPECT_EQ(nullptr, plain.CreateTableProxy());
  TLSC::TLScriptObjectHolder holder;
  // Reading and writing a global both panic with the same message. The holder stays empty
  // throughout, so it has nothing to destroy at the end.
  EXPECT_EQ("Script not support global value", PanicText([&] { plain.GetGlobal(holder, "x"); }));
  EXPECT_EQ("Script not support global value", PanicText([&] { plain.SetGlobal("x", holder); }));
  TLUT::TLVector<char> buffer;
  EXPECT_EQ(0, plain.Compile(buffer, "abc"));
  // The three characters of "abc" are stored without a terminating zero, which is why the run
  // calls below pass an end pointer.
  ASSERT_EQ(3u, buffer.size());
  // The end pointer lies one past the last byte. The default hands the range to Execute without a
  // name, hence the "(no name)" prefix expected next.
  plain.ExecuteCompiled(buffer.data(), buffer.data() + buffer.size());
  EXPECT_EQ("(no name):abc", plain.last);
  // Ending after two of the three bytes shows that the length comes from the pointers, and that
  // the name reaches ExecuteString.
  plain.ExecuteBuffer("n", buffer.data(), buffer.data() + 2);
  EXPECT_EQ("n:ab", plain.last);
}

// Follows proxies from creation to destruction to show that a call result owns what is added to
// it, both when it is bound again and when it goes out of scope.
TEST(ScriptEngine, CallResultsOwnTheirValues) {
  Plain plain;
  destroyedValues = 0;
  {
    TLSC::TLScriptCallResult result;
    result.Bind(&plain);
    EXPECT_EQ(0u, result.GetCount());
    // An index past the end gives null, even on an empty result.
    EXPECT_EQ(nullptr, result.GetValue(0));
    // A null value is not stored: after the five values below the count is 5, not 6.
    result.AddValue(nullptr);
    for (int i = 0; i < 5; ++i) result.AddValue(plain.CreateIntegerProxy(i));
    ASSERT_EQ(5u, result.GetCount());
    // The loop added 0 to 4 in order, so index 3 holds the value 3.
    EXPECT_EQ(3, result.GetValue(3)->GetInteger());
    result.SetCode(1);
    result.Bind(&plain);  // a fresh result: code 0, no values
    EXPECT_EQ(0, result.GetCode());
    EXPECT_EQ(0u, result.GetCount());
    // Binding again destroyed the five stored values at once, without waiting for the result's own
    // destructor.
    EXPECT_EQ(5, destroyedValues);
    result.AddValue(plain.CreateIntegerProxy(9));
  }
  // Five values went with the second Bind and the one holding 9 with the end of the inner scope.
  // The check stands outside that scope because the destructor must have run first.
  EXPECT_EQ(6, destroyedValues);
}
