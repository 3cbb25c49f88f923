// For the draw tests: an HG system core over a headless memory device made on the
// test's thread. Entities are made by recording a create command and running the
// stream at once; every one made is released at the end, the latest first.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"

namespace hgdrawtest {

using namespace TLHG;

// Shader tokens the memory device takes: version, end.
inline const DWORD kVertexTokens[] = {0xFFFE0300u, 0x0000FFFFu};
inline const DWORD kPixelTokens[] = {0xFFFF0300u, 0x0000FFFFu};

class HGDrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLGR::TLSDObjectFactory::Make(nullptr);
    device_ = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory_);
    HGSystemConfig config;  // its device parameters are the system's defaults, in a small window
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    ASSERT_TRUE(device_->Create(p));
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = entityCapacity_;
    config.commandBufferSize = commandBufferSize_;
    ASSERT_TRUE(system_.CreateCore(config));
    system_.SetDevice(factory_, device_);
  }
  void TearDown() override {
    // What a test recorded and never ran is dropped; then every entity made is released.
    W()->Reset(W()->GetBase(), W()->GetSize());
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
      if (M()->FindLiveEntity(*it)) HGCommandWriter::ReleaseEntity(W(), *it);
      Replay();
    }
    system_.DestroyCore();
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    D3D9LocalSetAdapters(nullptr, 0);
    WindowLocalReset();
  }

  HGCommandWriter* W() { return system_.GetWriter(); }
  HGEntityManager* M() { return system_.GetEntityManager(); }
  IDirect3DDevice9* D3D() { return device_->GetD3DDevice(); }

  // Runs what was recorded and starts the writer afresh.
  HGStreamCounts Replay() {
    W()->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    const HGStreamCounts counts = HGExecuteCommandStream(&system_, M(), &reader);
    W()->Reset(W()->GetBase(), W()->GetSize());
    return counts;
  }
  template <class Seed, class... Args>
  tl_uint32 Make(Args&&... args) {
    const tl_uint32 handle = M()->AllocHandle();
    W()->CreateSeed<Seed>(handle, static_cast<Args&&>(args)...);
    Replay();
    handles_.push_back(handle);
    return handle;
  }
  template <class E = HGEntity>
  E* Get(tl_uint32 handle) {
    return dynamic_cast<E*>(M()->FindLiveEntity(handle));
  }

  TLGR::TLVertexShader* NewVertexShader() {
    TLGR::TLVertexShader* s = factory_->CreateVertexShader(device_);
    EXPECT_TRUE(s->CreateFromByteCode(kVertexTokens));
    return s;
  }
  TLGR::TLPixelShader* NewPixelShader() {
    TLGR::TLPixelShader* s = factory_->CreatePixelShader(device_);
    EXPECT_TRUE(s->CreateFromByteCode(kPixelTokens));
    return s;
  }
  TLGR::TLVertexBuffer* NewVertexBuffer() {
    TLGR::TLVertexBuffer* b = factory_->CreateVertexBuffer(device_);
    EXPECT_TRUE(b->Create(64));
    return b;
  }
  TLGR::TLIndexBuffer* NewIndexBuffer() {
    TLGR::TLIndexBuffer* b = factory_->CreateIndexBuffer(device_);
    EXPECT_TRUE(b->Create(12, 0));
    return b;
  }
  TLGR::TLVertexDeclaration* NewDeclaration() {
    TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
    const TLGR::TLVertexElement position = {0, 0, 2, 0, 0};
    EXPECT_TRUE(d->Create(&position, 1));
    return d;
  }

  // Log entries that start with the prefix, since the last ClearCalls.
  std::vector<std::string> CallsStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : D3D9LocalCalls(D3D())) {
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
  }
  void ClearCalls() { D3D9LocalClearCalls(D3D()); }

  // Set before SetUp by fixtures that need other sizes.
  tl_uint32 entityCapacity_ = 64;
  tl_uint32 commandBufferSize_ = 0x8000;
  HGSystem system_;
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  std::vector<tl_uint32> handles_;
};

// A draw context made and destroyed by the test.
class ScopedDrawContext {
 public:
  ScopedDrawContext(TLGR::TLDrawDevice* device, HGSystem* system) : context_(new HGDrawContext(device, system)) {}
  ~ScopedDrawContext() { Destroy(); }
  void Destroy() {
    delete context_;
    context_ = nullptr;
  }
  HGDrawContext* operator->() { return context_; }
  HGDrawContext* get() { return context_; }

 private:
  HGDrawContext* context_;
};

}  // namespace hgdrawtest
