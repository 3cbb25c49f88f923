/*
 * Turns a checked FLVER image into the tables that a model owns, and frees them again. Parse
 * drives the work: it empties the model, checks the image, then runs the builders in an order
 * where later ones read what earlier ones made, textures from materials and the inverse matrices
 * from the bind pose. The string lengths measured by the check are handed on to the builders.
 * Materials borrow parameters from MtdMan, while textures are holds on TexMan capsules or
 * references on entities, which have to be given back before their table is freed. Tables can be
 * null with a count of 0, and loops run by that count.
 */
#include "Source/ModelFlver/FlverModel.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Math/Matrix.h"
#include "Source/Model/FlverImage.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"

namespace NS_ZARN {

namespace {

// Counts the terminator, so a base name has at most 259 units.
constexpr tl_uint32 kMaxPath = 260;

// The base name of the units unit(0 .. length - 1): after the last '/' or '\', up to the
// first '.' after it (cut to the buffer).
// Into out (room for kMaxPath units); its length (the terminator not counted).
template <class Unit>
tl_uint32 BaseNameOf(tl_uint32 length, const Unit& unit, tl_wchar* out) {
  // Walks back from the end to just behind the last separator. A path "a\b\rock.tga.x" starts at
  // 'r' and stops at the first dot, giving "rock" and the length 4; a path that ends in a
  // separator gives an empty name.
  tl_uint32 start = length;
  while (start > 0 && unit(start - 1) != u'/' && unit(start - 1) != u'\\') --start;
  tl_uint32 n = 0;
  // The test on n + 1 keeps one unit free for the terminator written after the loop.
  for (tl_uint32 k = start; k < length && n + 1 < kMaxPath; ++k) {
    const tl_wchar c = unit(k);
    if (c == u'.') break;
    out[n++] = c;
  }
  out[n] = 0;
  return n;
}

// The base name of the path at a file offset (its units read straight from the image's
// bytes when they lie wholly inside it), into out (room for kMaxPath units, or for the
// path's units and a terminator, whichever is less); its length.
tl_uint32 BaseName(const FlverImage& image, tl_uint32 offset, tl_uint32 length, tl_wchar* out) {
  // Null bytes mean the units cannot be read in place, so the line below fetches them one at a
  // time through the image.
  if (const tl_uint8* bytes = image.GetStringBytes(offset, length)) {
    return BaseNameOf(length, [bytes](tl_uint32 k) { return FlverImage::UnitAt(bytes, k); }, out);
  }
  return BaseNameOf(length, [&image, offset](tl_uint32 k) { return image.GetStringUnit(offset, k); }, out);
}

tl_uint32 BaseName(const FlverImage& image, tl_uint32 offset, tl_wchar* out) {
  return BaseName(image, offset, image.GetStringLength(offset), out);
}

template <class T>
T* AllocateTable(tl_uint32 count) {
  // A count of 0 and a failed allocation both give null, and the builders treat them alike. No
  // constructor runs on the block, so the caller has to fill in the fields.
  return count ? static_cast<T*>(TLAllocate(sizeof(T) * count, alignof(T), TLGetDefaultHeap())) : nullptr;
}

// Only ever widens the caller's box, which must hold sensible starting values. The bits of the
// corner number choose the side on each axis: corner 5 (binary 101) is hi.x, lo.y, hi.z.
void BoxCorners(const Vec4& lo, const Vec4& hi, const Mtx34& m, Vec4* boxMin, Vec4* boxMax) {
  for (int corner = 0; corner < 8; ++corner) {
    const tl_float32 p[3] = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    tl_float32 q[3];
    // Row r of the matrix, with the translation in column 3.
    for (int r = 0; r < 3; ++r) q[r] = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3];
    if (q[0] < boxMin->x) boxMin->x = q[0];
    if (q[1] < boxMin->y) boxMin->y = q[1];
    if (q[2] < boxMin->z) boxMin->z = q[2];
    if (q[0] > boxMax->x) boxMax->x = q[0];
    if (q[1] > boxMax->y) boxMax->y = q[1];
    if (q[2] > boxMax->z) boxMax->z = q[2];
  }
}

}  // namespace

// ---- materials

void MdlMat::Clear() {
  if (entries) TLDeallocate(entries);
  entries = nullptr;
  count = 0;
}

void MdlMat::Build(const FlverImage& image, const FlverNameLengths* lengths) {
  Clear();
  const tl_uint32 n = image.GetMaterialCount();
  entries = AllocateTable<MdlMatEntry>(n);
  if (!entries) return;
  // Set only once the table exists, so a nonzero count implies valid entries.
  count = n;
  MtdMan* man = MtdMan::GetInstance();
  // Materials of one model mostly share their definition: the previous material's name
  // and lookup are kept, and a name equal to it is not looked up again.
  // A path whose units equal the previous material's has its base name too, and is not cut
  // again.
  tl_wchar previous[kMaxPath];
  MtdResCap* previousCapsule = nullptr;
  // Needed beside the capsule because a failed lookup is remembered too: a null previousCapsule
  // can be a real result.
  bool havePrevious = false;
  const tl_uint8* previousPath = nullptr;
  tl_uint32 previousLength = 0;
  for (tl_uint32 i = 0; i < n; ++i) {
    const FlverMaterialRecord record = image.GetMaterial(i);
    const tl_uint32 length = lengths && i < FlverNameLengths::kKept ? lengths->materialPaths[i]
                                                                    : image.GetStringLength(record.mtdPath);
    const tl_uint8* path = image.GetStringBytes(record.mtdPath, length);
    // Compares raw bytes, two per unit. If either path has no direct bytes, the base names are
    // compared instead.
    const bool samePath = havePrevious && path && previousPath && length == previousLength &&
                          std::memcmp(path, previousPath, 2ull * length) == 0;
    tl_wchar name[kMaxPath];
    bool same = samePath;
    if (!samePath) {
      BaseName(image, record.mtdPath, length, name);
      same = havePrevious && TLWcscmp(name, previous) == 0;
    }
    // Updated even when only the base names matched. The kept path is thus the one directly
    // before, and its base name still equals the one in previous.
    previousPath = path;
    previousLength = length;
    MtdResCap* capsule = same ? previousCapsule : (man ? man->FindResCap(name) : nullptr);
    if (!same) {
      std::memcpy(previous, name, (TLWcslen(name) + 1) * sizeof(tl_wchar));
      previousCapsule = capsule;
      havePrevious = true;
    }
    // With an equal path, name was never filled in, so the trace must take the text from previous.
    if (!capsule) TLTrace("MdlMat: material definition %ls is not loaded", same ? previous : name);
    MdlMatEntry& e = entries[i];
    e.param = capsule ? &capsule->GetParam() : nullptr;
    e.firstTexture = record.firstTexture;
    e.flags = (record.textureCount & 0x3F) | 0x7FFF80u;
    if (e.param && (e.param->BlendMode & 0x20)) e.flags |= 0x40;
    const FlverMeshMasks masks = FlverMaterialMeshMasks(image, record.name);
    e.mask32 = masks.mask32;
    // Replaces the all-ones mask set above. With 3 textures, blend bit 0x20 set and mask16 = 5,
    // the flags are 3 | 0x40 | 0x280 = 0x2C3.
    e.flags = (e.flags & ~0x7FFF80u) | (static_cast<tl_uint32>(masks.mask16) << 7);
  }
}

// ---- textures

namespace {

// Bit 0 of the flags decides which pointer owns something, so it must still describe the old
// content when this runs. Both pointers end null; the flags are left for the caller to set.
void LetGo(MdlTexEntry* e) {
  if (e->flags & 1) {
    TexMan* man = TexMan::GetInstance();
    if (e->capsule && man) man->UnholdTexture(e->capsule);
  } else if (e->entity) {
    e->entity->Release();
  }
  e->capsule = nullptr;
  e->entity = nullptr;
}

}  // namespace

void MdlTex::Clear() {
  // The holds and references go first, since they are reachable only through the table freed next.
  for (tl_uint32 i = 0; i < count; ++i) LetGo(&entries[i]);
  if (entries) TLDeallocate(entries);
  entries = nullptr;
  // The table and its names are one block.
  if (names) TLDeallocate(names);
  names = nullptr;
  count = 0;
}

bool MdlTex::ReplaceTextureByName(tl_uint32 entry, const tl_wchar* name) {
  TexMan* man = TexMan::GetInstance();
  if (entry >= count || !man || !name || !man->FindTexture(name)) return false;
  // Takes the new hold before the old one is let go, so replacing a texture by itself never leaves
  // it without a hold.
  TexHdlResCap* capsule = man->HoldTexture(name);
  LetGo(&entries[entry]);
  entries[entry].capsule = capsule;
  entries[entry].flags |= 1;
  return true;
}

void MdlTex::SetTextureEntity(tl_uint32 entry, TLHG::HGEntity* entity) {
  if (entry >= count) return;
  // Referenced before the release below: if the entry already holds this entity, the release could
  // otherwise drop its last reference. A null entity simply empties the entry.
  if (entity) entity->AddReference();
  LetGo(&entries[entry]);
  entries[entry].entity = entity;
  // With bit 0 clear, the next LetGo releases the entity rather than a capsule.
  entries[entry].flags &= static_cast<tl_uint16>(~1u);
}

void MdlTex::Build(const FlverImage& image, const MdlMat& materials, const FlverNameLengths* lengths) {
  Clear();
  const tl_uint32 n = image.GetTextureCount();
  entries = AllocateTable<MdlTexEntry>(n);
  if (!entries) return;
  // The name table and, after it, room for every base name (a base name is no longer
  // than its path, nor than the buffer it is cut to).
  // The paths' lengths, measured once: those of the first textures are kept for the names.
  constexpr tl_uint32 kKeptLengths = 256;
  tl_uint32 keptLengths[kKeptLengths];
  tl_uint64 units = 0;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_uint32 length = lengths && i < FlverNameLengths::kKept ? lengths->texturePaths[i]
                                                                    : image.GetStringLength(image.GetTexture(i).path);
    if (i < kKeptLengths) keptLengths[i] = length;
    // Reserves the worst case with a terminator: a path of 40 units takes 41, one of 300 takes
    // 260.
    units += (length < kMaxPath - 1 ? length : kMaxPath - 1) + 1;
  }
  // The pointers come first in the block because they need the stricter alignment; the characters
  // follow them.
  const tl_uint64 tableBytes = sizeof(tl_wchar*) * static_cast<tl_uint64>(n);
  names = static_cast<tl_wchar**>(TLAllocate(static_cast<tl_size>(tableBytes + units * sizeof(tl_wchar)), alignof(tl_wchar*),
                                             TLGetDefaultHeap()));
  tl_wchar* pool = names ? reinterpret_cast<tl_wchar*>(reinterpret_cast<tl_uint8*>(names) + tableBytes) : nullptr;
  count = n;
  TexMan* man = TexMan::GetInstance();
  for (tl_uint32 i = 0; i < n; ++i) {
    // The file's own list stays with the model (reloads look models up by texture): the
    // base name is cut straight into its place there.
    tl_wchar buffer[kMaxPath];
    // Without the name block the names are cut into the stack buffer, so the textures are still
    // held and only the list of names is missing.
    tl_wchar* name = pool ? pool : buffer;
    const tl_uint32 path = image.GetTexture(i).path;
    const tl_uint32 length = i < kKeptLengths ? BaseName(image, path, keptLengths[i], name) : BaseName(image, path, name);
    // Starts as a held capsule (bit 0 set) with no type; the loop over the materials below fills
    // in the types.
    entries[i] = {-1, 1, man ? man->HoldTexture(name) : nullptr, nullptr};
    if (names) {
      names[i] = pool;
      // Advances by the length really cut, packing the names closely. Each is no longer than its
      // reservation, so the pool cannot run over.
      pool += length + 1;
    }
  }
  for (tl_uint32 m = 0; m < materials.count; ++m) {
    const MtdParam* param = materials.entries[m].param;
    if (!param) continue;
    // Widened to 64 bits so that adding k cannot wrap past the range test below.
    const tl_uint64 first = materials.entries[m].firstTexture;
    for (tl_int32 k = 0; k < param->TexmapCount; ++k) {
      if (first + static_cast<tl_uint64>(k) >= n) break;
      // Where the ranges of two materials overlap, the later material's type stays.
      entries[first + k].type = static_cast<tl_int16>(param->Texmaps[k][0]);
    }
  }
}

// ---- draw information

void MdlDrawInfo::Clear() {
  if (words) TLDeallocate(words);
  words = nullptr;
  count = 0;
  flags = 0;
  second = 0;
}

void MdlDrawInfo::Build(tl_uint32 bones) {
  Clear();
  words = AllocateTable<tl_uint32>(bones);
  if (!words) return;
  count = bones;
  for (tl_uint32 i = 0; i < bones; ++i) words[i] = 0;
}

bool MdlDrawInfo::ApplyTable(const tl_uint8* entries, tl_uint32 entryCount) {
  // A null table is accepted only when both counts are 0; that still sets the flag and returns
  // true.
  if (entryCount != count || (count && !entries)) return false;
  for (tl_uint32 k = 0; k < count; ++k) {
    const tl_uint8* s = entries + 4 * k;
    const tl_uint32 axes = s[2] & 7u;
    const tl_uint32 index = (s[2] >> 3) < 5 && axes != 0 ? (s[2] >> 3) : 15u;
    const tl_uint32 d0 = (words[k] & 1u) | axes << 1 | index << 4;
    const tl_uint32 d1 = static_cast<tl_uint8>(s[0] - 100), d2 = static_cast<tl_uint8>(s[1] - 100);
    // For s0 = 110, s1 = 90, s2 = 0x0B and a zero word: axes 3 and index 1 give 0x16, s0 gives
    // 0x0A, and s1 gives -10, kept as the byte 0xF6. The word becomes 0x00F60A16.
    words[k] = (words[k] & 0xFF000000u) | d2 << 16 | d1 << 8 | d0;
  }
  flags |= 4u;
  return true;
}

// ---- the model

FlverModel::FlverModel() { SetName(u"FaceGen"); }

FlverModel::FlverModel(const tl_wchar* name, const void* image, tl_size size, void* parseArgument) {
  // Named before loading, because the version check and the traces use the name.
  SetName(name);
  // During construction this virtual call reaches FlverModel's own Load, not an override in a
  // derived class.
  if (image) Load(image, size, parseArgument);
}

FlverModel::~FlverModel() { FreeTables(); }

void FlverModel::SetName(const tl_wchar* name) {
  // A null name gives an empty one, and the last of the 12 units is kept for the terminator.
  tl_int32 n = 0;
  for (; name && n < kNameUnits - 1 && name[n]; ++n) name_[n] = name[n];
  name_[n] = 0;
}

// Frees in the reverse of Parse's build order and puts the plain fields back to their initial
// values. Parse relies on this, as it only ever sets hasScrollingMaterial to true.
void FlverModel::FreeTables() {
  inverseBindMatrices.Clear();
  drawInfo.Clear();
  dummies.Clear();
  textures.Clear();
  materials.Clear();
  primitives.Clear();
  bindMatrices.Clear();
  localMatrices.Clear();
  bones.Clear();
  hasScrollingMaterial = false;
  drawStateFlag = false;
  drawStateValue = -1;
}

FlverModel* FlverModel::MakeChecked(const tl_wchar* name, const void* image, tl_size size) {
  const FlverImage view(image, size);
  // Tested before the constructor runs, whose Load would otherwise meet the version gate with this
  // image.
  if (!view.IsVersionSupported()) {
    TLTrace("FlverModel: %ls is not a model of a supported version; refused", name ? name : u"");
    return nullptr;
  }
  if (!view.Check()) {
    TLTrace("FlverModel: %ls is damaged; refused", name ? name : u"");
    return nullptr;
  }
  void* block = TLAllocate(sizeof(FlverModel), alignof(FlverModel), TLGetDefaultHeap());
  if (!block) {
    TLTrace("FlverModel: no memory for the model %ls", name ? name : u"");
    return nullptr;
  }
  return ::new (block) FlverModel(name, image, size, nullptr);
}

void FlverModel::Delete(FlverModel* model) {
  if (!model) return;
  // The block came from TLAllocate with placement new, so the destructor is called by hand before
  // the memory is returned.
  model->~FlverModel();
  TLDeallocate(model);
}

void FlverModel::Load(const void* image, tl_size size, void* parseArgument) {
  if (!image) return;
  FlverCheckVersion(FlverImage(image, size), name_);
  Parse(image, size, parseArgument);
}

bool FlverModel::Parse(const void* image, tl_size size, void* parseArgument) {
  (void)parseArgument;
  // Comes before the check, so a refused image leaves an empty model rather than the previous
  // one's data.
  FreeTables();
  const FlverImage view(image, size);
  // The names the check measures are not measured again by the builders.
  FlverNameLengths lengths;
  if (!view.Check(&lengths)) {
    TLTrace("FlverModel: %ls is not a model this program can read; it has no data", name_);
    return false;
  }
  // The order matters: the matrices read the bones, the textures read the materials' parameters
  // and first indices, and the dummies read the bind matrices.
  bones.Build(view, &lengths);
  MdlMtx::BuildLocalAndModelFromBones(&localMatrices, &bindMatrices, view, bones);
  primitives.Build(view);
  materials.Build(view, &lengths);
  textures.Build(view, materials, &lengths);
  dummies.Build(view, bindMatrices);
  drawInfo.Build(view.GetBoneCount());
  // One inverse per bind matrix under the same index, which is how the skinning and dummy queries
  // pair them.
  inverseBindMatrices.Resize(bindMatrices.matrixCount);
  inverseBindMatrices.mode = MdlMtx::kModeModel;
  for (tl_int32 i = 0; i < inverseBindMatrices.matrixCount; ++i) {
    Vec4 det;
    bindMatrices.matrices[i].Mtx34Inverse(&inverseBindMatrices.matrices[i], &det);
  }
  drawStateFlag = view.GetDrawStateFlag() != 0;
  drawStateValue = view.GetDrawStateValue();
  for (tl_uint32 i = 0; i < materials.count; ++i) {
    // Materials without a loaded definition have null parameters and cannot count as scrolling.
    if (materials.entries[i].param && materials.entries[i].param->TexScrollType != 0) hasScrollingMaterial = true;
  }
  return true;
}

tl_uint32 FlverModel::ReportMissingTextures(const tl_wchar* modelName, MissingTextureTell tell) const {
  const tl_wchar* model = modelName && modelName[0] ? modelName : name_;
  tl_uint32 reported = 0;
  for (tl_uint32 i = 0; i < textures.count; ++i) {
    const MdlTexEntry& e = textures.entries[i];
    // Held by name (every entry of the file's list lies in a material's range) and given
    // a texture by no provider.
    if (!(e.flags & 1) || !e.capsule || e.capsule->GetRefCount() > 0) continue;
    const tl_wchar* name = e.capsule->GetName();
    if (!name || !name[0]) continue;
    bool earlier = false;
    for (tl_uint32 k = 0; k < i && !earlier; ++k) {
      const MdlTexEntry& other = textures.entries[k];
      // Entries that share a capsule are told once: if entries 0 and 2 hold the same one, entry 2
      // finds it at k = 0 and is skipped.
      earlier = (other.flags & 1) && other.capsule == e.capsule;
    }
    if (earlier) continue;
    if (tell) {
      tell(model, name);
    } else {
      TLTrace("FlverModel: %ls: the texture %ls is in no loaded texture pack; drawn without it", model, name);
    }
    ++reported;
  }
  return reported;
}

void FlverModel::AccumulateBounds(Vec4* boxMin, Vec4* boxMax, const MdlMtx& set) const {
  tl_int32 n = bones.boneCount;
  // Bone i goes with matrix i, so a set shorter than the bone table limits the loop.
  if (n > set.matrixCount) n = set.matrixCount;
  for (tl_int32 i = 0; i < n; ++i) {
    const MdlObjBoneRecord& r = bones.boneRecords[i];
    // One inverted axis is enough to skip the bone. BoxCorners would not notice, since swapped
    // limits yield the same eight corners and would grow the box.
    if (r.boxMax.x < r.boxMin.x || r.boxMax.y < r.boxMin.y || r.boxMax.z < r.boxMin.z) continue;
    BoxCorners(r.boxMin, r.boxMax, set.matrices[i], boxMin, boxMax);
  }
}

}  // namespace NS_ZARN
