// Draw entities, draw scenes, the draw-entity command writers and the command buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "Math/Matrix.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_draw_entity_test {

using namespace NS_ZARN;
using TLHG::HGDrawContext;
using TLHG::HGEntity;
using TLHG::HGEntitySeed;
using TLHG::HGTextureEntitySeed_TLTexture2D;
using drawtest::DrawFixture;

// Adds a shortcut for making a draw entity with stage mask 0x10 and group mask 0x3, the values the
// tests later expect to find unchanged.
class ZarnDrawEntityTest : public DrawFixture {
 protected:
  // The default scene handle 0 lacks the top bit, so such an entity has no owning scene.
  ZarnDrawEntity* MakeEntity(const ZarnDrawFlags& flags, tl_uint32 scene = 0) {
    return Get<ZarnDrawEntity>(Make<ZarnDrawEntitySeed>(0x10u, 0x3u, scene, flags));
  }
};

TEST_F(ZarnDrawEntityTest, ANewEntityIsInEveryDrawGroupAtDepthZero) {
  // Byte 1 has bit 7 set on purpose, to show that the entity does not take it over.
  const ZarnDrawFlags flags = {{0xC1, 0xFF, 0x22, 0x33}};
  ZarnDrawEntity* entity = MakeEntity(flags);
  ASSERT_NE(entity, nullptr);
  tl_uint8 mask[16];
  // Cleared first, so the 0xFF bytes can only have come from the entity.
  std::memset(mask, 0, sizeof mask);
  entity->GetDrawGroupMask(reinterpret_cast<tl_uint32*>(mask));
  for (tl_uint8 b : mask) EXPECT_EQ(b, 0xFF);
  Mtx44 view;
  // A view moved by 50 along z would give a nonzero depth if the entity used it. The zeros show
  // that the view plays no part here.
  Mtx44Translation(&view, 0.0f, 0.0f, 50.0f);
  EXPECT_EQ(entity->GetFarDepth(view), 0.0f);
  EXPECT_EQ(entity->GetNearDepth(view), 0.0f);
  EXPECT_EQ(entity->GetCenterDepth(view), 0.0f);
  EXPECT_EQ(entity->GetSortDepth(view), 0.0f);
  EXPECT_FALSE(entity->RequestsTranslucentPrepass());
  EXPECT_EQ(entity->GetStageMask(), 0x10u);
  EXPECT_EQ(entity->GetGroupMask(), 0x3u);
  EXPECT_EQ(entity->GetReferenceCount(), 1);
  // The seed's byte-1 bit 7 is never copied; the output keeps its own.
  ZarnDrawFlags out = {{0, 0x80, 0, 0}};
  entity->GetDrawFlags(&out);
  EXPECT_EQ(out.bytes[0], 0xC1);
  // The output's own 0x80 joined with the entity's 0x7F gives 0xFF.
  EXPECT_EQ(out.bytes[1], 0xFF);
  EXPECT_EQ(out.bytes[2], 0x22);
  EXPECT_EQ(out.bytes[3], 0x33);
  // With the output's bit 7 clear, the same call gives 0x7F.
  out.bytes[1] = 0x00;
  entity->GetDrawFlags(&out);
  EXPECT_EQ(out.bytes[1], 0x7F);
  // The bit is already missing from the stored flags, so it was dropped when the seed was copied,
  // not when the flags were read.
  EXPECT_EQ(entity->GetDrawFlagsPointer()->bytes[1], 0x7F);
}

TEST_F(ZarnDrawEntityTest, CopyModelDrawFlagsKeepsTheDestinationsByteOneBitSeven) {
  struct Case {
    tl_uint8 destination1;
    tl_uint8 source1;
    tl_uint8 result1;
  };
  // The result is (destination & 0x80) | (source & 0x7F). In the last row, 0x05 gives bit 7 as 0
  // and 0x8A gives 0x0A, so the result is 0x0A and nothing of the destination's lower bits
  // remains.
  const Case cases[] = {{0x80, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x80, 0x7F, 0xFF}, {0x05, 0x8A, 0x0A}};
  for (const Case& c : cases) {
    ZarnDrawFlags destination = {{9, c.destination1, 9, 9}};
    const ZarnDrawFlags source = {{1, c.source1, 2, 3}};
    CopyModelDrawFlags(&destination, source);
    EXPECT_EQ(destination.bytes[0], 1);
    EXPECT_EQ(destination.bytes[1], c.result1);
    EXPECT_EQ(destination.bytes[2], 2);
    EXPECT_EQ(destination.bytes[3], 3);
  }
}

TEST_F(ZarnDrawEntityTest, GroupMaskCommandChangesOnlyTheGroupMask) {
  ZarnDrawEntity* entity = MakeEntity(ZarnDrawFlags{{1, 2, 3, 4}});
  const tl_uint32 handle = entity->GetHandle();
  // Writing the command only records it. The entity changes when the stream is replayed.
  HGCommandWriter::SetDrawEntityMask(W(), handle, 0xABCDu);
  Replay();
  EXPECT_EQ(entity->GetGroupMask(), 0xABCDu);
  EXPECT_EQ(entity->GetStageMask(), 0x10u);
  tl_uint32 mask[4];
  entity->GetDrawGroupMask(mask);
  for (tl_uint32 w : mask) EXPECT_EQ(w, 0xFFFFFFFFu);
  EXPECT_EQ(entity->GetDrawFlagsPointer()->bytes[3], 4);

  // A code the entity does not know must be reported as not handled with none of its payload
  // consumed, and must leave the entity as it was.
  const auto refused = Dispatch(entity, 0x8035, [](TLHG::HGCommandWriter* w) { w->PutU32(7); });
  EXPECT_FALSE(refused.handled);
  EXPECT_EQ(refused.consumed, 0u);
  EXPECT_EQ(entity->GetGroupMask(), 0xABCDu);
}

TEST_F(ZarnDrawEntityTest, DrawGroupMaskCommandReplacesTheWholeMask) {
  ZarnDrawEntity* entity = MakeEntity(ZarnDrawFlags{});
  // Four different words, with the top bit used in the last, reveal a word that is lost, swapped
  // or cut short.
  const DrawGroupMask mask = {{1u, 2u, 3u, 0x80000000u}};
  HGCommandWriter::SetDrawEntityDrawGroupMask(W(), entity->GetHandle(), mask);
  // A second packet for the same target carries the same-target flag.
  HGCommandWriter::SetDrawEntityMask(W(), entity->GetHandle(), 5u);
  // Looks at the packets without consuming them, so the replay below still runs both.
  const std::vector<drawtest::Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].code, kCmdDrawEntitySetDrawGroupMask);
  // Four words of 4 bytes, with nothing else in the payload.
  EXPECT_EQ(packets[0].payload.size(), 16u);
  EXPECT_EQ(packets[1].code, kCmdDrawEntitySetMask);
  Replay();
  tl_uint32 out[4];
  entity->GetDrawGroupMask(out);
  EXPECT_EQ(std::memcmp(out, mask.words, 16), 0);
  EXPECT_EQ(entity->GetGroupMask(), 5u);
}

TEST_F(ZarnDrawEntityTest, OwningSceneIsLookedUpOnceAtCreation) {
  // The scene has to exist before the entity does, because the entity resolves the handle while it
  // is being made.
  const tl_uint32 scene = Make<ZarnDrawSceneEntitySeed>(0u, 0xFFFFFFFFu, 0u);
  ZarnDrawEntity* inScene = MakeEntity(ZarnDrawFlags{}, scene);
  EXPECT_EQ(inScene->GetOwningScene(), Get(scene));
  // A handle without the top bit names nothing.
  ZarnDrawEntity* loose = MakeEntity(ZarnDrawFlags{}, scene & 0x7FFFFFFFu);
  EXPECT_EQ(loose->GetOwningScene(), nullptr);
}

TEST_F(ZarnDrawEntityTest, DrawScenesNeverHoldEntities) {
  const tl_uint32 sceneHandle = Make<ZarnDrawSceneEntitySeed>(0u, 0xFFFFFFFFu, 0u);
  ZarnDrawEntity* entity = MakeEntity(ZarnDrawFlags{});
  // Both commands name a live scene and a live entity, so the unchanged count below is not due to
  // a handle that failed to resolve.
  HGCommandWriter::PushCmd56(W(), sceneHandle, entity->GetHandle());
  HGCommandWriter::PushCmd57(W(), sceneHandle, entity->GetHandle());
  Replay();
  // No reference was taken or given back.
  EXPECT_EQ(entity->GetReferenceCount(), 1);
  EXPECT_NE(Get<ZarnDrawSceneEntity>(sceneHandle), nullptr);
}

TEST(ZarnDrawCommandBuffer, SetBufferBorrowsOwnsOrEmpties) {
  // Lent to the buffer from the stack, so the buffer must not free it.
  alignas(16) tl_uint8 memory[64];
  ZarnDrawCommandBuffer buffer(7);
  EXPECT_EQ(buffer.GetKind(), 7);
  // A cursor may start inside the block, here 16 bytes in. Without one it starts at the beginning,
  // as the next call shows.
  buffer.SetBuffer(64, memory, memory + 16);
  EXPECT_EQ(buffer.GetCursor(), memory + 16);
  EXPECT_FALSE(buffer.OwnsMemory());
  buffer.SetBuffer(64, memory, nullptr);
  EXPECT_EQ(buffer.GetCursor(), memory);
  // A capacity without memory makes the buffer allocate a block and own it. The borrowed array is
  // simply let go.
  buffer.SetBuffer(32, nullptr, nullptr);
  EXPECT_TRUE(buffer.OwnsMemory());
  ASSERT_NE(buffer.GetMemory(), nullptr);
  EXPECT_EQ(buffer.GetCursor(), buffer.GetMemory());
  EXPECT_EQ(buffer.GetCapacity(), 32u);
  // Capacity 0 releases the owned block and stays empty, memory given or not.
  buffer.SetBuffer(0, memory, memory);
  EXPECT_FALSE(buffer.OwnsMemory());
  EXPECT_EQ(buffer.GetMemory(), nullptr);
  EXPECT_EQ(buffer.GetCursor(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
  // The kind is fixed at construction and survives every change of block.
  EXPECT_EQ(buffer.GetKind(), 7);
}

// Runs the menu buffer against a recorded device. The clip is left 5, top 10, right 200, bottom
// 100, and it limits every rectangle in these tests.
class MenuDrawCommandBufferTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    // The context needs the device, which the base set up first. The teardown goes the other way
    // round: buffer, context, then base.
    context_ = new HGDrawContext(device_, &system_);
    buffer_.SetDrawContext(context_);
    buffer_.SetClip(5, 10, 200, 100);
  }
  void TearDown() override {
    buffer_.SetBuffer(0, nullptr, nullptr);
    delete context_;
    DrawFixture::TearDown();
  }
  // Replays everything recorded; the scissor calls it made.
  std::vector<std::string> ReplayAll() {
    // Earlier device calls are dropped, so the result holds only what this replay caused.
    ClearCalls();
    // Recording leaves the cursor at its end, so without the rewind the loop would not begin at
    // the first command.
    MenuDrawCommandBuffer::Rewind(&buffer_);
    while (buffer_.HasNext()) MenuDrawCommandBuffer::ExecuteNext(&buffer_);
    return CallsStarting("SetScissorRect(");
  }

  HGDrawContext* context_ = nullptr;
  MenuDrawCommandBuffer buffer_;
};

TEST_F(MenuDrawCommandBufferTest, ClampedScissorTruncatesAndClamps) {
  buffer_.SetBuffer(256, nullptr, nullptr);
  // Fractions are cut off, not rounded: 10.9 becomes 10 and 100.7 becomes 100.
  const tl_float32 inside[4] = {10.9f, 20.2f, 100.7f, 50.5f};
  // Both x values lie left of the clip, so both become 5 and the rectangle is empty rather than
  // inverted.
  const tl_float32 leftOfClip[4] = {-50.0f, 20.0f, 2.0f, 30.0f};
  // Here 0 is raised to the clip's top 10, while 900 and 400 are lowered to 200 and 100.
  const tl_float32 beyond[4] = {150.0f, 0.0f, 900.0f, 400.0f};
  ASSERT_TRUE(MenuDrawCommandBuffer::WriteSetClampedScissor(&buffer_, inside));
  ASSERT_TRUE(MenuDrawCommandBuffer::WriteSetClampedScissor(&buffer_, leftOfClip));
  ASSERT_TRUE(MenuDrawCommandBuffer::WriteSetClampedScissor(&buffer_, beyond));
  ASSERT_TRUE(MenuDrawCommandBuffer::WriteSetScissorFromClip(&buffer_));
  const std::vector<std::string> calls = ReplayAll();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "SetScissorRect(10,20,100,50)");
  EXPECT_EQ(calls[1], "SetScissorRect(5,20,5,30)");  // zero width at the clip's left edge
  EXPECT_EQ(calls[2], "SetScissorRect(150,10,200,100)");
  EXPECT_EQ(calls[3], "SetScissorRect(5,10,200,100)");
}

TEST_F(MenuDrawCommandBufferTest, ACommandThatDoesNotFitStopsRecordingForTheFrame) {
  alignas(16) tl_uint8 memory[48];
  buffer_.SetBuffer(sizeof memory, memory, nullptr);
  const tl_float32 r[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  // Routine (8 bytes) and rectangle (16 bytes): the first ends at 24, the second
  // would end exactly at 48, which is not below the end.
  EXPECT_TRUE(MenuDrawCommandBuffer::WriteSetClampedScissor(&buffer_, r));
  EXPECT_FALSE(MenuDrawCommandBuffer::WriteSetClampedScissor(&buffer_, r));
  EXPECT_TRUE(buffer_.IsRecordingStopped());
  // A smaller command that would still fit is not recorded either: the frame stopped.
  EXPECT_FALSE(MenuDrawCommandBuffer::WriteSetScissorFromClip(&buffer_));
  // The refused command did not move the recorded end, so the replay stops after the first one.
  EXPECT_EQ(buffer_.GetRecordedEnd(), memory + 24);
  EXPECT_EQ(ReplayAll(), std::vector<std::string>{"SetScissorRect(10,20,30,40)"});
  // The next frame records afresh.
  buffer_.SetBuffer(sizeof memory, memory, nullptr);
  EXPECT_FALSE(buffer_.IsRecordingStopped());
  EXPECT_TRUE(MenuDrawCommandBuffer::WriteSetScissorFromClip(&buffer_));
}

TEST_F(MenuDrawCommandBufferTest, AnEmptyBufferRecordsNothing) {
  // The fixture gives the buffer no block, so even the smallest command is refused and the replay
  // has nothing to run.
  EXPECT_FALSE(MenuDrawCommandBuffer::WriteSetScissorFromClip(&buffer_));
  EXPECT_TRUE(ReplayAll().empty());
}

}  // namespace zarn_draw_entity_test
