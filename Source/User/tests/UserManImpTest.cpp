#include <gtest/gtest.h>

#include "Source/User/UserManImp.h"

namespace {

TEST(UserManImp, ActiveUserKeyReadsUserZeroWhileNoneIsActive) {
  NS_ZARN::UserManImp man;
  for (tl_int32 i = 0; i < TLUP::kUserSlotCount; ++i) man.userKeys[i].value = 100u + static_cast<tl_uint32>(i);
  TLUP::TLUserKey out;
  EXPECT_EQ(&out, &man.GetActiveUserKey(out));
  EXPECT_EQ(100u, out.value);  // index -1
  man.activeUserIndex = 2;
  EXPECT_EQ(102u, man.GetActiveUserKey(out).value);
  man.activeUserIndex = 3;
  EXPECT_EQ(103u, man.GetActiveUserKey(out).value);
  man.activeUserIndex = -7;
  EXPECT_EQ(100u, man.GetActiveUserKey(out).value);
  man.activeUserIndex = 4;  // past the table: the invalid key
  EXPECT_FALSE(man.GetActiveUserKey(out).IsValid());
}

}  // namespace
