// Fuzz harness: arbitrary bytes walked as a menu layout block. A block the walk accepts
// is read through every view the framework uses (dialogs and their objects, shapes,
// controls, textures, animations with tracks and keys, scenes with tracks and keys) and
// walked a second time, which must give the same index and leave the bytes as they are.
// Then a resource factory of a menu system loads a fresh copy and opens every dialog
// record (at most 64), updates and draws it into a sink; the first eight also play the
// layout's animations and scenes for a bounded number of frames; then each goes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace EzMenu::DynamicUI;

// Volatile, so the compiler has to carry out the reads whose results are added here.
volatile tl_uint32 gSink;

// An empty view is passed over, which lets callers hand in optional parameter blocks without a
// test. Reading byte by byte means that a view reaching outside its block shows up under a memory
// checker.
void Touch(const MenuLayoutView& v, tl_uint32 bytes) {
  if (!v) return;
  for (tl_uint32 i = 0; i < bytes; ++i) gSink = gSink + v.U8(i);
}

void Name(const MenuLayoutData& d, tl_uint32 offset) {
  const MenuLayoutString s = d.GetString(offset);
  if (s.IsNone()) std::abort();  // the walk checked every name
  for (tl_uint32 i = 0; i < s.GetLength(); ++i) gSink = gSink + s.GetUnit(i);
}

// Follows the same offsets and counts the framework does, with the record sizes written out: 32
// bytes for objects and keys, 16 for tracks. An accepted block must resolve each of these records,
// so a miss aborts and the fuzzer reports the input. Parameter blocks go through Touch and may be
// empty.
void Walk(const MenuLayoutData& d) {
  for (tl_uint32 i = 0; i < d.GetTextureCount(); ++i) Name(d, d.GetTexture(i).U32(0));
  for (tl_uint32 i = 0; i < d.GetDialogCount(); ++i) {
    const MenuLayoutView dialog = d.GetDialog(i);
    Name(d, dialog.U32(0));
    for (tl_uint32 j = 0; j < dialog.U32(32); ++j) {
      const MenuLayoutView object = d.Resolve(MenuLayoutChunk::kDlgo, dialog.U32(36) + j * 32);
      if (!object) std::abort();
      Name(d, object.U32(0));
      const MenuLayoutView shape = d.Resolve(MenuLayoutChunk::kShap, object.U32(4));
      if (!shape) std::abort();
      Name(d, shape.U32(0));
      Touch(d.Resolve(MenuLayoutChunk::kShpr, shape.U32(4)), 64);
      const MenuLayoutView control = d.Resolve(MenuLayoutChunk::kCtrl, object.U32(8));
      if (!control) std::abort();
      Name(d, control.U32(0));
    }
  }
  for (tl_uint32 i = 0; i < d.GetAnimationCount(); ++i) {
    const MenuLayoutView anim = d.GetAnimation(i);
    Name(d, anim.U32(0));
    for (tl_uint32 t = 0; t < anim.U32(4); ++t) {
      const MenuLayoutView track = d.Resolve(MenuLayoutChunk::kAnio, anim.U32(8) + t * 16);
      if (!track) std::abort();
      for (tl_uint32 k = 0; k < track.U32(4); ++k) {
        const MenuLayoutView key = d.Resolve(MenuLayoutChunk::kAnik, track.U32(8) + k * 32);
        if (!key) std::abort();
        Touch(d.Resolve(MenuLayoutChunk::kIntp, key.U32(12)), 16);
        Touch(d.Resolve(MenuLayoutChunk::kAnip, key.U32(16)), 24);
      }
    }
  }
  for (tl_uint32 i = 0; i < d.GetSceneCount(); ++i) {
    const MenuLayoutView scene = d.GetScene(i);
    Name(d, scene.U32(0));
    for (tl_uint32 t = 0; t < scene.U32(4); ++t) {
      const MenuLayoutView track = d.Resolve(MenuLayoutChunk::kScdo, scene.U32(8) + t * 16);
      if (!track) std::abort();
      for (tl_uint32 k = 0; k < track.U32(4); ++k) {
        const MenuLayoutView key = d.Resolve(MenuLayoutChunk::kScdk, track.U32(8) + k * 32);
        if (!key) std::abort();
        Touch(d.Resolve(MenuLayoutChunk::kScdp, key.U32(16)), 8);
      }
    }
  }
}

// Takes everything and draws nothing; every font has a printer.
class Sink : public EzMenu::EzMenuDrawContext, public EzMenu::EzMenuFontPrinter {
 public:
  void SetDrawMode(tl_uint8) override {}
  void FillRect(const EzMenu::EzMenuRect&, tl_uint32 c) override { gSink = gSink + c; }
  void FrameRect(const EzMenu::EzMenuRect&, tl_uint32 c, float) override { gSink = gSink + c; }
  // Reads the last of the four colours, so an array shorter than four is noticed. The corner
  // variants below do the same with the fourth corner.
  void FillRect4(const EzMenu::EzMenuRect&, const tl_uint32* c) override { gSink = gSink + c[3]; }
  void FrameRect4(const EzMenu::EzMenuRect&, const tl_uint32* c, float) override { gSink = gSink + c[3]; }
  void SetTexture(tl_uint32 h) override { gSink = gSink + h; }
  void SetTextureEx(tl_uint32 h, tl_uint32 e) override { gSink = gSink + h + e; }
  void DrawSprite(const EzMenu::EzMenuRect&, const float*, tl_uint32 c) override { gSink = gSink + c; }
  void DrawSprite4(const EzMenu::EzMenuRect&, const float*, const tl_uint32* c) override { gSink = gSink + c[3]; }
  void DrawSpriteCorners(const EzMenu::EzMenuRect&, const tl_uint32* k, tl_uint32) override { gSink = gSink + k[3]; }
  void DrawSpriteCorners4(const EzMenu::EzMenuRect&, const tl_uint32* k, const tl_uint32*) override {
    gSink = gSink + k[3];
  }
  // Colour and transform are really stored, so code that reads them, changes them and puts them
  // back gets its own values.
  tl_uint32 GetColour() override { return colour_; }
  void SetColour(tl_uint32 c) override { colour_ = c; }
  EzMenu::EzMenuMatrix GetTransform() override { return transform_; }
  void SetTransform(const EzMenu::EzMenuMatrix& m, bool) override { transform_ = m; }
  bool IsRotated() override { return false; }
  void PushClip(const EzMenu::EzMenuRect&) override { ++clips_; }
  void PopClip() override {
    // The test sees the count before the decrement, so a pop at 0 aborts. Pushes left open are
    // caught by the checks that clips_ is 0 after each Draw.
    if (clips_-- <= 0) std::abort();  // every pop follows its push
  }
  EzMenu::EzMenuFontPrinter* GetFontPrinter(tl_uint16) override { return this; }
  void ReleaseFontPrinter(EzMenu::EzMenuFontPrinter*) override {}
  void SetClip(const EzMenu::EzMenuRect&) override {}
  void ResetClip() override {}
  void SetAlignment(tl_uint8) override {}
  void SetLineSetting(tl_uint16) override {}
  void SetEffectValue(tl_uint16) override {}
  void SetEffectValue2(tl_uint16) override {}
  bool IsScalable() override { return true; }
  void SetScale(float, float) override {}
  void SetSizeIndex(tl_uint8) override {}
  void SetEffectEnabled(bool) override {}
  void SetEffectColour(tl_uint32) override {}
  void SetEffectParams(tl_uint16, tl_uint16, tl_uint16) override {}
  void Print(const EzMenu::EzMenuRect&, const tl_wchar* text, float) override {
    // Runs to the terminator, so a text without one is read past its end.
    for (; *text; ++text) gSink = gSink + *text;
  }
  int clips_ = 0;

 private:
  tl_uint32 colour_ = 0x80808080u;
  EzMenu::EzMenuMatrix transform_;
};

// Plays the layout's animations on a dialog and its objects and its scenes in the
// dialog's slots, forwards and backwards, for a bounded number of frames, drawing each.
void Play(EzMenu::EzMenuDialog* dialog, const CMenuResourceFactory& factory, Sink& sink) {
  // The caps bound the work per dialog: eight animations and four scenes, each played in the slot
  // of its own index.
  const tl_uint32 animations = factory.GetAnimationObjectCount() < 8 ? factory.GetAnimationObjectCount() : 8;
  const tl_uint32 scenes = factory.GetSceneObjectCount() < 4 ? factory.GetSceneObjectCount() : 4;
  for (tl_uint32 a = 0; a < animations; ++a) {
    const auto* animation = factory.GetAnimationObject(static_cast<tl_int32>(a));
    if (!animation) continue;
    const tl_int32 slot = static_cast<tl_int32>(a);
    // The qualified name picks the version that plays a layout animation on the dialog's own
    // shape; the dialog's own PlayAnimation takes scenes.
    dialog->MenuShapeHost::PlayAnimation(animation, 0.0, a % 2 ? -1.0f : 1.0f, slot);
    for (tl_uint32 k = 0; k < dialog->GetDlgObjCount() && k < 8; ++k) {
      // Length / 120.0 is half the animation in seconds at 60 frames per second: 60 frames start
      // at 0.5. Even objects play forwards at half speed, odd ones backwards at double speed.
      dialog->GetDlgObjAt(k)->PlayAnimation(animation, animation->GetLength() / 120.0, k % 2 ? -2.0f : 0.5f, slot);
    }
  }
  for (tl_uint32 i = 0; i < scenes; ++i) {
    const auto* scene = factory.GetSceneObject(static_cast<tl_int32>(i));
    if (!scene) continue;
    const tl_int32 slot = static_cast<tl_int32>(i);
    if (i % 2) {
      // Odd scenes start at their end and loop backwards, while even ones run forwards from 0.
      dialog->PlayAnimationLooped(scene, scene->GetLength() / 60.0, -1.0f, slot);
    } else {
      dialog->PlayAnimationBlocking(scene, 0.0, 1.0f, slot);
    }
  }
  for (int frame = 0; frame < 24; ++frame) {
    // Frames 4, 9, 14 and 19 advance three sixtieths at once, so a single update has to cross
    // several scene frames. The 24 updates cover 20 + 4 * 3 = 32 sixtieths.
    dialog->Update(frame % 5 == 4 ? 3.0f / 60 : 1.0f / 60);
    // Seeks and changes speed in the middle of playback. Slot 1 is addressed even when there is
    // only one scene, so the call also meets a slot that was given none.
    if (frame == 12 && scenes > 0) {
      dialog->SeekScene(3, 0, true);
      dialog->SetAnimationSpeed(2.0f, 1);
    }
    dialog->Draw(&sink);
    if (sink.clips_ != 0) std::abort();
  }
}

void OpenDialogs(const std::uint8_t* data, std::size_t size) {
  // The factory gets a writable copy of the raw input, not the block the caller has already
  // parsed.
  std::vector<std::uint8_t> block(data, data + size);
  EzMenu::EzMenuSystem system(TLGetDefaultHeap());
  system.Initialize(nullptr);
  {
    // The inner scope destroys the factory before the system it points to is terminated.
    CMenuResourceFactory factory(TLGetDefaultHeap(), &system);
    if (!factory.Load(block.data(), static_cast<tl_uint32>(block.size()))) std::abort();  // the walk took it once
    const MenuLayoutData& d = factory.GetLayoutData();
    for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 64; ++i) {
      const MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
      tl_wchar text[256];
      // The buffer holds 255 units and a terminator; a longer name would be cut and no longer
      // match its record.
      if (name.GetLength() >= 256) continue;
      name.CopyTo(text, 256);
      EzMenu::EzMenuDialog* dialog = factory.CreateDialog(VaRerez::VaRerezValue(), text, &system, nullptr);
      // Failing to open a dialog is an accepted outcome for arbitrary input, so it does not abort.
      if (!dialog) continue;
      Sink sink;
      dialog->Update(1.0f / 60);
      dialog->Draw(&sink);
      if (sink.clips_ != 0) std::abort();
      for (tl_uint32 k = 0; k < dialog->GetDlgObjCount(); ++k) {
        EzMenu::EzMenuDlgObj* object = dialog->GetDlgObjAt(k);
        // Every object is given a text, whether or not its shape can show one, and is then read
        // back into a small buffer.
        object->SetText(u"fuzz");
        tl_wchar out[8];
        object->GetText(out, 8);
      }
      if (i < 8) Play(dialog, factory, sink);
      // Each dialog goes before the next is opened, so at most one of them is alive at a time.
      factory.DestroyDialog(dialog);
    }
  }
  system.Terminate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs above 1,048,576 bytes are passed over to keep a single run short.
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> block(data, data + size);
  MenuLayoutData first;
  if (!first.Parse(block.data(), static_cast<tl_uint32>(block.size()))) {
    // An empty input skips the comparison, since its pointers may be null and memcmp does not
    // allow that.
    if (size != 0 && std::memcmp(block.data(), data, size) != 0) std::abort();  // a refused block stays as it was
    return 0;
  }
  Walk(first);
  // Taken after the first Parse, which may change the bytes of a block it accepts; only the second
  // Parse has to leave them alone.
  const std::vector<std::uint8_t> walked = block;
  MenuLayoutData second;
  if (!second.Parse(block.data(), static_cast<tl_uint32>(block.size())) || block != walked) std::abort();
  // Comparing start and count of every chunk shows that parsing a block again finds the same
  // layout.
  for (int c = 0; c < static_cast<int>(MenuLayoutChunk::kCount); ++c) {
    const auto chunk = static_cast<MenuLayoutChunk>(c);
    if (first.GetChunkStart(chunk) != second.GetChunkStart(chunk) ||
        first.GetChunkCount(chunk) != second.GetChunkCount(chunk))
      std::abort();
  }
  OpenDialogs(data, size);
  return 0;
}
