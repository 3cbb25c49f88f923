// Fuzz harness: arbitrary bytes loaded as a menu layout; every dialog record (at most
// 64) is opened, updated and drawn into the game's menu drawing context, and the block
// is replayed against a recording target. The recording never passes the block's end,
// the replay ends exactly at the recorded end, and every vertex and text it hands over
// is whole.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/MenuDrawCommands.h"
#include "Source/Menu/System/ZarnMenuDc.h"

namespace {

using namespace EzMenu::DynamicUI;
using NS_ZARN::MenuDrawVertex;

volatile tl_uint32 gSink;

struct Target : NS_ZARN::MenuDrawTarget {
  void SetRenderState(NS_ZARN::MenuRenderState, tl_uint32 v) override { gSink = gSink + v; }
  void RestoreDefaultState() override {}
  void BindTexture(tl_uint32 handle, tl_uint32* w, tl_uint32* h) override {
    *w = handle & 0xFFFu;
    *h = (handle >> 12) & 0xFFFu;
  }
  void DrawQuad(const MenuDrawVertex (&v)[4], bool) override {
    for (const MenuDrawVertex& x : v) gSink = gSink + static_cast<tl_uint32>(x.x + x.y + x.u + x.v) + x.colour;
  }
  void DrawFrame(const MenuDrawVertex (&v)[8]) override {
    for (const MenuDrawVertex& x : v) gSink = gSink + static_cast<tl_uint32>(x.x + x.y) + x.colour;
  }
  void DrawText(const NS_ZARN::MenuTextSettings&, const tl_wchar* text) override {
    for (; *text; ++text) gSink = gSink + *text;
  }
};

void Check(NS_ZARN::ZarnMenuDc& dc) {
  NS_ZARN::MenuDrawCommandBuffer* w = dc.GetWriter();
  const tl_uint8* end = w->GetRecordedEnd();
  if (end < w->GetMemory() || end >= w->GetMemory() + w->GetCapacity()) std::abort();
  Target target;
  NS_ZARN::ReplayMenuDrawCommands(w, &target);
  if (w->GetCursor() != end) std::abort();
}

void DrawDialogs(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  EzMenu::EzMenuSystem system(TLGetDefaultHeap());
  system.Initialize(nullptr);
  {
    CMenuResourceFactory factory(TLGetDefaultHeap(), &system);
    if (!factory.Load(block.data(), static_cast<tl_uint32>(block.size()))) {
      system.Terminate();
      return;
    }
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    const MenuLayoutData& d = factory.GetLayoutData();
    for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 64; ++i) {
      const MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
      tl_wchar text[256];
      if (name.GetLength() >= 256) continue;
      name.CopyTo(text, 256);
      EzMenu::EzMenuDialog* dialog = factory.CreateDialog(VaRerez::VaRerezValue(), text, &system, nullptr);
      if (!dialog) continue;
      for (int frame = 0; frame < 3; ++frame) {
        dialog->Update(1.0f / 60);
        dialog->Draw(&dc);
      }
      Check(dc);
      dc.Flush(nullptr);
      factory.DestroyDialog(dialog);
    }
  }
  system.Terminate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DrawDialogs(data, size);
  return 0;
}
