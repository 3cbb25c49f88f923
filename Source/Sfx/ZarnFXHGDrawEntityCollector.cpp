/*
 * Gathers the effect draw entities of a pass with a depth key each, then draws them in key order.
 * Collect computes the key from the view matrix held at that moment, so SetCameraEntity has to
 * come before the first Collect. The first Draw or BeginMergedDrain sorts the shared content
 * vector; Draw then walks it whole, while DrainTo walks it piecewise from cursors that
 * BeginMergedDrain sets. The factory at the end takes a content vector and builds a collector over
 * it.
 */
#include "Source/Sfx/ZarnFXHGDrawEntityCollector.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollector, "ZarnFXHGDrawEntityCollector");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollector, ZE4VA::FXHGDrawEntityCollector);
TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntity, "ZarnFXHGDrawEntityCollectorFactoryEntity");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntity, ZE4VA::FXHGDrawEntityCollectorFactoryEntity);

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kCmdCollectorParameter = 0x804A;
// Counted on the graphics thread, read on the main thread.
std::atomic<tl_uint32> g_collected{0};
std::atomic<tl_uint32> g_made{0};

}  // namespace

ZarnFXHGDrawEntityCollector::ZarnFXHGDrawEntityCollector(ZE4VA::FXHGCollectorContent* content, tl_uint32 mask)
    : ZE4VA::FXHGDrawEntityCollector(content, mask) {}

void ZarnFXHGDrawEntityCollector::SetCameraEntity(TLHG::HGCameraEntity* camera) {
  // A null camera keeps the view and position of the last one. Keys already filed are not computed
  // again when the camera changes.
  if (!camera) return;
  std::memcpy(view, camera->GetViewMatrix().m, sizeof view);
  std::memcpy(cameraPosition_, camera->GetWorldMatrix().m[3], sizeof cameraPosition_);
}

// With m[10] = 1, m[14] = 5, the other terms 0, a position z of 10 and a bias of 0.5 the key is 10
// + 5 + 0.5 = 15.5.
tl_float32 ZarnFXHGDrawEntityCollector::DepthKey(const tl_float32 m[16], const tl_float32 p[4], tl_float32 bias) {
  // Row-vector view matrix: element (R, C) at m[4R + C]; the third column gives view z.
  tl_float32 k = m[4 * 2 + 2] * p[2];
  // Float addition depends on its order, so regrouping these sums can change the last bits of a
  // key and with them the order of nearly equal entries.
  k = k + m[4 * 3 + 2];
  k = k + m[4 * 1 + 2] * p[1];
  k = k + m[4 * 0 + 2] * p[0];
  return k + bias;
}

bool ZarnFXHGDrawEntityCollector::Collect(TLHG::HGDrawEntity* entity, tl_uint32 kind) {
  if (!content || !entity) return false;
  if (content->size() >= content->capacity()) {
    // A vector holding 64 entries asks for room for 128; an empty one without room asks for the
    // reserved count, since doubling 0 would never grow it.
    const tl_size want = content->size() * 2 > 0 ? content->size() * 2 : ZE4VA::FXHGDrawEntityCollectorFactoryEntity::kReservedEntries;
    TLKR::TLAllocationTransaction::Run([&] { content->reserve(want); });
    // Growth is judged by the capacity alone: if there is still no room the entity is refused and
    // the entries already filed stay.
    if (content->size() >= content->capacity()) return false;
  }
  tl_float32 key;
  ZE4VA::FXHGDrawEntity* fx = dynamic_cast<ZE4VA::FXHGDrawEntity*>(entity);
  if (kind == ZE4VA::kFXHGDrawKindRegion || !fx) {
    Mtx44 m;
    std::memcpy(m.m, view, sizeof view);
    TLHG::HGRegion* bounds = entity->GetBounds();
    // An entity without bounds gets key 0, the depth of the camera's own plane.
    key = bounds ? bounds->GetDepth(&m) : 0.0f;
  } else {
    tl_float32 position[4] = {0, 0, 0, 1};
    tl_float32 bias = 0.0f;
    fx->GetSortCenter(position, &bias);
    key = DepthKey(view, position, bias);
  }
  // Filing does not clear the sorted flag, so an entry added after the first sort would stay at
  // the end in filing order.
  content->push_back(ZE4VA::FXHGCollectorEntry{entity, kind, key});
  g_collected.fetch_add(1, std::memory_order_relaxed);
  return true;
}

tl_uint32 ZarnFXHGDrawEntityCollector::GetCollectedCount() { return g_collected.load(std::memory_order_relaxed); }
tl_uint32 ZarnFXHGDrawEntityCollectorFactoryEntity::GetMadeCount() { return g_made.load(std::memory_order_relaxed); }

void ZarnFXHGDrawEntityCollector::SortOnce() {
  if (sorted || !content) return;
  // Ascending; NaN keys after every other key so that the order stays a strict weak one
  // (they are never drawn).
  std::sort(content->begin(), content->end(), [](const ZE4VA::FXHGCollectorEntry& a, const ZE4VA::FXHGCollectorEntry& b) {
    // Keys 3, NaN, 1 become 1, 3, NaN. Testing a first also makes two NaN keys equal to each
    // other.
    if (std::isnan(a.key)) return false;
    if (std::isnan(b.key)) return true;
    return a.key < b.key;
  });
  sorted = true;
}

bool ZarnFXHGDrawEntityCollector::Descending(const TLHG::HGDrawContext* context) const {
  return (context->stageMask & collectorMask) != 0;
}

void ZarnFXHGDrawEntityCollector::Draw(TLHG::HGDrawContext* context) {
  if (!content) return;
  SortOnce();
  const bool descending = Descending(context);
  const tl_size n = content->size();
  for (tl_size k = 0; k < n; ++k) {
    const ZE4VA::FXHGCollectorEntry& e = (*content)[descending ? n - 1 - k : k];
    if (!std::isnan(e.key)) e.entity->Draw(context, e.drawKind);
  }
}

// The pass's direction is known only once DrainTo sees a context, so both cursor pairs are set
// here. The backward cursor stands one past the next entry to draw.
tl_uint32 ZarnFXHGDrawEntityCollector::BeginMergedDrain() {
  if (!content) return 0;
  SortOnce();
  forward_ = 0;
  forwardEnd_ = content->size();
  backward_ = content->size();
  backwardEnd_ = 0;
  return static_cast<tl_uint32>(content->size());
}

// The cursor stays on the entry that stopped the walk, so the next call resumes there. With keys
// 1, 4, 9 in a far-to-near pass, threshold 5 draws 9 and returns false at 4; a following threshold
// 2 draws 4 and stops at 1. An entry equal to the threshold is drawn in both directions.
bool ZarnFXHGDrawEntityCollector::DrainTo(TLHG::HGDrawContext* context, tl_float32 threshold) {
  if (!content) return true;
  if (Descending(context)) {
    for (; backward_ != backwardEnd_; --backward_) {
      const ZE4VA::FXHGCollectorEntry& e = (*content)[backward_ - 1];
      if (std::isnan(e.key)) continue;
      if (e.key < threshold) return false;
      e.entity->Draw(context, e.drawKind);
    }
    return true;
  }
  for (; forward_ != forwardEnd_; ++forward_) {
    const ZE4VA::FXHGCollectorEntry& e = (*content)[forward_];
    if (std::isnan(e.key)) continue;
    if (e.key > threshold) return false;
    e.entity->Draw(context, e.drawKind);
  }
  return true;
}

bool ZarnFXHGDrawEntityCollectorFactoryEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code == kCmdCollectorParameter) return true;
  return ZE4VA::FXHGDrawEntityCollectorFactoryEntity::ExecuteGameCommand(code, reader);
}

TLHG::HGDrawEntityCollector* ZarnFXHGDrawEntityCollectorFactoryEntity::CreateCollector(TLHG::HGDrawEntityItemBuffer*) {
  ZE4VA::FXHGCollectorContent* content =
      AcquireContent("..\\Source\\Sfx\\Collector\\ZarnFXHGDrawEntityCollectorFactoryEntity", 109);
  // The alignment of 128 must match the class's alignas, because the object is constructed in
  // place in this block.
  void* block = TLAllocate(sizeof(ZarnFXHGDrawEntityCollector), 128, TLHG::HGGetEntityHeap(GetOwner()));
  if (!block) return nullptr;
  g_made.fetch_add(1, std::memory_order_relaxed);
  // The effect layer's collector is the first base: its address is the block's.
  return static_cast<ZE4VA::FXHGDrawEntityCollector*>(::new (block)
                                                          ZarnFXHGDrawEntityCollector(content, GetCollectorMask()));
}

TLHG::HGEntity* ZarnFXHGDrawEntityCollectorFactoryEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnFXHGDrawEntityCollectorFactoryEntity>(system, handle, collectorMask);
}

}  // namespace NS_ZARN
