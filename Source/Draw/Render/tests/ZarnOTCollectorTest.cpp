/*
 * Checks that BucketOf puts 1.0 with these arguments in bucket 0.
 */
#include <gtest/gtest.h>

#include "Source/Draw/Render/ZarnOTCollector.h"

TEST(Placeholder, Builds) { EXPECT_EQ(0u, NS_ZARN::ZarnOTCollector::BucketOf(1.0f, 0.0f, 0.0f, 4)); }
