// Menu layout blocks (".drb"): the chunk walk and the views through which dialogs,
// shapes, animations and scenes read their records.
//
// A layout is read whole into one block and kept as loaded. The walk never turns the
// stored offsets into pointers: it skips the first chunk (the header, whatever its tag),
// checks the block, records where each chunk's data
// starts and how many records it holds, marks the block as walked ("drb" in the first
// tag) and clears the runtime word (offset 12) of every dialog and dialog-object record.
// Records are then served as views that read little-endian fields at any alignment and
// resolve a stored reference against the data start of its target chunk at use.
//
// Animation keys are checked as they will be played: each kind's keys of an animation
// in frame order, colour keys of four corner colours with all four inside "ANIP".
//
// A block that fails a check is refused whole: Parse answers false, leaves the index
// cleared and writes nothing into the block.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu::DynamicUI {

// The chunks the walk indexes; the order is the order of the index.
enum class MenuLayoutChunk : tl_int32 {
  kStr,
  kTexi,
  kShpr,
  kShap,
  kCtpr,
  kCtrl,
  kDlgo,
  kDlg,
  kIntp,
  kAnip,
  kAnik,
  kAnio,
  kAnim,
  kScdp,
  kScdk,
  kScdo,
  kScdl,
  kCount
};

// Record sizes of the record chunks (ANIM: 32, or 48 with the extension).
namespace MenuLayoutStride {
constexpr tl_uint32 kTexi = 16;
constexpr tl_uint32 kShap = 8;
constexpr tl_uint32 kCtrl = 8;
constexpr tl_uint32 kDlgo = 32;
constexpr tl_uint32 kDlg = 64;
constexpr tl_uint32 kAnik = 32;
constexpr tl_uint32 kAnio = 16;
constexpr tl_uint32 kAnimShort = 32;
constexpr tl_uint32 kAnimLong = 48;
constexpr tl_uint32 kScdk = 32;
constexpr tl_uint32 kScdo = 16;
constexpr tl_uint32 kScdl = 16;
}  // namespace MenuLayoutStride

// A few bytes of a layout block from an offset on. Reads are little-endian at any
// alignment; a read that does not lie wholly inside the block answers 0.
class MenuLayoutView {
 public:
  MenuLayoutView() {}
  MenuLayoutView(const tl_uint8* block, tl_uint32 blockSize, tl_uint32 offset)
      : block_(block), blockSize_(blockSize), offset_(offset) {}

  bool IsNone() const { return block_ == nullptr; }
  explicit operator bool() const { return block_ != nullptr; }
  // The position in the block.
  tl_uint32 GetOffset() const { return offset_; }
  const tl_uint8* GetBlock() const { return block_; }
  tl_uint32 GetBlockSize() const { return blockSize_; }

  tl_uint8 U8(tl_uint32 at) const;
  tl_int8 I8(tl_uint32 at) const { return static_cast<tl_int8>(U8(at)); }
  tl_uint16 U16(tl_uint32 at) const;
  tl_int16 I16(tl_uint32 at) const { return static_cast<tl_int16>(U16(at)); }
  tl_uint32 U32(tl_uint32 at) const;
  tl_int32 I32(tl_uint32 at) const { return static_cast<tl_int32>(U32(at)); }
  tl_float32 F32(tl_uint32 at) const;
  // A layout colour (bytes alpha, blue, green, red) as the runtime word 0xAARRGGBB.
  tl_uint32 Colour(tl_uint32 at) const;

 private:
  bool Holds(tl_uint32 at, tl_uint32 bytes) const;

  const tl_uint8* block_ = nullptr;
  tl_uint32 blockSize_ = 0;
  tl_uint32 offset_ = 0;
};

// A string of the "STR" pool: UTF-16LE units up to (not including) the 0 unit.
class MenuLayoutString {
 public:
  MenuLayoutString() {}
  MenuLayoutString(const tl_uint8* units, tl_uint32 length) : units_(units), length_(length) {}

  bool IsNone() const { return units_ == nullptr; }
  tl_uint32 GetLength() const { return length_; }
  tl_wchar GetUnit(tl_uint32 i) const;
  // Same length and the same code units (the empty text equals only the empty text).
  bool Equals(const tl_wchar* text, tl_uint32 length) const;
  bool Equals(const tl_wchar* text) const;
  bool EqualsAscii(const char* text) const;
  // Copies at most capacity - 1 units and a terminating 0; answers the units copied.
  tl_uint32 CopyTo(tl_wchar* out, tl_uint32 capacity) const;

 private:
  const tl_uint8* units_ = nullptr;
  tl_uint32 length_ = 0;
};

class MenuLayoutData {
 public:
  // Animations name runs of tracks and tracks runs of keys (scenes likewise), and runs
  // may overlap: a layout whose animations, or whose scenes, reach more keys than this
  // in all is refused, which bounds the work of building and playing it.
  static constexpr tl_uint64 kMaxKeyReferences = 1u << 20;

  MenuLayoutData() { Clear(); }

  // Every count and start 0; the block forgotten.
  void Clear();
  // Checks and walks the block (see the file comment). False, with the index cleared
  // and the block untouched, for a null block or one that fails a check.
  bool Parse(tl_uint8* block, tl_uint32 size);

  const tl_uint8* GetBlock() const { return block_; }
  tl_uint32 GetBlockSize() const { return blockSize_; }

  // Where a chunk's data starts in the block, its data size and its record count; all
  // 0 for a chunk the block does not have (or a pool's count).
  bool HasChunk(MenuLayoutChunk chunk) const { return chunks_[Index(chunk)].present; }
  tl_uint32 GetChunkStart(MenuLayoutChunk chunk) const { return chunks_[Index(chunk)].start; }
  tl_uint32 GetChunkSize(MenuLayoutChunk chunk) const { return chunks_[Index(chunk)].size; }
  tl_uint32 GetChunkCount(MenuLayoutChunk chunk) const { return chunks_[Index(chunk)].count; }

  // The record or block that a stored reference names: the target chunk's data start
  // plus the reference; none when that does not lie inside the chunk.
  MenuLayoutView Resolve(MenuLayoutChunk chunk, tl_uint32 reference) const;
  // The string at a "STR" offset; none when it is not a terminated string of the pool.
  MenuLayoutString GetString(tl_uint32 offset) const;

  tl_uint32 GetDialogCount() const { return GetChunkCount(MenuLayoutChunk::kDlg); }
  // None when the index is not below the count.
  MenuLayoutView GetDialog(tl_uint32 index) const;
  tl_uint32 GetAnimationCount() const { return GetChunkCount(MenuLayoutChunk::kAnim); }
  // 32 or 48 by the extension flag of the first record.
  tl_uint32 GetAnimationStride() const { return animationStride_; }
  MenuLayoutView GetAnimation(tl_uint32 index) const;
  tl_uint32 GetSceneCount() const { return GetChunkCount(MenuLayoutChunk::kScdl); }
  MenuLayoutView GetScene(tl_uint32 index) const;
  // Default scene slot 0..4 of a dialog record: false for an empty slot (its scene index
  // names no scene). An empty slot 1 takes slot 0's scene with the reverse flag set.
  bool GetDialogSceneSlot(const MenuLayoutView& dialog, tl_uint32 slot, tl_uint32& scene, bool& reverse) const;
  tl_uint32 GetTextureCount() const { return GetChunkCount(MenuLayoutChunk::kTexi); }
  MenuLayoutView GetTexture(tl_uint32 index) const;
  // The index of the first texture whose name equals the text, or -1.
  tl_int32 FindTextureIndex(const tl_wchar* name) const;

 private:
  struct Chunk {
    bool present;
    tl_uint32 start;
    tl_uint32 size;
    tl_uint32 count;
  };
  static tl_int32 Index(MenuLayoutChunk chunk) { return static_cast<tl_int32>(chunk); }
  MenuLayoutView Record(MenuLayoutChunk chunk, tl_uint32 stride, tl_uint32 index) const;

  const tl_uint8* block_;
  tl_uint32 blockSize_;
  Chunk chunks_[static_cast<tl_int32>(MenuLayoutChunk::kCount)];
  tl_uint32 animationStride_;
};

}  // namespace EzMenu::DynamicUI
