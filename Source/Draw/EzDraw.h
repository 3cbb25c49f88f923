// EzDraw, the game's immediate-mode drawer for debug shapes, text and menu sprites: the
// part that exists so far is its per-frame buffering. The drawer records into one of
// three command blocks; once a frame FlipBuffers hands the finished block to its draw
// entity (0x805F: block size, block, end of the recorded commands), moves on to the next
// block and resets the draw state. Three blocks keep the block being replayed on the
// graphics thread, the one handed over and the one being written apart.
#pragma once

#include "Source/Draw/ZarnDrawEntity.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// EzDraw's current drawing state.
class EzDrawState {
 public:
  virtual ~EzDrawState() {}
  enum : tl_uint32 {
    kDirtyBlendMode = 0x4,
    kDirtyFrameSetting = 0x8,
    kDirtyPrimaryColor = 0x10,
    kDirtySecondaryColor = 0x20,
  };

  // Back to the defaults, every field marked changed.
  void Reset();

  // Each setter writes only a changed value and then marks its field dirty, so that
  // only changed fields are flushed into the command buffer. Colours compare by
  // their bits.
  void SetBlendMode(tl_uint32 value);
  void SetFrameSetting(tl_uint32 value);
  void SetPrimaryColor(const tl_float32 (&color)[4]);
  void SetSecondaryColor(const tl_float32 (&color)[4]);
  // The primary colour, then the secondary.
  void SetColors(const tl_float32 (&primary)[4], const tl_float32 (&secondary)[4]) {
    SetPrimaryColor(primary);
    SetSecondaryColor(secondary);
  }

  tl_uint32 dirty = 0;
  tl_uint32 blendMode = 0;
  tl_uint32 frameSetting = 0;
  tl_float32 primaryColor[4] = {};
  tl_float32 secondaryColor[4] = {};
};

// EzDraw's command buffer: a recording window with its state.
class EzDrawCommandBuffer : public ZarnDrawCommandBuffer {
 public:
  EzDrawCommandBuffer() : ZarnDrawCommandBuffer(0) {}
  EzDrawState state;
};

class EzDraw {
 public:
  static constexpr tl_int32 kBlocks = 3;

  // Three blocks of blockSize bytes from the heap (the draw-command heap when null);
  // records into block 0. Commands go to the draw entity of the handle (0: none yet).
  EzDraw(TLHG::HGSystem* system, tl_uint32 entity, tl_uint32 blockSize, TLKR::TLAllocator* heap = nullptr);
  virtual ~EzDraw();
  EzDraw(const EzDraw&) = delete;
  EzDraw& operator=(const EzDraw&) = delete;

  // With a draw entity: 0x805F with the block just written; then the next block
  // (index + 1 mod 3) is recorded into and the state is reset.
  void FlipBuffers();

  tl_uint32 GetEntity() const { return entity_; }
  void SetEntity(tl_uint32 entity) { entity_ = entity; }
  // The draw plan that draws the drawer's layer (0: none yet); the graphics manager
  // appends it to the frame's root plan.
  tl_uint32 GetPlan() const { return plan_; }
  void SetPlan(tl_uint32 plan) { plan_ = plan; }
  tl_uint32 GetBlockSize() const { return blockSize_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  tl_uint8* GetBlock(tl_int32 i) const { return blocks_[i]; }
  EzDrawCommandBuffer* GetCommandBuffer() { return &buffer_; }
  EzDrawState* GetState() { return &buffer_.state; }

 private:
  TLHG::HGSystem* system_;
  tl_uint32 entity_;
  tl_uint32 plan_ = 0;
  tl_uint32 blockSize_;
  tl_uint8* blocks_[kBlocks] = {};
  tl_int32 blockIndex_ = 0;
  EzDrawCommandBuffer buffer_;
  TLKR::TLAllocator* heap_;
};

}  // namespace NS_ZARN
