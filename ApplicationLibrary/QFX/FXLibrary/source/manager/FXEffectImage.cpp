/*
 * Turns the bytes of an effect file into live parameter, expression and effect objects held by one
 * image. FXLoadEffectImage runs an FXImageLoader through ordered passes: header and fix-up table
 * checks, construction of every object, filling from the stored fields, nesting and ownership
 * checks, and last the prepared data that needs all values present. Objects, sets and tables come
 * from AllocateBlock, which chains them to the image, so one release undoes a load that stopped at
 * any pass. The entries, sorted by file offset, join the passes, since stored links name objects
 * by offset.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace QFX {

// Header in front of each allocation the image owns. The blocks form a list with the newest first;
// destroy is null for plain data that needs no destructor.
struct FXEffectImage::Block {
  Block* next;
  void (*destroy)(void*);
  // The object follows at the next multiple of 16.
};

namespace {

// Rounded up to 16 so that the object keeps the alignment of its block. With 8-byte pointers 8 + 8
// + 15 = 31 is masked down to 16; with 4-byte pointers 4 + 4 + 15 = 23 gives 16 too.
constexpr tl_size kBlockHeader = (sizeof(void*) + sizeof(void (*)(void*)) + 15) & ~tl_size(15);
// Sets nest through the override sets of their actions; deeper nesting is refused.
constexpr tl_int32 kMostImageSetDepth = 64;

void DestroySet(void* set) { static_cast<FXParamSet*>(set)->~FXParamSet(); }

// An image's action table: its count in the first 16 bytes, the actions after them.
constexpr tl_size kActionTableHeader = 16;
// The stored count is the number of actions constructed so far, which can be less than the table
// has room for when a load stops halfway. A count of 0 destroys nothing.
void DestroyActionTable(void* block) {
  tl_int32 count = 0;
  std::memcpy(&count, block, sizeof(count));
  FXEffectAction* actions = reinterpret_cast<FXEffectAction*>(static_cast<tl_uint8*>(block) + kActionTableHeader);
  for (tl_int32 i = 0; i < count; ++i) actions[i].~FXEffectAction();
}

}  // namespace

// The comparison covers four bytes, the zero after the three letters included, so the size is
// tested first.
bool FXIsEffectFile(const void* data, tl_uint32 size) {
  return data && size >= 4 && std::memcmp(data, "FXR\0", 4) == 0;
}

// The block joins the list before its object exists, so a caller that passes a destroy function
// must construct the object before anything can fail, or leave zeroed memory that the function
// accepts, as DestroyActionTable does. The zero fill is also what makes empty slots and a zero set
// map correct without further work.
void* FXEffectImage::AllocateBlock(tl_size bytes, void (*destroy)(void*)) {
  void* memory = allocator_->AllocateAligned(kBlockHeader + bytes, 16);
  if (!memory) return nullptr;
  Block* block = static_cast<Block*>(memory);
  block->next = blocks_;
  block->destroy = destroy;
  blocks_ = block;
  unsigned char* object = static_cast<unsigned char*>(memory) + kBlockHeader;
  std::memset(object, 0, bytes);
  return object;
}

// Blocks go newest first. The objects are made before their key data, sets and state tables, so
// those are already freed when an object's own destroy function runs, and that function must not
// follow pointers to them.
FXEffectImage::~FXEffectImage() {
  while (blocks_) {
    Block* block = blocks_;
    blocks_ = block->next;
    if (block->destroy) block->destroy(reinterpret_cast<unsigned char*>(block) + kBlockHeader);
    allocator_->Free(block);
  }
}

// Binary search over the sorted entries. Only objectCount_ entries are searched, the ones whose
// object has been constructed, so nothing is found before MakeObjects. A miss leaves *code as it
// was.
void* FXEffectImage::FindObject(tl_uint32 fileOffset, tl_int32* code) const {
  const Entry* end = entries_ + objectCount_;
  const Entry* it = std::lower_bound(static_cast<const Entry*>(entries_), end, fileOffset,
                                     [](const Entry& e, tl_uint32 offset) { return e.offset < offset; });
  if (it == end || it->offset != fileOffset) return nullptr;
  if (code) *code = it->code;
  return it->object;
}

// The index follows ascending file offset, not the order of the type fix-ups in the file.
void* FXEffectImage::GetObjectAt(tl_uint32 index, tl_int32* code) const {
  if (index >= objectCount_) return nullptr;
  if (code) *code = entries_[index].code;
  return entries_[index].object;
}

// The stored code picks the class operations, and asParam converts the untyped pointer. The result
// is null both when no object starts at the offset and when the object there is not a parameter.
FXParam* FXEffectImage::FindParam(tl_uint32 fileOffset) const {
  tl_int32 code = -1;
  void* object = FindObject(fileOffset, &code);
  const FXParamClassOps* ops = object ? FXGetParamClassOps(code) : nullptr;
  return ops && ops->asParam ? ops->asParam(object) : nullptr;
}

// Reads and translates one image; every check comes before the first allocation that
// depends on the image's contents.
class FXImageLoader {
 public:
  // Only the pointer is kept, so the bytes must stay in place until Load returns.
  FXImageLoader(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}

  FXEffectImage* Load(TLKR::TLAllocator* allocator);

 private:
  // Other tables refer to a record by its index in sets_ and not by address, because the list
  // moves when it grows.
  struct SetRecord {
    tl_uint32 offset;
    FXParamSet* set;
    tl_int32 depthState;  // 0 unvisited, 1 on the walk, 2 done
    tl_uint32* members;   // per entry: the object's index in the map, or kNoIndex
  };
  // Cannot clash with a real index: the fix-up table has to fit in a file whose size is a 32-bit
  // number, which keeps the entry count far below this value.
  static constexpr tl_uint32 kNoIndex = 0xFFFFFFFFu;

  // Returns false so that a check can trace and fail in one statement. The functions that return
  // pointers call it and then return null themselves.
  bool Refuse(const char* why, tl_uint32 at) {
    TLTrace("FXLoadEffectImage: image refused: %s (at 0x%X)", why, at);
    return false;
  }
  // Builds the value byte by byte, low byte first, so the result depends neither on the host's
  // byte order nor on alignment: bytes 78 56 34 12 give 0x12345678. No bounds are tested here; the
  // caller must have checked the range.
  tl_uint32 Word(tl_uint32 offset) const {
    const tl_uint8* b = bytes_ + offset;
    return static_cast<tl_uint32>(b[0]) | static_cast<tl_uint32>(b[1]) << 8 | static_cast<tl_uint32>(b[2]) << 16 |
           static_cast<tl_uint32>(b[3]) << 24;
  }
  tl_uint16 Half(tl_uint32 offset) const { return static_cast<tl_uint16>(bytes_[offset] | bytes_[offset + 1] << 8); }
  // True when [offset, offset + bytes) lies in the object block.
  bool InBlock(tl_uint64 offset, tl_uint64 bytes) const {
    // The sums are 64-bit, so an offset near the top of the 32-bit range cannot wrap round and
    // pass.
    return offset >= body_ && offset + bytes <= static_cast<tl_uint64>(body_) + blockSize_;
  }
  bool IsLink(tl_uint32 offset) const { return std::binary_search(links_, links_ + linkCount_, offset); }
  // A link field: true with the target (0 when the word is 0 and no fix-up names it);
  // false for a non-zero word that no fix-up names.
  bool ReadLink(tl_uint32 field, tl_uint32* target) {
    // ReadTable has checked that a fix-up's target starts inside the block, but only for one byte.
    // A caller that reads a table there must still check its alignment and full length.
    const tl_uint32 word = Word(field);
    if (IsLink(field)) {
      *target = word;
      return true;
    }
    *target = 0;
    return word == 0 || Refuse("a link field that no pointer fix-up names", field);
  }

  bool CheckHeader();
  bool ReadTable(TLKR::TLAllocator* allocator);
  bool MakeObjects();
  bool FillObject(const FXEffectImage::Entry& entry);
  bool FillSet(tl_uint32 offset, FXParamSet* set);
  // The definition's state table (kFXObjectTypeStates, kFXObjectTypeStateCount): every
  // record, trigger and action inside the block, conditions integer expression nodes,
  // targets records of the same table.
  bool FillStates(tl_uint32 at, FXObjectType* type);
  // The set stored at a link target (made once); null on a bad set.
  FXParamSet* SetAt(tl_uint32 target);
  // Copies count values of `words` 32-bit words from the block into image memory.
  void* Data(tl_uint32 target, tl_uint64 count, tl_uint32 words, tl_uint32 nativeBytes);
  bool CheckSetNesting(SetRecord& record, tl_int32 depth);
  // The object at a link target: its index in the map (kNoIndex when no stored object
  // starts there).
  tl_uint32 IndexAt(tl_uint32 target) const;
  // An owning link (inner sequence, runtime child, operand) from object `from` to the
  // object at `target`, remembered for the tree check.
  bool Own(tl_uint32 from, tl_uint32 slot, tl_uint32 target, tl_uint32* index);
  // Owning links form trees: no object owned twice, no cycle, at most kMostOwnedDepth deep.
  bool CheckOwnedTrees();
  static constexpr tl_int32 kMostOwnedDepth = 64;

  const tl_uint8* bytes_;
  tl_uint32 size_;
  tl_uint32 body_ = 0;
  tl_uint32 blockSize_ = 0;
  tl_uint32 table_ = 0;
  tl_uint32 pointerCount_ = 0;
  tl_uint32 typeCount_ = 0;
  // Null until the table checks have passed. From then on it owns every working table below, so
  // those stay allocated until the image is released.
  FXEffectImage* image_ = nullptr;
  tl_uint32* links_ = nullptr;  // sorted pointer fix-up entries (entry 0 left out)
  tl_uint32 linkCount_ = 0;
  tl_uint8* referenced_ = nullptr;  // per object: named by a set entry already
  SetRecord* sets_ = nullptr;
  tl_uint32 setCount_ = 0;
  tl_uint32 setCapacity_ = 0;
  tl_uint32* setAt_ = nullptr;      // per word of the block: 1 + the index of the set there, or 0
  tl_uint32* childSets_ = nullptr;  // per object: the indices of its two sets, or kNoIndex
  // Object i has slots 2 * i and 2 * i + 1, the same layout as childSets_.
  tl_uint32* owned_ = nullptr;      // per object: the indices of the two objects it owns, or kNoIndex
  tl_uint32* owners_ = nullptr;     // per object: the object that owns it, or kNoIndex
};

// The length test comes first because the later ones read header words. Every other pass relies on
// the ranges settled here.
bool FXImageLoader::CheckHeader() {
  if (size_ < kFXImageHeaderSize) return Refuse("shorter than its header", 0);
  if (!FXIsEffectFile(bytes_, size_)) return Refuse("no \"FXR\" magic", 0);
  if (bytes_[0x18] != 1) return Refuse("format byte is not 1", 0x18);
  if ((Word(4) >> 16) > 1) return Refuse("version above 1", 4);
  body_ = Word(8);
  table_ = Word(12);
  pointerCount_ = Word(16);
  typeCount_ = Word(20);
  if (table_ < kFXImageHeaderSize) return Refuse("table offset before the end of the header", 12);
  // The block's length is the distance from the end of the header to the table, while its start is
  // body_. When body_ equals the header size, the block ends exactly where the table begins.
  blockSize_ = table_ - kFXImageHeaderSize;
  if (body_ < kFXImageHeaderSize || static_cast<tl_uint64>(body_) + blockSize_ > size_) {
    return Refuse("object block outside the file", 8);
  }
  // With an aligned body_, testing (offset - body_) & 3 elsewhere is the same as testing the
  // offset itself, even if the subtraction wraps.
  if ((body_ & 3) != 0) return Refuse("body offset not 4-aligned", 8);
  // Widened before adding, so two large counts cannot wrap to a small sum. Once the table fits in
  // the file, the 32-bit sums and products in ReadTable cannot overflow either.
  const tl_uint64 tableBytes = 4ull * (static_cast<tl_uint64>(pointerCount_) + typeCount_);
  if (static_cast<tl_uint64>(table_) + tableBytes > size_) return Refuse("fix-up table outside the file", 12);
  return true;
}

// The loops build on one another: entries must lie in the block before the words they name are
// read, and a type code must be known before its stored size is checked. The tables are then made
// from entries that have passed.
bool FXImageLoader::ReadTable(TLKR::TLAllocator* allocator) {
  // Every entry names a 4-aligned word inside the block.
  for (tl_uint32 i = 0; i < pointerCount_ + typeCount_; ++i) {
    const tl_uint32 entry = Word(table_ + 4 * i);
    if (((entry - body_) & 3) != 0 || !InBlock(entry, 4)) return Refuse("fix-up entry outside the block", entry);
  }
  for (tl_uint32 i = 0; i < typeCount_; ++i) {
    const tl_uint32 entry = Word(table_ + 4 * (pointerCount_ + i));
    const tl_uint32 code = Word(entry);
    const FXParamClassInfo* info = FXGetParamClassInfo(static_cast<tl_int32>(code));
    if (!info) return Refuse("type code above 140", entry);
    if (info->layout == FXStoredLayout::kNone || !FXGetParamClassOps(info->code)) {
      return Refuse("a class the library cannot load", entry);
    }
    // FillObject reads an object's fixed fields without testing them again, so the whole stored
    // size has to fit here.
    if (!InBlock(entry, info->storedSize)) return Refuse("object runs past the block", entry);
  }
  // Starts at 1, as does the copy into links_: entry 0 of the pointer part is checked for its
  // place but is not treated as a link.
  for (tl_uint32 i = 1; i < pointerCount_; ++i) {
    const tl_uint32 entry = Word(table_ + 4 * i);
    if (!InBlock(Word(entry), 1)) return Refuse("pointer fix-up to outside the block", entry);
  }
  // The checks are done: the image and its tables.
  void* memory = allocator->AllocateAligned(sizeof(FXEffectImage), 16);
  if (!memory) return Refuse("no memory for the image", 0);
  image_ = new (memory) FXEffectImage(allocator);
  if (blockSize_ >= 4) {
    // One map word for each 4-byte word of the block, so a set's place is found by dividing its
    // offset from body_ by 4.
    setAt_ = static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * (blockSize_ / 4), nullptr));
    if (!setAt_) return Refuse("no memory for the set map", 0);
  }
  if (pointerCount_ > 1) {
    links_ = static_cast<tl_uint32*>(image_->AllocateBlock(4ull * (pointerCount_ - 1), nullptr));
    if (!links_) return Refuse("no memory for the links", 0);
    for (tl_uint32 i = 1; i < pointerCount_; ++i) links_[linkCount_++] = Word(table_ + 4 * i);
    // IsLink uses a binary search, which needs sorted entries. Duplicate fix-ups of one field do
    // no harm and are dropped.
    std::sort(links_, links_ + linkCount_);
    linkCount_ = static_cast<tl_uint32>(std::unique(links_, links_ + linkCount_) - links_);
  }
  if (typeCount_ > 0) {
    image_->entries_ =
        static_cast<FXEffectImage::Entry*>(image_->AllocateBlock(sizeof(FXEffectImage::Entry) * typeCount_, nullptr));
    referenced_ = static_cast<tl_uint8*>(image_->AllocateBlock(typeCount_, nullptr));
    childSets_ = static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * 2 * typeCount_, nullptr));
    if (!image_->entries_ || !referenced_ || !childSets_) return Refuse("no memory for the object map", 0);
    // AllocateBlock's zeros would read as a link to object 0, so the index tables are set to
    // kNoIndex before use.
    std::fill(childSets_, childSets_ + 2 * typeCount_, kNoIndex);
    owned_ = static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * 2 * typeCount_, nullptr));
    owners_ = static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * typeCount_, nullptr));
    if (!owned_ || !owners_) return Refuse("no memory for the object map", 0);
    std::fill(owned_, owned_ + 2 * typeCount_, kNoIndex);
    std::fill(owners_, owners_ + typeCount_, kNoIndex);
    for (tl_uint32 i = 0; i < typeCount_; ++i) {
      const tl_uint32 entry = Word(table_ + 4 * (pointerCount_ + i));
      image_->entries_[i] = {entry, static_cast<tl_int32>(Word(entry)), nullptr};
    }
    FXEffectImage::Entry* begin = image_->entries_;
    // After this sort an object's index is its rank by file offset. The side tables use the same
    // index, so the entries must not be reordered once those are filled.
    std::sort(begin, begin + typeCount_,
              [](const FXEffectImage::Entry& a, const FXEffectImage::Entry& b) { return a.offset < b.offset; });
    // Equal offsets are neighbours after the sort, so one pass finds them. Two objects at one
    // offset would make every lookup of it ambiguous.
    for (tl_uint32 i = 1; i < typeCount_; ++i) {
      if (begin[i].offset == begin[i - 1].offset) return Refuse("two type fix-ups of one word", begin[i].offset);
    }
  }
  return true;
}

// All objects are constructed before any is filled, so a stored link may point forward to an
// object whose own fields have not been read yet.
bool FXImageLoader::MakeObjects() {
  for (tl_uint32 i = 0; i < typeCount_; ++i) {
    FXEffectImage::Entry& entry = image_->entries_[i];
    const FXParamClassOps* ops = FXGetParamClassOps(entry.code);
    void* memory = image_->AllocateBlock(ops->nativeSize, ops->destroy);
    if (!memory) return Refuse("no memory for an object", entry.offset);
    entry.object = ops->construct(memory);
    // Counted one at a time, so lookups by FindObject and GetObjectAt cover only entries with an
    // object behind them.
    ++image_->objectCount_;
    if (FXParam* param = ops->asParam(entry.object)) param->MarkFromImage();
    if (FXEvaluatableNode* node = ops->asNode(entry.object)) node->MarkFromImage();
    if (FXCreatableEffect* effect = ops->asEffect(entry.object)) {
      effect->fromImage = 1;
      effect->resourceKey = image_;
    }
  }
  return true;
}

// A count of 0 gives null without a trace, so null alone is no failure: callers test it together
// with count > 0. They must also refuse a negative count before converting it to unsigned.
void* FXImageLoader::Data(tl_uint32 target, tl_uint64 count, tl_uint32 words, tl_uint32 nativeBytes) {
  const tl_uint64 bytes = count * words * 4;
  if (count == 0) return nullptr;
  if (target == 0 || ((target - body_) & 3) != 0 || !InBlock(target, bytes)) {
    Refuse("data outside the block", target);
    return nullptr;
  }
  tl_uint8* memory = static_cast<tl_uint8*>(image_->AllocateBlock(count * nativeBytes, nullptr));
  if (!memory) {
    Refuse("no memory for data", target);
    return nullptr;
  }
  for (tl_uint64 i = 0; i < count; ++i) {
    for (tl_uint32 w = 0; w < words; ++w) {
      // With three values of four words, 48 bytes are checked. Word 1 of value 2 is read at target
      // + (2 * 4 + 1) * 4 = target + 36 and, with 16 native bytes per value, stored at 2 * 16 + 4
      // = 36.
      const tl_uint32 value = Word(static_cast<tl_uint32>(target + (i * words + w) * 4));
      std::memcpy(memory + i * nativeBytes + w * 4, &value, 4);
    }
  }
  return memory;
}

// Null stands for both an absent link and a bad set, so callers compare it with the target. A
// second link to the same set is refused by FillSet's mark, not shared.
FXParamSet* FXImageLoader::SetAt(tl_uint32 target) {
  if (target == 0) return nullptr;
  if (((target - body_) & 3) != 0 || !InBlock(target, kFXParamSetStoredSize)) {
    Refuse("parameter set outside the block", target);
    return nullptr;
  }
  if (image_->FindObject(target)) {
    Refuse("a parameter set link to a stored object", target);
    return nullptr;
  }
  void* memory = image_->AllocateBlock(sizeof(FXParamSet), &DestroySet);
  if (!memory) {
    Refuse("no memory for a parameter set", target);
    return nullptr;
  }
  // Constructed straight after the allocation, because DestroySet is already registered and will
  // run on this memory if FillSet fails.
  FXParamSet* set = new (memory) FXParamSet();
  return FillSet(target, set) ? set : nullptr;
}

// Fills a set that is already constructed, either behind a link or embedded in an object type or
// action. It adds one record and does not descend into the sets of its members; those are filled
// when their own definitions are.
bool FXImageLoader::FillSet(tl_uint32 offset, FXParamSet* set) {
  // Every set is listed (a cycle of sets or a shared set is refused), at most one per
  // 24 bytes of the block.
  if (setCount_ == setCapacity_) {
    const tl_uint32 capacity = setCapacity_ ? setCapacity_ * 2 : 16;
    SetRecord* grown = static_cast<SetRecord*>(image_->AllocateBlock(sizeof(SetRecord) * capacity, nullptr));
    if (!grown) return Refuse("no memory for the set list", offset);
    // Capacity goes 16, 32, 64 and so on. The old array is not freed here; it stays among the
    // image's blocks until release.
    if (setCount_) std::memcpy(static_cast<void*>(grown), sets_, sizeof(SetRecord) * setCount_);
    sets_ = grown;
    setCapacity_ = capacity;
  }
  tl_uint32& mark = setAt_[(offset - body_) / 4];
  if (mark != 0) return Refuse("a parameter set with two owners", offset);
  // Stored as index plus one, so that the zeroed map means no set: the first set writes 1.
  mark = setCount_ + 1;
  SetRecord& record = sets_[setCount_++];
  record = {offset, set, 0, nullptr};
  set->fromImage = 1;
  const tl_int32 count = static_cast<tl_int32>(Word(offset + kFXParamSetCount));
  const tl_int32 head = static_cast<tl_int32>(Word(offset + kFXParamSetHeadCount));
  // The head count covers part of the entries, so it may be anything from 0 to count. With count
  // 5, a head of 5 passes and 6 is refused.
  if (count < 0 || head < 0 || head > count) return Refuse("bad parameter set counts", offset);
  tl_uint32 entries = 0;
  if (!ReadLink(offset + kFXParamSetEntries, &entries)) return false;
  if (count > 0) {
    if (entries == 0 || ((entries - body_) & 3) != 0 || !InBlock(entries, 4ull * count)) {
      return Refuse("parameter set entries outside the block", offset);
    }
    set->params = static_cast<FXParam**>(image_->AllocateBlock(sizeof(FXParam*) * count, nullptr));
    record.members = static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * count, nullptr));
    if (!set->params || !record.members) return Refuse("no memory for parameter set entries", offset);
    std::fill(record.members, record.members + count, kNoIndex);
    for (tl_int32 i = 0; i < count; ++i) {
      tl_uint32 target = 0;
      if (!ReadLink(entries + 4 * i, &target)) return false;
      // An empty slot is allowed. It keeps its place in the set as a null parameter, so the
      // positions of later entries do not shift.
      if (target == 0) continue;
      tl_int32 code = -1;
      if (!image_->FindObject(target, &code)) return Refuse("a set entry that is not a stored object", target);
      FXParam* param = image_->FindParam(target);
      if (!param) return Refuse("a set entry that is not a parameter", target);
      // Repeats the search to get the entry's index, which FindObject does not return. The end
      // needs no test because the target was found just above.
      const FXEffectImage::Entry* found =
          std::lower_bound(image_->entries_, image_->entries_ + typeCount_, target,
                           [](const FXEffectImage::Entry& e, tl_uint32 at) { return e.offset < at; });
      tl_uint8& seen = referenced_[found - image_->entries_];
      // A parameter belongs to at most one set. The second set to name it fails the load, and so
      // does one set naming it twice.
      if (seen) return Refuse("a parameter in two sets", target);
      seen = 1;
      set->params[i] = param;
      record.members[i] = static_cast<tl_uint32>(found - image_->entries_);
    }
  }
  // The counts are stored only after every entry has been resolved.
  set->count = count;
  set->headCount = head;
  return true;
}

// The new table is attached to the type only at the very end, so a type whose states were refused
// does not point at a half-filled one.
bool FXImageLoader::FillStates(tl_uint32 at, FXObjectType* type) {
  tl_uint32 states = 0;
  if (!ReadLink(at + kFXObjectTypeStates, &states)) return false;
  const tl_int32 count = static_cast<tl_int32>(Word(at + kFXObjectTypeStateCount));
  // No table and no count is a definition without states, which is valid.
  if (count == 0 && states == 0) return true;
  if (count < 0 || count > FXEffectStateArray::kMostStates) return Refuse("bad state count", at);
  const tl_uint64 tableBytes = static_cast<tl_uint64>(count) * kFXStateStoredSize;
  if (states == 0 || ((states - body_) & 3) != 0 || !InBlock(states, tableBytes)) {
    return Refuse("state table outside the block", at);
  }
  // The table has no destroy function, so the states' own destructors are not run. Actions need
  // theirs and therefore get a block with DestroyActionTable.
  FXEffectState* table =
      static_cast<FXEffectState*>(image_->AllocateBlock(sizeof(FXEffectState) * static_cast<tl_size>(count), nullptr));
  if (!table) return Refuse("no memory for the states", at);
  // Every state is constructed before the first is filled, because a trigger may point to a state
  // later in the table.
  for (tl_int32 i = 0; i < count; ++i) new (table + i) FXEffectState();
  for (tl_int32 i = 0; i < count; ++i) {
    const tl_uint32 record = states + kFXStateStoredSize * static_cast<tl_uint32>(i);
    FXEffectState& state = table[i];
    tl_uint32 triggers = 0, actions = 0;
    if (!ReadLink(record + kFXStateTriggers, &triggers) || !ReadLink(record + kFXStateActions, &actions)) return false;
    const tl_int32 triggerCount = static_cast<tl_int32>(Word(record + kFXStateTriggerCount));
    const tl_int32 actionCount = static_cast<tl_int32>(Word(record + kFXStateActionCount));
    if (triggerCount < 0 || actionCount < 0) return Refuse("bad trigger or action count", record);
    if (triggerCount > 0) {
      const tl_uint64 bytes = static_cast<tl_uint64>(triggerCount) * kFXTriggerStoredSize;
      if (triggers == 0 || ((triggers - body_) & 3) != 0 || !InBlock(triggers, bytes)) {
        return Refuse("trigger table outside the block", record);
      }
      state.triggers = static_cast<FXEffectTrigger*>(
          image_->AllocateBlock(sizeof(FXEffectTrigger) * static_cast<tl_size>(triggerCount), nullptr));
      if (!state.triggers) return Refuse("no memory for triggers", record);
      for (tl_int32 k = 0; k < triggerCount; ++k) {
        const tl_uint32 trigger = triggers + kFXTriggerStoredSize * static_cast<tl_uint32>(k);
        new (state.triggers + k) FXEffectTrigger();
        tl_uint32 condition = 0, target = 0;
        if (!ReadLink(trigger + kFXTriggerCondition, &condition) || !ReadLink(trigger + kFXTriggerTarget, &target)) {
          return false;
        }
        // A zero condition gives kNoIndex, since no object can start before body_, and is then
        // refused.
        const tl_uint32 index = IndexAt(condition);
        if (condition == 0 || index == kNoIndex) return Refuse("a trigger without an expression node", trigger);
        const FXEffectImage::Entry& node = image_->entries_[index];
        // This test is what makes the cast to FXEvaluatable<tl_int32> below valid; the cast itself
        // checks nothing.
        if (FXGetParamClassInfo(node.code)->nodeResult != FXNodeType::kInt) {
          return Refuse("a trigger condition that is not an integer expression node", trigger);
        }
        state.triggers[k].condition =
            static_cast<FXEvaluatable<tl_int32>*>(FXGetParamClassOps(node.code)->asNode(node.object));
        if (target != 0) {
          // The file offset becomes an index into the native table. A target two stored records
          // after states gives table + 2 and needs a count of at least 3; one that falls inside a
          // record leaves a remainder and is refused. A state may target itself.
          const tl_uint64 offset = static_cast<tl_uint64>(target) - states;
          if (target < states || offset % kFXStateStoredSize != 0 || offset / kFXStateStoredSize >= static_cast<tl_uint64>(count)) {
            return Refuse("a trigger target that is not a state of its definition", trigger);
          }
          state.triggers[k].target = table + offset / kFXStateStoredSize;
        }
      }
    }
    if (actionCount > 0) {
      const tl_uint64 bytes = static_cast<tl_uint64>(actionCount) * kFXActionStoredSize;
      if (actions == 0 || ((actions - body_) & 3) != 0 || !InBlock(actions, bytes)) {
        return Refuse("action table outside the block", record);
      }
      void* block = image_->AllocateBlock(
          kActionTableHeader + sizeof(FXEffectAction) * static_cast<tl_size>(actionCount), &DestroyActionTable);
      if (!block) return Refuse("no memory for actions", record);
      state.actions = reinterpret_cast<FXEffectAction*>(static_cast<tl_uint8*>(block) + kActionTableHeader);
      for (tl_int32 k = 0; k < actionCount; ++k) {
        const tl_uint32 action = actions + kFXActionStoredSize * static_cast<tl_uint32>(k);
        new (state.actions + k) FXEffectAction();
        // Written after the constructor and before FillSet. If the set of the third action is
        // refused, the count is already 3 and release destroys all three, the half-filled one
        // included.
        const tl_int32 built = k + 1;
        std::memcpy(block, &built, sizeof(built));
        state.actions[k].id = static_cast<tl_int32>(Word(action + kFXActionId));
        // The action's set is embedded in its record and has no link of its own. It is still
        // listed, so a link elsewhere to the same place is refused as a second owner.
        if (!FillSet(action + kFXActionParams, &state.actions[k].params)) return false;
      }
    }
    state.triggerCount = triggerCount;
    state.actionCount = actionCount;
  }
  type->stateArray.table = table;
  type->stateArray.count = count;
  return true;
}

// Copies the stored fields of one object into its native form, chosen by layout. The entry must be
// a reference into image_->entries_ and not a copy, because several cases get the object's index
// by subtracting pointers. Linked objects may still be unfilled, so links are checked by class
// code and not by value.
bool FXImageLoader::FillObject(const FXEffectImage::Entry& entry) {
  const FXParamClassInfo* info = FXGetParamClassInfo(entry.code);
  const FXParamClassOps* ops = FXGetParamClassOps(entry.code);
  const tl_uint32 at = entry.offset;
  // Where a field of this class lies in the block (the class-index table's layouts).
  auto field = [info, at](FXStoredField f) { return at + static_cast<tl_uint32>(FXStoredFieldOffset(info, f)); };
  typedef FXStoredField F;
  switch (info->layout) {
    case FXStoredLayout::kPlaceholder:
    case FXStoredLayout::kInvalid:
      return true;
    case FXStoredLayout::kScalar: {
      const tl_uint32 word = Word(field(F::kValue));
      ops->setWords(entry.object, &word);
      return true;
    }
    case FXStoredLayout::kVector:
    case FXStoredLayout::kPosDir: {
      tl_uint32 words[12];
      // Words 0 to 7 follow kValue and the rest follow kRotation: word 9 is read 4 bytes into
      // kRotation. A value of eight words or fewer does not ask for that field.
      for (tl_uint32 w = 0; w < info->valueWords; ++w) {
        // A PosDir's 16 unused bytes lie between its position and its rotation.
        words[w] = Word(w < 8 ? field(F::kValue) + 4 * w : field(F::kRotation) + 4 * (w - 8));
      }
      ops->setWords(entry.object, words);
      return true;
    }
    case FXStoredLayout::kRef:
    case FXStoredLayout::kParentRef:
      // The level count is read only for kParentRef; a plain reference passes 0.
      ops->setRef(entry.object, Half(field(F::kKind)), Half(field(F::kIndex)),
                  info->layout == FXStoredLayout::kParentRef ? static_cast<tl_int32>(Word(field(F::kLevels))) : 0);
      return true;
    case FXStoredLayout::kArray: {
      tl_uint32 elements = 0;
      const tl_int32 count = static_cast<tl_int32>(Word(field(F::kCount)));
      if (!ReadLink(field(F::kElements), &elements)) return false;
      if (count < 0) return Refuse("negative element count", at);
      // Elements keep their stored size, 4 bytes per word, so the native array is packed like the
      // stored one.
      void* data = Data(elements, static_cast<tl_uint32>(count), info->valueWords, 4u * info->valueWords);
      if (count > 0 && !data) return false;
      ops->setArray(entry.object, data, count);
      return true;
    }
    case FXStoredLayout::kSequence: {
      tl_uint32 times = 0, values = 0;
      const tl_int32 count = static_cast<tl_int32>(Word(field(F::kCount)));
      if (!ReadLink(field(F::kTimes), &times) || !ReadLink(field(F::kValues), &values)) return false;
      if (count < 0) return Refuse("negative key count", at);
      void* timeData = Data(times, static_cast<tl_uint32>(count), 1, 4);
      // Values are read only if the times succeeded, so the one test of valueData below covers
      // both. Four keys with three values per key need 4 times and 12 values.
      void* valueData = count > 0 && timeData ? Data(values, static_cast<tl_uint64>(count) * info->valuesPerKey,
                                                     info->valueWords, 4u * info->valueWords)
                                              : nullptr;
      if (count > 0 && !valueData) return false;
      ops->setSequence(entry.object, static_cast<tl_float32*>(timeData), valueData, count);
      return true;
    }
    case FXStoredLayout::kDefinition: {
      tl_uint32 overrides = 0, second = 0;
      if (!ReadLink(field(F::kOverrides), &overrides) || !ReadLink(field(F::kSecond), &second)) return false;
      const tl_uint32 index = static_cast<tl_uint32>(&entry - image_->entries_);
      FXParamSet* a = SetAt(overrides);
      if (overrides && !a) return false;
      // FillSet has just added exactly one record, so the newest index is this set's. Making the
      // second set before saving the index would record the wrong one.
      if (a) childSets_[2 * index] = setCount_ - 1;
      FXParamSet* b = SetAt(second);
      if (second && !b) return false;
      if (b) childSets_[2 * index + 1] = setCount_ - 1;
      ops->setDefinition(entry.object, static_cast<tl_int32>(Word(field(F::kId))), a, b);
      return true;
    }
    case FXStoredLayout::kObjectType: {
      FXObjectType* type = static_cast<FXObjectType*>(ops->asEffect(entry.object));
      type->groupIndex = static_cast<tl_int32>(Word(at + kFXObjectTypeGroupIndex));
      type->flags = Word(at + kFXObjectTypeFlags);
      // The serializer's data blocks and draw set are not image data: their words are
      // read as links and checked, and the draw set is recomputed.
      tl_uint32 ignored = 0;
      for (tl_uint32 field : {kFXObjectTypeBlockA, kFXObjectTypeBlockB, kFXObjectTypeBlockC, kFXObjectTypeDrawSet}) {
        if (!ReadLink(at + field, &ignored)) return false;
      }
      // Both sets are embedded at fixed places in the object. They are listed like linked ones, so
      // Load checks their nesting too.
      return FillSet(at + kFXObjectTypeLocalValues, &type->localValues) &&
             FillSet(at + kFXObjectTypeParameters, &type->parameters) && FillStates(at, type);
    }
    case FXStoredLayout::kRandomSingle: {
      tl_uint32 lo[4], hi[4];
      for (tl_uint32 w = 0; w < info->valueWords; ++w) {
        lo[w] = Word(field(F::kMinimum) + 4 * w);
        hi[w] = Word(field(F::kMaximum) + 4 * w);
      }
      ops->setRandom(entry.object, lo, hi);
      return true;
    }
    case FXStoredLayout::kRandomSequence: {
      tl_uint32 target = 0, inner = kNoIndex;
      if (!ReadLink(field(F::kInner), &target)) return false;
      if (target == 0) return Refuse("a random factor without its sequence", at);
      // Slot 0 is the only one used here. Own also refuses a sequence that another object already
      // owns.
      if (!Own(static_cast<tl_uint32>(&entry - image_->entries_), 0, target, &inner)) return false;
      const FXEffectImage::Entry& innerEntry = image_->entries_[inner];
      const FXParamClassInfo* innerInfo = FXGetParamClassInfo(innerEntry.code);
      // Only a stored keyframe sequence (or a reference to one) takes a random factor: the
      // random and runtime forms compile to curves a factor cannot raise.
      if (innerInfo->dataType != info->dataType ||
          (innerInfo->layout != FXStoredLayout::kSequence && innerInfo->layout != FXStoredLayout::kRef)) {
        return Refuse("a random factor over something other than a keyframe sequence of its kind", at);
      }
      tl_uint32 range[4];
      for (tl_uint32 w = 0; w < info->valueWords; ++w) range[w] = Word(field(F::kRange) + 4 * w);
      ops->setRandomSequence(entry.object, FXGetParamClassOps(innerEntry.code)->asParam(innerEntry.object), range);
      return true;
    }
    case FXStoredLayout::kRuntime: {
      tl_uint32 times = 0, values = 0, target = 0;
      const tl_int32 count = static_cast<tl_int32>(Word(field(F::kCount)));
      if (!ReadLink(field(F::kTimes), &times) || !ReadLink(field(F::kValues), &values) ||
          !ReadLink(field(F::kMultiplier), &target)) {
        return false;
      }
      if (count < 0) return Refuse("negative key count", at);
      void* timeData = Data(times, static_cast<tl_uint32>(count), 1, 4);
      // One value per key here, while kSequence multiplies the count by valuesPerKey.
      void* valueData =
          count > 0 && timeData ? Data(values, static_cast<tl_uint32>(count), info->valueWords, 4u * info->valueWords)
                                : nullptr;
      if (count > 0 && !valueData) return false;
      ops->setSequence(entry.object, static_cast<tl_float32*>(timeData), valueData, count);
      FXParam* child = nullptr;
      // The multiplier is optional: without one the child stays null and nothing is owned.
      if (target != 0) {
        tl_uint32 index = kNoIndex;
        if (!Own(static_cast<tl_uint32>(&entry - image_->entries_), 0, target, &index)) return false;
        const FXEffectImage::Entry& childEntry = image_->entries_[index];
        const FXParamClassInfo* childInfo = FXGetParamClassInfo(childEntry.code);
        child = FXGetParamClassOps(childEntry.code)->asParam(childEntry.object);
        if (!child || childInfo->dataType != info->dataType) {
          return Refuse("a runtime sequence's child of another kind", at);
        }
      }
      ops->setRuntime(entry.object, static_cast<tl_int32>(Word(field(F::kRuntimeKey))), child);
      return true;
    }
    case FXStoredLayout::kNodeConstant: {
      const tl_uint32 word = Word(field(F::kValue));
      ops->setWords(entry.object, &word);
      return true;
    }
    case FXStoredLayout::kNodeLeaf:
      return true;
    case FXStoredLayout::kNodeLevel:
    case FXStoredLayout::kNodeLevelRange:
    case FXStoredLayout::kNodeEndSystemEffect: {
      const F fields[3] = {info->layout == FXStoredLayout::kNodeLevel       ? F::kLevel
                           : info->layout == FXStoredLayout::kNodeLevelRange ? F::kLow
                                                                              : F::kEndScope,
                           info->layout == FXStoredLayout::kNodeLevelRange ? F::kHigh : F::kEndIndex, F::kFlagIndex};
      // Limits the loop to the fields the layout has. The names left over in the array, such as
      // kEndIndex for a single level, are not looked up.
      const tl_uint32 count = info->layout == FXStoredLayout::kNodeLevel        ? 1
                              : info->layout == FXStoredLayout::kNodeLevelRange ? 2
                                                                                : 3;
      tl_uint32 words[3] = {0, 0, 0};
      for (tl_uint32 k = 0; k < count; ++k) words[k] = Word(field(fields[k]));
      ops->setNodeWords(entry.object, words);
      return true;
    }
    case FXStoredLayout::kNodeRef:
      ops->setRef(entry.object, Half(field(F::kKind)), Half(field(F::kIndex)), 0);
      return true;
    case FXStoredLayout::kNodeBinary:
    case FXStoredLayout::kNodeUnary: {
      const tl_uint32 operands = info->layout == FXStoredLayout::kNodeBinary ? 2 : 1;
      FXEvaluatableNode* nodes[2] = {nullptr, nullptr};
      for (tl_uint32 k = 0; k < operands; ++k) {
        tl_uint32 target = 0, index = kNoIndex;
        const F slot = operands == 1 ? F::kOperand : (k == 0 ? F::kLeft : F::kRight);
        if (!ReadLink(field(slot), &target)) return false;
        if (target == 0) return Refuse("an operator without its operand", at);
        // Left or only operand in slot 0, right in slot 1. An operator that names one node for
        // both sides is refused here, as the node would have two owners.
        if (!Own(static_cast<tl_uint32>(&entry - image_->entries_), k, target, &index)) return false;
        const FXEffectImage::Entry& operand = image_->entries_[index];
        const FXParamClassInfo* operandInfo = FXGetParamClassInfo(operand.code);
        // The kNone test stops an object that is not an expression node from matching an operator
        // whose operand type is also kNone.
        if (operandInfo->nodeResult == FXNodeType::kNone || operandInfo->nodeResult != info->nodeOperand) {
          return Refuse("an operand that is not an expression node of the operator's type", at);
        }
        nodes[k] = FXGetParamClassOps(operand.code)->asNode(operand.object);
      }
      ops->setOperands(entry.object, nodes[0], nodes[1]);
      return true;
    }
    case FXStoredLayout::kNone:
      break;
  }
  // ReadTable has already refused kNone, so this is a second guard for a layout that no case
  // handles.
  return Refuse("a class the library cannot load", at);
}

// Unlike FindObject this returns the index, which the side tables need, and it searches all
// typeCount_ entries, constructed or not.
tl_uint32 FXImageLoader::IndexAt(tl_uint32 target) const {
  const FXEffectImage::Entry* end = image_->entries_ + typeCount_;
  const FXEffectImage::Entry* it =
      std::lower_bound(static_cast<const FXEffectImage::Entry*>(image_->entries_), end, target,
                       [](const FXEffectImage::Entry& e, tl_uint32 offset) { return e.offset < offset; });
  return it != end && it->offset == target ? static_cast<tl_uint32>(it - image_->entries_) : kNoIndex;
}

// Records the link in both directions: owners_ finds the roots and owned_ leads down from them. An
// object that owns itself is accepted at this point and found later as a cycle.
bool FXImageLoader::Own(tl_uint32 from, tl_uint32 slot, tl_uint32 target, tl_uint32* index) {
  const tl_uint32 i = IndexAt(target);
  if (i == kNoIndex) return Refuse("a link to something that is not a stored object", target);
  if (owners_[i] != kNoIndex) return Refuse("an object owned twice", target);
  owners_[i] = from;
  owned_[2 * from + slot] = i;
  *index = i;
  return true;
}

// Walks down from each object without an owner, using an explicit stack instead of recursion. One
// slot per object is enough, because an object has at most one owner and so is pushed at most
// once.
bool FXImageLoader::CheckOwnedTrees() {
  // Every object is owned at most once (Own), so what no root reaches lies on a cycle.
  tl_uint32* depth = typeCount_ ? static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * typeCount_, nullptr))
                                : nullptr;
  tl_uint32* stack = typeCount_ ? static_cast<tl_uint32*>(image_->AllocateBlock(sizeof(tl_uint32) * typeCount_, nullptr))
                                : nullptr;
  if (typeCount_ && (!depth || !stack)) return Refuse("no memory for the tree check", 0);
  tl_uint32 reached = 0;
  for (tl_uint32 root = 0; root < typeCount_; ++root) {
    if (owners_[root] != kNoIndex) continue;
    tl_uint32 top = 0;
    stack[top++] = root;
    depth[root] = 0;
    while (top > 0) {
      const tl_uint32 at = stack[--top];
      ++reached;
      // A root has depth 0, so a chain down to depth 64 passes and depth 65 is refused.
      if (depth[at] > static_cast<tl_uint32>(kMostOwnedDepth)) {
        return Refuse("an expression or sequence tree nested too deeply", image_->entries_[at].offset);
      }
      for (tl_uint32 k = 0; k < 2; ++k) {
        const tl_uint32 child = owned_[2 * at + k];
        if (child == kNoIndex) continue;
        depth[child] = depth[at] + 1;
        stack[top++] = child;
      }
    }
  }
  // If A owns B, B owns A and C stands alone, only C is a root: one object is reached out of three
  // and the load fails.
  if (reached != typeCount_) return Refuse("a cycle of owned objects", 0);
  return true;
}

// Goes depth first from a set to the two sets of each member. State 1 marks the path being walked:
// if a member of set 0 has set 0 as its overrides, the walk meets state 1 again and stops. The
// depth limit also bounds the recursion.
bool FXImageLoader::CheckSetNesting(SetRecord& record, tl_int32 depth) {
  if (record.depthState == 2) return true;
  if (record.depthState == 1) return Refuse("a cycle of parameter sets", record.offset);
  if (depth > kMostImageSetDepth) return Refuse("parameter sets nested too deeply", record.offset);
  record.depthState = 1;
  for (tl_int32 i = 0; record.members && i < record.set->count; ++i) {
    const tl_uint32 member = record.members[i];
    if (member == kNoIndex) continue;
    for (tl_uint32 k = 0; k < 2; ++k) {
      const tl_uint32 child = childSets_[2 * member + k];
      if (child != kNoIndex && !CheckSetNesting(sets_[child], depth + 1)) return false;
    }
  }
  record.depthState = 2;
  return true;
}

// The order matters: objects must exist before they are filled, and all of them must be filled
// before the set and ownership links are complete enough to check. A failed pass skips the rest.
FXEffectImage* FXImageLoader::Load(TLKR::TLAllocator* allocator) {
  bool ok = CheckHeader() && ReadTable(allocator) && MakeObjects();
  for (tl_uint32 i = 0; ok && i < typeCount_; ++i) ok = FillObject(image_->entries_[i]);
  for (tl_uint32 i = 0; ok && i < setCount_; ++i) ok = CheckSetNesting(sets_[i], 0);
  ok = ok && CheckOwnedTrees();
  if (!ok) {
    // Frees everything taken so far. When the load failed before the image was made, image_ is
    // null and the call does nothing.
    FXReleaseEffectImage(image_);
    return nullptr;
  }
  // A separate pass, because the calls below read values through links and need every object
  // filled and checked.
  for (tl_uint32 i = 0; i < typeCount_; ++i) {
    const FXEffectImage::Entry& entry = image_->entries_[i];
    const FXParamClassOps* ops = FXGetParamClassOps(entry.code);
    // An effect parameter's own list gets the prepared data of the effect it names, as a
    // loaded definition's does (the game's looping effects read it).
    if (FXParam* param = ops->asParam ? ops->asParam(entry.object) : nullptr) {
      // Only reference kind 0 goes on; both getters below receive null as their argument.
      if (param->GetDataType() == kFXDataEffect && param->GetReferenceKind() == 0) {
        auto* named = static_cast<FXEffectParam*>(param);
        if (FXParamSet* overrides = named->GetOverrides(nullptr)) {
          overrides->CreateHandler(kFXDataEffect, named->GetValue(nullptr), image_->GetAllocator());
        }
      }
      continue;
    }
    FXCreatableEffect* effect = ops->asEffect(entry.object);
    if (!effect) continue;
    if (FXObjectType* type = effect->GetObjectType(nullptr)) {
      // The prepared data of the state actions, from the provider (none without one), once
      // every object holds its values.
      const FXEffectStateArray& states = type->stateArray;
      for (tl_int32 s = 0; states.table && s < states.count; ++s) {
        FXEffectState* state = states.At(s);
        for (tl_int32 a = 0; a < state->actionCount; ++a) {
          FXEffectAction& action = state->actions[a];
          // The prepared data is made before the appearance block is built from the same parameter
          // list.
          action.params.CreateHandler(kFXDataAction, action.id, image_->GetAllocator());
          // A particle appearance's action carries the block its list builds; a list
          // the appearance cannot take fails the image.
          if (FXParticleAppearanceBuildsBlocks(action.id)) {
            // Comes straight from the allocator and not from AllocateBlock, so it is not in the
            // image's block list. BindPrimitive passes it to the parameter list.
            FXClusterPart* block = FXCreateParticleAppearanceParamBlock(action.id, &action.params, image_->GetAllocator());
            if (!block) {
              TLTrace("FXLoadEffectImage: state %d action %d: its parameter list makes no block", static_cast<int>(s),
                      static_cast<int>(action.id));
              FXReleaseEffectImage(image_);
              return nullptr;
            }
            action.params.BindPrimitive(block);
          }
        }
      }
      // A cluster node among the definition's parameters gets its emitter, movement and
      // appearance blocks; a list one of them refuses fails the image.
      if (!type->parameters.CreateClusterParts(image_->GetAllocator(), true)) {
        TLTrace("FXLoadEffectImage: the definition's cluster parameters make no blocks");
        FXReleaseEffectImage(image_);
        return nullptr;
      }
      // Called once the type's sets, states and blocks are in place.
      type->ComputeFlags();
    }
    // Entries come in offset order and none lies before body_, so an effect at body_ is met first
    // and is chosen. If the object there is not an effect, the first effect with code 133 is
    // taken. With neither, definition_ is not set here and the image is still returned.
    if (!image_->definition_ && (entry.offset == body_ || entry.code == 133)) image_->definition_ = effect;
    if (entry.offset == body_) image_->definition_ = effect;
  }
  return image_;
}

// A null argument gives null without a trace, while a refused image leaves one. No object receives
// a pointer into fileData, as values are copied, so the loader does not need the buffer after the
// call.
FXEffectImage* FXLoadEffectImage(const void* fileData, tl_uint32 fileSize, const void* second,
                                 TLKR::TLAllocator* allocator) {
  if (!fileData || !second || !allocator) return nullptr;
  FXImageLoader loader(static_cast<const tl_uint8*>(fileData), fileSize);
  return loader.Load(allocator);
}

// The image was built by placement new in allocator memory, so it is destroyed by hand and then
// freed. The allocator is fetched first because the image cannot be asked for it after its
// destructor has run.
void FXReleaseEffectImage(FXEffectImage* image) {
  if (!image) return;
  TLKR::TLAllocator* allocator = image->GetAllocator();
  image->~FXEffectImage();
  allocator->Free(image);
}

}  // namespace QFX
