// The game's two bases of drawn things and the draw command buffers.
//
// ZarnDrawEntity is a draw entity that is collected, sorted by depth and drawn per stage
// (the model draw entities derive from it): besides the HG masks it carries a 128-bit
// draw-group mask (every bit set at creation; a block scene draws it only when the two
// masks share a bit), a four-byte draw-flag record and four depth queries.
// ZarnDrawSceneEntity is a scene that holds no children and draws itself (EzDraw, menu
// drawing, the gamma ramp, GPU time markers, ...).
//
// ZarnDrawCommandBuffer is a window of memory the game records draw commands into;
// MenuDrawCommandBuffer is the menu drawer's, whose scissor commands live here.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "Source/Draw/DrawHelpers.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGDrawContext;
}

namespace NS_ZARN {

// Byte 0: bit 6 drawn in reflection passes as well, bit 7 in reflection passes only.
// Byte 1: a 4-bit field (bits 0-3) and three 1-bit fields (4, 5, 6); bit 7 is no field
// and is never copied. Bytes 2 and 3: 8-bit fields.
struct ZarnDrawFlags {
  tl_uint8 bytes[4];
};
// Bytes 0, 2 and 3 whole, byte 1 bits 0-6 only: the destination keeps its bit 7.
void CopyModelDrawFlags(ZarnDrawFlags* destination, const ZarnDrawFlags& source);

class ZarnDrawEntity : public TLHG::HGDrawEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The owning scene is looked up once from its handle (null for a handle without the
  // top bit).
  ZarnDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                 tl_uint32 sceneHandle, const ZarnDrawFlags& flags);

  // 0x8033 (16 bytes: the draw-group mask) and 0x8034 (a word: the group mask); any
  // other kind is not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // View-space depths for the ordering-table collector; 0.0 here, the other three give
  // the far depth.
  virtual tl_float32 GetFarDepth(const Mtx44& viewMatrix);
  virtual tl_float32 GetNearDepth(const Mtx44& viewMatrix);
  virtual tl_float32 GetCenterDepth(const Mtx44& viewMatrix);
  virtual tl_float32 GetSortDepth(const Mtx44& viewMatrix);
  // True asks the collector for its target-copy pre-pass before the translucent stage.
  virtual bool RequestsTranslucentPrepass();
  void GetDrawGroupMask(tl_uint32 out[4]) override;
  // Copies the flags field by field (out keeps its byte-1 bit 7).
  virtual void GetDrawFlags(ZarnDrawFlags* out);
  virtual ZarnDrawFlags* GetDrawFlagsPointer();

  TLHG::HGEntity* GetOwningScene() const { return owningScene_; }
  const DrawGroupMask& DrawGroups() const { return drawGroupMask_; }

 private:
  // The mask first: block scenes read it for every entity they hold, next to the masks
  // of the HG part.
  DrawGroupMask drawGroupMask_ = DrawGroupMask::kDefault;
  TLHG::HGEntity* owningScene_;
  ZarnDrawFlags drawFlags_;
};

class ZarnDrawEntitySeed : public TLHG::HGDrawEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnDrawEntitySeed() {}
  ZarnDrawEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene, const ZarnDrawFlags& flags)
      : HGDrawEntitySeed(stage, group), sceneHandle(scene), drawFlags(flags) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 sceneHandle = 0;
  ZarnDrawFlags drawFlags = {};
};

// A scene that never holds entities: Clear, AddEntity and RemoveEntity (55, 56, 57) take
// their argument and do nothing. Derived classes draw in OfferTo / Draw.
class ZarnDrawSceneEntity : public TLHG::HGSceneEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnDrawSceneEntity(TLHG::HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask, tl_uint32 groupMask,
                      tl_uint32 sceneHandle);
  void AddEntity(tl_uint32 handle) override;
  void RemoveEntity(tl_uint32 handle) override;

  TLHG::HGEntity* GetOwningScene() const { return owningScene_; }

 private:
  TLHG::HGEntity* owningScene_;
};

// Stage mask, group mask, owning scene handle. The game's scene seeds derive from it.
class ZarnDrawSceneEntitySeed : public TLHG::HGSceneEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnDrawSceneEntitySeed() {}
  ZarnDrawSceneEntitySeed(tl_uint32 stage, tl_uint32 group, tl_uint32 scene)
      : HGSceneEntitySeed(stage, group), sceneHandle(scene) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;

  tl_uint32 sceneHandle = 0;
};

// Builds an entity of class E from a scene seed's three values (the scene prefix) and
// the further arguments; null when the system's heap has no room.
template <class E, class Seed, class... Args>
TLHG::HGEntity* MakeSceneEntity(TLHG::HGSystem* system, tl_uint32 handle, const Seed& seed, Args&&... args);

// Entity-table lookup at creation: a handle with the top bit set gives the slot of its
// low 24 bits, any other handle null.
TLHG::HGEntity* LookupEntity(TLHG::HGSystem* system, tl_uint32 handle);

// A recording window: empty, borrowing memory or owning it. Owned memory comes from the
// draw-command heap (SetHeap; the engine's default heap until one is set).
class ZarnDrawCommandBuffer {
 public:
  explicit ZarnDrawCommandBuffer(tl_uint8 kind);
  ~ZarnDrawCommandBuffer();
  ZarnDrawCommandBuffer(const ZarnDrawCommandBuffer&) = delete;
  ZarnDrawCommandBuffer& operator=(const ZarnDrawCommandBuffer&) = delete;

  // Releases owned memory and empties the buffer; then, for a capacity above 0, borrows
  // memory (writing from start, or from memory when start is null) or, without memory,
  // allocates and owns capacity bytes. A failed allocation leaves the capacity with no
  // memory; nothing may be recorded then.
  void SetBuffer(tl_uint32 capacity, void* memory, void* start);

  static void SetHeap(TLKR::TLAllocator* heap);
  static TLKR::TLAllocator* GetHeap();

  tl_uint8 GetKind() const { return kind_; }
  bool OwnsMemory() const { return ownsMemory_ != 0; }
  tl_uint8* GetCursor() const { return cursor_; }
  void SetCursor(tl_uint8* cursor) { cursor_ = cursor; }
  tl_uint32 GetCapacity() const { return capacity_; }
  tl_uint8* GetMemory() const { return memory_; }

 private:
  void ReleaseOwned();

  tl_uint8 kind_;
  tl_uint8 ownsMemory_ = 0;
  tl_uint8* cursor_ = nullptr;
  tl_uint32 capacity_ = 0;
  tl_uint8* memory_ = nullptr;
};

// The menu drawer's command buffer: entries of a routine pointer followed by the
// routine's payload. A command is recorded only when it ends strictly below the end of
// the memory; the first that does not fit stops the recording for the frame (traced),
// and replay stops at the end of what was recorded.
class MenuDrawCommandBuffer {
 public:
  typedef void (*Routine)(MenuDrawCommandBuffer* buffer);

  MenuDrawCommandBuffer() {}
  ~MenuDrawCommandBuffer();
  MenuDrawCommandBuffer(const MenuDrawCommandBuffer&) = delete;
  MenuDrawCommandBuffer& operator=(const MenuDrawCommandBuffer&) = delete;

  // As ZarnDrawCommandBuffer::SetBuffer; owned memory is released to the heap that owns
  // it. Recording starts afresh.
  void SetBuffer(tl_uint32 capacity, void* memory, void* start);

  // Replay: the routine at the cursor runs with the buffer. Only while HasNext.
  static void ExecuteNext(MenuDrawCommandBuffer* buffer);
  bool HasNext() const;
  // Back to the start of the memory, for replay.
  static void Rewind(MenuDrawCommandBuffer* buffer);

  // The device scissor rectangle = the clip rectangle.
  static void SetScissorFromClip(MenuDrawCommandBuffer* buffer);
  static bool WriteSetScissorFromClip(MenuDrawCommandBuffer* buffer);
  // Payload: four floats (left, top, right, bottom), truncated toward zero, clamped to
  // the clip rectangle (right and bottom at least left and top).
  static void SetClampedScissor(MenuDrawCommandBuffer* buffer);
  static bool WriteSetClampedScissor(MenuDrawCommandBuffer* buffer, const tl_float32 rectangle[4]);

  // A 4x4 matrix at the cursor aligned to 16, stored when it ends strictly below the
  // end; otherwise nothing is stored (the cursor stays at the aligned place) and the
  // recording stops for the frame (traced). False when nothing was stored.
  bool WriteMatrix44(const Mtx44& m);

  // Reads (or reserves) bytes at the cursor after aligning it. Reads are the replay's.
  const void* Read(tl_size bytes, tl_size alignment);

  void SetDrawContext(TLHG::HGDrawContext* context) { drawContext_ = context; }
  TLHG::HGDrawContext* GetDrawContext() const { return drawContext_; }
  void SetClip(tl_int32 left, tl_int32 top, tl_int32 right, tl_int32 bottom);
  const tl_int32* GetClip() const { return clip_; }
  tl_uint8* GetCursor() const { return cursor_; }
  tl_uint8* GetMemory() const { return memory_; }
  tl_uint32 GetCapacity() const { return capacity_; }
  bool OwnsMemory() const { return ownsMemory_ != 0; }
  bool IsRecordingStopped() const { return stopped_; }
  tl_uint8* GetRecordedEnd() const { return recordedEnd_; }

  // Room for a routine and a payload of that size (4-byte aligned after the routine):
  // the payload's first byte, or null (recording stops) when the command does not fit.
  tl_uint8* BeginCommand(Routine routine, tl_size payload);
  // The replay's state while a replay runs (the menu draw commands' own record).
  void SetReplay(void* replay) { replay_ = replay; }
  // The replay leaves the cursor at the recorded end.
  void SetCursor(tl_uint8* cursor) { cursor_ = cursor; }
  void* GetReplay() const { return replay_; }

 private:
  void ReleaseOwned();

  tl_uint8* cursor_ = nullptr;
  tl_uint32 capacity_ = 0;
  tl_uint8* memory_ = nullptr;
  tl_uint8 ownsMemory_ = 0;
  bool stopped_ = false;
  tl_uint8* recordedEnd_ = nullptr;
  TLHG::HGDrawContext* drawContext_ = nullptr;
  void* replay_ = nullptr;
  tl_int32 clip_[4] = {};
};

// ---- template definitions

template <class E, class Seed, class... Args>
TLHG::HGEntity* MakeSceneEntity(TLHG::HGSystem* system, tl_uint32 handle, const Seed& seed, Args&&... args) {
  void* block = TLHG::HGAllocateEntityMemory(system, sizeof(E), alignof(E) > 16 ? alignof(E) : 16);
  if (!block) return nullptr;
  try {
    return ::new (block) E(system, handle, seed.stageMask, seed.groupMask, seed.sceneHandle,
                           static_cast<Args&&>(args)...);
  } catch (...) {
    TLHG::HGFreeEntityMemory(system, block);
    throw;
  }
}

}  // namespace NS_ZARN
