// Fuzz harness: tagged texts from outside (message texts reach the processor as they
// are), laid out plain and tagged and measured, over a small CCM font with ids 0 and 1
// and the unknown-letter font. The first bytes choose context settings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A CCM font of the codes 0x20..0x7E and 0x3042..0x3093, one page.
std::vector<std::uint8_t> SmallFont() {
  const std::uint32_t ranges[2][2] = {{0x20, 0x7E}, {0x3042, 0x3093}};
  std::vector<std::uint8_t> f(0x20 + 24, 0);
  Put32(f, 0, 0x10000);
  Put16(f, 8, 24);
  Put16(f, 0x10, 2);
  Put32(f, 0x14, 0x20);
  f[0x1E] = 1;
  std::uint32_t glyph = 0;
  for (int r = 0; r < 2; ++r) {
    Put32(f, 0x20 + r * 12, ranges[r][0]);
    Put32(f, 0x24 + r * 12, ranges[r][1]);
    Put32(f, 0x28 + r * 12, glyph);
    glyph += ranges[r][1] - ranges[r][0] + 1;
  }
  Put32(f, 0x18, static_cast<std::uint32_t>(f.size()));
  for (std::uint32_t g = 0; g < glyph; ++g) {
    const std::size_t at = f.size();
    f.resize(at + 24, 0);
    Put16(f, at + 16, static_cast<std::uint16_t>(g % 3));
    Put16(f, at + 18, 12);
    Put16(f, at + 20, 12);
  }
  Put32(f, 4, static_cast<std::uint32_t>(f.size()));
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  static const std::vector<std::uint8_t> fontBytes = SmallFont();
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  TLGR::TLFontSystem system(heap);
  TLGR::TLFontDataFactory factory(heap);
  TLGR::TLFontData* font = factory.CreateCcm(fontBytes.data(), static_cast<tl_uint32>(fontBytes.size()), false);
  system.RegisterFont(0, font);
  system.RegisterFont(1, font);
  font->ReleaseReference();
  if (data[0] & 1) system.InstallUnknownLetterFont(nullptr);
  if (data[0] & 2) system.UseReplacementCharacter(0x3F);
  TLGR::TLTextDrawContext& c = system.GetContext();
  c.flags = data[1] & 0x1F;
  c.tagModes = static_cast<tl_uint32>(data[2] | (data[3] << 8));
  c.horizontalAlign = data[4] & 3;
  c.verticalAlign = (data[4] >> 2) & 3;
  c.rubyHorizontalAlign = (data[4] >> 4) & 3;
  c.lineHeight = static_cast<tl_float32>(data[5] & 63);
  c.boxRight = static_cast<tl_float32>(data[6]) * 4.0f;
  c.penFlags = data[7] & 2;
  // The rest is UTF-16 text, ended by a terminator of our own.
  std::vector<tl_wchar> text((size - 8) / 2 + 1, 0);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    text[i] = static_cast<tl_wchar>(data[8 + i * 2] | (data[9 + i * 2] << 8));
  }
  TLGR::TLTaggedTextProcessor& processor = system.GetProcessor();
  if (TLGR::TLGlyphVector* v = processor.MakeGlyphVector(text.data())) {
    v->Bounds();
    v->ReleaseReference();
  }
  if (TLGR::TLGlyphVector* v = processor.TLTextProcessor::MakeGlyphVector(text.data())) v->ReleaseReference();
  TLGR::TLGlyphRect rect = {};
  const tl_wchar* t = text.data();
  processor.MeasureText(&rect, &t, true);
  processor.MeasureText(&rect, &t, false);
  processor.TLTextProcessor::MeasureText(&rect, &t, false);
  return 0;
}
