// Fuzz harness: arbitrary bytes walked as a menu layout block. A block the walk accepts
// is read through every view the framework uses (dialogs and their objects, shapes,
// controls, textures, animations with tracks and keys, scenes with tracks and keys) and
// walked a second time, which must give the same index and leave the bytes as they are.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

namespace {

using namespace EzMenu::DynamicUI;

volatile tl_uint32 gSink;

void Touch(const MenuLayoutView& v, tl_uint32 bytes) {
  if (!v) return;
  for (tl_uint32 i = 0; i < bytes; ++i) gSink = gSink + v.U8(i);
}

void Name(const MenuLayoutData& d, tl_uint32 offset) {
  const MenuLayoutString s = d.GetString(offset);
  if (s.IsNone()) std::abort();  // the walk checked every name
  for (tl_uint32 i = 0; i < s.GetLength(); ++i) gSink = gSink + s.GetUnit(i);
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<std::uint8_t> block(data, data + size);
  MenuLayoutData first;
  if (!first.Parse(block.data(), static_cast<tl_uint32>(block.size()))) {
    if (std::memcmp(block.data(), data, size) != 0) std::abort();  // a refused block stays as it was
    return 0;
  }
  Walk(first);
  const std::vector<std::uint8_t> walked = block;
  MenuLayoutData second;
  if (!second.Parse(block.data(), static_cast<tl_uint32>(block.size())) || block != walked) std::abort();
  for (int c = 0; c < static_cast<int>(MenuLayoutChunk::kCount); ++c) {
    const auto chunk = static_cast<MenuLayoutChunk>(c);
    if (first.GetChunkStart(chunk) != second.GetChunkStart(chunk) ||
        first.GetChunkCount(chunk) != second.GetChunkCount(chunk))
      std::abort();
  }
  return 0;
}
