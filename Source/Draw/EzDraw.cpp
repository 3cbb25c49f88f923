#include "Source/Draw/EzDraw.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

void EzDrawState::Reset() { dirty = 0xFFFFFFFFu; }

namespace {

bool SetColorIfChanged(tl_float32 (&stored)[4], const tl_float32 (&color)[4]) {
  if (std::memcmp(stored, color, sizeof stored) == 0) return false;
  std::memcpy(stored, color, sizeof stored);
  return true;
}

}  // namespace

void EzDrawState::SetBlendMode(tl_uint32 value) {
  if (value == blendMode) return;
  blendMode = value;
  dirty |= kDirtyBlendMode;
}

void EzDrawState::SetFrameSetting(tl_uint32 value) {
  if (value == frameSetting) return;
  frameSetting = value;
  dirty |= kDirtyFrameSetting;
}

void EzDrawState::SetPrimaryColor(const tl_float32 (&color)[4]) {
  if (SetColorIfChanged(primaryColor, color)) dirty |= kDirtyPrimaryColor;
}

void EzDrawState::SetSecondaryColor(const tl_float32 (&color)[4]) {
  if (SetColorIfChanged(secondaryColor, color)) dirty |= kDirtySecondaryColor;
}

EzDraw::EzDraw(TLHG::HGSystem* system, tl_uint32 entity, tl_uint32 blockSize, TLKR::TLAllocator* heap)
    : system_(system), entity_(entity), blockSize_(blockSize), heap_(heap ? heap : ZarnDrawCommandBuffer::GetHeap()) {
  for (tl_uint8*& block : blocks_) block = static_cast<tl_uint8*>(TLAllocate(blockSize_, 16, heap_));
  buffer_.SetBuffer(blocks_[0] ? blockSize_ : 0, blocks_[0], nullptr);
  buffer_.state.Reset();
}

EzDraw::~EzDraw() {
  buffer_.SetBuffer(0, nullptr, nullptr);
  for (tl_uint8*& block : blocks_) {
    if (block) TLDeallocateToHeap(block, heap_);
    block = nullptr;
  }
}

void EzDraw::FlipBuffers() {
  if (entity_) {
    HGCommandWriter::EzDrawHandOver(system_->GetWriter(), entity_, blockSize_, blocks_[blockIndex_],
                                    buffer_.GetCursor());
  }
  blockIndex_ = (blockIndex_ + 1) % kBlocks;
  tl_uint8* block = blocks_[blockIndex_];
  buffer_.SetBuffer(block ? blockSize_ : 0, block, nullptr);
  buffer_.state.Reset();
}

}  // namespace NS_ZARN
