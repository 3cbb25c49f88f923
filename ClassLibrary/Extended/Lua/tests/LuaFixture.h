// A Lua engine on an engine heap of its own (a regular heap over a test buffer,
// registered with the heap manager so that releases by address find it), with its
// print and error outputs captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"

namespace luatest {

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

inline std::string& Printed() {
  static std::string text;
  return text;
}
inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}
inline void CapturePrint(const char* text) { Printed() += text; }
inline void CaptureError(const char* text) { Errors().push_back(text ? text : "(null)"); }

class LuaTest : public ::testing::Test {
 protected:
  static constexpr tl_uint32 kHeapBytes = 8u << 20;

  void SetUp() override {
    Printed().clear();
    Errors().clear();
    heap_ = std::make_unique<EngineHeap>(kHeapBytes, TLKR::TLHeapManager::AllocateHeapId());
    ASSERT_TRUE(heap_->ok);
    ASSERT_TRUE(TLKR::TLHeapManager::RegisterHeapArea(&heap_->allocator, heap_->Buffer(), kHeapBytes));
    baseline_ = heap_->allocator.CountBlocksInUse();
    lua_ = std::make_unique<TLLU::TLLua>(Heap(), TLLU::kTLLuaAllLibraries);
    lua_->SetPrintOutput(&CapturePrint);
    lua_->SetErrorOutput(&CaptureError);
  }

  void TearDown() override {
    lua_.reset();
    if (heap_) {
      EXPECT_EQ(baseline_, heap_->allocator.CountBlocksInUse()) << "the engine left blocks on its heap";
      TLKR::TLHeapManager::UnregisterHeapArea(&heap_->allocator);
    }
  }

  TLKR::TLAllocator* Heap() { return &heap_->allocator; }

  // Runs a chunk that must succeed.
  void Run(const char* text) { ASSERT_EQ(0, lua_->Execute(text, -1)) << (Errors().empty() ? "" : Errors().back()); }

  // A global as a number (through a proxy).
  double Number(const char* name) {
    TLSC::TLScriptObjectHolder holder;
    lua_->GetGlobal(holder, name);
    return holder ? holder->GetNumber() : -999;
  }
  std::string Text(const char* name) {
    TLSC::TLScriptObjectHolder holder;
    lua_->GetGlobal(holder, name);
    const char* text = holder ? holder->GetString() : nullptr;
    return text ? text : "(not a text)";
  }

  TLSC::TLScriptObjectHolder Own(TLSC::TLScriptObjectProxy* proxy) { return TLSC::TLScriptObjectHolder(Heap(), proxy); }
  TLSC::TLScriptIteratorHolder Own(TLSC::TLScriptTableIteratorProxy* it) {
    return TLSC::TLScriptIteratorHolder(Heap(), it);
  }

  std::unique_ptr<EngineHeap> heap_;
  std::unique_ptr<TLLU::TLLua> lua_;
  tl_uint32 baseline_ = 0;
};

}  // namespace luatest
