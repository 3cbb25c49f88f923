// One text of 2000 glyphs laid out and drawn through the text drawer on a memory device:
// once with colour, font and italic tags around every tenth word, once as the same
// glyphs without tags. The tagged text should cost at most 1.5 times the plain one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"
#include "tools/fontwrite/FontWriter.h"

namespace {

constexpr int kGlyphs = 2000;

struct Setup {
  Setup() {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory = TLGR::TLSDObjectFactory::Make(nullptr);
    device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    TLGR::TLDrawDeviceParam p = {};
    p.width = 64;
    p.height = 64;
    p.backBufferFormat = 7;
    p.swapEffect = 1;
    p.windowed = 1;
    p.behaviourBits = 1u << 1;
    device->Create(p);
    bytes = GWTools::WriteCcm(GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256));
    TLGR::TLFontDataFactory fonts(TLGetRuntimeHeap());
    font = fonts.CreateCcm(bytes.data(), static_cast<tl_uint32>(bytes.size()), false);
    page = factory->CreateTexture2D(device);
    page->CreateTexture(16, 16, 45, 1, nullptr, nullptr);
    font->SetPageTexture(0, page);
    drawer = new TLGR::TLTextDrawer(device, TLGetRuntimeHeap());
    drawer->RegisterFont(0, font);
    drawer->RegisterFont(1, font);
    drawer->GetContext().flags = 0x08;  // word wrap over the 1280-pixel box
    // Words of nine letters and a space; every tenth word wears tags.
    for (int word = 0; static_cast<int>(plain.size()) < kGlyphs; ++word) {
      const std::u16string w = u"abcdefghi ";
      plain += w;
      if (word % 10 == 0) {
        tagged += u"#c[FF8040]#f[00000001]#iabcdefghi#i#f#c ";
      } else {
        tagged += w;
      }
    }
  }
  TLGR::TLSDObjectFactory* factory = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  std::vector<tl_uint8> bytes;
  TLGR::TLFontData* font = nullptr;
  TLGR::TLTexture2D* page = nullptr;
  TLGR::TLTextDrawer* drawer = nullptr;
  std::u16string plain, tagged;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

void BM_PlainText(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state) {
    s.drawer->GetGlyphVectorRenderer().Begin(0, 2, nullptr);
    s.drawer->DrawText(s.plain.c_str(), true);
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMicrosecond);

void BM_TaggedText(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state) {
    s.drawer->GetGlyphVectorRenderer().Begin(0, 2, nullptr);
    s.drawer->DrawText(s.tagged.c_str(), true);
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_TaggedText)->Unit(benchmark::kMicrosecond);

}  // namespace
