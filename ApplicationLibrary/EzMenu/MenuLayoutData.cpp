/*
 * Indexes a menu layout block and serves bounded, read-only views of its records and strings.
 * Parse walks the chunk headers, picks the animation record size, checks counts against chunk
 * sizes and then has a checker follow the references between chunks; the block is written to after
 * all of that has passed. Later lookups add a stored reference to the start of its target chunk
 * and return a view or string that points into the block. The block is neither copied nor freed
 * here, so it has to outlive the index and everything handed out from it.
 */
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

#include <cstring>

namespace EzMenu::DynamicUI {

namespace {

// A chunk header holds the tag at offset 0, the data size at 4 and the record count at 8; the walk
// does not read the last four bytes. The size excludes the header itself.
constexpr tl_uint32 kHeaderBytes = 16;

// Assembles the word byte by byte, so neither alignment nor the host's byte order matters. The
// casts come before the shifts because a byte of 0x80 or more shifted left by 24 would not fit a
// signed int.
tl_uint32 ReadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}

void WriteTag(tl_uint8* p, const char* tag) { std::memcpy(p, tag, 4); }
bool TagIs(const tl_uint8* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// One indexed chunk tag. The tag is four raw bytes without a guaranteed terminator, so it is
// compared by length and not as a C string.
struct ChunkKind {
  char tag[4];
  MenuLayoutChunk chunk;
  tl_uint32 stride;  // 0 for pools
};

// Parse uses this table twice: to recognise tags and to check counts against sizes. A stride of 0
// marks a pool, whose header count is ignored. The ANIM entry carries the short stride as a
// placeholder; Parse substitutes the size it has detected.
const ChunkKind kKinds[] = {
    {{'S', 'T', 'R', 0}, MenuLayoutChunk::kStr, 0},
    {{'T', 'E', 'X', 'I'}, MenuLayoutChunk::kTexi, MenuLayoutStride::kTexi},
    {{'S', 'H', 'P', 'R'}, MenuLayoutChunk::kShpr, 0},
    {{'S', 'H', 'A', 'P'}, MenuLayoutChunk::kShap, MenuLayoutStride::kShap},
    {{'C', 'T', 'P', 'R'}, MenuLayoutChunk::kCtpr, 0},
    {{'C', 'T', 'R', 'L'}, MenuLayoutChunk::kCtrl, MenuLayoutStride::kCtrl},
    {{'D', 'L', 'G', 'O'}, MenuLayoutChunk::kDlgo, MenuLayoutStride::kDlgo},
    {{'D', 'L', 'G', 0}, MenuLayoutChunk::kDlg, MenuLayoutStride::kDlg},
    {{'I', 'N', 'T', 'P'}, MenuLayoutChunk::kIntp, 0},
    {{'A', 'N', 'I', 'P'}, MenuLayoutChunk::kAnip, 0},
    {{'A', 'N', 'I', 'K'}, MenuLayoutChunk::kAnik, MenuLayoutStride::kAnik},
    {{'A', 'N', 'I', 'O'}, MenuLayoutChunk::kAnio, MenuLayoutStride::kAnio},
    {{'A', 'N', 'I', 'M'}, MenuLayoutChunk::kAnim, MenuLayoutStride::kAnimShort},
    {{'S', 'C', 'D', 'P'}, MenuLayoutChunk::kScdp, 0},
    {{'S', 'C', 'D', 'K'}, MenuLayoutChunk::kScdk, MenuLayoutStride::kScdk},
    {{'S', 'C', 'D', 'O'}, MenuLayoutChunk::kScdo, MenuLayoutStride::kScdo},
    {{'S', 'C', 'D', 'L'}, MenuLayoutChunk::kScdl, MenuLayoutStride::kScdl},
};

// All four bytes take part in the comparison, so "DLG" with its zero byte does not match "DLGO".
// Null means an unknown tag, which the walk steps over.
const ChunkKind* FindKind(const tl_uint8* tag) {
  for (const ChunkKind& kind : kKinds) {
    if (TagIs(tag, kind.tag)) return &kind;
  }
  return nullptr;
}

// The checks of one walk over an indexed block.
class Checker {
 public:
  // Finding the last terminators once makes each later string check a single comparison. For a
  // 6-byte pool 41 00 42 00 00 00 the last zero unit is at 4 for even offsets and at 3 for odd
  // ones, so offsets 0 to 4 pass and 5 fails. Without a pool both entries stay -1 and no offset
  // passes.
  explicit Checker(const MenuLayoutData& data) : data_(data) {
    // A string at offset o is terminated inside the pool when a 0 unit of o's parity
    // lies at o or after it: keep the last such unit of each parity.
    const tl_uint32 start = data.GetChunkStart(C::kStr), size = data.GetChunkSize(C::kStr);
    const tl_uint8* pool = data.GetBlock() + start;
    for (tl_uint32 parity = 0; parity < 2; ++parity) {
      lastZero_[parity] = -1;
      if (!data.HasChunk(C::kStr) || size < 2) continue;
      for (tl_int64 at = static_cast<tl_int64>(size) - 2; at >= 0; --at) {
        if ((at & 1) == static_cast<tl_int64>(parity) && pool[at] == 0 && pool[at + 1] == 0) {
          lastZero_[parity] = at;
          break;
        }
      }
    }
  }

  // The order matters, as evaluation stops at the first failure and later checks lean on earlier
  // ones. Tracks must pass before Keys and Animations follow track runs to their keys, and Scenes
  // must pass before SceneReach follows scene runs to their tracks.
  bool All() {
    return Texts() && Shapes() && Controls() && Objects() && Dialogs() && Tracks() && Keys() && Animations() &&
           Scenes() && SceneTracks() && SceneKeys() && SceneReach();
  }

 private:
  using C = MenuLayoutChunk;

  // For an index below the chunk's count the product cannot overflow, because Parse has already
  // compared count times stride with the chunk size.
  MenuLayoutView At(C chunk, tl_uint32 stride, tl_uint32 i) const {
    return MenuLayoutView(data_.GetBlock(), data_.GetBlockSize(), data_.GetChunkStart(chunk) + i * stride);
  }
  tl_uint32 Count(C chunk) const { return data_.GetChunkCount(chunk); }
  // The low bit of the offset selects the parity, since a string read in two-byte steps can meet
  // only terminators of its own parity.
  bool Str(tl_uint32 offset) const { return static_cast<tl_int64>(offset) <= lastZero_[offset & 1]; }
  // The terminated string at a checked offset is the ASCII text.
  bool Is(tl_uint32 offset, const char* text) const {
    const tl_uint8* units = data_.GetBlock() + data_.GetChunkStart(C::kStr) + offset;
    tl_uint32 i = 0;
    for (; text[i] != 0; ++i) {
      if (units[2 * i] != static_cast<tl_uint8>(text[i]) || units[2 * i + 1] != 0) return false;
    }
    return units[2 * i] == 0 && units[2 * i + 1] == 0;
  }
  // count consecutive records from a reference lie in the record chunk, on a record boundary.
  bool Run(C chunk, tl_uint32 stride, tl_uint32 reference, tl_uint32 count) const {
    // With a stride of 32 and 10 records, reference 64 and count 8 end at 64 + 256 = 320 and pass,
    // while count 9 ends at 352 and fails. The sums are 64-bit so that a huge stored count cannot
    // wrap around into range.
    if (reference % stride != 0) return false;
    const tl_uint64 end = static_cast<tl_uint64>(reference) + static_cast<tl_uint64>(count) * stride;
    return end <= static_cast<tl_uint64>(Count(chunk)) * stride;
  }
  bool One(C chunk, tl_uint32 stride, tl_uint32 reference) const { return Run(chunk, stride, reference, 1); }
  // bytes from a reference lie in the pool (a reference of 0 bytes may name its end).
  bool Block(C chunk, tl_uint32 reference, tl_uint64 bytes) const {
    return static_cast<tl_uint64>(reference) + bytes <= data_.GetChunkSize(chunk) &&
           (bytes > 0 || reference <= data_.GetChunkSize(chunk));
  }

  bool Texts() const {
    for (tl_uint32 i = 0; i < Count(C::kTexi); ++i) {
      const MenuLayoutView r = At(C::kTexi, MenuLayoutStride::kTexi, i);
      if (!Str(r.U32(0)) || !Str(r.U32(4))) return false;
    }
    return true;
  }

  bool Shapes() const {
    for (tl_uint32 i = 0; i < Count(C::kShap); ++i) {
      const MenuLayoutView r = At(C::kShap, MenuLayoutStride::kShap, i);
      if (!Str(r.U32(0)) || !Block(C::kShpr, r.U32(4), 0)) return false;
      if (!ShapeBlock(r.U32(0), r.U32(4))) return false;
    }
    return true;
  }

  // The parameter block of a shape kind lies whole in "SHPR", with the strings it names.
  bool ShapeBlock(tl_uint32 type, tl_uint32 reference) const {
    const MenuLayoutView b = data_.Resolve(C::kShpr, reference);
    if (Is(type, "Null")) return Block(C::kShpr, reference, 8);
    if (Is(type, "MonoFrame") || Is(type, "MonoRect")) return Block(C::kShpr, reference, 20);
    if (Is(type, "GouraudFrame") || Is(type, "GouraudRect") || Is(type, "Sprite"))
      return Block(C::kShpr, reference, 28);
    if (Is(type, "GouraudSprite")) return Block(C::kShpr, reference, 36);
    if (Is(type, "Mask")) {
      if (!Block(C::kShpr, reference, 23)) return false;
      // An offset of 0 counts as no string here and passes even if the pool holds no terminator.
      return b.U32(8) == 0 || Str(b.U32(8));
    }
    if (Is(type, "FormSprite") || Is(type, "Dialog")) {
      if (!Block(C::kShpr, reference, 20)) return false;
      // A nonzero byte 11 extends the block from 20 to 32 bytes.
      return b.U8(11) == 0 || Block(C::kShpr, reference, 32);
    }
    if (Is(type, "DialogCollect")) {
      if (!Block(C::kShpr, reference, 2)) return false;
      // The block is a 16-bit count followed by that many two-byte entries: a count of 3 needs 2 +
      // 6 = 8 bytes.
      return Block(C::kShpr, reference, 2 + 2ull * b.U16(0));
    }
    const bool scroll = Is(type, "ScrollText");
    if (scroll || Is(type, "Text")) {
      if (!Block(C::kShpr, reference, 28)) return false;
      // Byte 23 selects the length of the base part, and the scrolling kind and a nonzero byte 9
      // add to it. A ScrollText of kind 1 with byte 9 set needs 36 + 12 + 16 = 64 bytes; a plain
      // Text of kind 0 without it needs 32.
      const tl_uint8 kind = b.U8(23);
      tl_uint64 end = kind == 1 ? 36 : 32;
      if (!Block(C::kShpr, reference, end)) return false;
      // The lowest bit is masked off before the check, so stored values 6 and 7 both stand for the
      // string at offset 6.
      if (kind == 0 && !Str(b.U32(28) & ~1u)) return false;
      if (scroll) end += 12;
      if (b.U8(9) != 0) end += 16;
      return Block(C::kShpr, reference, end);
    }
    return true;  // a kind the framework does not know: its block is not read
  }

  bool Controls() const {
    for (tl_uint32 i = 0; i < Count(C::kCtrl); ++i) {
      const MenuLayoutView r = At(C::kCtrl, MenuLayoutStride::kCtrl, i);
      if (!Str(r.U32(0)) || !Block(C::kCtpr, r.U32(4), 0)) return false;
    }
    return true;
  }

  bool Objects() const {
    for (tl_uint32 i = 0; i < Count(C::kDlgo); ++i) {
      const MenuLayoutView r = At(C::kDlgo, MenuLayoutStride::kDlgo, i);
      if (!Str(r.U32(0)) || !One(C::kShap, MenuLayoutStride::kShap, r.U32(4)) ||
          !One(C::kCtrl, MenuLayoutStride::kCtrl, r.U32(8)))
        return false;
    }
    return true;
  }

  bool Dialogs() const {
    for (tl_uint32 i = 0; i < Count(C::kDlg); ++i) {
      const MenuLayoutView r = At(C::kDlg, MenuLayoutStride::kDlg, i);
      if (!Str(r.U32(0)) || !One(C::kShap, MenuLayoutStride::kShap, r.U32(4)) ||
          !One(C::kCtrl, MenuLayoutStride::kCtrl, r.U32(8)) ||
          !Run(C::kDlgo, MenuLayoutStride::kDlgo, r.U32(36), r.U32(32)))
        return false;
    }
    return true;
  }

  bool Animations() const {
    const tl_uint32 stride = data_.GetAnimationStride();
    for (tl_uint32 i = 0; i < Count(C::kAnim); ++i) {
      const MenuLayoutView r = At(C::kAnim, stride, i);
      if (!Str(r.U32(0)) || !Run(C::kAnio, MenuLayoutStride::kAnio, r.U32(8), r.U32(4))) return false;
    }
    // Runs of tracks are checked by now: each kind's keys of an animation, over its
    // tracks in file order, must not go back in time.
    tl_uint64 reached = 0;
    static const tl_uint32 kKinds[] = {0, 1, 2, 3, 100};
    for (tl_uint32 i = 0; i < Count(C::kAnim); ++i) {
      const MenuLayoutView r = At(C::kAnim, stride, i);
      for (tl_uint32 kind : kKinds) {
        bool any = false;
        tl_int32 last = 0;
        for (tl_uint32 t = 0; t < r.U32(4); ++t) {
          const MenuLayoutView track = data_.Resolve(C::kAnio, r.U32(8) + t * MenuLayoutStride::kAnio);
          if (++reached > MenuLayoutData::kMaxKeyReferences) return false;
          if (track.U32(0) != kind) continue;
          // Added and compared before the key loop starts, so a long run is refused without being
          // walked.
          reached += track.U32(4);
          if (reached > MenuLayoutData::kMaxKeyReferences) return false;
          for (tl_uint32 k = 0; k < track.U32(4); ++k) {
            const tl_int32 frame =
                data_.Resolve(C::kAnik, track.U32(8) + k * MenuLayoutStride::kAnik).I32(4);
            // Equal frames are allowed: 10, 10, 12 passes and 10, 12, 11 is refused. The last
            // frame carries over from one track to the next of the same kind, so two tracks that
            // are each in order can still fail together.
            if (any && frame < last) return false;
            any = true;
            last = frame;
          }
        }
      }
    }
    return true;
  }

  bool Tracks() const {
    for (tl_uint32 i = 0; i < Count(C::kAnio); ++i) {
      const MenuLayoutView r = At(C::kAnio, MenuLayoutStride::kAnio, i);
      if (!Run(C::kAnik, MenuLayoutStride::kAnik, r.U32(8), r.U32(4))) return false;
    }
    return true;
  }

  bool Keys() const {
    for (tl_uint32 i = 0; i < Count(C::kAnik); ++i) {
      const MenuLayoutView r = At(C::kAnik, MenuLayoutStride::kAnik, i);
      // A bilinear key whose four ease floats are not in "INTP" runs straight.
      if (!Str(r.U32(0)) || !Block(C::kIntp, r.U32(12), 0) || !Block(C::kAnip, r.U32(16), 0)) return false;
    }
    // Colour keys of four corner colours hold all four.
    for (tl_uint32 i = 0; i < Count(C::kAnio); ++i) {
      const MenuLayoutView track = At(C::kAnio, MenuLayoutStride::kAnio, i);
      if (track.U32(0) != 2) continue;
      for (tl_uint32 k = 0; k < track.U32(4); ++k) {
        const tl_uint32 ref = data_.Resolve(C::kAnik, track.U32(8) + k * MenuLayoutStride::kAnik).U32(16);
        // A key whose reference leaves no room for the two-byte value kind is passed over here and
        // does not cause a refusal.
        if (!Block(C::kAnip, ref, 2)) continue;
        if (data_.Resolve(C::kAnip, ref).I16(0) == 3 && !Block(C::kAnip, ref, 20)) return false;
      }
    }
    return true;
  }

  bool Scenes() const {
    for (tl_uint32 i = 0; i < Count(C::kScdl); ++i) {
      const MenuLayoutView r = At(C::kScdl, MenuLayoutStride::kScdl, i);
      if (!Str(r.U32(0)) || !Run(C::kScdo, MenuLayoutStride::kScdo, r.U32(8), r.U32(4))) return false;
    }
    return true;
  }

  // Runs of scene tracks are checked by now (SceneTracks): the keys all scenes reach.
  bool SceneReach() const {
    tl_uint64 reached = 0;
    for (tl_uint32 i = 0; i < Count(C::kScdl); ++i) {
      const MenuLayoutView r = At(C::kScdl, MenuLayoutStride::kScdl, i);
      for (tl_uint32 t = 0; t < r.U32(4); ++t) {
        // The extra 1 per track makes tracks without keys count towards the limit too. Overlapping
        // runs are counted again for each scene that names them.
        reached += 1 + data_.Resolve(C::kScdo, r.U32(8) + t * MenuLayoutStride::kScdo).U32(4);
        if (reached > MenuLayoutData::kMaxKeyReferences) return false;
      }
    }
    return true;
  }

  bool SceneTracks() const {
    for (tl_uint32 i = 0; i < Count(C::kScdo); ++i) {
      const MenuLayoutView r = At(C::kScdo, MenuLayoutStride::kScdo, i);
      if (!Str(r.U32(0)) || !Run(C::kScdk, MenuLayoutStride::kScdk, r.U32(8), r.U32(4))) return false;
    }
    return true;
  }

  bool SceneKeys() const {
    for (tl_uint32 i = 0; i < Count(C::kScdk); ++i) {
      const MenuLayoutView r = At(C::kScdk, MenuLayoutStride::kScdk, i);
      if (!Str(r.U32(0)) || !Block(C::kScdp, r.U32(16), 8)) return false;
    }
    return true;
  }

  const MenuLayoutData& data_;
  tl_int64 lastZero_[2];
};

}  // namespace

// The limit is the end of the whole block, not of the chunk the view came from, so a field past a
// chunk's end can still read bytes of the next one. The 64-bit sum keeps a large offset from
// wrapping.
bool MenuLayoutView::Holds(tl_uint32 at, tl_uint32 bytes) const {
  if (!block_) return false;
  const tl_uint64 end = static_cast<tl_uint64>(offset_) + at + bytes;
  return end <= blockSize_;
}

tl_uint8 MenuLayoutView::U8(tl_uint32 at) const { return Holds(at, 1) ? block_[offset_ + at] : 0; }

tl_uint16 MenuLayoutView::U16(tl_uint32 at) const {
  if (!Holds(at, 2)) return 0;
  const tl_uint8* p = block_ + offset_ + at;
  return static_cast<tl_uint16>(p[0] | (p[1] << 8));
}

tl_uint32 MenuLayoutView::U32(tl_uint32 at) const { return Holds(at, 4) ? ReadU32(block_ + offset_ + at) : 0; }

tl_float32 MenuLayoutView::F32(tl_uint32 at) const {
  // The bits are copied and not converted; a read outside the block gives bits of 0 and thus 0.0f.
  const tl_uint32 bits = U32(at);
  tl_float32 value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

tl_uint32 MenuLayoutView::Colour(tl_uint32 at) const {
  // Stored alpha, blue, green, red: read as one word that is 0xRRGGBBAA.
  const tl_uint32 stored = U32(at);
  // Rotating right by one byte moves alpha to the top. Stored bytes FF 10 20 30 read as 0x302010FF
  // and become 0xFF302010.
  return (stored >> 8) | (stored << 24);
}

tl_wchar MenuLayoutString::GetUnit(tl_uint32 i) const {
  if (!units_ || i >= length_) return 0;
  return static_cast<tl_wchar>(units_[2 * i] | (units_[2 * i + 1] << 8));
}

bool MenuLayoutString::Equals(const tl_wchar* text, tl_uint32 length) const {
  // Units are not needed when both lengths are 0, so a none string also equals the empty text
  // here, whereas EqualsAscii rejects a none string.
  if (length != length_) return false;
  for (tl_uint32 i = 0; i < length; ++i) {
    if (GetUnit(i) != text[i]) return false;
  }
  return true;
}

bool MenuLayoutString::Equals(const tl_wchar* text) const {
  if (!text) return false;
  tl_uint32 length = 0;
  while (text[length] != 0) ++length;
  return Equals(text, length);
}

bool MenuLayoutString::EqualsAscii(const char* text) const {
  const tl_uint32 length = static_cast<tl_uint32>(std::strlen(text));
  if (IsNone() || length != length_) return false;
  for (tl_uint32 i = 0; i < length; ++i) {
    if (GetUnit(i) != static_cast<tl_wchar>(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

tl_uint32 MenuLayoutString::CopyTo(tl_wchar* out, tl_uint32 capacity) const {
  if (!out || capacity == 0) return 0;
  // One place is kept for the terminator: 10 units into a capacity of 4 copy 3 and put the 0 at
  // index 3. With capacity 0 nothing is written, not even the terminator.
  tl_uint32 n = length_ < capacity - 1 ? length_ : capacity - 1;
  for (tl_uint32 i = 0; i < n; ++i) out[i] = GetUnit(i);
  out[n] = 0;
  return n;
}

void MenuLayoutData::Clear() {
  block_ = nullptr;
  blockSize_ = 0;
  for (Chunk& chunk : chunks_) chunk = Chunk{false, 0, 0, 0};
  animationStride_ = MenuLayoutStride::kAnimShort;
}

// Keeps the caller's pointer on success. A block that was walked before is accepted again, since
// the header tag is not looked at, and its runtime words are cleared once more.
bool MenuLayoutData::Parse(tl_uint8* block, tl_uint32 size) {
  Clear();
  if (!block || size < kHeaderBytes) return false;

  // The first chunk is the header whatever its tag says ("DRB", or "drb" once walked):
  // its data is not read and the walk starts after it. Taking it by its tag would make
  // a block whose first chunk carries another tag index differently once that tag reads
  // "drb".
  const tl_uint64 headerData = ReadU32(block + 4);
  if (kHeaderBytes + headerData > size) return false;
  // Index the chunks, each inside the block, up to the "END" chunk; a later chunk of a
  // tag replaces an earlier one. Tags the walk does not know are skipped by their size.
  tl_uint64 at = kHeaderBytes + headerData;
  bool ended = false;
  // Each pass advances by at least the 16 header bytes, so the walk ends even on chunks of size 0.
  // Running out of room for a header before "END" leaves the block refused.
  while (at + kHeaderBytes <= size) {
    const tl_uint8* header = block + at;
    if (TagIs(header, "END\0")) {
      ended = true;
      break;
    }
    const tl_uint64 dataSize = ReadU32(header + 4);
    const tl_uint64 start = at + kHeaderBytes;
    // A chunk that overruns the block stops the walk before "END" is met, which leads to the
    // refusal below.
    if (start + dataSize > size) break;
    const ChunkKind* kind = FindKind(header);
    if (kind) {
      Chunk& chunk = chunks_[Index(kind->chunk)];
      chunk.present = true;
      chunk.start = static_cast<tl_uint32>(start);
      chunk.size = static_cast<tl_uint32>(dataSize);
      chunk.count = kind->stride ? ReadU32(header + 8) : 0;
    }
    at = start + dataSize;
  }
  if (!ended) {
    Clear();
    return false;
  }
  // Set before the checks because the checker reads its records through this object; a failure
  // from here on has to clear it again.
  block_ = block;
  blockSize_ = size;

  const Chunk& anim = chunks_[Index(MenuLayoutChunk::kAnim)];
  // The signed byte at offset 28 of the first animation record decides the stride for all of them:
  // 1 to 127 selects 48 bytes, while 0 and values from 0x80 up, negative when signed, keep 32. The
  // size test protects this read, as counts have not been checked yet.
  if (anim.count > 0 && anim.size > 28 && static_cast<tl_int8>(block[anim.start + 28]) > 0)
    animationStride_ = MenuLayoutStride::kAnimLong;

  // Counts times strides inside their chunks, then every reference of every record.
  for (const ChunkKind& kind : kKinds) {
    const Chunk& chunk = chunks_[Index(kind.chunk)];
    if (!kind.stride) continue;
    const tl_uint64 stride = kind.chunk == MenuLayoutChunk::kAnim ? animationStride_ : kind.stride;
    // Three long animation records need 3 * 48 = 144 bytes of data. A chunk larger than its
    // records is accepted.
    if (static_cast<tl_uint64>(chunk.count) * stride > chunk.size) {
      Clear();
      return false;
    }
  }
  if (!Checker(*this).All()) {
    Clear();
    return false;
  }

  // Accepted: mark the block walked and clear the runtime words.
  WriteTag(block, "drb\0");
  // The writes at offsets 12 to 15 stay inside their records because the counts were checked
  // against the chunk sizes above.
  const Chunk& objects = chunks_[Index(MenuLayoutChunk::kDlgo)];
  for (tl_uint32 i = 0; i < objects.count; ++i) std::memset(block + objects.start + i * MenuLayoutStride::kDlgo + 12, 0, 4);
  const Chunk& dialogs = chunks_[Index(MenuLayoutChunk::kDlg)];
  for (tl_uint32 i = 0; i < dialogs.count; ++i) std::memset(block + dialogs.start + i * MenuLayoutStride::kDlg + 12, 0, 4);
  return true;
}

MenuLayoutView MenuLayoutData::Resolve(MenuLayoutChunk chunk, tl_uint32 reference) const {
  const Chunk& c = chunks_[Index(chunk)];
  // Checks where the reference starts, not how much follows it. A reference equal to the chunk
  // size, which the checker allows for empty pool blocks, gives a none view whose fields all read
  // 0.
  if (!block_ || !c.present || reference >= c.size) return MenuLayoutView();
  return MenuLayoutView(block_, blockSize_, c.start + reference);
}

MenuLayoutString MenuLayoutData::GetString(tl_uint32 offset) const {
  const Chunk& pool = chunks_[Index(MenuLayoutChunk::kStr)];
  if (!block_ || !pool.present) return MenuLayoutString();
  const tl_uint8* units = block_ + pool.start;
  // Steps by two from the given offset, so odd offsets work as well. From offset 6 with the
  // terminator at 12 the length is (12 - 6) / 2 = 3. A terminator right at the offset gives an
  // empty string, which is distinct from none.
  for (tl_uint64 at = offset; at + 2 <= pool.size; at += 2) {
    if (units[at] == 0 && units[at + 1] == 0)
      return MenuLayoutString(units + offset, static_cast<tl_uint32>((at - offset) / 2));
  }
  return MenuLayoutString();
}

MenuLayoutView MenuLayoutData::Record(MenuLayoutChunk chunk, tl_uint32 stride, tl_uint32 index) const {
  const Chunk& c = chunks_[Index(chunk)];
  if (!block_ || index >= c.count) return MenuLayoutView();
  return MenuLayoutView(block_, blockSize_, c.start + index * stride);
}

MenuLayoutView MenuLayoutData::GetDialog(tl_uint32 index) const {
  return Record(MenuLayoutChunk::kDlg, MenuLayoutStride::kDlg, index);
}

MenuLayoutView MenuLayoutData::GetAnimation(tl_uint32 index) const {
  return Record(MenuLayoutChunk::kAnim, animationStride_, index);
}

MenuLayoutView MenuLayoutData::GetScene(tl_uint32 index) const {
  return Record(MenuLayoutChunk::kScdl, MenuLayoutStride::kScdl, index);
}

MenuLayoutView MenuLayoutData::GetTexture(tl_uint32 index) const {
  return Record(MenuLayoutChunk::kTexi, MenuLayoutStride::kTexi, index);
}

bool MenuLayoutData::GetDialogSceneSlot(const MenuLayoutView& dialog, tl_uint32 slot, tl_uint32& scene,
                                        bool& reverse) const {
  scene = 0;
  reverse = false;
  if (!dialog || slot >= 5) return false;
  // The five slot words start at offset 48. The low 15 bits are the scene index and the top bit is
  // the reverse flag: with 3 scenes, 0x8002 means scene 2 reversed, and 0xFFFF gives index 32767
  // and so an empty slot.
  const tl_uint16 word = dialog.U16(48 + 2 * slot);
  if ((word & 0x7FFFu) < GetSceneCount()) {
    scene = word & 0x7FFFu;
    reverse = (word & 0x8000u) != 0;
    return true;
  }
  if (slot != 1) return false;
  const tl_uint16 open = dialog.U16(48);
  if ((open & 0x7FFFu) >= GetSceneCount()) return false;
  scene = open & 0x7FFFu;
  // The reverse flag is set whatever slot 0's own top bit says. If slot 0 is empty too, the
  // outputs stay at 0 and false.
  reverse = true;
  return true;
}

tl_int32 MenuLayoutData::FindTextureIndex(const tl_wchar* name) const {
  for (tl_uint32 i = 0; i < GetTextureCount(); ++i) {
    // A linear search by name, so duplicates resolve to the lowest index. A null name matches
    // nothing and gives -1.
    if (GetString(GetTexture(i).U32(0)).Equals(name)) return static_cast<tl_int32>(i);
  }
  return -1;
}

}  // namespace EzMenu::DynamicUI
