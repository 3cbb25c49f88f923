// For the character-model tests: models whose bones are "A" and "B" at the bind pose, and
// a physics template with a keyframed body "A" and a dynamic body "B".
#pragma once

#include <string>
#include <vector>

#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/FlverResCap.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace chrmodeltest {

inline std::vector<NS_ZARN::MdlObjBoneRecord>& BoneRecords() {
  static std::vector<NS_ZARN::MdlObjBoneRecord> records(2);
  return records;
}

inline NS_ZARN::FlverModel* MakeBonedModel(const tl_wchar*, const void*, tl_uint32) {
  using namespace NS_ZARN;
  BoneRecords()[0].boneName = u"A";
  BoneRecords()[1].boneName = u"B";
  FlverModel* m = new FlverModel();
  m->bones.boneRecords = BoneRecords().data();
  m->bones.boneCount = m->bones.recordCount = 2;
  for (MdlMtx* set : {&m->bindMatrices, &m->inverseBindMatrices}) {
    set->Resize(2);
    set->mode = MdlMtx::kModeWorld;
    for (tl_int32 i = 0; i < 2; ++i) set->matrices[i] = Mtx34Identity;
  }
  return m;
}

inline void DestroyBonedModel(NS_ZARN::FlverModel* m) {
  m->bones.boneRecords = nullptr;
  m->bones.boneCount = m->bones.recordCount = 0;
  delete m;
}

inline const NS_ZARN::FlverModelMaker kBonedMaker = {&MakeBonedModel, &DestroyBonedModel, nullptr};

// Body "B" one unit along x from "A".
inline std::string PhysicsTemplate() { return gwtools::WriteHkx(gwtools::TwoBodyFile("A", "B")); }

}  // namespace chrmodeltest
