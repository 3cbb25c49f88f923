#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Extended/UserInput/TLUIDIterator.h"

namespace {
struct Key {
  char name;
};
}  // namespace

TEST(SentineledIterator, WalksFromTheFirstElementToTheEnd) {
  TLUT::TLVector<Key*> keys;
  TLUID::SentineledIterator<TLUT::TLVector<Key*>, Key> empty(keys);
  EXPECT_TRUE(empty.IsEnd());

  Key a{'a'}, b{'b'}, c{'c'};
  keys.push_back(&a);
  keys.push_back(&b);
  keys.push_back(&c);
  std::string seen;
  for (TLUID::SentineledIterator<TLUT::TLVector<Key*>, Key> it(keys); !it.IsEnd(); it.Next()) seen += it.Get()->name;
  EXPECT_EQ("abc", seen);
}
