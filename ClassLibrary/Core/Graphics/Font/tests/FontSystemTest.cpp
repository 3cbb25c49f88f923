/*
 * Checks how fonts are registered under ids, which font is the default, and what stands in for
 * letters that no font has. The registry holds a reference to each font it accepts, so the tests
 * release their own separately. Id -1 is where the unknown-letter font is found, and it excludes
 * the replacement character: setting up one removes the other. The last test runs text through the
 * drawer on the headless device.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"

namespace fontsystem_test {

using namespace TLGR;
using namespace fonttest;

TEST(FontSystem, RegistryKeepsTheFirstFontOfAnIdAndTheFirstFontAsDefault) {
  TLFontSystem system(TLGetRuntimeHeap());
  TLFontDataFactory factory(TLGetRuntimeHeap());
  TLFontData* a = factory.CreateUnknownLetterFont();
  TLFontData* b = factory.CreateUnknownLetterFont();
  EXPECT_EQ(system.FindFont(-1), nullptr);
  EXPECT_TRUE(system.RegisterFont(-1, a));
  EXPECT_EQ(system.GetDefaultFont(), a);
  EXPECT_FALSE(system.RegisterFont(-1, b));
  // A refused registration takes no reference, so the caller's is still the only one.
  EXPECT_EQ(b->GetReferenceCount(), 1);
  EXPECT_FALSE(system.RegisterFont(3, nullptr));
  EXPECT_TRUE(system.RegisterFont(1, b));
  EXPECT_EQ(system.GetDefaultFont(), a);
  EXPECT_TRUE(system.SetDefaultFont(1));
  EXPECT_EQ(system.GetDefaultFont(), b);
  EXPECT_FALSE(system.SetDefaultFont(2));
  EXPECT_TRUE(system.UnregisterFont(1));
  EXPECT_FALSE(system.UnregisterFont(1));
  // Unregistering gave back the reference taken when b was accepted under id 1, although b was the
  // default font at that time.
  EXPECT_EQ(b->GetReferenceCount(), 1);
  a->ReleaseReference();
  b->ReleaseReference();
}

TEST(FontSystem, EachFallbackRemovesTheOther) {
  TLFontSystem system(TLGetRuntimeHeap());
  ASSERT_TRUE(system.InstallUnknownLetterFont(nullptr));
  EXPECT_NE(system.FindFont(-1), nullptr);
  EXPECT_TRUE(system.UseReplacementCharacter(0x3F));
  EXPECT_EQ(system.FindFont(-1), nullptr);
  EXPECT_EQ(system.GetProcessor().GetReplacementCharacter(), 0x3F);
  ASSERT_TRUE(system.InstallUnknownLetterFont(nullptr));
  // Zero means that no replacement character is set.
  EXPECT_EQ(system.GetProcessor().GetReplacementCharacter(), 0);
  system.RemoveFallbacks();
  EXPECT_EQ(system.FindFont(-1), nullptr);
}

class TextDrawer : public DeviceFixture {};

TEST_F(TextDrawer, BuildsTheUnknownLetterTextureAndDrawsText) {
  FontHolder h;
  MakeFont(h, GridCcm({{0x20, 0x7E, 0}}));
  h.font->SetPageTexture(0, Page());
  TLTextDrawer drawer(TLGetRuntimeHeap());
  drawer.RegisterFont(0, h.font);
  // A null texture makes the drawer build its own for the unknown letter, 16 texels wide.
  ASSERT_TRUE(drawer.SetDrawDevice(device_, static_cast<TLTexture2D*>(nullptr)));
  TLFontData* unknown = drawer.FindFont(-1);
  ASSERT_NE(unknown, nullptr);
  TLTexture2D* texture = nullptr;
  ASSERT_TRUE(unknown->GetPageTexture(0, &texture));
  EXPECT_EQ(texture->GetWidth(), 16u);
  texture->ReleaseReference();
  ClearCalls();
  // The letters a and b lie in the registered range 0x20 to 0x7E and share a draw of 12 vertices.
  // Code 0x3042 does not, so it is drawn from font -1 as a second draw of 6.
  drawer.DrawText(u"ab\x3042", true);
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{12, 6}));
}

}  // namespace fontsystem_test
