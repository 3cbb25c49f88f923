/*
 * Sets up, steps and tears down the effects library on top of the HG system, and turns creation
 * requests into library instances. Initialize builds the pieces through the derived class's hooks,
 * and Finalize takes them down once the graphics thread has let go of them. In between, a creation
 * looks up its definition in the adapter and passes it to the library manager with the placement
 * and the parent entity. Deletion by parent walks the live instance trees and asks the adapter
 * which entity each instance belongs to. Most methods check the pointers they need, so they do
 * nothing before set-up or after Finalize.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGManager.h"

#include <cmath>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Quaternion.h"

namespace ZE4VA {

namespace {

constexpr const char* kManagerSource = "ApplicationLibrary\\QFX\\ZE4VA\\Source\\FXHGManager";

// The creation options of a creation that names none: a zero-filled record made on first
// use (it lives for the whole run).
QFX::FXParamSet* DefaultOptions() {
  static QFX::FXParamSet options;
  return &options;
}

void Collect(QFX::FXInstance* instance, const FXHGAdapterBase& adapter, tl_uint32 entity,
             std::vector<QFX::FXInstance*>* out, int depth) {
  // The library refuses trees deeper than its nesting limit; a walk past it stops.
  if (!instance || depth > 256) return;
  // The instance is added before its children, so the list holds a parent ahead of its
  // descendants. A match does not end the descent, because a child can name a different entity
  // from its parent.
  if (adapter.GetParentScene(instance) == entity) out->push_back(instance);
  for (QFX::FXInstance* c = instance->GetFirstChild(); c; c = c->GetNextSibling()) {
    Collect(c, adapter, entity, out, depth + 1);
  }
}

}  // namespace

const Mtx44& FXHGAdapterBase::GetViewMatrix() const { return Mtx44Identity; }

// Column c of the transform becomes row c of the rotation, the layout handed to the quaternion
// conversion. A first column of (0, 2, 0) has length 2, so row 0 becomes (0, 1, 0) and the scale
// is 2. Only the first column's length is reported; differing lengths in the other two are
// normalised away.
void FXHGPlacementFromMatrix(const Mtx34& t, QFX::FXPosDir* placement, tl_float32* scale) {
  Mtx44 rotation = Mtx44Identity;
  tl_float32 first = 0.0f;
  for (int c = 0; c < 3; ++c) {
    const tl_float32 x = t.m[0][c], y = t.m[1][c], z = t.m[2][c];
    const tl_float32 length = std::sqrt(x * x + y * y + z * z);
    if (c == 0) first = length;
    // A zero factor for a zero column avoids the division by zero and leaves that row all zeros.
    const tl_float32 k = length > 0.0f ? 1.0f / length : 0.0f;
    rotation.m[c][0] = x * k;
    rotation.m[c][1] = y * k;
    rotation.m[c][2] = z * k;
    rotation.m[c][3] = 0.0f;
  }
  // The matrix started as the identity, so this also clears the 1 in its last corner.
  rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = rotation.m[3][3] = 0.0f;
  Quat q;
  QuatFromMtx44(&q, &rotation);
  placement->position = {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
  placement->unused = {0.0f, 0.0f, 0.0f, 0.0f};
  placement->rotation = {q.x, q.y, q.z, q.w};
  if (scale) *scale = first;
}

FXHGManagerBase::~FXHGManagerBase() {}

void FXHGManagerBase::Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 value1,
                                 tl_uint32 value2, tl_uint32 value3) {
  if (!QFX::FXIsSystemStarted()) {
    TLPanic(kManagerSource, 93,
            "FXHGManagerを作る前にFXSystemStartup()を呼んでください。QFX::FXSystemStartup(), "
            "QFX::FXSystemShutdown()によってQFXの環境のライフサイクルを管理します。FXSystemStartup()の"
            "タイミングで小規模オブジェクトアロケータを初期化します");
    return;
  }
  system_ = system;
  // The order matters from here on: the entities come from the factory, the library manager's
  // initialisation takes the adapter, and the handler is constructed with both.
  manager_ = CreateFxManager(heap);
  factory_ = CreateEntityFactory(heap, system);
  if (factory_) {
    collectorFactory_ = factory_->CreateCollectorFactoryEntity(1u << 24);
    scenes_[0] = factory_->CreateAddOrderSceneEntity();
    scenes_[1] = factory_->CreateAddOrderSceneEntity();
  }
  adapter_ = CreateAdapter(heap);
  InitializeAdapter(heap, value1, value2, value3);
  // The entities made above stay in their fields on this early return, so Finalize can still
  // release them.
  if (!manager_ || !adapter_) return;
  manager_->Initialize(adapter_, heap, 20, 1000, 10, 20);
  void* memory = TLAllocate(sizeof(QFX::FXBasicActionHandler), 4, heap);
  if (!memory) return;  // no handler registered
  // Constructed in place in memory from the given heap; Finalize destroys it with TLDelete.
  handler_ = ::new (memory) QFX::FXBasicActionHandler(manager_, adapter_);
  manager_->AddHandler(handler_, -1);
}

void FXHGManagerBase::Finalize() {
  // Instances go while the manager and adapter still exist, and the empty frames follow so that
  // the deletions are submitted before the entities are released.
  DeleteAllEffects();
  SubmitEmptyFrame();
  SubmitEmptyFrame();
  if (manager_) {
    manager_->Finalize();
    TLDelete(manager_);
    manager_ = nullptr;
  }
  if (adapter_) {
    adapter_->FinalizeAdapter();
    TLDelete(adapter_);
    adapter_ = nullptr;
  }
  if (handler_) {
    TLDelete(handler_);
    handler_ = nullptr;
  }
  // The remaining entities are released by command, so the system pointer has to last until the
  // end and is cleared last.
  TLHG::HGCommandWriter* writer = system_ ? system_->GetWriter() : nullptr;
  for (tl_uint32& scene : scenes_) {
    if (scene && writer) TLHG::HGCommandWriter::ReleaseEntity(writer, scene);
    scene = 0;
  }
  if (factory_) {
    TLDelete(factory_);
    factory_ = nullptr;
  }
  if (collectorFactory_ && writer) TLHG::HGCommandWriter::ReleaseEntity(writer, collectorFactory_);
  collectorFactory_ = 0;
  system_ = nullptr;
}

void FXHGManagerBase::SubmitEmptyFrame() {
  if (system_) system_->Submit(0);
}

void FXHGManagerBase::BeginFrame() {
  if (system_ && collectorFactory_) {
    TLHG::HGCommandWriter* writer = system_->GetWriter();
    writer->BeginPacket(kFXHGCmdTrimCollectors, collectorFactory_);
    writer->EndPacket();
  }
  if (manager_) manager_->EndUpdate();
}

void FXHGManagerBase::UploadView() {
  if (!system_ || !adapter_ || !scenes_[0]) return;
  SetFxSceneMatrix(system_->GetWriter(), scenes_[0], &adapter_->GetViewMatrix().m[0][0]);
}

void FXHGManagerBase::Update(tl_float32 frameTime) {
  // The hook runs before the step so that the adapter's changes count in the same frame.
  // StepEffects is virtual, so a derived manager can replace the step and keep this order.
  if (adapter_) adapter_->BeforeUpdate();
  StepEffects(frameTime);
}

void FXHGManagerBase::StepEffects(tl_float32 frameTime) {
  if (manager_) manager_->Update(frameTime);
}

QFX::FXInstance* FXHGManagerBase::Create(tl_int32 effectId, const QFX::FXPosDir& placement, QFX::FXParamSet* options,
                                         tl_uint32 parentEntity, tl_uint32 word1, tl_uint32 word2) {
  return CreateAtPlacement(effectId, placement, options, parentEntity, false, word1, word2);
}

QFX::FXInstance* FXHGManagerBase::CreateScaled(tl_int32 effectId, const Mtx34& transform, QFX::FXParamSet* options,
                                               tl_uint32 parentEntity, tl_uint32 word1, tl_uint32 word2,
                                               tl_float32* scale) {
  QFX::FXPosDir placement;
  tl_float32 s = 0.0f;
  FXHGPlacementFromMatrix(transform, &placement, &s);
  // Goes through the virtual Create, so an override of it also governs scaled creation. On failure
  // the caller's scale is set to 0.
  QFX::FXInstance* made = Create(effectId, placement, options, parentEntity, word1, word2);
  if (scale) *scale = made ? s : 0.0f;
  return made;
}

QFX::FXInstance* FXHGManagerBase::CreateAtPlacement(tl_int32 effectId, const QFX::FXPosDir& placement,
                                                    QFX::FXParamSet* options, tl_uint32 parentEntity,
                                                    bool loadControl, tl_uint32, tl_uint32) {
  if (!manager_ || !adapter_) return nullptr;
  const void* resource = adapter_->FindEffectResource(effectId);
  if (!resource) return nullptr;
  // No parent instance; the parent entity travels as the set-up's start argument to the
  // adapter's binding of the instance. The library's set-up takes no trailing words.
  return manager_->SetUpEffectInstance(resource, options ? options : DefaultOptions(), &placement, nullptr, nullptr,
                                       loadControl, static_cast<tl_int32>(parentEntity), 0, false, false, 0, nullptr,
                                       nullptr, 0);
}

void FXHGManagerBase::DeleteAllEffects() {
  if (manager_) manager_->DeleteAllInstances();
}

void FXHGManagerBase::DeleteEffectsUnder(tl_uint32 parentEntity) {
  if (!manager_ || !adapter_) return;
  // Instances are gathered first and deleted afterwards, because deleting during the walk would
  // disturb the child and sibling links being followed. An entity of 0 matches the instances for
  // which the adapter reports no parent.
  std::vector<QFX::FXInstance*> found;
  found.reserve(adapter_->GetInstanceCountHint());
  for (QFX::FXInstanceGroup* g = manager_->GetFirstRootRecord(); g; g = g->nextRecord) {
    for (QFX::FXInstance* i = g->firstRoot; i; i = i->GetNextSibling()) Collect(i, *adapter_, parentEntity, &found, 0);
  }
  for (QFX::FXInstance* i : found) {
    // An earlier deletion in this loop may already have removed a later entry, so each pointer is
    // checked with the manager before it is used.
    if (manager_->GetLiveInstance(i)) manager_->DeleteInstance(i);
  }
}

}  // namespace ZE4VA
