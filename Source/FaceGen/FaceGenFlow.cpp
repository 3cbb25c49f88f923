// The face-generation family's part in the game flow and the frame: the in-game step
// makes the manager (unless one exists) and deletes it, the in-game stay step hands it the
// face data binder and releases the data set, and the frame step runs its Step after the
// physics post-step; and the face models of character creation. Installed from this source's static initialiser, so linking the
// family is what puts face generation into the program.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/FaceGen/ZarnFgFgEditIns.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {

void Create() {
  if (FaceGenManImp::GetInstance()) return;
  FaceGenManImp::SetInstance(new (16, TLGetDefaultHeap()) FaceGenManImp());
}

void Destroy() {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  if (!man) return;
  // The worker's pass reads the data set through the pointer: it ends before the pointer
  // is cleared.
  man->StopWorker();
  FaceGenManImp::SetInstance(nullptr);
  TLDelete(man);
}

void Take(FileCap* capsule) {
  if (FaceGenManImp* man = FaceGenManImp::GetInstance()) man->LoadDataSet(capsule);
}

void Release() {
  if (FaceGenManImp* man = FaceGenManImp::GetInstance()) man->ReleaseDataSet();
}

void Step() {
  if (FaceGenManImp* man = FaceGenManImp::GetInstance()) man->Step();
}

bool PassesQueued() {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  return man && man->HasQueuedPasses();
}

const FaceGenFlowHooks kHooks = {&Create, &Destroy, &Take, &Release, &Step, &PassesQueued};

// The face models of character creation: made in edit mode, given to the deferred
// deletes, loading while the generated geometry of their head has not been applied (a
// model without a head, made while no face data set is loaded, has nothing to load),
// edited through their edit instance.
FgModel* CreateModel(PlayerGameData* player) { return new (16, TLGetDefaultHeap()) FgModel(player, true); }
void ReleaseModel(FgModel* model) { FgModel::DeleteLater(model); }
bool IsModelLoading(FgModel* model) { return model && model->headModel && !model->IsGeometryReady(); }
FaceEditTarget* EditTargetOf(FgModel* model) {
  return model ? dynamic_cast<ZarnFgFgEditIns*>(model->faceInstance) : nullptr;
}
const FaceModelFlowHooks kModelHooks = {&CreateModel, &ReleaseModel, &IsModelLoading, &EditTargetOf};

const bool g_installed = (SetFaceGenFlowHooks(&kHooks), SetFaceModelFlowHooks(&kModelHooks), true);

}  // namespace

}  // namespace NS_ZARN
