// A face-generated head: one face instance (read from the owner's face bytes), one face
// texture job, two face geometry jobs and the head model built from the face data set.
// Each frame its owner calls Update, which turns changes of the face into requests to the
// face-generation manager and, once the worker has finished a result, sends the model's
// update entity the command that applies it on the graphics thread.
//
// Graphics-thread entities: FgModelUpdateEntity (one per model; 0x806C applies the
// geometry, 0x806D uploads the texture) and FgFlverInfoGenEntity (one per manager; owns
// the head-model information). Owners delete an FgModel through the deferred-delete
// manager, so commands already recorded for it run first.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/FaceGen/FgFlverModel.h"

namespace NS_ZARN {

class PlayerGameData;
class ZarnFgFgIns;
class ZarnFgTextureIns;
class ZarnFgGeoIns;

enum : tl_uint32 {
  kCmdFgFlverInfoGen = 0x806B,
  kCmdFgModelApplyGeometry = 0x806C,
  kCmdFgModelApplyTexture = 0x806D,
};

class FgModel {
 public:
  // Needs the manager; a model made without its control set, head model bytes or
  // triangle models has jobs that stay idle.
  FgModel(PlayerGameData* owner, bool editable);
  virtual ~FgModel();
  FgModel(const FgModel&) = delete;
  FgModel& operator=(const FgModel&) = delete;

  void Update();
  bool IsGeometryReady() const;
  // The texture job's colour offset (zeros without one).
  void GetInstanceVector(tl_float32 out[4]) const;
  // The generated output of a mode (0 the face mesh, 1 the eyes; none for others).
  FgGeneratedOutput GetGeneratedOutput(tl_int32 mode) const;
  // The face texture entity (0 without one).
  tl_uint32 GetFaceTextureEntity() const;

  // The deferred-delete manager's function for an FgModel.
  static void DeleteLater(FgModel* model);

  ZarnFgFgIns* faceInstance = nullptr;
  ZarnFgTextureIns* textureJob = nullptr;
  ZarnFgGeoIns* geometryJob[2] = {nullptr, nullptr};
  FgFlverModel* headModel = nullptr;
  PlayerGameData* owner = nullptr;
  tl_uint32 updateEntity = 0;
  tl_uint8 alternateSet = 0;
};

class FgModelUpdateEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Puts the model's face texture entity into the head model's entries given over to it
  // (the entity holds those references).
  FgModelUpdateEntity(TLHG::HGSystem* system, tl_uint32 handle, FgModel* model);
  // Gives back the face texture references the head model's entries held.
  ~FgModelUpdateEntity() override;
  // 0x806C, 0x806D: handled whether or not anything was done; others are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
  FgModel* GetModel() const { return model_; }

 private:
  FgModel* model_;
  TLHG::HGEntity* faceTexture_ = nullptr;
  tl_uint32 faceTextureReferences_ = 0;
};

class FgModelUpdateEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FgModelUpdateEntitySeed(FgModel* m) : model(m) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
  FgModel* model;
};

class FgFlverInfoGenEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // With a model, completes the head-model information: each generated primitive's
  // vertex format slot (FgFlverModel::DetectVertexFormats).
  FgFlverInfoGenEntity(TLHG::HGSystem* system, tl_uint32 handle, FgFlverModel* model);
  // Deletes the head-model information.
  ~FgFlverInfoGenEntity() override;
  // 0x806B is accepted and does nothing; others are not handled.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;
};

class FgFlverInfoGenEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FgFlverInfoGenEntitySeed(FgFlverModel* m) : model(m) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
  FgFlverModel* model;
};

// The entity factory's operations for the two seeds (each carries one value: the model
// the entity serves), as RecordGameSeed records.
tl_uint32 CreateFgModelUpdate(TLHG::HGSystem* system, FgModel* model);
tl_uint32 CreateFgFlverInfoGen(TLHG::HGSystem* system, FgFlverModel* model);

// The two command writers (no payload).
void FgModelApplyGeometry(TLHG::HGCommandWriter* writer, tl_uint32 entity);
void FgModelApplyTexture(TLHG::HGCommandWriter* writer, tl_uint32 entity);

}  // namespace NS_ZARN
