#include "Platform/Physics/hkPackfileReader.h"

#include <cstring>
#include <cstdint>
#include <new>

namespace {

// Reads fields in order; every read is checked against the bytes left.
class Fields {
 public:
  Fields(const unsigned char* p, std::size_t size) : p_(p), size_(size) {}
  bool U32(hkUint32& v) {
    if (!Have(4)) return false;
    v = static_cast<hkUint32>(p_[at_]) | (static_cast<hkUint32>(p_[at_ + 1]) << 8) |
        (static_cast<hkUint32>(p_[at_ + 2]) << 16) | (static_cast<hkUint32>(p_[at_ + 3]) << 24);
    at_ += 4;
    return true;
  }
  bool I16(hkInt16& v) {
    if (!Have(2)) return false;
    v = static_cast<hkInt16>(static_cast<hkUint16>(p_[at_] | (p_[at_ + 1] << 8)));
    at_ += 2;
    return true;
  }
  bool U8(hkUint8& v) {
    if (!Have(1)) return false;
    v = p_[at_++];
    return true;
  }
  bool F32(hkReal& v) {
    hkUint32 w;
    if (!U32(w)) return false;
    std::memcpy(&v, &w, 4);
    return true;
  }
  bool Qs(hkQsTransform* t) {
    hkReal f[10];
    for (hkReal& x : f)
      if (!F32(x)) return false;
    if (t) {
      t->m_translation.set(f[0], f[1], f[2], 0);
      t->m_rotation.m_vec.set(f[3], f[4], f[5], f[6]);
      t->m_scale.set(f[7], f[8], f[9], 0);
    }
    return true;
  }
  bool Bytes(char* out, hkUint32 n) {
    if (!Have(n)) return false;
    if (out) std::memcpy(out, p_ + at_, n);
    at_ += n;
    return true;
  }
  // Whether `count` records of at least `each` bytes can still follow.
  bool Room(std::uint64_t count, std::uint64_t each) const { return count * each <= size_ - at_; }
  bool Have(std::size_t n) const { return n <= size_ - at_; }

 private:
  const unsigned char* p_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A bump allocator over the buffer; without a buffer it only counts.
class Bump {
 public:
  Bump(unsigned char* base, std::size_t size) : base_(base), size_(size) {}
  void* Take(std::size_t bytes) {
    used_ = (used_ + 15) & ~static_cast<std::size_t>(15);
    const std::size_t at = used_;
    used_ += bytes;
    if (!base_) return nullptr;
    if (used_ > size_) {
      over_ = true;
      return nullptr;
    }
    return base_ + at;
  }
  template <class T>
  T* Array(std::size_t n) {
    void* p = Take(sizeof(T) * (n ? n : 1));
    return p ? new (p) T[n ? n : 1]() : nullptr;
  }
  bool Counting() const { return base_ == nullptr; }
  bool Over() const { return over_; }
  std::size_t Used() const { return used_; }

 private:
  unsigned char* base_;
  std::size_t size_;
  std::size_t used_ = 0;
  bool over_ = false;
};

class Parser {
 public:
  Parser(const void* bytes, int size, Bump& bump) : f_(static_cast<const unsigned char*>(bytes), size > 0 ? static_cast<std::size_t>(size) : 0), b_(bump), size_(size) {}

  hkaAnimationContainer* Run() {
    hkaAnimationContainer* c = b_.Array<hkaAnimationContainer>(1);
    char magic[4];
    hkUint32 version, fileSize, skeletons, animations, bindings, reserved;
    if (!f_.Bytes(magic, 4) || std::memcmp(magic, "GWHK", 4) != 0) return Fail("not a packfile");
    if (!f_.U32(version) || version != hkPackfileReader::kVersion) return Fail("unknown packfile version");
    if (!f_.U32(fileSize) || fileSize > static_cast<hkUint32>(size_)) return Fail("file size beyond the bytes");
    if (!f_.U32(skeletons) || !f_.U32(animations) || !f_.U32(bindings) || !f_.U32(reserved) || !f_.U32(reserved))
      return Fail("truncated header");
    // A skeleton takes at least 12 bytes, an animation 28, a binding 16.
    if (!f_.Room(skeletons, 12) || !f_.Room(animations, 28) || !f_.Room(bindings, 16))
      return Fail("counts beyond the file");
    hkaSkeleton* sk = b_.Array<hkaSkeleton>(skeletons);
    hkaAnimation* an = b_.Array<hkaAnimation>(animations);
    hkaAnimationBinding* bi = b_.Array<hkaAnimationBinding>(bindings);
    for (hkUint32 i = 0; i < skeletons; ++i)
      if (!Skeleton(sk ? &sk[i] : nullptr)) return nullptr;
    for (hkUint32 i = 0; i < animations; ++i)
      if (!Animation(an ? &an[i] : nullptr)) return nullptr;
    for (hkUint32 i = 0; i < bindings; ++i)
      if (!Binding(bi ? &bi[i] : nullptr, an, animations)) return nullptr;
    if (b_.Over()) return Fail("buffer too small");
    if (!c) return nullptr;
    c->m_numSkeletons = static_cast<int>(skeletons);
    c->m_skeletons = sk;
    c->m_numAnimations = static_cast<int>(animations);
    c->m_animations = an;
    c->m_numBindings = static_cast<int>(bindings);
    c->m_bindings = bi;
    return c;
  }

  const char* why = nullptr;
  bool failed = false;

 private:
  std::nullptr_t Fail(const char* text) {
    if (!why) why = text;
    failed = true;
    return nullptr;
  }
  bool String(const char*& out) {
    hkUint32 n;
    if (!f_.U32(n) || !f_.Have(n)) return Fail("truncated string"), false;
    char* s = b_.Array<char>(n + 1);
    if (!f_.Bytes(s, n)) return Fail("truncated string"), false;
    if (s) s[n] = '\0';
    out = s;
    return true;
  }
  bool Skeleton(hkaSkeleton* s) {
    const char* name = nullptr;
    hkUint32 bones;
    if (!String(name) || !f_.U32(bones)) return Fail("truncated skeleton"), false;
    if (bones > 0x7FFF || !f_.Room(bones, 8 + 40)) return Fail("bone count beyond the file"), false;
    hkaBone* bone = b_.Array<hkaBone>(bones);
    hkInt16* parents = b_.Array<hkInt16>(bones);
    hkQsTransform* ref = b_.Array<hkQsTransform>(bones);
    for (hkUint32 i = 0; i < bones; ++i) {
      const char* boneName = nullptr;
      hkInt16 parent;
      hkUint8 lock, pad;
      if (!String(boneName) || !f_.I16(parent) || !f_.U8(lock) || !f_.U8(pad)) return Fail("truncated bone"), false;
      if (parent < -1 || parent >= static_cast<hkInt32>(i)) return Fail("bone parent out of order"), false;
      if (bone) bone[i].m_name = boneName, bone[i].m_lockTranslation = lock != 0;
      if (parents) parents[i] = parent;
    }
    for (hkUint32 i = 0; i < bones; ++i)
      if (!f_.Qs(ref ? &ref[i] : nullptr)) return Fail("truncated reference pose"), false;
    hkUint32 slots;
    if (!f_.U32(slots) || !f_.Room(slots, 8)) return Fail("float slots beyond the file"), false;
    const char** slotNames = b_.Array<const char*>(slots);
    hkReal* refFloats = b_.Array<hkReal>(slots);
    for (hkUint32 i = 0; i < slots; ++i) {
      const char* slotName = nullptr;
      hkReal v;
      if (!String(slotName) || !f_.F32(v)) return Fail("truncated float slot"), false;
      if (slotNames) slotNames[i] = slotName;
      if (refFloats) refFloats[i] = v;
    }
    if (s) {
      s->m_name = name;
      s->m_numBones = static_cast<int>(bones);
      s->m_parentIndices = parents;
      s->m_bones = bone;
      s->m_referencePose = ref;
      s->m_numFloatSlots = static_cast<int>(slots);
      s->m_floatSlots = slotNames;
      s->m_referenceFloats = refFloats;
    }
    return true;
  }
  bool Animation(hkaAnimation* a) {
    hkUint32 type, tracks, floats, frames, blocks, rootFrames;
    hkReal duration;
    if (!f_.U32(type) || !f_.F32(duration) || !f_.U32(tracks) || !f_.U32(floats) || !f_.U32(frames) || !f_.U32(blocks))
      return Fail("truncated animation"), false;
    if (type < 1 || type > 3) return Fail("unknown animation kind"), false;
    if (!(duration >= 0) || duration > 1e6f) return Fail("bad animation duration"), false;
    if (tracks > 0x7FFF || floats > 0x7FFF || blocks > 0xFFFF) return Fail("track counts out of range"), false;
    if ((tracks || floats) && frames == 0) return Fail("tracks without frames"), false;
    if (!f_.Room(std::uint64_t{frames} * tracks, 40) || !f_.Room(std::uint64_t{frames} * floats, 4) ||
        !f_.Room(std::uint64_t{frames} * tracks * 40 + std::uint64_t{frames} * floats * 4, 1))
      return Fail("frames beyond the file"), false;
    const std::size_t keys = static_cast<std::size_t>(frames) * tracks, fkeys = static_cast<std::size_t>(frames) * floats;
    hkQsTransform* t = b_.Array<hkQsTransform>(keys);
    hkReal* fl = b_.Array<hkReal>(fkeys);
    for (std::size_t i = 0; i < keys; ++i)
      if (!f_.Qs(t ? &t[i] : nullptr)) return Fail("truncated keys"), false;
    for (std::size_t i = 0; i < fkeys; ++i) {
      hkReal v;
      if (!f_.F32(v)) return Fail("truncated float keys"), false;
      if (fl) fl[i] = v;
    }
    if (!f_.U32(rootFrames) || !f_.Room(rootFrames, 40)) return Fail("root motion beyond the file"), false;
    hkQsTransform* root = b_.Array<hkQsTransform>(rootFrames);
    for (hkUint32 i = 0; i < rootFrames; ++i)
      if (!f_.Qs(root ? &root[i] : nullptr)) return Fail("truncated root motion"), false;
    if (a) {
      a->m_type = static_cast<int>(type);
      a->m_duration = duration;
      a->m_numberOfTransformTracks = static_cast<int>(tracks);
      a->m_numberOfFloatTracks = static_cast<int>(floats);
      a->m_numFrames = static_cast<int>(frames);
      a->m_numBlocks = blocks ? static_cast<int>(blocks) : 1;
      a->m_transforms = tracks ? t : nullptr;
      a->m_floats = floats ? fl : nullptr;
      a->m_numRootFrames = static_cast<int>(rootFrames);
      a->m_rootMotion = rootFrames ? root : nullptr;
    }
    return true;
  }
  bool Binding(hkaAnimationBinding* b, const hkaAnimation* animations, hkUint32 count) {
    const char* name = nullptr;
    hkUint32 index, tracks, floats;
    if (!String(name) || !f_.U32(index)) return Fail("truncated binding"), false;
    if (index >= count) return Fail("binding names no animation"), false;
    if (!f_.U32(tracks) || tracks > 0x7FFF || !f_.Room(tracks, 2)) return Fail("binding tracks beyond the file"), false;
    hkInt16* map = b_.Array<hkInt16>(tracks);
    for (hkUint32 i = 0; i < tracks; ++i) {
      hkInt16 v;
      if (!f_.I16(v)) return Fail("truncated binding"), false;
      if (map) map[i] = v;
    }
    if (!f_.U32(floats) || floats > 0x7FFF || !f_.Room(floats, 2)) return Fail("binding float tracks beyond the file"), false;
    hkInt16* fmap = b_.Array<hkInt16>(floats);
    for (hkUint32 i = 0; i < floats; ++i) {
      hkInt16 v;
      if (!f_.I16(v)) return Fail("truncated binding"), false;
      if (fmap) fmap[i] = v;
    }
    if (b) {
      b->m_originalSkeletonName = name;
      b->m_animation = animations ? &animations[index] : nullptr;
      b->m_numTrackToBone = static_cast<int>(tracks);
      b->m_transformTrackToBoneIndices = map;
      b->m_numFloatTrackToSlot = static_cast<int>(floats);
      b->m_floatTrackToFloatSlotIndices = fmap;
    }
    return true;
  }

  Fields f_;
  Bump& b_;
  int size_;
};

}  // namespace

int hkPackfileReader::getRequiredBufferSize(const void* bytes, int size, const char** why) {
  if (!bytes || size < kHeaderSize) {
    if (why) *why = "no packfile";
    return -1;
  }
  Bump count(nullptr, 0);
  Parser parser(bytes, size, count);
  parser.Run();
  if (why) *why = parser.why;
  if (parser.failed || count.Used() > 0x7FFFFFF0u) return -1;
  return static_cast<int>((count.Used() + 15) & ~static_cast<std::size_t>(15));
}

hkaAnimationContainer* hkPackfileReader::loadInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                                     const char** why) {
  if (!bytes || size < kHeaderSize || !buffer || bufferSize <= 0 || (reinterpret_cast<hkUlong>(buffer) & 15) != 0) {
    if (why) *why = "no packfile or no buffer";
    return nullptr;
  }
  Bump bump(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(bufferSize));
  Parser parser(bytes, size, bump);
  hkaAnimationContainer* c = parser.Run();
  if (why) *why = parser.why;
  return parser.failed ? nullptr : c;
}
