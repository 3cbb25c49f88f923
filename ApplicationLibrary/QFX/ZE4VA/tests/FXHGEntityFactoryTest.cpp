/*
 * Drives the effect entity factory, sphere mesh, force managers, collector factory and deferred
 * release on a headless HG system, with everything on the test's own thread. A factory or send
 * call records packets in the system's writer and returns a handle at once; the entity behind that
 * handle exists after the next Submit has executed the packets. The tests therefore read recorded
 * packets before a Submit and look up live entities after it. Entities that a test leaves alive go
 * into handles_, which the fixture releases at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FxSphereMesh.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDeferredRelease.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManagerProxy.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Window/Win32Window.h"

namespace ze4va_factory_test {

using namespace TLHG;

// An HG system whose dispatcher has no thread: a Submit executes the recorded frame on
// the test's thread.
class FXHGFactoryFixture : public ::testing::Test {
 protected:
  // Builds by hand the pieces that a threaded start would otherwise run apart: core, dispatcher,
  // device, then the handle that wraps the system. The order matters, since each step takes the
  // result of the one before. A failed ASSERT returns early and leaves hg_ null, which TearDown
  // uses as its sign that there is no complete system to shut down.
  void SetUp() override {
    WindowLocalSetHeadless(true);
    config_.heap = TLGetRuntimeHeap();
    config_.entityCapacity = 24;
    config_.commandBufferSize = 0x8000;
    config_.drawDeviceParam.width = 64;
    config_.drawDeviceParam.height = 32;
    system_ = ::new (TLAllocate(sizeof(HGSystem), 128, config_.heap)) HGSystem;
    ASSERT_TRUE(system_->CreateCore(config_));
    dispatcher_ = ::new (TLAllocate(sizeof(HGCommandDispatcher), 16, config_.heap))
        HGCommandDispatcher(system_, system_->GetReader(), nullptr);
    system_->SetDispatcher(dispatcher_);
    TLGR::TLSDObjectFactory* factory = nullptr;
    // With no thread to wait for, the factory and device_ are filled in when this returns, so they
    // can be checked and handed to the system straight away.
    dispatcher_->RequestThreadStart(&config_, &factory, &device_);
    ASSERT_NE(nullptr, device_);
    system_->SetDevice(factory, device_);
    hg_ = ::new (TLAllocate(sizeof(HGSystemHandle), 128, config_.heap)) HGSystemHandle(system_);
  }
  void TearDown() override {
    if (hg_) {
      for (tl_uint32 handle : handles_) {
        // A test may already have released a listed entity, so only handles that still resolve get
        // a release packet.
        if (system_->GetEntityManager()->FindLiveEntity(handle)) HGCommandWriter::ReleaseEntity(system_->GetWriter(), handle);
      }
      // Runs the releases just recorded while the system still exists; the handle is deleted after
      // that.
      system_->Submit(0);
      HGSystemHandle::Delete(hg_);
    }
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }

  // The create packets the writer holds: target and seed, in order. The stream is still
  // open (no end packet yet), so the reading stops at the writer's next header word: the
  // words below it are whatever the buffer's block held before.
  std::vector<std::pair<tl_uint32, HGEntitySeed*>> Seeds() {
    // The result points into the writer's stream and copies nothing, so call this before the
    // Submit and don't keep the seeds beyond it.
    std::vector<std::pair<tl_uint32, HGEntitySeed*>> found;
    HGCommandReader reader;
    HGCommandWriter* writer = system_->GetWriter();
    reader.Reset(writer->GetBase(), writer->GetSize());
    // Header words are walked downwards, towards the writer's position. The position test has to
    // come first: it stops NextPacket from taking a stale word for a packet.
    while (reader.header > writer->header && reader.NextPacket()) {
      if (reader.code != kHGCmdCreate) continue;
      // A create payload starts with the seed's alignment, and the seed lies at the next multiple
      // of it. With alignment 16, a cursor at an address ending in 0x04 moves up to 0x10. The word
      // must be read before the cursor is rounded up.
      const tl_uint32 alignment = reader.ReadU32();
      found.push_back({reader.target, reinterpret_cast<HGEntitySeed*>(HGAlignUp(reader.cursor, alignment))});
    }
    return found;
  }
  // The releases the writer holds (read as Seeds reads).
  std::vector<tl_uint32> Releases() {
    std::vector<tl_uint32> found;
    HGCommandReader reader;
    HGCommandWriter* writer = system_->GetWriter();
    reader.Reset(writer->GetBase(), writer->GetSize());
    while (reader.header > writer->header && reader.NextPacket()) {
      if (reader.code == kHGCmdRelease) found.push_back(reader.target);
    }
    return found;
  }
  tl_uint32 BufferBytes(tl_uint32 handle) {
    // A dead handle, an entity of another type and a missing buffer all give 0, so a caller that
    // expects a non-zero size checks all three at once.
    auto* entity = dynamic_cast<HGVertexEntity*>(system_->GetEntityManager()->FindLiveEntity(handle));
    if (!entity) return 0;
    tl_uint32 stride = 0;
    TLGR::TLVertexBuffer* buffer = entity->GetStream(0, &stride);
    // One vertex is five 4-byte floats: a position and two values between 0 and 1.
    EXPECT_EQ(20u, stride);
    return buffer ? buffer->GetSize() : 0;
  }

  HGSystemConfig config_;
  HGSystem* system_ = nullptr;
  HGCommandDispatcher* dispatcher_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
  HGSystemHandle* hg_ = nullptr;
  // Entities for TearDown to release. The tests assign the whole list, so a handle that is still
  // live must be in the last assignment.
  std::vector<tl_uint32> handles_;
};

TEST(FxSphereMeshGeometry, SphereAndHemisphereVerticesLieOnTheSphere) {
  const tl_float32 origin[3] = {0.0f, 0.0f, 0.0f};
  for (bool hemisphere : {false, true}) {
    const tl_uint32 expected = hemisphere ? 120u : 240u;
    ASSERT_EQ(expected, ZE4VA::FxSphereMesh::VertexCount(hemisphere, 2));
    // Five floats a vertex: 240 * 5 = 1200 for the sphere, 600 for the hemisphere. BuildVertices
    // gets no size, so the buffer must already have room for VertexCount vertices.
    std::vector<tl_float32> v(expected * 5);
    ASSERT_EQ(expected, ZE4VA::FxSphereMesh::BuildVertices(v.data(), hemisphere, 2, 0.5f, origin));
    for (tl_uint32 i = 0; i < expected; ++i) {
      const tl_float32* p = &v[i * 5];
      // The squares are summed in double, so the tolerance measures the stored floats and not the
      // rounding of this check.
      EXPECT_NEAR(0.5, std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]), 1e-6) << i;
      if (hemisphere) {
        // The hemisphere is the half with z >= 0; the small margin admits rim vertices that
        // rounding puts just below zero.
        EXPECT_GE(p[2], -1e-6f) << i;
      }
      EXPECT_GE(p[3], 0.0f);
      EXPECT_LE(p[3], 1.0f);
      EXPECT_GE(p[4], 0.0f);
      EXPECT_LE(p[4], 1.0f);
    }
  }
  // Around another centre every vertex keeps its distance to it.
  const tl_float32 centre[3] = {1.0f, -2.0f, 3.0f};
  std::vector<tl_float32> v(240 * 5);
  ZE4VA::FxSphereMesh::BuildVertices(v.data(), false, 2, 2.0f, centre);
  // Vertex 7 is the sample; its floats start at index 35. Coordinates reach 5 here (3 + 2), where
  // neighbouring floats lie about 5e-7 apart, so the tolerance is wider than for the sphere at the
  // origin.
  const tl_float32* p = &v[7 * 5];
  EXPECT_NEAR(2.0, std::sqrt(double(p[0] - 1) * (p[0] - 1) + double(p[1] + 2) * (p[1] + 2) + double(p[2] - 3) * (p[2] - 3)),
              1e-5);
}

TEST_F(FXHGFactoryFixture, SphereSetUpMakesTwoVertexEntitiesAndASecondSetUpReleasesThem) {
  ZE4VA::FxSphereMesh mesh;
  const tl_float32 origin[3] = {0.0f, 0.0f, 0.0f};
  mesh.SetUp(system_, 0.5f, origin);
  EXPECT_EQ(2, mesh.GetLevel());
  EXPECT_EQ(0.5f, mesh.GetRadius());
  const tl_uint32 sphere = mesh.GetSphereEntity(), hemisphere = mesh.GetHemisphereEntity();
  ASSERT_NE(0u, sphere);
  ASSERT_NE(0u, hemisphere);
  // Read before the Submit, while the writer still holds the two create packets.
  const auto seeds = Seeds();
  ASSERT_EQ(2u, seeds.size());
  EXPECT_STREQ("HGVertexEntitySeed", seeds[0].second->GetRuntimeClass()->GetName());
  system_->Submit(0);
  // 240 vertices * 20 bytes = 4800, and 120 * 20 = 2400 for the hemisphere.
  EXPECT_EQ(4800u, BufferBytes(sphere));
  EXPECT_EQ(2400u, BufferBytes(hemisphere));

  // The same radius and centre again: SetUp still releases the old pair and makes a new one, so
  // handles taken from the mesh earlier are stale after this call.
  mesh.SetUp(system_, 0.5f, origin);
  EXPECT_EQ((std::vector<tl_uint32>{sphere, hemisphere}), Releases());
  system_->Submit(0);
  EXPECT_EQ(nullptr, system_->GetEntityManager()->FindLiveEntity(sphere));
  EXPECT_EQ(4800u, BufferBytes(mesh.GetSphereEntity()));
  // The second pair alone is left for TearDown, since the first went with the Submit above.
  handles_ = {mesh.GetSphereEntity(), mesh.GetHemisphereEntity()};
}

TEST_F(FXHGFactoryFixture, UnitQuadAndAddOrderSceneSeeds) {
  EXPECT_EQ(-0.5f, ZE4VA::kFxQuadVertices[0]);
  EXPECT_EQ(0.5f, ZE4VA::kFxQuadVertices[1]);
  EXPECT_EQ(1.0f, ZE4VA::kFxQuadVertices[4]);
  // Four vertices of five 4-byte floats: 4 * 5 * 4 = 80 bytes.
  EXPECT_EQ(80u, sizeof(ZE4VA::kFxQuadVertices));
  // Two triangles over the four corners, sharing corners 0 and 2. Six 16-bit indices make the 12
  // bytes expected of the index buffer below.
  const tl_uint16 indices[6] = {0, 2, 1, 3, 2, 0};
  EXPECT_EQ(0, std::memcmp(indices, ZE4VA::kFxQuadIndices, sizeof indices));
  // Recorded before the scene entity, which is why the scene's seed is found at index 1.
  const tl_uint32 quad = ZE4VA::FxCreateUnitQuadEntity(system_);
  ASSERT_NE(0u, quad);

  ZE4VA::FXHGEntityFactory factory(system_);
  EXPECT_STREQ("FXHGEntityFactory", factory.GetRuntimeClass()->GetName());
  const tl_uint32 scene = factory.CreateAddOrderSceneEntity();
  const auto seeds = Seeds();
  ASSERT_EQ(2u, seeds.size());
  EXPECT_EQ(scene, seeds[1].first);
  ASSERT_STREQ("FXHGAddOrderSceneEntitySeed", seeds[1].second->GetRuntimeClass()->GetName());
  // The ASSERT on the class name has to stop the test before this cast, or a different seed would
  // be read through the wrong type.
  auto* seed = static_cast<ZE4VA::FXHGAddOrderSceneEntitySeed*>(seeds[1].second);
  EXPECT_EQ(0u, seed->stageMask);
  EXPECT_EQ(0xFFFFFFFFu, seed->groupMask);
  system_->Submit(0);
  handles_ = {quad, scene};
  EXPECT_EQ(80u, BufferBytes(quad));
  auto* vertex = dynamic_cast<HGVertexEntity*>(system_->GetEntityManager()->FindLiveEntity(quad));
  ASSERT_NE(nullptr, vertex);
  ASSERT_NE(nullptr, vertex->GetIndexBuffer());
  EXPECT_EQ(12u, vertex->GetIndexBuffer()->GetSize());
  HGEntity* made = system_->GetEntityManager()->FindLiveEntity(scene);
  ASSERT_NE(nullptr, made);
  EXPECT_STREQ("FXHGAddOrderSceneEntity", made->GetRuntimeClass()->GetName());
}

TEST_F(FXHGFactoryFixture, ASeedThatDoesNotFitGivesNoHandle) {
  // A stream with room for a few words only: no create packet fits, no handle stays out.
  HGCommandWriter* writer = system_->GetWriter();
  // The writer's own buffer is remembered so that it can be put back below; otherwise the later
  // Submit would work on the 32-byte stream.
  tl_uint8* base = writer->GetBase();
  const tl_uint32 size = writer->GetSize();
  alignas(16) static tl_uint8 tiny[32];
  writer->Reset(tiny, sizeof tiny);
  HGEntityManager* manager = system_->GetEntityManager();
  // Each refused creation must hand its handle back. If one kept it, the count after the three
  // calls would be higher than this one.
  const tl_uint32 before = manager->GetHandedOutCount();
  ZE4VA::FXHGEntityFactory factory(system_);
  EXPECT_EQ(0u, factory.CreateAddOrderSceneEntity());
  EXPECT_EQ(0u, factory.CreateCollectorFactoryEntity(0x7000000u));
  EXPECT_EQ(0u, factory.CreateVertexEntity(nullptr, 20, nullptr));
  EXPECT_EQ(before, manager->GetHandedOutCount());
  writer->Reset(base, size);
  // With room the same call makes its seed.
  const tl_uint32 scene = factory.CreateAddOrderSceneEntity();
  EXPECT_NE(0u, scene);
  EXPECT_EQ(before + 1, manager->GetHandedOutCount());
  system_->Submit(0);
  handles_ = {scene};
}

TEST_F(FXHGFactoryFixture, TheSceneEntityFillsDrawParameterSlots) {
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  ZE4VA::FXHGEntityFactory factory(system_);
  const tl_uint32 scene = factory.CreateAddOrderSceneEntity();
  handles_ = {scene};
  system_->Submit(0);
  auto* entity = dynamic_cast<ZE4VA::FXHGAddOrderSceneEntity*>(system_->GetEntityManager()->FindLiveEntity(scene));
  ASSERT_NE(nullptr, entity);
  HGCommandWriter* w = system_->GetWriter();

  // The commands carry the slot's address and write through it when they execute, so the slot must
  // stay in place until the Submit is done.
  ZE4VA::FXHGDrawParameterSlot slot;
  tl_uint8 bytes[24];
  // The bytes run from 1 to 24 with no zero among them, so a block that was merely cleared can't
  // pass the comparison.
  for (int i = 0; i < 24; ++i) bytes[i] = static_cast<tl_uint8>(i + 1);
  const tl_float32 values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  const tl_float32 matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  ZE4VA::SendFxParameterBlock(w, scene, &slot, bytes, 24);
  ZE4VA::SendFxAnimatedValues(w, scene, &slot, values);
  // A null slot must be skipped without upsetting the stream: the flags sent after it still
  // arrive, as the check for 0x55 shows.
  ZE4VA::SendFxAnimatedValues(w, scene, nullptr, values);
  ZE4VA::SetFxSceneMatrix(w, scene, matrix);
  ZE4VA::SetFxSceneFlags(w, scene, 0x55);
  system_->Submit(0);
  ASSERT_NE(nullptr, slot.block);
  EXPECT_EQ(24u, slot.size);
  EXPECT_EQ(0, std::memcmp(bytes, slot.block, 24));
  ASSERT_NE(nullptr, slot.values);
  EXPECT_EQ(3.0f, slot.values[2]);
  EXPECT_EQ(0x55u, entity->GetSceneFlags());

  // Size 0 frees the block; payloads shorter than their command change nothing.
  ZE4VA::SendFxParameterBlock(w, scene, &slot, nullptr, 0);
  // A flags packet with no payload; the 0x55 set earlier must survive it.
  w->BeginPacket(ZE4VA::kFXHGCmdSceneFlags, scene);
  w->EndPacket();
  // Announces 4096 bytes and supplies none. It runs after the size 0 command has emptied the slot,
  // so a block allocated or a size stored for it would show in the two checks below.
  w->BeginPacket(ZE4VA::kFXHGCmdParameterBlock, scene);
  w->PutAddress(&slot);
  w->PutU32(4096);
  w->EndPacket();
  system_->Submit(0);
  EXPECT_EQ(nullptr, slot.block);
  EXPECT_EQ(0u, slot.size);
  EXPECT_EQ(0x55u, entity->GetSceneFlags());
  EXPECT_NE(nullptr, slot.values);
  // The size 0 command freed the block and left the values, so they are released here, before the
  // FX system shuts down.
  ZE4VA::FXHGReleaseDrawParameterSlot(&slot);
  EXPECT_EQ(nullptr, slot.values);
  QFX::FXSystemShutdown();
}

TEST_F(FXHGFactoryFixture, TheForceManagerSumsTheListedFieldsInRange) {
  ZE4VA::FXHGEntityFactory factory(system_);
  const tl_uint32 forces = factory.CreateForceManagerEntity();
  system_->Submit(0);
  auto* entity = dynamic_cast<ZE4VA::FXHGForceManager*>(system_->GetEntityManager()->FindLiveEntity(forces));
  ASSERT_NE(nullptr, entity);
  // Value-initialised, so the fields not set below have radius 0 and pull nothing.
  QFX::FXForceField fields[ZE4VA::kFXHGForceFieldCount] = {};
  fields[0] = {{1.0f, 0.0f, 0.0f, 0.0f}, 2.0f, 4.0f, {0, 0}};
  // Radius 0: nothing, even at its own centre.
  fields[1] = {{0.5f, 0.0f, 0.0f, 0.0f}, 0.0f, 9.0f, {0, 0}};
  // At the point itself: nothing (closer than 0.01).
  fields[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, 5.0f, 9.0f, {0, 0}};
  // Wind is stored beside the fields and is not part of the sum: if it were, the x result below
  // would be 4.5 and z would be -1.
  const tl_float32 wind[3] = {0.5f, 0.0f, -1.0f};
  ZE4VA::SetForceWind(system_->GetWriter(), forces, wind);
  ZE4VA::SetForceFields(system_->GetWriter(), forces, fields);
  ZE4VA::AttachForceManager(system_->GetWriter(), forces);
  system_->Submit(0);
  ASSERT_EQ(static_cast<QFX::FXForceManager*>(entity), QFX::FXGetGraphicsThreadForceManager());
  // 21 and -1 name no field and must be skipped, although the list's count of 5 includes them.
  // Field 0 alone contributes: it lies 1 away along +x, inside its radius of 2, and its strength
  // of 4 gives (4, 0, 0).
  const tl_int32 indices[] = {0, 21, 1, 2, -1};
  const QFX::FXForceFieldList list = {indices, 5};
  const tl_float32 point[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Starting from 9 shows that the result is written and not added to. The entity also sets the
  // fourth component to 0, unlike the proxy in the next test.
  tl_float32 out[4] = {9, 9, 9, 9};
  entity->AccumulateForce4(out, point, list);
  EXPECT_EQ(4.0f, out[0]);
  EXPECT_EQ(0.0f, out[1]);
  EXPECT_EQ(0.0f, out[2]);
  EXPECT_EQ(0.0f, out[3]);
  tl_float32 three[3] = {9, 9, 9};
  entity->AccumulateForce(three, point, list);
  EXPECT_EQ(4.0f, three[0]);
  EXPECT_EQ(nullptr, entity->GetForceField(21));
  EXPECT_EQ(2.0f, entity->GetForceField(0)->radius);
  EXPECT_EQ(-1.0f, entity->GetWind()[2]);
  // Released, it is no longer the graphics thread's force manager.
  HGCommandWriter::ReleaseEntity(system_->GetWriter(), forces);
  // The release takes effect here. The entity must also withdraw its registration, or the global
  // pointer would outlive it.
  system_->Submit(0);
  EXPECT_EQ(nullptr, QFX::FXGetGraphicsThreadForceManager());
}

TEST_F(FXHGFactoryFixture, TheForceProxyMirrorsItsSlotsAndWindToTheGraphicsEntity) {
  ZE4VA::FXHGEntityFactory factory(system_);
  {
    // The inner block ends the proxy's life before the last check, which expects its registration
    // to be gone.
    ZE4VA::FXHGForceManagerProxy proxy;
    const tl_float32 early[3] = {7.0f, 7.0f, 7.0f};
    proxy.SetWind(early);
    proxy.CreateEntity(&factory);
    const tl_uint32 forces = proxy.GetEntity();
    ASSERT_NE(0u, forces);
    EXPECT_EQ(0.0f, proxy.GetWind()[0]);  // creation zeroes the wind
    proxy.CreateEntity(&factory);         // once only
    EXPECT_EQ(forces, proxy.GetEntity());
    // Registers on two sides: the proxy becomes the main side's manager at once, while its entity
    // becomes the graphics thread's manager when the Submit runs.
    proxy.Attach(system_);
    EXPECT_EQ(static_cast<QFX::FXForceManager*>(&proxy), QFX::FXGetForceManager());

    // Slot 0 at its stored place, slot 1 following its host, slot 2 inactive.
    Mtx34 host = Mtx34Identity;
    // Mtx34 holds its translation in the fourth column, so this host stands at (4, 5, 6).
    host.m[0][3] = 4.0f;
    host.m[1][3] = 5.0f;
    host.m[2][3] = 6.0f;
    ZE4VA::FXHGForceManagerProxy::Slot& stored = proxy.GetSlot(0);
    stored.active = true;
    stored.position[0] = 1.0f;
    stored.position[1] = 2.0f;
    stored.position[2] = 3.0f;
    // The fourth component is not passed on: the 9 arrives at the entity as 0.
    stored.position[3] = 9.0f;
    ZE4VA::FXHGForceManagerProxy::Slot& follows = proxy.GetSlot(1);
    follows.active = follows.followHost = true;
    // The slot keeps the host's address, so the host must stay alive for as long as the slot
    // follows it.
    follows.host = &host;
    // Filled in but not active, so the entity must receive 0 and not 8.
    proxy.GetSlot(2).position[0] = 8.0f;
    const tl_float32 wind[3] = {0.5f, 0.0f, -1.0f};
    proxy.SetWind(wind);
    // Slots and wind have changed only the proxy so far. Upload records them for the entity, and
    // the Submit after it delivers them.
    proxy.Upload(system_);
    system_->Submit(0);
    auto* entity = dynamic_cast<ZE4VA::FXHGForceManager*>(system_->GetEntityManager()->FindLiveEntity(forces));
    ASSERT_NE(nullptr, entity);
    EXPECT_EQ(static_cast<QFX::FXForceManager*>(entity), QFX::FXGetGraphicsThreadForceManager());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 0}), std::vector<float>(entity->GetForceField(0)->position,
                                                                  entity->GetForceField(0)->position + 4));
    EXPECT_EQ((std::vector<float>{4, 5, 6, 0}), std::vector<float>(entity->GetForceField(1)->position,
                                                                  entity->GetForceField(1)->position + 4));
    EXPECT_EQ(0.0f, entity->GetForceField(2)->position[0]);
    EXPECT_EQ(-1.0f, entity->GetWind()[2]);
    EXPECT_EQ(0.5f, proxy.GetWind()[0]);
    // Radius and strength go out as 0: no field pulls; index 21 is ignored and the fourth
    // component stays as passed.
    const tl_int32 indices[] = {0, 1, 21};
    const QFX::FXForceFieldList list = {indices, 3};
    // The point lies 1 below field 0 at (1, 2, 3), inside any radius above 1, so a pull from that
    // field would show in z.
    const tl_float32 point[4] = {1.0f, 2.0f, 2.0f, 0.0f};
    tl_float32 out[4] = {9, 9, 9, 9};
    proxy.AccumulateForce4(out, point, list);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 9}), std::vector<float>(out, out + 4));
    EXPECT_EQ(nullptr, proxy.GetForceField(21));

    // Reset: the entity goes, slots, records and wind are cleared.
    proxy.Reset(system_);
    // Reset has already cleared the proxy's own state; the entity itself goes when this Submit
    // executes its release.
    system_->Submit(0);
    EXPECT_EQ(0u, proxy.GetEntity());
    EXPECT_EQ(nullptr, system_->GetEntityManager()->FindLiveEntity(forces));
    EXPECT_FALSE(proxy.GetSlot(0).active);
    EXPECT_EQ(0.0f, proxy.GetRecords()[0].position[0]);
    EXPECT_EQ(0.0f, proxy.GetWind()[2]);
    const tl_uint32 written = system_->GetWriter()->GetSize();
    proxy.Upload(system_);  // without an entity: no command
    EXPECT_EQ(written, system_->GetWriter()->GetSize());
  }
  EXPECT_EQ(nullptr, QFX::FXGetForceManager());  // gone with the proxy
}

TEST_F(FXHGFactoryFixture, CollectorFactoryKeepsOneContentVectorPerPassAcrossFrames) {
  ZE4VA::FXHGEntityFactory factory(system_);
  const tl_uint32 handle = factory.CreateCollectorFactoryEntity(1u << 24);
  const auto seeds = Seeds();
  ASSERT_EQ(1u, seeds.size());
  ASSERT_STREQ("FXHGDrawEntityCollectorFactoryEntitySeed", seeds[0].second->GetRuntimeClass()->GetName());
  EXPECT_EQ(1u << 24, static_cast<ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed*>(seeds[0].second)->collectorMask);
  system_->Submit(0);
  handles_ = {handle};
  auto* entity =
      dynamic_cast<ZE4VA::FXHGDrawEntityCollectorFactoryEntity*>(system_->GetEntityManager()->FindLiveEntity(handle));
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ(-1, entity->GetCurrentIndex());
  // Collectors come from the entity heap, and whoever asked for one must give it back to the same
  // heap.
  TLKR::TLAllocator* heap = HGGetEntityHeap(system_);
  // One frame of n passes: the content vectors the collectors got.
  auto frame = [&](int passes) {
    std::vector<ZE4VA::FXHGCollectorContent*> used;
    for (int i = 0; i < passes; ++i) {
      auto* collector = static_cast<ZE4VA::FXHGDrawEntityCollector*>(entity->CreateCollector(nullptr));
      EXPECT_NE(nullptr, collector);
      if (!collector) continue;
      EXPECT_EQ(1u << 24, collector->collectorMask);
      EXPECT_EQ(1.0f, collector->view[15]);
      EXPECT_EQ(0.0f, collector->view[1]);
      EXPECT_TRUE(collector->content->empty());
      // Room for 50 entries is reserved, so a pass can add that many before the vector has to
      // reallocate.
      EXPECT_GE(collector->content->capacity(), 50u);
      // Leaves an entry behind, so that the check for an empty vector means something when a later
      // frame gets the same vector again.
      collector->content->push_back({nullptr, 3, 1.0f});
      used.push_back(collector->content);
      // Destroyed and freed in two steps, as the memory belongs to the entity heap. The content
      // vector stays with the factory entity, so the pointer kept in used outlives the collector.
      collector->~FXHGDrawEntityCollector();
      TLDeallocateToHeap(collector, heap);
    }
    return used;
  };
  const auto first = frame(3);
  EXPECT_EQ(3u, entity->GetContentCount());
  // All three vectors were used since the start, so the trim drops none. It also ends the frame:
  // the next collector starts again at the first vector.
  EXPECT_TRUE(entity->ExecuteGameCommand(ZE4VA::kFXHGCmdTrimCollectors, nullptr));
  EXPECT_EQ(3u, entity->GetContentCount());
  // The next frame reuses the vectors in the same order; two passes leave the third
  // unused, and the following trim releases it.
  EXPECT_EQ((std::vector<ZE4VA::FXHGCollectorContent*>{first[0], first[1]}), frame(2));
  EXPECT_TRUE(entity->ExecuteGameCommand(ZE4VA::kFXHGCmdTrimCollectors, nullptr));
  EXPECT_EQ(2u, entity->GetContentCount());
  // A code the entity does not handle is answered with false and leaves the vectors alone.
  EXPECT_FALSE(entity->ExecuteGameCommand(0x8005, nullptr));
  EXPECT_EQ(2u, entity->GetContentCount());
  // Unlike a trim, a reset also releases the vectors in use and puts the index back to -1, its
  // value before the first pass.
  EXPECT_TRUE(entity->ExecuteGameCommand(ZE4VA::kFXHGCmdResetCollectors, nullptr));
  EXPECT_EQ(0u, entity->GetContentCount());
  EXPECT_EQ(-1, entity->GetCurrentIndex());
  EXPECT_EQ(1u, frame(1).size());
}

TEST_F(FXHGFactoryFixture, ASlotFreedOnTheMainSideLivesUntilTwoSubmitsLater) {
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  ZE4VA::FXHGEntityFactory factory(system_);
  const tl_uint32 scene = factory.CreateAddOrderSceneEntity();
  handles_ = {scene};
  system_->Submit(0);
  ZE4VA::FXHGDeferredRelease releases;
  ZE4VA::FXHGDrawParameterSlot* slot = ZE4VA::FXHGNewDrawParameterSlot();
  ASSERT_NE(nullptr, slot);
  const tl_uint8 bytes[24] = {9, 8, 7};
  // The command is queued, then the main side is done with the slot.
  ZE4VA::SendFxParameterBlock(system_->GetWriter(), scene, slot, bytes, 24);
  // The queued command still holds the slot's address. Freeing the slot now would let the Submit
  // below write into released memory, so the release is put off.
  releases.Defer(slot, &ZE4VA::FXHGFreeDrawParameterSlot, nullptr);
  EXPECT_EQ(1u, releases.GetPendingCount());
  // The graphics thread executes the command into the slot, which is still there.
  system_->Submit(0);
  // Called once after each Submit. The first call keeps the slot, pending count 1; the second
  // releases it, count 0. From then on the slot pointer must not be read.
  releases.OnSubmit();
  EXPECT_EQ(1u, releases.GetPendingCount());
  ASSERT_NE(nullptr, slot->block);
  EXPECT_EQ(7, static_cast<tl_uint8*>(slot->block)[2]);
  system_->Submit(0);
  releases.OnSubmit();
  EXPECT_EQ(0u, releases.GetPendingCount());
  // Listed and never submitted: released with the list.
  {
    // Goes out of scope with an entry still pending, which its destructor has to release.
    ZE4VA::FXHGDeferredRelease last;
    last.Defer(ZE4VA::FXHGNewDrawParameterSlot(), &ZE4VA::FXHGFreeDrawParameterSlot, nullptr);
    // A null object is not listed, so the count stays at 1.
    last.Defer(nullptr, &ZE4VA::FXHGFreeDrawParameterSlot, nullptr);
    EXPECT_EQ(1u, last.GetPendingCount());
  }
  QFX::FXSystemShutdown();
}

}  // namespace ze4va_factory_test
