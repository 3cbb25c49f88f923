/*
 * Proves the structure of a time-act image once and then reads it in place by offset. Attach runs
 * Checker from the header down, keeps its map of structural bytes, stamps the records and only
 * then takes the pointer. The readers rely on that proof: they test for zero offsets and for
 * indices beyond a count, but not whether an offset lies inside the image. A new read therefore
 * needs a matching check in Checker. A TaeAnimation is just an image pointer and an offset, so the
 * TaeImage must outlive it and stay at its address.
 */
#include "Source/Anim/TaeFile.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace NS_ZARN {

namespace {

// Built byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p.
tl_uint32 Read32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}

// The structure walk of validation: every read of the readers is proved in range here.
class Checker {
 public:
  // With marks (size bytes, zeroed), every byte the walk reads as an offset, a count or
  // the layout flag gets 1: the bytes a later write must leave alone.
  Checker(const tl_uint8* bytes, tl_uint32 size, tl_uint8* marks = nullptr) : b_(bytes), size_(size), marks_(marks) {}

  bool Run() {
    // Must come first: the header reads below reach up to byte 34 without a range check of their
    // own.
    if (size_ < TaeImage::kHeaderSize) return Fail("image shorter than its header");
    if (W(12) > size_) return Fail("header size beyond the image");
    // The strides must be set before any set is walked, and must agree with EntryStride and its
    // siblings in TaeImage, or the readers would step differently from what was proved.
    const bool compact = B(34) != 0;
    entry_ = compact ? 8 : 16;
    range_ = compact ? 12 : 16;
    event_ = compact ? 12 : 16;
    group_ = compact ? 12 : 32;
    if (!Point(W(16))) return Fail("header block outside the image");
    const tl_uint32 sets = W(20), setArray = W(24);
    // The product is taken in 64 bits: 0x08000000 sets of 32 bytes would wrap to 0 in 32 bits and
    // pass.
    if (setArray && !In(setArray, tl_uint64{sets} * 32)) return Fail("set array outside the image");
    for (tl_uint32 s = 0; setArray && s < sets; ++s) {
      if (!Set(setArray + s * 32)) return false;
    }
    const tl_uint32 aux = W(28);
    if (aux) {
      if (!In(aux, 8)) return Fail("auxiliary table outside the image");
      const tl_uint32 count = W(aux), array = W(aux + 4);
      if (array) {
        if (!In(array, tl_uint64{count} * 16)) return Fail("auxiliary entries outside the image");
        for (tl_uint32 i = 0; i < count; ++i) {
          // Only the start of a name is checked here; GetNameAt looks for its terminator at each
          // read.
          if (!Point(W(array + i * 16 + 8))) return Fail("auxiliary entry outside the image");
        }
      }
    }
    return true;
  }

  const char* why = nullptr;

 private:
  // Does no range check itself, so the caller must have proved the four bytes with In. Use it for
  // offsets, counts and kinds only, since marked bytes can no longer be changed by PutU32.
  tl_uint32 W(tl_uint32 at) {
    if (marks_) std::memset(marks_ + at, 1, 4);
    return Read32(b_ + at);
  }
  tl_uint32 B(tl_uint32 at) {
    if (marks_) marks_[at] = 1;
    return b_[at];
  }
  bool Fail(const char* text) {
    why = text;
    return false;
  }
  // Subtracting after at <= size_ cannot wrap, as at + length could. With size 100, a word at 96
  // fits and one at 97 does not.
  bool In(tl_uint32 at, tl_uint64 length) const { return at <= size_ && length <= size_ - at; }
  // An offset that is converted but not read further.
  bool Point(tl_uint32 at) const { return at <= size_; }
  bool Pair(tl_uint32 at) { return !at || (In(at, 8) && Point(W(at + 4))); }

  bool Set(tl_uint32 set) {
    const tl_uint32 count = W(set + 4), entries = W(set + 8);
    if (entries) {
      if (!In(entries, tl_uint64{count} * entry_)) return Fail("animation entries outside the image");
      for (tl_uint32 i = 0; i < count; ++i) {
        // The id in the entry's first word is not read, so it stays unmarked and PutU32 may change
        // it.
        const tl_uint32 record = W(entries + i * entry_ + 4);
        if (record && !Animation(record)) return false;
      }
    }
    const tl_uint32 index = W(set + 12);
    if (index) {
      if (!In(index, 8)) return Fail("id-range index outside the image");
      const tl_uint32 ranges = W(index), array = W(index + 4);
      if (array) {
        if (!In(array, tl_uint64{ranges} * range_)) return Fail("id ranges outside the image");
        for (tl_uint32 r = 0; r < ranges; ++r) {
          // The first and last id of a range are neither read nor checked against the entry count;
          // FindAnimation has to bound its result itself.
          if (!Point(W(array + r * range_ + 8))) return Fail("id range entry outside the image");
        }
      }
    }
    if (!Pair(W(set + 16))) return Fail("set information outside the image");
    return true;
  }

  // Each structure a walk visits takes some bytes of its own, so a sound image needs
  // fewer visits than it has bytes; records shared by many references would make the
  // walks grow with the square of the size.
  bool Visit() {
    if (++visits_ <= size_ + 64) return true;
    return Fail("structures repeat beyond the image's size");
  }

  // The caller has proved the entry's own bytes. The time values and the body's type are range
  // checked but not read, so they stay open to PutU32, while the offsets leading to them are
  // marked.
  bool Event(tl_uint32 event) {
    if (!Visit()) return false;
    for (tl_uint32 time : {W(event), W(event + 4)}) {
      if (time && !In(time, 4)) return Fail("event time outside the image");
    }
    const tl_uint32 body = W(event + 8);
    // The parameter offset may equal the image size; the cursor then gets a paramSize of 0.
    if (body && (!In(body, 8) || !Point(W(body + 4)))) return Fail("event body outside the image");
    return true;
  }

  bool Animation(tl_uint32 a) {
    if (!Visit()) return false;
    if (!In(a, 28)) return Fail("animation record outside the image");
    // The count is read as two single bytes on purpose: W(a) would also mark bytes 2 and 3, which
    // Attach stamps, and Attach would then refuse the image. The group count below follows the
    // same rule.
    const tl_uint32 events = W(a + 4), eventCount = B(a) | (B(a + 1) << 8);
    if (events) {
      if (!In(events, tl_uint64{eventCount} * event_)) return Fail("events outside the image");
      for (tl_uint32 e = 0; e < eventCount; ++e) {
        if (!Event(events + e * event_)) return false;
      }
    }
    const tl_uint32 groupCount = W(a + 8), groups = W(a + 12);
    if (groups) {
      if (!In(groups, tl_uint64{groupCount} * group_)) return Fail("event groups outside the image");
      for (tl_uint32 g = 0; g < groupCount; ++g) {
        const tl_uint32 group = groups + g * group_;
        if (!Visit()) return false;
        const tl_uint32 members = B(group) | (B(group + 1) << 8), list = W(group + 4);
        if (list) {
          if (!In(list, tl_uint64{members} * 4)) return Fail("group members outside the image");
          for (tl_uint32 m = 0; m < members; ++m) {
            const tl_uint32 member = W(list + m * 4);
            // A member offset of 0 is accepted as a missing member. Any other is checked as a
            // complete event, whether or not the animation's own event list holds it.
            if (member && (!In(member, event_) || !Event(member))) return Fail("group member outside the image");
          }
        }
        if (!Pair(W(group + 8))) return Fail("group information outside the image");
      }
    }
    if (!Point(W(a + 20))) return Fail("time table outside the image");
    const tl_uint32 info = W(a + 24);
    if (info) {
      if (!In(info, 8)) return Fail("animation information outside the image");
      // Reading the kind through W marks it. Changing 1 to 0 later would make GetSourceId read 12
      // bytes where only 8 were proved.
      const tl_int32 kind = static_cast<tl_int32>(W(info));
      const tl_uint32 data = W(info + 4);
      // These lengths cover the readers: GetSourceId takes the word at data + 8 for kind 0,
      // GetCopiedId the word at data + 4 for kind 1. For other kinds only the offset itself is
      // proved.
      const tl_uint32 need = kind == 0 ? 12 : kind == 1 ? 8 : 0;
      if (data && !In(data, need)) return Fail("animation information data outside the image");
    }
    return true;
  }

  const tl_uint8* b_;
  tl_uint32 size_;
  tl_uint8* marks_;
  tl_uint32 entry_ = 8, range_ = 12, event_ = 12, group_ = 12;
  tl_uint64 visits_ = 0;
};

}  // namespace

// ---- TaeImage ----

bool TaeImage::Validate(const tl_uint8* bytes, tl_uint32 size, const char** why) {
  if (!bytes) {
    if (why) *why = "no image";
    return false;
  }
  Checker checker(bytes, size);
  const bool ok = checker.Run();
  if (why) *why = checker.why;
  return ok;
}

// Works in the order prove, gather, compare, write. The members are assigned last, so a refusal
// leaves an earlier attachment as it was.
bool TaeImage::Attach(tl_uint8* bytes, tl_uint32 size, const char** why) {
  if (!bytes) return Validate(bytes, size, why);
  std::vector<tl_uint8> structure(size, 0);
  Checker checker(bytes, size, structure.data());
  if (why) *why = nullptr;
  if (!checker.Run()) {
    if (why) *why = checker.why;
    return false;
  }
  // The version and layout bytes of every record and group are gathered first and must
  // not lie on bytes the walk reads: a record laid over another structure's offsets
  // would otherwise change them after they were proved.
  const tl_uint8 version = bytes[32], layout = bytes[34];
  const tl_uint32 entryStride = layout ? 8 : 16, groupStride = layout ? 12 : 32;
  std::vector<tl_uint32> stamps;
  const tl_uint32 sets = Read32(bytes + 20), setArray = Read32(bytes + 24);
  // Covers every set, though the readers use only the first. The plain reads are in range because
  // Run has already succeeded on the same offsets.
  for (tl_uint32 s = 0; setArray && s < sets; ++s) {
    const tl_uint32 set = setArray + s * 32;
    const tl_uint32 count = Read32(bytes + set + 4), entries = Read32(bytes + set + 8);
    for (tl_uint32 i = 0; entries && i < count; ++i) {
      const tl_uint32 record = Read32(bytes + entries + i * entryStride + 4);
      if (!record) continue;
      stamps.push_back(record);
      const tl_uint32 groups = Read32(bytes + record + 12), groupCount = Read32(bytes + record + 8);
      for (tl_uint32 g = 0; groups && g < groupCount; ++g) stamps.push_back(groups + g * groupStride);
    }
  }
  // All stamps are compared before the first is written, so a refused image stays unchanged. A
  // record at 200 needs bytes 202 and 203 unmarked. A record listed twice is harmless, as it gets
  // the same values again.
  for (tl_uint32 at : stamps) {
    if (structure[at + 2] || structure[at + 3]) {
      if (why) *why = "animation records overlap the image's structure";
      return false;
    }
  }
  for (tl_uint32 at : stamps) {
    bytes[at + 2] = version;
    bytes[at + 3] = layout;
  }
  bytes_ = bytes;
  size_ = size;
  structure_ = std::move(structure);
  return true;
}

tl_uint32 TaeImage::U32(tl_uint32 at) const { return Read32(bytes_ + at); }
tl_uint16 TaeImage::U16(tl_uint32 at) const { return static_cast<tl_uint16>(bytes_[at] | (bytes_[at + 1] << 8)); }
tl_float32 TaeImage::F32(tl_uint32 at) const {
  const tl_uint32 word = U32(at);
  tl_float32 value;
  std::memcpy(&value, &word, 4);
  return value;
}
// All four bytes are tested before any is written, so one marked byte refuses the whole word. This
// keeps the proof made by Attach valid after a write.
bool TaeImage::PutU32(tl_uint32 at, tl_uint32 value) {
  if (!bytes_ || at > size_ || size_ - at < 4) return false;
  for (tl_uint32 i = 0; i < 4; ++i) {
    if (structure_[at + i]) return false;
  }
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<tl_uint8>(value >> (8 * i));
  return true;
}

tl_uint32 TaeImage::FirstSet() const {
  if (!bytes_ || U32(20) == 0) return 0;
  return U32(24);
}

// Answers 0 when the entries offset is 0, whatever count the set states, because the walk checks
// no entries in that case. GetAnimationEntry and FindAnimation take their bound from here.
tl_uint32 TaeImage::GetAnimationCount() const {
  const tl_uint32 set = FirstSet();
  return set && U32(set + 8) ? U32(set + 4) : 0;
}

tl_uint32 TaeImage::GetAnimationEntry(tl_uint32 index) const {
  const tl_uint32 set = FirstSet();
  if (!set || index >= GetAnimationCount()) return 0;
  return U32(set + 8) + index * EntryStride();
}

// The first range that holds the id decides; when its entry proves unusable, no later range is
// tried. The id stored in the entry found is not compared, so the entries of a range must follow
// its ids without gaps.
TaeAnimation TaeImage::FindAnimation(tl_int32 id) const {
  const tl_uint32 set = FirstSet();
  if (!set) return TaeAnimation();
  const tl_uint32 index = U32(set + 12);
  if (!index) return TaeAnimation();
  const tl_uint32 ranges = U32(index), array = U32(index + 4);
  const tl_uint32 entries = U32(set + 8), count = GetAnimationCount();
  for (tl_uint32 r = 0; array && r < ranges; ++r) {
    const tl_uint32 range = array + r * RangeStride();
    const tl_int32 first = I32(range), last = I32(range + 4);
    if (id < first || id > last) continue;
    const tl_uint32 entry = U32(range + 8);
    // The entry must lie a whole number of strides past the start of the entries, otherwise the
    // division below would round to a neighbour.
    if (!entry || !entries || entry < entries || (entry - entries) % EntryStride() != 0) return TaeAnimation();
    // With compact entries at 100, a range 603..610 whose entry is 116 starts at index 2, so id
    // 605 gives 2 + 2 = 4. The 64-bit difference cannot overflow even for a negative first id, and
    // it is compared with the count before it is narrowed.
    const tl_uint64 at = (entry - entries) / EntryStride() + static_cast<tl_uint64>(static_cast<tl_int64>(id) - first);
    if (at >= count) return TaeAnimation();
    return GetEntryAnimation(GetAnimationEntry(static_cast<tl_uint32>(at)));
  }
  return TaeAnimation();
}

tl_uint32 TaeImage::GetNameCount() const {
  if (!bytes_) return 0;
  const tl_uint32 aux = U32(28);
  return aux && U32(aux + 4) ? U32(aux) : 0;
}

tl_int32 TaeImage::GetNameId(tl_uint32 index) const {
  if (index >= GetNameCount()) return -1;
  return I32(U32(U32(28) + 4) + index * 16);
}

// The name is cleared first, so it is empty after a failure. A null name just tests whether the
// entry has a readable one.
bool TaeImage::GetNameAt(tl_uint32 index, std::string* name) const {
  if (name) name->clear();
  if (index >= GetNameCount()) return false;
  const tl_uint32 at = U32(U32(U32(28) + 4) + index * 16 + 8);
  if (!at) return false;
  // Validation proved at <= size; the terminator must come before the image ends.
  const tl_uint32 room = size_ - at;
  // One byte more than the limit leaves room for the terminator: 255 characters pass, 256 are
  // refused. An offset at the very end of the image gives a scan of 0 bytes and fails.
  const tl_uint32 scan = room < kMaxNameLength + 1 ? room : kMaxNameLength + 1;
  const void* end = std::memchr(bytes_ + at, 0, scan);
  if (!end) return false;
  if (name) name->assign(reinterpret_cast<const char*>(bytes_ + at), static_cast<const tl_uint8*>(end) - (bytes_ + at));
  return true;
}

bool TaeImage::GetAnimationName(tl_int32 id, std::string* name) const {
  if (name) name->clear();
  const tl_uint32 count = GetNameCount();
  for (tl_uint32 i = 0; i < count; ++i) {
    // Returns at the first match even when its name cannot be read; a later entry with the same id
    // is not tried.
    if (GetNameId(i) == id) return GetNameAt(i, name);
  }
  return false;
}

tl_int32 TaeImage::GetEventType(tl_uint32 event) const {
  const tl_uint32 body = GetEventBody(event);
  return body ? I32(body) : -1;
}

tl_uint32 TaeImage::GetEventParams(tl_uint32 event) const {
  const tl_uint32 body = GetEventBody(event);
  return body ? U32(body + 4) : 0;
}

// Needs a real group offset: 0 would be read as a group at the start of the header.
tl_uint32 TaeImage::GetGroupMember(tl_uint32 group, tl_uint32 index) const {
  const tl_uint32 list = U32(group + 4);
  if (!list || index >= GetGroupMemberCount(group)) return 0;
  return U32(list + index * 4);
}

tl_int32 TaeImage::GetGroupInfoType(tl_uint32 group) const {
  const tl_uint32 info = U32(group + 8);
  return info ? I32(info) : 0;
}

tl_uint32 TaeImage::GetGroupInfoData(tl_uint32 group) const {
  const tl_uint32 info = U32(group + 8);
  return info ? U32(info + 4) : 0;
}

// ---- TaeAnimation ----

tl_uint16 TaeAnimation::GetEventCount() const { return *this && image_->U32(at_ + 4) ? image_->U16(at_) : 0; }
// Reads the stamp written by Attach, so it equals the header's version.
tl_uint8 TaeAnimation::GetVersion() const { return *this ? image_->U8(at_ + 2) : 0; }
tl_uint8 TaeAnimation::GetLayout() const { return *this ? image_->U8(at_ + 3) : 0; }

tl_uint32 TaeAnimation::GetEvent(tl_uint32 index) const {
  if (index >= GetEventCount()) return 0;
  return image_->U32(at_ + 4) + index * image_->EventStride();
}

tl_uint32 TaeAnimation::GetGroupCount() const { return *this && image_->U32(at_ + 12) ? image_->U32(at_ + 8) : 0; }

tl_uint32 TaeAnimation::GetGroup(tl_uint32 index) const {
  if (index >= GetGroupCount()) return 0;
  return image_->U32(at_ + 12) + index * image_->GroupStride();
}

// Compares entry offsets, not contents, so an equal event stored elsewhere does not match. Offset
// 0 is turned away first because missing members are also 0 and would match it.
tl_uint32 TaeAnimation::FindEventGroup(tl_uint32 event) const {
  if (!event) return 0;
  const tl_uint32 groups = GetGroupCount();
  for (tl_uint32 g = 0; g < groups; ++g) {
    const tl_uint32 group = GetGroup(g);
    const tl_uint32 members = image_->GetGroupMemberCount(group);
    for (tl_uint32 m = 0; m < members; ++m) {
      if (image_->GetGroupMember(group, m) == event) return group;
    }
  }
  return 0;
}

tl_int32 TaeAnimation::GetInfoKind() const {
  if (!*this) return -1;
  const tl_uint32 info = image_->U32(at_ + 24);
  return info ? image_->I32(info) : -1;
}

tl_uint32 TaeAnimation::GetInfoData() const {
  if (!*this) return 0;
  const tl_uint32 info = image_->U32(at_ + 24);
  return info ? image_->U32(info + 4) : 0;
}

// Validation lets the data offset be 0, so it is tested before the read.
tl_int32 TaeAnimation::GetCopiedId() const {
  const tl_uint32 data = GetInfoData();
  return GetInfoKind() == 1 && data ? image_->I32(data + 4) : -1;
}

tl_int32 TaeAnimation::GetSourceId() const {
  const tl_uint32 data = GetInfoData();
  // The kind is tested before the bytes are touched, since data of another kind may be shorter
  // than the 12 bytes used here.
  if (GetInfoKind() != 0 || !data || image_->U8(data + 5) == 0) return -1;
  const tl_int32 id = image_->I32(data + 8);
  return id >= 0 ? id : -1;
}

// Like GetSourceId, reads the data byte only after kind 0 and a non-zero offset are established.
bool TaeAnimation::GetReferenceFlag() const {
  const tl_uint32 data = GetInfoData();
  return GetInfoKind() == 0 && data && image_->U8(data + 6) != 0;
}

}  // namespace NS_ZARN
