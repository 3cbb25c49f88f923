/*
 * Connects the effect library's instances to draw entities, movements, sounds and lights.
 * AllocateInstance places an instance and its host in one block and BindInstance ties them to a
 * record that the trees of one group share. UpdateRoots then steps each live instance: its state
 * is chosen first, the host's Update works out the world transform and writes graphics commands,
 * and the times advance last. Commands go through the system's writer, which exists only between
 * Initialize and FinalizeAdapter. OnInstanceDeleted detaches what a host holds, and
 * ReleaseInstance destroys the pair and frees the block.
 */
#include "Source/Sfx/ZarnFxAdapter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSmallObjectPool.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDeferredRelease.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Math/Quaternion.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Sfx/FxLoopingActions.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/ZarnFxDrawEntityHostPointLight.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

namespace NS_ZARN {

namespace {

// Both pointers are borrowed. Without a sound service the sound calls do nothing; without a
// resource lookup an appearance is written with no resource record.
const ZarnFxSoundService* g_sound = nullptr;
ZarnFxResourceLookup g_resourceLookup = nullptr;

// The effect draw entities' stage mask (the translucent effect stage) and group mask.
constexpr tl_uint32 kEntityStageMask = 1u << 24;
// Room for the largest resource record of the binding's kinds.
constexpr tl_uint32 kMostResourceRecordBytes = 64;

// A factory whose seed creation the hosts use for their draw entities.
class HostSeedFactory : public ZE4VA::FXHGEntityFactory {
 public:
  using ZE4VA::FXHGEntityFactory::FXHGEntityFactory;
  using ZE4VA::FXHGEntityFactory::CreateFromSeed;
};

// The cast is unchecked: the instance's host must be an FxInstanceHost, as AllocateInstance makes
// it.
FxInstanceHost* HostOf(const QFX::FXInstance* instance) {
  return instance ? static_cast<FxInstanceHost*>(instance->GetHost()) : nullptr;
}

FxInstanceRecord* RecordOf(const QFX::FXInstance* instance) {
  return instance ? static_cast<FxInstanceRecord*>(instance->GetDrawRecord()) : nullptr;
}

// The 3x4 transform of a position and rotation.
Mtx34 MatrixOf(const QFX::FXPosDir& p) {
  Mtx34 m;
  const Quat q = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
  Mtx34FromQuat(&m, &q);
  // The translation stands in the fourth column of a 3x4 matrix, while the 4x4 matrices here keep
  // it in the fourth row.
  m.m[0][3] = p.position.x;
  m.m[1][3] = p.position.y;
  m.m[2][3] = p.position.z;
  return m;
}

// The position and rotation of a rigid 3x4 transform.
QFX::FXPosDir PosDirOf(const Mtx34& m) {
  Mtx44 rotation = Mtx44Identity;
  for (int r = 0; r < 3; ++r) {
    // The indices are swapped because the 4x4 form is the transpose of the 3x4 one. The rotation
    // part must carry no scale, since a quaternion cannot hold it.
    for (int c = 0; c < 3; ++c) rotation.m[c][r] = m.m[r][c];
  }
  Quat q;
  QuatFromMtx44(&q, &rotation);
  QFX::FXPosDir p = {};
  p.position = {m.m[0][3], m.m[1][3], m.m[2][3], 1.0f};
  p.rotation = {q.x, q.y, q.z, q.w};
  return p;
}

// world = local under the parent (the local transform acts first).
Mtx34 Compose(const Mtx34& local, const Mtx34& parent) {
  Mtx34 out;
  local.Mtx34MultiplyTo(&out, &parent);
  return out;
}

// A 3x4 transform as a 4x4 (translation in the fourth row).
Mtx44 As44(const Mtx34& m) {
  Mtx44 out = Mtx44Identity;
  for (int r = 0; r < 3; ++r) {
    // Element (r, c) goes to (c, r), so a 3x4 translation of x = 5 at m[0][3] ends at m[3][0].
    for (int c = 0; c < 3; ++c) out.m[c][r] = m.m[r][c];
    out.m[3][r] = m.m[r][3];
  }
  return out;
}

// Reads a float by its 4-byte word index, so word 7 is bytes 28 to 31. A null block gives 0, and
// the copy avoids any demand on the block's alignment.
tl_float32 FloatWord(const void* block, int word) {
  tl_float32 v = 0.0f;
  if (block) std::memcpy(&v, static_cast<const tl_uint8*>(block) + 4 * word, 4);
  return v;
}

}  // namespace

void ZarnFxSetSoundService(const ZarnFxSoundService* service) { g_sound = service; }
void ZarnFxSetResourceLookup(ZarnFxResourceLookup lookup) { g_resourceLookup = lookup; }
const ZarnFxSoundService* ZarnFxGetSoundService() { return g_sound; }

FxAdapterInitParams::FxAdapterInitParams() {
  // Words 1, 3 and 4, which Initialize takes as the default scene and two further entity handles,
  // stay 0 until the caller fills them; a 0 handle is skipped when references are taken.
  std::memset(words, 0, sizeof(words));
  words[0] = 10000;
  words[26] = 1;
  words[27] = 0x100;
  words[28] = 0x1000000;
  words[29] = 0x4000000;
  words[30] = 3;
  words[31] = 2;
}

// ---- the sound host ----

FxSoundHost::~FxSoundHost() {
  // Only a cue whose request asked for it is stopped with its host; another cue gets no stop
  // command here.
  if (stopAtEnd_ && adapter_) adapter_->StopSound(cue_, emitter_);
}

void FxSoundHost::Destroy(tl_uint32 flags) {
  this->~FxSoundHost();
  // Bit 0 tells whether the memory goes back as well. Size and alignment must equal those
  // PlaySound allocated with.
  if (flags & 1u) QFX::FXGetInstanceHeap()->Free(this, sizeof(FxSoundHost), 8);
}

void FxSoundHost::Update(const Mtx34& world, const tl_float32* time, TLHG::HGCommandWriter* writer, void* instance) {
  // The position comes from the matrix's translation column, so a sound follows its instance on
  // each update.
  const tl_float32 at[4] = {world.m[0][3], world.m[1][3], world.m[2][3], 0.0f};
  if (adapter_) adapter_->SetSoundPosition(cue_, emitter_, at);
  if (next_) next_->Update(world, time, writer, instance);
}

void FxSoundHost::SetOwnVisible(tl_uint32 flag, TLHG::HGCommandWriter*) {
  const tl_uint8 shown = flag ? 1 : 0;
  // A command goes out only when the state changes. Without an adapter the remembered state is
  // left alone too, so it keeps describing what was last sent.
  if (shown == shown_ || !adapter_) return;
  if (shown) {
    adapter_->SendSoundCommand10(cue_, emitter_);
  } else {
    adapter_->SendSoundCommand9(cue_, emitter_);
  }
  shown_ = shown;
}

void FxSoundHost::SetVisible(tl_uint32 flag, TLHG::HGCommandWriter* writer) {
  SetOwnVisible(flag, writer);
  if (next_) next_->SetVisible(flag, writer);
}

// ---- the instance host ----

FxInstanceHost::~FxInstanceHost() { Detach(); }

FxInstanceRecord* FxInstanceHost::Record() const { return RecordOf(instance); }

// The scene of the group's record, or the adapter's default when the record is absent or names
// none. Creation and Reset both ask here, so the record's scene must not change while the host has
// an entity, or the entity would be taken out of a scene it was not put into.
tl_uint32 FxInstanceHost::Scene() const {
  const FxInstanceRecord* record = Record();
  return record && record->targetScene ? record->targetScene : adapter_->GetDefaultScene();
}

bool FxInstanceHost::CreateDrawEntity(const void* primitive, tl_float32 clockTime, QFX::FXParamSet*) {
  return CreateParticleEntity(primitive, clockTime);
}

bool FxInstanceHost::CreateCountedDrawEntity(const void* primitive, tl_int32 capacity) {
  return CreateClusterEntity(primitive, capacity, instance ? instance->GetTotalTime() : 0.0f);
}

// Makes the entity on the first call only; a later call keeps it and just reads the duration
// again. False means no system, no appearance or no handle from the factory, and the host is then
// unchanged.
bool FxInstanceHost::CreateParticleEntity(const void* appearance, tl_float32 startValue) {
  if (!entity) {
    if (!adapter_->GetSystem() || !appearance) return false;
    HostSeedFactory factory(adapter_->GetSystem());
    const tl_uint32 made =
        factory.CreateFromSeed<ZE4VA::FXHGParticleDrawEntitySeed>(instance, instance, appearance, startValue);
    if (!made) return false;
    entity = made;
    TLHG::HGCommandWriter::PushCmd56(adapter_->Writer(), Scene(), entity);
    adapter_->WriteAppearance(entity, appearance);
    if (!appearanceHost) appearanceHost = QFX::FXCreateParticleAppearanceHost(appearance, adapter_->GetHeap());
  }
  // StartEnding waits for this long before the instance may go.
  duration = FloatWord(appearance, 7);
  return true;
}

bool FxInstanceHost::CreateClusterEntity(const void* appearance, tl_int32 capacity, tl_float32 startValue) {
  if (!entity) {
    if (!adapter_->GetSystem() || !appearance) return false;
    // The seed takes the capacity by address, so the value is kept in a member that lasts as long
    // as the host instead of in the argument.
    clusterCapacity_ = capacity;
    HostSeedFactory factory(adapter_->GetSystem());
    const tl_uint32 made = factory.CreateFromSeed<ZE4VA::FXHGClusterDrawEntitySeed>(instance, instance, appearance,
                                                                                    &clusterCapacity_, startValue);
    if (!made) return false;
    entity = made;
    TLHG::HGCommandWriter::PushCmd56(adapter_->Writer(), Scene(), entity);
    adapter_->WriteAppearance(entity, appearance);
  }
  // Words 8 and 7 are added and scaled by word 6: 0.5 and 1.5 with a factor of 3 give a duration
  // of 6.
  duration = (FloatWord(appearance, 8) + FloatWord(appearance, 7)) * FloatWord(appearance, 6);
  endTime = 0.0f;
  timed = 1;
  return true;
}

bool FxInstanceHost::SetClusterEmitter(const void* definition) {
  // The emitter is addressed to the entity's handle, so CreateClusterEntity must have succeeded
  // first.
  if (!entity) return false;
  ZE4VA::FXHGWriteClusterEmitter(adapter_->Writer(), entity, definition);
  emitterSent = 1;
  return true;
}

bool FxInstanceHost::SetClusterMovement(const void* definition) {
  if (!entity) return false;
  ZE4VA::FXHGWriteClusterMovement(adapter_->Writer(), entity, definition);
  return true;
}

bool FxInstanceHost::StartEnding() {
  if (!entity || duration <= 0.0f) return true;
  const tl_float32 now = instance ? instance->GetTotalTime() : 0.0f;
  TLHG::HGCommandWriter* w = adapter_->Writer();
  w->BeginPacket(ZE4VA::kFXHGCmdTime, entity);
  w->PutF32(now);
  w->EndPacket();
  endTime = now + duration;
  return false;
}

void FxInstanceHost::SendBytes(tl_uint32 code, const void* data, tl_uint32 size) {
  // Without an entity the command would address handle 0: nothing is written.
  if (!entity || (size && !data)) return;
  TLHG::HGCommandWriter* w = adapter_->Writer();
  w->BeginPacket(ZE4VA::kFXHGCmdDrawParameterBlock, entity);
  // The code word takes the entity's 8-byte field.
  w->PutAddress(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(code)));
  w->PutU32(size);
  // The size precedes the data in the packet, and a size of 0 is valid with a null pointer. The
  // room for the data is reserved on a 16-byte boundary.
  if (size) std::memcpy(w->Reserve(size, 16), data, size);
  w->EndPacket();
}

// Works out the instance's world transform and passes it on to the movement, the attached hosts
// and the draw entity. UpdateRoots visits parents before their children, so the parent's matrix
// read here already belongs to the current step.
void FxInstanceHost::Update(QFX::FXManager* manager) {
  if (!instance) return;
  const FxInstanceRecord* record = Record();
  Mtx34 parentWorld = Mtx34Identity;
  if (followParent) {
    if (instance->GetParent()) {
      parentWorld = instance->GetParent()->GetWorldMatrix();
    } else if (record) {
      // A root that follows is placed by its record; a host that does not follow uses the
      // identity, so its local transform is its world transform.
      parentWorld = record->placement;
    }
  }
  // The movement runs before the local transform is read, so a change it makes to that transform
  // shows in this same step.
  if (drawObject) drawObject->Update(instance, parentWorld);
  const Mtx34 world = Compose(MatrixOf(instance->GetLocalTransform()), parentWorld);
  const tl_float32 time = instance->GetTotalTime();
  if (draw.hostChain) draw.hostChain->Update(world, &time, adapter_->Writer(), instance);
  if (entity) {
    QFX::FXUpdateInfo frame = {};
    std::memcpy(frame.world, world.m, sizeof(frame.world));
    std::memcpy(frame.second, parentWorld.m, sizeof(frame.second));
    frame.time = time;
    // Without a record the instance draws with all colour bits set and a scale of 1.
    frame.packedColor = record ? static_cast<tl_uint32>(record->words[0]) : 0xFFFFFFFFu;
    for (int k = 0; k < 3; ++k) frame.scale[k] = record ? record->scale[k] : 1.0f;
    // Once the record's continue flag is off no emission is requested. The count is cleared below
    // in either case, so requests made while ending are dropped and not saved up.
    frame.emissionRequest = !record || record->continueFlag ? count : 0;
    if (appearanceHost) appearanceHost->Update(this, &frame);
    // An endTime of 0 means that no end is set. The deletion is queued, not done on the spot,
    // because the instance is still used below and by the walk in UpdateRoots.
    if (endTime != 0.0f && time >= endTime) {
      if (manager) manager->QueueDelete(instance);
    } else {
      ZE4VA::FXHGWriteTransform(adapter_->Writer(), entity, &frame);
    }
    count = 0;
  }
  // Stored even without a draw entity: children, sounds and later switches of the follow state
  // read it.
  instance->SetWorldMatrix(world);
}

// Brings the host back to the state before any draw entity was made. The attached host chain and
// the effect handles are not touched; Detach deals with those.
void FxInstanceHost::Reset() {
  if (appearanceHost) {
    TLDelete(appearanceHost);
    appearanceHost = nullptr;
  }
  if (entity) {
    // Without a writer no command can be sent, and the handle is only forgotten.
    if (TLHG::HGCommandWriter* w = adapter_->Writer()) {
      // The entity is taken out of its scene before the host's reference is given up, while the
      // handle is still sure to be valid.
      TLHG::HGCommandWriter::PushCmd57(w, Scene(), entity);
      TLHG::HGCommandWriter::ReleaseEntity(w, entity);
    }
    entity = 0;
    emitterSent = 0;
    timed = 0;
  }
  endTime = 0.0f;
  duration = 0.0f;
  visible = 1;
  count = 0;
  adapter_->DestroyDrawObject(this);
}

void FxInstanceHost::Detach() {
  Reset();
  // Reset comes first because it still needs the scene. The loop after this line ends only because
  // MoveToNextInstance takes the handle off this host's list.
  draw.Release(Scene(), adapter_->Writer());
  while (handles) handles->MoveToNextInstance();
}

// ---- the adapter ----

ZarnFxAdapterBase::ZarnFxAdapterBase() = default;

ZarnFxAdapterBase::~ZarnFxAdapterBase() = default;

// Null before Initialize and after FinalizeAdapter.
TLHG::HGCommandWriter* ZarnFxAdapterBase::Writer() const { return system_ ? system_->GetWriter() : nullptr; }

bool ZarnFxAdapterBase::Initialize(TLKR::TLAllocator* heap, TLHG::HGSystem* system, ZE4VA::FXHGEntityFactory* factory,
                                   const FxAdapterInitParams* params) {
  factory_ = factory;
  system_ = system;
  heap_ = heap;
  if (params) {
    defaultScene_ = params->words[1];
    extra_[0] = params->words[3];
    extra_[1] = params->words[4];
  }
  resources_.Initialize(system, params ? params->words : nullptr);
  if (TLHG::HGCommandWriter* w = Writer()) {
    // One reference is taken for each nonzero entry, even if two entries name the same handle;
    // FinalizeAdapter walks the same three, so the counts balance.
    for (tl_uint32 h : {defaultScene_, extra_[0], extra_[1]}) {
      if (h) TLHG::HGCommandWriter::AddRefEntity(w, h);
    }
  }
  return true;
}

// Sends an appearance together with the resources it needs. The lookup picks a function by the
// appearance's type id, and that function runs twice: first without a buffer to learn the size,
// then to fill the record.
void ZarnFxAdapterBase::WriteAppearance(tl_uint32 entity, const void* appearance) {
  TLHG::HGCommandWriter* w = Writer();
  if (!w || !entity) return;
  // The appearance block's first word is its type id.
  tl_int32 typeId = -1;
  // A null appearance keeps the id -1.
  if (appearance) std::memcpy(&typeId, appearance, 4);
  const ZE4VA::FXHGResourceFunc getResources = g_resourceLookup ? g_resourceLookup(typeId) : nullptr;
  alignas(16) tl_uint8 record[kMostResourceRecordBytes] = {};
  tl_uint32 stage = kEntityStageMask;
  tl_uint32 group = kZarnFxEffectGroup;
  tl_uint32 size = 0;
  if (getResources) {
    size = getResources(appearance, &resources_, nullptr, nullptr, nullptr);
    // A record that would not fit the local buffer is left out whole, and the stage and group
    // defaults stand.
    if (size > sizeof record) size = 0;
    // The second call may also replace the stage and group masks, so it must come before the
    // appearance is written.
    if (size) getResources(appearance, &resources_, record, &stage, &group);
  }
  ZE4VA::FXHGWriteAppearance(w, entity, appearance, size ? record : nullptr, size, stage, group);
}

void ZarnFxAdapterBase::FinalizeAdapter() {
  // Everything that writes release commands has to happen while system_ is still set, because
  // Writer depends on it.
  resources_.Release();
  if (TLHG::HGCommandWriter* w = Writer()) {
    for (tl_uint32 h : {defaultScene_, extra_[0], extra_[1]}) {
      if (h) TLHG::HGCommandWriter::ReleaseEntity(w, h);
    }
  }
  system_ = nullptr;
  factory_ = nullptr;
  heap_ = nullptr;
  defaultScene_ = extra_[0] = extra_[1] = 0;
}

void ZarnFxAdapterBase::UpdateRoots(tl_float32 timeStep, QFX::FXInstanceGroup* first, QFX::FXManager* manager) {
  // The adapter's own clock advances once per call; the tallies take their times from it.
  clock_ += timeStep;
  // The instances are gathered first: what a state's actions do to the trees does not
  // disturb the walk; an instance deleted meanwhile is skipped.
  // Each tree once, in pre-order (first child, then next siblings): the walk stays inside
  // the root's tree (the instances' own visiting order runs on into the following
  // records, whose trees would be stepped again).
  std::vector<QFX::FXInstance*> order;
  std::vector<QFX::FXInstance*> pending;
  // Instances beyond this count are not stepped in this call.
  constexpr std::size_t kMostInstances = 100000;  // a malformed tree never hangs the walk
  for (QFX::FXInstanceGroup* group = first; group && order.size() < kMostInstances; group = group->nextRecord) {
    for (QFX::FXInstance* root = group->firstRoot; root && order.size() < kMostInstances; root = root->GetNextSibling()) {
      pending.assign(1, root);
      while (!pending.empty() && order.size() < kMostInstances) {
        QFX::FXInstance* at = pending.back();
        pending.pop_back();
        order.push_back(at);
        // Children pushed last to first, so that the first is visited next.
        const std::size_t mark = pending.size();
        for (QFX::FXInstance* c = at->GetFirstChild(); c && pending.size() < kMostInstances; c = c->GetNextSibling()) {
          pending.push_back(c);
        }
        // With children A and B the stack ends as B, A, so A and everything under it come before
        // B.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
      }
    }
  }
  for (QFX::FXInstance* instance : order) {
    // An earlier instance's state change may have deleted this one, so the pointer is checked with
    // the manager before it is used.
    if (!manager->GetLiveInstance(instance)) continue;
    StepInstance(instance, timeStep, manager);
  }
}

void ZarnFxAdapterBase::StepInstance(QFX::FXInstance* instance, tl_float32 timeStep, QFX::FXManager* manager) {
  // The next state: a looping action standing in its loop entry decides by its table,
  // every other instance by its definition's triggers.
  QFX::FXObjectType* definition = instance->GetDefinition();
  const QFX::FXEffectState* current = instance->GetCurrentState();
  const QFX::FXEffectState* next = nullptr;
  FxLoopChoice choice;
  if (const QFX::FXActionDataGame* record = FxLoopRecordOf(instance)) {
    choice = FxChooseLoopEntry(record, FxLoopInputsOf(instance, GetContinue(instance->GetHost())));
  }
  if (choice.applies) {
    // An entry the definition does not have leaves the instance where it is.
    if (choice.next >= 0 && definition) next = definition->stateArray.At(choice.next);
    // Only a choice that leads to an existing state is counted.
    if (next) NoteLoopChoice(instance, choice.next);
  } else if (definition && current) {
    next = definition->CheckTriggers(manager, instance, current);
  }
  if (next) instance->SwitchToState(manager, next);
  // The host's frame (the instance may have gone by its new state's actions), then the
  // times.
  if (!manager->GetLiveInstance(instance)) return;
  // The host sees the time before the step: with a step of 0.1, an instance at 2.0 is placed for
  // 2.0 and then moves on to 2.1.
  UpdateHost(instance->GetHost(), manager, 0.0f);
  instance->AdvanceTimes(timeStep);
}

ZarnFxEffectTally* ZarnFxAdapterBase::TallyOf(const QFX::FXInstance* instance) {
  return TallyOfDefinition(instance ? instance->GetDefinition() : nullptr);
}

// Finds the definition's tally or opens a new one. When the table is full the result is null and
// callers simply do not count, so the tallies never affect how effects run.
ZarnFxEffectTally* ZarnFxAdapterBase::TallyOfDefinition(const QFX::FXObjectType* definition) {
  if (!definition) return nullptr;
  for (tl_int32 i = 0; i < tallyCount_; ++i) {
    if (tallies_[i].definition == definition) return &tallies_[i];
  }
  if (tallyCount_ == kTallies) return nullptr;
  ZarnFxEffectTally& made = tallies_[tallyCount_++];
  made = ZarnFxEffectTally();
  made.definition = definition;
  made.effectId = -1;
  for (tl_int32 i = 0; i < knownCount_; ++i) {
    // The effect id is found through the resource key and stays -1 when the effect is not in the
    // known list.
    if (known_[i] && known_[i]->resourceKey == definition->resourceKey) made.effectId = knownIds_[i];
  }
  return &made;
}

void ZarnFxAdapterBase::NoteLoopChoice(const QFX::FXInstance* instance, tl_int32 entry) {
  ZarnFxEffectTally* tally = TallyOf(instance);
  if (!tally) return;
  ++tally->loops.decisions;
  // Entries 0 to 4 have a counter; any other entry adds only to the decisions.
  if (entry >= 0 && entry < 5) ++tally->loops.toEntry[entry];
  // A negative time means not yet happened, so just the first occurrence is recorded.
  if (tally->firstLoopAt < 0.0f) tally->firstLoopAt = clock_;
  if (entry == 4 && tally->endEntryAt < 0.0f) tally->endEntryAt = clock_;
  if (const QFX::FXActionDataGame* record = FxLoopRecordOf(instance)) tally->loopAction = record->id;
}

const ZarnFxEffectTally* ZarnFxAdapterBase::GetEffectTallies(tl_int32* count) const {
  if (count) *count = tallyCount_;
  return tallies_;
}

bool ZarnFxAdapterBase::UpdateHost(void* host, QFX::FXManager* manager, tl_float32) {
  if (host) static_cast<FxInstanceHost*>(host)->Update(manager);
  return true;
}

// Finds effects only in the known list, so FindEffectResource must have returned the key before.
// On failure *entry is left as it was.
bool ZarnFxAdapterBase::LoadResource(TLKR::TLAllocator*, const void* resource, QFX::FXCreatableEffect** entry,
                                     bool* retry) {
  if (retry) *retry = false;
  for (tl_int32 i = 0; i < knownCount_; ++i) {
    if (known_[i] && known_[i]->resourceKey == resource) {
      *entry = known_[i];
      return true;
    }
  }
  return false;
}

QFX::FXCreatableEffect* ZarnFxAdapterBase::LookUpEffect(tl_int32 effectId, tl_wchar* nameOut) {
  char narrow[16];
  // Effect 1234 becomes f0001234. An id of up to seven digits gives eight characters, and with the
  // terminator these are the nine that nameOut must have room for.
  std::snprintf(narrow, sizeof(narrow), "f%07d", static_cast<int>(effectId));
  tl_wchar name[16] = {};
  for (int i = 0; i < 15 && narrow[i]; ++i) name[i] = static_cast<tl_wchar>(narrow[i]);
  if (nameOut) std::memcpy(nameOut, name, 9 * sizeof(tl_wchar));
  QfxMan* effects = QfxMan::GetInstance();
  QfxResCap* capsule = effects ? effects->FindQfx(name) : nullptr;
  return capsule ? capsule->GetEffectDefinition() : nullptr;
}

const void* ZarnFxAdapterBase::FindEffectResource(tl_int32 effectId) {
  QFX::FXCreatableEffect* definition = LookUpEffect(effectId, nullptr);
  // A definition without a resource key is useless to the caller, because LoadResource matches by
  // that key.
  if (!definition || !definition->resourceKey) return nullptr;
  bool listed = false;
  for (tl_int32 i = 0; i < knownCount_ && !listed; ++i) listed = known_[i] == definition;
  if (!listed) {
    // With the list full a new effect is refused, even though its definition was found, because
    // LoadResource could not find it later.
    if (knownCount_ == kKnownEffects) return nullptr;
    knownIds_[knownCount_] = effectId;
    known_[knownCount_++] = definition;
  }
  return definition->resourceKey;
}

// Closes the gaps in place and keeps the order: forgetting b in a, b, c leaves a, c and a null.
// Ids and definitions move together because they share an index.
void ZarnFxAdapterBase::ForgetEffectResource(const void* resource) {
  if (!resource) return;
  tl_int32 kept = 0;
  for (tl_int32 i = 0; i < knownCount_; ++i) {
    if (known_[i] && known_[i]->resourceKey == resource) continue;
    knownIds_[kept] = knownIds_[i];
    known_[kept++] = known_[i];
  }
  for (tl_int32 i = kept; i < knownCount_; ++i) known_[i] = nullptr;
  knownCount_ = kept;
}

// One block holds the instance, its host and then the optional light and draw regions. Both
// outputs are null unless everything succeeds.
bool ZarnFxAdapterBase::AllocateInstance(void* parentHost, bool light, bool draw, QFX::FXObjectType* definition,
                                         QFX::FXInstance** instance, void** host) {
  *instance = nullptr;
  *host = nullptr;
  if (parentHost) {
    const FxInstanceRecord* record = RecordOf(static_cast<FxInstanceHost*>(parentHost)->instance);
    if (record && !record->continueFlag) return false;  // nothing new under an ending parent
  }
  QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
  // The size depends on the two flags, so ReleaseInstance must be called with the same ones.
  void* block = heap ? heap->Allocate(FxInstanceBlockSize(light, draw), 16) : nullptr;
  if (!block) return false;
  // The host is constructed first because the instance's constructor takes it; the pointer back to
  // the instance follows afterwards.
  auto* h = ::new (static_cast<tl_uint8*>(block) + kFxInstanceBlockLayout.instance) FxInstanceHost(this);
  // These two flags say which regions the block really has. DrawRegionOf and AttachPointLight rely
  // on them before they build anything there.
  h->lightRegion = light ? 1 : 0;
  h->drawRegion = draw ? 1 : 0;
  auto* made = ::new (block) QFX::FXInstance(h);
  h->instance = made;
  made->SetDrawEntityHost(h);
  *instance = made;
  *host = h;
  ++liveHosts_;
  if (ZarnFxEffectTally* tally = TallyOfDefinition(definition)) {
    if (tally->instancesMade++ == 0) tally->firstMadeAt = clock_;
  }
  return true;
}

void ZarnFxAdapterBase::ReleaseInstance(QFX::FXInstance* instance, bool light, bool draw) {
  if (!instance) return;
  FxInstanceHost* host = HostOf(instance);
  // The host goes first, because its destructor still reads the record and the definition through
  // the instance.
  if (host) host->~FxInstanceHost();
  instance->~FXInstance();
  // The instance stands at the start of the block, so its address is the one to free.
  QFX::FXGetInstanceHeap()->Free(instance, FxInstanceBlockSize(light, draw), 16);
}

void ZarnFxAdapterBase::BindInstance(void* host, const QFX::FXInstanceCreateNotice* setUp, QFX::FXInstance*,
                                     QFX::FXInstanceGroup* group) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h || !setUp) return;
  // The old entity and movement are dropped before the instance pointer changes, since Reset finds
  // its scene through the old instance.
  h->Reset();
  h->draw.Release(defaultScene_, Writer());
  h->instance = setUp->instance;
  h->followParent = setUp->GetFlag();
  auto* record = static_cast<FxInstanceRecord*>(group);
  // The first binding settles the scene for the whole record; later instances of the group keep
  // it.
  if (record && !record->targetScene) {
    record->targetScene = setUp->wordB ? static_cast<tl_uint32>(setUp->wordB) : defaultScene_;
  }
}

void ZarnFxAdapterBase::OnInstanceDeleted(void* host) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h) return;
  // Children go on where they are now; the draw object of one that followed is measured
  // from where this instance stands.
  if (h->instance) {
    for (QFX::FXInstance* c = h->instance->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (FxInstanceHost* ch = HostOf(c)) {
        // The movement is converted with this instance's world matrix while the child still counts
        // as following; a child that did not follow already moves in world space.
        if (ch->followParent && ch->drawObject) ch->drawObject->TransformVelocity(As44(h->instance->GetWorldMatrix()));
        ch->followParent = 0;
        // With following off the local transform is taken as the world one, so copying the world
        // placement keeps the child where it is.
        c->SetLocalTransform(PosDirOf(c->GetWorldMatrix()));
      }
    }
  }
  --liveHosts_;
  if (ZarnFxEffectTally* tally = TallyOf(h->instance)) {
    ++tally->instancesEnded;
    tally->lastEndAt = clock_;
  }
  // The tally is updated before this, but a movement released by Detach is still counted because
  // the instance pointer stays set.
  h->Detach();
}

void ZarnFxAdapterBase::SetHostShown(void* host, bool shown) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h) return;
  // The attached hosts are told on every call and filter repeats themselves, while the draw entity
  // gets a command only when its state changes.
  if (h->draw.hostChain) h->draw.hostChain->SetVisible(shown ? 1 : 0, Writer());
  const tl_uint8 state = shown ? 1 : 0;
  TLHG::HGCommandWriter* w = Writer();
  if (h->visible != state && h->entity && w) {
    w->BeginPacket(ZE4VA::kFXHGCmdSetVisible, h->entity);
    w->PutU32(state);
    w->EndPacket();
  }
  h->visible = state;
}

// Takes eight floats, position x, y, z, w and then rotation x, y, z, w, the layout
// GetInstanceTransform writes.
void ZarnFxAdapterBase::SetInstanceTransform(void* host, const tl_float32* t) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h || !h->instance || !t) return;
  QFX::FXPosDir local = h->instance->GetLocalTransform();
  local.position = {t[0], t[1], t[2], t[3]};
  local.rotation = {t[4], t[5], t[6], t[7]};
  h->instance->SetLocalTransform(local);
  // The world matrix is refreshed at once, so a sound started before the next update already gets
  // the new place.
  SetMatrixFromPosRot(h);
}

// Chooses the parent by the same rule as the host's Update. The caller must have checked that the
// host has an instance.
void ZarnFxAdapterBase::SetMatrixFromPosRot(FxInstanceHost* h) {
  Mtx34 parent = Mtx34Identity;
  if (h->followParent) {
    if (h->instance->GetParent()) {
      parent = h->instance->GetParent()->GetWorldMatrix();
    } else if (const FxInstanceRecord* record = RecordOf(h->instance)) {
      parent = record->placement;
    }
  }
  h->instance->SetWorldMatrix(Compose(MatrixOf(h->instance->GetLocalTransform()), parent));
}

void ZarnFxAdapterBase::GetInstanceTransform(tl_float32* t, void* host) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h || !h->instance || !t) return;
  const QFX::FXPosDir& local = h->instance->GetLocalTransform();
  const tl_float32 words[8] = {local.position.x, local.position.y, local.position.z, local.position.w,
                               local.rotation.x, local.rotation.y, local.rotation.z, local.rotation.w};
  std::memcpy(t, words, sizeof(words));
}

// Switches between a local transform relative to the parent and one that equals the world
// transform, without moving the instance.
void ZarnFxAdapterBase::SetFollowOwner(void* host, bool follow) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h || !h->instance) return;
  QFX::FXInstance* parent = h->instance->GetParent();
  if (follow && parent && HostOf(parent)) {
    Mtx34 inverse;
    InvertRigidTransform34(&inverse, &parent->GetWorldMatrix());
    if (!h->followParent) {
      // A parent at x = 10 and an instance at world x = 13 give a local x of 3. When the host
      // already follows, its local transform is already relative and is kept.
      h->instance->SetLocalTransform(PosDirOf(Compose(h->instance->GetWorldMatrix(), inverse)));
    }
    // The draw object is measured from the parent's frame from now on.
    if (h->drawObject) h->drawObject->TransformVelocity(As44(inverse));
    h->followParent = 1;
    return;
  }
  // Switching off (or on for a root): local = world; a draw object of a host that
  // followed is measured from where the parent stands now.
  h->instance->SetLocalTransform(PosDirOf(h->instance->GetWorldMatrix()));
  if (h->followParent && h->drawObject && parent && HostOf(parent)) {
    h->drawObject->TransformVelocity(As44(parent->GetWorldMatrix()));
  }
  h->followParent = 0;
}

// ---- the draw objects: the instance's movement ----

FxInstanceHost* ZarnFxAdapterBase::DrawHost(void* host) const {
  // Movements can be built only in an instance whose block was allocated with a draw region; for
  // any other host the start methods do nothing.
  auto* h = static_cast<FxInstanceHost*>(host);
  return h && h->instance && h->drawRegion ? h : nullptr;
}

void* ZarnFxAdapterBase::DrawRegionOf(FxInstanceHost* h) const {
  // The layout's fields serve as sizes here: past the host comes the light region, if the block
  // has one, and then the draw region.
  return reinterpret_cast<tl_uint8*>(h) + kFxInstanceBlockLayout.host + (h->lightRegion ? kFxInstanceBlockLayout.light : 0);
}

// Overwrites the pointer without destroying what it named, so DestroyDrawObject has to run first.
// A null object means that construction failed and is not counted.
void ZarnFxAdapterBase::PlaceDrawObject(FxInstanceHost* h, QFX::FXMovement* object) {
  h->drawObject = object;
  if (!object) return;
  ++liveDrawObjects_;
  if (ZarnFxEffectTally* tally = TallyOf(h->instance)) ++tally->drawObjectsMade;
}

void ZarnFxAdapterBase::DestroyDrawObject(FxInstanceHost* h) {
  if (!h || !h->drawObject) return;
  QFX::FXMovement* object = h->drawObject;
  h->drawObject = nullptr;
  // Just the destructor runs: the movement's own storage is part of the instance's block and is
  // freed with it.
  object->~FXMovement();
  --liveDrawObjects_;
  if (ZarnFxEffectTally* tally = TallyOf(h->instance)) ++tally->drawObjectsReleased;
}

void ZarnFxAdapterBase::ReleaseDrawObject(void* host) { DestroyDrawObject(static_cast<FxInstanceHost*>(host)); }

namespace {

QFX::FXMovementStorage* Storage(void* region) { return static_cast<QFX::FXMovementStorage*>(region); }

// The request asks for the follow movement (it measures from the parent's world).
bool Follows(const QFX::FXMovementRequest& r, QFX::FXInstance* instance) {
  // A curve that is constantly zero counts as no request, the same as a ratio of 0.
  return r.followRatio != 0.0f || (r.followCurve && !QFX::QfxIsConstantZero(r.followCurve, instance));
}

}  // namespace

void ZarnFxAdapterBase::StartMovement(void* host, const void* request) {
  FxInstanceHost* h = DrawHost(host);
  const auto* r = static_cast<const QFX::FXMovementRequest*>(request);
  if (!h || !r) return;
  // The new movement is built in the same storage, so the old one must be destroyed before.
  DestroyDrawObject(h);
  // A follow movement takes the parent's world into account itself. With following left on, the
  // parent's transform would be applied a second time in Update.
  if (Follows(*r, h->instance)) SetFollowOwner(h, false);
  PlaceDrawObject(h, QFX::FXConstructMovement(Storage(DrawRegionOf(h)), *r, h->instance));
}

// This start, like the curve-path and rotation ones, leaves the follow state as it is; the others
// may switch it off.
void ZarnFxAdapterBase::StartInertMovement(void* host, const void* request) {
  FxInstanceHost* h = DrawHost(host);
  const auto* r = static_cast<const QFX::FXInertRequest*>(request);
  if (!h || !r) return;
  DestroyDrawObject(h);
  PlaceDrawObject(h, QFX::FXConstructInertMovement(Storage(DrawRegionOf(h)), *r));
}

void ZarnFxAdapterBase::StartCurvePathMovement(void* host, const void* request) {
  FxInstanceHost* h = DrawHost(host);
  const auto* r = static_cast<const QFX::FXCurvePathRequest*>(request);
  if (!h || !r) return;
  DestroyDrawObject(h);
  PlaceDrawObject(h, QFX::FXConstructCurvePathMovement(Storage(DrawRegionOf(h)), *r));
}

void ZarnFxAdapterBase::StartRotationMovement(void* host, const void* request) {
  FxInstanceHost* h = DrawHost(host);
  const auto* r = static_cast<const QFX::FXRotationRequest*>(request);
  if (!h || !r) return;
  DestroyDrawObject(h);
  PlaceDrawObject(h, QFX::FXConstructRotationMovement(Storage(DrawRegionOf(h)), *r, h->instance));
}

void ZarnFxAdapterBase::StartCompositeMovement(void* host, const void* request, const void* rotation) {
  FxInstanceHost* h = DrawHost(host);
  const auto* r = static_cast<const QFX::FXMovementRequest*>(request);
  const auto* turn = static_cast<const QFX::FXRotationRequest*>(rotation);
  if (!h || !r || !turn) return;
  DestroyDrawObject(h);
  // The composite needs the heap as well as the draw region. Without it the instance is left with
  // no movement, since the old one is already gone.
  if (!heap_) return;
  if (Follows(*r, h->instance)) SetFollowOwner(h, false);
  PlaceDrawObject(h, QFX::FXConstructCompositeMovement(Storage(DrawRegionOf(h)), *r, *turn, h->instance, heap_));
}

void ZarnFxAdapterBase::StartAttachMovement(void* host, bool fullProduct, bool flag) {
  FxInstanceHost* h = DrawHost(host);
  if (!h) return;
  DestroyDrawObject(h);
  // The local transform is an offset only while the host follows; for one that does not, the
  // attachment starts from the identity.
  const Mtx34 base = h->followParent ? MatrixOf(h->instance->GetLocalTransform()) : Mtx34Identity;
  // The base as a 4x4, then in the view's frame.
  const Mtx44 base44 = As44(base);
  Mtx44 moved = base44;
  if (fullProduct) {
    Mtx44Multiply(&moved, &base44, &view_);
  } else {
    for (int c = 0; c < 3; ++c) {
      // Here just the translation goes through the view, and the rotation stays that of the base.
      // A base offset of (1, 0, 0) and a view that only translates by (0, 0, 5) give (1, 0, 5).
      moved.m[3][c] = base44.m[3][0] * view_.m[0][c] + base44.m[3][1] * view_.m[1][c] + base44.m[3][2] * view_.m[2][c] +
                      view_.m[3][c];
    }
  }
  // The base must be read before this call, which overwrites the local transform with the world
  // one.
  SetFollowOwner(h, false);
  // The movement receives the addresses of the adapter's two view matrices, so the adapter must
  // outlive it.
  PlaceDrawObject(h, ::new (DrawRegionOf(h)) QFX::FXMovementAttach(&view_, &viewChange_, fullProduct, flag, base44));
  Mtx34 local;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) local.m[r][c] = moved.m[c][r];
    local.m[r][3] = moved.m[3][r];
  }
  // Replaces what SetFollowOwner stored, so the instance stands in the view's frame before the
  // movement's first update.
  h->instance->SetLocalTransform(PosDirOf(local));
}

void ZarnFxAdapterBase::SetRootTransform(void* host, const Mtx34& matrix) {
  auto* h = static_cast<FxInstanceHost*>(host);
  if (!h || !h->instance) return;
  QFX::FXInstance* parent = h->instance->GetParent();
  // Only a root is placed this way; for a child the call does nothing.
  if (parent && HostOf(parent)) return;
  FxInstanceRecord* record = RecordOf(h->instance);
  if (record) {
    record->placement = matrix;
    // The inverse must be renewed with every change of the placement. The method used holds for
    // rotation and translation only, so the matrix must carry no scale.
    InvertRigidTransform34(&record->placementInverse, &matrix);
  }
  QFX::FXPosDir local = {};
  local.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
  h->instance->SetLocalTransform(local);
  h->instance->SetWorldMatrix(matrix);
  // The local transform is now the identity and following is on, so each Update takes the place
  // from the record.
  h->followParent = 1;
}

void ZarnFxAdapterBase::SetRecordScale(void* host, const tl_float32 scale[4]) {
  auto* h = static_cast<FxInstanceHost*>(host);
  FxInstanceRecord* record = h ? RecordOf(h->instance) : nullptr;
  // The scale belongs to the shared record, so it reaches the draw entities of all instances under
  // it.
  if (record && scale) std::memcpy(record->scale, scale, sizeof(record->scale));
}

void ZarnFxAdapterBase::SetHostVector(void* host, const tl_float32* value) { SetRecordScale(host, value); }

void ZarnFxAdapterBase::SetContinue(void* host, bool flag) {
  auto* h = static_cast<FxInstanceHost*>(host);
  FxInstanceRecord* record = h ? RecordOf(h->instance) : nullptr;
  // Clearing the flag ends emission in Update and makes AllocateInstance refuse new children. It
  // is also one of the inputs to the choice of loop entries.
  if (record) record->continueFlag = flag ? 1 : 0;
  ZarnFxEffectTally* tally = record && !flag ? TallyOf(h->instance) : nullptr;
  if (tally && tally->releasedAt < 0.0f) tally->releasedAt = clock_;
}

void ZarnFxAdapterBase::SetHostFlag(void* host, bool flag) { SetContinue(host, flag); }

bool ZarnFxAdapterBase::GetContinue(void* host) const {
  auto* h = static_cast<FxInstanceHost*>(host);
  const FxInstanceRecord* record = h ? RecordOf(h->instance) : nullptr;
  return record && record->continueFlag;
}

// Keeps a copy of the caller's bytes on the record. A size of 0, null data or a failed allocation
// leaves the record without a block, never with the old one.
void ZarnFxAdapterBase::SetParameterBlock(void* host, const void* data, tl_uint32 size) {
  auto* h = static_cast<FxInstanceHost*>(host);
  FxInstanceRecord* record = h ? RecordOf(h->instance) : nullptr;
  if (!record) return;
  QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
  // The free needs the old size, so it comes before the size is cleared.
  if (record->parameterBlock && heap) heap->Free(record->parameterBlock, record->parameterSize, 16);
  record->parameterBlock = nullptr;
  record->parameterSize = 0;
  if (!size || !data || !heap) return;
  void* copy = heap->Allocate(size, 16);
  if (!copy) return;
  std::memcpy(copy, data, size);
  record->parameterBlock = copy;
  record->parameterSize = size;
}

// Sends the caller's bytes directly; the copy kept by SetParameterBlock is neither read nor
// changed.
void ZarnFxAdapterBase::SendParameterBlock(void* host, const void* data, tl_uint32 size) {
  auto* h = static_cast<FxInstanceHost*>(host);
  FxInstanceRecord* record = h ? RecordOf(h->instance) : nullptr;
  if (!record || !record->drawParameters || !Writer() || !defaultScene_) return;
  ZE4VA::SendFxParameterBlock(Writer(), defaultScene_, record->drawParameters, data, size);
}

QFX::FXInstanceGroup* ZarnFxAdapterBase::CreateSharedDrawRecord(QFX::FXManager*) {
  QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
  void* block = heap ? heap->Allocate(sizeof(FxInstanceRecord), 16) : nullptr;
  if (!block) return nullptr;
  auto* record = ::new (block) FxInstanceRecord();
  record->drawParameters = ZE4VA::FXHGNewDrawParameterSlot();
  // A record is of no use without its draw-parameter slot, so the construction is undone and the
  // caller gets null.
  if (!record->drawParameters) {
    record->~FxInstanceRecord();
    heap->Free(block, sizeof(FxInstanceRecord), 16);
    return nullptr;
  }
  return record;
}

void ZarnFxAdapterBase::ReleaseSharedDrawRecord(QFX::FXInstanceGroup* group) {
  auto* record = static_cast<FxInstanceRecord*>(group);
  if (!record) return;
  QFX::FXInstanceHeap* heap = QFX::FXGetInstanceHeap();
  // The byte copy is freed at once because the graphics commands do not refer to it; only the slot
  // has to wait.
  if (record->parameterBlock) heap->Free(record->parameterBlock, record->parameterSize, 16);
  if (record->drawParameters) {
    // The graphics thread may still read the slot: it goes two submits later.
    deferred_.Defer(record->drawParameters, &ZE4VA::FXHGFreeDrawParameterSlot, nullptr);
  }
  record->~FxInstanceRecord();
  heap->Free(record, sizeof(FxInstanceRecord), 16);
}

tl_uint32 ZarnFxAdapterBase::GetParentScene(const QFX::FXInstance* instance) const {
  const FxInstanceRecord* record = RecordOf(instance);
  // Unlike the host's Scene, this does not fall back to the default scene.
  return record ? record->targetScene : 0;
}

void ZarnFxAdapterBase::PlaySound(void* host, const void* request) {
  auto* h = static_cast<FxInstanceHost*>(host);
  const auto* r = static_cast<const QFX::FXSoundRequest*>(request);
  if (!h || !h->instance || !r) return;
  const Mtx34& world = h->instance->GetWorldMatrix();
  const tl_float32 at[3] = {world.m[0][3], world.m[1][3], world.m[2][3]};
  tl_uint32 cue = 0, emitter = 0;
  PlaySoundAt(r->sound, r->float1, at, &cue, &emitter);
  if (!cue && !emitter) return;
  QFX::FXInstanceHeap* small = QFX::FXGetInstanceHeap();
  void* memory = small ? small->Allocate(sizeof(FxSoundHost), 8) : nullptr;
  if (!memory) {
    // With no host to own it, nothing would move or stop the cue later, so it is stopped right
    // away.
    StopSound(cue, emitter);
    return;
  }
  auto* sound = ::new (memory) FxSoundHost(this, h->instance->GetTotalTime(), cue, emitter, r->flag != 0);
  // A sound joins at the front of the chain. That leaves a point light at the end, where
  // AttachPointLight looks for it.
  if (h->draw.hostChain) sound->SetNext(h->draw.hostChain);
  h->draw.hostChain = sound;
  ++soundsStarted_;
}

static_assert(sizeof(ZarnFxDrawEntityHostPointLight) <= sizeof(FxLightRegion), "the point-light host fits its region");
static_assert(alignof(ZarnFxDrawEntityHostPointLight) <= 16, "the light region is 16-byte aligned");

void ZarnFxAdapterBase::CreatePointLight(void* host, const void* request) {
  auto* h = static_cast<FxInstanceHost*>(host);
  const auto* r = static_cast<const QFX::FXPointLightRequest*>(request);
  if (!h || !r) return;
  AttachPointLight(h, r->curves[1], r->curves[9], r->curves[0]);
}

bool ZarnFxAdapterBase::AttachPointLight(FxInstanceHost* h, QFX::FXParam* colour, QFX::FXParam* scalar,
                                         QFX::FXParam* radius) {
  // The light is built inside the block, so it needs an instance allocated with a light region.
  if (!h || !h->lightRegion || !h->instance) return false;
  const FxInstanceRecord* record = RecordOf(h->instance);
  const tl_uint32 scene = record && record->targetScene ? record->targetScene : defaultScene_;
  // A host at the chain's end that borrows its memory (an earlier point-light host in
  // this region) goes first; the new host then joins the chain's end, which gives up
  // hosts from its end until one takes it.
  ZarnFxInstanceDrawRecord& draw = h->draw;
  // The old light must be destroyed before the next one is constructed over the same memory.
  if (draw.hostChain && !draw.hostChain->GetSelf()->OwnsMemory()) draw.ReleaseLastHost(scene, Writer());
  void* region = reinterpret_cast<tl_uint8*>(h) + kFxInstanceBlockLayout.host;
  auto* light = ::new (region) ZarnFxDrawEntityHostPointLight(h->instance->GetTotalTime(), colour, scalar, radius);
  draw.AttachHost(light, scene, Writer());
  return true;
}

void ZarnFxAdapterBase::PlaySoundAt(tl_int32 number, tl_float32 value, const tl_float32 position[3], tl_uint32* cue,
                                    tl_uint32* emitter) {
  *cue = *emitter = 0;
  if (!g_sound || !g_sound->play) return;
  g_sound->play(kZarnFxSoundCategory, number, position, cue, emitter);
  // A cue of 0 counts as a failure even if an emitter was given; both are cleared so that
  // PlaySound makes no host.
  if (!*cue) {
    *cue = *emitter = 0;
    return;
  }
  // The volume can be set only after the start, because the command needs the new cue.
  if (g_sound->cueCommand) g_sound->cueCommand(*cue, *emitter, kZarnFxCueVolume, value);
}

void ZarnFxAdapterBase::SetSoundPosition(tl_uint32 cue, tl_uint32 emitter, const tl_float32 position[4]) {
  if (g_sound && g_sound->setPosition) g_sound->setPosition(cue, emitter, position, true);
}

void ZarnFxAdapterBase::SendSoundCommand9(tl_uint32 cue, tl_uint32 emitter) {
  if (g_sound && g_sound->cueCommand) g_sound->cueCommand(cue, emitter, kZarnFxCueHidden, 0.0f);
}

void ZarnFxAdapterBase::SendSoundCommand10(tl_uint32 cue, tl_uint32 emitter) {
  if (g_sound && g_sound->cueCommand) g_sound->cueCommand(cue, emitter, kZarnFxCueShown, 0.0f);
}

void ZarnFxAdapterBase::StopSound(tl_uint32 cue, tl_uint32 emitter) {
  if (g_sound && g_sound->cueCommand) g_sound->cueCommand(cue, emitter, kZarnFxCueStop, 0.0f);
  ++soundsStopped_;
}

void ZarnFxAdapterBase::SetViewMatrix(const Mtx44& view) {
  Mtx44 inverse;
  Vec4 det;
  Mtx44Inverse(&inverse, &det, &view_);
  // The change is the inverse of the old view times the new one, so it must be computed before
  // view_ is overwritten. For views that only translate, x = 2 followed by x = 5 gives a change of
  // 3; setting the same view again gives the identity.
  Mtx44Multiply(&viewChange_, &inverse, &view);
  view_ = view;
}

void ZarnFxAdapterBase::ApplyVisibilityMask(QFX::FXManager* manager, tl_uint8 mask) {
  if (!manager) return;
  for (QFX::FXInstanceGroup* g = manager->GetFirstRootRecord(); g; g = g->nextRecord) {
    const auto* record = static_cast<const FxInstanceRecord*>(g);
    // Trees whose record has no parameter block keep their present visibility.
    if (!record->parameterBlock || record->parameterSize < 1) continue;
    // The block's first byte is a set of bits: 0x05 is shown for mask 0x04 and hidden for mask
    // 0x02.
    const bool shown = (*static_cast<const tl_uint8*>(record->parameterBlock) & mask) != 0;
    for (QFX::FXInstance* root = g->firstRoot; root; root = root->GetNextSibling()) {
      if (shown) {
        manager->ShowInstance(root, 0);
      } else {
        manager->HideInstance(root, 0);
      }
    }
  }
}

// Must be called once for each submit, because the deferred slots count their wait in these calls.
void ZarnFxAdapterBase::OnFrameSubmitted() { deferred_.OnSubmit(); }

// Frees the waiting slots without counting submits, so the graphics thread must have finished
// reading them.
void ZarnFxAdapterBase::ReleaseDeferred() { deferred_.ReleaseAll(); }

}  // namespace NS_ZARN
