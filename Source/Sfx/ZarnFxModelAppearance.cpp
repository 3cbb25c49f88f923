/*
 * Answers the resource queries of particle and cluster model appearances and computes their
 * texture offsets and orientations. A query formats the model name, asks the facts source about
 * the model, fills the record and, for a loaded model with a bind pose, remembers that pose in a
 * fixed table together with a reference on the model resource. Users take a remembered model with
 * ZarnFxAcquireRememberedModel and give it back with ZarnFxReleaseRememberedModel;
 * ZarnFxCollectReleasedModels returns the references that nobody needs any longer. One lock guards
 * the table and its counters, and ZarnFxForgetBindPoses empties it.
 */
#include "Source/Sfx/ZarnFxModelAppearance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Math/Vector.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Res/Model/FlverResCap.h"

namespace NS_ZARN {

namespace {

// The default facts source. A resource that is found but holds no model yet counts as existing
// only, which the queries treat apart from a loaded one.
ZarnFxModelFacts FlverManFacts(const tl_wchar* name) {
  ZarnFxModelFacts facts;
  const FlverMan* models = FlverMan::GetInstance();
  const FlverResCap* capsule = models ? models->FindFlver(name) : nullptr;
  if (!capsule) return facts;
  facts.exists = true;
  if (const FlverModel* model = capsule->GetModel()) facts = ZarnFxModelFactsOf(*model);
  // Set last, because the assignment from ZarnFxModelFactsOf replaces the whole struct.
  facts.capsule = const_cast<FlverResCap*>(capsule);
  return facts;
}

// Never null: it starts at the default, and the setter puts the default back when given null.
ZarnFxModelFactsSource g_factsSource = &FlverManFacts;
ZarnFxModelQueryStats g_stats;

// Called once the masks are settled. Where a query wrote no mask, the caller's incoming value is
// what gets recorded.
void Count(const ZarnFxModelFacts& facts, tl_int32 model, tl_uint32 stageMask, tl_uint32 groupMask) {
  ++g_stats.queries;
  g_stats.withModel += facts.exists ? 1 : 0;
  g_stats.loaded += facts.exists && facts.loaded ? 1 : 0;
  g_stats.lastModel = model;
  g_stats.lastStageMask = stageMask;
  g_stats.lastGroupMask = groupMask;
}

// The part of a query both kinds share: the record's words and the model's facts.
ZarnFxModelFacts FillRecord(tl_int32 modelNumber, tl_int32 blendMode, ZE4VA::FXHGGraphicsResourceManager* resources,
                            ModelAppearanceResources* out) {
  tl_wchar name[16];
  ZarnFxFormatModelName(modelNumber, name);
  const ZarnFxModelFacts facts = g_factsSource ? g_factsSource(name) : ZarnFxModelFacts();
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  out->drawEnv = env ? env->GetEntityHandle() : 0;
  // A missing model is recorded as -1, while one that exists but is not loaded keeps its number.
  out->model = facts.exists ? modelNumber : -1;
  out->blendKind = resources ? static_cast<tl_uint32>(resources->GetBlendKind(blendMode, 0)) : 0;
  return facts;
}

}  // namespace

void ZarnFxFormatModelName(tl_int32 number, tl_wchar (&out)[16]) {
  char text[16];
  // Pads to at least five digits, so 123 gives "s00123". The longest 32-bit value, with its sign,
  // still fits in the 16 characters.
  std::snprintf(text, sizeof text, "s%05d", static_cast<int>(number));
  tl_int32 i = 0;
  for (; text[i] && i < 15; ++i) out[i] = static_cast<tl_wchar>(text[i]);
  out[i] = 0;
}

const ZarnFxModelQueryStats& ZarnFxGetModelQueryStats() { return g_stats; }
void ZarnFxResetModelQueryStats() { g_stats = ZarnFxModelQueryStats(); }

void ZarnFxSetModelFactsSource(ZarnFxModelFactsSource source) { g_factsSource = source ? source : &FlverManFacts; }

// The model layer keeps no material flag 0x20 (its material entries hold the texture
// count, the light-scattering bit and the mesh masks), so no model of ours carries it.
ZarnFxModelFacts ZarnFxModelFactsOf(const FlverModel& model) {
  // The facts point into the model, so they are valid only as long as it lives. The capsule is
  // left for the caller to fill in.
  ZarnFxModelFacts facts;
  facts.exists = true;
  facts.loaded = true;
  // The two kinds are collected apart because the particle query joins them, while the cluster
  // query uses kind 0 alone.
  facts.stageMaskKind0 = model.materials.CollectStageMask(false);
  facts.stageMaskKind1 = model.materials.CollectStageMask(true);
  facts.anyFlag20 = false;
  facts.bindPose = &model.bindMatrices;
  facts.model = &model;
  return facts;
}

namespace {

// The remembered models: a slot is written once under the lock and its pose never
// changes until all are forgotten (a model given back leaves its slot dead, pose kept, so
// a pose handed out earlier stays readable). A slot of a model resource holds one
// reference on it (the game thread's).
constexpr tl_int32 kRememberedPoses = 64;
// A live slot has its number set. When its model is given back, number becomes -1 while lastNumber
// and the pose stay, so the same model can return to the slot. Retired marks a slot whose model
// only this table still holds; it takes no new uses.
struct RememberedPose {
  tl_int32 number = -1;
  tl_int32 lastNumber = -1;  // the number of the model last kept in the slot
  HgSysHeapMdlMtx pose;
  const FlverModel* model = nullptr;
  FlverResCap* capsule = nullptr;
  tl_int32 uses = 0;
  bool retired = false;
};
// Guards the slots, the slot count, the epoch and the given-back count.
std::mutex g_posesLock;
RememberedPose g_poses[kRememberedPoses];
tl_int32 g_poseCount = 0;
// Goes up each time the table is emptied, so that a use taken earlier can be told from one of the
// current table.
tl_uint32 g_epoch = 1;
tl_int32 g_givenBack = 0;

void RememberBindPose(tl_int32 number, const MdlMtx& pose, const FlverModel* model, FlverResCap* capsule) {
  std::lock_guard<std::mutex> hold(g_posesLock);
  for (tl_int32 i = 0; i < g_poseCount; ++i) {
    // Queries repeat for the same model; returning here keeps it to one slot and one reference.
    if (g_poses[i].number == number) return;
  }
  // The same model loaded again (its area visited again) takes back the slot it left,
  // when its pose is the one kept there (which is never written again).
  for (tl_int32 i = 0; i < g_poseCount; ++i) {
    RememberedPose& slot = g_poses[i];
    // Equal matrix counts are needed before the comparison below, which reads that many matrices
    // from both poses.
    if (slot.number != -1 || slot.lastNumber != number || slot.pose.matrixCount != pose.matrixCount) continue;
    if (pose.matrixCount > 0 &&
        std::memcmp(slot.pose.matrices, pose.matrices, sizeof(Mtx34) * static_cast<tl_size>(pose.matrixCount)) != 0) {
      continue;
    }
    slot.number = number;
    slot.model = model;
    slot.capsule = capsule;
    slot.uses = 0;
    slot.retired = false;
    if (capsule) capsule->AddRef();
    return;
  }
  // Slots are not freed one by one, so the table can fill up; from then on a new model is simply
  // not remembered.
  if (g_poseCount == kRememberedPoses) return;
  RememberedPose& slot = g_poses[g_poseCount];
  slot.pose.CopyFrom(pose);
  // A copy that came out short leaves g_poseCount alone, so the slot stays outside the table and
  // the next new model tries it again.
  if (slot.pose.matrixCount != pose.matrixCount) return;
  slot.number = number;
  slot.lastNumber = number;
  slot.model = model;
  slot.capsule = capsule;
  slot.uses = 0;
  slot.retired = false;
  if (capsule) capsule->AddRef();
  ++g_poseCount;
}

}  // namespace

// The pointer stays usable after the lock is gone, because slots do not move and a kept pose is
// not rewritten; ZarnFxForgetBindPoses ends that. Retired slots are still found here, given-back
// ones are not.
const MdlMtx* ZarnFxRememberedBindPose(tl_int32 modelNumber) {
  std::lock_guard<std::mutex> hold(g_posesLock);
  for (tl_int32 i = 0; i < g_poseCount; ++i) {
    if (g_poses[i].number == modelNumber) return &g_poses[i].pose;
  }
  return nullptr;
}

// On success the slot's use count holds the model in the table until the use is released. The pose
// is copied out and may be null if the caller does not want it. On failure neither the pose nor
// the use is written.
bool ZarnFxAcquireRememberedModel(tl_int32 modelNumber, MdlMtx* pose, ZarnFxModelUse* use) {
  if (!use) return false;
  std::lock_guard<std::mutex> hold(g_posesLock);
  for (tl_int32 i = 0; i < g_poseCount; ++i) {
    RememberedPose& slot = g_poses[i];
    // Retired slots are refused so that their use count can only fall and the model can be
    // collected.
    if (slot.number != modelNumber || slot.retired || !slot.model) continue;
    if (pose) pose->CopyFrom(slot.pose);
    ++slot.uses;
    use->slot = i;
    use->epoch = g_epoch;
    use->model = slot.model;
    return true;
  }
  return false;
}

void ZarnFxReleaseRememberedModel(ZarnFxModelUse* use) {
  if (!use || use->slot < 0) return;
  {
    std::lock_guard<std::mutex> hold(g_posesLock);
    // Counts down only if the table has not been emptied since the use was taken. A use of slot 3
    // from epoch 1, released in epoch 2, must not lower the count of whichever model holds slot 3
    // now.
    if (use->epoch == g_epoch && use->slot < g_poseCount && g_poses[use->slot].uses > 0) --g_poses[use->slot].uses;
  }
  *use = ZarnFxModelUse();
}

// Works in two steps: under the lock it picks the slots to give up, then it releases their
// resources. Returns how many were released. Slots without a resource are passed over and stay
// until the table is emptied.
tl_int32 ZarnFxCollectReleasedModels() {
  FlverResCap* going[kRememberedPoses];
  tl_int32 count = 0;
  {
    std::lock_guard<std::mutex> hold(g_posesLock);
    for (tl_int32 i = 0; i < g_poseCount; ++i) {
      RememberedPose& slot = g_poses[i];
      if (slot.number < 0 || !slot.capsule) continue;
      // Only the reference taken here is left: the binders have let the model go.
      slot.retired = slot.capsule->GetRefCount() <= 1 && slot.capsule->GetHoldCount() <= 0;
      // A retired slot still in use waits for a later call. The retired flag is worked out anew in
      // each call, so a model that has been bound again in the meantime becomes available again.
      if (!slot.retired || slot.uses > 0) continue;
      going[count++] = slot.capsule;
      // lastNumber and the pose are deliberately left, since RememberBindPose matches on them when
      // the model is loaded again.
      slot.number = -1;
      slot.model = nullptr;
      slot.capsule = nullptr;
    }
    g_givenBack += count;
  }
  // Given back outside the lock: the last reference frees the model.
  FlverMan* models = FlverMan::GetInstance();
  for (tl_int32 i = 0; i < count; ++i) {
    if (models) models->ReleaseFlver(going[i]);
  }
  return count;
}

ZarnFxRememberedModelStats ZarnFxGetRememberedModelStats() {
  ZarnFxRememberedModelStats s;
  std::lock_guard<std::mutex> hold(g_posesLock);
  for (tl_int32 i = 0; i < g_poseCount; ++i) {
    const RememberedPose& slot = g_poses[i];
    if (slot.number < 0) continue;
    // Picks the counter to raise: each slot that holds a model counts as either retired or live,
    // as the last collection left it. Given-back slots are skipped above.
    ++(slot.retired ? s.retired : s.live);
    s.uses += slot.uses;
  }
  s.givenBack = g_givenBack;
  return s;
}

// Clears the stored poses too, so pointers from ZarnFxRememberedBindPose must no longer be used
// after this call. The resources are released after the lock is dropped, as in
// ZarnFxCollectReleasedModels.
void ZarnFxForgetBindPoses() {
  FlverResCap* going[kRememberedPoses];
  tl_int32 count = 0;
  {
    std::lock_guard<std::mutex> hold(g_posesLock);
    for (tl_int32 i = 0; i < g_poseCount; ++i) {
      RememberedPose& slot = g_poses[i];
      if (slot.capsule) going[count++] = slot.capsule;
      slot.number = -1;
      slot.lastNumber = -1;
      slot.pose.Clear();
      slot.model = nullptr;
      slot.capsule = nullptr;
      slot.uses = 0;
      slot.retired = false;
    }
    g_poseCount = 0;
    g_givenBack = 0;
    // Makes outstanding uses stale, so releasing them later leaves the new slots' counts
    // untouched.
    ++g_epoch;
  }
  FlverMan* models = FlverMan::GetInstance();
  for (tl_int32 i = 0; i < count; ++i) {
    if (models) models->ReleaseFlver(going[i]);
  }
}

// Returns the record's size in every case; with a null argument that is all it does, so a caller
// can ask for the size alone. For a missing model the record is filled but both masks keep the
// caller's values, and for one not yet loaded only the group mask is set.
tl_uint32 QueryParticleModelResources(const void* block, ZE4VA::FXHGGraphicsResourceManager* resources, void* record,
                                      tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !block || !stageMask || !groupMask) return sizeof(ModelAppearanceResources);
  using PM = QFX::FXParticleModelBlock;
  const QFX::FXParamBlockView view(block);
  auto* out = static_cast<ModelAppearanceResources*>(record);
  const ZarnFxModelFacts facts = FillRecord(view.Int(PM::kModelId), view.Int(PM::kResourceId), resources, out);
  if (facts.exists && !facts.loaded) {
    *groupMask = 8;
  } else if (facts.exists) {
    *stageMask = facts.stageMaskKind0 | facts.stageMaskKind1;
    // The game's resource manager answers 8 here, so the group mask is 8 without flag 0x20 and 136
    // (128 + 8) with it.
    const tl_uint32 base = resources ? resources->GetGroupMask(0) : 0;
    *groupMask = base | (facts.anyFlag20 ? 136u : 8u);
    // From here on the model can be acquired by its number.
    if (facts.loaded && facts.bindPose) RememberBindPose(out->model, *facts.bindPose, facts.model, facts.capsule);
  }
  Count(facts, out->model, *stageMask, *groupMask);
  return sizeof(ModelAppearanceResources);
}

// Differs from the particle query in that the stage mask takes only kind 0 and the group mask is
// never written. A model that is missing or not loaded leaves both masks as the caller set them.
tl_uint32 QueryClusterModelResources(const void* block, ZE4VA::FXHGGraphicsResourceManager* resources, void* record,
                                     tl_uint32* stageMask, tl_uint32* groupMask) {
  if (!record || !block || !stageMask || !groupMask) return sizeof(ModelAppearanceResources);
  using CM = QFX::FXClusterModelBlock;
  const QFX::FXParamBlockView view(block);
  auto* out = static_cast<ModelAppearanceResources*>(record);
  const ZarnFxModelFacts facts = FillRecord(view.Int(CM::kModelId), view.Int(CM::kResourceId), resources, out);
  if (facts.exists && facts.loaded) {
    *stageMask = facts.stageMaskKind0;
    if (facts.bindPose) RememberBindPose(out->model, *facts.bindPose, facts.model, facts.capsule);
  }
  Count(facts, out->model, *stageMask, *groupMask);
  return sizeof(ModelAppearanceResources);
}

// Finds the corner of a frame's cell in a texture sheet, as a fraction of the sheet. With 4
// columns and 10 frames there are 3 rows; frame 6 lies in row 1, column 2, giving (0.5, 0.333).
// With fewer than two frames or no columns the fixed offset is used.
Vec4 ZarnFxModelTextureOffset(tl_int32 columns, tl_int32 frames, tl_float32 frame, tl_float32 fixedU,
                              tl_float32 fixedV) {
  if (frames < 2 || columns < 1) return Vec4{fixedU, fixedV, 0.0f, 0.0f};
  // Rounds up, so a partly filled last row still counts.
  const tl_int32 rows = (frames + columns - 1) / columns;
  const tl_float32 n = static_cast<tl_float32>(frames);
  tl_float32 f = std::fmod(std::round(frame), n);
  // fmod keeps the sign of its first argument, so a negative frame wraps from the end: with 10
  // frames, -1 becomes 9, while 10 becomes 0.
  if (f < 0.0f) f += n;
  const tl_float32 c = static_cast<tl_float32>(columns);
  const tl_float32 row = std::floor(f / c);
  const tl_float32 column = f - row * c;
  return Vec4{column / c, row / static_cast<tl_float32>(rows), 0.0f, 0.0f};
}

// Replaces the rotation part of own by axes chosen by type, and keeps row 3, the position. Type 1
// copies the camera's axes, type 2 returns own unchanged, and type 0 does the same for clusters
// but uses the world axes for particles. Types 3, 4 and 5 face along the camera's row 2 with one
// component removed, so they turn about X, Y or Z only.
Mtx44 ZarnFxModelOrientation(tl_int32 type, const Mtx44& own, const Mtx44& camera, bool cluster) {
  Mtx44 o = own;
  const Vec4 r0 = camera.Row(0), r2 = camera.Row(2);
  const Vec4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
  // A look-at from the origin towards d with the up vector, inverted; the quarter turn
  // about Z first where the type asks for it.
  auto facing = [&](Vec4 d, const Vec4& up, bool quarterTurn) {
    d.w = 0.0f;
    Vec3Normalize(&d, &d);
    const Vec4 target = {d.x, d.y, d.z, 1.0f};
    Mtx44 look, inverse;
    Mtx44LookAt(&look, &origin, &target, &up);
    // A look-at matrix takes world space to view space; its inverse gives the axes of an object
    // that faces along d.
    InverseRigidMatrix44(&inverse, &look);
    if (!quarterTurn) return inverse;
    Mtx44 turn, out;
    Mtx44RotationZ(&turn, 1.5707964f);
    // Matrices here act on row vectors, so the turn on the left is applied before the facing.
    Mtx44Multiply(&out, &turn, &inverse);
    return out;
  };
  Mtx44 axes;
  switch (type) {
    case 0:
      if (cluster) return o;
      axes = Mtx44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
      break;
    case 1:
      axes = camera;
      break;
    case 2:
      return o;
    case 3:
      // The up vector lies on the X axis and takes its sign from the camera's row 0: an x of -0.2
      // there gives (-1, 0, 0). Type 5 does the same on Z.
      axes = facing(Vec4{0.0f, r2.y, r2.z, 0.0f}, Vec4{r0.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f, 0.0f}, true);
      break;
    case 4:
      axes = facing(Vec4{r2.x, 0.0f, r2.z, 0.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f}, false);
      break;
    case 5:
      axes = facing(Vec4{r2.x, r2.y, 0.0f, 0.0f}, Vec4{0.0f, 0.0f, r0.z < 0.0f ? -1.0f : 1.0f, 0.0f}, true);
      break;
    default:
      if (cluster) TLPanic("..\\Source\\Sfx\\Model\\ZarnFxClusterAppearance_Model", 313, "invalid orientationType.");
      TLPanic("..\\Source\\Sfx\\Model\\ZarnFxParticleAppearance_Model", 291, "invalid orientationType.");
  }
  for (int r = 0; r < 3; ++r) {
    // Only the 3x3 part is taken over, so a camera's own position does not reach the result. Any
    // scale in own's axes is replaced along with them.
    for (int c = 0; c < 3; ++c) o.m[r][c] = axes.m[r][c];
    o.m[r][3] = 0.0f;
  }
  return o;
}

}  // namespace NS_ZARN
