// The adapter the effects fuzz harnesses run instances against: instance blocks and
// groups on the library's instance heap, a camera matrix and an emitter answer of the
// harness's choosing, and one definition, which every effect id names. Every instance has
// a draw-entity host that takes what the draw-entity actions ask (a counted entity's
// capacity must be one a cluster can hold). The movement actions' requests start a
// movement in the instance's storage, which every host update steps.
#pragma once

#include <cstdlib>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDrawEntityHost.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"

namespace qfxfuzz {

// Instances on the library's instance heap; a camera from the input.
class DrawHost : public QFX::FXDrawEntityHost {
 public:
  bool CreateDrawEntity(const void* primitive, tl_float32, QFX::FXParamSet*) override { return primitive != nullptr; }
  void SendFirstUpdate(const void*, tl_int32) override {}
  bool CreateCountedDrawEntity(const void*, tl_int32 capacity) override {
    if (capacity <= 0 || capacity > 65536) std::abort();
    return true;
  }
  bool BindPrimitive(const void*) override {
    bound = true;
    return true;
  }
  void SendPrimitive(const void*) override {}
  void SendCountedFirstUpdate(const void*, tl_int32) override {}
  void AddEmissions(tl_int32 count) override { emissions += count; }
  bool HasFinished() const override { return false; }
  bool HasDrawEntity() const override { return false; }
  bool IsBound() const override { return bound; }
  bool bound = false;
  tl_int64 emissions = 0;
};

struct Host {
  tl_int32 advances;
  DrawHost drawHost;
  QFX::FXInstance* instance = nullptr;
  QFX::FXMovement* movement = nullptr;
  QFX::FXMovementStorage storage;
  void Stop() {
    if (movement) movement->~FXMovement();
    movement = nullptr;
  }
};
constexpr tl_size kBlock = (sizeof(QFX::FXInstance) + sizeof(Host) + 15) / 16 * 16;

class Adapter : public QFX::FXAdapter {
 public:
  void* FindHostResource(void*, tl_int32) override {
    return definition ? const_cast<void*>(definition->resourceKey) : nullptr;
  }
  QFX::FXCreatableEffect* definition = nullptr;
  tl_float32 camera[16] = {};
  bool running = false;

  tl_float32* GetCameraMatrix() override { return camera; }
  bool AreEmittersRunning(void*) override { return running; }
  bool LoadResource(TLKR::TLAllocator*, const void* resource, QFX::FXCreatableEffect** entry, bool* retry) override {
    *retry = true;
    if (!definition || definition->resourceKey != resource) return false;
    *entry = definition;
    return true;
  }
  bool ReleaseResource(const void*) override { return true; }
  bool AllocateInstance(void*, bool, bool, QFX::FXObjectType*, QFX::FXInstance** instance, void** host) override {
    void* block = QFX::FXGetInstanceHeap()->Allocate(kBlock, 16);
    if (!block) return false;
    Host* h = new (static_cast<tl_uint8*>(block) + sizeof(QFX::FXInstance)) Host{0, DrawHost(), nullptr, nullptr, {}};
    *instance = new (block) QFX::FXInstance(h);
    h->instance = *instance;
    (*instance)->SetDrawEntityHost(&h->drawHost);
    *host = h;
    return true;
  }
  void StartMovement(void* host, const void* request) override {
    if (!host || !request) return;
    Host* h = static_cast<Host*>(host);
    h->Stop();
    h->movement = QFX::FXConstructMovement(&h->storage, *static_cast<const QFX::FXMovementRequest*>(request),
                                           h->instance);
  }
  void StopMovement(void* host) override {
    if (host) static_cast<Host*>(host)->Stop();
  }
  bool UpdateHost(void* host, QFX::FXManager*, tl_float32) override {
    Host* h = static_cast<Host*>(host);
    ++h->advances;
    if (h->movement && h->instance) h->movement->Update(h->instance, Mtx34Identity);
    return true;
  }
  void ReleaseInstance(QFX::FXInstance* instance, bool, bool) override {
    static_cast<Host*>(instance->GetHost())->Stop();
    static_cast<Host*>(instance->GetHost())->~Host();
    instance->~FXInstance();
    QFX::FXGetInstanceHeap()->Free(instance, kBlock, 16);
  }
  QFX::FXInstanceGroup* CreateSharedDrawRecord(QFX::FXManager*) override {
    void* block = QFX::FXGetInstanceHeap()->Allocate(sizeof(QFX::FXInstanceGroup), 16);
    return block ? new (block) QFX::FXInstanceGroup() : nullptr;
  }
  void ReleaseSharedDrawRecord(QFX::FXInstanceGroup* group) override {
    group->~FXInstanceGroup();
    QFX::FXGetInstanceHeap()->Free(group, sizeof(QFX::FXInstanceGroup), 16);
  }
};

}  // namespace qfxfuzz
