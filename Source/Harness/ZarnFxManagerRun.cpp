#include "Source/Harness/ZarnFxManagerRun.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXDrawBodies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxTracerBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDrawEntityHost.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGBodyDrawGroups.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Math/Primitives.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {

namespace {

// What the stand-in saw of a cluster's steps (effect 104's root).
struct StandInClusterFigures {
  tl_int32 frames = 0;
  tl_int32 framesWithParticles = 0;
  tl_int32 framesOverCapacity = 0;
  tl_int32 framesBoundsNear = 0;
  tl_uint32 capacity = 0;
  tl_uint32 mostLive = 0;
  tl_uint32 lastLive = 0;
  tl_uint32 lastVertices = 0;
  tl_int32 emissionsAsked = 0;
  // The point, line and quad-line kinds: the vertex bytes and indices of the last frame,
  // and the frames in which a streak had a length (a quad whose back lay off its front).
  tl_uint32 lastStreamBytes = 0;
  tl_uint32 lastIndices = 0;
  tl_int32 framesWithLongStreaks = 0;
};

// Steps after which an effect HG entity has been watched long enough and is released.
constexpr tl_uint32 kMirrorSteps = 30;

// The effect HG entities of the billboard root's particle and the cluster root's cluster,
// in an HG system core of the run's own, fed through a recorded command stream as the
// game thread feeds the graphics thread: the create command of an FXHGParticleDrawEntity
// or FXHGClusterDrawEntity, its appearance (0x802E), the cluster's emitter and movement
// (0x802C, 0x802D) and every step the instance's update record (0x802F). The stream runs
// once a frame; then each entity's region is compared with its draw body's bounds.
class EffectHGMirror {
 public:
  EffectHGMirror() = default;
  EffectHGMirror(const EffectHGMirror&) = delete;
  EffectHGMirror& operator=(const EffectHGMirror&) = delete;
  ~EffectHGMirror() { Destroy(); }
  bool Create(TLKR::TLAllocator* heap) {
    // The core's set-up takes over the graphics layer's allocator slots: the program's
    // own HG system keeps them.
    TLKR::TLAllocator* slot = TLGlobalAllocatorSlots::GetAllocator();
    void* fourth = TLGlobalAllocatorSlots::GetFourth();
    TLHG::HGSystemConfig config;
    config.heap = heap;
    config.entityCapacity = 16;
    config.commandBufferSize = 0x8000;
    made_ = system_.CreateCore(config);
    TLGlobalAllocatorSlots::SetAllocator(slot);
    TLGlobalAllocatorSlots::SetFourth(fourth);
    if (made_) {
      // The draw groups serve this core's entities (and the program's own HG system's
      // only when the game's effects links serve it too).
      ZE4VA::FXHGServeDrawGroupSystem(&system_, true);
      ZE4VA::FXHGInstallBodyDrawGroups();
    }
    return made_;
  }
  void Destroy() {
    if (!made_) return;
    Release(particle_.handle);
    Release(cluster_.handle);
    Run();
    system_.DestroyCore();
    // The maker stays limited to the systems still served (none when this core was the
    // only one): a system made later at this core's address is not served by chance.
    ZE4VA::FXHGServeDrawGroupSystem(&system_, false);
    made_ = false;
  }
  // The entity of the first particle / cluster asked for; 0 for any later one.
  tl_uint32 CreateParticle(QFX::FXInstance* instance, const void* appearance, tl_float32 start) {
    if (!made_ || particle_.taken) return 0;
    particle_.taken = true;
    particle_.handle = NewHandle();
    if (!particle_.handle) return 0;
    W()->CreateSeed<ZE4VA::FXHGParticleDrawEntitySeed>(particle_.handle, instance, instance, appearance, start);
    ZE4VA::FXHGWriteAppearance(W(), particle_.handle, appearance, nullptr, 0, kStageMask, kGroupMask);
    return particle_.handle;
  }
  tl_uint32 CreateCluster(QFX::FXInstance* instance, const void* appearance, tl_int32 capacity, tl_float32 start) {
    if (!made_ || cluster_.taken) return 0;
    cluster_.taken = true;
    cluster_.handle = NewHandle();
    if (!cluster_.handle) return 0;
    clusterData_.capacity = capacity;
    W()->CreateSeed<ZE4VA::FXHGClusterDrawEntitySeed>(cluster_.handle, instance, instance, appearance, &clusterData_,
                                                      start);
    ZE4VA::FXHGWriteAppearance(W(), cluster_.handle, appearance, nullptr, 0, kStageMask, kGroupMask);
    return cluster_.handle;
  }
  void SendEmitter(tl_uint32 entity, const void* definition) {
    if (made_ && entity && definition) ZE4VA::FXHGWriteClusterEmitter(W(), entity, definition);
  }
  void SendMovement(tl_uint32 entity, const void* definition) {
    if (made_ && entity && definition) ZE4VA::FXHGWriteClusterMovement(W(), entity, definition);
  }
  // The instance's update record for the entity, while it is watched.
  void SendUpdate(tl_uint32 entity, const QFX::FXUpdateInfo& info) {
    if (made_ && entity) ZE4VA::FXHGWriteTransform(W(), entity, &info);
  }
  // Releases the entity and runs the stream at once: the entity's draw body reads its
  // instance, which goes right after.
  void Release(tl_uint32& entity) {
    if (!made_ || !entity || (entity != particle_.handle && entity != cluster_.handle)) {
      entity = 0;  // released already
      return;
    }
    TLHG::HGCommandWriter::ReleaseEntity(W(), entity);
    Run();
    if (entity == particle_.handle) particle_.handle = 0;
    if (entity == cluster_.handle) cluster_.handle = 0;
    entity = 0;
  }
  // Once a frame: runs the recorded stream and takes the figures; an entity watched for
  // kMirrorSteps steps is released.
  void Frame(ZarnFxManagerReport& report) {
    if (!made_) return;
    Run();
    Watch(particle_, false, report);
    Watch(cluster_, true, report);
  }
  bool Done() const { return !made_ || (particle_.taken && !particle_.handle); }

 private:
  // What a collector of the effect passes takes: the translucent stage, the effects'
  // draw group.
  static constexpr tl_uint32 kStageMask = 1u << 24;
  static constexpr tl_uint32 kGroupMask = 8u;
  struct Watched {
    bool taken = false;
    tl_uint32 handle = 0;
    tl_uint32 seenSteps = 0;
    Vec4 lastMin = {}, lastMax = {};
  };
  TLHG::HGCommandWriter* W() { return system_.GetWriter(); }
  tl_uint32 NewHandle() { return system_.GetEntityManager()->AllocHandle(); }
  void Run() {
    TLHG::HGCommandWriter* w = W();
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    TLHG::HGExecuteCommandStream(&system_, system_.GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
  }
  void Watch(Watched& watched, bool cluster, ZarnFxManagerReport& report) {
    if (!watched.handle) return;
    auto* entity = dynamic_cast<ZE4VA::FXHGGroupDrawEntity*>(system_.GetEntityManager()->FindLiveEntity(watched.handle));
    auto* group = entity ? dynamic_cast<ZE4VA::FXHGBodyDrawGroup*>(entity->GetDrawGroup()) : nullptr;
    if (!group) return;
    (cluster ? report.hgClusterMade : report.hgParticleMade) = 1;
    if (group->GetSteps() == watched.seenSteps) return;
    watched.seenSteps = group->GetSteps();
    ++(cluster ? report.hgClusterSteps : report.hgParticleSteps);
    Vec4 minimum, maximum;
    group->GetBounds(&minimum, &maximum);
    const Aabb& region = static_cast<const TLHG::HGAabb*>(entity->GetBounds())->GetBox();
    // The box keeps its own w: x, y and z are compared.
    bool same = true;
    for (int k = 0; k < 3; ++k) {
      same = same && region.minimum.Lane(k) == minimum.Lane(k) && region.maximum.Lane(k) == maximum.Lane(k);
    }
    if (same) ++(cluster ? report.hgClusterRegionFollows : report.hgParticleRegionFollows);
    if (cluster) {
      if (group->GetClusterBody() && group->GetClusterBody()->GetRecord().liveCount > 0) ++report.hgClusterFramesLive;
      bool moved = false;
      for (int k = 0; k < 3; ++k) {
        moved = moved || region.minimum.Lane(k) != watched.lastMin.Lane(k) ||
                region.maximum.Lane(k) != watched.lastMax.Lane(k);
      }
      if (moved && watched.seenSteps > 1) ++report.hgClusterRegionMoves;
    }
    watched.lastMin = region.minimum;
    watched.lastMax = region.maximum;
    if (watched.seenSteps >= kMirrorSteps) Release(watched.handle);
  }

  TLHG::HGSystem system_;
  bool made_ = false;
  Watched particle_, cluster_;
  ZE4VA::FXHGClusterData clusterData_ = {0};
};

// How far from the emitter a cluster's box may reach and still count as around it.
constexpr tl_float32 kClusterReach = 10.0f;

// The draw-entity host of a stand-in instance: a particle draw entity is one particle
// record and the appearance object the registry makes for the primitive; the run steps
// the particle with its instance and, for a billboard, builds its vertices (the effect
// draw routines will submit them). A counted entity is a cluster draw body: the
// appearance's block makes it, the emitter and movement blocks the actions bind and send
// set its emitter and movement, and every step takes the emissions counted since the last.
class StandInDrawHost : public QFX::FXDrawEntityHost {
 public:
  explicit StandInDrawHost(TLKR::TLAllocator* heap) : heap_(heap) {}
  ~StandInDrawHost() override {
    if (mirror) {
      mirror->Release(mirrorParticle);
      mirror->Release(mirrorCluster);
    }
    DropEntity();
    DropCluster();
    StopMovement();
  }
  // The particle movement a movement action asks for, in the host's storage.
  void StartMovement(const QFX::FXMovementRequest& request) {
    StopMovement();
    movement = QFX::FXConstructMovement(&movementStorage, request, instance);
    if (instance) startY = instance->GetLocalTransform().position.y;
    moves = 0;
  }
  // The movements of the other movement actions, in the same storage.
  template <class Construct>
  void StartOther(Construct construct) {
    StopMovement();
    movement = construct(&movementStorage);
    if (instance) startY = instance->GetLocalTransform().position.y;
    moves = 0;
  }
  void StopMovement() {
    if (movement) movement->~FXMovement();
    movement = nullptr;
  }
  // One step of the movement. The stand-in composes no world matrices from the local
  // transforms, so its particles live in world space: the frame is the identity.
  void Move() {
    if (!movement || !instance) return;
    movement->Update(instance, Mtx34Identity);
    ++moves;
  }
  bool CreateDrawEntity(const void* primitive, tl_float32 clockTime, QFX::FXParamSet*) override {
    DropEntity();
    particle.Init(instance, primitive, clockTime, 1);
    appearance = static_cast<QFX::FXParticleAppearance*>(
        QFX::FXCreateParticleAppearance(primitive, nullptr, &particle, heap_));
    if (appearance && mirror && !mirrorParticle) mirrorParticle = mirror->CreateParticle(instance, primitive, clockTime);
    return appearance != nullptr;
  }
  void SendFirstUpdate(const void*, tl_int32) override {}
  bool CreateCountedDrawEntity(const void* primitive, tl_int32 capacity) override {
    DropCluster();
    if (!instance) return false;
    cluster = QFX::FXClusterDrawBody::Create(instance, primitive, capacity, instance->GetTotalTime(), heap_);
    if (!cluster) return false;
    if (!cluster->SetAppearance(primitive, nullptr)) return true;
    auto* billboard = dynamic_cast<QFX::FXClusterAppearance_Billboard*>(cluster->GetAppearance());
    const tl_uint32 room = billboard ? (cluster->GetRecord().capacity + 3) / 4 * 4 * billboard->GetShapeVertexCount() : 0;
    if (room) {
      clusterVertices = static_cast<QFX::FXBillboardVertex*>(heap_->AllocateAligned(sizeof(QFX::FXBillboardVertex) * room, 16));
      clusterRoom = clusterVertices ? room : 0;
    } else {
      // The point, line and quad-line kinds: at most 64 vertex bytes and 6 indices a place.
      const tl_uint32 places = cluster->GetRecord().capacity;
      stream = heap_->AllocateAligned(64 * static_cast<tl_size>(places) + 16, 16);
      indices = static_cast<tl_uint16*>(heap_->AllocateAligned(12 * static_cast<tl_size>(places) + 16, 16));
      streamRoom = stream && indices ? 64 * places : 0;
      indexRoom = stream && indices ? 6 * places : 0;
    }
    figures.capacity = cluster->GetRecord().capacity;
    if (mirror && !mirrorCluster) {
      mirrorCluster = mirror->CreateCluster(instance, primitive, capacity, instance->GetTotalTime());
    }
    return true;
  }
  bool BindPrimitive(const void* primitive) override {
    bound = true;
    if (cluster) cluster->SetEmitter(primitive);
    if (mirror) mirror->SendEmitter(mirrorCluster, primitive);
    return true;
  }
  void SendPrimitive(const void* primitive) override {
    if (cluster) cluster->SetMovement(primitive);
    if (mirror) mirror->SendMovement(mirrorCluster, primitive);
  }
  void SendCountedFirstUpdate(const void*, tl_int32) override {}
  void AddEmissions(tl_int32 count) override {
    emissions += count;
    if (count > 0) pendingEmissions += static_cast<tl_uint32>(count);
  }
  bool HasFinished() const override { return false; }
  bool HasDrawEntity() const override { return appearance != nullptr || cluster != nullptr; }
  bool IsBound() const override { return bound; }

  // One step of the particle with its instance: its age, placement and bounds; the
  // vertices of a billboard for the camera. The number of vertices built (0 for none).
  tl_int32 Step(const tl_float32* camera) {
    if (cluster && instance) StepCluster(camera);
    if (!appearance || !instance) return 0;
    particle.previousAge = particle.currentAge;
    particle.currentAge = static_cast<tl_float32>(static_cast<tl_float64>(instance->GetTotalTime()) - particle.startTime);
    particle.particleToWorldMat = instance->GetWorldMatrix();
    // A tracer follows where the instance's movement took it (the stand-in's instances
    // keep their world-space positions in their local transforms).
    if (dynamic_cast<QFX::FXParticleAppearance_Tracer*>(appearance)) {
      const QFX::FXVector4& at = instance->GetLocalTransform().position;
      particle.particleToWorldMat.m[0][3] = at.x;
      particle.particleToWorldMat.m[1][3] = at.y;
      particle.particleToWorldMat.m[2][3] = at.z;
    }
    if (mirror && mirrorParticle) {
      QFX::FXUpdateInfo info = {};
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) info.world[r][c] = particle.particleToWorldMat.m[r][c];
      }
      info.time = instance->GetTotalTime();
      info.packedColor = 0xFFFFFFFFu;
      info.scale[0] = info.scale[1] = info.scale[2] = 1.0f;
      mirror->SendUpdate(mirrorParticle, info);
    }
    QFX::FXBounds box;
    appearance->Update(&box, particle, nullptr);
    auto* billboard = dynamic_cast<QFX::FXParticleAppearance_Billboard*>(appearance);
    if (!billboard) return 0;
    Mtx44 view;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) view.m[r][c] = camera ? camera[4 * r + c] : (r == c ? 1.0f : 0.0f);
    }
    const Vec4 light{0.0f, 1.0f, 0.0f, 0.0f}, dark{0.0f, 0.0f, 0.0f, 0.0f}, white{1.0f, 1.0f, 1.0f, 1.0f};
    return billboard->BuildVertices(vertices, particle, nullptr, view, light, dark, white, dark);
  }

  // One cluster step from the instance (its world matrix, its time, the emissions counted
  // since the last step), then its vertices for the camera and the figures.
  void StepCluster(const tl_float32* camera) {
    QFX::FXUpdateInfo info = {};
    const Mtx34& world = instance->GetWorldMatrix();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) info.world[r][c] = world.m[r][c];
    }
    info.time = instance->GetTotalTime();
    info.packedColor = 0xFFFFFFFFu;
    info.scale[0] = info.scale[1] = info.scale[2] = 1.0f;
    info.emissionRequest = pendingEmissions;
    figures.emissionsAsked += static_cast<tl_int32>(pendingEmissions);
    pendingEmissions = 0;
    cluster->Update(info);
    if (mirror) mirror->SendUpdate(mirrorCluster, info);
    const QFX::FXCluster& r = cluster->GetRecord();
    ++figures.frames;
    if (r.liveCount > r.capacity) ++figures.framesOverCapacity;
    if (r.liveCount > figures.mostLive) figures.mostLive = r.liveCount;
    figures.lastLive = r.liveCount;
    if (r.liveCount > 0) {
      ++figures.framesWithParticles;
      bool near = true;
      for (int k = 0; k < 3; ++k) {
        const tl_float32 at = world.m[k][3];
        const tl_float32 lo = r.boundsMin.Lane(k), hi = r.boundsMax.Lane(k);
        near = near && lo <= hi && lo >= at - kClusterReach && hi <= at + kClusterReach;
      }
      for (tl_uint32 i = 0; near && i < r.liveCount; ++i) {
        const Mtx34& p = r.particleToWorldMat;
        const tl_float32 local[3] = {r.positionX[i], r.positionY[i], r.positionZ[i]};
        for (int k = 0; k < 3; ++k) {
          const tl_float32 w = p.m[k][0] * local[0] + p.m[k][1] * local[1] + p.m[k][2] * local[2] + p.m[k][3];
          near = near && w >= r.boundsMin.Lane(k) - 1e-3f && w <= r.boundsMax.Lane(k) + 1e-3f;
        }
      }
      if (near) ++figures.framesBoundsNear;
    }
    ZarnFxClusterBillboardDraw draw;
    for (int row = 0; row < 4; ++row) {
      for (int c = 0; c < 4; ++c) draw.camera.m[row][c] = camera ? camera[4 * row + c] : (row == c ? 1.0f : 0.0f);
    }
    draw.vertices = clusterVertices;
    draw.room = clusterRoom;
    draw.view = draw.camera;
    draw.stream = stream;
    draw.streamRoom = streamRoom;
    draw.indices = indices;
    draw.indexRoom = indexRoom;
    draw.scratch = heap_;
    cluster->Draw(&draw);
    figures.lastVertices = draw.count;
    figures.lastStreamBytes = draw.streamBytes;
    figures.lastIndices = draw.indexCount;
    // A quad line's particle: front, front + offset, back + offset, back.
    if (dynamic_cast<QFX::FXClusterAppearance_QuadLine*>(cluster->GetAppearance()) && stream) {
      bool longer = false;
      for (tl_uint32 at = 0; !longer && at + 64 <= draw.streamBytes; at += 64) {
        tl_float32 front[3], back[3];
        std::memcpy(front, static_cast<const tl_uint8*>(stream) + at, 12);
        std::memcpy(back, static_cast<const tl_uint8*>(stream) + at + 48, 12);
        longer = front[0] != back[0] || front[1] != back[1] || front[2] != back[2];
      }
      if (longer) ++figures.framesWithLongStreaks;
    }
  }

  QFX::FXInstance* instance = nullptr;
  // Where the instance's draw entities are mirrored as effect HG entities (null: not).
  EffectHGMirror* mirror = nullptr;
  tl_uint32 mirrorParticle = 0;
  tl_uint32 mirrorCluster = 0;
  QFX::FXMovementStorage movementStorage;
  QFX::FXMovement* movement = nullptr;
  tl_float32 startY = 0.0f;
  tl_int32 moves = 0;
  QFX::FXClusterDrawBody* cluster = nullptr;
  QFX::FXBillboardVertex* clusterVertices = nullptr;
  tl_uint32 clusterRoom = 0;
  void* stream = nullptr;
  tl_uint32 streamRoom = 0;
  tl_uint16* indices = nullptr;
  tl_uint32 indexRoom = 0;
  tl_uint32 pendingEmissions = 0;
  StandInClusterFigures figures;
  QFX::FXParticle particle = {};
  QFX::FXParticleAppearance* appearance = nullptr;
  QFX::FXBillboardVertex vertices[5] = {};
  bool bound = false;
  tl_int32 emissions = 0;

 private:
  void DropEntity() {
    TLDelete(appearance);
    appearance = nullptr;
  }
  void DropCluster() {
    QFX::FXClusterDrawBody::Destroy(cluster);
    cluster = nullptr;
    if (clusterVertices) heap_->Free(clusterVertices);
    clusterVertices = nullptr;
    clusterRoom = 0;
    if (stream) heap_->Free(stream);
    if (indices) heap_->Free(indices);
    stream = nullptr;
    indices = nullptr;
    streamRoom = indexRoom = 0;
  }
  TLKR::TLAllocator* heap_;
};

// What the stand-in keeps beside each instance.
// The adapter's word of the draw records of the budget's roots (counted apart).
constexpr tl_uint32 kBudgetRecordMark = 0xB0D6E7u;

struct StandInHost {
  tl_int32 advances;
  // Made for the spawning definition's tree (counted apart).
  bool spawned;
  // Made for the billboard definition (not counted).
  bool billboard;
  StandInDrawHost drawHost;
  // Made for the serialized definition (counted apart).
  bool serialized;
  // Made for the budget's forty roots (counted apart).
  bool budgeted = false;
};

constexpr tl_int32 kScriptedId = 100;
constexpr tl_int32 kSpawnerId = 101;
constexpr tl_int32 kBillboardId = 103;
// Frames the billboard effect's root runs before the report takes its vertices.
constexpr tl_int32 kBillboardFrames = 10;
constexpr tl_int32 kSerializedId = 102;
constexpr tl_int32 kClusterId = 104;
// The spreading definition (its root spreads falling children of the falling one).
constexpr tl_int32 kFallingId = 105;
constexpr tl_int32 kSpreadId = 106;
// Steps after which a falling child's height is compared with its start.
constexpr tl_int32 kFallFrames = 30;
// Frames the cluster definition's root runs before it is deleted.
constexpr tl_int32 kClusterFrames = 60;
// The tracer definition (its root moves along its axis and draws its trail).
constexpr tl_int32 kTracerId = 108;
// Frames the tracer definition's root runs before it is deleted.
constexpr tl_int32 kTracerFrames = 60;
// The streak definition (a cluster drawn as quad lines) and the frames its root runs.
constexpr tl_int32 kStreakId = 109;
constexpr tl_int32 kStreakFrames = 60;

constexpr tl_size kInstanceBlock = (sizeof(QFX::FXInstance) + sizeof(StandInHost) + 15) / 16 * 16;

class StandInAdapter : public QFX::FXAdapter {
 public:
  EffectHGMirror mirror;
  ZarnFxManagerReport report = {0, 0, 0, 0, 0, -1, {}, -1, -1, 0, 0, 0, 0, 0, {}, 0, 0, 0, -1, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0};
  TLKR::TLAllocator* heap = nullptr;
  // The billboard definition (effect id kBillboardId) and its root while it runs.
  QFX::FXCreatableEffect* billboard = nullptr;
  QFX::FXInstance* billboardRoot = nullptr;
  QFX::FXInstanceGroup* billboardGroup = nullptr;
  bool settingUpBillboard = false;
  // The cluster definition (effect id kClusterId) and its root while it runs.
  QFX::FXCreatableEffect* cluster = nullptr;
  QFX::FXInstance* clusterRoot = nullptr;
  // The spreading and falling definitions and the spreading root while it runs.
  QFX::FXCreatableEffect* spread = nullptr;
  QFX::FXCreatableEffect* falling = nullptr;
  QFX::FXInstance* spreadRoot = nullptr;
  QFX::FXInstanceGroup* spreadGroup = nullptr;
  bool settingUpSpread = false;
  QFX::FXInstanceGroup* clusterGroup = nullptr;
  bool settingUpCluster = false;
  // The tracer definition and its root while it runs.
  QFX::FXCreatableEffect* tracer = nullptr;
  QFX::FXInstance* tracerRoot = nullptr;
  QFX::FXInstanceGroup* tracerGroup = nullptr;
  bool settingUpTracer = false;
  // The streak definition and its root while it runs.
  QFX::FXCreatableEffect* streak = nullptr;
  QFX::FXInstance* streakRoot = nullptr;
  QFX::FXInstanceGroup* streakGroup = nullptr;
  bool settingUpStreak = false;
  QFX::FXCreatableEffect* definition = nullptr;
  // The spawning definition (effect id kSpawnerId), its tree's group, and whether its
  // tree is being set up now.
  QFX::FXCreatableEffect* spawner = nullptr;
  // The serialized definition (effect id kSerializedId).
  QFX::FXCreatableEffect* serialized = nullptr;
  QFX::FXInstanceGroup* spawnerGroup = nullptr;
  bool spawning = false;
  // While the serialized definition's instance is being set up.
  bool serializing = false;
  QFX::FXInstanceGroup* serializedGroup = nullptr;
  // The budget's forty roots in the order they were made, whether they are being set up
  // now, and the order of the adapter's hide and show calls for them.
  static constexpr tl_int32 kBudgetRoots = 40;
  QFX::FXInstance* budgetRoots[kBudgetRoots] = {};
  bool settingUpBudget = false;
  void* budgetHidden[kBudgetRoots] = {};
  void* budgetShown[kBudgetRoots] = {};
  tl_int32 budgetHides = 0;
  tl_int32 budgetShows = 0;
  void HideInstance(void* host) override {
    if (!host || !static_cast<StandInHost*>(host)->budgeted) return;
    if (budgetHides < kBudgetRoots) budgetHidden[budgetHides] = host;
    ++budgetHides;
  }
  void ShowInstance(void* host) override {
    if (!host || !static_cast<StandInHost*>(host)->budgeted) return;
    if (budgetShows < kBudgetRoots) budgetShown[budgetShows] = host;
    ++budgetShows;
  }
  tl_int32 frame = 0;
  // The instance whose change to the second state the report tells.
  QFX::FXInstance* watched = nullptr;

  // Steps every live instance: first gathered, then stepped, so that what a state's
  // actions do to the trees does not disturb the walk.
  void UpdateRoots(tl_float32 timeStep, QFX::FXInstanceGroup* first, QFX::FXManager* manager) override {
    ++frame;
    constexpr tl_int32 kMostStepped = 64;
    QFX::FXInstance* instances[kMostStepped];
    tl_int32 count = 0;
    QFX::FXInstance* at = nullptr;
    for (QFX::FXInstanceGroup* group = first; group && !at; group = group->nextRecord) at = group->firstRoot;
    for (; at && count < kMostStepped; at = at->NextInOrder()) instances[count++] = at;
    for (tl_int32 i = 0; i < count; ++i) {
      QFX::FXInstance* instance = manager->GetLiveInstance(instances[i]);
      if (!instance) continue;
      const QFX::FXEffectState* before = instance->GetCurrentState();
      const tl_float32 total = instance->GetTotalTime();
      instance->Start(manager, timeStep, 0.0f);
      const tl_int32 built = static_cast<StandInHost*>(instance->GetHost())->drawHost.Step(GetCameraMatrix());
      if (instance == billboardRoot) NoteBillboardFrame(instance, built);
      if (instance == clusterRoot) NoteClusterFrame(instance);
      if (instance == tracerRoot) NoteTracerFrame(instance);
      if (instance == streakRoot) NoteStreakFrame(instance);
      StandInDrawHost& moving = static_cast<StandInHost*>(instance->GetHost())->drawHost;
      moving.Move();
      if (falling && moving.movement && instance->GetDefinition() == falling->GetObjectType(nullptr) &&
          moving.moves == kFallFrames) {
        ++report.fallMeasured;
        if (instance->GetLocalTransform().position.y < moving.startY) ++report.fallBelowStart;
      }
      const QFX::FXObjectType* own = instance->GetDefinition();
      if (static_cast<StandInHost*>(instance->GetHost())->serialized && report.serializedSecondStateAtMs < 0 && own &&
          before != instance->GetCurrentState() && instance->GetCurrentState() == own->stateArray.At(1)) {
        report.serializedSecondStateAtMs = QFX::FXToMillisecondsInt(total);
        QFX::FXParam* local = instance->FindParam(3, 0);
        report.serializedLocalValue =
            local && local->GetDataType() == QFX::kFXDataInt ? static_cast<QFX::FXIntParam*>(local)->GetValue(instance)
                                                             : -1;
      }
      if (instance != watched || before == instance->GetCurrentState() || report.secondStateAtMs >= 0) continue;
      const QFX::FXObjectType* type = instance->GetDefinition();
      if (type && instance->GetCurrentState() == type->stateArray.At(1)) {
        report.secondStateAtMs = QFX::FXToMillisecondsInt(total);
      }
    }
  }
  // The billboard root's frames: how many built the 4-vertex strip, and the vertices of
  // the last of its first kBillboardFrames frames, as text.
  void NoteBillboardFrame(QFX::FXInstance* instance, tl_int32 built) {
    ++report.billboardFrames;
    if (built == 4 && report.billboardFrames <= kBillboardFrames) ++report.billboardStrips;
    if (report.billboardFrames != kBillboardFrames) return;
    const QFX::FXBillboardVertex* v = static_cast<StandInHost*>(instance->GetHost())->drawHost.vertices;
    char* out = report.billboardVertices;
    const tl_size room = sizeof(report.billboardVertices);
    tl_size used = 0;
    for (tl_int32 i = 0; i < built && used < room; ++i) {
      const int n = std::snprintf(out + used, room - used, "%s(%.9g %.9g %.9g) %x %x %x %08x (%.9g %.9g) %.9g %.9g",
                                  i ? ", " : "", static_cast<double>(v[i].x), static_cast<double>(v[i].y),
                                  static_cast<double>(v[i].z), v[i].normal, v[i].tangent, v[i].binormal, v[i].colour,
                                  static_cast<double>(v[i].u), static_cast<double>(v[i].v),
                                  static_cast<double>(v[i].translucent), static_cast<double>(v[i].meanSize));
      if (n > 0) used = used + static_cast<tl_size>(n) < room ? used + static_cast<tl_size>(n) : room - 1;
    }
  }
  void NoteClusterFrame(QFX::FXInstance* instance) {
    const StandInClusterFigures& f = static_cast<StandInHost*>(instance->GetHost())->drawHost.figures;
    report.clusterFrames = f.frames;
    report.clusterFramesWithParticles = f.framesWithParticles;
    report.clusterFramesOverCapacity = f.framesOverCapacity;
    report.clusterFramesBoundsNear = f.framesBoundsNear;
    report.clusterCapacity = static_cast<tl_int32>(f.capacity);
    report.clusterMostLive = static_cast<tl_int32>(f.mostLive);
    report.clusterEmissions = f.emissionsAsked;
    report.clusterLastVertices = static_cast<tl_int32>(f.lastVertices);
  }
  // A frame of the tracer root: its history against its capacity, and its ribbon built
  // as the draw side builds it against the single-lane builders run entry by entry.
  void NoteTracerFrame(QFX::FXInstance* instance) {
    StandInDrawHost& host = static_cast<StandInHost*>(instance->GetHost())->drawHost;
    auto* tracer = dynamic_cast<QFX::FXParticleAppearance_Tracer*>(host.appearance);
    if (!tracer) return;
    ++report.tracerFrames;
    const tl_uint32 points = tracer->GetPointCount();
    report.tracerCapacity = static_cast<tl_int32>(tracer->GetCapacity());
    if (points <= tracer->GetCapacity()) ++report.tracerFramesWithinCapacity;
    if (static_cast<tl_int32>(points) > report.tracerMostPoints) report.tracerMostPoints = static_cast<tl_int32>(points);
    const tl_size room = 2 * static_cast<tl_size>(tracer->GetArrayEntries());
    auto* built = static_cast<QFX::FXBillboardVertex*>(heap->AllocateAligned(2 * room * sizeof(QFX::FXBillboardVertex), 16));
    if (!built) return;
    QFX::FXBillboardVertex* single = built + room;
    std::memset(built, 0, 2 * room * sizeof(QFX::FXBillboardVertex));
    Mtx44 camera = Mtx44Identity;
    const tl_float32* c = GetCameraMatrix();
    for (int r = 0; r < 4 && c; ++r) {
      for (int k = 0; k < 4; ++k) camera.m[r][k] = c[4 * r + k];
    }
    const QFX::FXParticle& particle = host.particle;
    const tl_float32 alpha = tracer->DrawAlpha(particle, nullptr);
    const tl_uint32 count = tracer->BuildVertices(built, particle, nullptr, camera, alpha, 0);
    report.tracerLastVertices = static_cast<tl_int32>(count);
    const QFX::FXTracerRibbon k = tracer->EvaluateRibbon(particle, nullptr, alpha);
    if (count == 2 * points && points >= 2) {
      for (tl_uint32 i = 0; i < points; ++i) {
        QFX::QfxBuildTracerVerticesFacing1(single + 2 * i, 1, tracer->GetTimes() + i, tracer->GetPositions(0) + i,
                                           tracer->GetPositions(1) + i, tracer->GetPositions(2) + i,
                                           tracer->GetLengths() + i, k.currentTick, camera.m[3][0], camera.m[3][1],
                                           camera.m[3][2], k.logLifeSpan, k.translucent, k.radius, k.currV0, k.vStep,
                                           k.colour[0], k.colour[1], k.colour[2], k.colour[3], i, points,
                                           k.backwardFadeNum, k.forwardFadeNum);
      }
      if (std::memcmp(built, single, count * sizeof(QFX::FXBillboardVertex)) == 0) ++report.tracerFramesMatching;
    } else if (count == 0 && points < 2) {
      ++report.tracerFramesMatching;  // nothing to draw either way
    }
    heap->Free(built);
  }
  void NoteStreakFrame(QFX::FXInstance* instance) {
    const StandInClusterFigures& f = static_cast<StandInHost*>(instance->GetHost())->drawHost.figures;
    report.streakFrames = f.frames;
    report.streakFramesWithParticles = f.framesWithParticles;
    report.streakFramesLong = f.framesWithLongStreaks;
    report.streakLastBytes = static_cast<tl_int32>(f.lastStreamBytes);
    report.streakLastIndices = static_cast<tl_int32>(f.lastIndices);
  }
  void StartMovement(void* host, const void* request) override {
    if (host && request) {
      static_cast<StandInHost*>(host)->drawHost.StartMovement(*static_cast<const QFX::FXMovementRequest*>(request));
    }
  }
  void StartCurvePathMovement(void* host, const void* request) override {
    if (!host || !request) return;
    static_cast<StandInHost*>(host)->drawHost.StartOther([&](QFX::FXMovementStorage* storage) {
      return QFX::FXConstructCurvePathMovement(storage, *static_cast<const QFX::FXCurvePathRequest*>(request));
    });
  }
  void StartInertMovement(void* host, const void* request) override {
    if (!host || !request) return;
    static_cast<StandInHost*>(host)->drawHost.StartOther([&](QFX::FXMovementStorage* storage) {
      return QFX::FXConstructInertMovement(storage, *static_cast<const QFX::FXInertRequest*>(request));
    });
  }
  void StartRotationMovement(void* host, const void* request) override {
    if (!host || !request) return;
    StandInDrawHost& h = static_cast<StandInHost*>(host)->drawHost;
    h.StartOther([&](QFX::FXMovementStorage* storage) {
      return QFX::FXConstructRotationMovement(storage, *static_cast<const QFX::FXRotationRequest*>(request), h.instance);
    });
  }
  void StartCompositeMovement(void* host, const void* request, const void* rotation) override {
    if (!host || !request || !rotation) return;
    StandInDrawHost& h = static_cast<StandInHost*>(host)->drawHost;
    h.StartOther([&](QFX::FXMovementStorage* storage) {
      return QFX::FXConstructCompositeMovement(storage, *static_cast<const QFX::FXMovementRequest*>(request),
                                               *static_cast<const QFX::FXRotationRequest*>(rotation), h.instance,
                                               this->heap);
    });
  }
  void StopMovement(void* host) override {
    if (host) static_cast<StandInHost*>(host)->drawHost.StopMovement();
  }
  tl_float32 GetCurrentTime() override { return static_cast<tl_float32>(frame) / 30.0f; }
  bool LoadResource(TLKR::TLAllocator*, const void* resource, QFX::FXCreatableEffect** entry, bool* retry) override {
    *retry = true;
    for (QFX::FXCreatableEffect* known : {definition, spawner, billboard, serialized, cluster, spread, falling, tracer, streak}) {
      if (!known || known->resourceKey != resource) continue;
      *entry = known;
      return true;
    }
    return false;
  }
  // The definitions belong to their effect images.
  bool ReleaseResource(const void*) override { return true; }
  bool AllocateInstance(void*, bool, bool, QFX::FXObjectType* type, QFX::FXInstance** instance, void** host) override {
    QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
    void* block = heap ? heap->Allocate(kInstanceBlock, 16) : nullptr;
    if (!block) return false;
    const bool spawned = spawner && type == spawner->GetObjectType(nullptr);
    const bool apart = (billboard && type == billboard->GetObjectType(nullptr)) ||
                       (cluster && type == cluster->GetObjectType(nullptr)) ||
                       (spread && type == spread->GetObjectType(nullptr)) ||
                       (falling && type == falling->GetObjectType(nullptr)) ||
                       (tracer && type == tracer->GetObjectType(nullptr)) ||
                       (streak && type == streak->GetObjectType(nullptr));
    if (falling && type == falling->GetObjectType(nullptr)) ++report.fallChildren;
    const bool fromFile = serialized && serializing;
    StandInHost* h = new (static_cast<tl_uint8*>(block) + sizeof(QFX::FXInstance))
        StandInHost{0, spawned, apart || settingUpBudget, StandInDrawHost(this->heap), fromFile, settingUpBudget};
    *instance = new (block) QFX::FXInstance(h);
    h->drawHost.instance = *instance;
    if ((settingUpBillboard && billboard && type == billboard->GetObjectType(nullptr)) ||
        (settingUpCluster && cluster && type == cluster->GetObjectType(nullptr))) {
      h->drawHost.mirror = &mirror;
    }
    (*instance)->SetDrawEntityHost(&h->drawHost);
    *host = h;
    if (!apart && !settingUpBudget) ++(fromFile ? report.serializedSetUp : spawned ? report.spawnedSetUp : report.setUp);
    return true;
  }
  void ReleaseInstance(QFX::FXInstance* instance, bool, bool) override {
    StandInHost* host = static_cast<StandInHost*>(instance->GetHost());
    const bool spawned = host->spawned, fromFile = host->serialized;
    const bool apart = host->billboard;
    if (instance == billboardRoot) billboardRoot = nullptr;
    if (instance == clusterRoot) clusterRoot = nullptr;
    if (instance == spreadRoot) spreadRoot = nullptr;
    if (instance == tracerRoot) tracerRoot = nullptr;
    if (instance == streakRoot) streakRoot = nullptr;
    host->~StandInHost();
    instance->~FXInstance();
    QFX::FXGetInstanceHeap()->Free(instance, kInstanceBlock, 16);
    if (!apart) ++(fromFile ? report.serializedReleased : spawned ? report.spawnedReleased : report.released);
  }
  // Effect ids: the sample's first definition is effect 100, the spawning one 101, the
  // serialized one 102, the billboard 103.
  void* FindHostResource(void*, tl_int32 id) override {
    QFX::FXCreatableEffect* known = id == kScriptedId     ? definition
                                    : id == kSpawnerId    ? spawner
                                    : id == kSerializedId ? serialized
                                    : id == kBillboardId  ? billboard
                                    : id == kClusterId    ? cluster
                                    : id == kSpreadId     ? spread
                                    : id == kFallingId    ? falling
                                    : id == kTracerId     ? tracer
                                    : id == kStreakId     ? streak
                                                          : nullptr;
    return known ? const_cast<void*>(known->resourceKey) : nullptr;
  }
  bool UpdateHost(void* host, QFX::FXManager*, tl_float32) override {
    ++static_cast<StandInHost*>(host)->advances;
    return true;
  }
  void OnInstanceDeleted(void* host) override {
    const StandInHost* h = static_cast<StandInHost*>(host);
    if (!h->billboard) ++(h->serialized ? report.serializedDeleted : h->spawned ? report.spawnedDeleted : report.deleted);
  }
  QFX::FXInstanceGroup* CreateSharedDrawRecord(QFX::FXManager*) override {
    QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
    void* block = heap ? heap->Allocate(sizeof(QFX::FXInstanceGroup), 16) : nullptr;
    if (!block) return nullptr;
    QFX::FXInstanceGroup* group = new (block) QFX::FXInstanceGroup();
    if (settingUpBillboard && !billboardGroup) {
      billboardGroup = group;
    } else if (settingUpCluster && !clusterGroup) {
      clusterGroup = group;
    } else if (settingUpSpread && !spreadGroup) {
      spreadGroup = group;
    } else if (settingUpTracer && !tracerGroup) {
      tracerGroup = group;
    } else if (settingUpStreak && !streakGroup) {
      streakGroup = group;
    } else if (spawning && !spawnerGroup) {
      spawnerGroup = group;
    } else if (serializing && !serializedGroup) {
      serializedGroup = group;
    } else if (settingUpBudget) {
      group->infoWord = kBudgetRecordMark;
    } else {
      ++report.recordsMade;
    }
    return group;
  }
  void ReleaseSharedDrawRecord(QFX::FXInstanceGroup* record) override {
    const bool apart =
        record == spawnerGroup || record == billboardGroup || record == serializedGroup || record == clusterGroup ||
        record == spreadGroup || record == tracerGroup || record == streakGroup || record->infoWord == kBudgetRecordMark;
    record->~FXInstanceGroup();
    QFX::FXGetInstanceHeap()->Free(record, sizeof(QFX::FXInstanceGroup), 16);
    if (!apart) ++report.recordsReleased;
  }
};

struct Run {
  StandInAdapter adapter;
  QFX::FXManager* manager = nullptr;
  QFX::FXBasicActionHandler* actions = nullptr;
  TLKR::TLAllocator* heap = nullptr;
  tl_int32 sinceDefinition = -1;
  tl_uint32 heapFigure = 0;
  QFX::FXInstance* tree[3] = {nullptr, nullptr, nullptr};
};

Run* g_run = nullptr;
ZarnFxManagerReport g_lastReport = {0, 0, 0, 0, 0, -1, {}, -1, -1, 0, 0, 0, 0, 0, {}, 0, 0, 0, -1, 0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0};

// Frames after the definition appears at which the script acts. The budget's phase:
// forty roots of the first definition registered with its group's budget at a fraction
// of 0.5, then the fraction back to 1.0, then the roots deleted.
constexpr tl_int32 kBudgetSpawn = 480;
constexpr tl_int32 kBudgetHalf = 490;
constexpr tl_int32 kBudgetFull = 500;
constexpr tl_int32 kBudgetGone = 510;
// Frames after the definition appears at which the script acts.
constexpr tl_int32 kFirstTree = 30;
constexpr tl_int32 kQueueDelete = 90;
constexpr tl_int32 kSecondTree = 120;
constexpr tl_int32 kDeleteRootFirst = 180;
constexpr tl_int32 kMeasure = 240;
// The spawning definition's root, set up once the scripted trees are gone.
constexpr tl_int32 kSpawnerRoot = 250;
// The billboard definition's root, after the spawning one; deleted once its frames are seen.
constexpr tl_int32 kBillboardRoot = 260;
// The serialized definition's instance, once the spawning tree is gone.
constexpr tl_int32 kSerializedRoot = 320;
// The cluster definition's root, after the billboard's.
constexpr tl_int32 kClusterRoot = 280;
// The spreading definition's root, and when its tree goes.
constexpr tl_int32 kSpreadRoot = 350;
constexpr tl_int32 kSpreadGone = 400;
// The tracer definition's root, after the spreading tree has gone.
constexpr tl_int32 kTracerRoot = 410;
// The streak definition's root, beside the tracer's.
constexpr tl_int32 kStreakRoot = 415;

bool MakeTree(Run& run) {
  const void* resource = run.adapter.definition->resourceKey;
  QFX::FXManager* m = run.manager;
  for (QFX::FXInstance*& instance : run.tree) instance = nullptr;
  run.tree[0] = m->SetUpEffectInstance(resource, nullptr, nullptr, nullptr, nullptr, false, 0, 0, false, false, 0,
                                       nullptr, nullptr, 0);
  if (!run.tree[0]) return false;
  for (int i = 1; i < 3; ++i) {
    run.tree[i] = m->SetUpEffectInstance(resource, nullptr, nullptr, nullptr, run.tree[0], false, 0, 0, true, true, 1,
                                         nullptr, nullptr, 0);
  }
  return true;
}

// The definition's float and colour sequences at 0, 0.25 and 0.5 seconds for an instance.
void EvaluateValues(Run& run, QFX::FXInstance* instance) {
  char* out = run.adapter.report.values;
  const tl_size room = sizeof(run.adapter.report.values);
  tl_size used = 0;
  out[0] = 0;
  QFX::FXObjectType* type = run.adapter.definition->GetObjectType(nullptr);
  if (!type || !instance) return;
  auto put = [&](const char* format, auto... args) {
    if (used >= room) return;
    const int n = std::snprintf(out + used, room - used, format, args...);
    if (n > 0) used = used + static_cast<tl_size>(n) < room ? used + static_cast<tl_size>(n) : room - 1;
  };
  const tl_float32 times[3] = {0.0f, 0.25f, 0.5f};
  for (tl_int32 i = 0; i < type->parameters.count; ++i) {
    QFX::FXParam* p = type->parameters.GetParam(i);
    if (!p) continue;
    if (p->GetDataType() == QFX::kFXDataFloatSequence) {
      auto* s = static_cast<QFX::FXFloatSequenceParam*>(p);
      put("%sp%d", used ? "; " : "", static_cast<int>(i));
      for (tl_float32 t : times) put(" %.6g", static_cast<double>(s->Evaluate(instance, t)));
    } else if (p->GetDataType() == QFX::kFXDataRGBASequence) {
      auto* s = static_cast<QFX::FXRGBASequenceParam*>(p);
      put("%sp%d", used ? "; " : "", static_cast<int>(i));
      for (tl_float32 t : times) {
        const QFX::FXColorRGBA c = s->Evaluate(instance, t);
        put(" (%.6g %.6g %.6g %.6g)", static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
            static_cast<double>(c.a));
      }
    }
  }
}

// The milliseconds of the definition's first tick parameter; -1 without one.
tl_int32 EndTimeMs(Run& run) {
  QFX::FXObjectType* type = run.adapter.definition->GetObjectType(nullptr);
  for (tl_int32 i = 0; type && i < type->parameters.count; ++i) {
    QFX::FXParam* p = type->parameters.GetParam(i);
    if (p && p->GetDataType() == QFX::kFXDataTick) {
      return QFX::FXToMillisecondsInt(static_cast<QFX::FXTickParam*>(p)->GetValue(nullptr));
    }
  }
  return -1;
}

// The shape of a definition read from a serialized file, for the report.
void DescribeDefinition(QFX::FXCreatableEffect* definition, char* out, tl_size room) {
  tl_size used = 0;
  out[0] = 0;
  auto put = [&](const char* format, auto... args) {
    if (used >= room) return;
    const int n = std::snprintf(out + used, room - used, format, args...);
    if (n > 0) used = used + static_cast<tl_size>(n) < room ? used + static_cast<tl_size>(n) : room - 1;
  };
  auto describeType = [&](QFX::FXObjectType* type) {
    put("id %u: parameters", static_cast<unsigned>(type->effectId));
    for (tl_int32 i = 0; i < type->parameters.count; ++i) {
      QFX::FXParam* p = type->parameters.GetParam(i);
      put(" %s", p ? p->GetRuntimeClass()->GetName() : "-");
    }
    put(", %d local values", static_cast<int>(type->localValues.count));
    for (tl_int32 s = 0; s < type->stateArray.count; ++s) {
      const QFX::FXEffectState* state = type->stateArray.At(s);
      put(", state %d:", static_cast<int>(s));
      for (tl_int32 a = 0; state->actions && a < state->actionCount; ++a) {
        put(" action %d/%d", static_cast<int>(state->actions[a].id), static_cast<int>(state->actions[a].params.count));
      }
      for (tl_int32 t = 0; state->triggers && t < state->triggerCount; ++t) {
        put(" trigger to %d", static_cast<int>(type->stateArray.IndexOf(state->triggers[t].target)));
      }
    }
  };
  if (definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectTypeCollection::GetRuntimeClassStatic())) {
    auto* collection = static_cast<QFX::FXObjectTypeCollection*>(definition);
    for (tl_uint32 i = 0; i < collection->entryCount; ++i) {
      QFX::FXCreatableEffect* entry = collection->entries[i];
      put("%s", i ? "; " : "");
      if (entry && entry->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectType::GetRuntimeClassStatic())) {
        describeType(static_cast<QFX::FXObjectType*>(entry));
      } else {
        put("-");
      }
    }
  } else if (definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectType::GetRuntimeClassStatic())) {
    describeType(static_cast<QFX::FXObjectType*>(definition));
  }
}

// The budget of the first definition's group.
QFX::FXInstanceBudget* BudgetOf(Run& run) {
  QFX::FXObjectType* type = run.adapter.definition ? run.adapter.definition->GetObjectType(nullptr) : nullptr;
  return type ? run.manager->GetGroup(type->groupIndex) : nullptr;
}

void BudgetSpawn(Run& run) {
  QFX::FXInstanceBudget* budget = BudgetOf(run);
  if (!budget) return;
  budget->SetFraction(0.5f);
  run.adapter.settingUpBudget = true;
  for (QFX::FXInstance*& root : run.adapter.budgetRoots) {
    root = run.manager->SetUpEffectInstance(run.adapter.definition->resourceKey, nullptr, nullptr, nullptr, nullptr,
                                            true, 0, 0, false, false, 0, nullptr, nullptr, 0);
    if (root) ++run.adapter.report.budgetRoots;
  }
  run.adapter.settingUpBudget = false;
}

// After the steps at 0.5: the shown and hidden roots, and whether the hidden ones are the
// oldest half in the order they were hidden. After the steps at 1.0: the roots shown and
// whether they came back in the order they were hidden. Then the fraction goes to 1.0.
void BudgetLook(Run& run, bool full) {
  QFX::FXInstanceBudget* budget = BudgetOf(run);
  StandInAdapter& a = run.adapter;
  ZarnFxManagerReport& r = a.report;
  if (!budget) return;
  constexpr tl_int32 n = StandInAdapter::kBudgetRoots;
  tl_int32 shown = 0;
  for (QFX::FXInstance* root : a.budgetRoots) shown += root && run.manager->GetLiveInstance(root) && root->IsShown() ? 1 : 0;
  if (!full) {
    r.budgetShownAtHalf = shown;
    r.budgetHiddenAtHalf = static_cast<tl_int32>(budget->GetRegisteredCount() - budget->GetShownCount());
    tl_int32 oldest = 0;
    for (tl_int32 i = 0; i < a.budgetHides && i < n; ++i) {
      oldest += a.budgetRoots[i] && a.budgetHidden[i] == a.budgetRoots[i]->GetHost() ? 1 : 0;
    }
    r.budgetOldestHidden = oldest;
    r.budgetHideCalls = a.budgetHides;
    budget->SetFraction(1.0f);
    return;
  }
  r.budgetShownAtFull = shown;
  r.budgetShowCalls = a.budgetShows;
  tl_int32 inOrder = 0;
  for (tl_int32 i = 0; i < a.budgetShows && i < a.budgetHides && i < n; ++i) {
    inOrder += a.budgetShown[i] == a.budgetHidden[i] ? 1 : 0;
  }
  r.budgetFirstHiddenFirst = inOrder;
}

void Script(Run& run) {
  QFX::FXManager* m = run.manager;
  if (run.adapter.billboardRoot && run.adapter.report.billboardFrames >= kBillboardFrames &&
      run.adapter.mirror.Done() && m->GetLiveInstance(run.adapter.billboardRoot)) {
    m->QueueDelete(run.adapter.billboardRoot);
  }
  if (run.adapter.clusterRoot && run.adapter.report.clusterFrames >= kClusterFrames &&
      m->GetLiveInstance(run.adapter.clusterRoot)) {
    m->QueueDelete(run.adapter.clusterRoot);
  }
  if (run.adapter.tracerRoot && run.adapter.report.tracerFrames >= kTracerFrames &&
      m->GetLiveInstance(run.adapter.tracerRoot)) {
    m->QueueDelete(run.adapter.tracerRoot);
  }
  if (run.adapter.streakRoot && run.adapter.report.streakFrames >= kStreakFrames &&
      m->GetLiveInstance(run.adapter.streakRoot)) {
    m->QueueDelete(run.adapter.streakRoot);
  }
  switch (run.sinceDefinition) {
    case kFirstTree:
      run.heapFigure = run.heap->CountBlocksInUse();
      if (MakeTree(run)) {
        EvaluateValues(run, run.tree[0]);
        run.adapter.watched = run.tree[0];
        run.adapter.report.endTimeMs = EndTimeMs(run);
      }
      break;
    case kQueueDelete:
      if (m->GetLiveInstance(run.tree[0])) {
        m->QueueDeleteChildren(run.tree[0]);
        m->QueueDelete(run.tree[0]);
      }
      break;
    case kSecondTree:
      MakeTree(run);
      break;
    case kDeleteRootFirst:
      // The children outlive their root as roots of the same draw record.
      for (QFX::FXInstance* instance : run.tree) m->DeleteInstance(instance);
      break;
    case kSpawnerRoot:
      if (run.adapter.spawner) {
        run.adapter.spawning = true;
        m->SetUpEffectInstance(run.adapter.spawner->resourceKey, nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                               false, 0, nullptr, nullptr, 0);
        run.adapter.spawning = false;
      }
      break;
    case kBillboardRoot:
      if (run.adapter.billboard) {
        run.adapter.settingUpBillboard = true;
        run.adapter.billboardRoot = m->SetUpEffectInstance(run.adapter.billboard->resourceKey, nullptr, nullptr,
                                                           nullptr, nullptr, false, 0, 0, false, false, 0, nullptr,
                                                           nullptr, 0);
        run.adapter.settingUpBillboard = false;
      }
      break;
    case kClusterRoot:
      if (run.adapter.cluster) {
        run.adapter.settingUpCluster = true;
        run.adapter.clusterRoot = m->SetUpEffectInstance(run.adapter.cluster->resourceKey, nullptr, nullptr, nullptr,
                                                         nullptr, false, 0, 0, false, false, 0, nullptr, nullptr, 0);
        run.adapter.settingUpCluster = false;
      }
      break;
    case kSpreadRoot:
      if (run.adapter.spread) {
        run.adapter.settingUpSpread = true;
        run.adapter.spreadRoot = m->SetUpEffectInstance(run.adapter.spread->resourceKey, nullptr, nullptr, nullptr,
                                                        nullptr, false, 0, 0, false, false, 0, nullptr, nullptr, 0);
        run.adapter.settingUpSpread = false;
      }
      break;
    case kSpreadGone:
      if (run.adapter.spreadRoot && m->GetLiveInstance(run.adapter.spreadRoot)) {
        m->QueueDeleteChildren(run.adapter.spreadRoot);
        m->QueueDelete(run.adapter.spreadRoot);
      }
      break;
    case kTracerRoot:
      if (run.adapter.tracer) {
        run.adapter.settingUpTracer = true;
        run.adapter.tracerRoot = m->SetUpEffectInstance(run.adapter.tracer->resourceKey, nullptr, nullptr, nullptr,
                                                        nullptr, false, 0, 0, false, false, 0, nullptr, nullptr, 0);
        run.adapter.settingUpTracer = false;
      }
      break;
    case kStreakRoot:
      if (run.adapter.streak) {
        run.adapter.settingUpStreak = true;
        run.adapter.streakRoot = m->SetUpEffectInstance(run.adapter.streak->resourceKey, nullptr, nullptr, nullptr,
                                                        nullptr, false, 0, 0, false, false, 0, nullptr, nullptr, 0);
        run.adapter.settingUpStreak = false;
      }
      break;
    case kSerializedRoot:
      if (run.adapter.serialized) {
        run.adapter.serializing = true;
        m->SetUpEffectInstance(run.adapter.serialized->resourceKey, nullptr, nullptr, nullptr, nullptr, false, 0, 0,
                               false, false, 0, nullptr, nullptr, 0);
        run.adapter.serializing = false;
      }
      break;
    case kBudgetSpawn:
      BudgetSpawn(run);
      break;
    case kBudgetHalf:
      BudgetLook(run, false);
      break;
    case kBudgetFull:
      BudgetLook(run, true);
      break;
    case kBudgetGone:
      for (QFX::FXInstance*& root : run.adapter.budgetRoots) {
        if (root && m->GetLiveInstance(root)) m->QueueDelete(root);
        root = nullptr;
      }
      break;
    case kMeasure:
      if (!m->GetFirstRootRecord() && !m->GetFirstRetired()) {
        m->ReleaseMemory();
        run.adapter.report.heapsBack = run.heap->CountBlocksInUse() == run.heapFigure ? 1 : 0;
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool ZarnFxManagerRunStart(TLKR::TLAllocator* heap) {
  ZarnFxManagerRunStop();
  if (!heap || !QFX::FXIsSystemStarted()) return false;
  Run* run = new (alignof(Run), heap) Run();
  if (!run) return false;
  run->heap = heap;
  run->adapter.heap = heap;
  run->adapter.mirror.Create(heap);
  run->manager = new (16, heap) QFX::FXManager();
  if (!run->manager) {
    TLDeleteToHeap(run, heap);
    return false;
  }
  // As the game's effects binding will: delay 20, ten budget groups, the library's basic
  // action handler after any other.
  run->manager->Initialize(&run->adapter, heap, 20, 1000, 10, 20);
  run->actions = new (alignof(QFX::FXBasicActionHandler), heap) QFX::FXBasicActionHandler(run->manager, &run->adapter);
  if (run->actions) run->manager->AddHandler(run->actions, -1);
  g_run = run;
  return true;
}

void ZarnFxManagerRunFrame(tl_float32 timeStep, QFX::FXCreatableEffect* definition) {
  if (!g_run) return;
  Run& run = *g_run;
  if (!run.adapter.definition && definition && definition->GetObjectType(nullptr)) {
    run.adapter.definition = definition;
    run.sinceDefinition = 0;
  }
  if (run.sinceDefinition >= 0) {
    Script(run);
    ++run.sinceDefinition;
  }
  run.manager->Update(timeStep);
  run.manager->EndUpdate();
  run.adapter.mirror.Frame(run.adapter.report);
}

void ZarnFxManagerRunKnow(tl_int32 effectId, QFX::FXCreatableEffect* definition) {
  if (!g_run || !definition || !definition->GetObjectType(nullptr)) return;
  if (effectId == kSpawnerId && !g_run->adapter.spawner) g_run->adapter.spawner = definition;
  if (effectId == kBillboardId && !g_run->adapter.billboard) g_run->adapter.billboard = definition;
  if (effectId == kClusterId && !g_run->adapter.cluster) g_run->adapter.cluster = definition;
  if (effectId == kSpreadId && !g_run->adapter.spread) g_run->adapter.spread = definition;
  if (effectId == kFallingId && !g_run->adapter.falling) g_run->adapter.falling = definition;
  if (effectId == kTracerId && !g_run->adapter.tracer) g_run->adapter.tracer = definition;
  if (effectId == kStreakId && !g_run->adapter.streak) g_run->adapter.streak = definition;
  if (effectId == kSerializedId && !g_run->adapter.serialized) {
    g_run->adapter.serialized = definition;
    DescribeDefinition(definition, g_run->adapter.report.serializedShape, sizeof(g_run->adapter.report.serializedShape));
  }
}

void ZarnFxManagerRunStop() {
  if (!g_run) return;
  Run* run = g_run;
  g_run = nullptr;
  run->manager->Finalize();
  run->adapter.mirror.Destroy();
  TLDeleteToHeap(run->manager, run->heap);
  if (run->actions) TLDeleteToHeap(run->actions, run->heap);
  g_lastReport = run->adapter.report;
  TLKR::TLAllocator* heap = run->heap;
  TLDeleteToHeap(run, heap);
}

bool ZarnFxManagerRunIsRunning() { return g_run != nullptr; }

ZarnFxManagerReport ZarnFxManagerRunGetReport() { return g_run ? g_run->adapter.report : g_lastReport; }


// The run's figures, told behind --verbose once the run stopped (the spine's effects
// shutdown calls it through the probe hooks).
void ZarnFxManagerRunFinish() {
  if (!ZarnFxManagerRunIsRunning()) return;
  ZarnFxManagerRunStop();
  const ZarnFxManagerReport r = ZarnFxManagerRunGetReport();
  HarnessSay(
      "gloamward: effects manager: %d instances set up, %d deleted, %d released; %d draw records made, %d "
      "released; small-object heaps %s\n",
      static_cast<int>(r.setUp), static_cast<int>(r.deleted), static_cast<int>(r.released),
      static_cast<int>(r.recordsMade), static_cast<int>(r.recordsReleased),
      r.heapsBack < 0 ? "not measured" : (r.heapsBack ? "back to their start figures" : "not back to their start figures"));
  if (r.values[0]) HarnessSay("gloamward: effect values: %s\n", r.values);
  if (r.spawnedSetUp > 0) {
    HarnessSay("gloamward: spawning effect: %d instances set up, %d deleted, %d released\n",
                static_cast<int>(r.spawnedSetUp), static_cast<int>(r.spawnedDeleted),
                static_cast<int>(r.spawnedReleased));
  }
  if (r.billboardFrames > 0) {
    HarnessSay("gloamward: billboard effect: 4-vertex strips in %d of its first 10 frames. frame 10: %s\n",
                static_cast<int>(r.billboardStrips), r.billboardVertices);
  }
  if (r.clusterFrames > 0) {
    HarnessSay(
        "gloamward: cluster effect: %d frames, %d with particles, %d over capacity, %d with the bounds around the "
        "emitter; capacity %d, most alive %d, %d emissions asked, %d vertices in the last frame\n",
        static_cast<int>(r.clusterFrames), static_cast<int>(r.clusterFramesWithParticles),
        static_cast<int>(r.clusterFramesOverCapacity), static_cast<int>(r.clusterFramesBoundsNear),
        static_cast<int>(r.clusterCapacity), static_cast<int>(r.clusterMostLive),
        static_cast<int>(r.clusterEmissions), static_cast<int>(r.clusterLastVertices));
  }
  if (r.hgParticleMade || r.hgClusterMade) {
    HarnessSay(
        "gloamward: effect HG entities: particle made %d, %d steps, region on the body's bounds in %d; cluster made "
        "%d, %d steps, region on the body's bounds in %d, %d with live particles, region moved in %d\n",
        static_cast<int>(r.hgParticleMade), static_cast<int>(r.hgParticleSteps),
        static_cast<int>(r.hgParticleRegionFollows), static_cast<int>(r.hgClusterMade),
        static_cast<int>(r.hgClusterSteps), static_cast<int>(r.hgClusterRegionFollows),
        static_cast<int>(r.hgClusterFramesLive), static_cast<int>(r.hgClusterRegionMoves));
  }
  if (r.fallChildren > 0) {
    HarnessSay("gloamward: spread effect: %d falling children, %d measured after 30 steps, %d below their start\n",
                static_cast<int>(r.fallChildren), static_cast<int>(r.fallMeasured),
                static_cast<int>(r.fallBelowStart));
  }
  if (r.tracerFrames > 0) {
    HarnessSay(
        "gloamward: tracer effect: %d frames, %d within capacity, %d ribbons equal to the single-lane build; "
        "capacity %d, most points %d, %d vertices in the last frame\n",
        static_cast<int>(r.tracerFrames), static_cast<int>(r.tracerFramesWithinCapacity),
        static_cast<int>(r.tracerFramesMatching), static_cast<int>(r.tracerCapacity),
        static_cast<int>(r.tracerMostPoints), static_cast<int>(r.tracerLastVertices));
  }
  if (r.streakFrames > 0) {
    HarnessSay(
        "gloamward: streak effect: %d frames, %d with particles, %d with streaks of a length; %d vertex bytes and "
        "%d indices in the last frame\n",
        static_cast<int>(r.streakFrames), static_cast<int>(r.streakFramesWithParticles),
        static_cast<int>(r.streakFramesLong), static_cast<int>(r.streakLastBytes),
        static_cast<int>(r.streakLastIndices));
  }
  if (r.budgetRoots > 0) {
    HarnessSay(
        "gloamward: effect budget: %d roots at 0.5: %d shown, %d hidden, %d of %d hide calls to the oldest in "
        "order; at 1.0: %d shown, %d show calls, %d in the order hidden\n",
        static_cast<int>(r.budgetRoots), static_cast<int>(r.budgetShownAtHalf),
        static_cast<int>(r.budgetHiddenAtHalf), static_cast<int>(r.budgetOldestHidden),
        static_cast<int>(r.budgetHideCalls), static_cast<int>(r.budgetShownAtFull),
        static_cast<int>(r.budgetShowCalls), static_cast<int>(r.budgetFirstHiddenFirst));
  }
  if (r.serializedShape[0]) HarnessSay("gloamward: serialized effect read: %s\n", r.serializedShape);
  if (r.serializedSetUp > 0) {
    HarnessSay(
        "gloamward: serialized effect: %d instances set up, second state at %d ms with local value %d, %d deleted, "
        "%d released\n",
        static_cast<int>(r.serializedSetUp), static_cast<int>(r.serializedSecondStateAtMs),
        static_cast<int>(r.serializedLocalValue), static_cast<int>(r.serializedDeleted),
        static_cast<int>(r.serializedReleased));
  }
  if (r.secondStateAtMs >= 0) {
    HarnessSay("gloamward: effect state 2 reached at %d ms, end time %d ms\n", static_cast<int>(r.secondStateAtMs),
                static_cast<int>(r.endTimeMs));
  }
}

}  // namespace NS_ZARN
