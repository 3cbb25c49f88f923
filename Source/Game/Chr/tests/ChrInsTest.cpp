/*
 * Checks that the model name c2300 yields the number 2300.
 */
#include <gtest/gtest.h>

#include "Source/Game/Chr/ChrIns.h"

TEST(ChrInsSmoke, Builds) { EXPECT_EQ(NS_ZARN::ModelIdFromName(u"c2300"), 2300); }
