/*
 * Checks that a functor lookup returns raw memory, aligned for the kind, which the caller fills
 * with placement new, and that DeletePointee destroys the handler and clears the caller's pointer.
 * The handler used here counts its destructions in an int that the test supplies, so a missed or
 * repeated destruction shows as a wrong total. The second test runs the same cycle on several
 * threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGFunctorRegistry.h"

namespace hg_functor_registry_test {

using namespace TLHG;

// The destructor has to be virtual because DeletePointee is handed a Handler pointer, not the
// concrete type.
struct Handler {
  virtual ~Handler() {}
  virtual int Call(int a) = 0;
};

// Over-aligned, with a destructor that reports.
struct alignas(64) Doubler : Handler {
  explicit Doubler(int* deaths) : deaths_(deaths) {}
  ~Doubler() override { ++*deaths_; }
  int Call(int a) override { return 2 * a; }
  int* deaths_;
  // With 8-byte pointers the members take 8 + 8 + 100 = 116 bytes, which the alignment rounds up
  // to 128. Writing the last element therefore reaches well past the first 64 bytes.
  char payload[100] = {};
};

TEST(HGFunctorRegistry, ALookupGivesMemoryForOneHandlerOfTheKindEachTime) {
  const HGFunctorKind& kind = HGFunctorKindOf<Doubler>();
  EXPECT_EQ(sizeof(Doubler), kind.size);
  EXPECT_EQ(64u, kind.alignment);
  int deaths = 0;
  void* a = LookupFunctorHandler(kind);
  void* b = LookupFunctorHandler(kind);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_NE(a, b);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(a) % 64);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(b) % 64);
  Handler* first = ::new (a) Doubler(&deaths);
  Handler* second = ::new (b) Doubler(&deaths);
  static_cast<Doubler*>(second)->payload[99] = 7;  // the whole object fits
  EXPECT_EQ(42, first->Call(21));
  // Deleting through the base runs the handler's own destructor; the sanitizer's leak
  // check sees memory that does not go back.
  DeletePointee(&first);
  EXPECT_EQ(nullptr, first);
  EXPECT_EQ(1, deaths);
  DeletePointee(&second);
  EXPECT_EQ(2, deaths);
  Handler* none = nullptr;
  DeletePointee(&none);  // an empty slot does nothing
  EXPECT_EQ(2, deaths);
}

TEST(HGFunctorRegistry, LookupsFromSeveralThreadsGetTheirOwnMemory) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> deaths{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread counts in its own plain int and adds it to the atomic total once, after its
      // last delete.
      int mine = 0;
      for (int i = 0; i < kRounds; ++i) {
        Handler* h = ::new (LookupFunctorHandler(HGFunctorKindOf<Doubler>())) Doubler(&mine);
        static_cast<Doubler*>(h)->payload[0] = static_cast<char>(t);
        // Gives the other threads a chance to write between the store and the check, so memory
        // handed out twice would show a foreign thread number.
        std::this_thread::yield();
        if (static_cast<Doubler*>(h)->payload[0] != t || h->Call(i) != 2 * i) ++wrong;
        DeletePointee(&h);
      }
      deaths += mine;
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(0, wrong.load());
  // 4 threads times 200 rounds makes 800 destructions.
  EXPECT_EQ(kThreads * kRounds, deaths.load());
}

}  // namespace hg_functor_registry_test
