// For the model-drawing tests: a FLVER model built in code (materials with their
// parameters, bones with boxes, primitives with draw records, no GPU buffers), the render
// fixture with a game draw context, and a collector that notes what it was offered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/ModelDraw/FlverDraw.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderConstantGhost.h"

namespace modeldrawtest {

using namespace rendertest;
using namespace NS_ZARN::rs;

inline void Found(MtdParam* p, tl_uint32 bit) { p->ParamFoundBits[bit >> 5] |= 1u << (bit & 31); }

// The shader-set handle the table gives for (mode, lights, variant, form): not a live
// entity, so binding it only records the handle on the context.
inline tl_uint32 SetHandle(tl_int32 mode, tl_int32 lights, tl_int32 variant, tl_int32 form) {
  return 100000u + static_cast<tl_uint32>(mode * 1000 + lights * 100 + variant * 10 + form);
}

// A model in test-owned tables; the model gives them up before it goes.
class TestModel {
 public:
  // n materials (blend mode 0 each, every mesh mask bit set) and bones with unit boxes
  // at the origin and identity matrices.
  TestModel(tl_uint32 materials, tl_int32 bones) : model_(new FlverModel()) {
    for (tl_uint32 i = 0; i < materials; ++i) {
      params_.push_back(std::make_unique<MtdParam>());
      MtdParam* p = params_.back().get();
      p->BlendMode = 0;
      Found(p, kMtdBlendMode);
      for (int m = 0; m < MtdParam::kModes; ++m) {
        for (int d = 0; d < MtdParam::kPointLights; ++d) {
          for (int k = 0; k < MtdParam::kVariants; ++k) {
            for (int f = 0; f < 2; ++f) p->ShaderSetTable[m][d][k][f] = SetHandle(m, d, k, f);
          }
        }
      }
      entries_.push_back(MdlMatEntry{p, 0, 0xFFFFu << 7, 0xFFFFFFFFu});
    }
    model_->materials.count = materials;
    model_->materials.entries = entries_.data();
    boneRecords_.resize(static_cast<size_t>(bones));
    for (size_t i = 0; i < boneRecords_.size(); ++i) {
      MdlObjBoneRecord& r = boneRecords_[i];
      r.boxMin = {-0.5f, -0.5f, -0.5f, 1.0f};
      r.boxMax = {0.5f, 0.5f, 0.5f, 1.0f};
      r.boneName = BoneName(static_cast<int>(i));
    }
    model_->bones.boneCount = static_cast<tl_int16>(bones);
    model_->bones.recordCount = static_cast<tl_int16>(bones);
    model_->bones.boneRecords = bones ? boneRecords_.data() : nullptr;
    for (MdlMtx* set : {&model_->bindMatrices, &model_->inverseBindMatrices, &model_->localMatrices}) {
      set->Resize(bones);
      set->mode = MdlMtx::kModeWorld;
      for (tl_int32 i = 0; i < bones; ++i) set->matrices[i] = Identity();
    }
    model_->localMatrices.mode = MdlMtx::kModeLocal;
  }
  ~TestModel() {
    model_->materials.count = 0;
    model_->materials.entries = nullptr;
    model_->primitives.count = 0;
    model_->primitives.records = nullptr;
    model_->bones.boneRecords = nullptr;
    model_->bones.boneCount = 0;
    model_->bones.recordCount = 0;
    model_->dummies.dummies = nullptr;
    model_->dummies.dummyCount = 0;
    model_->dummies.idTable = nullptr;
    model_->dummies.idCount = 0;
    delete model_;
  }
  TestModel(const TestModel&) = delete;
  TestModel& operator=(const TestModel&) = delete;

  static Mtx34 Identity() {
    Mtx34 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    return m;
  }

  // A primitive of material mat whose record 0 (and only it) draws a list of indexCount
  // indices over vertices 0..maxIndex from firstIndex; bones 0.. of the given count.
  MdlPrimRecord& AddPrimitive(tl_int32 mat, tl_int32 indexCount = 3, tl_int32 maxIndex = 2, tl_int32 firstIndex = 0,
                              tl_uint8 boneCount = 1) {
    MdlPrimRecord r = {};
    r.material = mat;
    r.boneCount = boneCount;
    for (tl_int16& b : r.bones) b = -1;
    for (tl_uint8 b = 0; b < boneCount; ++b) r.bones[b] = static_cast<tl_int16>(b);
    for (MdlDrawRecord& d : r.records) d = MdlDrawRecord{-1, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
    for (MdlDrawRecord* d : {&r.records[0], &r.records[3], &r.records[6]}) {
      *d = MdlDrawRecord{static_cast<tl_int32>(prims_.size() * 9), 3, 0, 0, 0, maxIndex, firstIndex, indexCount,
                         {0, 0, 0}};
    }
    prims_.push_back(r);
    model_->primitives.count = static_cast<tl_uint32>(prims_.size());
    model_->primitives.records = prims_.data();
    return prims_.back();
  }
  // A dummy of the id on bone 0 at the bind pose's origin moved by offset.
  void AddDummy(tl_int16 id, const Vec4& offset) {
    MdlDmyRecord d = {};
    d.hasOrientation = 1;
    d.refId = id;
    d.parentBone = 0;
    d.attachBone = 0;
    d.localMatrix = {};
    d.localMatrix.m[0][0] = d.localMatrix.m[1][1] = d.localMatrix.m[2][2] = d.localMatrix.m[3][3] = 1.0f;
    d.localMatrix.m[3][0] = offset.x;
    d.localMatrix.m[3][1] = offset.y;
    d.localMatrix.m[3][2] = offset.z;
    dummies_.push_back(d);
    // Ids in ascending order, one dummy each, then the end entry.
    if (!ids_.empty()) ids_.pop_back();
    ids_.push_back(MdlDmyId{id, static_cast<tl_int16>(dummies_.size() - 1)});
    const tl_int32 count = static_cast<tl_int32>(ids_.size());
    ids_.push_back(MdlDmyId{0x7FFF, static_cast<tl_int16>(dummies_.size())});
    model_->dummies.dummies = dummies_.data();
    model_->dummies.dummyCount = static_cast<tl_int32>(dummies_.size());
    model_->dummies.idTable = ids_.data();
    model_->dummies.idCount = count;
  }
  // "b0", "b1", ...; a test that wants a bone the body lacks renames it.
  static const tl_wchar* BoneName(int i) {
    static const tl_wchar* const kNames[] = {u"b0", u"b1", u"b2", u"b3", u"b4", u"b5", u"b6", u"b7"};
    return i < 8 ? kNames[i] : u"bx";
  }
  MtdParam* Param(tl_uint32 i) { return params_[i].get(); }
  MdlMatEntry& Entry(tl_uint32 i) { return entries_[i]; }
  MdlObjBoneRecord& Bone(tl_int32 i) { return boneRecords_[static_cast<size_t>(i)]; }
  FlverModel* Get() { return model_; }
  const FlverModel* operator->() const { return model_; }

 private:
  FlverModel* model_;
  std::vector<std::unique_ptr<MtdParam>> params_;
  std::vector<MdlMatEntry> entries_;
  std::vector<MdlObjBoneRecord> boneRecords_;
  std::vector<MdlPrimRecord> prims_;
  std::vector<MdlDmyRecord> dummies_;
  std::vector<MdlDmyId> ids_;
};

// Notes every entity it is offered.
class NotingCollector : public HGDrawEntityCollector {
 public:
  explicit NotingCollector(std::vector<HGDrawEntity*>* taken) : taken_(taken) {}
  bool Collect(HGDrawEntity* entity, tl_uint32) override {
    taken_->push_back(entity);
    return true;
  }

 private:
  std::vector<HGDrawEntity*>* taken_;
};
class NotingFactory : public HGDrawEntityCollectorFactoryEntity {
 public:
  NotingFactory(HGSystem* s, tl_uint32 h, std::vector<HGDrawEntity*>* taken)
      : HGDrawEntityCollectorFactoryEntity(s, h), taken_(taken) {}
  HGDrawEntityCollector* CreateCollector(HGDrawEntityItemBuffer*) override {
    void* block = TLAllocate(sizeof(NotingCollector), 16, HGGetEntityHeap(GetOwner()));
    return block ? ::new (block) NotingCollector(taken_) : nullptr;
  }

 private:
  std::vector<HGDrawEntity*>* taken_;
};
class NotingFactorySeed : public HGEntitySeed {
 public:
  explicit NotingFactorySeed(std::vector<HGDrawEntity*>* taken) : taken_(taken) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<NotingFactory>(s, h, taken_); }

 private:
  std::vector<HGDrawEntity*>* taken_;
};

// The render fixture with a game draw context on the memory device.
class ModelDrawFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (HasFatalFailure()) return;
    const tl_uint32 factory = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory)->CreateDrawContext(device_));
  }
  void TearDown() override {
    if (context_) TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    context_ = nullptr;
    RenderFixture::TearDown();
  }
  // The context in a stage: its index and stage word.
  ZarnDrawContext* Stage(tl_int32 index, tl_uint32 word) {
    context_->stageIndex = index;
    context_->stageMask = word;
    return context_;
  }
  FlverDrawParams Params(tl_uint32 stageWord) {
    FlverDrawParams p;
    p.context = Stage(0, stageWord);
    return p;
  }
  std::vector<std::string> Draws() { return CallsStarting("DrawIndexedPrimitive("); }
  tl_uint32 State(tl_uint32 s) { return device_->GetRenderStateCached(s); }

  ZarnDrawContext* context_ = nullptr;
};

// A ghost look of the ghost block's slots, with the opacity its texture colour's alpha gives.
class OpacityLook : public NS_ZARN::GhostLookSource {
 public:
  explicit OpacityLook(float opacity) { look_.texColor = {0.25f, 0.3f, 0.35f, opacity}; }
  const NS_ZARN::GhostLook& GetGhostLook() const override { return look_; }

 private:
  NS_ZARN::GhostLook look_ = {};
};

}  // namespace modeldrawtest
