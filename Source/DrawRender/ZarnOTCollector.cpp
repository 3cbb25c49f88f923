/*
 * Sorts draw entities into depth buckets, then draws them stage by stage, setting device state
 * around the walk and resetting it afterwards. A recorded seed becomes a factory entity, and the
 * factory builds a collector that copies its settings and owns the nested collector. The order of
 * calls matters: the camera's view matrix comes first because sort keys are computed from it, then
 * entities are added, then stages are drawn. Buckets and nodes lie in the item buffer's memory, so
 * a collector is usable only while that memory is.
 */
#include "Source/DrawRender/ZarnOTCollector.h"

#include "Source/DrawRender/ZarnRenderTexture.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Shader/ShaderContext.h"

namespace NS_ZARN {

using TLHG::HGDrawContext;
using TLHG::HGDrawEntity;
using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnOTCollector, "ZarnOTCollector");
TL_RUNTIME_BASE_CLASS(ZarnOTCollector, TLHG::HGDrawEntityCollector);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnOTCollectorFactoryEntity, "ZarnOTCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(ZarnOTCollectorFactoryEntity, TLHG::HGDrawEntityCollectorFactoryEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnOTCollectorFactoryEntitySeed, "ZarnOTCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnOTCollectorFactoryEntitySeed, TLHG::HGDrawEntityCollectorFactoryEntitySeed);
TL_RUNTIME_CONSTRUCTOR(ZarnOTCollectorFactoryEntitySeed, "ZarnOTCollectorFactoryEntitySeed");

namespace {

constexpr tl_float32 kFloatMax = 3.4028235e38f;
constexpr tl_uint32 kStage18 = 1u << 18;
constexpr tl_uint32 kStage25 = 1u << 25;
using rs::kClipPlaneEnable;
using rs::kDepthBias;
using rs::kZWrite;
constexpr tl_float32 kBias = -0.00025f;

std::atomic<bool> g_reflectionObjects{true};

tl_uint32 FloatBits(tl_float32 f) {
  tl_uint32 bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

}  // namespace

bool ZarnOTCollector::IsReflectionObjectsOn() { return g_reflectionObjects.load(std::memory_order_relaxed); }
void ZarnOTCollector::SetReflectionObjectsOn(bool on) { g_reflectionObjects.store(on, std::memory_order_relaxed); }

// Rounding makes the first bucket half a step wide and the last one and a half. With near 0, far
// 100 and count 10, key 4 gives 0.9 and bucket 0, key 37 gives 4.2 and bucket 4, and key 97 gives
// 10.2, which is cut to 9.
tl_uint32 ZarnOTCollector::BucketOf(tl_float32 key, tl_float32 nearDepth, tl_float32 farDepth, tl_uint32 count) {
  if (count <= 1 || nearDepth == farDepth) return 0;
  double k = key;
  if (!(k >= nearDepth)) k = nearDepth;  // below near, or not a number
  if (k > farDepth) k = farDepth;
  const double index = (k - nearDepth) * static_cast<double>(count) / (static_cast<double>(farDepth) - nearDepth) + 0.5;
  // The negated test also catches a NaN index, which a NaN limit would give; converting that to an
  // integer is undefined.
  if (!(index > 0.0)) return 0;
  if (index >= static_cast<double>(count)) return count - 1;
  return static_cast<tl_uint32>(index);
}

ZarnOTCollector::ZarnOTCollector(const ZarnOTCollectorFactoryEntity& factory, TLHG::HGDrawEntityItemBuffer* frame,
                                 TLHG::HGDrawEntityCollector* nested)
    : count_(factory.bucketCount),
      near_(factory.nearDepth),
      far_(factory.farDepth),
      backToFront_(factory.backToFrontMask),
      stageStateMode_(factory.stageStateMode),
      depthBiasMode_(factory.depthBiasMode),
      reflectionMode_(factory.reflectionMode),
      clipHeight_(factory.clipHeight),
      nested_(nested),
      frame_(frame) {
  Mtx44SetIdentity(&view_);
  if (count_ && frame_) {
    const tl_uint32 bytes = count_ * static_cast<tl_uint32>(sizeof(Node*));
    bucketsA_ = static_cast<Node**>(frame_->Carve(bytes, alignof(Node*)));
    bucketsB_ = bucketsA_ ? static_cast<Node**>(frame_->Carve(bytes, alignof(Node*))) : nullptr;
  }
  // Both pointers become null together, so Insert and DrawList need to test just bucketsA_ before
  // using either list.
  if (!bucketsA_ || !bucketsB_) {
    bucketsA_ = bucketsB_ = nullptr;
    TLTrace("ZarnOTCollector: no room for %u buckets; the collector takes nothing", count_);
    return;
  }
  std::memset(static_cast<void*>(bucketsA_), 0, count_ * sizeof(Node*));
  std::memset(static_cast<void*>(bucketsB_), 0, count_ * sizeof(Node*));
  block_ = static_cast<Node*>(frame_->Carve(kNodesPerBlock * sizeof(Node), alignof(Node)));
  used_ = 0;
}

ZarnOTCollector::~ZarnOTCollector() {
  if (nested_) TLDelete(nested_);
  nested_ = nullptr;
}

// Has to run before the first AddEntity, which measures depth against this view; keys already in
// the lists are not recomputed.
void ZarnOTCollector::BeginCollect(TLHG::HGCameraEntity* camera) {
  if (camera) {
    view_ = camera->GetViewMatrix();
  } else {
    Mtx44SetIdentity(&view_);
  }
  if (nested_) nested_->SetCameraEntity(camera);
}

// Blocks are not linked to one another, since nodes stay reachable through their bucket chains.
// used_ counts within the current block: the 33rd node opens a second block and leaves used_ at 1.
// After a failed carve the next call tries again.
ZarnOTCollector::Node* ZarnOTCollector::NewNode() {
  if (!block_ || used_ == kNodesPerBlock) {
    Node* block = frame_ ? static_cast<Node*>(frame_->Carve(kNodesPerBlock * sizeof(Node), alignof(Node))) : nullptr;
    if (!block) return nullptr;
    block_ = block;
    used_ = 0;
  }
  return &block_[used_++];
}

bool ZarnOTCollector::Insert(bool listB, HGDrawEntity* entity, tl_uint32 parameter, tl_float32 key) {
  if (!bucketsA_) return false;
  Node* node = NewNode();
  if (!node) {
    TLTrace("ZarnOTCollector: no room for a node; entity 0x%08x is not drawn", entity->GetHandle());
    return false;
  }
  *node = Node{nullptr, entity, parameter, key};
  const tl_uint32 b = BucketOf(key, near_, far_, count_);
  if (!listB) {
    node->next = bucketsA_[b];
    bucketsA_[b] = node;
    return true;
  }
  // Stepping past equal keys keeps them in add order: adding 7 to the chain 9, 7, 5 puts the new
  // node third. The unclamped key is compared, so entities beyond far still sort by their real
  // depth within the last bucket.
  Node** at = &bucketsB_[b];
  while (*at && (*at)->key >= key) at = &(*at)->next;
  node->next = *at;
  *at = node;
  return true;
}

// An entity whose stage mask has the translucent bit and others gets a node in both lists. Insert
// stands before taken in each expression, so a failed first insertion does not skip the second.
bool ZarnOTCollector::AddEntity(HGDrawEntity* entity, tl_uint32 parameter) {
  const tl_uint32 group = entity->GetGroupMask();
  if ((group & ~0x80u) == 8) return nested_ ? nested_->Collect(entity, parameter) : false;
  const tl_uint32 stage = entity->GetStageMask();
  ZarnDrawEntity* game = TLHG::HGRememberedCast<ZarnDrawEntity>(entity);
  bool taken = true;
  // Other entity types give no sort depth here and skip the reflection filter. The largest float
  // puts them in the last bucket.
  if (!game) {
    if (stage & ~kTranslucentStage) taken = Insert(false, entity, parameter, kFloatMax) && taken;
    if (stage & kTranslucentStage) taken = Insert(true, entity, parameter, kFloatMax) && taken;
    return taken;
  }
  ZarnDrawFlags flags = {};
  game->GetDrawFlags(&flags);
  // Under the reflection rule 0x40 or 0x80 is enough; otherwise 0x80 must be clear. So 0x40 alone
  // passes both ways, 0x80 just the first and 0x00 just the second.
  const bool accepted = (reflectionMode_ != 0 && IsReflectionObjectsOn()) ? (flags.bytes[0] & 0xC0) != 0
                                                                          : (flags.bytes[0] & 0x80) == 0;
  if (!accepted) return true;
  if (stage & ~kTranslucentStage) taken = Insert(false, entity, parameter, game->GetSortDepth(view_)) && taken;
  if (stage & kTranslucentStage) {
    const tl_float32 key = (group & 0x33) ? game->GetSortDepth(view_) : game->GetCenterDepth(view_);
    taken = Insert(true, entity, parameter, key) && taken;
    if (game->RequestsTranslucentPrepass()) prepass_ = 1;
  }
  return taken;
}

void ZarnOTCollector::DrawStage(HGDrawContext* context) {
  const tl_uint32 bit = context->stageMask;
  // Leaving here without a nested collector lets DrawList use nested_ unchecked for the nonzero
  // variants chosen below.
  if (!nested_) {
    DrawList(context, bit, 0);
    return;
  }
  if (bit == kTranslucentStage) {
    if (prepass_) {
      if (auto* game = TLHG::HGRememberedCast<ZarnDrawContext>(context)) {
        game->DrawTargetCopyPrepass();
        // On the multisampled targets the frame's depth now lies in the alternate set,
        // which the depth of field reads through its resolve.
        const DrawEnvManEntity* env = game->GetDrawEnv();
        if (game->IsPrepassDone() && env && env->msaaOn == 1) context->SetDepthResolve(true);
      }
    }
    DrawList(context, bit, 1);
    prepass_ = 0;
  } else if (bit == kStage18 || bit == kStage25) {
    DrawList(context, bit, 2);
  } else {
    DrawList(context, bit, 0);
  }
}

// State set before the walk is undone after it in reverse order. A return added in between would
// leave the clip plane, depth bias or conditional-rendering mode set for later draws.
void ZarnOTCollector::DrawList(HGDrawContext* context, tl_uint32 bit, int variant) {
  if (!bucketsA_) return;
  Node** list = (bit & ~kTranslucentStage) ? bucketsA_ : bucketsB_;
  ZarnDrawContext* game = TLHG::HGRememberedCast<ZarnDrawContext>(context);
  TLGR::TLDrawDevice* device = context->GetDrawDevice();
  DrawEnvManEntity* env = game ? game->GetDrawEnv() : nullptr;

  if (stageStateMode_ == 1 && game) game->UpdateConditionalRenderingMode();
  if (reflectionMode_ == 1) {
    Mtx44 viewProjection;
    Mtx44SetIdentity(&viewProjection);
    if (auto* camera = TLHG::HGRememberedCast<TLHG::HGCameraEntity>(context->GetCamera())) {
      Mtx44Multiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
    }
    // Planes transform by the inverse transpose of the matrix that moves points. Direct3D 9
    // expects clip planes in clip space when vertex shaders are used.
    Mtx44 inverse, inverseTranspose;
    Vec4 det;
    Mtx44Inverse(&inverse, &det, &viewProjection);
    TransposeMatrix44(&inverseTranspose, &inverse);
    // A point's distance is y minus the clip height: at height 2, y = 5 gives 3 and is kept, y = 1
    // gives -1 and is cut.
    const Vec4 plane = {0.0f, 1.0f, 0.0f, -clipHeight_};
    Vec4 clip;
    TransformVector4(&clip, &plane, &inverseTranspose);
    if (game && game->GetFlverContext()) game->GetFlverContext()->SetPlane0(clip);
    if (IDirect3DDevice9* d3d = device->GetD3DDevice()) {
      const float plane[4] = {clip.x, clip.y, clip.z, clip.w};
      d3d->SetClipPlane(0, plane);
    }
    device->SetRenderStateCached(kClipPlaneEnable, 1);
    savedZWrite_ = device->GetRenderStateCached(kZWrite);
    device->SetRenderStateCached(kZWrite, 1);
  }
  if (depthBiasMode_ == 1) {
    if (env) env->depthBiasFlag = 1;
    device->SetRenderStateCached(kDepthBias, FloatBits(kBias));
  }

  auto* fx = TLHG::HGRememberedCast<ZarnFxDrawEntityCollector>(nested_);
  // Rewinds the ends that DrawUntil calls of an earlier stage moved; otherwise this stage could
  // miss entries already passed.
  if (variant != 0 && fx) fx->SortByDepth();
  const bool backToFront = (bit & backToFront_) != 0;
  tl_float32 last = backToFront ? kFloatMax : -kFloatMax;
  for (tl_uint32 n = 0; n < count_; ++n) {
    const tl_uint32 b = backToFront ? count_ - 1 - n : n;
    for (const Node* node = list[b]; node; node = node->next) {
      // Effects are drawn up to a model's depth just before it, and only when the depth advances.
      // Back to front, keys 9, 9, 4 call at 9 and 4. Front to back, a bucket still descends, so 9,
      // 7 call once, at 9.
      if (variant == 1 && fx && (backToFront ? node->key < last : node->key > last)) {
        fx->DrawUntil(context, node->key);
        last = node->key;
      }
      node->entity->Draw(context, node->parameter);
    }
  }
  // Draws the effects still left, which for variant 2 is all of them. The nested collector takes
  // its direction from its own back-to-front mask, so both masks must agree on the stage, or this
  // limit can leave entries undrawn.
  if (variant != 0) {
    if (fx) {
      fx->DrawUntil(context, backToFront ? -kFloatMax : kFloatMax);
    } else {
      nested_->Draw(context);
    }
  }

  if (depthBiasMode_ == 1) {
    device->SetRenderStateCached(kDepthBias, FloatBits(0.0f));
    if (env) env->depthBiasFlag = 0;
  }
  if (reflectionMode_ == 1) {
    device->SetRenderStateCached(kClipPlaneEnable, 0);
    device->SetRenderStateCached(kZWrite, savedZWrite_);
  }
  if (stageStateMode_ == 1 && game) game->SetConditionalRenderingMode(-1);
}

// ---- factory

ZarnOTCollectorFactoryEntity::ZarnOTCollectorFactoryEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 count,
                                                           tl_float32 nearValue, tl_float32 farValue,
                                                           tl_uint32 backToFront, tl_uint8 stageState,
                                                           tl_uint8 depthBias, tl_uint8 reflection,
                                                           tl_uint32 nestedFactory)
    : HGDrawEntityCollectorFactoryEntity(owner, handle),
      bucketCount(count),
      nearDepth(nearValue),
      farDepth(farValue),
      backToFrontMask(backToFront),
      stageStateMode(stageState),
      depthBiasMode(depthBias),
      reflectionMode(reflection),
      nested(nestedFactory ? dynamic_cast<TLHG::HGDrawEntityCollectorFactoryEntity*>(
                                 owner->GetEntityManager()->FindLiveEntity(nestedFactory))
                           : nullptr) {}

// Collectors copy the height when they are constructed, so a new value reaches those created
// afterwards, not one that already exists.
bool ZarnOTCollectorFactoryEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdOTCollectorClipHeight) return false;
  clipHeight = reader->ReadF32();
  return true;
}

TLHG::HGDrawEntityCollector* ZarnOTCollectorFactoryEntity::CreateCollector(TLHG::HGDrawEntityItemBuffer* buffer) {
  TLHG::HGDrawEntityCollector* inner = nested ? nested->CreateCollector(buffer) : nullptr;
  TLKR::TLAllocator* heap = TLHG::HGGetEntityHeap(GetOwner());
  void* block = TLAllocate(sizeof(ZarnOTCollector), 128, heap);
  if (!block) {
    // The nested collector has no owner until the constructor below takes it, so it must be
    // destroyed here.
    if (inner) TLDelete(inner);
    return nullptr;
  }
  return ::new (block) ZarnOTCollector(*this, buffer, inner);
}

// The entity's constructor resolves the nested handle, so the nested factory must already be live
// when this runs. An entity of another kind under that handle counts as no nested factory.
HGEntity* ZarnOTCollectorFactoryEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnOTCollectorFactoryEntity>(system, handle, bucketCount, nearDepth, farDepth, backToFrontMask,
                                                  stageStateMode, depthBiasMode, reflectionMode, nestedFactory);
}

tl_uint32 CreateOTCollectorFactory(TLHG::HGSystem* system, tl_uint32 bucketCount, tl_float32 nearDepth,
                                   tl_float32 farDepth, tl_uint32 backToFrontMask, tl_uint8 stageStateMode,
                                   tl_uint8 depthBiasMode, tl_uint8 reflectionMode, tl_uint32 nested) {
  return RecordGameSeed<ZarnOTCollectorFactoryEntitySeed>(system, bucketCount, nearDepth, farDepth, backToFrontMask,
                                                          stageStateMode, depthBiasMode, reflectionMode, nested);
}

}  // namespace NS_ZARN
