// Fuzz harness: bitmap font files from outside, read by both loaders (adopting the bytes
// and copying them) and the factory, then asked for glyphs, kerning, texel rectangles,
// heights, kinds and pages.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {

void Exercise(TLGR::TLFontData* font, const std::uint8_t* data, std::size_t size) {
  if (!font) return;
  font->GetHeight();
  font->GetKind();
  const tl_int32 pages = font->GetPageCount();
  TLGR::TLTexture2D* texture = nullptr;
  font->GetPageTexture(pages, &texture);
  font->GetPageTexture(0, &texture);
  TLGR::TLGlyphInfo info;
  tl_uint32 previous = 0;
  // Codes taken from the input itself, so found glyphs and kerning pairs are reached.
  for (std::size_t i = 0; i + 4 <= size && i < 4096; i += 4) {
    const tl_uint32 code = TLGR::TLFontLoadU32(data + i);
    for (tl_uint32 c : {code, code & 0xFFFFu, code >> 16, static_cast<tl_uint32>(i / 4)}) {
      if (font->GetGlyph(c, previous, &info)) {
        if (auto* ccm2 = dynamic_cast<TLGR::TLFontDataCCM2*>(font)) {
          tl_int16 rect[4];
          ccm2->GetTexelRect(info.glyph, rect);
        }
      }
      previous = c;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  const tl_uint32 n = static_cast<tl_uint32>(size);
  // The loaders read the bytes in place: hand them a copy that ends where the input does.
  std::vector<std::uint8_t> bytes(data, data + size);
  TLGR::TLFontDataFactory factory(heap);
  for (bool copy : {false, true}) {
    TLGR::TLFontData* ccm = factory.CreateCcm(bytes.data(), n, copy);
    Exercise(ccm, data, size);
    if (ccm) ccm->ReleaseReference();
    TLGR::TLFontData* ccm2 = factory.CreateCcm2(bytes.data(), n, copy);
    Exercise(ccm2, data, size);
    if (ccm2) ccm2->ReleaseReference();
  }
  TLGR::TLFontData* any = factory.CreateFont(bytes.data(), n, true);
  Exercise(any, data, size);
  if (any) any->ReleaseReference();
  return 0;
}
