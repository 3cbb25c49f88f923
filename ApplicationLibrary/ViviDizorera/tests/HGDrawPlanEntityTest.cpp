/*
 * Drives a draw plan entity through its command stream and checks the objects it ends up holding.
 * A test writes packets through the fixture's writer, either with the HGCommandWriter helpers or
 * word by word, and the plan changes when Replay decodes them. Codes, Plan and Object then read
 * the list back by index. LivePlan has to come first, because the later packets address an entity
 * that must already exist. The fixture's heap_ counts and refuses allocations for the tests on
 * memory, and system_ takes the replacement runner for the test on execution. The last tests build
 * the plan objects directly, without packets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawPlanTestSupport.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace hg_draw_plan_entity_test {

using namespace TLHG;
using hg_draw_plan_support::DrawPlanFixture;

// Adds hand-written packets to the shared fixture. Tests use them where the HGCommandWriter
// helpers cannot produce the bytes wanted, such as unknown codes, explicit rectangles or counts
// that do not match the payload.
class HGDrawPlanEntityFixture : public DrawPlanFixture {
 protected:
  // A kind-22 packet: the command code, then words.
  void Command(tl_uint32 plan, tl_uint32 code, std::initializer_list<tl_uint32> words = {}) {
    // The plan handle goes into BeginPacket and the code is the first payload word, so everything
    // after the code is laid out as that code demands. Nothing here checks that the number of
    // words fits the code.
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(code);
    for (tl_uint32 w : words) W()->PutU32(w);
    W()->EndPacket();
  }
  void PutRect(const HGDrawPlanRect& r) { W()->PutBytes(&r, sizeof r); }
  // Reserves 16 bytes on a 16-byte boundary, so padding may come before the colour. A packet that
  // carries colours therefore changes length with the position it starts at, which is why some
  // tests write a short command first.
  void PutColor(const tl_float32* c) { std::memcpy(W()->Reserve(16, 16), c, 16); }
  // A plan entity that exists (its create packet replayed).
  tl_uint32 LivePlan() {
    const tl_uint32 plan = CreatePlan();
    // Without this replay the create packet would still be waiting in the buffer, and Plan or
    // Codes would have no entity to look at.
    Replay();
    return plan;
  }
};

bool SameRect(const HGDrawPlanRect& a, const HGDrawPlanRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Which objects each command code appends; commands the list does not hold append
// nothing and leave the next packet readable.
TEST_F(HGDrawPlanEntityFixture, DecodingAppendsTheObjectsOfEachCode) {
  // One row of the table: the code to send, a function that writes what follows the code, and the
  // codes of the objects expected in the list, in order. An empty list means the command is
  // skipped.
  struct Case {
    tl_uint32 code;
    std::function<void(HGCommandWriter*)> payload;
    std::vector<tl_uint32> appended;
  };
  auto words = [](std::initializer_list<tl_uint32> list) {
    // The array behind an initializer_list lives no longer than the expression that made it, while
    // the payload function runs later in the loop. The words are copied into a vector, and the
    // lambda holds its own copy of that.
    std::vector<tl_uint32> v(list);
    return [v](HGCommandWriter* w) {
      for (tl_uint32 x : v) w->PutU32(x);
    };
  };
  auto flushOwn = [](HGCommandWriter* w) {
    w->PutU32(1);
    w->PutU8(1);
  };
  // Two handles, then a flag byte of 1 for each rectangle, meaning that none follows, then source
  // mip level, slice or face, and filter.
  auto stretch = [](HGCommandWriter* w) {
    w->PutU32(1);
    w->PutU32(2);
    w->PutU8(1);
    w->PutU8(1);
    w->PutU32(0);
    w->PutU32(0);
    w->PutU32(2);
  };
  // The three leading words are surface, texture and flag. The first two bytes leave out the
  // source rectangle and the destination point, the two words are mip level and face, the next
  // byte leaves out the parameters, and the last one marks the flush asynchronous.
  auto flush = [](HGCommandWriter* w) {
    for (int i = 0; i < 3; ++i) w->PutU32(1);
    w->PutU8(1);
    w->PutU8(1);
    w->PutU32(0);
    w->PutU32(0);
    w->PutU8(1);
    w->PutU8(1);
  };
  auto tiling = [](HGCommandWriter* w) {
    for (int i = 0; i < 5; ++i) w->PutU32(0);  // four handles, no rectangles
    // Start of the tiling block: flag, rectangle reference, colour reference, clear depth and
    // stencil. The resolve block repeats that order and ends with one more reference, to the clear
    // parameters. Null colour and parameter references mean that no such data follows in the
    // packet.
    w->PutU32(0);
    w->PutAddress(nullptr);
    w->PutAddress(nullptr);
    w->PutF32(1.0f);
    w->PutU32(0);
    w->PutU32(0);
    w->PutAddress(nullptr);
    w->PutAddress(nullptr);
    w->PutF32(1.0f);
    w->PutU32(0);
    w->PutAddress(nullptr);
  };
  // The small codes that are held expand to a Begin and End pair: 27 is 0x1B and gives 0x1001B and
  // 0x2001B. The larger held codes append one object with that same code. The two forms are not
  // interchangeable: 6 yields 0x10006 and 0x20006, yet sending 0x10006 or 0x20006 directly appends
  // nothing.
  const std::vector<Case> cases = {
      {0x10001, words({}), {0x10001}},
      {0x10002, words({1, 2}), {0x10002}},
      {0x10003, tiling, {0x10003}},
      {0x10004, words({1}), {0x10004}},
      {0x10005, words({1}), {0x10005}},
      {0x20001, words({}), {0x20001}},
      {0x20003, words({}), {0x20003}},
      {0x20005, words({}), {0x20005}},
      {0x30001, words({1, 2, 3}), {0x30001}},
      {0x30002, words({4, 5}), {0x30002}},
      {0x3000B, words({1}), {0x3000B}},
      {0x30010, words({1}), {0x30010}},
      {0x30011, words({1, 2, 3, 4, 0, 0}), {0x30011}},
      {0x30012, words({1, 2, 3, 4}), {0x30012}},
      {0x30013, words({0, 0}), {0x30013}},
      {0x30016, words({1, 2, 3, 4}), {0x30016}},
      {0x30019, words({1}), {0x30019}},
      {6, words({1}), {0x10006, 0x20006}},
      {7, words({1}), {0x10007, 0x20007}},
      {8, flush, {0x10008, 0x20008}},
      {9, words({7, 0, 0, 0}), {0x10009, 0x20009}},
      {10, words({1}), {0x1000A, 0x2000A}},
      {26, flushOwn, {0x1001A, 0x2001A}},
      {27, stretch, {0x1001B, 0x2001B}},
      // Not held by a list.
      {0x30005, words({0xDEAD, 0xBEEF}), {}},
      {0x30003, words({1}), {}},
      {0x3001A, words({1}), {}},
      {0x20006, words({}), {}},
      {0x10006, words({1}), {}},
      {11, words({1, 2}), {}},
      {25, words({}), {}},
      {0x1001C, words({}), {}},
      {0, words({}), {}},
  };
  const tl_uint32 plan = LivePlan();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    // One plan serves the whole table, so the list is emptied in the same replay, ahead of the
    // command under test. Otherwise Codes would also return the objects of the earlier rows.
    HGCommandWriter::ClearDrawPlan(W(), plan);
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(c.code);
    c.payload(W());
    W()->EndPacket();
    HGCommandWriter::AddDrawStageMask(W(), plan, 0x5A5A5A5Au);  // the next packet reads normally
    Replay();
    std::vector<tl_uint32> expected = c.appended;
    // The mask command that closes each round appends one object of its own, so a skipped code
    // still leaves a list of one.
    expected.push_back(0x3000F);
    EXPECT_EQ(expected, Codes(plan));
    // Checking the operand as well as the code shows that decoding resumed at the right byte. A
    // payload read too short or too long would put another word into the mask.
    EXPECT_EQ(0x5A5A5A5Au, Object<HGDrawPlan_AddDrawStageMask>(plan, Plan(plan)->GetPlanCount() - 1)->m_drawStageMask);
  }
}

TEST_F(HGDrawPlanEntityFixture, StretchRectFlagsAndRectanglesAtTheirOffsets) {
  const tl_uint32 plan = LivePlan();
  // Both flags 1: no rectangles, both default bits.
  HGCommandWriter::StretchRect(W(), plan, 0x80000031u, 0x80000032u);
  // Both flags 0: the rectangles follow at the next multiple of 4.
  const HGDrawPlanRect src = {1, -2, 300, 400};
  const HGDrawPlanRect dst = {-5, 6, 70, 80};
  // Taken before BeginPacket, since the offsets checked below count from here. The three words
  // fill bytes 0 to 11, the first flag is byte 12, and the source rectangle is padded from 13 up
  // to 16.
  tl_uint8* packet = W()->cursor;
  W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
  W()->PutU32(27);
  W()->PutU32(0x80000033u);
  W()->PutU32(0x80000034u);
  W()->PutU8(0);
  PutRect(src);
  W()->PutU8(0);
  PutRect(dst);
  W()->PutU32(3);
  W()->PutU32(5);
  W()->PutU32(4);
  W()->EndPacket();
  // The layout: source 16-31, second flag at 32, destination 36-51, words at 52, 56, 60.
  EXPECT_EQ(0, std::memcmp(packet + 16, &src, 16));
  EXPECT_EQ(0, packet[32]);
  EXPECT_EQ(0, std::memcmp(packet + 36, &dst, 16));
  tl_uint32 tail[3];
  // Copied out as bytes, which avoids reading words through a cast byte pointer.
  std::memcpy(tail, packet + 52, 12);
  EXPECT_EQ(3u, tail[0]);
  EXPECT_EQ(5u, tail[1]);
  EXPECT_EQ(4u, tail[2]);
  Replay();

  ASSERT_EQ((std::vector<tl_uint32>{0x1001B, 0x2001B, 0x1001B, 0x2001B}), Codes(plan));
  auto* defaulted = Object<HGDrawPlan_BeginStretchRect>(plan, 0);
  // Bit 1 stands for the default source and bit 2 for the default destination, so leaving both
  // rectangles out gives 3.
  EXPECT_EQ(3u, defaulted->m_flags);
  EXPECT_EQ(0x80000031u, defaulted->m_hTextureEntity);
  EXPECT_EQ(0x80000032u, defaulted->m_hSurfaceEntity);
  // The call above names no filter, so 2 is what the writer puts in by itself.
  EXPECT_EQ(2u, defaulted->m_filter);
  // Every stretch appends a Begin and an End, which puts the second Begin at index 2.
  auto* given = Object<HGDrawPlan_BeginStretchRect>(plan, 2);
  EXPECT_EQ(0u, given->m_flags);
  EXPECT_TRUE(SameRect(src, given->m_srcRect));
  EXPECT_TRUE(SameRect(dst, given->m_dstRect));
  EXPECT_EQ(3, given->m_srcMipLevel);
  EXPECT_EQ(5, given->m_srcSliceOrFace);
  EXPECT_EQ(4u, given->m_filter);
}

TEST_F(HGDrawPlanEntityFixture, AFlushWithParametersTakesItsColourAtSixteenAndPointsAtItsOwnCopy) {
  const tl_uint32 plan = LivePlan();
  const HGDrawPlanRect src = {0, 0, 64, 32};
  const tl_float32 color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // The packet carries this address merely as a sign that a colour follows. The value behind it is
  // of no interest, and the decoded object must not keep pointing here.
  const int marker = 0;
  // A two-word command first, so that the colours need padding to reach 16.
  HGCommandWriter::AddDrawStageMask(W(), plan, 1);
  // The same packet twice, with and without a colour. The second run shows that a null reference
  // makes the decoder expect no colour bytes and go straight on to the last flag.
  for (const bool withColor : {true, false}) {
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(8);
    W()->PutU32(0x80000041u);
    W()->PutU32(0x80000042u);
    W()->PutU32(0x11);
    // In this packet a flag byte of 0 announces data and 1 stands for a default. All three
    // optional items, the rectangle, the point and the parameters, are given here, so the decoded
    // m_flags is 0.
    W()->PutU8(0);
    PutRect(src);
    W()->PutU8(0);
    W()->PutU32(static_cast<tl_uint32>(-3));
    W()->PutU32(9);
    W()->PutU32(2);  // mip
    W()->PutU32(4);  // face
    W()->PutU8(0);   // parameters follow
    // The parameter words follow the members of m_param: exponent bias, colour reference, depth,
    // stencil, format change, new colour format, new exponent bias, new depth format. The colour
    // itself comes after the whole group, not next to its reference.
    W()->PutU32(static_cast<tl_uint32>(-1));
    W()->PutAddress(withColor ? &marker : nullptr);
    W()->PutF32(0.5f);
    W()->PutU32(0x80);
    W()->PutU32(1);
    W()->PutU32(21);
    W()->PutU32(static_cast<tl_uint32>(-2));
    W()->PutU32(75);
    if (withColor) PutColor(color);
    W()->PutU8(0);  // not asynchronous
    W()->EndPacket();
  }
  Replay();
  ASSERT_EQ((std::vector<tl_uint32>{0x3000F, 0x10008, 0x20008, 0x10008, 0x20008}), Codes(plan));
  // Index 0 is the mask command and each flush takes two entries, so the Begin objects are at 1
  // and 3.
  for (const tl_uint32 index : {1u, 3u}) {
    SCOPED_TRACE(index);
    auto* f = Object<HGDrawPlan_BeginFlushRenderTarget>(plan, index);
    // The object holds a colour that is kept on a 16-byte boundary, so its own address has to be a
    // multiple of 16 as well.
    EXPECT_EQ(0u, reinterpret_cast<tl_size>(f) % 16);
    EXPECT_EQ(0x80000041u, f->m_hSurfaceEntity);
    EXPECT_EQ(0x80000042u, f->m_hTextureEntity);
    EXPECT_EQ(0x11u, f->m_flag);
    EXPECT_TRUE(SameRect(src, f->m_srcRect));
    EXPECT_EQ(-3, f->m_dstPoint[0]);
    EXPECT_EQ(9, f->m_dstPoint[1]);
    EXPECT_EQ(2, f->m_dstMipLevel);
    EXPECT_EQ(4, f->m_dstSliceOrFace);
    EXPECT_EQ(0u, f->m_flags);
    EXPECT_EQ(-1, f->m_param.ColorExpBias);
    EXPECT_EQ(0.5f, f->m_param.ClearZ);
    EXPECT_EQ(0x80u, f->m_param.ClearStencil);
    EXPECT_EQ(1, f->m_param.bChangeFormat);
    EXPECT_EQ(21u, f->m_param.NewColorFormat);
    EXPECT_EQ(-2, f->m_param.NewColorExpBias);
    EXPECT_EQ(75u, f->m_param.NewDepthFormat);
    EXPECT_EQ(0, f->m_isAsync);
  }
  auto* colored = Object<HGDrawPlan_BeginFlushRenderTarget>(plan, 1);
  // The reference has been redirected from the packet's address to the copy inside the object. It
  // therefore stays valid after the command buffer is reused, but it would be wrong in an object
  // copied byte by byte.
  EXPECT_EQ(colored->m_clearColor, colored->m_param.pClearColor);
  EXPECT_EQ(0, std::memcmp(color, colored->m_clearColor, 16));
  auto* plain = Object<HGDrawPlan_BeginFlushRenderTarget>(plan, 3);
  EXPECT_EQ(nullptr, plain->m_param.pClearColor);
  const tl_float32 zero[4] = {};
  EXPECT_EQ(0, std::memcmp(zero, plain->m_clearColor, 16));
}

TEST_F(HGDrawPlanEntityFixture, PredicatedTilingTakesItsRectanglesColoursAndParameters) {
  const tl_uint32 plan = LivePlan();
  const HGDrawPlanRect tiles[3] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}};
  const HGDrawPlanRect resolves[3] = {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 5, 6, 6}};
  const tl_float32 tilingColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const tl_float32 resolveColor[4] = {0.0f, 0.0f, 1.0f, 0.5f};
  // As with the flush, only a non-null address is needed. It says that an item is present, and the
  // item's data is written later in the packet.
  const int present = 0;
  // Writes a tiling packet that announces count rectangles per block. With items set, the colour
  // and parameter references are non-null and their data follows. The announced count may exceed
  // what is written, which the refusal cases rely on.
  auto tilingPacket = [&](tl_uint32 count, bool items) {
    W()->BeginPacket(kHGCmdAppendDrawPlan, plan);
    W()->PutU32(0x10003);
    for (tl_uint32 h : {0x80000051u, 0x80000052u, 0x80000053u, 0x80000054u}) W()->PutU32(h);
    W()->PutU32(count);
    W()->PutU32(0x71);  // tiling block
    W()->PutAddress(&present);
    W()->PutAddress(items ? &present : nullptr);
    W()->PutF32(0.25f);
    W()->PutU32(3);
    W()->PutU32(0x72);  // resolve block
    W()->PutAddress(&present);
    W()->PutAddress(items ? &present : nullptr);
    W()->PutF32(0.75f);
    W()->PutU32(4);
    W()->PutAddress(items ? &present : nullptr);
    if (items) {
      // The order of the trailing data is fixed: tiling colour, resolve colour, three clear
      // parameter words, then the tiling rectangles and the resolve rectangles. Exchanging any two
      // of these would decode into the wrong fields.
      PutColor(tilingColor);
      PutColor(resolveColor);
      for (tl_uint32 w : {5u, static_cast<tl_uint32>(-6), 7u}) W()->PutU32(w);
    }
    // At most three rectangles per block are written. A count of 5 asks for 2 x 5 x 16 = 160 bytes
    // of rectangles, while the packet holds 2 x 3 x 16 = 96.
    for (tl_uint32 i = 0; i < count && i < 3; ++i) PutRect(tiles[i]);
    for (tl_uint32 i = 0; i < count && i < 3; ++i) PutRect(resolves[i]);
    W()->EndPacket();
  };
  HGCommandWriter::AddDrawStageMask(W(), plan, 1);  // the colours need padding to reach 16
  tilingPacket(3, true);
  tilingPacket(0, false);  // no rectangles whatever the references say, no colours
  tilingPacket(17, true);  // more than the arrays hold: refused
  tilingPacket(5, true);   // five announced, three in the packet: refused
  // Follows the two refused packets to show that refusing one does not upset the reading of the
  // next. It is the 0x20001 at the end of the expected list.
  HGCommandWriter::EndDrawPlan(W(), plan);
  const std::string trace = ReplayTraced();
  EXPECT_NE(std::string::npos, trace.find("predicated tiling with 17 rectangles refused")) << trace;
  EXPECT_NE(std::string::npos, trace.find("predicated tiling with 5 rectangles refused: they pass the end of its packet"))
      << trace;
  ASSERT_EQ((std::vector<tl_uint32>{0x3000F, 0x10003, 0x10003, 0x20001}), Codes(plan));

  auto* t = Object<HGDrawPlan_BeginPredicatedTilingTargetSurface>(plan, 1);
  EXPECT_EQ(0u, reinterpret_cast<tl_size>(t) % 16);
  EXPECT_EQ(0x80000051u, t->m_hRenderTargetSurfaceEntity);
  EXPECT_EQ(0x80000052u, t->m_hDepthStencilSurfaceEntity);
  EXPECT_EQ(0x80000053u, t->m_hResolveTextureEntity);
  EXPECT_EQ(0x80000054u, t->m_hResolveDepthStencilTextureEntity);
  EXPECT_EQ(0x71u, t->m_tilingFlag);
  EXPECT_EQ(0x72u, t->m_resolveFlag);
  EXPECT_EQ(3, t->m_rectNum);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(SameRect(tiles[i], t->m_tilingRectArray[i])) << i;
    EXPECT_TRUE(SameRect(resolves[i], t->m_resolveRectArray[i])) << i;
  }
  // Entries past the announced count are zero in a freshly decoded object, so m_rectNum is what
  // tells how many are real.
  EXPECT_TRUE(SameRect(HGDrawPlanRect{}, t->m_tilingRectArray[3]));
  EXPECT_EQ(0.25f, t->m_tilingClearZ);
  EXPECT_EQ(0.75f, t->m_resolveClearZ);
  EXPECT_EQ(3u, t->m_tilingClearStencil);
  EXPECT_EQ(4u, t->m_resolveClearStencil);
  EXPECT_EQ(0, std::memcmp(tilingColor, t->m_tilingClearColor, 16));
  EXPECT_EQ(0, std::memcmp(resolveColor, t->m_resolveClearColor, 16));
  EXPECT_EQ(1u, t->m_isExistResolveClearParam);
  EXPECT_EQ(5u, t->m_resolveClearParam.ColorFormat);
  EXPECT_EQ(-6, t->m_resolveClearParam.ColorExpBias);
  EXPECT_EQ(7u, t->m_resolveClearParam.DepthFormat);

  auto* empty = Object<HGDrawPlan_BeginPredicatedTilingTargetSurface>(plan, 2);
  // This packet had non-null rectangle references but a count of 0. The count decides, and nothing
  // is copied.
  EXPECT_EQ(0, empty->m_rectNum);
  EXPECT_TRUE(SameRect(HGDrawPlanRect{}, empty->m_tilingRectArray[0]));
  const tl_float32 zero[4] = {};
  EXPECT_EQ(0, std::memcmp(zero, empty->m_tilingClearColor, 16));
  EXPECT_EQ(0, std::memcmp(zero, empty->m_resolveClearColor, 16));
  EXPECT_EQ(0u, empty->m_isExistResolveClearParam);
}

// Every writer's packet decodes to objects that carry the writer's operands.
TEST_F(HGDrawPlanEntityFixture, EveryWritersPacketDecodesToItsOperands) {
  // A row names a writer, calls it, lists the codes it must lead to, and checks the fields of the
  // resulting objects. The checks fetch objects by index and cast them without a test of their
  // own.
  struct Case {
    const char* name;
    std::function<void(HGCommandWriter*, tl_uint32)> write;
    std::vector<tl_uint32> codes;
    std::function<void(HGDrawPlanContainerEntity*)> check;
  };
  // The two handles differ so that a mix-up of operands shows, for example render target against
  // depth surface. They are plain numbers here, and no entity is created for them.
  const tl_uint32 a = 0x80000061u;
  const tl_uint32 b = 0x80000062u;
  const tl_uint32 color = 0xFF102030u;
  const std::vector<Case> cases = {
      {"BeginDrawPlan", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::BeginDrawPlan(w, p); }, {0x10001},
       [](HGDrawPlanContainerEntity*) {}},
      {"EndDrawPlan", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::EndDrawPlan(w, p); }, {0x20001},
       [](HGDrawPlanContainerEntity*) {}},
      {"AddDrawPlan", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddDrawPlan(w, p, a); }, {0x30001},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_AddDrawPlan*>(e->GetPlan(0));
         EXPECT_EQ(a, o->m_hDrawPlanEntity);
         EXPECT_EQ(0u, o->m_hDrawPlanIncludeEntity);
         EXPECT_EQ(0u, o->m_includeArgument);
       }},
      {"BeginTargetSurface", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::BeginTargetSurface(w, p, a, b); },
       {0x10002, 0x30014, 0x30017},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_BeginTargetSurface*>(e->GetPlan(0));
         EXPECT_EQ(a, o->m_hRenderTargetSurfaceEntity);
         EXPECT_EQ(b, o->m_hDepthStencilSurfaceEntity);
         // One writer call yields three objects. The viewport and the scissor box both take the
         // render target's handle a, not the depth surface's b.
         EXPECT_EQ(a, static_cast<HGDrawPlan_AddSurfaceViewportRect*>(e->GetPlan(1))->m_hSurfaceEntity);
         EXPECT_EQ(a, static_cast<HGDrawPlan_AddSurfaceScissorBox*>(e->GetPlan(2))->m_hSurfaceEntity);
       }},
      {"EndTargetSurface", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::EndTargetSurface(w, p); }, {0x20002},
       [](HGDrawPlanContainerEntity*) {}},
      {"BeginTargetCamera", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::BeginTargetCamera(w, p, a, 1); },
       {0x10004, 0x3000B},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(a, static_cast<HGDrawPlan_BeginTargetCamera*>(e->GetPlan(0))->m_hCameraEntity);
         // With a last argument of 1 the same camera is also added as the culling camera, as a
         // second object.
         EXPECT_EQ(a, static_cast<HGDrawPlan_AddCullingCamera*>(e->GetPlan(1))->m_hCullingCameraEntity);
       }},
      {"EndTargetCamera", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::EndTargetCamera(w, p); }, {0x20004},
       [](HGDrawPlanContainerEntity*) {}},
      {"BeginTargetScene", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::BeginTargetScene(w, p, b); },
       {0x10005},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(b, static_cast<HGDrawPlan_BeginTargetScene*>(e->GetPlan(0))->m_hSceneEntity);
       }},
      {"EndTargetScene", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::EndTargetScene(w, p); }, {0x20005},
       [](HGDrawPlanContainerEntity*) {}},
      {"AddCullingCamera", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddCullingCamera(w, p, b); },
       {0x3000B},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(b, static_cast<HGDrawPlan_AddCullingCamera*>(e->GetPlan(0))->m_hCullingCameraEntity);
       }},
      {"AddDrawContextFactory",
       [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddDrawContextFactory(w, p, a); }, {0x3000D},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(a, static_cast<HGDrawPlan_AddDrawContextFactory*>(e->GetPlan(0))->m_hDrawContextFactoryEntity);
       }},
      {"AddDrawStageMask", [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddDrawStageMask(w, p, 0x80000001u); },
       {0x3000F},
       [](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(0x80000001u, static_cast<HGDrawPlan_AddDrawStageMask*>(e->GetPlan(0))->m_drawStageMask);
       }},
      {"AddSurfaceViewportRect",
       [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddSurfaceViewportRect(w, p, b); }, {0x30014},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(b, static_cast<HGDrawPlan_AddSurfaceViewportRect*>(e->GetPlan(0))->m_hSurfaceEntity);
       }},
      {"AddViewportRect then AddScissorBox",
       [&](HGCommandWriter* w, tl_uint32 p) {
         HGCommandWriter::AddViewportRect(w, p, HGDrawPlanRect{0, 8, 512, 256});
         HGCommandWriter::AddScissorBox(w, p, HGDrawPlanRect{0, 8, 512, 256});  // the repeat form
       },
       {0x30012, 0x30016},
       [&](HGDrawPlanContainerEntity* e) {
         const HGDrawPlanRect& v = static_cast<HGDrawPlan_AddViewportRect*>(e->GetPlan(0))->m_viewportRect;
         const HGDrawPlanRect& s = static_cast<HGDrawPlan_AddScissorBox*>(e->GetPlan(1))->m_scissorBox;
         // Both objects must hold the full rectangle, even though the scissor box was written as a
         // repeat of the viewport. The four edges have different values, so swapped fields would
         // be noticed.
         for (const HGDrawPlanRect* r : {&v, &s}) {
           EXPECT_EQ(0, r->left);
           EXPECT_EQ(8, r->top);
           EXPECT_EQ(512, r->right);
           EXPECT_EQ(256, r->bottom);
         }
       }},
      {"AddSurfaceScissorBox", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddSurfaceScissorBox(w, p, b); },
       {0x30017},
       [&](HGDrawPlanContainerEntity* e) {
         EXPECT_EQ(b, static_cast<HGDrawPlan_AddSurfaceScissorBox*>(e->GetPlan(0))->m_hSurfaceEntity);
       }},
      {"ClearRenderTarget",
       [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::ClearRenderTarget(w, p, 6, color, 0.5f, 0x33); },
       {0x10009, 0x20009},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_BeginClearRenderTarget*>(e->GetPlan(0));
         EXPECT_EQ(6u, o->m_clearFlag);
         EXPECT_EQ(color, o->m_color);
         EXPECT_EQ(0.5f, o->m_depth);
         EXPECT_EQ(0x33u, o->m_stencil);
       }},
      {"FlushRenderTarget", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::FlushRenderTarget(w, p, a, b); },
       {0x10008, 0x20008},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_BeginFlushRenderTarget*>(e->GetPlan(0));
         EXPECT_EQ(a, o->m_hSurfaceEntity);
         EXPECT_EQ(b, o->m_hTextureEntity);
         EXPECT_EQ(0u, o->m_flag);
         // Bits 1, 2 and 4 together: the source rectangle, the destination point and the
         // parameters were all left out.
         EXPECT_EQ(7u, o->m_flags);
         EXPECT_EQ(0, o->m_dstMipLevel);
         EXPECT_EQ(0, o->m_dstSliceOrFace);
         EXPECT_EQ(1, o->m_isAsync);
         EXPECT_EQ(nullptr, o->m_param.pClearColor);
       }},
      {"StretchRect", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::StretchRect(w, p, a, b); },
       {0x1001B, 0x2001B},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_BeginStretchRect*>(e->GetPlan(0));
         EXPECT_EQ(a, o->m_hTextureEntity);
         EXPECT_EQ(b, o->m_hSurfaceEntity);
         EXPECT_EQ(3u, o->m_flags);
         EXPECT_EQ(0, o->m_srcMipLevel);
         EXPECT_EQ(0, o->m_srcSliceOrFace);
         EXPECT_EQ(2u, o->m_filter);
       }},
      {"FlushRenderTargetOwn", [&](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::FlushRenderTargetOwn(w, p, a); },
       {0x1001A, 0x2001A},
       [&](HGDrawPlanContainerEntity* e) {
         auto* o = static_cast<HGDrawPlan_BeginFlushRenderTarget_Own*>(e->GetPlan(0));
         EXPECT_EQ(a, o->m_hSurfaceEntity);
         EXPECT_EQ(1u, o->m_flags);
       }},
  };
  const tl_uint32 plan = LivePlan();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGCommandWriter::ClearDrawPlan(W(), plan);
    c.write(W(), plan);
    Replay();
    // This has to be an ASSERT and come before the check. The checks cast GetPlan(0) and its
    // neighbours to a fixed type, which holds only when the codes match.
    ASSERT_EQ(c.codes, Codes(plan));
    c.check(Plan(plan));
  }
}

TEST_F(HGDrawPlanEntityFixture, ClearEmptiesTheListAndAppendingAfterwardsStartsAfresh) {
  const tl_uint32 plan = LivePlan();
  HGCommandWriter::ClearDrawPlan(W(), plan);  // empty: nothing to do
  Replay();
  EXPECT_EQ(0u, Plan(plan)->GetPlanCount());
  // An index at or past the count gives null, and on an empty list that includes 0.
  EXPECT_EQ(nullptr, Plan(plan)->GetPlan(0));

  HGCommandWriter::BeginDrawPlan(W(), plan);
  HGCommandWriter::ClearRenderTarget(W(), plan, 7, 0, 1.0f, 0);
  Replay();
  ASSERT_EQ((std::vector<tl_uint32>{0x10001, 0x10009, 0x20009}), Codes(plan));
  EXPECT_EQ(0x20009u, Plan(plan)->GetPlan(2)->m_code);
  EXPECT_EQ(nullptr, Plan(plan)->GetPlan(3));  // the list length
  // Taken with three objects in the list, so that the later difference covers what the clear gives
  // back.
  const int freedBefore = heap_.frees;

  HGCommandWriter::ClearDrawPlan(W(), plan);
  HGCommandWriter::AddDrawStageMask(W(), plan, 1);
  Replay();
  EXPECT_EQ((std::vector<tl_uint32>{0x3000F}), Codes(plan));
  // The earlier list had an object at index 1. Null here shows that the new list does not reach
  // back to the old entries.
  EXPECT_EQ(nullptr, Plan(plan)->GetPlan(1));
  EXPECT_GE(heap_.frees - freedBefore, 4) << "three objects and the old list storage";
}

TEST_F(HGDrawPlanEntityFixture, EachAppendedCommandIsTracedOnce) {
  const tl_uint32 plan = LivePlan();
  HGCommandWriter::ClearRenderTarget(W(), plan, 7, 0, 1.0f, 0);
  HGCommandWriter::BeginTargetScene(W(), plan, 0x80000001u);
  // Sent between two commands that are held, to show that a skipped code leaves no gap or extra
  // line in the trace.
  Command(plan, 0x30005, {1});  // not held: no line
  HGCommandWriter::EndDrawPlan(W(), plan);
  // Id is the low part of the code and Type the high part: 9 prints as 9 and 0, 0x10005 as 5 and
  // 1, 0x20001 as 1 and 2. The line describes the command as sent, so the clear gives one line
  // although it appends two objects.
  EXPECT_EQ("Add_DrawPlan> Id[9] Type[0]\nAdd_DrawPlan> Id[5] Type[1]\nAdd_DrawPlan> Id[1] Type[2]\n",
            ReplayTraced());
}

// A command whose objects the heap cannot give is dropped whole, never kept half or as null.
TEST_F(HGDrawPlanEntityFixture, ACommandTheHeapCannotHoldIsDropped) {
  struct Case {
    const char* name;
    int refuse;  // the allocation refused, counted from the replay's first one
    std::function<void(HGCommandWriter*, tl_uint32)> write;
  };
  // The numbers follow the order of allocation. A single command takes its object first and the
  // list storage second. A pair takes Begin, End and then the storage, so 2 hits the End object
  // and 3 the storage.
  const std::vector<Case> cases = {
      {"the object", 1, [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddDrawStageMask(w, p, 3); }},
      {"the list storage", 2, [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::AddDrawStageMask(w, p, 3); }},
      {"the End object", 2,
       [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::ClearRenderTarget(w, p, 7, 0, 1.0f, 0); }},
      {"the list storage of a pair", 3,
       [](HGCommandWriter* w, tl_uint32 p) { HGCommandWriter::ClearRenderTarget(w, p, 7, 0, 1.0f, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new plan for every row, because its list has no storage yet. On a plan that already held
    // objects, the storage might not need to be allocated and the count would point at something
    // else.
    const tl_uint32 plan = LivePlan();
    c.write(W(), plan);
    HGCommandWriter::EndDrawPlan(W(), plan);
    // Armed after all packets are written and after LivePlan has replayed, so that counting starts
    // with the first allocation of the replay below.
    heap_.RefuseNext(c.refuse);
    const std::string trace = ReplayTraced();
    EXPECT_NE(std::string::npos, trace.find("dropped")) << trace;
    // The next command found room and is the only one held.
    EXPECT_EQ((std::vector<tl_uint32>{0x20001}), Codes(plan));
    EXPECT_EQ(1u, Plan(plan)->GetPlanCount());
  }
}

TEST_F(HGDrawPlanEntityFixture, APlanNeedsAHeapThatHoldsContainers) {
  heap_.containers = false;
  CreatePlan();
  // The heap's kind is tested when the packet is replayed, not when CreatePlan writes it, so the
  // panic is expected around Replay.
  EXPECT_EQ("Tried to create container with incompatible heap.", gwtest::PanicText([&] { Replay(); }));
  heap_.containers = true;
  // The panic cut the replay short, so the writer is set back to its own buffer and the create
  // packet is not left waiting in it.
  W()->Reset(W()->GetBase(), W()->GetSize());
  // The entity's memory went back to the heap (checked when the test ends).
}

namespace {
// Records what the runner was given. It sits at namespace scope because the runner is installed as
// a plain function pointer, which has no room for a test object.
struct RunnerProbe {
  int calls = 0;
  HGSystem* system = nullptr;
  tl_uint32 plan = 0;
  HGScratchArena arena = {};
};
RunnerProbe gRunnerProbe;
tl_uint32 ProbePlanRunner(HGSystem* system, TLGR::TLDrawDevice*, tl_uint32 plan, HGScratchArena* arena) {
  ++gRunnerProbe.calls;
  gRunnerProbe.system = system;
  gRunnerProbe.plan = plan;
  // The arena is copied by value, since the test looks at it after the run. By then its memory has
  // gone back to the heap, so base and its neighbours may be compared but not read through.
  gRunnerProbe.arena = *arena;
  return 0x80000077u;
}
}  // namespace

TEST_F(HGDrawPlanEntityFixture, ExecuteNowRunsThePlanOverAScratchAreaAndFreesIt) {
  // The probe outlives a single test, so it is reset here to keep a repeated run from starting
  // with old counts.
  gRunnerProbe = RunnerProbe();
  const tl_uint32 plan = LivePlan();
  // The plan run itself (none installed in its place): the scratch area and all the
  // run took from the heap go back.
  W()->BeginPacket(kHGCmdExecuteDrawPlan, plan);
  // The one operand is the size of the scratch area in bytes, as the 256 sent further down and
  // found again in arena.size shows.
  W()->PutU32(1024);
  W()->EndPacket();
  // Allocations minus frees is the number of blocks still open. Comparing it before and after the
  // run finds a leak without knowing how many blocks the run takes, while the separate allocation
  // count shows that it took some.
  const int openBefore = heap_.allocations - heap_.frees;
  const int allocationsBefore = heap_.allocations;
  Replay();
  EXPECT_LT(allocationsBefore, heap_.allocations);
  EXPECT_EQ(openBefore, heap_.allocations - heap_.frees);

  system_.SetDrawPlanRunner(&ProbePlanRunner);
  W()->BeginPacket(kHGCmdExecuteDrawPlan, plan);
  W()->PutU32(256);
  W()->EndPacket();
  Replay();
  EXPECT_EQ(1, gRunnerProbe.calls);
  EXPECT_EQ(&system_, gRunnerProbe.system);
  EXPECT_EQ(plan, gRunnerProbe.plan);
  EXPECT_EQ(256u, gRunnerProbe.arena.size);
  // Cursor equal to base means that the run starts with the whole area unused, and end lies
  // exactly the requested size further on.
  EXPECT_EQ(gRunnerProbe.arena.base, gRunnerProbe.arena.cursor);
  EXPECT_EQ(gRunnerProbe.arena.base + 256, gRunnerProbe.arena.end);
  // The last block freed is the scratch area itself, so it is still there while the runner works.
  EXPECT_EQ(static_cast<void*>(gRunnerProbe.arena.base), heap_.lastFreed);

  // No scratch memory: the plan does not run.
  W()->BeginPacket(kHGCmdExecuteDrawPlan, plan);
  W()->PutU32(256);
  W()->EndPacket();
  // The first allocation of this replay is the scratch area. With it refused, the runner is not
  // called and the count stays at 1.
  heap_.RefuseNext(1);
  Replay();
  EXPECT_EQ(1, gRunnerProbe.calls);

  // The executant keeps the run's answer.
  HGScratchArena arena = {};
  // A null device and an empty arena are enough here, because the installed probe ignores the
  // device and merely copies the arena.
  HGDrawPlanExecutant executant(&system_, nullptr, plan, &arena);
  EXPECT_EQ(0u, executant.GetResult());
  executant.Execute();
  EXPECT_EQ(0x80000077u, executant.GetResult());
  EXPECT_STREQ("HGDrawPlanExecutant", executant.GetRuntimeClass()->GetName());
  system_.SetDrawPlanRunner(nullptr);
}

TEST_F(HGDrawPlanEntityFixture, DumpLinesOfColoursAndRectangles) {
  HGDrawPlan_BeginClearRenderTarget clear;
  // Stencil is left unset, so its line in the expected text also pins the zero a new object starts
  // with.
  clear.m_clearFlag = 7;
  clear.m_color = 0x80402010u;  // alpha 128, red 64, green 32, blue 16
  clear.m_depth = 1.0f;
  HGDrawPlan_AddScissorBox scissor;
  scissor.m_scissorBox = {1, -2, 640, 480};
  HGDrawPlan_AddDrawPlan include;
  include.m_hDrawPlanEntity = 0x80000005u;
  testing::internal::CaptureStderr();
  // The argument is the number of spaces put before each line: two for the clear, none for the
  // scissor box and one for the included plan.
  clear.Dump(2);
  scissor.Dump(0);
  include.Dump(1);
  HGDrawPlan_EndDrawPlan().Dump(0);  // nothing
  EXPECT_EQ(
      "  m_clearFlag = 0x00000007\n"
      "  m_color = R[64] G[32] B[16] A[128]\n"
      "  m_depth = 1.000000\n"
      "  m_stencil = 0x00000000\n"
      "m_scissorBox = (1, -2)-(640, 480)\n"
      " m_hDrawPlanEntity = 0x80000005\n"
      " m_hDrawPlanIncludeEntity = 0x00000000\n",
      testing::internal::GetCapturedStderr());
}

// The objects' own building steps: optional items set default bits or are copied, and
// what a default leaves alone stays as it was.
TEST(HGDrawPlanObjects, OptionalItemsSetDefaultBitsAndLeaveTheirFieldsAlone) {
  const HGDrawPlanRect r = {10, 20, 30, 40};
  HGDrawPlan_BeginStretchRect stretch;
  // A recognisable old value. The call passes null for the source, so the sevens must survive
  // while the default source bit is set. Whoever reads the object has to look at m_flags before
  // trusting the rectangle.
  stretch.m_srcRect = {7, 7, 7, 7};
  stretch.Set(1, 2, nullptr, &r, 0, 0, 2);
  EXPECT_EQ(1u, stretch.m_flags);
  EXPECT_TRUE(SameRect(r, stretch.m_dstRect));
  EXPECT_TRUE(SameRect(HGDrawPlanRect{7, 7, 7, 7}, stretch.m_srcRect));

  HGDrawPlan_BeginFlushRenderTarget flush;
  const tl_float32 earlier[4] = {9.0f, 8.0f, 7.0f, 6.0f};
  std::memcpy(flush.m_clearColor, earlier, 16);
  HGResolveParameters param = {};
  param.ClearZ = 1.0f;
  // The source rectangle and the parameters are given and the destination point is not, so exactly
  // one default bit is expected. The parameters have no colour, which makes the reference null but
  // leaves the stored colour bytes as they were.
  flush.Set(1, 2, 0, &r, nullptr, 0, 0, &param, 1);
  EXPECT_EQ(HGDrawPlan_BeginFlushRenderTarget::kDefaultDstPoint, flush.m_flags);
  EXPECT_EQ(nullptr, flush.m_param.pClearColor);
  EXPECT_EQ(0, std::memcmp(earlier, flush.m_clearColor, 16));
  // Given again from its own colour, the colour stays and the reference is its own.
  param.pClearColor = flush.m_clearColor;
  // Source and destination of the colour copy are the same memory in this call. The colour has to
  // come through unchanged, as it would when an object is rebuilt from its own parameters.
  flush.Set(1, 2, 0, nullptr, nullptr, 0, 0, &param, 1);
  EXPECT_EQ(flush.m_clearColor, flush.m_param.pClearColor);
  EXPECT_EQ(0, std::memcmp(earlier, flush.m_clearColor, 16));
  flush.Set(1, 2, 0, nullptr, nullptr, 0, 0, nullptr, 1);
  EXPECT_EQ(7u, flush.m_flags);

  HGDrawPlan_BeginPredicatedTilingTargetSurface tiling;
  HGDrawPlanRect many[16];
  // Sixteen rectangles fill the arrays completely, and each differs from the others: entry 3 is
  // (3, 3)-(4, 4). That lets the later checks tell an untouched entry from an overwritten one.
  for (tl_int32 i = 0; i < 16; ++i) many[i] = {i, i, i + 1, i + 1};
  HGDrawPlanTilingBlock tiles = {1, many, nullptr, 0.0f, 0};
  HGDrawPlanResolveBlock resolves = {2, many, nullptr, 0.0f, 0, nullptr};
  tiling.Set(1, 2, 3, 4, 16, tiles, resolves);
  const HGDrawPlanRect first = {100, 100, 200, 200};
  tiles.rects = &first;
  resolves.rects = &first;
  const HGResolveClearParameters clearParam = {1, 2, 3};
  resolves.clearParam = &clearParam;
  // Replaces the blocks with a single rectangle on an object that already holds sixteen. Entry 0
  // changes and 1 to 15 keep their old contents, so m_rectNum must limit any walk over the arrays.
  tiling.SetBlocks(1, tiles, resolves);
  EXPECT_EQ(1, tiling.m_rectNum);
  EXPECT_TRUE(SameRect(first, tiling.m_tilingRectArray[0]));
  EXPECT_TRUE(SameRect(many[15], tiling.m_tilingRectArray[15]));  // later entries as they were
  EXPECT_TRUE(SameRect(many[3], tiling.m_resolveRectArray[3]));
  EXPECT_EQ(1u, tiling.m_isExistResolveClearParam);
  resolves.clearParam = nullptr;
  // With the count at 0 and the parameters null, the existence mark drops to 0 but the old
  // parameter values remain. They mean something only while that mark is 1.
  tiling.SetBlocks(0, tiles, resolves);
  EXPECT_EQ(0u, tiling.m_isExistResolveClearParam);
  EXPECT_EQ(3u, tiling.m_resolveClearParam.DepthFormat);  // left as it was
  // The handles come from the earlier Set. SetBlocks takes no handles and leaves them alone.
  EXPECT_EQ(4u, tiling.m_hResolveDepthStencilTextureEntity);
}

}  // namespace hg_draw_plan_entity_test
