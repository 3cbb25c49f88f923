// The bone table of a model's data: every bone with its name and links, the counted
// bones first. The counted bones (those the model file does not flag out) are the
// model's first bone group, the bones that animation skeletons are mapped onto.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

struct MdlObjBone {
  const tl_wchar* name = nullptr;  // in the table's name buffer
  tl_int16 parent = -1;
  tl_int16 firstChild = -1;
  tl_int16 nextSibling = -1;
  tl_int16 previousSibling = -1;
};

struct MdlObj {
  tl_uint16 countedBoneCount = 0;
  tl_uint16 boneCount = 0;
  const MdlObjBone* bones = nullptr;  // boneCount entries, owned by the model data

  const tl_wchar* GetBoneName(tl_int32 index) const {
    return bones && index >= 0 && index < boneCount ? bones[index].name : nullptr;
  }
};

}  // namespace NS_ZARN
