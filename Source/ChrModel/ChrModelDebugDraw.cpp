#include "Source/ChrModel/ChrModelDebugDraw.h"

#include "Source/Chr/PlayerIns.h"
#include "Source/ChrModel/ChrBodyModels.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

namespace {

// The selection v: 0 every dummy, v > 0 only those of id v - 1, v < 0 all but id -v - 1.
void DrawSelection(const FlverModel& model, const MdlMtx& bones, tl_int32 v, EzDraw* ez) {
  if (v == 0) {
    model.DebugDrawDummies(bones, ez);
  } else if (v > 0) {
    model.DebugDrawDummiesOf(bones, ez, static_cast<tl_int16>(v - 1));
  } else {
    model.DebugDrawDummiesExcept(bones, ez, static_cast<tl_int16>(-v - 1));
  }
}

// A set with one matrix per bone of the model, in world space; null otherwise.
const MdlMtx* WorldBones(const FlverModel* model, const MdlMtx* set, const Mtx34& world, MdlMtx* temp) {
  if (!model || !set || set->matrixCount == 0 || set->matrixCount != model->bindMatrices.matrixCount) return nullptr;
  return MdlMtx::InWorld(*set, world, &model->bones, temp);
}

}  // namespace

void ChrModelDebugDrawLinks::DrawModelDummies(const ChrIns& chr, tl_int32 filter, EzDraw* ez) {
  ChrModel* model = GetChrBodyModels().GetModel(chr);
  if (!model || !ez) return;
  TempMdlMtx temp;
  const MdlMtx* bones = nullptr;
  if (!model->GetWorldBones(&temp, &bones)) return;
  if (filter == 0) {
    model->DebugDrawDummiesAll(*bones, ez);
  } else if (filter > 0) {
    model->DebugDrawDummiesOf(static_cast<tl_int16>(filter - 1), ez, *bones);
  } else {
    model->DebugDrawDummiesExcept(static_cast<tl_int16>(-filter - 1), ez, *bones);
  }
}

void ChrModelDebugDrawLinks::DrawAsmDummies(const PlayerIns& player, tl_int32 selection, bool allParts, EzDraw* ez) {
  const PlayerModelLinks::Models* models = GetPlayerModelLinks().Find(player);
  ChrAsmModel* asmModel = models ? models->assembled : nullptr;
  if (!asmModel || !ez) return;
  Mtx34 world;
  asmModel->CopyWorldMatrix(&world);
  if (!allParts) {
    TempMdlMtx temp;
    const FlverModel* body = asmModel->GetBodyModel();
    if (const MdlMtx* bones = WorldBones(body, asmModel->GetBodyMdlMtx(), world, &temp)) DrawSelection(*body, *bones, selection, ez);
    return;
  }
  // Every part slot: a part placed at a dummy polygon stands in that dummy's frame, the
  // others in the model's.
  for (tl_int32 part = 0; part < asmModel->GetPartCount(); ++part) {
    const FlverModel* model = asmModel->GetPart(part).model;
    if (!model) continue;
    Mtx34 placement = world;
    if ((asmModel->GetPart(part).flags & kAsmPartKindMask) == 2 && !asmModel->GetPartDmyPolyMatrix34(part, &placement)) continue;
    TempMdlMtx temp;
    if (const MdlMtx* bones = WorldBones(model, asmModel->GetPartMdlMtx(part), placement, &temp)) {
      model->DebugDrawDummies(*bones, ez);
    }
  }
}

void InstallChrModelDebugDraw() {
  static ChrModelDebugDrawLinks links;
  SetChrDebugDrawLinks(&links);
}

}  // namespace NS_ZARN
