/*
 * Carries a face from its editable state to the drawn head across two threads. The main thread
 * polls in FgModel::Update: dirty flags on the face instance become job requests, and a job found
 * in state 2 becomes a command packet to the model's update entity. That entity runs on the
 * graphics thread, tests the state again, copies the result into the head model or uploads the
 * texture, and for geometry puts the jobs back to state 0. The job states and the appliedOnce
 * flags are what both threads share, so their order of change matters.
 */
#include "Source/FaceGen/FgModel.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/FaceGen/ZarnFgFgEditIns.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(FgModelUpdateEntity, "FgModelUpdateEntity");
TL_RUNTIME_BASE_CLASS(FgModelUpdateEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(FgModelUpdateEntitySeed, "FgModelUpdateEntitySeed");
TL_RUNTIME_BASE_CLASS(FgModelUpdateEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(FgFlverInfoGenEntity, "FgFlverInfoGenEntity");
TL_RUNTIME_BASE_CLASS(FgFlverInfoGenEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(FgFlverInfoGenEntitySeed, "FgFlverInfoGenEntitySeed");
TL_RUNTIME_BASE_CLASS(FgFlverInfoGenEntitySeed, TLHG::HGEntitySeed);


namespace {

// Null while there is no draw environment. Code that records commands tests the resulting writer,
// so a model can be made and updated without a graphics system.
TLHG::HGSystem* FaceSystem() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  return env ? env->GetSystem() : nullptr;
}

TLHG::HGCommandWriter* FaceWriter() { return ResLiveWriter(FaceSystem()); }

// Drops the command when there is no writer or the entity handle is 0, which is what updateEntity
// holds if no update entity was recorded. The cursor is rounded up before the packet is closed, so
// an end offset of 6 becomes 8 and the next packet starts on a 4-byte boundary.
void WriteNoPayload(TLHG::HGCommandWriter* writer, tl_uint32 code, tl_uint32 entity) {
  if (!writer || !entity) return;
  writer->BeginPacket(code, entity);
  writer->cursor = TLHG::HGAlignUp(writer->cursor, 4);
  writer->EndPacket();
}

void DeleteFgModel(void* model) { TLDelete(static_cast<FgModel*>(model)); }

}  // namespace

void FgModelApplyGeometry(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  WriteNoPayload(writer, kCmdFgModelApplyGeometry, entity);
}

void FgModelApplyTexture(TLHG::HGCommandWriter* writer, tl_uint32 entity) {
  WriteNoPayload(writer, kCmdFgModelApplyTexture, entity);
}

// ---- the model

FgModel::FgModel(PlayerGameData* player, bool editable) : owner(player) {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  ZarnFgCtlIns* ctl = man ? man->ctl : nullptr;
  if (editable) {
    faceInstance = new (16, TLGetDefaultHeap()) ZarnFgFgEditIns(ctl, owner);
  } else {
    faceInstance = new (16, TLGetDefaultHeap()) ZarnFgFgIns(ctl, owner);
  }
  if (faceInstance) {
    // The age read from the instance moves up one year per construction and wraps past 65: 30
    // becomes 31, while 64.5 becomes 65.5 and so 15.
    tl_float32 age = faceInstance->GetAge() + 1.0f;
    if (age > 65.0f) age = 15.0f;
    faceInstance->SetAge(age);
  }
  // The jobs come before the head model and the update entity because both of those ask this model
  // for its face texture entity, which is 0 until textureJob is set.
  if (man && faceInstance) {
    textureJob = man->AddTextureJob(faceInstance);
    geometryJob[0] = man->AddGeometryJob(faceInstance, 0);
    geometryJob[1] = man->AddGeometryJob(faceInstance, 1);
  }
  if (man && man->headModelData) {
    headModel = new (16, TLGetDefaultHeap()) FgFlverModel(man->headModelData, man->headModelSize, this);
    if (headModel) headModel->SelectFaceTextures(alternateSet, owner ? owner->textureSet : 0);
  }
  // Recorded last: the entity's constructor reads headModel and the texture job through this
  // pointer on the graphics thread, so those fields must be complete before the seed goes into the
  // stream.
  TLHG::HGSystem* system = FaceSystem();
  if (ResLiveWriter(system)) updateEntity = CreateFgModelUpdate(system, this);
}

FgModel::~FgModel() {
  // Only records the release; the entity's destructor runs later on the graphics thread, after the
  // members below are gone, and so must not reach through its model pointer.
  if (updateEntity) {
    if (TLHG::HGCommandWriter* writer = FaceWriter()) TLHG::HGCommandWriter::ReleaseEntity(writer, updateEntity);
  }
  updateEntity = 0;
  TLDelete(headModel);
  headModel = nullptr;
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  for (ZarnFgGeoIns*& job : geometryJob) {
    if (man) {
      man->RemoveGeometryJob(job);
    } else {
      TLDelete(job);
    }
    job = nullptr;
  }
  if (man) {
    man->RemoveTextureJob(textureJob);
  } else {
    TLDelete(textureJob);
  }
  textureJob = nullptr;
  // The face instance goes last because the texture and geometry jobs were created on it and have
  // to be removed first.
  if (man) {
    man->ReleaseFaceInstance(faceInstance);
  } else {
    TLDelete(faceInstance);
  }
  faceInstance = nullptr;
}

void FgModel::DeleteLater(FgModel* model) { FaceGenDeferDelete(model, &DeleteFgModel); }

// Requests go out before the states are tested, and each dirty flag is cleared in the same pass
// whether or not a request could be made. Several edits between two calls therefore collapse into
// one request per job.
void FgModel::Update() {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  if (faceInstance) {
    if (alternateSet != faceInstance->alternateSet) {
      __atomic_store_n(&faceInstance->alternateSet, alternateSet, __ATOMIC_RELAXED);
      faceInstance->textureDirty = 1;
    }
    if (faceInstance->geometryDirty) {
      if (man && geometryJob[0] && geometryJob[1]) {
        // Job 0 is requested before job 1; the graphics thread tests only job 1 and relies on job
        // 0 being finished by then.
        man->RequestGeometry(geometryJob[0]);
        man->RequestGeometry(geometryJob[1]);
      }
      faceInstance->geometryDirty = 0;
    }
    TLHG::HGCommandWriter* writer = FaceWriter();
    // The state stays 2 until the graphics thread has run the command, so several frames may send
    // it. The entity's own test of the state turns the surplus commands into no-ops.
    if (geometryJob[1] && geometryJob[1]->GetState() == 2) FgModelApplyGeometry(writer, updateEntity);
    if (faceInstance->textureDirty) {
      if (man && textureJob) man->RequestTexture(textureJob);
      faceInstance->textureDirty = 0;
    }
    if (textureJob && textureJob->GetState() == 2) FgModelApplyTexture(writer, updateEntity);
  }
  if (headModel) headModel->SelectFaceTextures(alternateSet, owner ? owner->textureSet : 0);
}

// True once both meshes have been written to the vertex buffers at least once. The acquire loads
// pair with the release stores made after WriteGeneratedVertices, so a true answer also means that
// those writes have happened.
bool FgModel::IsGeometryReady() const {
  return geometryJob[0] && geometryJob[1] && geometryJob[0]->appliedOnce.load(std::memory_order_acquire) &&
         geometryJob[1]->appliedOnce.load(std::memory_order_acquire);
}

void FgModel::GetInstanceVector(tl_float32 out[4]) const {
  if (textureJob) {
    textureJob->GetColourOffset(out);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  }
}

// The pointers refer to the job's own arrays and nothing is copied, so they are good only while
// the job lives and its result is not being regenerated. An unknown mode or a missing job gives
// null pointers and a count of 0.
FgGeneratedOutput FgModel::GetGeneratedOutput(tl_int32 mode) const {
  FgGeneratedOutput out;
  if (mode < 0 || mode > 1 || !geometryJob[mode]) return out;
  const ZarnFgGeoIns* job = geometryJob[mode];
  out.positions = job->positions;
  out.packed = job->normals;
  out.count = job->vertexCount;
  return out;
}

tl_uint32 FgModel::GetFaceTextureEntity() const { return textureJob ? textureJob->textureEntity : 0; }

// ---- entities

bool FgModelUpdateEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code == kCmdFgModelApplyGeometry) {
    FgModel* m = model_;
    ZarnFgGeoIns* job0 = m ? m->geometryJob[0] : nullptr;
    ZarnFgGeoIns* job1 = m ? m->geometryJob[1] : nullptr;
    // Only job 1 is tested: the worker finishes a model's job 0 no later than its job 1.
    if (m && m->headModel && job0 && job1 && job1->GetState() == 2) {
      // Both jobs leave state 2 before the copy and reach 0 only after it, so a test for a
      // finished result fails while the arrays are being read.
      job0->SetState(3);
      job1->SetState(3);
      m->headModel->WriteGeneratedVertices(GetOwner());
      job0->SetState(0);
      job1->SetState(0);
      job0->appliedOnce.store(1, std::memory_order_release);
      job1->appliedOnce.store(1, std::memory_order_release);
    }
    return true;
  }
  if (code == kCmdFgModelApplyTexture) {
    if (model_ && model_->textureJob && model_->textureJob->GetState() == 2) model_->textureJob->Upload();
    return true;
  }
  return HGEntity::ExecuteGameCommand(code, reader);
}

FgModelUpdateEntity::FgModelUpdateEntity(TLHG::HGSystem* system, tl_uint32 handle, FgModel* model)
    : HGEntity(system, handle), model_(model) {
  // The face texture's create command was recorded before this entity's (the texture job
  // is made first), so the entity exists when the model has one.
  if (!system || !model || !model->headModel || !model->GetFaceTextureEntity()) return;
  TLHG::HGEntity* texture = system->GetEntityManager()->FindLiveEntity(model->GetFaceTextureEntity());
  if (!texture) return;
  faceTextureReferences_ = model->headModel->BindGeneratedFaceTexture(texture);
  // The pointer is kept only with a non-zero count, so the destructor's loop does not touch a null
  // texture.
  if (faceTextureReferences_) faceTexture_ = texture;
}

FgModelUpdateEntity::~FgModelUpdateEntity() {
  // The head model is gone by now (the model is deleted before this entity's release
  // runs); its bound entries' references are given back here, on the graphics thread.
  for (; faceTextureReferences_; --faceTextureReferences_) faceTexture_->Release();
  faceTexture_ = nullptr;
}

TLHG::HGEntity* FgModelUpdateEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FgModelUpdateEntity>(system, handle, model);
}

FgFlverInfoGenEntity::FgFlverInfoGenEntity(TLHG::HGSystem* system, tl_uint32 handle, FgFlverModel* model)
    : HGEntity(system, handle) {
  if (model) model->DetectVertexFormats(system);
}

// The table is one per program, not per model. Once it is gone, GetMode answers 2 and GetMapping
// -1 for every primitive, so this entity has to outlive the head models that still take generated
// vertices.
FgFlverInfoGenEntity::~FgFlverInfoGenEntity() { FgFlverModelInfo::Destroy(); }

bool FgFlverInfoGenEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code == kCmdFgFlverInfoGen) return true;
  return HGEntity::ExecuteGameCommand(code, reader);
}

TLHG::HGEntity* FgFlverInfoGenEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FgFlverInfoGenEntity>(system, handle, model);
}

// Answers the handle at once, while the entity itself is built when the graphics thread reaches
// the seed. The model pointer travels in the seed and must stay valid until then.
tl_uint32 CreateFgModelUpdate(TLHG::HGSystem* system, FgModel* model) {
  return RecordGameSeed<FgModelUpdateEntitySeed>(system, model);
}

tl_uint32 CreateFgFlverInfoGen(TLHG::HGSystem* system, FgFlverModel* model) {
  return RecordGameSeed<FgFlverInfoGenEntitySeed>(system, model);
}

}  // namespace NS_ZARN
