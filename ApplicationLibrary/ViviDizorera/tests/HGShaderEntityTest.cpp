/*
 * Checks the entities that carry vertex streams, shaders, shader sets and textures. The tests make
 * entities from seeds over the fixture's device, fetch them by handle and compare what they report
 * with what the seed was given. Much of it concerns ownership: an entity takes over the reference
 * of the resource passed to its seed, and a shader set holds references on the entities its passes
 * name. Missing streams, passes past the end and textures that could not be made have defined
 * answers, which are checked too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"

namespace hg_shader_entity_test {

using namespace TLHG;
using hgdrawtest::HGDrawFixture;

TEST_F(HGDrawFixture, StreamsOfSingleAndMultiStreamVertexEntities) {
  TLGR::TLVertexBuffer* one = NewVertexBuffer();
  TLGR::TLIndexBuffer* ib = NewIndexBuffer();
  const tl_uint32 single = Make<HGVertexEntitySeed>(one, 20u, ib);
  // Stream 1 is left empty on purpose, so a gap is tested as well as an index past the end.
  TLGR::TLVertexBuffer* four[4] = {NewVertexBuffer(), nullptr, NewVertexBuffer(), NewVertexBuffer()};
  const tl_uint32 strides[4] = {12, 0, 28, 32};
  const tl_uint32 multi = Make<HGMultiStreamVertexEntitySeed>(four, strides, static_cast<TLGR::TLIndexBuffer*>(nullptr));
  struct Case {
    tl_uint32 entity;
    tl_uint32 stream;
    TLGR::TLVertexBuffer* buffer;
    tl_uint32 stride;
  };
  // The single-stream entity answers for stream 0 alone. For the other, 4 is the first index past
  // its four streams and 100 lies far beyond.
  const Case cases[] = {{single, 0, one, 20},      {single, 1, nullptr, 0},   {single, 3, nullptr, 0},
                        {multi, 0, four[0], 12},   {multi, 1, nullptr, 0},    {multi, 3, four[3], 32},
                        {multi, 4, nullptr, 0},    {multi, 100, nullptr, 0}};
  for (const Case& c : cases) {
    HGVertexBaseEntity* e = Get<HGVertexBaseEntity>(c.entity);
    // Starts at a value no case expects, so a stride of 0 proves that GetStream writes it for a
    // missing stream too.
    tl_uint32 stride = 99;
    EXPECT_EQ(c.buffer, e->GetStream(c.stream, &stride)) << c.stream;
    EXPECT_EQ(c.stride, stride) << c.stream;
    EXPECT_EQ(c.buffer, e->GetVertexBuffer(c.stream));
    EXPECT_EQ(c.stride, e->GetStride(c.stream));
  }
  EXPECT_EQ(ib, Get<HGVertexBaseEntity>(single)->GetIndexBuffer());
  EXPECT_EQ(nullptr, Get<HGVertexBaseEntity>(multi)->GetIndexBuffer());
  // The entities hold the only references: the buffers die with them (the sanitizer's
  // leak check sees any that does not).
  EXPECT_EQ(1, one->GetReferenceCount());
}

TEST_F(HGDrawFixture, ShaderSetSeedPassesAndTheReferencesTheSetHolds) {
  const tl_uint32 ctx = Make<HGShaderContextEntitySeed>();
  const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader());
  const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(NewPixelShader());
  const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(NewDeclaration());

  HGShaderSetEntitySeed seed(ctx);
  // A new seed has 0.5 as the parameter of each pass and no vertex shader.
  for (tl_uint32 p = 0; p < kHGShaderPasses; ++p) {
    EXPECT_EQ(0.5f, seed.GetParameter(p));
    EXPECT_EQ(0u, seed.GetVertexShader(p));
  }
  seed.SetPass(2, decl, vs, 0, 0.25f);
  // Without a pixel shader the given 0.25 is not kept and the parameter becomes 1. Pass 3 names
  // one and keeps its 0.25.
  EXPECT_EQ(1.0f, seed.GetParameter(2));
  seed.SetPass(3, decl, vs, ps, 0.25f);
  EXPECT_EQ(0.25f, seed.GetParameter(3));

  // A set whose passes name nothing holds its context only.
  const tl_uint32 empty = Make<HGShaderSetEntitySeed>(ctx);
  // Creation plus the empty set. The local seed above also names the context and the vertex shader
  // but holds no reference on either.
  EXPECT_EQ(2, Get(ctx)->GetReferenceCount());
  EXPECT_EQ(1, Get(vs)->GetReferenceCount());

  // Written out by hand because the passes must be filled in between creating the seed and the
  // replay that builds the entity from it.
  const tl_uint32 set = [&] {
    const tl_uint32 h = M()->AllocHandle();
    HGShaderSetEntitySeed* s = W()->CreateSeed<HGShaderSetEntitySeed>(h, ctx);
    s->SetPass(2, decl, vs, 0, 0.25f);
    s->SetPass(3, decl, vs, ps, 0.25f);
    Replay();
    return h;
  }();
  // The context is held once per set, not per pass: creation, the empty set and this one.
  EXPECT_EQ(3, Get(ctx)->GetReferenceCount());
  // Each pass holds its own references. The vertex shader and the declaration are named by passes
  // 2 and 3, giving 1 + 2 = 3; the pixel shader is named by pass 3 alone, giving 2.
  EXPECT_EQ(3, Get(vs)->GetReferenceCount());
  EXPECT_EQ(2, Get(ps)->GetReferenceCount());
  EXPECT_EQ(3, Get(decl)->GetReferenceCount());
  HGShaderSetEntity* e = Get<HGShaderSetEntity>(set);
  tl_uint32 c = 0, v = 0, f = 0, d = 0;
  e->GetPass(3, &c, &v, &f, &d);
  EXPECT_EQ(ctx, c);
  EXPECT_EQ(vs, v);
  EXPECT_EQ(ps, f);
  EXPECT_EQ(decl, d);
  // The variables still hold the values of pass 3, so the zero sum below shows that the call
  // overwrote them.
  e->GetPass(kHGShaderPasses, &c, &v, &f, &d);  // past the last pass: the context only
  EXPECT_EQ(ctx, c);
  EXPECT_EQ(0u, v + f + d);
  EXPECT_EQ(0u, e->GetVertexShader(kHGShaderPasses));
  EXPECT_EQ(1.0f, e->GetPassParameter(2));
  EXPECT_EQ(0.5f, e->GetPassParameter(0));

  HGCommandWriter::ReleaseEntity(W(), set);
  Replay();
  // Creation and the empty set remain; the other three entities fall back to their creation
  // reference.
  EXPECT_EQ(2, Get(ctx)->GetReferenceCount());
  EXPECT_EQ(1, Get(vs)->GetReferenceCount());
  EXPECT_EQ(1, Get(ps)->GetReferenceCount());
  EXPECT_EQ(1, Get(decl)->GetReferenceCount());
  (void)empty;
}

TEST_F(HGDrawFixture, FragmentShaderCodesConsumeTheirWordsAfterRounding) {
  const tl_uint32 ps = Make<HGFragmentShaderEntitySeed>(static_cast<const void*>(hgdrawtest::kPixelTokens));
  HGFragmentShaderEntity* e = Get<HGFragmentShaderEntity>(ps);
  ASSERT_NE(nullptr, e);
  ASSERT_NE(nullptr, e->GetShader());
  EXPECT_TRUE(e->GetShader()->IsValid());
  EXPECT_EQ(0u, e->GetWord());
  alignas(16) tl_uint8 bytes[64] = {};
  struct Case {
    tl_uint32 code, start, end;
  };
  // The cursor is first rounded up to a multiple of 4, then code 65 takes two words and code 66
  // three. From 2 that gives 4 + 8 = 12 and 4 + 12 = 16; from 4 and 8, already aligned, it gives
  // 12 and 20.
  for (const Case& c : {Case{65, 2, 12}, Case{66, 2, 16}, Case{65, 4, 12}, Case{66, 8, 20}}) {
    HGCommandReader reader;
    reader.Reset(bytes, sizeof bytes);
    reader.cursor = bytes + c.start;
    EXPECT_TRUE(e->ExecuteCommand(c.code, &reader));
    EXPECT_EQ(c.end, static_cast<tl_uint32>(reader.cursor - bytes)) << c.code << " from " << c.start;
  }
  // Other codes go to the base set.
  HGCommandReader reader;
  reader.Reset(bytes, sizeof bytes);
  // An unknown code is reported as not handled, even with data left to read.
  EXPECT_FALSE(e->ExecuteCommand(67, &reader));
  // Shader data the device refuses leaves an entity with an empty shader object.
  const DWORD wrongKind[] = {0xFFFE0300u, 0x0000FFFFu};
  const tl_uint32 bad = Make<HGFragmentShaderEntitySeed>(static_cast<const void*>(wrongKind));
  // The shader pointer itself is usable, so callers have to ask IsValid rather than test for null.
  EXPECT_FALSE(Get<HGFragmentShaderEntity>(bad)->GetShader()->IsValid());
}

TEST_F(HGDrawFixture, TextureEntitiesFromEachSeed) {
  TLGR::TLTexture2D* given = factory_->CreateTexture2D(device_);
  ASSERT_TRUE(given->CreateTexture(8, 2, 45, 1, nullptr, nullptr));
  const tl_uint32 adopted = Make<HGTextureEntitySeed_TLTexture2D>(given);
  const tl_uint32 made = Make<HGTextureEntitySeed_2D>(16u, 8u, 45u, 1u);
  const tl_uint32 cube = Make<HGTextureEntitySeed_Cube>(4u, 45u, 1u);
  const tl_uint32 shared = Make<HGTextureEntitySeed_2D_Share>(16u, 8u, 45u, 1u, made);
  const tl_uint32 failed = Make<HGTextureEntitySeed_2D>(0u, 0u, 45u, 1u);
  struct Case {
    tl_uint32 handle;
    tl_uint32 kind;
    LONG right, bottom;
  };
  // Unequal sides, 8 by 2 and 16 by 8, would reveal a swapped width and height. The last two
  // expect 1 by 1: neither reports the size its seed was given, 16 by 8 and 0 by 0.
  const Case cases[] = {{adopted, TLGR::kTLKindTexture2D, 8, 2},
                        {made, TLGR::kTLKindTexture2D, 16, 8},
                        {cube, TLGR::kTLKindTextureCube, 4, 4},
                        {shared, TLGR::kTLKindTexture2D, 1, 1},
                        {failed, TLGR::kTLKindTexture2D, 1, 1}};
  for (const Case& c : cases) {
    HGTextureEntity* e = Get<HGTextureEntity>(c.handle);
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, e->GetTexture());
    EXPECT_EQ(c.kind, e->GetTexture()->GetKind());
    // For these plain textures all five roles resolve to the one texture object.
    for (TLGR::TLTextureBase* t : {e->GetBindTexture(), e->GetDrawTexture(), e->GetCaptureTexture(),
                                   e->GetResolveTexture(), e->GetSourceTexture()}) {
      EXPECT_EQ(e->GetTexture(), t);
    }
    // Filled with nines so that a field left unwritten, even one meant to be 0, is noticed.
    RECT r = {9, 9, 9, 9};
    e->GetViewportRect(&r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(c.right, r.right);
    EXPECT_EQ(c.bottom, r.bottom);
    RECT s = {};
    e->GetScissorBox(&s);
    EXPECT_EQ(c.bottom, s.bottom);
  }
  // The shared texture is a new object that holds no texture.
  EXPECT_FALSE(Get<HGTextureEntity>(shared)->GetTexture()->IsValid());
  EXPECT_TRUE(HGIsTextureEntity(&system_, made));
  EXPECT_FALSE(HGIsTextureEntity(&system_, 0));
  // The entity took over the creation reference, so the test must not release this texture itself.
  EXPECT_EQ(1, given->GetReferenceCount());
}

TEST_F(HGDrawFixture, EntityAndSeedClassesCarryTheirNames) {
  EXPECT_STREQ("HGShaderSetEntitySeed", HGShaderSetEntitySeed::GetRuntimeClassStatic()->GetName());
  EXPECT_STREQ("HGTextureEntity", HGTextureEntity::GetRuntimeClassStatic()->GetName());
  const tl_uint32 ctx = Make<HGShaderContextEntitySeed>();
  // The system finds the class name from the handle alone, without the caller fetching the entity.
  EXPECT_STREQ("HGShaderContextEntity", system_.GetEntityClassName(ctx));
}

}  // namespace hg_shader_entity_test
