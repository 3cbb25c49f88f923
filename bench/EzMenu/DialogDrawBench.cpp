// Updating and drawing 40 dialogs of 20 objects each (rectangles, sprites, texts) into a
// target that appends one record per call, beside issuing the same calls straight into
// the same target (the yardstick: at most 2 times) and beside appending the records to a
// plain list without the target's interface (for scale only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace {

struct Record {
  int kind;
  EzMenu::EzMenuRect rect;
  tl_uint32 colour;
};

// Its operations stay calls (never inlined): the dialogs reach them through the
// interface from another library, and the direct calls below must pay the same calls
// rather than being folded into the loop by the compiler.
class Target : public EzMenu::EzMenuDrawContext, public EzMenu::EzMenuFontPrinter {
 public:
  std::vector<Record> records;
  [[gnu::noinline]] void SetDrawMode(tl_uint8) override {}
  [[gnu::noinline]] void FillRect(const EzMenu::EzMenuRect& r, tl_uint32 c) override { records.push_back({0, r, c}); }
  [[gnu::noinline]] void FrameRect(const EzMenu::EzMenuRect& r, tl_uint32 c, float) override { records.push_back({1, r, c}); }
  [[gnu::noinline]] void FillRect4(const EzMenu::EzMenuRect& r, const tl_uint32* c) override { records.push_back({2, r, c[0]}); }
  [[gnu::noinline]] void FrameRect4(const EzMenu::EzMenuRect& r, const tl_uint32* c, float) override { records.push_back({3, r, c[0]}); }
  [[gnu::noinline]] void SetTexture(tl_uint32) override {}
  [[gnu::noinline]] void SetTextureEx(tl_uint32, tl_uint32) override {}
  [[gnu::noinline]] void DrawSprite(const EzMenu::EzMenuRect& r, const float*, tl_uint32 c) override { records.push_back({4, r, c}); }
  [[gnu::noinline]] void DrawSprite4(const EzMenu::EzMenuRect& r, const float*, const tl_uint32* c) override {
    records.push_back({5, r, c[0]});
  }
  [[gnu::noinline]] void DrawSpriteCorners(const EzMenu::EzMenuRect& r, const tl_uint32*, tl_uint32 c) override {
    records.push_back({6, r, c});
  }
  [[gnu::noinline]] void DrawSpriteCorners4(const EzMenu::EzMenuRect& r, const tl_uint32*, const tl_uint32* c) override {
    records.push_back({7, r, c[0]});
  }
  [[gnu::noinline]] tl_uint32 GetColour() override { return colour_; }
  [[gnu::noinline]] void SetColour(tl_uint32 c) override { colour_ = c; }
  [[gnu::noinline]] EzMenu::EzMenuMatrix GetTransform() override { return transform_; }
  [[gnu::noinline]] void SetTransform(const EzMenu::EzMenuMatrix& m, bool) override { transform_ = m; }
  [[gnu::noinline]] bool IsRotated() override { return false; }
  [[gnu::noinline]] void PushClip(const EzMenu::EzMenuRect&) override {}
  [[gnu::noinline]] void PopClip() override {}
  [[gnu::noinline]] EzMenu::EzMenuFontPrinter* GetFontPrinter(tl_uint16) override { return this; }
  [[gnu::noinline]] void ReleaseFontPrinter(EzMenu::EzMenuFontPrinter*) override {}
  [[gnu::noinline]] void SetClip(const EzMenu::EzMenuRect&) override {}
  [[gnu::noinline]] void ResetClip() override {}
  [[gnu::noinline]] void SetAlignment(tl_uint8) override {}
  [[gnu::noinline]] void SetLineSetting(tl_uint16) override {}
  [[gnu::noinline]] void SetEffectValue(tl_uint16) override {}
  [[gnu::noinline]] void SetEffectValue2(tl_uint16) override {}
  [[gnu::noinline]] bool IsScalable() override { return false; }
  [[gnu::noinline]] void SetScale(float, float) override {}
  [[gnu::noinline]] void SetSizeIndex(tl_uint8) override {}
  [[gnu::noinline]] void SetEffectEnabled(bool) override {}
  [[gnu::noinline]] void SetEffectColour(tl_uint32) override {}
  [[gnu::noinline]] void SetEffectParams(tl_uint16, tl_uint16, tl_uint16) override {}
  [[gnu::noinline]] void Print(const EzMenu::EzMenuRect& r, const tl_wchar*, float) override { records.push_back({8, r, colour_}); }

 private:
  tl_uint32 colour_ = 0x80808080u;
  EzMenu::EzMenuMatrix transform_;
};

std::string LayoutText() {
  std::string text = "control st Static\n";
  text += "shape bg MonoRect i16:0 i16:0 i16:100 i16:100 u8:1 pad:2 u8:1 i32:0 col:FF000000\n";
  text += "shape r MonoRect i16:0 i16:0 i16:9 i16:9 u8:1 pad:2 u8:1 i32:0 col:FF102030\n";
  text += "shape s Sprite i16:0 i16:0 i16:9 i16:9 i16:0 i16:0 i16:9 i16:9 u16:0 u8:0 u8:0 i32:0 col:80808080\n";
  text += "shape t Text i16:0 i16:0 i16:9 i16:9 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:0 i32:0 str:label\n";
  for (int d = 0; d < 40; ++d) {
    text += "dialog d" + std::to_string(d) + " bg st 0 0 100 100 65535 65535 65535 65535 65535\n";
    for (int o = 0; o < 20; ++o) {
      const char* shape = o % 3 == 0 ? "r" : (o % 3 == 1 ? "s" : "t");
      text += "object o" + std::to_string(o) + " " + shape + " st\n";
    }
  }
  return text;
}

struct Menus {
  std::vector<std::uint8_t> bytes = gwtools::WriteMenuLayout(LayoutText()).bytes;
  EzMenu::DynamicUI::CMenuResourceFactory factory{TLGetDefaultHeap(), nullptr};
  std::vector<EzMenu::EzMenuDialog*> dialogs;
  Menus() {
    factory.Load(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    for (int d = 0; d < 40; ++d) {
      const tl_wchar name[] = {u'd', static_cast<tl_wchar>(d < 10 ? u'0' + d : u'0' + d / 10),
                               static_cast<tl_wchar>(d < 10 ? 0 : u'0' + d % 10), 0};
      dialogs.push_back(factory.CreateDialog(VaRerez::VaRerezValue(), name, nullptr, nullptr));
    }
  }
  ~Menus() {
    for (EzMenu::EzMenuDialog* d : dialogs) factory.DestroyDialog(d);
  }
};

void BM_DialogsUpdateAndDraw(benchmark::State& state) {
  Menus menus;
  Target target;
  target.records.reserve(2000);
  for (auto _ : state) {
    target.records.clear();
    for (EzMenu::EzMenuDialog* d : menus.dialogs) d->Update(1.0f / 60);
    for (EzMenu::EzMenuDialog* d : menus.dialogs) d->Draw(&target);
    benchmark::DoNotOptimize(target.records.data());
  }
  state.counters["records"] = static_cast<double>(target.records.size());
}
BENCHMARK(BM_DialogsUpdateAndDraw);

void BM_DirectAppends(benchmark::State& state) {
  std::vector<Record> records;
  records.reserve(2000);
  const EzMenu::EzMenuRect r{0, 0, 9, 9};
  for (auto _ : state) {
    records.clear();
    for (int d = 0; d < 40; ++d) {
      records.push_back({0, EzMenu::EzMenuRect{0, 0, 100, 100}, 0xFF000000u});
      for (int o = 0; o < 20; ++o) records.push_back({o % 3 == 0 ? 0 : (o % 3 == 1 ? 4 : 8), r, 0xFF102030u});
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_DirectAppends);

// The same target calls that the dialogs make, issued straight into the same target: per
// dialog the saved state, its colour, transform and background; per object its colour
// and transform, then the draw mode and rectangle, the texture and sprite, or the
// printer's set-up and the print; the saved state back. What the dialogs take beyond
// this is the framework's own work (placement, colours, hooks); the target is at most 2
// times this.
void BM_DirectTargetCalls(benchmark::State& state) {
  Target target;
  target.records.reserve(2000);
  const EzMenu::EzMenuRect bg{0, 0, 100, 100};
  const EzMenu::EzMenuRect r{0, 0, 9, 9};
  const float tex[4] = {0, 0, 9, 9};
  const EzMenu::EzMenuMatrix transform;
  EzMenu::EzMenuDrawContext* t = &target;  // the calls go through the interface, as the dialogs' do
  for (auto _ : state) {
    target.records.clear();
    benchmark::DoNotOptimize(t);  // no call is resolved at compile time
    for (int d = 0; d < 40; ++d) {
      const EzMenu::EzMenuMatrix saved = t->GetTransform();
      const tl_uint32 colour = t->GetColour();
      const bool rotated = t->IsRotated();
      t->SetColour(colour);
      t->SetTransform(transform, rotated);
      t->SetDrawMode(1);
      t->FillRect(bg, 0xFF000000u);
      for (int o = 0; o < 20; ++o) {
        t->SetColour(colour);
        t->SetTransform(transform, rotated);
        const tl_uint32 objectColour = t->GetColour();
        switch (o % 3) {
          case 0:
            t->SetDrawMode(1);
            t->FillRect(r, 0xFF102030u);
            break;
          case 1:
            t->SetDrawMode(0);
            t->SetTexture(0);
            t->DrawSprite(r, tex, 0x80808080u);
            break;
          default: {
            EzMenu::EzMenuFontPrinter* p = t->GetFontPrinter(0);
            p->SetColour(0xFFFFFFFFu);
            p->SetAlignment(0);
            p->SetLineSetting(0);
            p->SetEffectValue(0);
            p->SetEffectValue2(0);
            if (p->IsScalable()) p->SetScale(1.0f, 1.0f);
            p->SetSizeIndex(1);
            p->SetEffectEnabled(false);
            p->Print(r, u"label", 1.0f);
            t->ReleaseFontPrinter(p);
          }
        }
        t->SetColour(objectColour);
      }
      t->SetColour(colour);
      t->SetTransform(saved, rotated);
    }
    benchmark::DoNotOptimize(target.records.data());
  }
  state.counters["records"] = static_cast<double>(target.records.size());
}
BENCHMARK(BM_DirectTargetCalls);

}  // namespace
