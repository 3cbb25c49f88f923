#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityCreate.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace hg_entity_create_test {

using namespace TLHG;

// A system as HGSystem::New makes it, held through its public handle, except that its
// dispatcher has no thread: a Submit executes the recorded frame on the test's thread.
class HGCreateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    config_.heap = TLGetRuntimeHeap();
    config_.entityCapacity = 24;
    config_.commandBufferSize = 0x4000;
    config_.drawDeviceParam.width = 64;  // the system's default device, in a small window
    config_.drawDeviceParam.height = 32;
    system_ = ::new (TLAllocate(sizeof(HGSystem), 128, config_.heap)) HGSystem;
    ASSERT_TRUE(system_->CreateCore(config_));
    dispatcher_ = ::new (TLAllocate(sizeof(HGCommandDispatcher), 16, config_.heap))
        HGCommandDispatcher(system_, system_->GetReader(), nullptr);
    system_->SetDispatcher(dispatcher_);
    TLGR::TLSDObjectFactory* factory = nullptr;
    dispatcher_->RequestThreadStart(&config_, &factory, &device_);
    ASSERT_NE(nullptr, device_);
    system_->SetDevice(factory, device_);
    hg_ = ::new (TLAllocate(sizeof(HGSystemHandle), 128, config_.heap)) HGSystemHandle(system_);
  }
  void TearDown() override {
    if (hg_) {
      for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
        if (M()->FindLiveEntity(*it)) HGCommandWriter::ReleaseEntity(W(), *it);
      }
      system_->Submit(0);
      HGSystemHandle::Delete(hg_);
    }
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }

  HGCommandWriter* W() { return system_->GetWriter(); }
  HGEntityManager* M() { return system_->GetEntityManager(); }
  TLGR::TLSDObjectFactory* F() { return system_->GetFactory(); }

  // The seed of the create packet the writer holds first, and its target.
  HGEntitySeed* FirstSeed(tl_uint32* target) {
    HGCommandReader reader;
    reader.Reset(W()->GetBase(), W()->GetSize());
    if (!reader.NextPacket() || reader.code != kHGCmdCreate) return nullptr;
    *target = reader.target;
    const tl_uint32 alignment = reader.ReadU32();
    return reinterpret_cast<HGEntitySeed*>(HGAlignUp(reader.cursor, alignment));
  }

  HGSystemConfig config_;
  HGSystem* system_ = nullptr;
  HGCommandDispatcher* dispatcher_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  HGSystemHandle* hg_ = nullptr;
  std::vector<tl_uint32> handles_;
};

struct CreateCase {
  const char* seedClass;
  const char* entityClass;
  // The engine objects the seed refers to (each gets one reference for the entity).
  std::vector<TLUT::TLReferenceCountObject*> referenced;
  std::function<tl_uint32(HGSystemHandle&)> create;
  std::function<void(HGEntity*)> check;
};

TEST_F(HGCreateFixture, EachCreateRecordsItsSeedAndTheEntityHoldsTheSeedMembers) {
  TLGR::TLPixelShader* ps = F()->CreatePixelShader(device_);
  TLGR::TLVertexShader* vs = F()->CreateVertexShader(device_);
  TLGR::TLSurface* surface = F()->CreateSurface(device_);
  TLGR::TLTextureCube* cube = F()->CreateTextureCube(device_);
  TLGR::TLTexture2D* texture = F()->CreateTexture2D(device_);
  TLGR::TLVertexBuffer* vb = F()->CreateVertexBuffer(device_);
  TLGR::TLIndexBuffer* ib = F()->CreateIndexBuffer(device_);
  TLGR::TLVertexDeclaration* declaration = F()->CreateVertexDeclaration(device_);

  const std::vector<CreateCase> cases = {
      {"HGCameraEntitySeed", "HGCameraEntity", {}, [](HGSystemHandle& hg) { return HGCreateCameraEntity(hg); },
       [](HGEntity*) {}},
      {"HGAddOrderSceneEntitySeed", "HGAddOrderSceneEntity", {},
       [](HGSystemHandle& hg) { return HGCreateAddOrderSceneEntity(hg); },
       [](HGEntity* e) {
         HGAddOrderSceneEntity* scene = static_cast<HGAddOrderSceneEntity*>(e);
         EXPECT_EQ(0u, scene->GetStageMask());
         EXPECT_EQ(0xFFFFFFFFu, scene->GetGroupMask());
         EXPECT_EQ(0u, scene->GetEntityCount());
       }},
      {"HGDrawPlanEntitySeed", "HGDrawPlanEntity", {}, [](HGSystemHandle& hg) { return HGCreateDrawPlanEntity(hg); },
       [](HGEntity* e) { EXPECT_EQ(0u, static_cast<HGDrawPlanEntity*>(e)->GetPlanCount()); }},
      {"HGDrawPlan_AddDrawStageMaskEntitySeed", "HGDrawPlan_AddDrawStageMaskEntity", {},
       [](HGSystemHandle& hg) { return HGCreateDrawStageMaskEntity(hg); },
       [](HGEntity* e) {
         EXPECT_EQ(0u, static_cast<HGDrawPlan_AddDrawStageMaskEntity*>(e)->GetCommand()->m_drawStageMask);
       }},
      {"HGDrawPlan_AddDrawGroupMaskEntitySeed", "HGDrawPlan_AddDrawGroupMaskEntity", {},
       [](HGSystemHandle& hg) { return HGCreateDrawGroupMaskEntity(hg); },
       [](HGEntity* e) {
         EXPECT_EQ(0u, static_cast<HGDrawPlan_AddDrawGroupMaskEntity*>(e)->GetCommand()->m_drawGroupMask);
       }},
      {"HGFragmentShaderEntitySeed_TLPixelShader", "HGFragmentShaderEntity", {ps},
       [ps](HGSystemHandle& hg) { return HGCreatePixelShaderEntity(hg, ps); },
       [ps](HGEntity* e) {
         EXPECT_EQ(ps, static_cast<HGFragmentShaderEntity*>(e)->GetShader());
         EXPECT_EQ(0u, static_cast<HGFragmentShaderEntity*>(e)->GetWord());
       }},
      {"HGFragmentShaderEntitySeed_TLPixelShader", "HGFragmentShaderEntity", {},
       [](HGSystemHandle& hg) { return HGCreatePixelShaderEntity(hg, nullptr); },
       [](HGEntity* e) { EXPECT_EQ(nullptr, static_cast<HGFragmentShaderEntity*>(e)->GetShader()); }},
      {"HGVertexShaderEntitySeed_TLVertexShader", "HGVertexShaderEntity", {vs},
       [vs](HGSystemHandle& hg) { return HGCreateVertexShaderEntity(hg, vs); },
       [vs](HGEntity* e) { EXPECT_EQ(vs, static_cast<HGVertexShaderEntity*>(e)->GetShader()); }},
      {"HGSurfaceEntitySeed_TLSurface", "HGSurfaceEntity", {surface},
       [surface](HGSystemHandle& hg) { return HGCreateSurfaceEntityFromSurface(hg, surface); },
       [surface](HGEntity* e) { EXPECT_EQ(surface, static_cast<HGSurfaceEntity*>(e)->GetSurface()); }},
      {"HGSurfaceEntitySeed", "HGSurfaceEntity", {},
       [](HGSystemHandle& hg) { return HGCreateSurfaceEntity(hg, 16, 8, 6); },  // A8R8G8B8
       [](HGEntity* e) {
         HGSurfaceEntity* s = static_cast<HGSurfaceEntity*>(e);
         ASSERT_NE(nullptr, s->GetSurface());
         EXPECT_EQ(nullptr, s->GetSurface()->GetD3DSurface());  // made when asked or bound
         ASSERT_TRUE(s->CreateRenderTarget());
         const TLGR::TLSurface* made = s->GetSurface();
         EXPECT_EQ(16u, made->GetWidth());
         EXPECT_EQ(8u, made->GetHeight());
         EXPECT_EQ(6u, made->GetSurfaceFormat());
         EXPECT_EQ(0u, made->GetMultisample());
         const tl_uint32 info[7] = {0, 0, 0xFFFFFFFFu, 0, 1, 0, 0};
         EXPECT_EQ(0, std::memcmp(info, made->GetCreateInfo().words, sizeof info));
       }},
      {"HGTextureEntitySeed_TLTextureCube", "HGTextureEntity", {cube},
       [cube](HGSystemHandle& hg) { return HGCreateCubeTextureEntity(hg, cube); },
       [cube](HGEntity* e) { EXPECT_EQ(cube, static_cast<HGTextureEntity*>(e)->GetTexture()); }},
      {"HGTextureEntitySeed_TLTexture2D", "HGTextureEntity", {texture},
       [texture](HGSystemHandle& hg) { return HGCreateTextureEntity(hg, texture); },
       [texture](HGEntity* e) { EXPECT_EQ(texture, static_cast<HGTextureEntity*>(e)->GetTexture()); }},
      {"HGTextureEntitySeed_2D", "HGTextureEntity", {},
       [](HGSystemHandle& hg) { return HGCreateTexture2DEntity(hg, 12, 4, 45); },
       [](HGEntity* e) {
         const TLGR::TLTextureBase* t = static_cast<HGTextureEntity*>(e)->GetTexture();
         ASSERT_NE(nullptr, t);
         EXPECT_EQ(12u, t->GetWidth());
         EXPECT_EQ(4u, t->GetHeight());
         EXPECT_EQ(45u, t->GetFormat());
         EXPECT_EQ(1u, t->GetLevelCount());
       }},
      {"HGVertexEntitySeed", "HGVertexEntity", {vb, ib},
       [vb, ib](HGSystemHandle& hg) { return HGCreateVertexEntity(hg, vb, ib); },
       [vb, ib](HGEntity* e) {
         HGVertexEntity* v = static_cast<HGVertexEntity*>(e);
         tl_uint32 stride = 0;
         EXPECT_EQ(vb, v->GetStream(0, &stride));
         EXPECT_EQ(20u, stride);
         EXPECT_EQ(ib, v->GetIndexBuffer());
       }},
      {"HGVertexDeclarationEntitySeed", "HGVertexDeclarationEntity", {declaration},
       [declaration](HGSystemHandle& hg) { return HGCreateVertexDeclarationEntity(hg, declaration); },
       [declaration](HGEntity* e) {
         EXPECT_EQ(declaration, static_cast<HGVertexDeclarationEntity*>(e)->GetDeclaration());
       }},
  };

  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.entityClass);
    std::vector<tl_int32> before;
    for (TLUT::TLReferenceCountObject* o : c.referenced) before.push_back(o->GetReferenceCount());

    const tl_uint32 handle = c.create(*hg_);
    tl_uint32 target = 0;
    HGEntitySeed* seed = FirstSeed(&target);
    ASSERT_NE(nullptr, seed);
    EXPECT_EQ(handle, target);
    EXPECT_STREQ(c.seedClass, seed->GetRuntimeClass()->GetName());
    for (size_t i = 0; i < c.referenced.size(); ++i) {
      EXPECT_EQ(before[i] + 1, c.referenced[i]->GetReferenceCount()) << "reference for the seed " << i;
    }

    system_->Submit(0);
    HGEntity* entity = M()->FindLiveEntity(handle);
    ASSERT_NE(nullptr, entity);
    EXPECT_STREQ(c.entityClass, system_->GetEntityClassName(handle));
    c.check(entity);
    for (size_t i = 0; i < c.referenced.size(); ++i) {
      EXPECT_EQ(before[i] + 1, c.referenced[i]->GetReferenceCount()) << "held by the entity " << i;
    }

    HGCommandWriter::ReleaseEntity(W(), handle);
    system_->Submit(0);
    EXPECT_EQ(nullptr, M()->FindLiveEntity(handle));
    for (size_t i = 0; i < c.referenced.size(); ++i) {
      EXPECT_EQ(before[i], c.referenced[i]->GetReferenceCount()) << "given back at destruction " << i;
    }
  }

  for (TLUT::TLReferenceCountObject* o :
       std::vector<TLUT::TLReferenceCountObject*>{ps, vs, surface, cube, texture, vb, ib, declaration}) {
    EXPECT_EQ(1, o->GetReferenceCount());
    o->ReleaseReference();
  }
}

TEST_F(HGCreateFixture, ACreateOnAFullHandleTableStopsBeforeTouchingTheObjectOrTheStream) {
  TLGR::TLVertexShader* vs = F()->CreateVertexShader(device_);
  std::vector<tl_uint32> taken;
  while (M()->GetHandedOutCount() < M()->GetCapacity()) taken.push_back(M()->AllocHandle());
  tl_uint8* const cursor = W()->cursor;
  tl_uint32* const header = W()->header;
  EXPECT_EQ(
      "The maximum number of Entity was exceeded. Please increase the number of management by "
      "HGSystemConfig::SetEntityManageNum() or decrease a simultaneous number of use.",
      gwtest::PanicText([&] { HGCreateVertexShaderEntity(*hg_, vs); }));
  EXPECT_EQ(1, vs->GetReferenceCount());
  EXPECT_EQ(cursor, W()->cursor);
  EXPECT_EQ(header, W()->header);
  // One handle back: the next create goes through.
  M()->FreeHandle(taken.back());
  taken.pop_back();
  const tl_uint32 handle = HGCreateVertexShaderEntity(*hg_, vs);
  handles_.push_back(handle);
  system_->Submit(0);
  EXPECT_EQ(vs, static_cast<HGVertexShaderEntity*>(M()->FindLiveEntity(handle))->GetShader());
  for (tl_uint32 h : taken) M()->FreeHandle(h);
  vs->ReleaseReference();
}

class MarkedContext : public HGDrawContext {
 public:
  using HGDrawContext::HGDrawContext;
};

// A draw-context factory that makes marked contexts, or none.
class TestContextFactory : public HGDrawContextFactoryEntity {
 public:
  TestContextFactory(HGSystem* owner, tl_uint32 handle, bool give, int* calls)
      : HGDrawContextFactoryEntity(owner, handle), give_(give), calls_(calls) {}
  HGDrawContext* CreateDrawContext(TLGR::TLDrawDevice* device) override {
    ++*calls_;
    return give_ ? new MarkedContext(device, GetOwner()) : nullptr;
  }

 private:
  bool give_;
  int* calls_;
};

class TestContextFactorySeed : public HGEntitySeed {
 public:
  TestContextFactorySeed(bool give, int* calls) : give_(give), calls_(calls) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<TestContextFactory>(system, handle, give_, calls_);
  }

 private:
  bool give_;
  int* calls_;
};

TEST_F(HGCreateFixture, DrawContextsComeFromTheFactoryOfTheHandleElsePlainFromTheHeap) {
  int calls = 0;
  const tl_uint32 giving = M()->AllocHandle();
  W()->CreateSeed<TestContextFactorySeed>(giving, true, &calls);
  const tl_uint32 refusing = M()->AllocHandle();
  W()->CreateSeed<TestContextFactorySeed>(refusing, false, &calls);
  const tl_uint32 base = M()->AllocHandle();
  W()->CreateSeed<HGDrawContextFactoryEntitySeed>(base);
  const tl_uint32 plan = HGCreateDrawPlanEntity(*hg_);
  handles_ = {giving, refusing, base, plan};
  system_->Submit(0);

  struct Case {
    const char* what;
    tl_uint32 handle;
    bool marked;  // the test factory's own context
    int calls;    // factory calls so far
  };
  const Case cases[] = {
      {"handle 0", 0, false, 0},
      {"a factory that gives one", giving, true, 1},
      {"a factory that gives none", refusing, false, 2},
      {"the engine's factory", base, false, 2},
      {"an entity that is no factory", plan, false, 2},
      {"a handle without an entity", 0x80000000u | 20, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HGDrawContext* context = system_->CreateDrawContext(c.handle);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(c.marked, dynamic_cast<MarkedContext*>(context) != nullptr);
    EXPECT_EQ(c.calls, calls);
    EXPECT_EQ(device_, context->GetDrawDevice());
    EXPECT_EQ(system_, context->GetSystem());
    if (c.marked) {
      delete context;
    } else {
      EXPECT_EQ(0u, reinterpret_cast<tl_size>(context) % 128);
      TLDeleteToHeap(context, config_.heap);
    }
  }
}

TEST(HGSystemDrawContext, NoDrawDeviceNoContext) {
  HGSystemConfig config;
  config.heap = TLGetRuntimeHeap();
  config.entityCapacity = 4;
  config.commandBufferSize = 0x1000;
  HGSystem system;
  ASSERT_TRUE(system.CreateCore(config));
  EXPECT_EQ(nullptr, system.CreateDrawContext(0));
  system.DestroyCore();
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
}

}  // namespace hg_entity_create_test
