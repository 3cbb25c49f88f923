/*
 * Builds drawable entities from their seeds and keeps the buffers that draw commands are recorded
 * into. A seed's CreateEntity hands its masks and scene handle to the entity's constructor, which
 * resolves the scene once. Menu commands are recorded after SetBuffer by the Write calls, which
 * move the cursor and the recorded end together. Rewind then puts that same cursor back, and
 * ExecuteNext replays while HasNext is true. Recording and replay share the cursor, so one must
 * finish before the other starts.
 */
#include "Source/Draw/ZarnDrawEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

using TLHG::HGCommandReader;
using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawEntity, "ZarnDrawEntity");
TL_RUNTIME_BASE_CLASS(ZarnDrawEntity, TLHG::HGDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawEntitySeed, "ZarnDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnDrawEntitySeed, TLHG::HGDrawEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawSceneEntity, "ZarnDrawSceneEntity");
TL_RUNTIME_BASE_CLASS(ZarnDrawSceneEntity, TLHG::HGSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnDrawSceneEntitySeed, "ZarnDrawSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnDrawSceneEntitySeed, TLHG::HGSceneEntitySeed);

// Bit 7 of byte 1 is read back from the destination, which must therefore hold a defined value
// before the call. With 0x80 there and 0x05 in the source the result is 0x85; with 0x00 and 0xFF
// it is 0x7F.
void CopyModelDrawFlags(ZarnDrawFlags* destination, const ZarnDrawFlags& source) {
  destination->bytes[0] = source.bytes[0];
  destination->bytes[1] = static_cast<tl_uint8>((source.bytes[1] & 0x7F) | (destination->bytes[1] & 0x80));
  destination->bytes[2] = source.bytes[2];
  destination->bytes[3] = source.bytes[3];
}

HGEntity* LookupEntity(HGSystem* system, tl_uint32 handle) {
  // A scene handle of 0 lacks the bit, so it gives null without consulting the entity table.
  if (!(handle & TLHG::kHGHandleBit)) return nullptr;
  return system->GetEntityManager()->GetEntity(handle);
}

// ---- draw entity

ZarnDrawEntity::ZarnDrawEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                               tl_uint32 sceneHandle, const ZarnDrawFlags& flags)
    : HGDrawEntity(owner, handle, stageMask, groupMask), owningScene_(LookupEntity(owner, sceneHandle)) {
  // Cleared first because CopyModelDrawFlags keeps the destination's bit 7, which would otherwise
  // be indeterminate.
  drawFlags_ = {};
  CopyModelDrawFlags(&drawFlags_, flags);
}

bool ZarnDrawEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case kCmdDrawEntitySetDrawGroupMask:
      std::memcpy(drawGroupMask_.words, reader->ReadBytes(16), 16);
      return true;
    case kCmdDrawEntitySetMask:
      SetGroupMask(reader->ReadU32());
      return true;
    default:
      return false;
  }
}

// The three queries below call this virtual, so a derived class that overrides only this one
// changes all four answers.
tl_float32 ZarnDrawEntity::GetFarDepth(const Mtx44&) { return 0.0f; }
tl_float32 ZarnDrawEntity::GetNearDepth(const Mtx44& viewMatrix) { return GetFarDepth(viewMatrix); }
tl_float32 ZarnDrawEntity::GetCenterDepth(const Mtx44& viewMatrix) { return GetFarDepth(viewMatrix); }
tl_float32 ZarnDrawEntity::GetSortDepth(const Mtx44& viewMatrix) { return GetFarDepth(viewMatrix); }
bool ZarnDrawEntity::RequestsTranslucentPrepass() { return false; }

void ZarnDrawEntity::GetDrawGroupMask(tl_uint32 out[4]) { std::memcpy(out, drawGroupMask_.words, 16); }
void ZarnDrawEntity::GetDrawFlags(ZarnDrawFlags* out) { CopyModelDrawFlags(out, drawFlags_); }
ZarnDrawFlags* ZarnDrawEntity::GetDrawFlagsPointer() { return &drawFlags_; }

HGEntity* ZarnDrawEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnDrawEntity>(system, handle, stageMask, groupMask, sceneHandle, drawFlags);
}

// ---- draw scene entity

ZarnDrawSceneEntity::ZarnDrawSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                         tl_uint32 groupMask, tl_uint32 sceneHandle)
    : HGSceneEntity(owner, handle, stageMask, groupMask), owningScene_(LookupEntity(owner, sceneHandle)) {}

void ZarnDrawSceneEntity::AddEntity(tl_uint32) {}
void ZarnDrawSceneEntity::RemoveEntity(tl_uint32) {}

HGEntity* ZarnDrawSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<ZarnDrawSceneEntity>(system, handle, *this);
}

// ---- command buffers

namespace {
TLKR::TLAllocator* g_drawCommandHeap = nullptr;
}

void ZarnDrawCommandBuffer::SetHeap(TLKR::TLAllocator* heap) { g_drawCommandHeap = heap; }
TLKR::TLAllocator* ZarnDrawCommandBuffer::GetHeap() {
  return g_drawCommandHeap ? g_drawCommandHeap : TLGetDefaultHeap();
}

ZarnDrawCommandBuffer::ZarnDrawCommandBuffer(tl_uint8 kind) : kind_(kind) {}
ZarnDrawCommandBuffer::~ZarnDrawCommandBuffer() { ReleaseOwned(); }

// Frees to the heap GetHeap returns now, so SetHeap must not switch heaps while a buffer of this
// class owns memory. Borrowed memory is left to its lender.
void ZarnDrawCommandBuffer::ReleaseOwned() {
  if (ownsMemory_ && memory_) {
    TLDeallocateToHeap(memory_, GetHeap());
    memory_ = nullptr;
  }
}

void ZarnDrawCommandBuffer::SetBuffer(tl_uint32 capacity, void* memory, void* start) {
  // Must come before the resets, since it needs the old ownership flag and pointer to find the
  // block.
  ReleaseOwned();
  ownsMemory_ = 0;
  cursor_ = nullptr;
  capacity_ = 0;
  memory_ = nullptr;
  if (capacity == 0) return;
  capacity_ = capacity;
  if (memory) {
    memory_ = static_cast<tl_uint8*>(memory);
    cursor_ = static_cast<tl_uint8*>(start ? start : memory);
    return;
  }
  memory_ = static_cast<tl_uint8*>(TLAllocate(capacity, 16, GetHeap()));
  ownsMemory_ = memory_ ? 1 : 0;
  cursor_ = memory_;
}

MenuDrawCommandBuffer::~MenuDrawCommandBuffer() { ReleaseOwned(); }

// TLDeallocate is given the block alone, so unlike ZarnDrawCommandBuffer this release does not
// depend on which heap is set now.
void MenuDrawCommandBuffer::ReleaseOwned() {
  if (ownsMemory_ && memory_) {
    TLDeallocate(memory_);
    memory_ = nullptr;
  }
}

void MenuDrawCommandBuffer::SetBuffer(tl_uint32 capacity, void* memory, void* start) {
  ReleaseOwned();
  ownsMemory_ = 0;
  cursor_ = nullptr;
  capacity_ = 0;
  memory_ = nullptr;
  // Nothing else clears this flag, so a buffer that overflowed refuses commands until SetBuffer is
  // called again.
  stopped_ = false;
  recordedEnd_ = nullptr;
  if (capacity == 0) return;
  capacity_ = capacity;
  if (memory) {
    memory_ = static_cast<tl_uint8*>(memory);
    cursor_ = static_cast<tl_uint8*>(start ? start : memory);
  } else {
    memory_ = static_cast<tl_uint8*>(TLAllocate(capacity, 16, ZarnDrawCommandBuffer::GetHeap()));
    ownsMemory_ = memory_ ? 1 : 0;
    cursor_ = memory_;
  }
  recordedEnd_ = cursor_;
}

// The clip is state of the buffer, not a recorded command: the scissor routines read it during
// replay, so the value held then counts, not the one at recording.
void MenuDrawCommandBuffer::SetClip(tl_int32 left, tl_int32 top, tl_int32 right, tl_int32 bottom) {
  clip_[0] = left;
  clip_[1] = top;
  clip_[2] = right;
  clip_[3] = bottom;
}

// Lays out an aligned routine pointer, then the payload, which the caller must fill. With 4-byte
// pointers, an aligned 32-byte buffer and 16-byte payloads, the first command takes bytes 0 to 19;
// the second would end at 40 and is refused, leaving the cursor and the recorded end at 20.
tl_uint8* MenuDrawCommandBuffer::BeginCommand(Routine routine, tl_size payload) {
  if (stopped_ || !memory_) return nullptr;
  tl_uint8* p = TLHG::HGAlignUp(cursor_, alignof(Routine));
  tl_uint8* data = TLHG::HGAlignUp(p + sizeof(Routine), 4);
  const tl_uint8* limit = memory_ + capacity_;
  if (p >= limit || data + payload >= limit) {
    stopped_ = true;
    TLTrace("MenuDrawCommandBuffer: a command does not fit in the %u-byte buffer; recording stops for this frame",
            capacity_);
    return nullptr;
  }
  std::memcpy(p, &routine, sizeof routine);
  cursor_ = data + payload;
  recordedEnd_ = cursor_;
  return data;
}

// Sizes and alignments must mirror the writer's, because the cursor is the sole record of position
// and one mismatch shifts whatever is read next.
const void* MenuDrawCommandBuffer::Read(tl_size bytes, tl_size alignment) {
  tl_uint8* p = TLHG::HGAlignUp(cursor_, alignment);
  cursor_ = p + bytes;
  return p;
}

// The cursor is aligned before the comparison, as BeginCommand aligns it, so padding alone does
// not count as another command.
bool MenuDrawCommandBuffer::HasNext() const {
  return cursor_ && TLHG::HGAlignUp(cursor_, alignof(Routine)) < recordedEnd_;
}

// The routine starts with the cursor at its payload and must consume exactly that, as the next
// call takes the following bytes as a routine pointer.
void MenuDrawCommandBuffer::ExecuteNext(MenuDrawCommandBuffer* buffer) {
  Routine routine;
  std::memcpy(&routine, buffer->Read(sizeof(Routine), alignof(Routine)), sizeof routine);
  routine(buffer);
}

void MenuDrawCommandBuffer::Rewind(MenuDrawCommandBuffer* buffer) { buffer->cursor_ = buffer->memory_; }

namespace {
void ApplyScissor(MenuDrawCommandBuffer* buffer, const RECT& rect) {
  TLHG::HGDrawContext* context = buffer->GetDrawContext();
  if (!context || !context->GetDrawDevice()) return;
  context->GetDrawDevice()->GetD3DDevice()->SetScissorRect(&rect);
}
}  // namespace

void MenuDrawCommandBuffer::SetScissorFromClip(MenuDrawCommandBuffer* buffer) {
  const RECT rect = {buffer->clip_[0], buffer->clip_[1], buffer->clip_[2], buffer->clip_[3]};
  ApplyScissor(buffer, rect);
}

bool MenuDrawCommandBuffer::WriteSetScissorFromClip(MenuDrawCommandBuffer* buffer) {
  return buffer->BeginCommand(&SetScissorFromClip, 0) != nullptr;
}

void MenuDrawCommandBuffer::SetClampedScissor(MenuDrawCommandBuffer* buffer) {
  tl_float32 f[4];
  std::memcpy(f, buffer->Read(16, 4), 16);
  const tl_int32* clip = buffer->clip_;
  tl_int32 left = static_cast<tl_int32>(f[0]);
  tl_int32 top = static_cast<tl_int32>(f[1]);
  tl_int32 right = static_cast<tl_int32>(f[2]);
  tl_int32 bottom = static_cast<tl_int32>(f[3]);
  // With a clip of 0, 0, 1280, 720 and floats -10.5, 20.9, 1300, 10, left -10 becomes 0, right
  // becomes 1280, and bottom 10 is raised to the top, 20, giving an empty rectangle instead of an
  // inverted one.
  if (left < clip[0]) left = clip[0];
  if (right > clip[2]) right = clip[2];
  if (right < left) right = left;
  if (top < clip[1]) top = clip[1];
  if (bottom > clip[3]) bottom = clip[3];
  if (bottom < top) bottom = top;
  const RECT rect = {left, top, right, bottom};
  ApplyScissor(buffer, rect);
}

bool MenuDrawCommandBuffer::WriteMatrix44(const Mtx44& m) {
  if (stopped_ || !memory_) return false;
  const tl_uint8* limit = memory_ + capacity_;
  tl_uint8* at = TLHG::HGAlignUp(cursor_, 16);
  // For a 64-byte matrix in 16-aligned memory, a cursor at 20 moves to 32 and the matrix ends at
  // 96: a capacity of 96 refuses it, 97 takes it.
  if (at >= limit || sizeof m >= static_cast<tl_size>(limit - at)) {
    if (at <= limit) cursor_ = at;
    stopped_ = true;
    TLTrace("MenuDrawCommandBuffer: a matrix does not fit in the %u-byte buffer; recording stops for this frame",
            capacity_);
    return false;
  }
  std::memcpy(at, &m, sizeof m);
  cursor_ = at + sizeof m;
  recordedEnd_ = cursor_;
  return true;
}

bool MenuDrawCommandBuffer::WriteSetClampedScissor(MenuDrawCommandBuffer* buffer, const tl_float32 rectangle[4]) {
  tl_uint8* data = buffer->BeginCommand(&SetClampedScissor, 16);
  if (!data) return false;
  std::memcpy(data, rectangle, 16);
  return true;
}

}  // namespace NS_ZARN
