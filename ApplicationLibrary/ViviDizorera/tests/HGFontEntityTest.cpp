/*
 * Drives font entities through the command stream and checks what they register, bind and give
 * back. The fixture writes a small CCM font into memory and parses it. Each test then creates a
 * font entity over it with commands, replays them, and looks at the text drawer, the page table
 * and the reference counts. Commands take effect at a replay, so the checks come after one. The
 * fixture keeps the font bytes and one font reference of its own, which is why the counts never
 * fall below one here.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGFontEntity.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "tools/fontwrite/FontWriter.h"

namespace hgfontentity_test {

using namespace TLHG;
using hgdrawtest::HGDrawFixture;

class HGFontEntity : public HGDrawFixture {
 protected:
  void SetUp() override {
    HGDrawFixture::SetUp();
    GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x5A, 0}}, 24, 12, 256);
    // The page test depends on this number: indices 0 and 1 fall inside the table and 7 falls
    // outside.
    f.pages = 3;
    bytes_ = GWTools::WriteCcm(f);
    TLGR::TLFontDataFactory factory(TLGetRuntimeHeap());
    font_ = factory.CreateCcm(bytes_.data(), static_cast<tl_uint32>(bytes_.size()), false);
  }
  void TearDown() override {
    HGDrawFixture::TearDown();
    // Given back after the base teardown, so the font stays alive while the rest of the fixture
    // goes.
    font_->ReleaseReference();
  }
  tl_uint32 Texture() {
    TLGR::TLTexture2D* t = factory_->CreateTexture2D(device_);
    EXPECT_TRUE(t->CreateTexture(8, 8, 45, 1, nullptr, nullptr));
    const tl_uint32 h = Make<HGTextureEntitySeed_TLTexture2D>(t);  // the seed's reference goes to the entity
    return h;
  }
  tl_uint32 MakeFontEntity(tl_int32 id) {
    const tl_uint32 renderer = HGCreateCcmFontRendererEntity(&system_);
    const tl_uint32 font = HGCreateCcmFontEntity(&system_, id, font_, renderer, bytes_.data());
    // The release must follow the font's creation in the stream, because that creation names the
    // renderer. The first test still finds a renderer on the font after this replay.
    HGCommandWriter::ReleaseEntity(W(), renderer);
    Replay();
    handles_.push_back(font);
    return font;
  }
  // A member rather than a local of SetUp, since the entity's word is the address of these bytes.
  std::vector<tl_uint8> bytes_;
  TLGR::TLFontData* font_ = nullptr;
};

TEST_F(HGFontEntity, RegistersTheFontWithTheRendererOfItsRendererEntity) {
  const tl_uint32 h = MakeFontEntity(1);
  HGCcmFontEntity* e = Get<HGCcmFontEntity>(h);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetPageCount(), 3);
  EXPECT_EQ(e->GetWord(), bytes_.data());
  TLGR::TLTextDrawer* drawer = system_.FindTextDrawer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->FindFont(1), font_);
  EXPECT_EQ(drawer->GetDefaultFont(), font_);
  EXPECT_EQ(drawer->GetDrawingFlags(), 7u);
  EXPECT_NE(dynamic_cast<TLGR::TLCCMFontRenderer*>(font_->GetRenderer()), nullptr);
  EXPECT_EQ(font_->GetReferenceCount(), 3);  // the test, the entity, the registry
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  // The release undoes both registrations: id 1 is free again, the font has lost its renderer, and
  // of the three references the test's own is left.
  EXPECT_EQ(drawer->FindFont(1), nullptr);
  EXPECT_EQ(font_->GetRenderer(), nullptr);
  EXPECT_EQ(font_->GetReferenceCount(), 1);
}

TEST_F(HGFontEntity, PageCommandsBindTextureEntitiesInsideThePageTable) {
  const tl_uint32 first = Texture();
  const tl_uint32 second = Texture();
  const tl_uint32 h = MakeFontEntity(2);
  auto page = [&](tl_uint32 index, tl_uint32 texture) {
    W()->BeginPacket(kHGCmdFontPageTexture, h);
    W()->PutU32(index);
    W()->PutU32(texture);
    W()->EndPacket();
  };
  page(0, first);
  page(1, first);
  page(7, second);  // outside the three pages
  page(1, second);  // replaces the first
  Replay();
  HGCcmFontEntity* e = Get<HGCcmFontEntity>(h);
  EXPECT_EQ(e->GetPage(0), Get<HGTextureEntity>(first));
  EXPECT_EQ(e->GetPage(1), Get<HGTextureEntity>(second));
  // One reference from creation and one from page 0. Page 1 held a third until the second texture
  // replaced it.
  EXPECT_EQ(Get(first)->GetReferenceCount(), 2);
  // Creation plus page 1; a binding at index 7 would have made this 3.
  EXPECT_EQ(Get(second)->GetReferenceCount(), 2);
  TLGR::TLTexture2D* t = nullptr;
  // Hands out a reference of its own on the texture, given back below.
  ASSERT_TRUE(font_->GetPageTexture(1, &t));
  EXPECT_EQ(t, Get<HGTextureEntity>(second)->GetTexture());
  t->ReleaseReference();
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ(Get(first)->GetReferenceCount(), 1);
  EXPECT_EQ(Get(second)->GetReferenceCount(), 1);
}

TEST_F(HGFontEntity, ATakenIdLeavesTheRegisteredFontInPlace) {
  TLGR::TLFontDataFactory factory(TLGetRuntimeHeap());
  TLGR::TLFontData* other = factory.CreateUnknownLetterFont();
  ASSERT_TRUE(system_.GetTextDrawer()->RegisterFont(4, other));
  const tl_uint32 h = MakeFontEntity(4);
  // The entity exists although id 4 was taken, but it knows that it did not register. Its release
  // must therefore leave the other font under that id.
  EXPECT_FALSE(Get<HGCcmFontEntity>(h)->IsRegistered());
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ(system_.FindTextDrawer()->FindFont(4), other);
  other->ReleaseReference();
}

}  // namespace hgfontentity_test
