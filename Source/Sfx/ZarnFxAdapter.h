// The game's effects adapter and what it builds behind every effect instance.
//
// The effects library reaches the renderer, the sounds and the game only through its
// adapter. This one keeps each instance in one block of the library's small-object heap
// (the instance, its host and the optional light and draw regions, in that order), makes
// one record per effect (the library's instance group with the game's words, scale,
// placement, parameter-block copy, draw-parameter slot, target scene and continue flag),
// steps every instance tree once per update, and turns what the instances do into HG
// commands for their draw entities and into sound requests.
//
// Main thread only. Every change the graphics side must know is a command in the HG
// system's current stream; the draw-parameter slots go back through the binding's
// deferred release, never under the graphics thread.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDrawEntityHost.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDeferredRelease.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityHost.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGManager.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Sfx/ZarnFxInstanceDrawRecord.h"
#include "Source/Sfx/FxLoopingActions.h"
#include "Source/Sfx/ZarnFxGraphicsResourceManager.h"

namespace QFX {
class FXCreatableEffect;
class FXParam;
}

namespace NS_ZARN {

class QfxEffectHandle;
class ZarnFxAdapterBase;

// The game's sound service as the adapter uses it: a sound of a category and number
// played at a point (cue and emitter ids, 0 and 0 when it could not start), cue commands
// by number (4 volume, 9, 10, 1 stop) and the emitter's position. The program installs
// the sound system's; without one no sound starts.
struct ZarnFxSoundService {
  void (*play)(tl_uint32 category, tl_int32 number, const tl_float32 position[3], tl_uint32* cue,
               tl_uint32* emitter) = nullptr;
  void (*cueCommand)(tl_uint32 cue, tl_uint32 emitter, tl_uint32 command, tl_float32 value) = nullptr;
  void (*setPosition)(tl_uint32 cue, tl_uint32 emitter, const tl_float32 position[4], bool force) = nullptr;
};
void ZarnFxSetSoundService(const ZarnFxSoundService* service);
const ZarnFxSoundService* ZarnFxGetSoundService();
// The resource callback of an appearance type id (null: the binding does not draw it);
// the program installs the appearance rows' lookup (none: no appearance gets a record).
typedef ZE4VA::FXHGResourceFunc (*ZarnFxResourceLookup)(tl_int32 typeId);
void ZarnFxSetResourceLookup(ZarnFxResourceLookup lookup);

// The cue commands the adapter posts.
enum : tl_uint32 { kZarnFxCueStop = 1, kZarnFxCueVolume = 4, kZarnFxCueHidden = 9, kZarnFxCueShown = 10 };
// The category of effect sounds (cue names beginning with "s").
constexpr tl_uint32 kZarnFxSoundCategory = 5;

// The effect's record: one per effect, reached from every instance of its tree.
class alignas(16) FxInstanceRecord : public QFX::FXInstanceGroup {
 public:
  tl_int32 words[2] = {-1, -1};
  tl_float32 scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  Mtx34 placement = Mtx34Identity;
  Mtx34 placementInverse = Mtx34Identity;
  void* parameterBlock = nullptr;
  tl_uint32 parameterSize = 0;
  // Identifies the effect's parameters on the graphics thread.
  ZE4VA::FXHGDrawParameterSlot* drawParameters = nullptr;
  tl_uint32 targetScene = 0;
  tl_uint8 continueFlag = 1;
};

// The draw-entity host that ties one playing sound to an instance (host kind 10): it
// moves the emitter with the instance, tells the cue when the effect is hidden (9) or
// shown (10), and stops the cue when it goes, when asked to.
class FxSoundHost : public ZE4VA::FXHGDrawEntityHost {
 public:
  FxSoundHost(ZarnFxAdapterBase* adapter, tl_float32 createdAt, tl_uint32 cue, tl_uint32 emitter, bool stopAtEnd)
      : adapter_(adapter), cue_(cue), emitter_(emitter), stopAtEnd_(stopAtEnd ? 1 : 0) {
    builtAt = createdAt;
  }
  // Its memory goes back to the effects library's small-object heap it came from.
  void Destroy(tl_uint32 flags) override;
  void Update(const Mtx34& world, const tl_float32* time, TLHG::HGCommandWriter* writer, void* instance) override;
  void SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) override;
  void SetOwnVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) override;
  tl_uint32 GetHostKind() const override { return 10; }
  bool OwnsMemory() const override { return true; }
  bool SetNext(FXHGDrawEntityHost* next) override {
    next_ = next;
    return true;
  }
  FXHGDrawEntityHost* GetNext() const override { return next_; }
  FXHGDrawEntityHost* GetSelf() override { return next_ ? next_->GetSelf() : this; }
  tl_uint32 GetCue() const { return cue_; }
  tl_uint32 GetEmitter() const { return emitter_; }

 private:
  ~FxSoundHost() override;
  ZarnFxAdapterBase* adapter_;
  tl_uint32 cue_;
  tl_uint32 emitter_;
  FXHGDrawEntityHost* next_ = nullptr;
  tl_uint8 stopAtEnd_;
  tl_uint8 shown_ = 1;
};

// The instance's host: its FXHG draw entity, its chain of draw-entity hosts, its handle
// list, its end time and its world transform each frame.
class FxInstanceHost : public QFX::FXDrawEntityHost, public QFX::FXAppearanceHostSink {
 public:
  explicit FxInstanceHost(ZarnFxAdapterBase* adapter) : adapter_(adapter) {}
  ~FxInstanceHost() override;
  FxInstanceHost(const FxInstanceHost&) = delete;
  FxInstanceHost& operator=(const FxInstanceHost&) = delete;

  // The library's draw-entity operations.
  bool CreateDrawEntity(const void* primitive, tl_float32 clockTime, QFX::FXParamSet* owner) override;
  void SendFirstUpdate(const void*, tl_int32) override {}
  bool CreateCountedDrawEntity(const void* primitive, tl_int32 capacity) override;
  bool BindPrimitive(const void* primitive) override { return SetClusterEmitter(primitive); }
  void SendPrimitive(const void* primitive) override { SetClusterMovement(primitive); }
  void SendCountedFirstUpdate(const void*, tl_int32) override {}
  void AddEmissions(tl_int32 count) override { AddCount(count); }
  bool HasFinished() const override { return false; }
  bool HasDrawEntity() const override { return HasEntity(); }
  bool IsBound() const override { return emitterSent != 0; }

  // A particle draw entity (seed of the instance, the appearance and the start value),
  // added to the record's target scene, then the appearance (0x802E); duration = the
  // appearance's word 7. False when no entity came back.
  bool CreateParticleEntity(const void* appearance, tl_float32 startValue);
  // A cluster draw entity; duration = (word 8 + word 7) x word 6 of the appearance (as
  // floats), timed.
  bool CreateClusterEntity(const void* appearance, tl_int32 capacity, tl_float32 startValue);
  bool SetClusterEmitter(const void* definition);
  bool SetClusterMovement(const void* definition);
  void AddCount(tl_int32 n) { count += static_cast<tl_uint32>(n); }
  // True without entity or duration; else the time command (0x8030) and the end time.
  bool StartEnding();
  // 0x8031 to the entity: the code word, the size and the bytes at the next 16-byte
  // boundary. Nothing without an entity.
  void SendBytes(tl_uint32 code, const void* data, tl_uint32 size) override;
  bool HasEntity() const { return entity != 0; }
  bool HasClusterEmitter() const { return emitterSent != 0; }
  // The frame: parent world, world, the chain, then the frame record (0x802F) or, once
  // the end time is reached, the instance queued for deletion.
  void Update(QFX::FXManager* manager);
  // The entity removed from its scene and released; times, flags and visibility reset.
  void Reset();
  // The entity, then the chain released; every handle moved on or cleared.
  void Detach();

  QFX::FXInstance* instance = nullptr;
  // The instance's draw record, built with the host behind the instance in its block: it
  // holds the chain of draw-entity hosts and releases it whole or from its end and
  // attaches hosts to it.
  ZarnFxInstanceDrawRecord draw;
  // The particle appearance's host (a model's animation), made by its kind's host creator
  // when the appearance is sent, updated with each frame record before it goes out and
  // destroyed with the entity.
  QFX::FXAppearanceHost* appearanceHost = nullptr;
  QfxEffectHandle* handles = nullptr;
  // The instance's draw object: the particle movement the movement actions ask for, built
  // in the block's draw region (null: none). It moves the instance each frame in the frame
  // its local transform is expressed in.
  QFX::FXMovement* drawObject = nullptr;
  tl_uint32 entity = 0;
  tl_uint32 count = 0;
  tl_float32 endTime = 0.0f;
  tl_float32 duration = 0.0f;
  tl_uint8 followParent = 0;
  tl_uint8 emitterSent = 0;
  tl_uint8 timed = 0;
  tl_uint8 visible = 1;
  // The instance's block holds a light region (after the host) for a point-light host,
  // and a draw region (after that) for an appearance's draw object.
  tl_uint8 lightRegion = 0;
  tl_uint8 drawRegion = 0;

 private:
  FxInstanceRecord* Record() const;
  tl_uint32 Scene() const;
  ZarnFxAdapterBase* adapter_;
  // The cluster data the cluster entity's seed points at (the capacity).
  tl_int32 clusterCapacity_ = 0;
};

// The instance block: the library's instance, the host, the optional light region and the
// optional draw region, each rounded to 16 bytes. The light region holds the point-light
// host, the draw region the instance's movement (the library's per-particle movement
// storage, asked for by the effects that run a movement action).
struct FxInstanceBlockLayout {
  tl_uint32 instance;
  tl_uint32 host;
  tl_uint32 light;
  tl_uint32 draw;
};
constexpr tl_uint32 FxRound16(tl_size n) { return static_cast<tl_uint32>((n + 15) / 16 * 16); }
struct FxLightRegion {
  alignas(16) tl_uint8 bytes[48];
};
using FxDrawRegion = QFX::FXMovementStorage;
constexpr FxInstanceBlockLayout kFxInstanceBlockLayout = {FxRound16(sizeof(QFX::FXInstance)),
                                                          FxRound16(sizeof(FxInstanceHost)),
                                                          FxRound16(sizeof(FxLightRegion)),
                                                          FxRound16(sizeof(FxDrawRegion))};
static_assert(alignof(FxInstanceHost) <= 16, "the host region is 16-byte aligned");
static_assert(kFxInstanceBlockLayout.host >= sizeof(FxInstanceHost), "the host fits its region");
static_assert(alignof(FxDrawRegion) <= 16, "the draw region is 16-byte aligned");
constexpr tl_uint32 FxInstanceBlockSize(bool light, bool draw) {
  return kFxInstanceBlockLayout.instance + kFxInstanceBlockLayout.host + (light ? kFxInstanceBlockLayout.light : 0) +
         (draw ? kFxInstanceBlockLayout.draw : 0);
}

// What the game's effects manager hands the adapter's set-up.
struct FxAdapterInitParams {
  FxAdapterInitParams();
  tl_uint32 words[36];
};

// What the adapter counted for one effect definition: the effect id it was found under
// (-1 when it was reached otherwise), the looping action's id and the entries its table
// chose, and the appearance draw objects its instances made and released.
// The clock times (the adapter's, in seconds) are -1 until the thing happened.
struct ZarnFxEffectTally {
  const QFX::FXObjectType* definition = nullptr;
  tl_int32 effectId = -1;
  tl_int32 loopAction = 0;
  FxLoopCounts loops;
  tl_int32 drawObjectsMade = 0;
  tl_int32 drawObjectsReleased = 0;
  tl_int32 instancesMade = 0;
  tl_int32 instancesEnded = 0;
  // The first instance made, the first table choice, the first choice of the end entry
  // (4), the first time an instance was told not to continue, and the last instance's end.
  tl_float32 firstMadeAt = -1.0f;
  tl_float32 firstLoopAt = -1.0f;
  tl_float32 endEntryAt = -1.0f;
  tl_float32 releasedAt = -1.0f;
  tl_float32 lastEndAt = -1.0f;
};

class ZarnFxAdapterBase : public ZE4VA::FXHGAdapterBase {
 public:
  ZarnFxAdapterBase();
  ~ZarnFxAdapterBase() override;

  // Stores the factory, the HG system, the default scene (word 1), the extra handles
  // (words 3, 4) and the heap, and takes a reference on each of those handles.
  bool Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, ZE4VA::FXHGEntityFactory* factory,
                  const FxAdapterInitParams* params);
  void FinalizeAdapter() override;

  // The effects library's side.
  void UpdateRoots(tl_float32 timeStep, QFX::FXInstanceGroup* firstRoot, QFX::FXManager* manager) override;
  tl_float32 GetCurrentTime() override { return clock_; }
  tl_float32 GetClock() const { return clock_; }
  // The host's frame (FxInstanceHost::Update), run by the instance's step.
  bool UpdateHost(void* host, QFX::FXManager* manager, tl_float32 time) override;
  bool LoadResource(TLKR::TLAllocator* heap, const void* resource, QFX::FXCreatableEffect** entry,
                    bool* retry) override;
  bool ReleaseResource(const void*) override { return true; }
  // Null outputs under a parent whose record's continue flag is 0 or when the heap has
  // no block.
  bool AllocateInstance(void* parentHost, bool light, bool draw, QFX::FXObjectType* definition,
                        QFX::FXInstance** instance, void** host) override;
  void ReleaseInstance(QFX::FXInstance* instance, bool light, bool draw) override;
  void BindInstance(void* host, const QFX::FXInstanceCreateNotice* setUp, QFX::FXInstance* parent,
                    QFX::FXInstanceGroup* record) override;
  void OnInstanceDeleted(void* host) override;
  // A child effect an action names by id (its resource key, null without one).
  void* FindHostResource(void*, tl_int32 id) override { return const_cast<void*>(FindEffectResource(id)); }
  void HideInstance(void* host) override { SetHostShown(host, false); }
  void ShowInstance(void* host) override { SetHostShown(host, true); }
  void SetInstanceTransform(void* host, const tl_float32* transform) override;
  void GetInstanceTransform(tl_float32* transform, void* host) override;
  void SetFollowOwner(void* host, bool follow) override;
  void SetHostData(void* host, const void* data, tl_uint32 size) override { SendParameterBlock(host, data, size); }
  void SetHostDataSecond(void* host, const void* data, tl_uint32 size) override { SetParameterBlock(host, data, size); }
  QFX::FXInstanceGroup* CreateSharedDrawRecord(QFX::FXManager* manager) override;
  void ReleaseSharedDrawRecord(QFX::FXInstanceGroup* record) override;
  void SetHostVector(void* host, const tl_float32* value) override;
  void SetHostFlag(void* host, bool flag) override;
  // The emitters run while the effect continues (its record's continue flag).
  bool AreEmittersRunning(void* host) override { return GetContinue(host); }
  // Action 75: a sound host in front of the chain.
  void PlaySound(void* host, const void* request) override;
  // The point-light action: AttachPointLight with the request's colour, scalar and radius
  // parameters (its second, tenth and first curves).
  void CreatePointLight(void* host, const void* request) override;
  // A point-light host built in the instance's light region and put at the chain's tail
  // (an earlier point-light host there goes first; a tail that takes no next host goes
  // too). False without a light region.
  bool AttachPointLight(FxInstanceHost* host, QFX::FXParam* colour, QFX::FXParam* scalar, QFX::FXParam* radius);
  tl_float32* GetCameraMatrix() override { return &view_.m[0][0]; }

  // The instance's draw object: the library's movements, built in the instance block's draw
  // region (the adapter table's numbers are mapped to these operations once, in
  // FXAdapter.h). Each creation first destroys the object the host had; a host without a
  // draw region gets none. The follow movement (a follow ratio or a ratio curve) first stops
  // the host following its parent and measures from the parent's world.
  void StartMovement(void* host, const void* request) override;
  void StartInertMovement(void* host, const void* request) override;
  void StartCurvePathMovement(void* host, const void* request) override;
  void StartRotationMovement(void* host, const void* request) override;
  // The movement and the rotation made on the adapter's heap, held by the composite in the
  // draw region; nothing stays allocated when the heap refuses either.
  void StartCompositeMovement(void* host, const void* request, const void* rotation) override;
  // The instance's local transform (when following, else identity) taken into the view's
  // frame: the whole product with the view, or only its translation; the host stops
  // following, the result becomes its local transform, and the attachment keeps it there
  // against the view matrix and the view change.
  void StartAttachMovement(void* host, bool fullProduct, bool flag) override;
  void StopMovement(void* host) override { ReleaseDrawObject(host); }
  void ReleaseDrawObject(void* host);
  // The host's draw object destroyed in place (counted as released).
  void DestroyDrawObject(FxInstanceHost* host);
  // Draw objects made and not yet released.
  tl_int32 GetLiveDrawObjects() const { return liveDrawObjects_; }

  // The HG layer's side.
  const Mtx44& GetViewMatrix() const override { return view_; }
  const void* FindEffectResource(tl_int32 effectId) override;
  // Drops the handed-out definition of the resource, which is about to be freed (its
  // capsule announces it), so that a later registration of the same key loads afresh.
  void ForgetEffectResource(const void* resource);
  tl_uint32 GetParentScene(const QFX::FXInstance* instance) const override;

  // The game's operations.
  // The definition named "f%07d" in the effect resources (its name written to nameOut
  // when given, 9 characters with the terminator); null for an id without one.
  virtual QFX::FXCreatableEffect* LookUpEffect(tl_int32 effectId, tl_wchar* nameOut);
  void SetParameterBlock(void* host, const void* data, tl_uint32 size);
  void SendParameterBlock(void* host, const void* data, tl_uint32 size);
  void SetRootTransform(void* host, const Mtx34& matrix);
  void SetRecordScale(void* host, const tl_float32 scale[4]);
  void SetContinue(void* host, bool flag);
  bool GetContinue(void* host) const;
  // Sounds: the cue and emitter ids (0, 0 when none started; command 4 follows a start).
  void PlaySoundAt(tl_int32 number, tl_float32 value, const tl_float32 position[3], tl_uint32* cue, tl_uint32* emitter);
  void SetSoundPosition(tl_uint32 cue, tl_uint32 emitter, const tl_float32 position[4]);
  void SendSoundCommand9(tl_uint32 cue, tl_uint32 emitter);
  void SendSoundCommand10(tl_uint32 cue, tl_uint32 emitter);
  void StopSound(tl_uint32 cue, tl_uint32 emitter);
  // View-change = inverse(old view) x new; then view = new.
  void SetViewMatrix(const Mtx44& view);
  const Mtx44& GetViewChangeMatrix() const { return viewChange_; }
  // Each effect whose record holds a parameter block: shown while its first byte shares a
  // bit with the mask, else hidden (reason 0).
  void ApplyVisibilityMask(QFX::FXManager* manager, tl_uint8 mask);
  // After each frame submit: the draw-parameter slots let go two submits ago are freed.
  void OnFrameSubmitted();
  // Everything deferred freed now (the graphics thread is idle).
  void ReleaseDeferred();
  // The environment colour: four floats the field writes every frame (the map-part colour
  // blend of the block under the player); zeros until then.
  void SetEnvironmentColour(const tl_float32 colour[4]) {
    for (int i = 0; i < 4; ++i) envColour_[i] = colour[i];
  }
  const tl_float32* GetEnvironmentColour() const { return envColour_; }
  // Per effect definition (the first kTallies met): the looping table's choices and the
  // draw objects made and released.
  const ZarnFxEffectTally* GetEffectTallies(tl_int32* count) const;
  // One instance's step: the next state (the looping table or the definition's
  // triggers), the host's frame, then the times.
  void StepInstance(QFX::FXInstance* instance, tl_float32 timeStep, QFX::FXManager* manager);
  // Sounds started through sound hosts and sounds stopped, since construction.
  tl_int32 GetSoundsStarted() const { return soundsStarted_; }
  tl_int32 GetSoundsStopped() const { return soundsStopped_; }

  TLHG::HGSystem* GetSystem() const { return system_; }
  TLHG::HGCommandWriter* Writer() const;
  tl_uint32 GetDefaultScene() const { return defaultScene_; }
  tl_int32 GetLiveHostCount() const { return liveHosts_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  ZE4VA::FXHGEntityFactory* GetFactory() const { return factory_; }
  // The graphics resources of the adapter's set-up record (shader sets, textures, masks).
  ZarnFxGraphicsResourceManager* GetGraphicsResources() { return &resources_; }
  // The appearance command of a new draw entity: the resource record its kind's callback
  // fills from the graphics resources, with the stage and group masks it answers; the
  // entity's own masks and no record for an appearance the binding does not draw.
  void WriteAppearance(tl_uint32 entity, const void* appearance);

 private:
  void SetHostShown(void* host, bool shown);
  void UpdateTree(QFX::FXInstance* root, tl_float32 timeStep, QFX::FXManager* manager);
  void SetMatrixFromPosRot(FxInstanceHost* host);
  ZarnFxEffectTally* TallyOf(const QFX::FXInstance* instance);
  ZarnFxEffectTally* TallyOfDefinition(const QFX::FXObjectType* definition);
  FxInstanceHost* DrawHost(void* host) const;
  void* DrawRegionOf(FxInstanceHost* host) const;
  void PlaceDrawObject(FxInstanceHost* host, QFX::FXMovement* object);
  void NoteLoopChoice(const QFX::FXInstance* instance, tl_int32 entry);

  TLHG::HGSystem* system_ = nullptr;
  ZE4VA::FXHGEntityFactory* factory_ = nullptr;
  tl_uint32 defaultScene_ = 0;
  tl_uint32 extra_[2] = {0, 0};
  TLKR::TLAllocator* heap_ = nullptr;
  tl_int32 liveHosts_ = 0;
  tl_float32 clock_ = 0.0f;
  Mtx44 view_ = Mtx44Identity;
  Mtx44 viewChange_ = Mtx44Identity;
  // The definitions FindEffectResource handed out, by their resource keys.
  static constexpr tl_int32 kKnownEffects = 64;
  QFX::FXCreatableEffect* known_[kKnownEffects] = {};
  tl_int32 knownIds_[kKnownEffects] = {};
  tl_int32 knownCount_ = 0;
  static constexpr tl_int32 kTallies = 32;
  ZarnFxEffectTally tallies_[kTallies];
  tl_int32 tallyCount_ = 0;
  tl_int32 liveDrawObjects_ = 0;
  ZE4VA::FXHGDeferredRelease deferred_;
  ZarnFxGraphicsResourceManager resources_;
  tl_int32 soundsStarted_ = 0;
  tl_int32 soundsStopped_ = 0;
  tl_float32 envColour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace NS_ZARN
