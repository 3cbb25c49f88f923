/*
 * Turns a flat little-endian byte stream into animation, ragdoll, scene and physics objects laid
 * out in one buffer that the caller supplies. The same Parser walks the stream in two ways: with a
 * Bump that has no memory it only adds up sizes, and with a real buffer it fills the structures
 * in. Both passes must make the same allocations in the same order, or the size reported first
 * would not fit the later load. Physics objects are reference counted and live in the kit's
 * memory, so the buffer starts with a Contents record that lists the ones to release. Callers ask
 * for the size, load, use the result while the buffer lives, and then unload.
 */
#include "Platform/Physics/hkPackfileReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Platform/Physics/hkpConvexShapes.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Platform/Physics/hkpPhysicsSystem.h"

namespace {

// Marks a buffer whose record still owns kit objects. Load clears it before parsing and Run sets
// it only once everything has succeeded, so unload can tell a live buffer from a failed or already
// unloaded one.
constexpr hkUint32 kContentsMagic = 0x43504B48;  // "HKPC"

// What the reader puts at the start of the buffer.
struct Contents {
  // Must be readable at the very start of the buffer, because unload gets nothing but the buffer
  // address. That holds because Run allocates this record before anything else.
  hkUint32 magic;
  int numObjects;
  // Points at a table in the same buffer with numObjects entries, in the order the references were
  // taken. Each entry stands for one reference that unload gives back.
  hkReferencedObject** objects;  // the kit objects the buffer owns
  hkRootLevelContainer root;
  hkaAnimationContainer* animation;
};

// Shared by every load in the process. Only the first g_meshClassCount entries count; what lies
// behind them is left over from earlier registrations.
hkPackfileMeshClass g_meshClasses[8];
int g_meshClassCount = 0;

// Returns a pointer into the table, so a later registration under the same name changes what it
// points at. Null means the name is not registered, which makes Mesh refuse the packfile in the
// counting pass as well as in the load.
const hkPackfileMeshClass* FindMeshClass(const char* name) {
  for (int i = 0; i < g_meshClassCount; ++i)
    if (std::strcmp(g_meshClasses[i].m_name, name) == 0) return &g_meshClasses[i];
  return nullptr;
}

// Reads fields in order; every read is checked against the bytes left.
class Fields {
 public:
  // Does not copy the bytes, so they must stay valid while the parser runs. Loaded data does not
  // point back into them, since strings and arrays are copied to the buffer.
  Fields(const unsigned char* p, std::size_t size) : p_(p), size_(size) {}
  // Puts the value together byte by byte, so neither the alignment of the input nor the byte order
  // of the machine matters. Bytes 01 02 00 00 give 0x0201, which is 513. A failed read leaves both
  // v and the position as they were.
  bool U32(hkUint32& v) {
    if (!Have(4)) return false;
    v = static_cast<hkUint32>(p_[at_]) | (static_cast<hkUint32>(p_[at_ + 1]) << 8) |
        (static_cast<hkUint32>(p_[at_ + 2]) << 16) | (static_cast<hkUint32>(p_[at_ + 3]) << 24);
    at_ += 4;
    return true;
  }
  bool I32(hkInt32& v) {
    hkUint32 w;
    if (!U32(w)) return false;
    v = static_cast<hkInt32>(w);
    return true;
  }
  // Goes through a 16-bit unsigned value so that the sign survives: FF FF becomes 0xFFFF and then
  // -1, the value used for "no parent", instead of 65535.
  bool I16(hkInt16& v) {
    if (!Have(2)) return false;
    v = static_cast<hkInt16>(static_cast<hkUint16>(p_[at_] | (p_[at_ + 1] << 8)));
    at_ += 2;
    return true;
  }
  bool U16(hkUint16& v) {
    hkInt16 s;
    if (!I16(s)) return false;
    v = static_cast<hkUint16>(s);
    return true;
  }
  bool U8(hkUint8& v) {
    if (!Have(1)) return false;
    v = p_[at_++];
    return true;
  }
  // Copies the bit pattern and accepts any value, including NaN and infinity. Callers that need a
  // finite number use Real.
  bool F32(hkReal& v) {
    hkUint32 w;
    if (!U32(w)) return false;
    std::memcpy(&v, &w, 4);
    return true;
  }
  // A finite value (physics data refuses NaN and infinity).
  bool Real(hkReal& v) { return F32(v) && std::isfinite(v); }
  // Takes 12 bytes from the stream, although the vector in memory has a fourth component, which is
  // set to 0. Size checks on vectors therefore count 12 each.
  bool Vec3(hkVector4& v) {
    hkReal x, y, z;
    if (!Real(x) || !Real(y) || !Real(z)) return false;
    v.set(x, y, z, 0);
    return true;
  }
  // Scales the rotation to unit length, which TransformOf depends on: (0, 0, 3, 4) has length 5
  // and becomes (0, 0, 0.6, 0.8).
  bool Quat(hkQuaternion& q) {
    hkReal x, y, z, w;
    if (!Real(x) || !Real(y) || !Real(z) || !Real(w)) return false;
    const hkReal len = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negated comparison so that a NaN length is refused too, along with a length too
    // small to divide by.
    if (!(len > 1e-6f)) return false;
    q.m_vec.set(x / len, y / len, z / len, w / len);
    return true;
  }
  // Reads 40 bytes: three floats of translation, four of rotation and three of scale. The values
  // are stored as they come, without scaling the rotation. With a null t the bytes are still
  // consumed, which keeps the counting pass in step with the stream.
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
  // Moves on by n even when out is null, so the counting pass can skip data it has no place for.
  bool Bytes(void* out, hkUint32 n) {
    if (!Have(n)) return false;
    if (out) std::memcpy(out, p_ + at_, n);
    at_ += n;
    return true;
  }
  // Whether `count` records of at least `each` bytes can still follow.
  bool Room(std::uint64_t count, std::uint64_t each) const { return count * each <= size_ - at_; }
  // The subtraction cannot wrap, because at_ only moves forward after a check like this one and so
  // never passes size_. Writing it as at_ + n <= size_ would bring back an overflow for large n.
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
  // Rounds the start of each block up to 16 bytes and keeps counting even when the block does not
  // fit. After a block of 40 bytes at offset 0 the next one starts at 48. Only offsets are aligned
  // here, so the base address must itself be a multiple of 16, which Load checks.
  void* Take(std::size_t bytes) {
    used_ = (used_ + 15) & ~static_cast<std::size_t>(15);
    const std::size_t at = used_;
    used_ += bytes;
    if (!base_) return nullptr;
    if (used_ > size_) {
      // Stays set for good, because used_ never shrinks. Run looks at it once at the end, so a
      // buffer that is too small is reported there and not at the block that overflowed.
      over_ = true;
      return nullptr;
    }
    return base_ + at;
  }
  // An empty array still takes room for one element. A null result therefore means "counting" or
  // "no room" and never "zero elements". Elements are value-initialised, and no destructor is run
  // for them later, so only types that can simply be abandoned belong here.
  template <class T>
  T* Array(std::size_t n) {
    void* p = Take(sizeof(T) * (n ? n : 1));
    return p ? new (p) T[n ? n : 1]() : nullptr;
  }
  // Tells the missing buffer of a size query apart from a real buffer that has run out.
  bool Counting() const { return base_ == nullptr; }
  bool Over() const { return over_; }
  std::size_t Used() const { return used_; }

 private:
  unsigned char* base_;
  std::size_t size_;
  std::size_t used_ = 0;
  bool over_ = false;
};

// Makes a kit object in the kit's memory (null when it has no room).
template <class T, class... A>
T* Make(A&&... args) {
  void* block = hkKitAllocate(sizeof(T));
  return block ? new (block) T(static_cast<A&&>(args)...) : nullptr;
}

// Gives up one reference and clears the pointer, so dropping twice or dropping null does nothing.
// The object lives on if a system, body or constraint still holds it.
template <class T>
void Drop(T*& object) {
  if (object) object->removeReference();
  object = nullptr;
}

// What later objects may refer to of a physics data: per system its body count.
struct DataShape {
  // Stays null when nothing is built. The body counts are filled in regardless, so a ragdoll's
  // indices can be checked in every pass.
  hkpPhysicsData* data = nullptr;
  std::vector<hkUint32> bodies;
};

// Reads one packfile from front to back. Pointers from the Bump are tested before being filled, so
// the same code serves for counting and loading. A new allocation must not be placed behind a test
// of build_, or the counted size would no longer match.
class Parser {
 public:
  // Building needs a real buffer as well as the caller's wish. A load without building still fills
  // the animation data but makes no kit objects, and it takes exactly as much buffer as one that
  // does.
  Parser(const void* bytes, int size, Bump& bump, bool build)
      : f_(static_cast<const unsigned char*>(bytes), size > 0 ? static_cast<std::size_t>(size) : 0),
        b_(bump),
        size_(size),
        build_(build && !bump.Counting()) {}
  // On success Run has already emptied owned_, so this releases nothing then.
  ~Parser() {
    // Objects made before a failure go again.
    for (hkReferencedObject* o : owned_) o->removeReference();
  }

  // Returns null both on failure and at the end of a counting pass, so callers tell the two apart
  // by `failed`.
  Contents* Run() {
    // Has to remain the first allocation, because Load and unload find the record at offset 0 of
    // the buffer.
    Contents* contents = b_.Array<Contents>(1);
    char magic[4];
    hkUint32 version, fileSize, skeletons, animations, bindings, objects, flags;
    if (!f_.Bytes(magic, 4) || std::memcmp(magic, "GWHK", 4) != 0) return Fail("not a packfile");
    if (!f_.U32(version) || version < 1 || version > hkPackfileReader::kVersion) return Fail("unknown packfile version");
    // The stated size may be smaller than the bytes passed in but not larger. Reads are bounded by
    // the size the caller gave, not by this field.
    if (!f_.U32(fileSize) || fileSize > static_cast<hkUint32>(size_)) return Fail("file size beyond the bytes");
    if (!f_.U32(skeletons) || !f_.U32(animations) || !f_.U32(bindings) || !f_.U32(objects) || !f_.U32(flags))
      return Fail("truncated header");
    // Version 1 has the same two words in its header, but whatever they hold is replaced: no
    // further objects, and the animation container always listed. The comma puts both assignments
    // under the one condition.
    if (version == 1) objects = 0, flags = 1;
    // A skeleton takes at least 12 bytes, an animation 28, a binding 16, an object 8.
    if (!f_.Room(skeletons, 12) || !f_.Room(animations, 28) || !f_.Room(bindings, 16) || !f_.Room(objects, 8))
      return Fail("counts beyond the file");
    hkaAnimationContainer* c = b_.Array<hkaAnimationContainer>(1);
    hkaSkeleton* sk = b_.Array<hkaSkeleton>(skeletons);
    hkaAnimation* an = b_.Array<hkaAnimation>(animations);
    hkaAnimationBinding* bi = b_.Array<hkaAnimationBinding>(bindings);
    // Set before any binding or object is read, since ragdolls and mappers look skeletons up by
    // index. The pointer is null while counting, so the index checks use the count instead.
    skeletons_ = sk;
    skeletonCount_ = skeletons;
    for (hkUint32 i = 0; i < skeletons; ++i)
      if (!Skeleton(sk ? &sk[i] : nullptr)) return nullptr;
    for (hkUint32 i = 0; i < animations; ++i)
      if (!Animation(an ? &an[i] : nullptr)) return nullptr;
    for (hkUint32 i = 0; i < bindings; ++i)
      if (!Binding(bi ? &bi[i] : nullptr, an, animations)) return nullptr;
    const bool listsAnimation = (flags & 1) != 0;
    // Sized before the objects are parsed, with one extra entry when the animation container is
    // listed. Two objects with flag bit 0 set take three entries, and the container comes first.
    auto* variants = b_.Array<hkRootLevelContainer::NamedVariant>(objects + (listsAnimation ? 1 : 0));
    int variantCount = 0;
    if (listsAnimation && variants) variants[variantCount] = {"hkaAnimationContainer", "hkaAnimationContainer", c};
    if (listsAnimation) ++variantCount;
    for (hkUint32 i = 0; i < objects; ++i) {
      hkUint32 tag;
      if (!f_.U32(tag)) return Fail("truncated object");
      // Remains null for physics data that is not built, so the variant entry is then without an
      // object.
      void* object = nullptr;
      const char* type = nullptr;
      // Order in the stream matters: a ragdoll can only name physics data that an earlier object
      // in this loop has brought in.
      switch (tag) {
        case 1: {
          hkpPhysicsData* data = nullptr;
          if (!PhysicsData(data)) return nullptr;
          object = data, type = "hkpPhysicsData";
          break;
        }
        case 2: {
          hkaRagdollInstance* r = b_.Array<hkaRagdollInstance>(1);
          if (!Ragdoll(r)) return nullptr;
          object = r, type = "hkaRagdollInstance";
          break;
        }
        case 3: {
          hkaSkeletonMapper* m = b_.Array<hkaSkeletonMapper>(1);
          if (!Mapper(m)) return nullptr;
          object = m, type = "hkaSkeletonMapper";
          break;
        }
        case 4: {
          hkxScene* s = b_.Array<hkxScene>(1);
          if (!Scene(s)) return nullptr;
          object = s, type = "hkxScene";
          break;
        }
        default:
          return Fail("unknown object");
      }
      if (variants) variants[variantCount] = {type, type, object};
      ++variantCount;
    }
    // Allocated last because only now is it known how many references have to be listed.
    // ownedCount_ is raised without building too, so the table takes the same room in each pass.
    hkReferencedObject** table = b_.Array<hkReferencedObject*>(ownedCount_);
    // Must come before the writes below, as table or an earlier block may be null after an
    // overflow.
    if (b_.Over()) return Fail("buffer too small");
    // Keeps the copy loop inside the table, which was sized by the count and not by the list
    // itself.
    if (owned_.size() > ownedCount_) return Fail("objects beyond the count");
    // This is where a counting pass ends: the result is null but `failed` stays false.
    if (!contents || !c) return nullptr;
    c->m_numSkeletons = static_cast<int>(skeletons);
    c->m_skeletons = sk;
    c->m_numAnimations = static_cast<int>(animations);
    c->m_animations = an;
    c->m_numBindings = static_cast<int>(bindings);
    c->m_bindings = bi;
    // Set only after the last check, so a parse that fails part way never leaves a buffer that
    // unload would act on.
    contents->magic = kContentsMagic;
    contents->animation = c;
    contents->root.m_numNamedVariants = variantCount;
    contents->root.m_namedVariants = variants;
    contents->numObjects = 0;
    contents->objects = table;
    for (hkReferencedObject* o : owned_) table[contents->numObjects++] = o;
    // Hands the references over to the buffer's record. Without this the destructor would release
    // objects the caller is about to use.
    owned_.clear();
    return contents;
  }

  // Points at a string literal, so it can be handed out and outlives the parser. It stays null on
  // success.
  const char* why = nullptr;
  bool failed = false;

 private:
  // Keeps the first message, which comes from the innermost check. A cut-off bone name reports
  // "truncated string", and the later "truncated bone" does not replace it. Returns nullptr so
  // that Run can return it directly; functions that return bool use Bad.
  std::nullptr_t Fail(const char* text) {
    if (!why) why = text;
    failed = true;
    return nullptr;
  }
  bool Bad(const char* text) {
    Fail(text);
    return false;
  }
  // Counts the reference before looking at build_, so the table size agrees between passes. When
  // building, the object is recorded at once, and a failure later in the parse releases it through
  // the destructor.
  bool Own(hkReferencedObject* object) {
    ++ownedCount_;
    if (!build_) return true;
    if (!object) return Bad("the kit's memory has no room");
    owned_.push_back(object);
    return true;
  }
  // Reads a 32-bit length and that many characters, and stores them with a closing zero. While
  // counting, `out` becomes null, so a caller that needs the text itself passes `copy`, as Mesh
  // does to look up its class.
  bool String(const char*& out, std::string* copy = nullptr) {
    hkUint32 n;
    // Testing Have(n) before allocating keeps a false length from claiming buffer space. It also
    // keeps n + 1 from wrapping, as the input size is an int and n cannot exceed it.
    if (!f_.U32(n) || !f_.Have(n)) return Fail("truncated string"), false;
    char* s = b_.Array<char>(n + 1);
    if (copy) copy->resize(n);
    if (copy && n && !f_.Bytes(copy->data(), n)) return Fail("truncated string"), false;
    if (copy) {
      if (s) std::memcpy(s, copy->data(), n);
    } else if (!f_.Bytes(s, n)) {
      return Fail("truncated string"), false;
    }
    if (s) s[n] = '\0';
    out = s;
    return true;
  }
  // Reads the bones, then their reference poses, then the float slots. A null `s` still checks and
  // counts everything.
  bool Skeleton(hkaSkeleton* s) {
    const char* name = nullptr;
    hkUint32 bones;
    if (!String(name) || !f_.U32(bones)) return Fail("truncated skeleton"), false;
    // The limit keeps bone indices within a signed 16-bit value. A bone takes at least 8 bytes for
    // its name length, parent and two flag bytes, and another 40 for its pose further on.
    if (bones > 0x7FFF || !f_.Room(bones, 8 + 40)) return Fail("bone count beyond the file"), false;
    hkaBone* bone = b_.Array<hkaBone>(bones);
    hkInt16* parents = b_.Array<hkInt16>(bones);
    hkQsTransform* ref = b_.Array<hkQsTransform>(bones);
    for (hkUint32 i = 0; i < bones; ++i) {
      const char* boneName = nullptr;
      hkInt16 parent;
      hkUint8 lock, pad;
      if (!String(boneName) || !f_.I16(parent) || !f_.U8(lock) || !f_.U8(pad)) return Fail("truncated bone"), false;
      // A parent must come before its child, so bone 0 can only have -1, and bone 3 can have -1,
      // 0, 1 or 2. Code walking the array forwards then meets each parent first, and cycles are
      // impossible.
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
    // Recorded in all passes, since ragdolls and mappers check against it even when no skeleton is
    // stored.
    skeletonBones_.push_back(bones);
    return true;
  }
  // Keys are stored as frames times tracks in stream order, then the float keys, then optional
  // root motion. 2 frames of 3 transform tracks make 6 keys, or 240 bytes in the stream.
  bool Animation(hkaAnimation* a) {
    hkUint32 type, tracks, floats, frames, blocks, rootFrames;
    hkReal duration;
    if (!f_.U32(type) || !f_.F32(duration) || !f_.U32(tracks) || !f_.U32(floats) || !f_.U32(frames) || !f_.U32(blocks))
      return Fail("truncated animation"), false;
    if (type < 1 || type > 3) return Fail("unknown animation kind"), false;
    // The negated comparison also refuses NaN, which a plain `duration < 0` would let through.
    if (!(duration >= 0) || duration > 1e6f) return Fail("bad animation duration"), false;
    if (tracks > 0x7FFF || floats > 0x7FFF || blocks > 0xFFFF) return Fail("track counts out of range"), false;
    if ((tracks || floats) && frames == 0) return Fail("tracks without frames"), false;
    // The products are formed in 64 bits so that large counts cannot wrap to small ones. The third
    // test is needed because each part may fit alone: with 100 bytes left, 1 frame of 2 tracks (80
    // bytes) and 10 floats (40 bytes) pass singly but need 120 together.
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
      // A block count of 0 is turned into 1, so readers of the animation do not see zero blocks.
      a->m_numBlocks = blocks ? static_cast<int>(blocks) : 1;
      // An empty array still has an address from the Bump, so null is stored explicitly to show
      // that there are no keys.
      a->m_transforms = tracks ? t : nullptr;
      a->m_floats = floats ? fl : nullptr;
      a->m_numRootFrames = static_cast<int>(rootFrames);
      a->m_rootMotion = rootFrames ? root : nullptr;
    }
    return true;
  }
  // Links a skeleton name and two index maps to an animation in the same packfile. The animation
  // index is checked against the count, as the array itself is null while counting. The map
  // entries are stored without a range check.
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

  // ---- physics

  // Per shape of a system: whether it is convex, and the shape when built.
  struct ShapeSlot {
    // The flags are set whether or not a shape is built. Rules about which shape may go where
    // therefore rest on them and not on the pointer, which is null in a pass that builds nothing.
    bool convex = false;
    bool mesh = false;
    hkpShape* shape = nullptr;
  };

  // Reads the systems one after another and adds each to the data. The body counts kept in datas_
  // let later ragdolls refer to a system by index.
  bool PhysicsData(hkpPhysicsData*& out) {
    // Checked only when physics data is present, so a packfile with animation alone loads without
    // the kit's memory system.
    if (build_ && !hkMemorySystem::getInstancePtr()) return Bad("the kit's memory is not running");
    hkUint32 systems;
    // 24 bytes is the smallest system: a name length and the five counts of shapes, bodies,
    // phantoms, constraints and actions.
    if (!f_.U32(systems) || systems > 0xFFFF || !f_.Room(systems, 24)) return Bad("systems beyond the file");
    hkpPhysicsData* data = build_ ? Make<hkpPhysicsData>() : nullptr;
    // Registered before the systems are read, so from here on a plain `return false` is enough to
    // get the data released.
    if (!Own(data)) return false;
    DataShape shape;
    shape.data = data;
    for (hkUint32 i = 0; i < systems; ++i) {
      hkpPhysicsSystem* system = nullptr;
      hkUint32 bodies = 0;
      if (!System(system, bodies)) {
        // System may fail after it has created its object, and it leaves the half-filled object
        // for its caller to drop.
        Drop(system);
        return false;
      }
      if (build_ && !data->addPhysicsSystem(system)) {
        Drop(system);
        return Bad("the kit's memory has no room");
      }
      // Gives up the reference from creation. The data is relied on to hold its own, and Ragdoll
      // later fetches the system back from it.
      Drop(system);
      shape.bodies.push_back(bodies);
    }
    datas_.push_back(shape);
    out = data;
    return true;
  }

  // Reads its parts in a fixed order: shapes first because bodies and phantoms index them, then
  // bodies because constraints and actions index those. Errors go through `ok` instead of an early
  // return once shapes exist, so the shape references are dropped on every path.
  bool System(hkpPhysicsSystem*& system, hkUint32& bodyCount) {
    const char* name = nullptr;
    if (!String(name)) return false;
    if (build_) {
      system = Make<hkpPhysicsSystem>();
      if (!system) return Bad("the kit's memory has no room");
      system->setName(name);
    }
    hkUint32 shapes;
    if (!f_.U32(shapes) || shapes > 0xFFFF || !f_.Room(shapes, 8)) return Bad("shapes beyond the file");
    std::vector<ShapeSlot> slots;
    slots.reserve(shapes);
    bool ok = true;
    for (hkUint32 i = 0; ok && i < shapes; ++i) {
      ShapeSlot slot;
      ok = Shape(slots, slot);
      // The slot is added even when Shape failed, so that a shape already made is still dropped
      // below.
      slots.push_back(slot);
    }
    if (ok) ok = Bodies(system, slots, bodyCount);
    if (ok) ok = Phantoms(system, slots);
    if (ok) ok = Constraints(system, bodyCount);
    if (ok) ok = Actions(system, bodyCount);
    // These are only the parser's own references. Shapes used by a body, a phantom or another
    // shape are expected to be held there, and unused ones go away here.
    for (ShapeSlot& s : slots) Drop(s.shape);
    return ok;
  }

  // Reads one shape. A shape can refer only to `earlier` ones, which rules out cycles and means
  // that children already exist when their parent is made.
  bool Shape(const std::vector<ShapeSlot>& earlier, ShapeSlot& slot) {
    hkUint32 kind;
    if (!f_.U32(kind)) return Bad("truncated shape");
    hkVector4 a, b;
    hkReal r = 0, r2 = 0;
    switch (kind) {
      case 1:
        // Real has already refused NaN and infinity, so the sign is all that is left to check.
        if (!f_.Real(r) || !(r > 0)) return Bad("bad sphere");
        slot.convex = true;
        if (build_) slot.shape = Make<hkpSphereShape>(r);
        break;
      case 2:
        if (!f_.Vec3(a) || !f_.Real(r) || !(a.x > 0 && a.y > 0 && a.z > 0) || r < 0) return Bad("bad box");
        slot.convex = true;
        if (build_) slot.shape = Make<hkpBoxShape>(a, r);
        break;
      case 3:
        if (!f_.Vec3(a) || !f_.Vec3(b) || !f_.Real(r) || !(r > 0)) return Bad("bad capsule");
        slot.convex = true;
        if (build_) slot.shape = Make<hkpCapsuleShape>(a, b, r);
        break;
      case 4:
        if (!f_.Vec3(a) || !f_.Vec3(b) || !f_.Real(r) || !f_.Real(r2) || !(r > 0) || r2 < 0) return Bad("bad cylinder");
        slot.convex = true;
        if (build_) slot.shape = Make<hkpCylinderShape>(a, b, r, r2);
        break;
      case 5: {
        hkUint32 n;
        if (!f_.U32(n) || n < 1 || n > 4096 || !f_.Room(n, 12)) return Bad("bad convex vertices");
        hkVector4* points = b_.Array<hkVector4>(n);
        for (hkUint32 i = 0; i < n; ++i) {
          hkVector4 p;
          if (!f_.Vec3(p)) return Bad("bad convex vertices");
          if (points) points[i] = p;
        }
        slot.convex = true;
        if (build_ && points) slot.shape = Make<hkpConvexVerticesShape>(points, static_cast<int>(n));
        break;
      }
      case 6: {
        hkUint32 child;
        // Only convex children are accepted. That also makes the cast to hkpConvexShape below
        // valid, since the flag is set only for the convex kinds.
        if (!f_.U32(child) || child >= earlier.size() || !earlier[child].convex || !f_.Vec3(a))
          return Bad("bad convex translate");
        slot.convex = true;
        if (build_)
          slot.shape = Make<hkpConvexTranslateShape>(static_cast<const hkpConvexShape*>(earlier[child].shape), a);
        break;
      }
      case 7: {
        hkUint32 n;
        if (!f_.U32(n) || n < 1 || n > 1024 || !f_.Room(n, 4)) return Bad("bad list");
        const hkpShape** children = b_.Array<const hkpShape*>(n);
        for (hkUint32 i = 0; i < n; ++i) {
          hkUint32 child;
          // A list is not marked convex itself, so lists cannot be nested, and a mesh cannot be a
          // list child either.
          if (!f_.U32(child) || child >= earlier.size() || !earlier[child].convex) return Bad("bad list child");
          if (children) children[i] = earlier[child].shape;
        }
        if (build_ && children) slot.shape = Make<hkpListShape>(children, static_cast<int>(n));
        break;
      }
      case 8:
        slot.mesh = true;
        // Returns directly, because Mesh does its own check for failed allocation.
        return Mesh(slot);
      default:
        return Bad("unknown shape");
    }
    if (build_ && !slot.shape) return Bad("the kit's memory has no room");
    return true;
  }

  // Creates the mesh by its class name, fills in the sub-parts and wraps the mesh in a tree shape,
  // which becomes the slot's shape. Custom classes have to be registered before the size is asked
  // for, since an unknown name fails there too.
  bool Mesh(ShapeSlot& slot) {
    const char* stored = nullptr;
    std::string name;
    hkUint32 bits, subparts;
    if (!String(stored, &name) || !f_.U32(bits) || !f_.U32(subparts)) return Bad("truncated mesh");
    const char* className = name.c_str();
    // `bits` divides 32 bits between sub-part and triangle numbers. With 4 bits there may be 16
    // sub-parts, each with up to 2^28 triangles. The smallest sub-part is 14 bytes: three counts
    // and two flag bytes.
    if (bits < 1 || bits > 16 || subparts > (1u << bits) || !f_.Room(subparts, 14)) return Bad("bad mesh sub-parts");
    const bool plain = std::strcmp(className, "hkpStorageMeshShape") == 0;
    const bool extended = std::strcmp(className, "hkpStorageExtendedMeshShape") == 0;
    const hkPackfileMeshClass* custom = plain || extended ? nullptr : FindMeshClass(className);
    if (!plain && !extended && !custom) return Bad("unregistered mesh class");
    hkpTriangleMeshBase* mesh = nullptr;
    if (build_) {
      if (custom) {
        // A registered class makes its own object, so its m_create has to return an
        // hkpTriangleMeshBase carrying a reference that is dropped at the end of this method.
        mesh = custom->m_create(static_cast<int>(bits));
      } else if (plain) {
        mesh = Make<hkpStorageMeshShape>(static_cast<int>(bits));
      } else {
        mesh = Make<hkpStorageExtendedMeshShape>(static_cast<int>(bits));
      }
      if (!mesh) return Bad("the kit's memory has no room");
    }
    bool ok = true;
    for (hkUint32 s = 0; ok && s < subparts; ++s) ok = Subpart(mesh, bits, custom, plain);
    if (ok && build_) {
      slot.shape = Make<hkpBvTreeShape>(mesh);
      if (!slot.shape) ok = Bad("the kit's memory has no room");
    }
    // Runs on success and failure alike. After success the tree shape is expected to keep the mesh
    // alive.
    Drop(mesh);
    return ok;
  }

  // Reads vertices, triangles, materials, optional material bytes and an optional parameter
  // record, then adds them to the mesh. The arrays are placed in the caller's buffer even for a
  // size query, and the mesh is touched only when building.
  bool Subpart(hkpTriangleMeshBase* mesh, hkUint32 bits, const hkPackfileMeshClass* custom, bool plain) {
    hkUint32 nv, nt, nm;
    if (!f_.U32(nv) || nv > 0xFFFF || !f_.Room(nv, 12)) return Bad("bad mesh vertices");
    hkReal* vertices = b_.Array<hkReal>(std::size_t{nv} * 3);
    for (hkUint32 i = 0; i < nv; ++i) {
      hkVector4 v;
      if (!f_.Vec3(v)) return Bad("bad mesh vertices");
      if (vertices) vertices[3 * i] = v.x, vertices[3 * i + 1] = v.y, vertices[3 * i + 2] = v.z;
    }
    // The triangle limit is what `bits` leaves over, for example 2^16 triangles when bits is 16.
    // With bits at 1 the comparison is skipped; Room alone then holds nt far below 2^31, as each
    // triangle needs 6 bytes.
    if (!f_.U32(nt) || !f_.Room(nt, 6) || (32 - bits < 31 && nt > (1u << (32 - bits)))) return Bad("bad mesh triangles");
    hkUint16* indices = b_.Array<hkUint16>(std::size_t{nt} * 3);
    for (std::size_t i = 0; i < std::size_t{nt} * 3; ++i) {
      hkUint16 v;
      // With no vertices every index is refused, so a sub-part without vertices can only have zero
      // triangles.
      if (!f_.U16(v) || v >= nv) return Bad("bad mesh triangle");
      if (indices) indices[i] = v;
    }
    if (!f_.U32(nm) || nm > 256 || !f_.Room(nm, 4)) return Bad("bad mesh materials");
    hkpMeshMaterial* materials = b_.Array<hkpMeshMaterial>(nm);
    for (hkUint32 i = 0; i < nm; ++i) {
      hkUint32 info;
      if (!f_.U32(info)) return Bad("bad mesh materials");
      if (materials) materials[i].m_filterInfo = info;
    }
    hkUint8 hasIndices, hasParameter;
    if (!f_.U8(hasIndices) || hasIndices > 1) return Bad("bad mesh material bytes");
    hkUint8* materialIndices = nullptr;
    if (hasIndices) {
      // Material bytes make sense only if there is at least one material to point at, and each
      // byte must be below nm.
      if (nm == 0 || !f_.Room(nt, 1)) return Bad("bad mesh material bytes");
      materialIndices = b_.Array<hkUint8>(nt);
      for (hkUint32 i = 0; i < nt; ++i) {
        hkUint8 m;
        if (!f_.U8(m) || m >= nm) return Bad("bad mesh material byte");
        if (materialIndices) materialIndices[i] = m;
      }
    }
    if (!f_.U8(hasParameter) || hasParameter > 1) return Bad("bad mesh parameter");
    hkpMeshParameterRecord parameter;
    if (hasParameter) {
      hkUint32 size;
      if (!f_.U32(parameter.m_version) || !f_.U32(parameter.m_materialNameData) ||
          !f_.I32(parameter.m_vertexDataStride) || !f_.U32(size) || size > 0x7FFFFFF || !f_.Have(size) ||
          parameter.m_vertexDataStride < 0)
        return Bad("bad mesh parameter");
      // The data is copied to the buffer, so the pointer in the record stays good after the input
      // bytes are gone, but not after the buffer is.
      hkUint8* bytes = b_.Array<hkUint8>(size);
      if (!f_.Bytes(bytes, size)) return Bad("bad mesh parameter");
      parameter.m_vertexData = bytes;
      parameter.m_vertexDataSize = static_cast<int>(size);
    }
    // A custom class is expected to hand back one object for each sub-part with a parameter. It is
    // counted before the return below so that the table has room for it in every pass.
    if (custom && hasParameter) ++ownedCount_;
    if (!build_) return true;
    hkpTrianglesSubpart part;
    // Strides are in bytes between entries of the tightly packed arrays filled above: three 4-byte
    // floats make 12, and three 16-bit indices make 6.
    part.m_vertexBase = vertices;
    part.m_vertexStriding = 12;
    part.m_numVertices = static_cast<int>(nv);
    part.m_indexBase = indices;
    part.m_indexStriding = 6;
    part.m_numTriangles = static_cast<int>(nt);
    part.m_materialIndexBase = materialIndices;
    part.m_materialBase = materials;
    part.m_numMaterials = static_cast<int>(nm);
    if (custom) {
      hkReferencedObject* created = nullptr;
      const bool added = custom->m_addSubpart(mesh, part, hasParameter ? &parameter : nullptr, &created);
      // An object returned without a parameter was not counted for the table, so its reference is
      // given back at once.
      if (created && !hasParameter) created->removeReference(), created = nullptr;
      // Recorded before the result is checked, so that it is released by the destructor if the
      // sub-part was refused.
      if (created) owned_.push_back(created);
      if (!added || (hasParameter && !created)) return Bad("the mesh refused a sub-part");
      return true;
    }
    const bool added = plain ? static_cast<hkpStorageMeshShape*>(mesh)->addSubpart(part)
                             : static_cast<hkpStorageExtendedMeshShape*>(mesh)->addTrianglesSubpart(part);
    return added || Bad("the mesh refused a sub-part");
  }

  // Adds bodies in stream order, which lets constraints, actions and ragdolls use a stream index
  // directly as an index into the system's body list.
  bool Bodies(hkpPhysicsSystem* system, const std::vector<ShapeSlot>& shapes, hkUint32& count) {
    // 116 bytes is a body with an empty name: 4 for the name length and 112 for the fixed fields
    // read below.
    if (!f_.U32(count) || count > 0x7FFF || !f_.Room(count, 116)) return Bad("bodies beyond the file");
    for (hkUint32 i = 0; i < count; ++i) {
      const char* name = nullptr;
      hkUint32 shape, motion, filter;
      hkInt32 quality;
      hkpRigidBodyCinfo info;
      // The || chain runs from left to right and stops at the first failure, so the order of these
      // calls is the order of the fields in the stream. Moving one changes the format.
      if (!String(name) || !f_.U32(shape) || !f_.U32(motion) || !f_.Real(info.m_mass) || !f_.Vec3(info.m_position) ||
          !f_.Quat(info.m_rotation) || !f_.Vec3(info.m_linearVelocity) || !f_.Vec3(info.m_angularVelocity) ||
          !f_.Vec3(info.m_centerOfMass) || !f_.Real(info.m_friction) || !f_.Real(info.m_restitution) ||
          !f_.U32(filter) || !f_.I32(quality) || !f_.Real(info.m_linearDamping) || !f_.Real(info.m_angularDamping) ||
          !f_.Real(info.m_maxLinearVelocity) || !f_.Real(info.m_maxAngularVelocity) ||
          !f_.Real(info.m_allowedPenetrationDepth))
        return Bad("truncated body");
      if (shape >= shapes.size() || motion < 1 || motion > 5 || quality < -1 || quality > 8)
        return Bad("bad body");
      // Leaves only motion values 4 and 5 for a body that uses a mesh shape.
      if (shapes[shape].mesh && motion < 4) return Bad("a mesh body must be fixed or keyframed");
      if (!build_) continue;
      info.m_shape = shapes[shape].shape;
      info.m_motionType = static_cast<hkpMotion::MotionType>(motion);
      info.m_collisionFilterInfo = filter;
      info.m_qualityType = static_cast<hkInt8>(quality);
      hkpRigidBody* body = Make<hkpRigidBody>(info);
      if (!body) return Bad("the kit's memory has no room");
      body->setName(name);
      const bool added = system->addRigidBody(body);
      // The system should hold the body by now. Dropping the creation reference before testing
      // `added` also frees the body when it was refused.
      body->removeReference();
      if (!added) return Bad("the kit's memory has no room");
    }
    return true;
  }

  // Kind 1 is a box given by two corners, and kind 2 is a convex shape with a position and
  // rotation. The filter word follows either, so it is read after the branch. `shape` is used only
  // for kind 2.
  bool Phantoms(hkpPhysicsSystem* system, const std::vector<ShapeSlot>& shapes) {
    hkUint32 count;
    if (!f_.U32(count) || count > 0x7FFF || !f_.Room(count, 8)) return Bad("phantoms beyond the file");
    for (hkUint32 i = 0; i < count; ++i) {
      hkUint32 kind, filter, shape = 0;
      hkAabb box;
      hkVector4 position;
      hkQuaternion rotation;
      if (!f_.U32(kind)) return Bad("truncated phantom");
      if (kind == 1) {
        if (!f_.Vec3(box.m_min) || !f_.Vec3(box.m_max)) return Bad("truncated phantom");
      } else if (kind == 2) {
        if (!f_.U32(shape) || shape >= shapes.size() || !shapes[shape].convex || !f_.Vec3(position) ||
            !f_.Quat(rotation))
          return Bad("bad phantom");
      } else {
        return Bad("unknown phantom");
      }
      if (!f_.U32(filter)) return Bad("truncated phantom");
      if (!build_) continue;
      hkpPhantom* phantom = nullptr;
      if (kind == 1) {
        phantom = Make<hkpAabbPhantom>(box, filter);
      } else {
        phantom = Make<hkpSimpleShapePhantom>(shapes[shape].shape, TransformOf(position, rotation), filter);
      }
      if (!phantom) return Bad("the kit's memory has no room");
      const bool added = system->addPhantom(phantom);
      phantom->removeReference();
      if (!added) return Bad("the kit's memory has no room");
    }
    return true;
  }

  // Writes the rotation matrix column by column and needs a unit quaternion, which Quat provides.
  // For (0, 0, 0.7071, 0.7071) the first column is (0, 1, 0) and the second (-1, 0, 0), a quarter
  // turn about z.
  static hkTransform TransformOf(const hkVector4& p, const hkQuaternion& q) {
    const hkReal x = q.m_vec.x, y = q.m_vec.y, z = q.m_vec.z, w = q.m_vec.w;
    hkTransform t;
    t.m_col[0].set(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0);
    t.m_col[1].set(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0);
    t.m_col[2].set(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0);
    t.m_translation.set(p.x, p.y, p.z, 1);
    return t;
  }

  // Without building there is no system to ask, so the result is null. The index is not checked
  // here; callers compare it with the body count first.
  hkpRigidBody* BodyAt(hkpPhysicsSystem* system, hkUint32 index) const {
    return build_ ? system->getRigidBodies()[static_cast<int>(index)] : nullptr;
  }

  // The data of a plain constraint kind (0, 1, 7), made when building.
  bool PlainData(hkUint32 kind, hkpConstraintData*& out) {
    hkVector4 pa, pb;
    if (!f_.Vec3(pa) || !f_.Vec3(pb)) return Bad("truncated constraint");
    if (kind == 0) {
      if (!build_) return true;
      auto* d = Make<hkpBallAndSocketConstraintData>();
      if (!d) return Bad("the kit's memory has no room");
      d->m_pivotA = pa, d->m_pivotB = pb;
      out = d;
      return true;
    }
    if (kind == 1) {
      hkVector4 axisA, axisB;
      if (!f_.Vec3(axisA) || !f_.Vec3(axisB)) return Bad("truncated constraint");
      if (!build_) return true;
      auto* d = Make<hkpHingeConstraintData>();
      if (!d) return Bad("the kit's memory has no room");
      d->m_pivotA = pa, d->m_pivotB = pb, d->m_axisA = axisA, d->m_axisB = axisB;
      out = d;
      return true;
    }
    if (kind == 7) {
      hkVector4 ta, tb, qa, qb;
      hkReal cone, tmin, tmax;
      if (!f_.Vec3(ta) || !f_.Vec3(tb) || !f_.Vec3(qa) || !f_.Vec3(qb) || !f_.Real(cone) || !f_.Real(tmin) ||
          !f_.Real(tmax))
        return Bad("truncated constraint");
      if (!build_) return true;
      auto* d = Make<hkpRagdollConstraintData>();
      if (!d) return Bad("the kit's memory has no room");
      d->m_pivotA = pa, d->m_pivotB = pb, d->m_twistAxisA = ta, d->m_twistAxisB = tb;
      d->m_planeAxisA = qa, d->m_planeAxisB = qb, d->m_coneMaxAngle = cone, d->m_twistMinAngle = tmin;
      d->m_twistMaxAngle = tmax;
      out = d;
      return true;
    }
    return Bad("unknown constraint");
  }

  // Handles two layouts: kind 101 is a chain over many bodies, and the other kinds join exactly
  // two different bodies. Both end with one instance that is named, added to the system and
  // released.
  bool Constraints(hkpPhysicsSystem* system, hkUint32 bodies) {
    hkUint32 count;
    if (!f_.U32(count) || count > 0x7FFF || !f_.Room(count, 16)) return Bad("constraints beyond the file");
    for (hkUint32 i = 0; i < count; ++i) {
      const char* name = nullptr;
      hkUint32 kind;
      if (!String(name) || !f_.U32(kind)) return Bad("truncated constraint");
      hkpConstraintInstance* instance = nullptr;
      if (kind == 101) {
        hkUint32 n;
        if (!f_.U32(n) || n < 2 || n > 1024 || !f_.Room(n, 4)) return Bad("bad chain");
        hkUint32* entities = b_.Array<hkUint32>(n);
        for (hkUint32 e = 0; e < n; ++e) {
          hkUint32 body;
          if (!f_.U32(body) || body >= bodies) return Bad("bad chain entity");
          if (entities) entities[e] = body;
        }
        // A local object holds the three numbers until the link count has been checked, so nothing
        // needs releasing if reading fails here.
        hkpBallSocketChainData chainFields;
        if (!f_.Real(chainFields.m_tau) || !f_.Real(chainFields.m_damping) || !f_.Real(chainFields.m_cfm) ||
            !f_.Room(n - 1, 24))
          return Bad("truncated chain");
        hkpBallSocketChainData* data = build_ ? Make<hkpBallSocketChainData>() : nullptr;
        if (build_ && !data) return Bad("the kit's memory has no room");
        bool ok = true;
        // A chain of n bodies has n - 1 links, so 3 entities are followed by 2 pairs of pivots, 24
        // bytes each. From here errors go through `ok`, because data and chain may need to be
        // released.
        for (hkUint32 l = 0; ok && l + 1 < n; ++l) {
          hkpBallSocketChainData::ConstraintInfo link;
          ok = f_.Vec3(link.m_pivotInA) && f_.Vec3(link.m_pivotInB);
          if (ok && data) ok = data->m_infos.pushBack(link);
        }
        hkpConstraintChainInstance* chain = nullptr;
        if (ok && build_) {
          data->m_tau = chainFields.m_tau, data->m_damping = chainFields.m_damping, data->m_cfm = chainFields.m_cfm;
          chain = Make<hkpConstraintChainInstance>(data);
          for (hkUint32 e = 0; chain && ok && e < n; ++e) ok = chain->addEntity(BodyAt(system, entities[e]));
          // Turns a failed allocation of the chain into an error, as the loop above simply does
          // not run for a null chain.
          ok = ok && chain;
        }
        // Released on both paths. A chain that was made is expected to keep the data for itself.
        if (data) data->removeReference();
        if (!ok) {
          Drop(chain);
          return Bad("bad chain");
        }
        instance = chain;
      } else {
        hkUint32 a, b;
        if (!f_.U32(a) || !f_.U32(b) || a >= bodies || b >= bodies || a == b) return Bad("bad constraint bodies");
        hkpConstraintData* data = nullptr;
        if (kind == 12) {
          hkReal threshold;
          hkUint32 inner;
          // Refusing kind 12 inside itself limits the wrapping to one level. Other kinds that
          // cannot be wrapped, such as chains, are refused by PlainData.
          if (!f_.Real(threshold) || !f_.U32(inner) || inner == 12) return Bad("bad breakable constraint");
          hkpConstraintData* wrapped = nullptr;
          if (!PlainData(inner, wrapped)) return false;
          if (build_) {
            data = Make<hkpBreakableConstraintData>(wrapped, threshold);
            // Dropped before the result is tested, so the inner data is not left behind if the
            // wrapper could not be made.
            Drop(wrapped);
            if (!data) return Bad("the kit's memory has no room");
          }
        } else if (!PlainData(kind, data)) {
          return false;
        }
        if (build_) {
          instance = Make<hkpConstraintInstance>(BodyAt(system, a), BodyAt(system, b), data);
          Drop(data);
          if (!instance) return Bad("the kit's memory has no room");
        }
      }
      if (!build_) continue;
      instance->setName(name);
      const bool added = system->addConstraint(instance);
      instance->removeReference();
      if (!added) return Bad("the kit's memory has no room");
    }
    return true;
  }

  // Reads springs, the one kind accepted. Both body indices must be valid and different, and the
  // bodies must already be in the system.
  bool Actions(hkpPhysicsSystem* system, hkUint32 bodies) {
    hkUint32 count;
    if (!f_.U32(count) || count > 0x7FFF || !f_.Room(count, 12)) return Bad("actions beyond the file");
    for (hkUint32 i = 0; i < count; ++i) {
      const char* name = nullptr;
      hkUint32 kind, a, b;
      hkVector4 pa, pb;
      hkReal rest, strength, damping;
      if (!String(name) || !f_.U32(kind)) return Bad("truncated action");
      if (kind != 1) return Bad("unknown action");
      if (!f_.U32(a) || !f_.U32(b) || a >= bodies || b >= bodies || a == b || !f_.Vec3(pa) || !f_.Vec3(pb) ||
          !f_.Real(rest) || !f_.Real(strength) || !f_.Real(damping))
        return Bad("bad spring");
      if (!build_) continue;
      auto* spring = Make<hkpSpringAction>(BodyAt(system, a), BodyAt(system, b));
      if (!spring) return Bad("the kit's memory has no room");
      spring->m_positionA = pa, spring->m_positionB = pb;
      spring->m_restLength = rest, spring->m_strength = strength, spring->m_damping = damping;
      spring->setName(name);
      const bool added = system->addAction(spring);
      spring->removeReference();
      if (!added) return Bad("the kit's memory has no room");
    }
    return true;
  }

  // ---- animation-side objects

  bool Ragdoll(hkaRagdollInstance* r) {
    hkUint32 skeleton, data, system, bones;
    if (!f_.U32(skeleton) || !f_.U32(data) || !f_.U32(system) || !f_.U32(bones)) return Bad("truncated ragdoll");
    if (skeleton >= skeletonCount_ || data >= datas_.size() || system >= datas_[data].bodies.size() ||
        bones != skeletonBones_[skeleton] || !f_.Room(bones, 4))
      return Bad("bad ragdoll");
    const hkUint32 bodies = datas_[data].bodies[system];
    int* map = b_.Array<int>(bones);
    for (hkUint32 i = 0; i < bones; ++i) {
      hkInt32 body;
      // -1 stands for a bone without a body. The count can be cast to a signed value because
      // Bodies limits it to 0x7FFF.
      if (!f_.I32(body) || body < -1 || body >= static_cast<hkInt32>(bodies)) return Bad("bad ragdoll body");
      if (map) map[i] = body;
    }
    // Taken in every pass, including those without a built system, so that the size stays the
    // same.
    hkpRigidBody** list = b_.Array<hkpRigidBody*>(bodies);
    hkpPhysicsSystem* s = datas_[data].data ? datas_[data].data->getPhysicsSystems()[static_cast<int>(system)] : nullptr;
    if (r) {
      r->m_skeleton = skeletons_ ? &skeletons_[skeleton] : nullptr;
      r->m_numRigidBodies = static_cast<int>(bodies);
      r->m_boneToRigidBodyMap = map;
      if (s && list) {
        for (hkUint32 i = 0; i < bodies; ++i) list[i] = s->getRigidBodies()[static_cast<int>(i)];
        r->m_rigidBodies = list;
        r->m_numConstraints = s->getConstraints().getSize();
        // Points straight at the system's own constraint array, while the bodies above are copied
        // to a list in the buffer. The pointer is good only as long as the system lives and its
        // constraint list is not changed.
        r->m_constraints = s->getConstraints().begin();
      }
    }
    return true;
  }

  // Reads the bone pairs, bone chains and unmapped bones between two skeletons of this packfile.
  // Each index is checked against the skeleton it belongs to, and the unmapped ones belong to A.
  bool Mapper(hkaSkeletonMapper* m) {
    hkUint32 a, b, simple, chains, unmapped;
    if (!f_.U32(a) || !f_.U32(b) || a >= skeletonCount_ || b >= skeletonCount_) return Bad("bad mapper skeletons");
    const hkInt32 bonesA = static_cast<hkInt32>(skeletonBones_[a]), bonesB = static_cast<hkInt32>(skeletonBones_[b]);
    auto inA = [&](hkInt16 v) { return v >= 0 && v < bonesA; };
    auto inB = [&](hkInt16 v) { return v >= 0 && v < bonesB; };
    // 44 bytes per entry: two 16-bit bone indices and one 40-byte transform.
    if (!f_.U32(simple) || simple > 0x7FFF || !f_.Room(simple, 44)) return Bad("bad simple mappings");
    auto* simples = b_.Array<hkaSkeletonMapperData::SimpleMapping>(simple);
    for (hkUint32 i = 0; i < simple; ++i) {
      hkaSkeletonMapperData::SimpleMapping s;
      if (!f_.I16(s.m_boneA) || !f_.I16(s.m_boneB) || !inA(s.m_boneA) || !inB(s.m_boneB) || !f_.Qs(&s.m_aFromBTransform))
        return Bad("bad simple mapping");
      if (simples) simples[i] = s;
    }
    if (!f_.U32(chains) || chains > 0x7FFF || !f_.Room(chains, 8)) return Bad("bad chain mappings");
    auto* chainList = b_.Array<hkaSkeletonMapperData::ChainMapping>(chains);
    for (hkUint32 i = 0; i < chains; ++i) {
      hkaSkeletonMapperData::ChainMapping c;
      if (!f_.I16(c.m_startBoneA) || !f_.I16(c.m_endBoneA) || !f_.I16(c.m_startBoneB) || !f_.I16(c.m_endBoneB) ||
          !inA(c.m_startBoneA) || !inA(c.m_endBoneA) || !inB(c.m_startBoneB) || !inB(c.m_endBoneB))
        return Bad("bad chain mapping");
      if (chainList) chainList[i] = c;
    }
    if (!f_.U32(unmapped) || unmapped > 0x7FFF || !f_.Room(unmapped, 2)) return Bad("bad unmapped bones");
    hkInt16* list = b_.Array<hkInt16>(unmapped);
    for (hkUint32 i = 0; i < unmapped; ++i) {
      hkInt16 v;
      if (!f_.I16(v) || !inA(v)) return Bad("bad unmapped bone");
      if (list) list[i] = v;
    }
    if (m) {
      hkaSkeletonMapperData& d = m->m_mapping;
      d.m_skeletonA = skeletons_ ? &skeletons_[a] : nullptr;
      d.m_skeletonB = skeletons_ ? &skeletons_[b] : nullptr;
      d.m_numSimpleMappings = static_cast<int>(simple);
      d.m_simpleMappings = simples;
      d.m_numChainMappings = static_cast<int>(chains);
      d.m_chainMappings = chainList;
      d.m_numUnmappedBones = static_cast<int>(unmapped);
      d.m_unmappedBones = list;
    }
    return true;
  }

  // Reads a count and that many strings. `out` is null while counting but points at a real block
  // for an empty list, so readers should go by the count.
  bool NameList(int& count, const char* const*& out) {
    hkUint32 n;
    if (!f_.U32(n) || n > 0xFFFF || !f_.Room(n, 4)) return Bad("bad scene list");
    const char** names = b_.Array<const char*>(n);
    for (hkUint32 i = 0; i < n; ++i) {
      const char* name = nullptr;
      if (!String(name)) return false;
      if (names) names[i] = name;
    }
    count = static_cast<int>(n);
    out = names;
    return true;
  }

  // Reads the nodes and then seven name lists. Their order in the condition below is their order
  // in the stream.
  bool Scene(hkxScene* s) {
    hkUint32 nodes;
    if (!f_.U32(nodes) || nodes > 0xFFFF || !f_.Room(nodes, 8)) return Bad("bad scene nodes");
    auto* list = b_.Array<hkxScene::Node>(nodes);
    for (hkUint32 i = 0; i < nodes; ++i) {
      hkxScene::Node n;
      hkInt32 parent;
      // As with bones, a parent has to come earlier in the list, or be -1.
      if (!String(n.m_name) || !f_.I32(parent) || parent < -1 || parent >= static_cast<hkInt32>(i))
        return Bad("bad scene node");
      n.m_parent = parent;
      if (list) list[i] = n;
    }
    // Filled locally and copied at the end, so a scene that fails part way leaves the target
    // untouched.
    hkxScene scene;
    scene.m_numNodes = static_cast<int>(nodes);
    scene.m_nodes = list;
    if (!NameList(scene.m_numCameras, scene.m_cameras) || !NameList(scene.m_numLights, scene.m_lights) ||
        !NameList(scene.m_numMeshes, scene.m_meshes) || !NameList(scene.m_numMaterials, scene.m_materials) ||
        !NameList(scene.m_numSkinBindings, scene.m_skinBindings) ||
        !NameList(scene.m_numInplaceTextures, scene.m_inplaceTextures) ||
        !NameList(scene.m_numExternalTextures, scene.m_externalTextures))
      return false;
    if (s) *s = scene;
    return true;
  }

  Fields f_;
  Bump& b_;
  int size_;
  bool build_;
  const hkaSkeleton* skeletons_ = nullptr;
  hkUint32 skeletonCount_ = 0;
  // Holds one bone count per skeleton, at the same index as the skeleton array.
  std::vector<hkUint32> skeletonBones_;
  std::vector<DataShape> datas_;
  // References to give back on failure or to pass on to the buffer. It fills only when building,
  // unlike ownedCount_, which rises in every pass.
  std::vector<hkReferencedObject*> owned_;
  std::size_t ownedCount_ = 0;
};

// Common to both kinds of load. A buffer that still holds a loaded root must be unloaded first:
// clearing the magic here forgets the old record, and its references would never be given back.
Contents* Load(const void* bytes, int size, void* buffer, int bufferSize, bool build, const char** why) {
  // The address must be a multiple of 16 because Bump aligns only offsets from it.
  if (!bytes || size < hkPackfileReader::kHeaderSize || !buffer || bufferSize <= 0 ||
      (reinterpret_cast<hkUlong>(buffer) & 15) != 0) {
    if (why) *why = "no packfile or no buffer";
    return nullptr;
  }
  // A buffer that fails keeps no contents record.
  if (static_cast<std::size_t>(bufferSize) >= sizeof(Contents)) static_cast<Contents*>(buffer)->magic = 0;
  Bump bump(static_cast<unsigned char*>(buffer), static_cast<std::size_t>(bufferSize));
  Parser parser(bytes, size, bump, build);
  Contents* c = parser.Run();
  // Null after success, so a caller can also use it to clear an old message.
  if (why) *why = parser.why;
  if (parser.failed || !c) {
    if (static_cast<std::size_t>(bufferSize) >= sizeof(Contents)) static_cast<Contents*>(buffer)->magic = 0;
    return nullptr;
  }
  return c;
}

}  // namespace

// Passing the last result as `previous` continues the search behind it, so repeated calls list all
// objects of a type. A pointer that is not in the list gives null, because the index then ends up
// past the end. Entries without a class name are passed over.
void* hkRootLevelContainer::findObjectByType(const char* typeName, const void* previous) const {
  int i = 0;
  if (previous) {
    while (i < m_numNamedVariants && m_namedVariants[i].m_variant != previous) ++i;
    ++i;
  }
  for (; i < m_numNamedVariants; ++i)
    if (m_namedVariants[i].m_className && std::strcmp(m_namedVariants[i].m_className, typeName) == 0)
      return m_namedVariants[i].m_variant;
  return nullptr;
}

// A quick test of magic, version and stated size that neither parses the content nor needs a
// buffer. A packfile that passes may still fail to load.
bool hkPackfileReader::isHeaderValid(const void* bytes, int size) {
  if (!bytes || size < kHeaderSize) return false;
  const auto* p = static_cast<const unsigned char*>(bytes);
  auto u32 = [&](int at) {
    return static_cast<hkUint32>(p[at]) | (static_cast<hkUint32>(p[at + 1]) << 8) |
           (static_cast<hkUint32>(p[at + 2]) << 16) | (static_cast<hkUint32>(p[at + 3]) << 24);
  };
  return std::memcmp(p, "GWHK", 4) == 0 && u32(4) >= 1 && u32(4) <= kVersion &&
         u32(8) <= static_cast<hkUint32>(size);
}

// Runs the whole parser without a buffer, so the result also tells whether the content is well
// formed. Returns -1 on failure. The mesh classes registered now should be the same at the load,
// as they affect both acceptance and size.
int hkPackfileReader::getRequiredBufferSize(const void* bytes, int size, const char** why) {
  if (!bytes || size < kHeaderSize) {
    if (why) *why = "no packfile";
    return -1;
  }
  Bump count(nullptr, 0);
  Parser parser(bytes, size, count, false);
  parser.Run();
  if (why) *why = parser.why;
  // Run returns null here even on success, so only the flag counts. The limit is a multiple of 16,
  // so rounding up cannot push the result beyond an int: 100 becomes 112, and 0x7FFFFFF0 stays as
  // it is.
  if (parser.failed || count.Used() > 0x7FFFFFF0u) return -1;
  return static_cast<int>((count.Used() + 15) & ~static_cast<std::size_t>(15));
}

// Loads only the animation side. Physics in the packfile is still checked and still takes up
// buffer, but no objects are made for it. The container lives in the buffer and needs no unload,
// just that the buffer stays in place.
hkaAnimationContainer* hkPackfileReader::loadInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                                     const char** why) {
  Contents* c = Load(bytes, size, buffer, bufferSize, false, why);
  if (!c) return nullptr;
  // Nothing of the kit was made: the buffer holds nothing to unload.
  c->magic = 0;
  return c->animation;
}

// Also creates the physics objects, so the buffer owns references and must go through unload
// before it is freed or reused. The returned container lies inside the buffer.
hkRootLevelContainer* hkPackfileReader::loadRootInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                                        const char** why) {
  Contents* c = Load(bytes, size, buffer, bufferSize, true, why);
  return c ? &c->root : nullptr;
}

// Does nothing for null, or when the record is no longer marked as live. The first word is read in
// any case, so the buffer has to be one that was used for a load.
void hkPackfileReader::unload(void* buffer) {
  if (!buffer) return;
  auto* c = static_cast<Contents*>(buffer);
  if (c->magic != kContentsMagic) return;
  // Cleared before any release, so a second call on the same buffer returns early.
  c->magic = 0;
  // Without the kit's memory the objects cannot be released (nor were they made after it).
  if (!hkMemorySystem::getInstancePtr()) return;
  // Goes backwards, so what was recorded last, such as objects returned for mesh sub-parts, is
  // released before the physics data recorded ahead of it.
  for (int i = c->numObjects - 1; i >= 0; --i) c->objects[i]->removeReference();
  c->numObjects = 0;
}

// Copies the entry into the table. A name that is already present is replaced and takes no new
// slot, so it works even when all 8 are in use. Returns false for a missing name or callback, or
// for a new name when the table is full.
bool hkPackfileReader::registerMeshClass(const hkPackfileMeshClass& meshClass) {
  if (!meshClass.m_name || !meshClass.m_create || !meshClass.m_addSubpart) return false;
  for (int i = 0; i < g_meshClassCount; ++i) {
    if (std::strcmp(g_meshClasses[i].m_name, meshClass.m_name) == 0) {
      g_meshClasses[i] = meshClass;
      return true;
    }
  }
  if (g_meshClassCount >= 8) return false;
  g_meshClasses[g_meshClassCount++] = meshClass;
  return true;
}

// Only resets the count. Old entries stay in memory but are no longer found, and later
// registrations overwrite them.
void hkPackfileReader::unregisterMeshClasses() { g_meshClassCount = 0; }
