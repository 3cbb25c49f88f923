// The font resources over a headless HG system core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGFontEntity.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/Tex/TexMan.h"
#include "tools/fontwrite/FontWriter.h"

namespace fontman_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::Packet;
using Bytes = std::vector<tl_uint8>;

// Each test gets the texture, texture pack, ccm and font managers over the fixture's HG system.
// LoadFont only records commands, so the tests look at entities on the graphics side after a
// Replay.
class FontManTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    // The draw environment comes first because CreateFontMan takes its HG system from there.
    DrawEnvMan::Create(&system_);
    ASSERT_TRUE(CreateTexMan());
    ASSERT_TRUE(TpfMan::Create());
    ASSERT_TRUE(CreateCcmMan());
    ASSERT_TRUE(CreateFontMan());
    // Empties the recording of start-up commands, so that a test which counts packets sees only
    // its own.
    Replay();
  }
  // Deletes in the reverse order of SetUp. The Replay comes before the base TearDown, while the HG
  // system that carries out the last recorded commands still stands.
  void TearDown() override {
    FontMan::Destroy();
    CcmMan::Destroy();
    TpfMan::Destroy();
    DestroyTexMan();
    DrawEnvMan::Delete();
    Replay();
    DrawFixture::TearDown();
  }
  // Header words of the packets recorded so far, in order.
  std::vector<tl_uint32> Headers() {
    std::vector<tl_uint32> out;
    TLHG::HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    // Headers are laid down towards lower addresses, so the walk goes on while the reader is above
    // the writer's current header, where nothing is recorded yet.
    while (reader.header > W()->header) {
      out.push_back(*reader.header);
      reader.NextPacket();
    }
    return out;
  }
  // One range of 95 characters, 0x20 to 0x7E, at height 24 and width 12; the measuring test counts
  // on both sizes.
  Bytes Ccm() { return GWTools::WriteCcm(GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256)); }
};

TEST_F(FontManTest, LoadingAFontTwiceSetsItUpOnce) {
  const Bytes bytes = Ccm();
  FontMan* fonts = FontMan::GetInstance();
  FontResCap* first = fonts->LoadFont(u"GWFont24", 1, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(first, nullptr);
  const size_t packets = Recorded().size();
  EXPECT_EQ(packets, 3u);  // renderer entity, font entity, the renderer handle's release
  // The same name gives the same capsule with one more reference and no new packet. The count of 2
  // is why two releases follow below.
  EXPECT_EQ(fonts->LoadFont(u"GWFont24", 1, bytes.data(), static_cast<tl_uint32>(bytes.size())), first);
  EXPECT_EQ(Recorded().size(), packets);
  EXPECT_EQ(first->GetRefCount(), 2);
  EXPECT_EQ(first->GetFontId(), 1);
  Replay();
  // Copied now, because the capsule is gone after the second release and the handle is still
  // needed to look for the entity.
  const tl_uint32 handle = first->GetEntity();
  TLHG::HGCcmFontEntity* entity = Get<TLHG::HGCcmFontEntity>(handle);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(system_.FindTextDrawer()->FindFont(1), entity->GetFont());
  EXPECT_EQ(fonts->GetFontSystem()->FindFont(1), first->GetFont());
  // Measured with the game's font system: two 12-pixel glyphs at size 24.
  fonts->GetFontSystem()->GetContext().size = 24.0f;
  fonts->GetFontSystem()->GetContext().fontId = 1;
  TLGR::TLGlyphRect rect = {};
  const tl_wchar* text = u"ab";
  fonts->GetFontSystem()->GetProcessor().MeasureText(&rect, &text, true);
  // The size equals the font's height of 24, so the scale is 1 and two glyphs give 2 * 12 = 24.
  EXPECT_EQ(rect.right - rect.left, 24.0f);
  fonts->ReleaseFont(first);
  fonts->ReleaseFont(first);
  // The font id is free as soon as the capsule goes; the entity and the text drawer's entry are
  // checked after the Replay that carries out the release.
  EXPECT_EQ(fonts->GetFontSystem()->FindFont(1), nullptr);
  Replay();
  EXPECT_EQ(M()->FindLiveEntity(handle), nullptr);
  EXPECT_EQ(system_.FindTextDrawer()->FindFont(1), nullptr);
}

TEST_F(FontManTest, APackOfThreeTexturesBindsThreePages) {
  Bytes pack;
  std::string error;
  // The pack bears the font's name, which is how LoadFont finds the page textures; it has to be
  // loaded before the font.
  ASSERT_TRUE(GWTools::WritePagePack("GWFont24", 3, 16, &pack, &error)) << error;
  TpfResCap* tpf = TpfMan::GetInstance()->LoadTpf(u"GWFont24", pack.data(), static_cast<tl_uint32>(pack.size()));
  Replay();
  GWTools::CcmFont f = GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256);
  f.pages = 3;
  const Bytes bytes = GWTools::WriteCcm(f);
  FontResCap* font =
      FontMan::GetInstance()->LoadFont(u"GWFont24", 1, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  const std::vector<Packet> packets = Recorded();
  const std::vector<tl_uint32> headers = Headers();
  // The three packets of a font without a pack, then one for each page.
  ASSERT_EQ(packets.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const Packet& p = packets[3 + i];
    EXPECT_EQ(p.code, TLHG::kHGCmdFontPageTexture);
    EXPECT_EQ(p.target, font->GetEntity());
    ASSERT_EQ(p.payload.size(), 8u);
    EXPECT_EQ(p.payload[0], i);
    // The first page packet follows one for another target, so only the second and third carry the
    // flag.
    EXPECT_EQ((headers[3 + i] & TLHG::kHGSameTargetFlag) != 0, i > 0) << i;
  }
  Replay();
  TLHG::HGCcmFontEntity* entity = Get<TLHG::HGCcmFontEntity>(font->GetEntity());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entity->GetPage(i), Get(tpf->GetTexture(i)->GetEntity())) << i;
  }
  FontMan::GetInstance()->ReleaseFont(font);
  TpfMan::GetInstance()->ReleaseTpf(tpf);
  Replay();
}

TEST_F(FontManTest, ATakenIdGetsNoEntityAndBadBytesGiveAFontWithoutData) {
  const Bytes bytes = Ccm();
  FontMan* fonts = FontMan::GetInstance();
  FontResCap* a = fonts->LoadFont(u"DbgFont14h", 0, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  FontResCap* b = fonts->LoadFont(u"Other", 0, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  EXPECT_EQ(a->GetFontId(), 0);
  // Id 0 already belongs to the first capsule, so this one stays at -1 and without an entity.
  EXPECT_EQ(b->GetFontId(), -1);
  EXPECT_EQ(b->GetEntity(), 0u);
  Bytes damaged = bytes;
  // With this byte changed the data is refused: the capsule still gets a font object, but its
  // height is 0.
  damaged[0x1D] = 1;
  FontResCap* c = fonts->LoadFont(u"Damaged", 2, damaged.data(), static_cast<tl_uint32>(damaged.size()));
  ASSERT_NE(c->GetFont(), nullptr);
  EXPECT_EQ(c->GetFont()->GetHeight(), 0);
  GWTools::Ccm2Font f2 = GWTools::MakeGridCcm2({0x41}, 24, 12, 256);
  const Bytes ccm2 = GWTools::WriteCcm2(f2);
  FontResCap* d = fonts->LoadFont(u"TalkFont24", 3, ccm2.data(), static_cast<tl_uint32>(ccm2.size()));
  EXPECT_NE(dynamic_cast<TLGR::TLFontDataCCM2*>(d->GetFont()), nullptr);
  Replay();
  // No renderer entity: the text drawer gives the CCM2 font its own renderer.
  EXPECT_EQ(d->GetFont()->GetRenderer(), nullptr);
  for (FontResCap* capsule : {a, b, c, d}) fonts->ReleaseFont(capsule);
  Replay();
}

TEST_F(FontManTest, TheFontStepLoadsTheGameFontsFromTheirCcmFiles) {
  const Bytes bytes = Ccm();
  CcmResCap* talk = CcmMan::GetInstance()->LoadCcm(u"TalkFont24", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  CcmResCap* gw = CcmMan::GetInstance()->LoadCcm(u"GWFont24", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  // The name matches regardless of case, and the null bytes are not looked at because the capsule
  // exists. The call does add a reference, hence the two releases of gw below.
  EXPECT_EQ(CcmMan::GetInstance()->LoadCcm(u"gwfont24", nullptr, 0), gw);
  EXPECT_EQ(gw->GetSize(), bytes.size());
  // No capsule named DbgFont14h was loaded, so that font is skipped and two of the three are
  // counted.
  EXPECT_EQ(LoadGameFonts(), 2);
  EXPECT_EQ(FontMan::GetInstance()->FindFont(u"GWFont24")->GetFontId(), 1);
  EXPECT_EQ(FontMan::GetInstance()->FindFont(u"TalkFont24")->GetFontId(), 2);
  FontMan::GetInstance()->ReleaseFont(FontMan::GetInstance()->FindFont(u"GWFont24"));
  FontMan::GetInstance()->ReleaseFont(FontMan::GetInstance()->FindFont(u"TalkFont24"));
  CcmMan::GetInstance()->ReleaseCcm(gw);
  CcmMan::GetInstance()->ReleaseCcm(gw);
  CcmMan::GetInstance()->ReleaseCcm(talk);
  EXPECT_EQ(CcmMan::GetInstance()->FindCcm(u"GWFont24"), nullptr);
  Replay();
}

}  // namespace fontman_test
