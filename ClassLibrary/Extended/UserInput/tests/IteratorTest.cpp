/*
 * Walks vectors of pointers and of ints with SentineledIterator, through HasCurrent, Current and
 * Next.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Extended/UserInput/TLUIDIterator.h"

namespace {
struct Key {
  char name;
};
}  // namespace

TEST(SentineledIterator, WalksPointerAndIntVectorsFromTheFirstElementToTheEnd) {
  TLUT::TLVector<Key*> keys;
  TLUID::SentineledIterator<TLUT::TLVector<Key*>, Key> empty(keys);
  EXPECT_FALSE(empty.HasCurrent());

  Key a{'a'}, b{'b'}, c{'c'};
  keys.push_back(&a);
  keys.push_back(&b);
  keys.push_back(&c);
  std::string seen;
  for (TLUID::SentineledIterator<TLUT::TLVector<Key*>, Key> it(keys); it.HasCurrent(); it.Next()) {
    seen += it.Current()->name;
  }
  EXPECT_EQ("abc", seen);

  TLUT::TLVector<int> numbers;
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // between the template arguments.
  EXPECT_FALSE((TLUID::SentineledIterator<TLUT::TLVector<int>, int>(numbers).HasCurrent()));
  numbers.push_back(4);
  // A negative element must not be taken for the end: 4 + -1 gives 3 over two steps.
  numbers.push_back(-1);
  int sum = 0, count = 0;
  for (TLUID::SentineledIterator<TLUT::TLVector<int>, int> it(numbers); it.HasCurrent(); it.Next()) {
    sum += it.Current();
    ++count;
  }
  EXPECT_EQ(3, sum);
  EXPECT_EQ(2, count);
}
