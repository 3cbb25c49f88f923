#include "Source/Model/MdlObj.h"

#include <bit>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Model/FlverImage.h"

namespace NS_ZARN {

namespace {

// Names are copied in groups of this many units.
constexpr tl_uint32 kCopyUnits = 8;

// Whether a unit of the file is a tl_wchar as it stands (a little-endian host).
constexpr bool CopiesWhole() { return std::endian::native == std::endian::little && sizeof(tl_wchar) == 2; }

bool SameName(const tl_wchar* a, const tl_wchar* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

}  // namespace

void MdlObj::Clear() {
  boneCount = 0;
  recordCount = 0;
  if (boneRecords) TLDeallocate(boneRecords);
  if (namePool) TLDeallocate(namePool);
  boneRecords = nullptr;
  namePool = nullptr;
}

void MdlObj::Build(const FlverImage& image, const FlverNameLengths* lengths) {
  Clear();
  const tl_uint32 n = image.GetBoneCount();
  // The names' lengths, measured once: those of the first bones are kept for the copy below.
  constexpr tl_uint32 kKeptLengths = 256;
  tl_uint32 keptLengths[kKeptLengths];
  tl_size nameUnits = 0;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_uint32 length = lengths && i < FlverNameLengths::kKept ? lengths->boneNames[i]
                                                                    : image.GetStringLength(image.GetBoneName(i));
    if (i < kKeptLengths) keptLengths[i] = length;
    nameUnits += length + 1;
  }
  if (n == 0) return;
  void* records = TLAllocate(sizeof(MdlObjBoneRecord) * n, 16, TLGetDefaultHeap());
  if (!records) return;
  boneRecords = static_cast<MdlObjBoneRecord*>(records);
  // Eight units of room past the last name: names are copied eight units at a time.
  namePool = static_cast<tl_wchar*>(
      TLAllocate(sizeof(tl_wchar) * (nameUnits + kCopyUnits), alignof(tl_wchar), TLGetDefaultHeap()));
  if (!namePool) {
    Clear();
    return;
  }
  boneCount = recordCount = static_cast<tl_int16>(n);
  tl_wchar* name = namePool;
  for (tl_uint32 i = 0; i < n; ++i) {
    const FlverBoneRecord b = image.GetBone(i);
    if (b.flags & 1) --boneCount;
    MdlObjBoneRecord* r = ::new (&boneRecords[i]) MdlObjBoneRecord();
    r->boxMin = {b.boxMin.x, b.boxMin.y, b.boxMin.z, 1.0f};
    r->boxMax = {b.boxMax.x, b.boxMax.y, b.boxMax.z, 1.0f};
    r->boneName = name;
    const tl_uint32 length = i < kKeptLengths ? keptLengths[i] : image.GetStringLength(b.name);
    const tl_uint32 chunks = (length + kCopyUnits - 1) / kCopyUnits;
    if (const tl_uint8* bytes = CopiesWhole() ? image.GetStringBytes(b.name, chunks * kCopyUnits) : nullptr) {
      // Whole groups of eight units (the units past the name are overwritten by the
      // terminator and the next name, or fall in the room past the last one).
      for (tl_uint32 c = 0; c < chunks; ++c) std::memcpy(name + c * kCopyUnits, bytes + 2ull * kCopyUnits * c, 2 * kCopyUnits);
      name += length;
    } else if (const tl_uint8* bytes = image.GetStringBytes(b.name, length)) {
      for (tl_uint32 k = 0; k < length; ++k) *name++ = FlverImage::UnitAt(bytes, k);
    } else {
      for (tl_uint32 k = 0; k < length; ++k) *name++ = image.GetStringUnit(b.name, k);
    }
    *name++ = 0;
    r->parentIndex = b.parent;
    r->firstChild = b.firstChild;
    r->nextSibling = b.nextSibling;
    r->previousSibling = b.previousSibling;
  }
}

MdlObjIdxTrans::~MdlObjIdxTrans() {
  if (sourceIndices) TLDeallocate(sourceIndices);
}

void MdlObjIdxTrans::Build(const MdlObj& source, const MdlObj& target) {
  if (sourceIndices) TLDeallocate(sourceIndices);
  sourceIndices = nullptr;
  entryCount = 0;
  const tl_int32 n = target.boneCount;
  if (n <= 0) return;
  sourceIndices = static_cast<tl_int16*>(TLAllocate(sizeof(tl_int16) * static_cast<tl_size>(n), alignof(tl_int16),
                                                    TLGetDefaultHeap()));
  if (!sourceIndices) return;
  entryCount = n;
  for (tl_int32 i = 0; i < n; ++i) {
    sourceIndices[i] = -1;
    for (tl_int32 j = 0; j < source.boneCount; ++j) {
      if (SameName(source.GetBoneName(j), target.GetBoneName(i))) {
        sourceIndices[i] = static_cast<tl_int16>(j);
        break;
      }
    }
  }
}

}  // namespace NS_ZARN
