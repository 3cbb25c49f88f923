// Fuzz harness: arbitrary bytes loaded as an effect image, with the file size they
// come with. A refused image gives null; an accepted one is walked: every object of the
// definition's sets is asked its data type, reference kind and (for stored values) its
// values, the cluster parts of its parameters are built; then every object of the image
// is evaluated by its family (and the definition's triggers are checked); then the
// definition's states and actions run for a few frames on instances of it (sequences at a few times, their bounds, a clone and a
// compile into a buffer of the size they tell; arrays element by element; expression
// nodes), and the image goes again. The particle appearances' block builders are
// registered, so the loader builds the blocks of the billboard, distortion and
// radial-blur actions; every state action's list also goes through all four builders,
// and each block made must be one the stored-form check accepts. The cluster billboard's
// builder runs over the same lists (its initial values taken from entries 10-12), and a
// block it makes draws a small cluster: update, vertices and all four index layouts
// into buffers of exactly the size the appearance asks for. A definition whose parameters
// name a cluster emitter, movement and cluster billboard gets their blocks at load; a
// cluster draw body made from them is stepped for a few frames with large emission
// requests, and its live count must stay within its capacity.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXDrawBodies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/fuzz/FuzzAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

volatile tl_int64 gSink;

void Walk(const QFX::FXParamSet& set, int depth) {
  if (depth > 80) std::abort();  // the loader refuses deeper nesting
  for (tl_int32 i = 0; i < set.count; ++i) {
    QFX::FXParam* p = set.params[i];
    if (!p) continue;
    gSink = gSink + p->GetDataType() + p->GetReferenceKind();
    if (p->Resolve(nullptr) == p && p->GetDataType() == QFX::kFXDataInt) {
      gSink = gSink + static_cast<QFX::FXIntParam*>(p)->GetValue(nullptr);
    }
    if (p->GetDataType() == QFX::kFXDataAction) {
      auto* a = static_cast<QFX::FXActionParam*>(p);
      if (QFX::FXParamSet* o = a->GetOverrides(nullptr)) Walk(*o, depth + 1);
    }
  }
}

template <class V>
tl_int64 Sum(const V& v) {
  if constexpr (std::is_same_v<V, tl_int32>) {
    return v;
  } else if constexpr (std::is_same_v<V, tl_float32>) {
    return v == v ? static_cast<tl_int64>(v > 1e9f ? 1e9f : v < -1e9f ? -1e9f : v) : 0;
  } else {
    return 1;
  }
}

// A sequence: values at a few times, bounds, a clone, and each component compiled into a
// buffer of exactly the size it tells (the last word guarded).
template <class K>
void Sequence(QFX::FXParam* p) {
  auto* s = static_cast<K*>(p);
  for (const tl_float32 t : {-1.0f, 0.0f, 0.25f, 1.0f, 1e9f}) gSink = gSink + Sum(s->Evaluate(nullptr, t));
  gSink = gSink + Sum(s->GetMaximum(nullptr)) + Sum(s->GetMinimum(nullptr)) + s->IsConstant(nullptr) +
          s->GetInterpolationMode(nullptr) + s->GetKeyCount(nullptr);
  QFX::FXParam::Delete(s->Clone(nullptr, TLGetDefaultHeap(), 0));
  for (tl_int32 c = 0; c < 4; ++c) {
    tl_int32 counter = 0;
    const tl_uint32 runtimeBytes = s->GetRuntimeCurveSize(&counter);
    const tl_uint32 bytes = p->GetCurveSize(c);
    if (bytes > (1u << 22) || runtimeBytes > (1u << 22)) continue;
    std::vector<tl_uint8> data(bytes + 4, 0xA5), runtimeData(runtimeBytes + 4, 0xA5);
    std::vector<tl_int32> ids(8);
    std::vector<QFX::FXCurveRecord> records(8);
    QFX::FXCurveRecord record{};
    QFX::FXRuntimeCurves runtime{ids.data(), records.data(), 8, runtimeData.data(), 0};
    tl_uint8* cursor = data.data();
    if (p->WriteCurve(nullptr, &record, &cursor, &runtime, c)) {
      // What was written is what was told.
      if (cursor != data.data() + bytes) std::abort();
    }
    if (data[bytes] != 0xA5 || runtimeData[runtimeBytes] != 0xA5) std::abort();
  }
}

template <class K>
void Array(QFX::FXParam* p) {
  auto* a = static_cast<K*>(p);
  const tl_int32 n = a->GetCount(nullptr);
  for (tl_int32 i = -1; i <= n && i < 4096; ++i) gSink = gSink + Sum(a->GetElement(nullptr, i));
  QFX::FXParam::Delete(a->Clone(nullptr, TLGetDefaultHeap(), 0));
}

void Evaluate(void* object, tl_int32 code) {
  const QFX::FXParamClassOps* ops = QFX::FXGetParamClassOps(code);
  const QFX::FXParamClassInfo* info = QFX::FXGetParamClassInfo(code);
  if (!ops || !info) std::abort();  // the loader makes only classes it can load
  if (QFX::FXEvaluatableNode* node = ops->asNode(object)) {
    if (info->nodeResult == QFX::FXNodeType::kInt) {
      gSink = gSink + static_cast<QFX::FXEvaluatable<tl_int32>*>(node)->Evaluate(nullptr, nullptr);
    } else {
      gSink = gSink + Sum(static_cast<QFX::FXEvaluatable<tl_float32>*>(node)->Evaluate(nullptr, nullptr));
    }
    return;
  }
  QFX::FXParam* p = ops->asParam(object);
  if (!p) return;
  switch (p->GetDataType()) {
    case QFX::kFXDataIntSequence:
      return Sequence<QFX::FXIntSequenceParam>(p);
    case QFX::kFXDataFloatSequence:
      return Sequence<QFX::FXFloatSequenceParam>(p);
    case QFX::kFXDataRGBASequence:
      return Sequence<QFX::FXRGBASequenceParam>(p);
    case QFX::kFXDataPosSequence:
      return Sequence<QFX::FXPosSequenceParam>(p);
    case QFX::kFXDataPosDirSequence:
      return Sequence<QFX::FXPosDirSequenceParam>(p);
    case QFX::kFXDataTickSequence:
      return Sequence<QFX::FXTickSequenceParam>(p);
    case QFX::kFXDataIntArray:
      return Array<QFX::FXIntArrayParam>(p);
    case QFX::kFXDataFloatArray:
      return Array<QFX::FXFloatArrayParam>(p);
    case QFX::kFXDataRGBAArray:
      return Array<QFX::FXRGBAArrayParam>(p);
    case QFX::kFXDataPosArray:
      return Array<QFX::FXPosArrayParam>(p);
    case QFX::kFXDataPosDirArray:
      return Array<QFX::FXPosDirArrayParam>(p);
    default:
      break;
  }
}

// Runs the definition's states for a few frames: a root set up on it (its first state's
// actions run, its children being the same definition) and every live instance stepped.
void RunDefinition(QFX::FXCreatableEffect* definition) {
  qfxfuzz::Adapter adapter;
  adapter.definition = definition;
  QFX::FXManager* manager = new QFX::FXManager();
  if (!manager) return;
  if (manager->Initialize(&adapter, TLGetDefaultHeap(), 20, 1000, 2, 0)) {
    QFX::FXBasicActionHandler handler(manager, &adapter);
    manager->AddHandler(&handler, -1);
    manager->SetUpEffectInstance(definition->resourceKey, nullptr, nullptr, nullptr, nullptr, false, 0, 0, false, false,
                                 0, nullptr, nullptr, 0);
    for (int frame = 0; frame < 4; ++frame) {
      QFX::FXInstance* live[256];
      tl_int32 count = 0;
      QFX::FXInstance* at = manager->GetFirstRootRecord() ? manager->GetFirstRootRecord()->firstRoot : nullptr;
      for (; at && count < 256; at = at->NextInOrder()) live[count++] = at;
      for (tl_int32 i = 0; i < count; ++i) {
        if (QFX::FXInstance* instance = manager->GetLiveInstance(live[i])) instance->Start(manager, 0.25f, 0.0f);
      }
      manager->Update(0.25f);
      manager->EndUpdate();
    }
    manager->DeleteAllInstances();
    manager->Finalize();
  }
  delete manager;
}

struct FuzzClusterBillboard : QFX::FXClusterAppearance_Billboard {
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

// A cluster of 7 places with odd positions, velocities and times among them; false
// without arrays.
bool OddCluster(QFX::FXCluster* cluster) {
  if (!cluster->AllocateArrays(TLGetDefaultHeap(), 7, true)) return false;
  cluster->capacity = 7;
  cluster->particleToWorldMat = Mtx34Identity;
  cluster->currentTick = 0.75f;
  cluster->previousTick = 0.5f;
  const tl_float32 values[8] = {0.0f, 1.0f, -3.5f, 1e30f, -1e-30f, 2.0f, __builtin_nanf(""), __builtin_inff()};
  for (tl_uint32 i = 0; i < 8; ++i) {
    cluster->positionX[i] = values[i];
    cluster->positionY[i] = values[(i + 3) % 8];
    cluster->positionZ[i] = values[(i + 5) % 8];
    cluster->velocityX[i] = values[(i + 2) % 8];
    cluster->velocityY[i] = values[(i + 6) % 8];
    cluster->velocityZ[i] = 1.0f;
    cluster->birthTick[i] = values[(i + 1) % 8];
    cluster->lifeSeed[i] = 0x9E3779B9u * (i + 1);
  }
  return true;
}

// The cluster billboard's block from a list, checked like the others, then drawn over a
// cluster of 7 particles (odd positions and times among them).
void BuildClusterBillboard(QFX::FXParamSet* list) {
  QFX::FXClusterInitialParams initial;
  initial.initialScaleX = QFX::FXBlockArgs::Entry(list, 10);
  initial.initialScaleY = QFX::FXBlockArgs::Entry(list, 11);
  initial.initialColour = QFX::FXBlockArgs::Entry(list, 12);
  initial.fixedScaleSelector = QFX::FXBlockArgs::Int(list, 31);
  QFX::FXClusterPart* part = QFX::FXClusterAppearance_Billboard::CreateParameterBlock(list, &initial, TLGetDefaultHeap());
  if (!part) return;
  const QFX::FXParamBlockView view(part->GetBlock());
  std::vector<tl_uint8> copy(view.Bytes(), view.Bytes() + view.GetSize());
  if (!QFX::FXParamBlock::Validate(copy.data(), view.GetSize())) std::abort();
  QFX::FXCluster cluster;
  if (OddCluster(&cluster)) {
    cluster.boundsMin = Vec4{-1.0f, -1.0f, -1.0f, 1.0f};
    cluster.boundsMax = Vec4{2.0f, 2.0f, 2.0f, 1.0f};
    FuzzClusterBillboard appearance(part->GetBlock());
    if (appearance.Init(cluster, TLGetDefaultHeap())) {
      QFX::FXBounds box;
      appearance.Update(&box, cluster, nullptr, 4);
      cluster.liveCount = 4;
      appearance.Update(&box, cluster, nullptr, 3);
      cluster.liveCount = 7;
      std::vector<QFX::FXBillboardVertex> vertices(appearance.VertexCapacity(cluster));
      const Vec4 lighting[3] = {{0.2f, 0.2f, 0.2f, 0.0f}, {0.1f, 0.1f, 0.1f, 0.0f}, {0.7f, 0.7f, 0.7f, 0.0f}};
      appearance.BuildVertices(vertices.data(), cluster, nullptr, Mtx44Identity, Vec4{0.0f, 1.0f, 0.0f, 0.0f},
                               lighting);
      for (const QFX::FXBillboardVertex& v : vertices) gSink = gSink + v.colour;
      std::vector<tl_uint16> indices(appearance.IndexCapacity(cluster));
      appearance.BuildIndexList(indices.data(), cluster);
      appearance.BuildIndexStrips(indices.data(), cluster);
      appearance.BuildSortedIndexList(indices.data(), cluster, Mtx44Identity, TLGetDefaultHeap());
      appearance.BuildSortedIndexStrips(indices.data(), cluster, Mtx44Identity, TLGetDefaultHeap());
      for (tl_uint16 i : indices) {
        if (i != 0xFFFF && i >= vertices.size()) std::abort();
      }
      appearance.CopyParticle(0, 6);
    }
    cluster.FreeArrays();
  }
  TLDelete(part);
}

template <class A>
struct FuzzDrawn : A {
  using A::A;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

// The model appearances over a list: the cluster model's block, channels, orientation
// along the velocities and sizes; the particle model's values and angles.
struct FuzzClusterModel : QFX::FXClusterAppearance_Model {
  using QFX::FXClusterAppearance_Model::FXClusterAppearance_Model;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
  void ComputeModelBounds(QFX::FXBounds* box, const Vec4& minimum, const Vec4& maximum, const Mtx34&, tl_float32 x,
                          tl_float32 y, tl_float32 z) override {
    box->min = minimum;
    box->max = maximum;
    gSink = gSink + static_cast<tl_uint32>(x == x) + static_cast<tl_uint32>(y == y) + static_cast<tl_uint32>(z == z);
  }
};
struct FuzzParticleModel : QFX::FXParticleAppearance_Model {
  using QFX::FXParticleAppearance_Model::FXParticleAppearance_Model;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
  void ComputeModelBounds(QFX::FXBounds*, const Mtx34&, tl_float32 x, tl_float32, tl_float32) override {
    gSink = gSink + static_cast<tl_uint32>(x == x);
  }
};

void BuildModels(QFX::FXParamSet* list) {
  QFX::FXClusterInitialParams initial;
  initial.initialScaleX = QFX::FXBlockArgs::Entry(list, 3);
  initial.initialScaleY = QFX::FXBlockArgs::Entry(list, 4);
  initial.initialThird = QFX::FXBlockArgs::Entry(list, 5);
  initial.initialColour = QFX::FXBlockArgs::Entry(list, 6);
  initial.fixedScaleSelector = QFX::FXBlockArgs::Int(list, 34);
  if (QFX::FXClusterPart* part = QFX::FXClusterAppearance_Model::CreateParameterBlock(list, &initial, TLGetDefaultHeap())) {
    QFX::FXCluster cluster;
    if (OddCluster(&cluster)) {
      FuzzClusterModel appearance(part->GetBlock());
      if (appearance.Init(cluster, TLGetDefaultHeap())) {
        QFX::FXBounds box;
        appearance.Update(&box, cluster, nullptr, 4);
        cluster.liveCount = 4;
        appearance.Update(&box, cluster, nullptr, 3);
        appearance.CopyParticle(0, 6);
      }
      cluster.FreeArrays();
    }
    TLDelete(part);
  }
  QFX::FXClusterPart* blocks[2] = {QFX::FXParticleAppearance_Model::CreateParameterBlock(list, TLGetDefaultHeap()),
                                   QFX::FXParticleAppearance_Model::CreateLegacyParameterBlock(list, TLGetDefaultHeap())};
  for (QFX::FXClusterPart* part : blocks) {
    if (!part) continue;
    QFX::FXParticle particle;
    particle.Init(nullptr, part->GetBlock(), 0.0f, 7);
    FuzzParticleModel appearance(part->GetBlock());
    appearance.Init(particle);
    particle.previousAge = 0.0f;
    particle.currentAge = 0.5f;
    QFX::FXBounds box;
    appearance.Update(&box, particle, nullptr);
    TLDelete(part);
  }
}

// The multi-texture billboard over a list: its block, channels, update, vertices and
// indices (every index within the vertices built).
void BuildMultiTexture(QFX::FXParamSet* list) {
  QFX::FXClusterInitialParams initial;
  initial.initialScaleX = QFX::FXBlockArgs::Entry(list, 19);
  initial.initialScaleY = QFX::FXBlockArgs::Entry(list, 20);
  initial.initialColour = QFX::FXBlockArgs::Entry(list, 22);
  initial.fixedScaleSelector = QFX::FXBlockArgs::Int(list, 42);
  QFX::FXClusterPart* part =
      QFX::FXClusterAppearance_MultiTextureBillboard::CreateParameterBlock(list, &initial, TLGetDefaultHeap());
  if (!part) return;
  const QFX::FXParamBlockView view(part->GetBlock());
  std::vector<tl_uint8> copy(view.Bytes(), view.Bytes() + view.GetSize());
  if (!QFX::FXParamBlock::Validate(copy.data(), view.GetSize())) std::abort();
  QFX::FXCluster cluster;
  if (OddCluster(&cluster)) {
    FuzzDrawn<QFX::FXClusterAppearance_MultiTextureBillboard> appearance(part->GetBlock());
    if (appearance.Init(cluster, TLGetDefaultHeap())) {
      QFX::FXBounds box;
      appearance.Update(&box, cluster, nullptr, 4);
      cluster.liveCount = 4;
      appearance.Update(&box, cluster, nullptr, 3);
      cluster.liveCount = 7;
      std::vector<QFX::FXMultiTextureBillboardVertex> vertices(appearance.VertexCapacity(cluster));
      appearance.BuildVertices(vertices.data(), cluster, nullptr, Mtx44Identity);
      for (const QFX::FXMultiTextureBillboardVertex& v : vertices) gSink = gSink + v.colour;
      std::vector<tl_uint16> indices(appearance.IndexCapacity(cluster));
      appearance.BuildIndexList(indices.data(), cluster);
      appearance.BuildSortedIndexStrips(indices.data(), cluster, Mtx44Identity, TLGetDefaultHeap());
      for (tl_uint16 i : indices) {
        if (i != 0xFFFF && i >= vertices.size()) std::abort();
      }
      appearance.CopyParticle(0, 6);
    }
    cluster.FreeArrays();
  }
  TLDelete(part);
}

struct FuzzTracer : QFX::FXParticleAppearance_Tracer {
  using QFX::FXParticleAppearance_Tracer::FXParticleAppearance_Tracer;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

// The tracer's block from a list, then its history over a path with odd places and
// times, and its ribbon in every facing mode; nothing is written past the vertices.
void BuildTracer(QFX::FXParamSet* list) {
  QFX::FXClusterPart* part = QFX::FXParticleAppearance_Tracer::CreateParameterBlock(list, TLGetDefaultHeap());
  if (!part) return;
  QFX::FXParticle particle = {};
  particle.particleToWorldMat = Mtx34Identity;
  particle.packedColor = 0xFFFFFFFFu;
  particle.scaleX = particle.scaleY = particle.scaleZ = 1.0f;
  particle.endTime = QFX::kFXNoEndTime;
  FuzzTracer tracer(part->GetBlock());
  if (tracer.Init(particle, TLGetDefaultHeap())) {
    const tl_float32 values[8] = {0.0f, 1.0f, -3.5f, 1e30f, -1e-30f, 2.0f, __builtin_nanf(""), __builtin_inff()};
    std::vector<QFX::FXBillboardVertex> vertices(2 * tracer.GetArrayEntries() + 1);
    for (int step = 1; step <= 12; ++step) {
      particle.currentAge = step == 9 ? values[6] : 0.05f * static_cast<tl_float32>(step);
      particle.particleToWorldMat.m[0][3] = values[step % 8];
      particle.particleToWorldMat.m[1][3] = 0.5f * static_cast<tl_float32>(step);
      particle.particleToWorldMat.m[2][3] = values[(step + 3) % 8];
      QFX::FXBounds box;
      tracer.Update(&box, particle, nullptr);
      if (tracer.GetPointCount() > tracer.GetCapacity()) std::abort();
      for (tl_int32 mode = 0; mode < 5; ++mode) {
        vertices.back().colour = 0xA5A5A5A5u;
        const tl_uint32 n = tracer.BuildVertices(vertices.data(), particle, nullptr, Mtx44Identity,
                                                 tracer.DrawAlpha(particle, nullptr), mode);
        if (n > vertices.size() - 1 || vertices.back().colour != 0xA5A5A5A5u) std::abort();
        if (n > 0) gSink = gSink + vertices[0].colour;
      }
    }
  }
  TLDelete(part);
}

// The point-sprite, line and quad-line blocks from a list, drawn over a cluster of 7
// particles with odd positions, times and line vectors.
void BuildClusterLines(QFX::FXParamSet* list) {
  QFX::FXClusterInitialParams initial;
  initial.initialScaleX = QFX::FXBlockArgs::Entry(list, 1);
  initial.initialScaleY = QFX::FXBlockArgs::Entry(list, 2);
  initial.initialColour = QFX::FXBlockArgs::Entry(list, 4);
  initial.fixedScaleSelector = QFX::FXBlockArgs::Int(list, 0);
  QFX::FXClusterPart* blocks[3] = {
      QFX::FXClusterAppearance_PointSprite::CreateParameterBlock(list, &initial, TLGetDefaultHeap()),
      QFX::FXClusterAppearance_Line::CreateParameterBlock(list, &initial, TLGetDefaultHeap()),
      QFX::FXClusterAppearance_QuadLine::CreateParameterBlock(list, &initial, TLGetDefaultHeap())};
  QFX::FXCluster cluster;
  if (OddCluster(&cluster)) {
    std::vector<tl_uint8> stream(8 * 64 + 1, 0xA5);
    std::vector<tl_uint16> indices(8 * 6);
    for (int k = 0; k < 3; ++k) {
      if (!blocks[k]) continue;
      const void* block = blocks[k]->GetBlock();
      cluster.liveCount = 0;
      QFX::FXBounds box;
      if (k == 0) {
        FuzzDrawn<QFX::FXClusterAppearance_PointSprite> a(block, TLGetDefaultHeap());
        if (!a.Init(cluster, TLGetDefaultHeap())) continue;
        a.Update(&box, cluster, nullptr, 7);
        cluster.liveCount = 7;
        a.BuildVertices(stream.data(), cluster, nullptr);
        a.BuildSortedIndices(indices.data(), cluster, Mtx44Identity, TLGetDefaultHeap());
        for (tl_uint32 i = 0; i < 7; ++i) {
          if (indices[i] >= 7) std::abort();
        }
      } else if (k == 1) {
        FuzzDrawn<QFX::FXClusterAppearance_Line> a(block, TLGetDefaultHeap());
        if (!a.Init(cluster, TLGetDefaultHeap())) continue;
        a.Update(&box, cluster, nullptr, 7);
        cluster.liveCount = 7;
        a.BuildVertices(stream.data(), cluster, nullptr);
        a.StoreLineVectors(cluster);
        a.BuildVertices(stream.data(), cluster, nullptr);
        a.CopyParticle(0, 6);
      } else {
        FuzzDrawn<QFX::FXClusterAppearance_QuadLine> a(block, TLGetDefaultHeap());
        if (!a.Init(cluster, TLGetDefaultHeap())) continue;
        a.Update(&box, cluster, nullptr, 7);
        cluster.liveCount = 7;
        a.StoreLineVectors(cluster);
        a.BuildVertices(stream.data(), cluster, nullptr, Mtx44Identity);
        a.BuildIndices(indices.data(), cluster);
      }
      if (stream.back() != 0xA5) std::abort();
      gSink = gSink + stream[3];
    }
    cluster.FreeArrays();
  }
  for (QFX::FXClusterPart* b : blocks) TLDelete(b);
}

// Every builder over a list: a block it makes is of its size and passes the stored-form
// check; then it goes.
void BuildBlocks(QFX::FXParamSet* list) {
  QFX::FXParticleBlockCreateFunc builders[] = {
      &QFX::FXParticleAppearance_Billboard::CreateParameterBlock,
      &QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock,
      &QFX::FXParticleAppearance_Distortion::CreateParameterBlock,
      &QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock,
      &QFX::FXParticleAppearance_Tracer::CreateParameterBlock,
      &QFX::FXParticleAppearance_Model::CreateParameterBlock,
      &QFX::FXParticleAppearance_Model::CreateLegacyParameterBlock,
  };
  for (QFX::FXParticleBlockCreateFunc build : builders) {
    QFX::FXClusterPart* part = build(list, TLGetDefaultHeap());
    if (!part) continue;
    const QFX::FXParamBlockView view(part->GetBlock());
    std::vector<tl_uint8> copy(view.Bytes(), view.Bytes() + view.GetSize());
    if (!QFX::FXParamBlock::Validate(copy.data(), view.GetSize())) std::abort();
    TLDelete(part);
  }
  BuildClusterBillboard(list);
  BuildMultiTexture(list);
  BuildModels(list);
  BuildTracer(list);
  BuildClusterLines(list);
}

// The draw side of the cluster billboard for the bodies: its Draw builds nothing.
struct BodyClusterBillboard : QFX::FXClusterAppearance_Billboard {
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

QFX::FXClusterPart* CreateBodyClusterBillboard(const void* block, const void* cluster, const void*,
                                               TLKR::TLAllocator* heap) {
  auto* made = new (16, heap) BodyClusterBillboard(block);
  if (made && !made->Init(*static_cast<const QFX::FXCluster*>(cluster), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  return made;
}

// The primitives of the definition's emitter, movement and cluster appearance actions.
void StepClusters(QFX::FXObjectType* type) {
  const void* blocks[3] = {nullptr, nullptr, nullptr};
  for (tl_int32 i = 0; type->parameters.params && i < type->parameters.count; ++i) {
    QFX::FXParam* p = type->parameters.GetParam(i);
    if (!p || p->GetDataType() != QFX::kFXDataAction) continue;
    QFX::FXParamSet* overrides = static_cast<QFX::FXActionParam*>(p)->GetOverrides(nullptr);
    const void* primitive = overrides ? overrides->GetPrimitive() : nullptr;
    if (!primitive) continue;
    tl_int32 code;
    std::memcpy(&code, primitive, 4);
    if (QFX::FXIsEmitterType(code)) blocks[0] = primitive;
    if (QFX::FXIsMovementType(code)) blocks[1] = primitive;
    if (QFX::FXIsObjectType(code)) blocks[2] = primitive;
  }
  if (!blocks[0] || !blocks[1] || !blocks[2]) return;
  QFX::FXInstance owner(nullptr);
  QFX::FXClusterDrawBody* body = QFX::FXClusterDrawBody::Create(&owner, blocks[2], 64, 0.0f, TLGetDefaultHeap());
  if (!body) return;
  if (body->SetEmitter(blocks[0]) && body->SetMovement(blocks[1]) && body->SetAppearance(blocks[2], nullptr)) {
    for (int frame = 0; frame < 5; ++frame) {
      QFX::FXUpdateInfo info = {};
      std::memcpy(info.world, Mtx34Identity.m, sizeof(info.world));
      info.world[0][3] = static_cast<tl_float32>(frame);
      info.time = static_cast<tl_float32>(frame) / 30.0f;
      info.emissionRequest = frame == 2 ? 0xFFFFFFFFu : 40u;
      body->Update(info);
      if (body->GetRecord().liveCount > body->GetRecord().capacity) std::abort();
    }
  }
  QFX::FXClusterDrawBody::Destroy(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
  // The library's provider prepares the loaded actions, the game's looping actions among
  // them.
  static const bool provided = (QFX::FXInstallBasicActionInfoProvider(), QFX::FXEnableGameActions(true), true);
  (void)provided;
  static const bool registered =
      QFX::FXRegisterParticleAppearance(20, &QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(59, &QFX::FXParticleAppearance_Billboard::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(43, &QFX::FXParticleAppearance_Distortion::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(107, &QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterObjectCreator(71, &QFX::FXClusterAppearance_Billboard::CreateObjectBlock,
                                   &CreateBodyClusterBillboard, nullptr, nullptr) &&
      QFX::FXRegisterObjectCreator(70, &QFX::FXClusterAppearance_MultiTextureBillboard::CreateObjectBlock, nullptr,
                                   nullptr, nullptr);
  if (!registered) std::abort();
  if (size > 1u << 20) return 0;
  // A copy of exactly the input: nothing may read past it.
  std::vector<std::uint8_t> copy(data, data + size);
  const int second = 0;
  QFX::FXEffectImage* image =
      QFX::FXLoadEffectImage(copy.data(), static_cast<tl_uint32>(copy.size()), &second, TLGetDefaultHeap());
  if (!image) return 0;
  if (QFX::FXCreatableEffect* definition = image->GetDefinition()) {
    if (QFX::FXObjectType* type = definition->GetObjectType(nullptr)) {
      Walk(type->localValues, 0);
      Walk(type->parameters, 0);
      // Built again in place: the blocks made at load are replaced.
      type->parameters.CreateClusterParts(TLGetDefaultHeap(), true);
      StepClusters(type);
      // The states: every trigger asked without an instance; targets stay in the array.
      const QFX::FXEffectStateArray& states = type->stateArray;
      for (tl_int32 s = 0; states.table && s < states.count; ++s) {
        const QFX::FXEffectState* next = states.CheckTriggers(nullptr, nullptr, states.At(s));
        if (next && states.IndexOf(next) < 0) std::abort();
        for (tl_int32 a = 0; a < states.At(s)->actionCount; ++a) {
          Walk(states.At(s)->actions[a].params, 0);
          BuildBlocks(&states.At(s)->actions[a].params);
        }
      }
    }
  }
  for (tl_uint32 i = 0; i < image->GetObjectCount(); ++i) {
    tl_int32 code = -1;
    if (void* object = image->GetObjectAt(i, &code)) Evaluate(object, code);
  }
  if (QFX::FXCreatableEffect* definition = image->GetDefinition()) {
    if (definition->GetObjectType(nullptr)) RunDefinition(definition);
  }
  QFX::FXReleaseEffectImage(image);
  return 0;
}
