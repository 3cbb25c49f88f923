#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Sys/GameMan/NetSaveLinks.h"

namespace {

using Links = NS_ZARN::NetSaveGameManLinks<NS_ZARN::GameManLinks>;
constexpr tl_uint32 kSection = 4 + NS_ZARN::kOnlineBlockBytes;

std::vector<tl_uint8> WrittenSection() {
  std::vector<tl_uint8> bytes(kSection + 64, 0xAA);
  TLIO::TLMemoryOutputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  Links links;
  EXPECT_TRUE(links.WriteNetSaveData(stream));
  EXPECT_EQ(static_cast<tl_int64>(kSection), stream.Tell());
  stream.Close();
  bytes.resize(kSection);
  return bytes;
}

// With no online database the section is the presence word 1 and a block that opens
// with the end record and is zero after it.
TEST(NetSaveLinks, WritesThePresenceWordAndAnEmptyBlock) {
  const std::vector<tl_uint8> bytes = WrittenSection();
  const tl_uint8 head[12] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(head[i], bytes[i]) << "byte " << i;
  std::size_t nonZero = 0;
  for (std::size_t i = 12; i < bytes.size(); ++i) nonZero += bytes[i] != 0;
  EXPECT_EQ(0u, nonZero);
  // A stream without room for the whole block fails the write.
  std::vector<tl_uint8> small(kSection - 1);
  TLIO::TLMemoryOutputStream stream(small.data(), static_cast<tl_uint32>(small.size()));
  Links links;
  EXPECT_FALSE(links.WriteNetSaveData(stream));
}

// A read takes the whole section and nothing after it; a section without a block is the
// presence word alone; a block cut short fails.
TEST(NetSaveLinks, ReadsTheSectionItWrote) {
  struct Case {
    const char* what;
    tl_int32 present;
    tl_uint32 size;
    bool ok;
    tl_uint32 consumed;
  };
  const Case cases[] = {
      {"written block", 1, kSection + 4, true, kSection},
      {"no block", 0, 8, true, 4},
      {"cut block", 1, kSection - 1, false, 0},
      {"cut presence word", 1, 3, false, 0},
  };
  Links links;
  for (const Case& c : cases) {
    std::vector<tl_uint8> bytes = WrittenSection();
    bytes[0] = static_cast<tl_uint8>(c.present);
    bytes.resize(c.size, 0x55);
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    EXPECT_EQ(c.ok, links.ReadNetSaveData(57, stream)) << c.what;
    if (c.ok) {
      EXPECT_EQ(static_cast<tl_int64>(c.consumed), stream.Tell()) << c.what;
    }
  }
}

}  // namespace
