/*
 * Checks how the shared runtime's pools follow its kit and persistent heaps, and how it loads
 * files into heap memory. Both tests work on the one instance GetInstance returns, so the pool
 * test calls ReleasePools after each heap arrangement to keep state from carrying over.
 */
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "Platform/TestSupport/PlatformTestSupport.h"

using namespace soundtest;

TEST(SoundRuntime, PoolsFollowTheKitAndPersistentHeaps) {
  VCRuntime* runtime = VCRuntime::GetInstance();
  EXPECT_EQ(runtime, VCRuntime::GetInstance());
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  // The same heap for both: one small-object pool serves as pool 0 and pool 1.
  runtime->SetPersistentHeap(heap);
  runtime->SetKitHeap(heap);
  ASSERT_NE(nullptr, runtime->GetPool0());
  EXPECT_EQ(runtime->GetPool0(), runtime->GetPool1());
  ASSERT_NE(nullptr, runtime->GetFixedPool336());
  ASSERT_NE(nullptr, runtime->GetFixedPool624());
  void* block = runtime->GetFixedPool624()->Allocate();
  EXPECT_NE(nullptr, block);
  runtime->GetFixedPool624()->Free(block);
  void* small = runtime->GetPool0()->Allocate(40, 8);
  EXPECT_NE(nullptr, small);
  // Free is given the same size and alignment as the allocation.
  runtime->GetPool0()->Free(small, 40, 8);
  // Releasing the pools also unsets both heaps, which lets the next step start with a kit heap
  // alone.
  runtime->ReleasePools();
  EXPECT_EQ(nullptr, runtime->GetPool0());
  EXPECT_EQ(nullptr, runtime->GetPool1());
  EXPECT_EQ(nullptr, runtime->GetKitHeap());
  EXPECT_EQ(nullptr, runtime->GetPersistentHeap());
  // Only a kit heap: pool 1 takes pool 0.
  runtime->SetKitHeap(heap);
  EXPECT_EQ(runtime->GetPool0(), runtime->GetPool1());
  runtime->ReleasePools();
  // The general heap falls back to the engine's default heap while unset.
  EXPECT_EQ(nullptr, runtime->GetGeneralHeapSlot());
  EXPECT_EQ(heap, runtime->GetGeneralHeap());
  EXPECT_EQ(heap, runtime->GetDebugHeap());
}

TEST(SoundRuntime, LoadFileReadsWholeFilesOnly) {
  gwtest::ScratchFolder scratch("gw-sound-runtime");
  gwtest::WriteFile(scratch.Path("bank.bin"), std::string("0123456789", 10));
  gwtest::WriteFile(scratch.Path("empty.bin"), "");
  VCRuntime* runtime = VCRuntime::GetInstance();
  void* data = nullptr;
  tl_uint32 size = 0;
  ASSERT_TRUE(runtime->LoadFile(scratch.Z("bank.bin").c_str(), &data, &size));
  EXPECT_EQ(10u, size);
  EXPECT_EQ(0, std::memcmp(data, "0123456789", 10));
  // The loaded block belongs to the caller, who frees it.
  TLDeallocate(data);
  std::string narrow;
  // Narrowing one unit at a time keeps the path intact only if it is plain ASCII.
  for (char16_t c : scratch.Z("bank.bin")) narrow.push_back(static_cast<char>(c));
  ASSERT_TRUE(runtime->LoadFile(narrow.c_str(), &data, &size, TLGetDefaultHeap()));
  EXPECT_EQ(10u, size);
  TLDeallocate(data);
  // Cleared so that the final check can show that none of the refused loads, the empty file
  // included, stored a pointer.
  data = nullptr;
  EXPECT_FALSE(runtime->LoadFile(scratch.Z("empty.bin").c_str(), &data, &size));
  EXPECT_FALSE(runtime->LoadFile(scratch.Z("missing.bin").c_str(), &data, &size));
  EXPECT_FALSE(runtime->LoadFile(static_cast<const tl_wchar*>(nullptr), &data, &size));
  EXPECT_FALSE(runtime->LoadFile(scratch.Z("bank.bin").c_str(), nullptr, &size));
  EXPECT_EQ(nullptr, data);
}
