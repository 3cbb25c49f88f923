// The primitives of a FLVER model over a headless HG system: the nine draw records of
// each mesh with their fallbacks, shared index data, bone indices, stream choice, the
// vertex bank in its command and on its entity, and the faults that leave a mesh undrawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelFlver/MdlPrim.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "Source/Model/FlverImage.h"
#include "tools/flverwrite/FlverWriter.h"

namespace mdl_prim_test {

using namespace NS_ZARN;
using Bytes = std::vector<std::uint8_t>;
using GWTools::FlverDescription;

constexpr std::uint32_t kLevel1 = 1u << 24, kLevel3 = 3u << 24, kThird = 0x80000000u;

GWTools::FlverFaceSet Faces(std::uint32_t flags, std::uint32_t count = 3, std::uint8_t primitive = 0,
                            std::uint8_t cull = 0) {
  GWTools::FlverFaceSet f;
  f.flags = flags;
  f.indexCount = count;
  f.primitive = primitive;
  f.cull = cull;
  f.indexData.assign(2u * count, 0);
  return f;
}

GWTools::FlverVertexBuffer Vertices(std::uint32_t flags, std::uint32_t stride = 12, std::uint32_t count = 3) {
  GWTools::FlverVertexBuffer v;
  v.flags = flags;
  v.stride = stride;
  v.count = count;
  v.data.assign(static_cast<std::size_t>(stride) * count, 0);
  return v;
}

GWTools::FlverMesh Mesh(std::vector<std::uint32_t> faceSets, std::vector<std::uint32_t> buffers) {
  GWTools::FlverMesh m;
  m.faceSets = std::move(faceSets);
  m.vertexBuffers = std::move(buffers);
  return m;
}

FlverDescription Model() {
  FlverDescription d;
  d.materials.push_back({u"m", u"x.mtd", 0, 0});
  return d;
}

class MdlPrimTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    DrawEnvMan::Create(&system_);
    Replay();
  }
  void TearDown() override {
    prim_.Clear();
    Replay();
    DrawEnvMan::Delete();
    Replay();
    DrawFixture::TearDown();
  }
  void Build(const FlverDescription& d) {
    bytes_ = GWTools::WriteFlver(d);
    const FlverImage image(bytes_.data(), bytes_.size());
    ASSERT_TRUE(image.Check());
    ClearCalls();
    prim_.Build(image, &system_);
    Replay();
  }
  ZarnFlverVertexBankEntity* Bank() { return Get<ZarnFlverVertexBankEntity>(prim_.bankEntity); }
  const VertexBankEntry* Entry(std::uint32_t e) { return Bank() ? Bank()->GetEntry(e) : nullptr; }
  std::vector<std::int32_t> Entries(std::uint32_t mesh) {
    std::vector<std::int32_t> out;
    for (const MdlDrawRecord& r : prim_.records[mesh].records) out.push_back(r.entry);
    return out;
  }

  Bytes bytes_;
  MdlPrim prim_;
};

TEST_F(MdlPrimTest, OnlyLevelZeroFaceSetsFillTheFirstTwoGroupsFromRecordZero) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0, 6, 1, 2), Faces(0, 3, 2, 1)};
  d.vertexBuffers = {Vertices(0, 12, 5), Vertices(0)};
  d.meshes = {Mesh({0}, {0}), Mesh({1}, {1})};
  d.meshes[1].dynamic = 1;
  Build(d);
  ASSERT_EQ(2u, prim_.count);
  // Record 3 draws the same face set from its own bank entry; 1, 2, 4 and 5 are copies.
  EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 3, 0, 0, -1, -1, -1}), Entries(0));
  EXPECT_EQ((std::vector<std::int32_t>{9, 9, 9, 12, 9, 9, -1, -1, -1}), Entries(1));
  for (int r = 1; r < 6; ++r) {
    EXPECT_EQ(0, std::memcmp(&prim_.records[0].records[0].primitiveKind, &prim_.records[0].records[r].primitiveKind,
                             sizeof(MdlDrawRecord) - sizeof(std::int32_t)))
        << r;
  }
  const MdlDrawRecord& r = prim_.records[0].records[4];
  EXPECT_EQ(4, r.primitiveKind);  // a strip
  EXPECT_EQ(2, r.cullKind);
  EXPECT_EQ(4, r.maxIndex);       // five vertices
  EXPECT_EQ(6, r.indexCount);
  EXPECT_EQ(0, r.firstIndex);
  EXPECT_EQ(5, prim_.records[1].records[0].primitiveKind);
  EXPECT_EQ(0, prim_.records[0].flags & kMdlPrimDynamic);
  EXPECT_EQ(kMdlPrimDynamic, prim_.records[1].flags & kMdlPrimDynamic);
  EXPECT_EQ(1, prim_.hasDynamic);
  EXPECT_EQ(12u + 6u + 60u + 36u, prim_.plainBytes);

  // The bank: one entry per (mesh, record) the meshes filled themselves.
  ASSERT_NE(nullptr, Bank());
  EXPECT_EQ(18u, Bank()->GetEntryCount());
  const VertexBankEntry* e = Entry(0);
  ASSERT_NE(nullptr, e);
  ASSERT_NE(nullptr, e->indices);
  ASSERT_EQ(1u, e->streamCount);
  EXPECT_EQ(12u, e->streams[0].stride);
  EXPECT_EQ(5u, e->streams[0].vertexCount);
  EXPECT_EQ(60u, e->streams[0].dataSize);
  EXPECT_EQ(e->indices, Entry(3)->indices);
  EXPECT_EQ(nullptr, Entry(1)->indices);
  EXPECT_EQ(nullptr, Entry(6)->indices);
}

TEST_F(MdlPrimTest, ARecordIsFilledPerModelNotPerMesh) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0), Faces(kLevel1), Faces(0), Faces(kThird)};
  d.vertexBuffers = {Vertices(0), Vertices(0)};
  d.meshes = {Mesh({0, 1, 3}, {0}), Mesh({2}, {1})};
  Build(d);
  EXPECT_EQ((std::vector<std::int32_t>{0, 1, 1, 3, 4, 1, 6, 6, 6}), Entries(0));  // 5 from 2, itself from 1
  EXPECT_EQ((std::vector<std::int32_t>{9, -1, -1, 12, -1, -1, -1, -1, -1}), Entries(1));
}

TEST_F(MdlPrimTest, FaceSetsWithTheSameIndexDataShareOneBuffer) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0, 3), Faces(0, 3), Faces(0, 3)};
  d.faceSets[0].indexData.assign(12, 0);  // six indices
  d.faceSets[1].shareDataOf = 0;
  d.faceSets[1].firstIndex = 3;
  d.vertexBuffers = {Vertices(0)};
  d.meshes = {Mesh({0}, {0}), Mesh({1}, {0}), Mesh({2}, {0})};
  Build(d);
  EXPECT_EQ(2u, CallsStarting("CreateIndexBuffer").size());
  ASSERT_NE(nullptr, Entry(0));
  EXPECT_EQ(Entry(0)->indices, Entry(9)->indices);
  EXPECT_NE(Entry(0)->indices, Entry(18)->indices);
  EXPECT_EQ(0, prim_.records[0].records[0].firstIndex);
  EXPECT_EQ(3, prim_.records[1].records[0].firstIndex);
  // Records 0 and 3 of both meshes: four references, all the bank's.
  EXPECT_EQ(4, Entry(0)->indices->GetReferenceCount());

  // The 16-byte layout has no first index and sizes the data by the index size.
  FlverDescription narrow = d;
  narrow.version = 0x20008;
  narrow.indexSize = 32;
  narrow.faceSets[2].indexData.assign(12, 0);
  Build(narrow);
  EXPECT_EQ(0, prim_.records[1].records[0].firstIndex);
  const std::vector<std::string> calls = CallsStarting("CreateIndexBuffer");
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("CreateIndexBuffer(12,0,102,1)", calls[0]);  // three 32-bit indices
}

TEST_F(MdlPrimTest, BonesStreamsLevelsAndSizes) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0), Faces(kLevel3), Faces(0), Faces(0)};
  GWTools::FlverVertexBuffer unsized = Vertices(0, 12, 3);
  d.vertexBuffers = {unsized, Vertices(1, 8, 7), Vertices(1), Vertices(2, 4, 9), Vertices(3, 16, 9)};
  d.meshes = {Mesh({0}, {0, 1}), Mesh({1}, {0}), Mesh({2}, {1, 3, 4})};
  for (std::uint32_t b = 0; b < 40; ++b) d.meshes[0].boneIndices.push_back(0x10000u | b);
  d.bones.resize(40);
  for (auto& bone : d.bones) bone.parent = -1;
  Build(d);
  // 40 bone indices keep the low 16 bits of the first 38.
  EXPECT_EQ(38, prim_.records[0].boneCount);
  EXPECT_EQ(37, prim_.records[0].bones[37]);
  // Slots 0 and 1: only slot 0 draws; a data size of 0 is stride x count.
  const VertexBankEntry* e = Entry(0);
  ASSERT_NE(nullptr, e);
  ASSERT_EQ(1u, e->streamCount);
  EXPECT_EQ(36u, e->streams[0].dataSize);
  EXPECT_EQ(0, prim_.records[0].flags & kMdlPrimSplitStreams);
  // Level bits 3 are never drawn.
  EXPECT_EQ((std::vector<std::int32_t>(9, -1)), Entries(1));
  // Split streams 1, 2 and 3; the highest index comes from slot 1.
  const VertexBankEntry* split = Entry(18);
  ASSERT_NE(nullptr, split);
  EXPECT_EQ(3u, split->streamCount);
  EXPECT_EQ(8u, split->streams[0].stride);
  EXPECT_EQ(16u, split->streams[2].stride);
  EXPECT_EQ(6, prim_.records[2].records[0].maxIndex);
  EXPECT_EQ(kMdlPrimSplitStreams, prim_.records[2].flags & kMdlPrimSplitStreams);

  // The stream interface answers from the selected entry only.
  ZarnFlverVertexBankEntity* bank = Bank();
  std::uint32_t stride = 99;
  EXPECT_EQ(nullptr, bank->GetStream(0, &stride));
  EXPECT_EQ(0u, stride);
  bank->SelectEntry(18);
  EXPECT_EQ(split->streams[1].buffer, bank->GetStream(1, &stride));
  EXPECT_EQ(4u, stride);
  EXPECT_EQ(9u, bank->GetStreamVertexCount(1));
  EXPECT_EQ(144u, bank->GetStreamDataSize(2));
  EXPECT_EQ(nullptr, bank->GetStreamBuffer(3));
  EXPECT_EQ(split->indices, bank->GetIndexBuffer());
  bank->SelectEntry(27);  // past the bank
  EXPECT_EQ(-1, bank->GetSelectedEntry());
  EXPECT_EQ(nullptr, bank->GetIndexBuffer());
}

TEST_F(MdlPrimTest, WhatCannotBeDrawnIsLeftOutAndTheRestIsBuilt) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0x40000000u), Faces(0), Faces(0), Faces(0), Faces(0), Faces(0)};
  GWTools::FlverVertexBuffer raw = Vertices(0);
  raw.flags = 0x10000000u;
  raw.rawWord = 0x12345678u;
  GWTools::FlverVertexBuffer empty = Vertices(0, 0, 3);  // no data: the device refuses it
  GWTools::FlverVertexBuffer emptyOnce = empty;
  emptyOnce.flags = 0x40000000u;
  d.vertexBuffers = {Vertices(0), raw, Vertices(1), empty, emptyOnce};
  d.meshes = {Mesh({0}, {0}), Mesh({1}, {1}), Mesh({2}, {2}), Mesh({3}, {3}), Mesh({4}, {4}), Mesh({5}, {0})};
  Build(d);
  const struct {
    const char* what;
    std::uint32_t mesh;
  } undrawn[] = {{"index format 2", 0}, {"no data offset", 1}, {"neither stream 0 nor 1 and 2", 2},
                 {"a buffer failing twice", 3}, {"a buffer failing once", 4}};
  for (const auto& u : undrawn) EXPECT_EQ((std::vector<std::int32_t>(9, -1)), Entries(u.mesh)) << u.what;
  EXPECT_EQ(45, prim_.records[5].records[0].entry);
  // No buffer is asked for the face set of index format 2 nor the raw vertex buffer; the
  // empty buffer is tried twice, the one with bit 30 alone once.
  EXPECT_EQ(5u, CallsStarting("CreateIndexBuffer").size());
  EXPECT_EQ(5u, CallsStarting("CreateVertexBuffer").size());
}

TEST_F(MdlPrimTest, AnUnknownPrimitiveKindOrABankPastTheFramesRoomIsNotDrawn) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0, 3, 7), Faces(0, 3, 3)};
  d.vertexBuffers = {Vertices(0)};
  d.meshes = {Mesh({0}, {0}), Mesh({1}, {0})};
  Build(d);
  EXPECT_EQ((std::vector<std::int32_t>(9, -1)), Entries(0));
  EXPECT_EQ(6, prim_.records[1].records[0].primitiveKind);  // kind 3 is the engine's 6

  // Fifty meshes need a bank larger than this frame's 32 KiB of commands: refused with a
  // trace, nothing recorded, no overflow.
  FlverDescription big = Model();
  big.faceSets = {Faces(0)};
  big.vertexBuffers = {Vertices(0)};
  for (int i = 0; i < 50; ++i) big.meshes.push_back(Mesh({0}, {0}));
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { Build(big); }));
  EXPECT_EQ(50u, prim_.count);
  EXPECT_EQ(0u, prim_.bankEntity);
  EXPECT_EQ((std::vector<std::int32_t>(9, -1)), Entries(49));
  EXPECT_TRUE(CallsStarting("CreateIndexBuffer").empty());
}

TEST_F(MdlPrimTest, AnIndexBufferFailingTwicePanicsWithItsLine) {
  // The graphics allocator gives nothing: no index buffer can be made.
  FlverDescription d = Model();
  d.faceSets = {Faces(0)};
  d.vertexBuffers = {Vertices(0)};
  d.meshes = {Mesh({0}, {0})};
  for (const std::uint32_t version : {0x20009u, 0x20008u}) {
    d.version = version;
    bytes_ = GWTools::WriteFlver(d);
    const FlverImage image(bytes_.data(), bytes_.size());
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    EXPECT_EQ("", gwtest::PanicText([&] { prim_.Build(image, &system_); }));  // no message
    // The report of the aborting mode names the source file and the layout's line.
    const std::string where = version > 0x20008 ? "Model.MdlPrim\\(199\\)" : "Model.MdlPrim\\(134\\)";
    EXPECT_DEATH(
        {
          TLSetPanicMode(kTLPanicCoreDump);
          prim_.Build(image, &system_);
        },
        where);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    EXPECT_EQ(0u, prim_.bankEntity);
  }
}

TEST_F(MdlPrimTest, ASecondBankLetsGoOnlyOfBuffersNoEntryKeeps) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0)};
  d.vertexBuffers = {Vertices(0)};
  d.meshes = {Mesh({0}, {0})};
  Build(d);
  ASSERT_NE(nullptr, Entry(0));
  TLGR::TLIndexBuffer* kept = Entry(0)->indices;
  TLGR::TLVertexBuffer* dropped = Entry(0)->streams[0].buffer;
  kept->AddReference();
  dropped->AddReference();
  EXPECT_EQ(3, kept->GetReferenceCount());  // records 0 and 3, and ours

  // A bank of one entry with the index buffer alone.
  const std::uint32_t bytes = static_cast<std::uint32_t>(VertexBankBytes(1));
  W()->BeginPacket(kCmdVertexBankSet, prim_.bankEntity);
  W()->PutU32(bytes);
  void* bank = W()->Reserve(bytes, 8);
  VertexBankInit(bank, 1);
  VertexBankSetEntry(bank, 0, nullptr, 0, kept);
  W()->EndPacket();
  Replay();
  EXPECT_EQ(1u, Bank()->GetEntryCount());
  EXPECT_EQ(2, kept->GetReferenceCount());
  EXPECT_EQ(1, dropped->GetReferenceCount());

  // Clearing the primitives releases the entity, and the entity its bank.
  prim_.Clear();
  Replay();
  EXPECT_EQ(1, kept->GetReferenceCount());
  kept->ReleaseReference();
  dropped->ReleaseReference();
}

TEST_F(MdlPrimTest, TheModelBuildsItsPrimitivesAndABankPerParse) {
  const Bytes bytes = GWTools::WriteFlver(GWTools::SampleFlver(3, 2));
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  Replay();
  ASSERT_EQ(3u, model.primitives.count);
  const tl_uint32 first = model.primitives.bankEntity;
  ASSERT_NE(nullptr, Get<ZarnFlverVertexBankEntity>(first));
  EXPECT_EQ(2, model.primitives.records[1].boneCount);
  EXPECT_EQ(1, model.primitives.records[1].bones[0]);  // (b + m) % bones
  EXPECT_EQ(2, model.primitives.records[2].material);
  ASSERT_TRUE(model.Parse(bytes.data(), bytes.size(), nullptr));
  Replay();
  EXPECT_EQ(nullptr, Get<ZarnFlverVertexBankEntity>(first));
  EXPECT_NE(nullptr, Get<ZarnFlverVertexBankEntity>(model.primitives.bankEntity));
  model.primitives.Clear();
  Replay();
}

// The bank's seed operation: one create of the bank entity each call, in call order;
// nothing without a system.
TEST_F(MdlPrimTest, TheBankOperationCreatesOneBankEntityACall) {
  W()->Reset(W()->GetBase(), W()->GetSize());
  const tl_uint32 a = CreateFlverVertexBank(&system_);
  const tl_uint32 b = CreateFlverVertexBank(&system_);
  std::vector<tl_uint32> creates;
  for (const drawtest::Packet& p : Recorded()) {
    if (p.code == TLHG::kHGCmdCreate) creates.push_back(p.target);
  }
  EXPECT_EQ((std::vector<tl_uint32>{a, b}), creates);
  Replay();
  EXPECT_NE(nullptr, Get<ZarnFlverVertexBankEntity>(a));
  EXPECT_NE(nullptr, Get<ZarnFlverVertexBankEntity>(b));
  for (tl_uint32 h : {a, b}) HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ(0u, CreateFlverVertexBank(nullptr));
}

TEST_F(MdlPrimTest, WithoutAGraphicsSystemNoRecordDraws) {
  FlverDescription d = Model();
  d.faceSets = {Faces(0)};
  d.vertexBuffers = {Vertices(0)};
  d.meshes = {Mesh({0}, {0})};
  bytes_ = GWTools::WriteFlver(d);
  const FlverImage image(bytes_.data(), bytes_.size());
  prim_.Build(image, nullptr);
  ASSERT_EQ(1u, prim_.count);
  EXPECT_EQ(0u, prim_.bankEntity);
  EXPECT_EQ((std::vector<std::int32_t>(9, -1)), Entries(0));
}

TEST(MdlPrimClasses, TheBankEntityAndItsSeedRegisterUnderTheirNames) {
  const struct {
    const char* name;
    const char* base;
  } kClasses[] = {{"ZarnFlverVertexBankEntity", "HGVertexBaseEntity"},
                  {"ZarnFlverVertexBankEntitySeed", "HGVertexBaseEntitySeed"}};
  for (const auto& c : kClasses) {
    const TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(c.name);
    ASSERT_NE(nullptr, record) << c.name;
    ASSERT_NE(nullptr, record->GetBaseClass()) << c.name;
    EXPECT_STREQ(c.base, record->GetBaseClass()->GetName()) << c.name;
  }
}

}  // namespace mdl_prim_test
