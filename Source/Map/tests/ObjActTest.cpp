/*
 * Pins the bound of GetObjActEntry: with three entries, only indices 0 and 1 give a pointer,
 * compared by address so that a copy would not pass.
 */
#include <gtest/gtest.h>

#include "Source/Map/ObjAct.h"

namespace {

TEST(ObjAct, EntriesStopOneBeforeTheCount) {
  int entries[3] = {10, 11, 12};
  NS_ZARN::ObjActEntryList<int> data;
  data.count = 3;
  data.entries = entries;
  EXPECT_EQ(&entries[0], NS_ZARN::GetObjActEntry(data, 0));
  EXPECT_EQ(&entries[1], NS_ZARN::GetObjActEntry(data, 1));
  EXPECT_EQ(nullptr, NS_ZARN::GetObjActEntry(data, 2));
  EXPECT_EQ(nullptr, NS_ZARN::GetObjActEntry(data, 3));
  EXPECT_EQ(nullptr, NS_ZARN::GetObjActEntry(data, -1));
  data.count = 0;  // an empty list, also with the subtraction below zero
  EXPECT_EQ(nullptr, NS_ZARN::GetObjActEntry(data, 0));
  data.count = -2147483647 - 1;
  // The lookup widens the count to 64 bits before subtracting 1; in 32 bits this count would
  // overflow.
  EXPECT_EQ(nullptr, NS_ZARN::GetObjActEntry(data, 0));
}

}  // namespace
