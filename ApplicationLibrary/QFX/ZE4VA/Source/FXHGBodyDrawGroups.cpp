/*
 * Connects draw groups to the effects library's draw bodies. The maker builds a group and its body
 * on the request's heap, and the group then passes appearances, transform steps, parameter blocks
 * and draws on to that body. Draw does nothing until ReplaceDrawObject has succeeded with a
 * resource record, because that call sets the flag Draw tests. Bounds and translation are read
 * from the body's own record. A group ends through Destroy, which frees the body before the
 * group's memory.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGBodyDrawGroups.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXDrawBodies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace ZE4VA {

namespace {

// Counted on the graphics thread, read anywhere.
std::atomic<tl_uint32> g_draws{0};

// The record as the bodies take it (the command payload is aligned to 16 already; the
// copy keeps that from mattering).
QFX::FXUpdateInfo ReadUpdate(const tl_uint8* record) {
  // The record must hold at least sizeof(FXUpdateInfo) readable bytes; no length is passed along
  // to check it against.
  QFX::FXUpdateInfo info;
  std::memcpy(&info, record, sizeof info);
  return info;
}

// The code word of a parameter-block command, which travels in the command's 8-byte
// address field.
tl_int32 CodeOf(const void* field) {
  // The pointer is never followed: its value is the code. Only the low 32 bits are kept and then
  // read as signed, so a field of 0x10 gives 16 and one of 0xFFFFFFFF gives -1.
  return static_cast<tl_int32>(static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(field)));
}

void TranslationOf(const Mtx34& m, tl_float32 out[3]) {
  // The translation is the fourth column: elements [0][3], [1][3] and [2][3].
  for (int k = 0; k < 3; ++k) out[k] = m.m[k][3];
}

class ParticleGroup final : public FXHGBodyDrawGroup {
 public:
  ParticleGroup(QFX::FXParticleDrawBody* body, TLKR::TLAllocator* heap, TLHG::HGSystem* system)
      : body_(body), heap_(heap), system_(system) {}
  void Destroy() override {
    // The heap pointer is copied out first because the member is gone once the destructor has run,
    // and the memory still has to go back to that heap. The explicit destructor call and the
    // deallocation mirror the maker's allocation and placement new.
    TLKR::TLAllocator* heap = heap_;
    QFX::FXParticleDrawBody::Destroy(body_);
    this->~ParticleGroup();
    TLDeallocateToHeap(this, heap);
  }
  bool ReplaceDrawObject(const void* appearance, const void* record, tl_uint32 size) override {
    // Lives on the stack and points at the caller's record, so it is valid only during
    // SetAppearance. The binding's creators copy the record within that call.
    const FXHGAppearanceResources resources = {system_, record, size};
    // Cleared before the swap, so a failed replacement leaves the group not drawing.
    drawable_ = false;
    const bool made = body_->SetAppearance(appearance, record ? &resources : nullptr);
    // An appearance made without a record still answers true to the caller, but the group stays
    // undrawable.
    drawable_ = made && record;
    return made;
  }
  void ApplyTransform(const tl_uint8* record) override {
    body_->Update(ReadUpdate(record));
    ++steps_;
  }
  void GetBounds(Vec4* minimum, Vec4* maximum) const override {
    *minimum = body_->GetRecord().boundsMin;
    *maximum = body_->GetRecord().boundsMax;
  }
  void GetTranslation(tl_float32 out[3]) const override { TranslationOf(body_->GetRecord().particleToWorldMat, out); }
  // The appearances keep no sort bias of their own.
  tl_float32 GetSortBias() const override { return 0.0f; }
  void Draw(const FXHGDrawArguments& args) override {
    if (!drawable_) return;
    // Relaxed order is enough because the count guards no other data.
    g_draws.fetch_add(1, std::memory_order_relaxed);
    // The body gets a writable copy, so nothing changed during the draw reaches the caller's
    // arguments.
    FXHGDrawArguments copy = args;
    body_->Draw(&copy);
  }
  void SetTime(tl_float32 time) override { body_->SetEndTime(time); }
  void PassParameterBlock(const void* code, const void* bytes, tl_uint32 size) override {
    QFX::FXParameterBytes block = {bytes, size};
    body_->HandleCommand(CodeOf(code), &block);
  }
  QFX::FXParticleDrawBody* GetParticleBody() const override { return body_; }

 private:
  // Private, so a group cannot be deleted directly and has to go through Destroy.
  ~ParticleGroup() {}
  QFX::FXParticleDrawBody* body_;
  TLKR::TLAllocator* heap_;
  TLHG::HGSystem* system_;
};

// Follows the same ownership and drawable rules as ParticleGroup. A cluster also accepts new
// emitter and movement definitions, and it leaves SetTime to the base class.
class ClusterGroup final : public FXHGBodyDrawGroup {
 public:
  ClusterGroup(QFX::FXClusterDrawBody* body, TLKR::TLAllocator* heap, TLHG::HGSystem* system)
      : body_(body), heap_(heap), system_(system) {}
  void Destroy() override {
    TLKR::TLAllocator* heap = heap_;
    QFX::FXClusterDrawBody::Destroy(body_);
    this->~ClusterGroup();
    TLDeallocateToHeap(this, heap);
  }
  bool ReplaceDrawObject(const void* appearance, const void* record, tl_uint32 size) override {
    const FXHGAppearanceResources resources = {system_, record, size};
    drawable_ = false;
    const bool made = body_->SetAppearance(appearance, record ? &resources : nullptr);
    drawable_ = made && record;
    return made;
  }
  void ApplyTransform(const tl_uint8* record) override {
    body_->Update(ReadUpdate(record));
    ++steps_;
  }
  void GetBounds(Vec4* minimum, Vec4* maximum) const override {
    *minimum = body_->GetRecord().boundsMin;
    *maximum = body_->GetRecord().boundsMax;
  }
  // A cluster holds many particles, so the emitter's position stands for the whole group.
  void GetTranslation(tl_float32 out[3]) const override { TranslationOf(body_->GetRecord().emitterMatrix, out); }
  tl_float32 GetSortBias() const override { return 0.0f; }
  void Draw(const FXHGDrawArguments& args) override {
    if (!drawable_) return;
    g_draws.fetch_add(1, std::memory_order_relaxed);
    FXHGDrawArguments copy = args;
    body_->Draw(&copy);
  }
  void ReplaceEmitter(const void* definition) override { body_->SetEmitter(definition); }
  void ReplaceMovement(const void* definition) override { body_->SetMovement(definition); }
  void PassParameterBlock(const void* code, const void* bytes, tl_uint32 size) override {
    QFX::FXParameterBytes block = {bytes, size};
    body_->HandleCommand(CodeOf(code), &block);
  }
  QFX::FXClusterDrawBody* GetClusterBody() const override { return body_; }

 private:
  ~ClusterGroup() {}
  QFX::FXClusterDrawBody* body_;
  TLKR::TLAllocator* heap_;
  TLHG::HGSystem* system_;
};

}  // namespace

FXHGDrawGroup* FXHGMakeBodyDrawGroup(const FXHGDrawGroupRequest& request) {
  if (!request.instance || !request.appearance || !request.heap) return nullptr;
  // A particle request may leave the cluster data null; a cluster request may not, because the
  // capacity is read through it below.
  if (request.cluster && !request.clusterData) return nullptr;
  QFX::FXInstance* instance = static_cast<QFX::FXInstance*>(request.instance);
  // The group's memory is obtained before the body, so running out here leaves nothing to undo.
  void* memory = TLAllocate(request.cluster ? sizeof(ClusterGroup) : sizeof(ParticleGroup), 16, request.heap);
  if (!memory) return nullptr;
  if (request.cluster) {
    const tl_int32 capacity = static_cast<const FXHGClusterData*>(request.clusterData)->capacity;
    QFX::FXClusterDrawBody* body =
        QFX::FXClusterDrawBody::Create(instance, request.appearance, capacity, request.startValue, request.heap);
    // Only the raw memory exists at this point, so it is returned without a destructor call.
    if (!body) {
      TLDeallocateToHeap(memory, request.heap);
      return nullptr;
    }
    // The constructor just stores three pointers, so nothing can fail once the body exists. From
    // here the group owns the body.
    return ::new (memory) ClusterGroup(body, request.heap, request.system);
  }
  QFX::FXParticleDrawBody* body =
      QFX::FXParticleDrawBody::Create(instance, request.appearance, request.startValue, request.heap);
  if (!body) {
    TLDeallocateToHeap(memory, request.heap);
    return nullptr;
  }
  return ::new (memory) ParticleGroup(body, request.heap, request.system);
}

void FXHGInstallBodyDrawGroups() { FXHGSetDrawGroupMaker(&FXHGMakeBodyDrawGroup); }

tl_uint32 FXHGBodyDrawGroupDraws() { return g_draws.load(std::memory_order_relaxed); }

}  // namespace ZE4VA
