#include <gtest/gtest.h>

#include <vector>

#include "Source/LibBin/LibBinWrappers.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_wrapper_test {

using namespace QVLibBin;
using libbintest::Bytes;

// A document format: a root whose schema holds a typed leaf and a typed array, and a
// factory that makes leaves for their kind.
class Leaf : public CChunkExt {
 public:
  Leaf() : CChunkExt(0x200) {
    SetFixedSchema(true);
    AddItem(&value);
  }
  void Reset() override {
    CChunkExt::Reset();
    SetKind(0x200);
  }
  CChunk* CreateChunk(tl_uint32 kind) override {
    if (kind == 0x200) return New<Leaf>();
    return CChunkExt::CreateChunk(kind);
  }
  CL_ITEM_S32 value;
};

class Root : public CChunkExt {
 public:
  Root() : CChunkExt(0x100), leafItem(&leaf) {
    SetFixedSchema(true);
    AddItem(&leafItem);
    AddItem(&leaves);
    AddItem(&others);
  }
  void Reset() override {
    CChunkExt::Reset();
    SetKind(0x100);
  }
  CChunk* CreateChunk(tl_uint32 kind) override {
    if (kind == 0x200) return New<Leaf>();
    return CChunkExt::CreateChunk(kind);
  }
  Leaf* leaf = nullptr;
  CL_ITEM_CHUNK_WRAPPER<Leaf> leafItem;
  CL_ITEM_CHUNK_ARRAY_VARIABLE_WRAPPER<Leaf> leaves;
  CAnyChunkItemWrapper<> others;
};

TEST(LibBinWrappers, TypedSlotsFollowTheChunksTheyHold) {
  Root root;
  Leaf* first = New<Leaf>();
  first->value.SetValue(-5);
  root.leafItem.SetChunk(first);
  EXPECT_EQ(first, root.leaf);
  root.leaves.SetCount(2);
  Leaf* second = New<Leaf>();
  second->value.SetValue(9);
  root.leaves.SetChunk(0, second);
  root.leaves.SetChunk(1, New<CChunkExt>(0x300));
  root.others.SetCount(0);
  EXPECT_EQ(nullptr, root.leafItem.GetManager());

  const Bytes bytes = libbintest::Written(root);
  ASSERT_FALSE(bytes.empty());
  Root read;
  libbintest::ReadingStream in(bytes);
  ASSERT_TRUE(read.Read(&in));
  ASSERT_NE(nullptr, read.leaf);
  EXPECT_EQ(-5, read.leaf->value.GetValue());
  ASSERT_NE(nullptr, read.leaves.GetTypedChunk(0));
  EXPECT_EQ(9, read.leaves.GetTypedChunk(0)->value.GetValue());
  EXPECT_EQ(nullptr, read.leaves.GetTypedChunk(1));  // another kind: no Leaf
  EXPECT_EQ(0x300u, read.leaves.GetChunk(1)->GetKind());
  EXPECT_TRUE(read.Equals(&root));
  EXPECT_EQ(bytes, libbintest::Written(read));

  // A chunk of another class where the schema expects a leaf is held, never handed
  // out as a leaf; a reset empties the slot.
  Bytes other = bytes;
  other[28] = 0x01;  // the nested chunk's kind: 0x200 -> 0x201
  Root odd;
  libbintest::ReadingStream oddIn(other);
  ASSERT_TRUE(odd.Read(&oddIn));
  EXPECT_EQ(nullptr, odd.leaf);
  EXPECT_NE(nullptr, odd.leafItem.GetChunk());
  read.Reset();
  EXPECT_EQ(nullptr, read.leaf);
  EXPECT_EQ(0x100u, read.GetKind());
}

}  // namespace libbin_wrapper_test
