/*
 * Checks the entities that each hold a fixed list of draw plan commands and take new operands
 * through an update packet. A table gives the entity name, update code, command codes, packet
 * payload and operand check for each entity class, and the main tests walk that table. Entities
 * are made through the reflection registry by name, so registration is checked along the way.
 * Updates normally travel through the command stream and show after Replay(), while the refusal
 * test calls the dispatcher directly. Further tests cover the skip byte, the mask writers, the
 * tiling update and the class hierarchy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawPlanTestSupport.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace hg_draw_plan_command_entity_test {

using namespace TLHG;
using hg_draw_plan_support::DrawPlanFixture;

class HGDrawPlanCommandEntities : public DrawPlanFixture {
 protected:
  // The entity made by the seed class of that name, found by name as any reflected
  // class is; filed under a new handle.
  tl_uint32 CreateByName(const std::string& entity) {
    // Seed classes are found by the entity name plus "Seed", so an entity whose seed is not
    // registered under that name fails here.
    TLRF::TLRuntimeClass* seedClass = TLRF::TLRuntimeClass::FindByName((entity + "Seed").c_str());
    if (!seedClass) {
      ADD_FAILURE() << entity << "Seed is not registered";
      return 0;
    }
    TLRF::TLObjectRef ref;
    seedClass->CreateInstance(ref, nullptr);
    // The cast goes through the runtime class, so an object that is no entity seed gives null. In
    // that case a null entity is filed and the caller's checks fail.
    HGEntitySeed* seed = TLRF::TLRuntimeClassDynamicCast<HGEntitySeed>(ref.runtimeClass, ref.object);
    EXPECT_NE(nullptr, seed);
    const tl_uint32 handle = M()->AllocHandle();
    M()->SetEntity(handle, seed ? seed->CreateEntity(&system_, handle) : nullptr);
    handles_.push_back(handle);
    // The seed is destroyed once the entity exists; from here on the entity has to stand without
    // it.
    seedClass->DestroyInstance(ref, nullptr);
    return handle;
  }
  HGDrawPlanContainerEntity* Container(tl_uint32 handle) { return Get<HGDrawPlanContainerEntity>(handle); }
  void Packet(tl_uint32 code, tl_uint32 handle, const std::function<void(HGCommandWriter*)>& payload) {
    W()->BeginPacket(code, handle);
    // An empty function is allowed and gives a packet without operands.
    if (payload) payload(W());
    W()->EndPacket();
  }
};

// The operands of each update are k times a pattern: the check with k = 0 is the
// entity as made, with k = 1 after its update.
struct EntityCase {
  // Entity class name without the Seed suffix.
  const char* name;
  tl_uint32 update;
  // Command codes in the order in which the container hands them out, so the first belongs to
  // index 0.
  std::vector<tl_uint32> codes;
  // Writes the operands in the exact order and width in which the entity reads them. It is empty
  // for entities without operands.
  std::function<void(HGCommandWriter*)> payload;
  std::function<void(HGDrawPlanContainerEntity*, tl_uint32 k)> check;
};

// The cast is unchecked: T must be the class of the command at that index, which the codes list of
// the case determines.
template <class T>
T* At(HGDrawPlanContainerEntity* e, tl_uint32 index) {
  return static_cast<T*>(e->GetPlan(index));
}

// Builds the case for an entity with one 32-bit operand. The field is a template argument, so the
// wrong class or field type does not compile.
template <class Obj, tl_uint32 Obj::*Field>
EntityCase OneWord(const char* name, tl_uint32 update, std::vector<tl_uint32> codes) {
  // The value depends on the update code: code 29 writes 0x8000011D. An operand that ended up in
  // another class would therefore be noticed. The lambdas copy the code because they are called
  // after this function has returned.
  return {name, update, std::move(codes), [update](HGCommandWriter* w) { w->PutU32(0x80000100u + update); },
          [update](HGDrawPlanContainerEntity* e, tl_uint32 k) {
            EXPECT_EQ(k * (0x80000100u + update), At<Obj>(e, 0)->*Field);
          }};
}

EntityCase NoOperands(const char* name, tl_uint32 update, tl_uint32 code) {
  return {name, update, {code}, nullptr, [](HGDrawPlanContainerEntity*, tl_uint32) {}};
}

void PutRectWords(HGCommandWriter* w, tl_int32 l, tl_int32 t, tl_int32 r, tl_int32 b) {
  // Edges are written as unsigned words, so a negative edge keeps its bit pattern.
  for (tl_int32 v : {l, t, r, b}) w->PutU32(static_cast<tl_uint32>(v));
}
void ExpectRect(const HGDrawPlanRect& rect, tl_uint32 k, tl_int32 l, tl_int32 t, tl_int32 r, tl_int32 b) {
  // Made signed before the multiplication, so that negative edges compare correctly. With k = 0
  // the expected rectangle is all zero.
  const tl_int32 m = static_cast<tl_int32>(k);
  EXPECT_EQ(m * l, rect.left);
  EXPECT_EQ(m * t, rect.top);
  EXPECT_EQ(m * r, rect.right);
  EXPECT_EQ(m * b, rect.bottom);
}

// One entry per update code from 23 to 54, leaving out 37.
std::vector<EntityCase> AllEntityCases() {
  const tl_float32 one = 1.0f;
  tl_uint32 oneBits;
  // The clear payload writes its words in one loop, so the depth 1.0 is passed as its bit pattern
  // 0x3F800000.
  std::memcpy(&oneBits, &one, 4);
  return {
      {"HGDrawPlan_AddDrawPlanEntity", 23, {0x30001},
       [](HGCommandWriter* w) {
         for (tl_uint32 v : {0x80000001u, 0x80000002u, 3u}) w->PutU32(v);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_AddDrawPlan>(e, 0);
         EXPECT_EQ(k * 0x80000001u, o->m_hDrawPlanEntity);
         EXPECT_EQ(k * 0x80000002u, o->m_hDrawPlanIncludeEntity);
         EXPECT_EQ(k * 3u, o->m_includeArgument);
       }},
      {"HGDrawPlan_BeginTargetSurfaceEntity", 24, {0x10002},
       [](HGCommandWriter* w) {
         w->PutU32(0x80000004u);
         w->PutU32(0x80000005u);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_BeginTargetSurface>(e, 0);
         EXPECT_EQ(k * 0x80000004u, o->m_hRenderTargetSurfaceEntity);
         EXPECT_EQ(k * 0x80000005u, o->m_hDepthStencilSurfaceEntity);
       }},
      NoOperands("HGDrawPlan_EndTargetSurfaceEntity", 25, 0x20002),
      {"HGDrawPlan_AddTargetSurfaceEntity", 26, {0x30002},
       [](HGCommandWriter* w) {
         w->PutU32(4);
         w->PutU32(0x80000006u);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_AddTargetSurface>(e, 0);
         EXPECT_EQ(k * 4u, o->m_renderTargetIndex);
         EXPECT_EQ(k * 0x80000006u, o->m_hTargetSurfaceEntity);
       }},
      {"HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity", 27, {0x10003},
       [](HGCommandWriter* w) {
         // Four entity handles and then the rectangle count. With a count of 1, one tiling and one
         // resolve rectangle must follow at the end of the packet.
         for (tl_uint32 v : {0x80000007u, 0x80000008u, 0x80000009u, 0x8000000Au, 1u}) w->PutU32(v);
         w->PutU32(1);
         // The writer's address serves as some non-null pointer value. The check below compares
         // none of the addresses.
         w->PutAddress(w);
         w->PutAddress(nullptr);
         w->PutF32(1.0f);
         w->PutU32(2);
         w->PutU32(3);
         w->PutAddress(w);
         w->PutAddress(nullptr);
         w->PutF32(1.0f);
         w->PutU32(4);
         w->PutAddress(nullptr);
         PutRectWords(w, 1, 2, 3, 4);
         PutRectWords(w, 5, 6, 7, 8);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_BeginPredicatedTilingTargetSurface>(e, 0);
         EXPECT_EQ(k * 0x80000007u, o->m_hRenderTargetSurfaceEntity);
         EXPECT_EQ(k * 0x8000000Au, o->m_hResolveDepthStencilTextureEntity);
         EXPECT_EQ(static_cast<tl_int32>(k), o->m_rectNum);
         // The two five-item blocks differ in flag and stencil, 1 and 2 against 3 and 4, so a swap
         // of the blocks would be seen.
         EXPECT_EQ(k * 1u, o->m_tilingFlag);
         EXPECT_EQ(k * 3u, o->m_resolveFlag);
         EXPECT_EQ(k * 1.0f, o->m_tilingClearZ);
         EXPECT_EQ(k * 4u, o->m_resolveClearStencil);
         ExpectRect(o->m_tilingRectArray[0], k, 1, 2, 3, 4);
         ExpectRect(o->m_resolveRectArray[0], k, 5, 6, 7, 8);
       }},
      NoOperands("HGDrawPlan_EndPredicatedTilingTargetSurfaceEntity", 28, 0x20003),
      OneWord<HGDrawPlan_BeginTargetCamera, &HGDrawPlan_BeginTargetCamera::m_hCameraEntity>(
          "HGDrawPlan_BeginTargetCameraEntity", 29, {0x10004}),
      NoOperands("HGDrawPlan_EndTargetCameraEntity", 30, 0x20004),
      OneWord<HGDrawPlan_BeginTargetScene, &HGDrawPlan_BeginTargetScene::m_hSceneEntity>(
          "HGDrawPlan_BeginTargetSceneEntity", 31, {0x10005}),
      NoOperands("HGDrawPlan_EndTargetSceneEntity", 32, 0x20005),
      OneWord<HGDrawPlan_BeginTargetScene, &HGDrawPlan_BeginTargetScene::m_hSceneEntity>(
          "HGDrawPlan_AddTargetSceneEntity", 33, {0x10005, 0x20005}),
      OneWord<HGDrawPlan_BeginCreateRenderTarget, &HGDrawPlan_BeginCreateRenderTarget::m_hSurfaceEntity>(
          "HGDrawPlan_AddCreateRenderTargetEntity", 34, {0x10006, 0x20006}),
      OneWord<HGDrawPlan_BeginDestroyRenderTarget, &HGDrawPlan_BeginDestroyRenderTarget::m_hSurfaceEntity>(
          "HGDrawPlan_AddDestroyRenderTargetEntity", 35, {0x10007, 0x20007}),
      {"HGDrawPlan_AddFlushRenderTargetEntity", 36, {0x10008, 0x20008},
       [](HGCommandWriter* w) {
         w->PutU32(0x8000000Bu);
         w->PutU32(0x8000000Cu);
         w->PutU32(1);
         // The bytes 0, 1 and 1 in this packet turn the initial flags 7 into 6, and the last byte
         // 0 switches the asynchronous flag off.
         w->PutU8(0);
         PutRectWords(w, 1, 2, 3, 4);
         w->PutU8(1);
         w->PutU32(1);
         w->PutU32(1);
         w->PutU8(1);
         w->PutU8(0);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_BeginFlushRenderTarget>(e, 0);
         EXPECT_EQ(k * 0x8000000Bu, o->m_hSurfaceEntity);
         EXPECT_EQ(k * 0x8000000Cu, o->m_hTextureEntity);
         EXPECT_EQ(k, o->m_flag);
         // Made: every item default, asynchronous. Updated: a source rectangle.
         EXPECT_EQ(k ? 6u : 7u, o->m_flags);
         EXPECT_EQ(k ? 0 : 1, o->m_isAsync);
         ExpectRect(o->m_srcRect, k, 1, 2, 3, 4);
         EXPECT_EQ(static_cast<tl_int32>(k), o->m_dstMipLevel);
       }},
      {"HGDrawPlan_AddClearRenderTargetEntity", 38, {0x10009, 0x20009},
       [oneBits](HGCommandWriter* w) {
         for (tl_uint32 v : {1u, 0xFF00FF00u, oneBits, 0x80u}) w->PutU32(v);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_BeginClearRenderTarget>(e, 0);
         // An exception to the k rule: this operand is not zero in a new entity, so both values
         // are spelled out.
         EXPECT_EQ(k ? 1u : 7u, o->m_clearFlag);  // made clearing colour, depth and stencil
         EXPECT_EQ(k * 0xFF00FF00u, o->m_color);
         EXPECT_EQ(k * 1.0f, o->m_depth);
         EXPECT_EQ(k * 0x80u, o->m_stencil);
       }},
      OneWord<HGDrawPlan_BeginScreenShot, &HGDrawPlan_BeginScreenShot::m_hScreenShotEntity>(
          "HGDrawPlan_AddScreenShotEntity", 39, {0x1000A, 0x2000A}),
      OneWord<HGDrawPlan_AddCullingCamera, &HGDrawPlan_AddCullingCamera::m_hCullingCameraEntity>(
          "HGDrawPlan_AddCullingCameraEntity", 40, {0x3000B}),
      OneWord<HGDrawPlan_AddLight, &HGDrawPlan_AddLight::m_hLightEntity>("HGDrawPlan_AddLightEntity", 41, {0x3000C}),
      OneWord<HGDrawPlan_AddDrawContextFactory, &HGDrawPlan_AddDrawContextFactory::m_hDrawContextFactoryEntity>(
          "HGDrawPlan_AddDrawContextFactoryEntity", 42, {0x3000D}),
      OneWord<HGDrawPlan_AddCollectorFactory, &HGDrawPlan_AddCollectorFactory::m_hCollectorFactory>(
          "HGDrawPlan_AddCollectorFactoryEntity", 43, {0x3000E}),
      OneWord<HGDrawPlan_AddDrawStageMask, &HGDrawPlan_AddDrawStageMask::m_drawStageMask>(
          "HGDrawPlan_AddDrawStageMaskEntity", 44, {0x3000F}),
      OneWord<HGDrawPlan_AddDrawGroupMask, &HGDrawPlan_AddDrawGroupMask::m_drawGroupMask>(
          "HGDrawPlan_AddDrawGroupMaskEntity", 45, {0x30010}),
      {"HGDrawPlan_AddViewportEntity", 46, {0x30011},
       [](HGCommandWriter* w) {
         PutRectWords(w, 0, 0, 1280, 720);
         w->PutF32(0.25f);
         w->PutF32(0.5f);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         auto* o = At<HGDrawPlan_AddViewport>(e, 0);
         ExpectRect(o->m_viewport.rect, k, 0, 0, 1280, 720);
         EXPECT_EQ(k * 0.25f, o->m_viewport.minZ);
         EXPECT_EQ(k * 0.5f, o->m_viewport.maxZ);
       }},
      {"HGDrawPlan_AddViewportRectEntity", 47, {0x30012},
       [](HGCommandWriter* w) { PutRectWords(w, -1, 2, 3, 4); },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         // The left edge -1 travels as 0xFFFFFFFF and must come back as a signed value.
         ExpectRect(At<HGDrawPlan_AddViewportRect>(e, 0)->m_viewportRect, k, -1, 2, 3, 4);
       }},
      {"HGDrawPlan_AddViewportZEntity", 48, {0x30013},
       [](HGCommandWriter* w) {
         w->PutF32(0.125f);
         w->PutF32(0.875f);
       },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         EXPECT_EQ(k * 0.125f, At<HGDrawPlan_AddViewportZ>(e, 0)->m_viewportNearZ);
         EXPECT_EQ(k * 0.875f, At<HGDrawPlan_AddViewportZ>(e, 0)->m_viewportFarZ);
       }},
      OneWord<HGDrawPlan_AddSurfaceViewportRect, &HGDrawPlan_AddSurfaceViewportRect::m_hSurfaceEntity>(
          "HGDrawPlan_AddSurfaceViewportRectEntity", 49, {0x30014}),
      OneWord<HGDrawPlan_AddTextureViewportRect, &HGDrawPlan_AddTextureViewportRect::m_hTextureEntity>(
          "HGDrawPlan_AddTextureViewportRectEntity", 50, {0x30015}),
      {"HGDrawPlan_AddScissorBoxEntity", 51, {0x30016},
       [](HGCommandWriter* w) { PutRectWords(w, 8, 16, 24, 32); },
       [](HGDrawPlanContainerEntity* e, tl_uint32 k) {
         ExpectRect(At<HGDrawPlan_AddScissorBox>(e, 0)->m_scissorBox, k, 8, 16, 24, 32);
       }},
      OneWord<HGDrawPlan_AddSurfaceScissorBox, &HGDrawPlan_AddSurfaceScissorBox::m_hSurfaceEntity>(
          "HGDrawPlan_AddSurfaceScissorBoxEntity", 52, {0x30017}),
      OneWord<HGDrawPlan_AddTextureScissorBox, &HGDrawPlan_AddTextureScissorBox::m_hTextureEntity>(
          "HGDrawPlan_AddTextureScissorBoxEntity", 53, {0x30018}),
      OneWord<HGDrawPlan_AddSwapTexture, &HGDrawPlan_AddSwapTexture::m_hTextureEntity>(
          "HGDrawPlan_AddSwapTextureEntity", 54, {0x30019}),
  };
}

// Each entity is checked twice, new with k = 0 and updated with k = 1. Its command codes must be
// the same both times, because an update changes operands and not the list.
TEST_F(HGDrawPlanCommandEntities, EachEntityHoldsItsCommandsWithOperandsZeroUntilItsUpdate) {
  const std::vector<EntityCase> cases = AllEntityCases();
  // Codes 23 to 54 are 32 numbers; without 37 they leave 31 entities.
  ASSERT_EQ(31u, cases.size());
  TLRF::TLRuntimeClass* containerClass = TLRF::TLRuntimeClass::FindByName("HGDrawPlanContainerEntity");
  TLRF::TLRuntimeClass* seedBase = TLRF::TLRuntimeClass::FindByName("HGDrawPlanContainerEntitySeed");
  ASSERT_NE(nullptr, containerClass);
  ASSERT_NE(nullptr, seedBase);
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tl_uint32 h = CreateByName(c.name);
    HGDrawPlanContainerEntity* e = Container(h);
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ(c.name, system_.GetEntityClassName(h));
    EXPECT_EQ(containerClass, e->GetRuntimeClass()->GetBaseClass());
    EXPECT_EQ(seedBase, TLRF::TLRuntimeClass::FindByName((std::string(c.name) + "Seed").c_str())->GetBaseClass());
    EXPECT_EQ(0, e->IsDisabled());
    EXPECT_EQ(c.codes, Codes(h));  // handed out even while the operands are 0
    // The first index past the end gives null, which is how a walk finds the end of the list.
    EXPECT_EQ(nullptr, e->GetPlan(static_cast<tl_uint32>(c.codes.size())));
    c.check(e, 0);
    Packet(c.update, h, c.payload);
    HGCommandWriter::ReleaseEntity(W(), 0x80FFFFFFu);  // a stale handle: skipped, ends the entity's run
    Replay();
    c.check(e, 1);
    EXPECT_EQ(c.codes, Codes(h));
  }
}

// An entity must refuse a code that is not its own, without changing an operand or reading from
// the packet.
TEST_F(HGDrawPlanCommandEntities, CodesOfOtherClassesChangeNothing) {
  const std::vector<EntityCase> cases = AllEntityCases();
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tl_uint32 h = CreateByName(c.name);
    HGDrawPlanContainerEntity* e = Container(h);
    // Another entity's update code, with a payload that would change every operand.
    const tl_uint32 other = c.update == 45 ? 44 : 45;
    tl_uint32 payload[32];
    for (tl_uint32& v : payload) v = 0xA5A5A5A5u;
    HGCommandReader reader;
    // The reader is set up on a local buffer and the entity is called directly, because the return
    // value would not be visible through the stream.
    reader.Reset(payload, sizeof payload);
    EXPECT_FALSE(e->DispatchCommand(other, &reader));
    EXPECT_FALSE(e->DispatchCommand(37, &reader));  // unused everywhere
    // The code that appends to a draw plan is refused as well, since the command list of these
    // entities is fixed.
    EXPECT_FALSE(e->DispatchCommand(kHGCmdAppendDrawPlan, &reader));
    c.check(e, 0);
    // The cursor still stands at the start of the payload after three refusals, so a refused code
    // consumes nothing.
    EXPECT_EQ(reinterpret_cast<tl_uint8*>(payload), reader.cursor);
  }
}

TEST_F(HGDrawPlanCommandEntities, TheSkipByteHidesAContainerUntilItIsZeroAgain) {
  const tl_uint32 mask = Create<HGDrawPlan_AddDrawStageMaskEntitySeed>();
  const tl_uint32 plan = CreatePlan();
  HGCommandWriter::PushCmd21Byte(W(), mask, 1);
  // Another nonzero value than for the mask entity: the byte is kept as written, so 2 reads back
  // as 2 and not as 1.
  HGCommandWriter::PushCmd21Byte(W(), plan, 2);
  Replay();
  EXPECT_EQ(1, Container(mask)->IsDisabled());
  EXPECT_EQ(2, Container(plan)->IsDisabled());
  // The commands stay; the walk passes over them while the byte is set.
  EXPECT_EQ((std::vector<tl_uint32>{0x3000F}), Codes(mask));
  HGCommandWriter::PushCmd21Byte(W(), mask, 0);
  HGCommandWriter::PushCmd21Byte(W(), plan, 0);
  Replay();
  EXPECT_EQ(0, Container(mask)->IsDisabled());
  EXPECT_EQ(0, Container(plan)->IsDisabled());
}

TEST_F(HGDrawPlanCommandEntities, TheMaskValueWritersUpdateTheirMaskEntities) {
  const tl_uint32 stage = Create<HGDrawPlan_AddDrawStageMaskEntitySeed>();
  const tl_uint32 group = Create<HGDrawPlan_AddDrawGroupMaskEntitySeed>();
  // Unlike the table test, which builds the packets by hand, this goes through the writer's own
  // helpers. The values differ, so a mix-up between stage and group would show.
  HGCommandWriter::SetDrawStageMaskValue(W(), stage, 0x0000FFF0u);
  HGCommandWriter::SetDrawGroupMaskValue(W(), group, 0x80000001u);
  Replay();
  EXPECT_EQ(0x0000FFF0u, At<HGDrawPlan_AddDrawStageMask>(Container(stage), 0)->m_drawStageMask);
  EXPECT_EQ(0x80000001u, At<HGDrawPlan_AddDrawGroupMask>(Container(group), 0)->m_drawGroupMask);
}

// Besides its one visible command the entity owns a viewport and a scissor object, whose texture
// must follow the resolve texture of each accepted update.
TEST_F(HGDrawPlanCommandEntities, TilingUpdateGivesTheExtraObjectsTheResolveTexture) {
  const tl_uint32 h = Create<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntitySeed>();
  Replay();
  auto* e = Get<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity>(h);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(0x30015u, e->GetTextureViewportRect()->m_code);
  EXPECT_EQ(0x30018u, e->GetTextureScissorBox()->m_code);
  EXPECT_EQ(nullptr, e->GetPlan(1));  // the walk does not reach them

  // Writes packet 27 in the same order as the table case. No rectangles are appended, which fits a
  // count of 0; the count of 17 must be refused in spite of the missing data.
  auto update = [&](tl_uint32 resolveTexture, tl_uint32 resolveDepth, tl_uint32 count) {
    W()->BeginPacket(27, h);
    for (tl_uint32 v : {0x80000001u, 0x80000002u, resolveTexture, resolveDepth, count}) W()->PutU32(v);
    // The tiling block and the resolve block have the same layout and are both left at zero.
    for (int block = 0; block < 2; ++block) {
      W()->PutU32(0);
      W()->PutAddress(nullptr);
      W()->PutAddress(nullptr);
      W()->PutF32(0.0f);
      W()->PutU32(0);
    }
    W()->PutAddress(nullptr);
    W()->EndPacket();
  };
  struct Step {
    tl_uint32 resolveTexture;
    tl_uint32 resolveDepth;
    tl_uint32 count;
    tl_uint32 extras;  // the texture of both extra objects afterwards
    tl_uint32 held;    // the Begin object's resolve texture afterwards
  };
  // The steps run on one entity and build on each other. The third expects the texture that the
  // second left behind, so their order cannot be changed.
  const Step steps[] = {
      {0x80000031u, 0x80000032u, 0, 0x80000031u, 0x80000031u},  // the resolve texture wins
      {0, 0x80000033u, 0, 0x80000033u, 0},                      // else the depth-stencil texture
      {0, 0, 0, 0x80000033u, 0},                                // both 0: unchanged
      {0x80000034u, 0, 17, 0x80000033u, 0},                     // too many rectangles: refused
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.count);
    update(s.resolveTexture, s.resolveDepth, s.count);
    const std::string trace = ReplayTraced();
    EXPECT_EQ(s.extras, e->GetTextureViewportRect()->m_hTextureEntity);
    EXPECT_EQ(s.extras, e->GetTextureScissorBox()->m_hTextureEntity);
    // In the third step the command itself does take the 0, although the extra objects keep their
    // texture. In the refused step it keeps its old value.
    EXPECT_EQ(s.held, e->GetCommand()->m_hResolveTextureEntity);
    // The limit is 16 rectangles, so the step with 17 must print a refusal and the steps with 0
    // must not.
    EXPECT_EQ(s.count > 16, trace.find("refused") != std::string::npos) << trace;
  }
}

// Checks the direct base of each class, which casts through the runtime class depend on.
TEST_F(HGDrawPlanCommandEntities, TheDrawPlanSeedsAreReflectedUnderTheirBases) {
  struct Link {
    const char* name;
    const char* base;
  };
  const Link links[] = {
      {"HGDrawPlanContainerEntity", "HGEntity"},
      {"HGDrawPlanEntity", "HGDrawPlanContainerEntity"},
      {"HGDrawPlanContainerEntitySeed", "HGEntitySeed"},
      {"HGDrawPlanEntitySeed", "HGDrawPlanContainerEntitySeed"},
      {"HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity", "HGDrawPlanContainerEntity"},
  };
  for (const Link& l : links) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(l.name);
    ASSERT_NE(nullptr, c) << l.name;
    EXPECT_EQ(TLRF::TLRuntimeClass::FindByName(l.base), c->GetBaseClass()) << l.name;
  }
  // This lookup takes a UTF-16 name, so it also exercises the wide form of FindByName.
  EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName(u"HGDrawPlanExecutant"));
  const tl_uint32 plan = CreateByName("HGDrawPlanEntity");
  EXPECT_STREQ("HGDrawPlanEntity", system_.GetEntityClassName(plan));
  // A plan made by name starts without commands, unlike the entities above, whose list is there
  // from the start.
  EXPECT_EQ(0u, Get<HGDrawPlanEntity>(plan)->GetPlanCount());
}

}  // namespace hg_draw_plan_command_entity_test
