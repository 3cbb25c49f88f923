/*
 * Runs short edit sequences on a growable vector, a fixed-capacity vector and an intrusive list,
 * and compares the resulting content with the expected text. Tracked is the element type of both
 * vectors: its static counter must be back at 0 once a test's inner block has closed, which is why
 * those vectors sit in blocks of their own. The tests share that counter, so an object left over
 * by one would upset the next.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Text/tests/TestAllocator.h"
#include "ClassLibrary/Core/Util/TLFixedVector.h"
#include "ClassLibrary/Core/Util/TLIntrusiveList.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace {

// Counts live objects, so that every construction is matched by a destruction.
struct Tracked {
  static int live;
  std::string text;
  // Not explicit, so that push_back("a") can build its element straight from a literal.
  Tracked(const char* t = "") : text(t) { ++live; }
  Tracked(const Tracked& o) : text(o.text) { ++live; }
  Tracked(Tracked&& o) : text(std::move(o.text)) { ++live; }
  // Assignment only replaces the text of an object that is already counted, so live stays as it
  // is.
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked& o) const { return text == o.text; }
};
int Tracked::live = 0;

typedef tessaline2::stdx::xvector<Tracked, TestAllocator<Tracked>> Vec;

std::string Join(const Vec& v) {
  std::string s;
  for (const Tracked& t : v) s += t.text;
  return s;
}

template <class T>
struct SmallAllocator : TestAllocator<T> {
  tl_size max_size() const { return 4; }
};

}  // namespace

TEST(EngineVector, BehavesLikeAStandardVector) {
  // Declared outside the block, so that it outlives the vector and its count can be read
  // afterwards.
  TestHeap heap;
  {
    Vec v{TestAllocator<Tracked>(&heap)};
    for (const char* s : {"a", "b", "c", "d", "e"}) v.push_back(s);
    v.push_back(v[0]);  // an element of the vector itself, while it grows
    v.push_back(v[0]);
    EXPECT_EQ("abcdeaa", Join(v));
    // The insert gives "axxbcdeaa"; erasing positions 4 and 5 then takes out c and d.
    v.insert(v.begin() + 1, 2, Tracked("x"));
    v.erase(v.begin() + 4, v.begin() + 6);
    EXPECT_EQ("axxbeaa", Join(v));
    // The source range is "beaa", and it has to be read as it was before the insertion shifts the
    // elements.
    v.insert(v.begin(), v.begin() + 3, v.end());  // a range of the vector itself
    EXPECT_EQ("beaaaxxbeaa", Join(v));
    v.erase(v.begin());
    v.resize(3);
    EXPECT_EQ("eaa", Join(v));

    Vec copy(v);
    copy.push_back("z");
    Vec moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ("eaaz", Join(moved));
    moved.swap(v);
    EXPECT_EQ("eaa", Join(moved));
    EXPECT_EQ("eaaz", Join(v));
    EXPECT_FALSE(v == moved);
    v.pop_back();
    EXPECT_TRUE(v == moved);
    // Here 3 + 3 elements: a temporary or moved-from element that was not destroyed would make the
    // count higher.
    EXPECT_EQ(static_cast<int>(v.size() + moved.size()), Tracked::live);
  }
  EXPECT_EQ(0, Tracked::live);
  EXPECT_EQ(0, heap.live);
}

TEST(EngineVector, ErrorsCarryTheEngineTexts) {
  Vec v;
  v.push_back("a");
  try {
    v.at(1);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("invalid xvector<T> subscript", e.what());
  }
  tessaline2::stdx::xvector<int, SmallAllocator<int>> small;
  for (int i = 0; i < 4; ++i) small.push_back(i);
  try {
    // The values 0 to 3 fill the four places of max_size(), so the fifth is refused; the checks
    // after the catch show that the failed call changed nothing.
    small.push_back(4);
    ADD_FAILURE();
  } catch (const std::length_error& e) {
    EXPECT_STREQ("xvector<T> too long", e.what());
  }
  EXPECT_EQ(4u, small.size());
  EXPECT_EQ(3, small.back());
}

TEST(FixedVector, KeepsItsCapacityAndPanicsOutsideIt) {
  {
    TLUT::TLFixedVector<Tracked, 3> v;
    v.push_back("a");
    v.push_back("c");
    v.insert(v.begin() + 1, Tracked("b"));
    EXPECT_EQ("b", v[1].text);
    EXPECT_EQ("out of memory.", gwtest::PanicText([&] { v.push_back("d"); }));
    EXPECT_EQ("out of memory.", gwtest::PanicText([&] { v.insert(v.begin(), Tracked("d")); }));
    EXPECT_EQ("access to an out of range.", gwtest::PanicText([&] { (void)v[3]; }));
    // The const reference selects the const operator[], so both forms of access are covered.
    const auto& cv = v;
    EXPECT_EQ("access to an out of range.", gwtest::PanicText([&] { (void)cv[3]; }));
    EXPECT_EQ("Not a valid iterator.", gwtest::PanicText([&] { v.erase(v.end()); }));
    v.erase(v.begin());
    EXPECT_EQ(2u, v.size());
    EXPECT_EQ("b", v[0].text);
    EXPECT_EQ("c", v[1].text);
    // The limit is the capacity of 3, not the current size of 2.
    EXPECT_EQ("out of memory.", gwtest::PanicText([&] { v.resize(4); }));
  }
  EXPECT_EQ(0, Tracked::live);
}

namespace {

struct Step;
struct Flow {
  Step* first = nullptr;
  // Gives the head by reference, so that first itself can be changed when the front node comes or
  // goes.
  Step*& GetIntrusiveListHead() { return first; }
};
struct Step : TLUT::TLIntrusiveListNode<Flow, Step> {
  char name;
  explicit Step(char n) : name(n) {}
};

std::string Names(const Flow& f) {
  std::string s;
  for (const Step* p = f.first; p; p = p->GetNext()) s += p->name;
  return s;
}

}  // namespace

TEST(IntrusiveList, UnlinkMendsTheOwnersList) {
  Flow flow;
  Step a('a'), b('b'), c('c');
  // Each LinkFront puts its node before the earlier ones, so linking c, b, a yields "abc".
  c.LinkFront(&flow);
  b.LinkFront(&flow);
  a.LinkFront(&flow);
  EXPECT_EQ("abc", Names(flow));
  b.Unlink();
  EXPECT_EQ("ac", Names(flow));
  EXPECT_EQ(nullptr, b.GetOwner());
  EXPECT_EQ(nullptr, b.GetNext());
  b.Unlink();  // no owner: nothing happens
  EXPECT_EQ("ac", Names(flow));
  // Removing the front node must move the head to c and clear c's back link.
  a.Unlink();
  EXPECT_EQ("c", Names(flow));
  EXPECT_EQ(nullptr, c.GetPrev());
  c.Unlink();
  EXPECT_EQ(nullptr, flow.first);
}
