// A model's debug drawing through EzDraw: its box and its dummy polygons as axes crosses.
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

// WorldSet receives temp together with out, so a caller keeps temp alive for as long as it uses
// the result, as the draw methods below do.
bool ZarnModel::GetWorldBones(MdlMtx* temp, const MdlMtx** out) {
  *out = nullptr;
  if (!model_ || !WorldSet(temp, out)) return false;
  // An empty set is refused, and so is one whose count differs from the bind pose, such as 40
  // matrices for 42 bones.
  if ((*out)->matrixCount != model_->bindMatrices.matrixCount || (*out)->matrixCount == 0) {
    *out = nullptr;
    return false;
  }
  return true;
}

void ZarnModel::DebugDrawBounds(EzDraw* ezDraw) {
  if (!ezDraw) return;
  TempMdlMtx temp;
  const MdlMtx* bones = nullptr;
  if (GetWorldBones(&temp, &bones)) model_->DebugDrawBounds(ezDraw, *bones);
}

void ZarnModel::DebugDraw(EzDraw* ezDraw) {
  if (!ezDraw) return;
  TempMdlMtx temp;
  const MdlMtx* bones = nullptr;
  if (GetWorldBones(&temp, &bones)) model_->DebugDrawDummies(*bones, ezDraw);
}

void ZarnModel::DebugDrawDummiesAll(const MdlMtx& bones, EzDraw* ezDraw) const {
  if (model_) model_->DebugDrawDummies(bones, ezDraw);
}

// The argument order is turned round on the way down: id comes first here and last in the model's
// method.
void ZarnModel::DebugDrawDummiesOf(tl_int16 id, EzDraw* ezDraw, const MdlMtx& bones) const {
  if (model_) model_->DebugDrawDummiesOf(bones, ezDraw, id);
}

void ZarnModel::DebugDrawDummiesExcept(tl_int16 id, EzDraw* ezDraw, const MdlMtx& bones) const {
  if (model_) model_->DebugDrawDummiesExcept(bones, ezDraw, id);
}

}  // namespace NS_ZARN
