// Field-instance handles: characters through the world character manager, the other
// kinds through their managers' gate, invalid handles to nothing.
#include <gtest/gtest.h>

#include "Source/Chr/FieldInsLookup.h"
#include "Source/Chr/tests/ChrTestSupport.h"

namespace chrtest {

namespace {

class FakeFieldLinks : public FieldInsLinks {
 public:
  FieldInsBase* GetFieldIns(tl_int32 kind, tl_int32 handle) override {
    lastKind = kind;
    lastHandle = handle;
    ++asked;
    return answer;
  }
  FieldInsBase* answer = nullptr;
  tl_int32 lastKind = -1, lastHandle = 0, asked = 0;
};

}  // namespace

class FieldInsLookupTest : public ChrWorldTest {};

TEST_F(FieldInsLookupTest, HandlesReachTheirManagers) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 6);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  FakeFieldLinks links;
  links.answer = chrs[0];  // any instance will do as the other managers' answer
  SetFieldInsLinks(&links);

  // Kind 1, slot 0, index 5: the character manager's character.
  EXPECT_EQ(GetFieldInsByHandle(MakeChrHandle(0, 5)), chrs[5]);
  EXPECT_EQ(GetFieldInsByHandle(MakeChrHandle(0, 6)), nullptr);
  EXPECT_EQ(links.asked, 0);

  // Above 0x3fffffff nothing is asked.
  for (tl_uint32 h : {0x40000000u, 0x50000005u, 0xFFFFFFFFu}) EXPECT_EQ(GetFieldInsByHandle(static_cast<tl_int32>(h)), nullptr);
  EXPECT_EQ(links.asked, 0);

  const struct {
    tl_uint32 handle;
    tl_int32 kind;
  } others[] = {{0x00000007u, 0}, {0x20000003u, 2}, {0x3FFFFFFFu, 3}};
  for (const auto& c : others) {
    EXPECT_EQ(GetFieldInsByHandle(static_cast<tl_int32>(c.handle)), chrs[0]);
    EXPECT_EQ(links.lastKind, c.kind);
    EXPECT_EQ(links.lastHandle, static_cast<tl_int32>(c.handle));
  }
  SetFieldInsLinks(nullptr);
  EXPECT_EQ(GetFieldInsByHandle(0x20000003), nullptr);  // no object manager: nothing
}

TEST(FieldInsLookup, WithoutACharacterManagerNothingIsFound) {
  ASSERT_EQ(WorldChrManImp::GetInstance(), nullptr);
  EXPECT_EQ(GetFieldInsByHandle(MakeChrHandle(0, 5)), nullptr);
}

}  // namespace chrtest
