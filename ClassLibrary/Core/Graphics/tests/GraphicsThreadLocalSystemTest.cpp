/*
 * Checks how a thread's graphics record moves between uninitialised and initialised, which modes
 * Initialize accepts, refuses or panics on, and that the record belongs to one thread, using new
 * threads so that each starts with an untouched record.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ClassLibrary/Core/Graphics/TLGraphicsThreadLocalSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

namespace G = TLGraphicsThreadLocalSystem;

TEST(GraphicsThreadLocalSystem, InitialisationByModeAndAllocator) {
  std::thread([] {
    G::GraphicsThreadState* state = G::GetThreadState();
    EXPECT_EQ(state, G::Get());
    EXPECT_EQ(0, state->initialized);
    EXPECT_EQ(0u, state->mode);

    ASSERT_EQ(nullptr, TLGlobalAllocatorSlots::GetAllocator());
    // Only the second argument differs from what mode 0 gets at the end: with true, no global
    // allocator is needed.
    EXPECT_FALSE(G::Initialize(1, false));  // no default graphics allocator
    EXPECT_EQ(0, state->initialized);
    EXPECT_FALSE(G::Initialize(2, true));
    EXPECT_FALSE(G::Initialize(3, true));
    EXPECT_EQ("", gwtest::PanicText([] { G::Initialize(4, true); }));
    EXPECT_EQ(0, state->initialized);

    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    EXPECT_TRUE(G::Initialize(1, false));
    // The allocator slot is global, so it is emptied as soon as Initialize has used it.
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    EXPECT_EQ(1, state->initialized);
    EXPECT_EQ(1u, state->mode);
    EXPECT_EQ("TLGraphicsThreadLocalSystem is already initialized.",
              gwtest::PanicText([] { G::Initialize(0, true); }));

    EXPECT_EQ(state, G::Finalize());
    EXPECT_EQ(0, state->initialized);
    EXPECT_EQ(0u, state->mode);
    EXPECT_TRUE(G::Initialize(0, true));
    EXPECT_EQ(1, state->initialized);
  }).join();
  // Another thread has its own record.
  std::thread([] { EXPECT_EQ(0, G::GetThreadState()->initialized); }).join();
}

}  // namespace
