// The bone table of a model's data: one record per bone of the model file (bounding box,
// name, parent and the three further links the file carries), and the number of counted
// bones (those the file does not flag out, bit 0 of the bone's flag byte). The counted
// bones are the model's first bone group, the bones animation skeletons map onto. All
// names share one pool.
//
// MdlObjIdxTrans maps the bones of one table onto another's by name (an equipment part
// takes its bone matrices from the body skeleton).
#pragma once

#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class FlverImage;
struct FlverNameLengths;

struct MdlObjBoneRecord {
  Vec4 boxMin;  // w = 1
  Vec4 boxMax;  // w = 1
  const tl_wchar* boneName = nullptr;
  tl_int16 parentIndex = -1;
  tl_int16 firstChild = -1;
  tl_int16 nextSibling = -1;
  tl_int16 previousSibling = -1;
};

class MdlObj : public TLUT::TLNonCopyable {
 public:
  MdlObj() {}
  ~MdlObj() override { Clear(); }

  // Clears the table, then one record per bone of the (checked) image; with the lengths
  // its check measured, the names are not measured again.
  void Build(const FlverImage& image, const FlverNameLengths* lengths = nullptr);
  // Both counts 0; the records and the name pool freed.
  void Clear();

  const tl_wchar* GetBoneName(tl_int32 index) const {
    return boneRecords && index >= 0 && index < recordCount ? boneRecords[index].boneName : nullptr;
  }

  tl_int16 boneCount = 0;    // the counted bones
  tl_int16 recordCount = 0;  // every bone
  MdlObjBoneRecord* boneRecords = nullptr;
  tl_wchar* namePool = nullptr;
};

class MdlObjIdxTrans : public TLUT::TLNonCopyable {
 public:
  MdlObjIdxTrans() {}
  MdlObjIdxTrans(const MdlObj& source, const MdlObj& target) { Build(source, target); }
  ~MdlObjIdxTrans() override;

  // One entry per counted bone of the target: the first counted source bone of the same
  // name (case-sensitive), or -1.
  void Build(const MdlObj& source, const MdlObj& target);
  // -1 for an index outside the table.
  tl_int16 Translate(tl_int32 i) const { return i >= 0 && i < entryCount ? sourceIndices[i] : -1; }

  tl_int32 entryCount = 0;
  tl_int16* sourceIndices = nullptr;
};

}  // namespace NS_ZARN
