// The graphics-thread side of the menus: the draw entity that takes each frame's menu
// command block (0x8060) and replays it in draw stage 0x1000000 through the game draw
// context. Quads and frames are drawn with the debug-primitive shader sets of the
// shader manager (plain 2, textured 3) over the menu camera; text through the entity's
// menu text renderer, laid out and drawn by the HG system's text drawer with the font
// set (1).
#pragma once

#include "Source/Draw/MenuDrawCommands.h"
#include "Source/DrawRender/EzDrawText.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGCommandReader;
class HGCommandWriter;
class HGDrawContext;
class HGDrawEntitySelector;
}  // namespace TLHG

namespace NS_ZARN {

class MenuDrawEntity : public ZarnDrawSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kStageMask = 0x1000000u;

  MenuDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                 tl_uint32 sceneHandle);
  // 0x8060: block size, block, end of the recorded commands (an end outside the block
  // attaches nothing); the playback buffer borrows the block. Other codes: not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  void OfferTo(TLHG::HGDrawEntitySelector* selector) override;
  void Draw(TLHG::HGDrawContext* context, tl_uint32 value) override;

  MenuDrawCommandBuffer* GetPlayback() { return &playback_; }
  MenuDrawTextRenderer* GetTextRenderer() { return &text_; }
  // How many text batches the menu draw entities' text renderers have drawn so far.
  static tl_uint32 GetTextBatchCount();

  // Records the hand-over of a block (0x8060) for the entity.
  static void WriteAttachCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_uint32 capacity,
                                 const void* block, const void* end);

 private:
  MenuDrawCommandBuffer playback_;
  MenuDrawTextRenderer text_;
};

class MenuDrawEntitySeed : public ZarnDrawSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZarnDrawSceneEntitySeed::ZarnDrawSceneEntitySeed;
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

}  // namespace NS_ZARN
