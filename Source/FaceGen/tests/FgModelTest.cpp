#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/FaceGen/tests/FaceGenTestSupport.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ZarnShaderSet.h"

namespace {

using namespace NS_ZARN;
using facegentest::ManagerScope;
using facegentest::PassCounter;

std::map<std::uint32_t, std::string> EntriesWithAge(float offset) {
  auto entries = facegentest::SampleEntries();
  GWTools::FgControlSetDesc ctl = GWTools::SampleControlSet();
  ctl.linear[0].offset = offset;
  entries[0] = GWTools::WriteFgControlSet(ctl);
  return entries;
}

// Without an owner the coordinates are 0.0, so the read age is the control's offset.
TEST(FgModel, StartingAge) {
  const struct {
    float read;
    float start;
  } cases[] = {{64.5f, 15.0f}, {64.0f, 65.0f}, {30.0f, 31.0f}};
  for (const auto& c : cases) {
    ManagerScope scope;
    scope.Load(EntriesWithAge(c.read));
    FgModel model(nullptr, false);
    ASSERT_NE(model.faceInstance, nullptr);
    EXPECT_FLOAT_EQ(model.faceInstance->GetAge(), c.start) << c.read;
  }
}

TEST(FgModel, UpdateRequestsAndTheGeometryCommand) {
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  PassCounter passes(scope.man);
  PlayerGameData player;
  FgModel model(&player, false);
  ASSERT_NE(model.headModel, nullptr);
  ASSERT_NE(model.textureJob, nullptr);
  EXPECT_FALSE(model.IsGeometryReady());
  tl_float32 vector[4] = {1, 1, 1, 1};
  model.GetInstanceVector(vector);
  EXPECT_EQ(vector[0], 0.0f);

  // The first update requests all three jobs.
  scope.man->LockPassForTesting(false);
  scope.man->LockPassForTesting(true);
  model.Update();
  EXPECT_EQ(model.textureJob->requested.load(), 1);
  EXPECT_EQ(model.geometryJob[0]->requested.load(), 1);
  EXPECT_EQ(model.geometryJob[1]->requested.load(), 1);
  EXPECT_EQ(model.faceInstance->geometryDirty, 0);
  EXPECT_EQ(model.faceInstance->textureDirty, 0);
  scope.man->UnlockPassForTesting(false);
  scope.man->UnlockPassForTesting(true);
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageGeometry, 2));
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageTexture, 1));
  ASSERT_EQ(model.geometryJob[1]->GetState(), 2);
  EXPECT_EQ(model.textureJob->GetState(), 2);

  // Only job 1's state is tested; both jobs are applied.
  model.geometryJob[0]->SetState(1);
  FgModelUpdateEntity entity(nullptr, 0x80000001u, &model);
  EXPECT_TRUE(entity.ExecuteGameCommand(kCmdFgModelApplyGeometry, nullptr));
  EXPECT_TRUE(model.IsGeometryReady());
  EXPECT_EQ(model.geometryJob[0]->GetState(), 0);
  EXPECT_EQ(model.geometryJob[1]->GetState(), 0);
  // A repeated command finds nothing to do and is still handled.
  EXPECT_TRUE(entity.ExecuteGameCommand(kCmdFgModelApplyGeometry, nullptr));
  EXPECT_TRUE(entity.ExecuteGameCommand(kCmdFgModelApplyTexture, nullptr));
  EXPECT_EQ(model.textureJob->GetState(), 3);  // no texture without a graphics system
  EXPECT_FALSE(entity.ExecuteGameCommand(0x806B, nullptr));

  // Changing the alternate set asks for the texture only.
  model.textureJob->SetState(0);
  scope.man->LockPassForTesting(false);
  scope.man->LockPassForTesting(true);
  model.alternateSet = 1;
  model.Update();
  EXPECT_EQ(model.faceInstance->alternateSet, 1);
  EXPECT_EQ(model.textureJob->requested.load(), 1);
  EXPECT_EQ(model.geometryJob[0]->requested.load(), 0);
  EXPECT_EQ(model.geometryJob[1]->requested.load(), 0);
  scope.man->UnlockPassForTesting(false);
  scope.man->UnlockPassForTesting(true);
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageTexture, 2));
}

TEST(FgModel, CommandWritersMarkARepeatedTarget) {
  alignas(16) static tl_uint8 buffer[256];
  TLHG::HGCommandWriter w;
  w.Reset(buffer, sizeof buffer);
  // After a packet the header points below it: the header word, then the target word of
  // a packet for a new target.
  FgModelApplyGeometry(&w, 0x80000007u);
  const tl_uint32 first = w.header[2];
  EXPECT_EQ(w.header[1], 0x80000007u);
  FgModelApplyGeometry(&w, 0x80000007u);
  const tl_uint32 second = w.header[1];
  FgModelApplyTexture(&w, 0x80000009u);
  EXPECT_EQ(first & 0x1FFFF, 0x806Cu);
  EXPECT_EQ(second & 0x1FFFF, 0x1806Cu);
  EXPECT_EQ(second >> 17, 0u);  // no payload
}

TEST(FgModel, TheInformationEntityAcceptsItsCommandOnly) {
  FgFlverModelInfo::Create();
  {
    FgFlverInfoGenEntity entity(nullptr, 0x80000002u, nullptr);
    EXPECT_TRUE(entity.ExecuteGameCommand(kCmdFgFlverInfoGen, nullptr));
    EXPECT_FALSE(entity.ExecuteGameCommand(kCmdFgModelApplyGeometry, nullptr));
  }
  EXPECT_EQ(FgFlverModelInfo::Get(), nullptr);  // the entity owned it
}

TEST(FgModel, EntitiesAreMadeThroughTheirSeeds) {
  facegentest::DrawScope draw;
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  FgModel* model = new FgModel(nullptr, false);
  EXPECT_NE(model->updateEntity, 0u);
  EXPECT_NE(model->GetFaceTextureEntity(), 0u);
  draw.Replay();
  TLHG::HGEntity* entity = draw.system->GetEntityManager()->FindLiveEntity(model->updateEntity);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(static_cast<FgModelUpdateEntity*>(entity)->GetModel(), model);
  EXPECT_NE(TLRF::TLRuntimeClass::FindByName("FgModelUpdateEntitySeed"), nullptr);
  EXPECT_NE(TLRF::TLRuntimeClass::FindByName("FgFlverInfoGenEntity"), nullptr);
  const tl_uint32 handle = model->updateEntity;
  delete model;
  draw.Replay();
  EXPECT_EQ(draw.system->GetEntityManager()->FindLiveEntity(handle), nullptr);
}

// ---- the head model

class CountingHead : public FgFlverModel {
 public:
  CountingHead() : FgFlverModel(nullptr, 0) {}
  std::vector<std::pair<tl_uint32, std::u16string>> replaced;

 protected:
  void ReplaceTexture(tl_uint32 entry, const tl_wchar* name) override { replaced.push_back({entry, name}); }
};

template <class T>
T* Table(tl_uint32 n) {
  auto* p = static_cast<T*>(TLAllocate(sizeof(T) * n, alignof(T), TLGetDefaultHeap()));
  std::memset(p, 0, sizeof(T) * n);
  return p;
}

// Two primitives: a face with textures of types 0 to 6 and an eye with types 0 and 1.
void Fill(CountingHead& head) {
  head.primitives.count = 2;
  head.primitives.records = Table<MdlPrimRecord>(2);
  head.primitives.records[0].material = 0;
  head.primitives.records[1].material = 1;
  head.materials.count = 2;
  head.materials.entries = Table<MdlMatEntry>(2);
  head.materials.entries[0] = {nullptr, 0, 7, 0};
  head.materials.entries[1] = {nullptr, 7, 2, 0};
  head.textures.count = 9;
  head.textures.entries = Table<MdlTexEntry>(9);
  for (tl_int16 t = 0; t < 7; ++t) head.textures.entries[t].type = t;
  head.textures.entries[7].type = 0;
  head.textures.entries[8].type = 1;
  FgFlverModelInfo::Create();
  FgFlverModelInfo::Resize(2);
  FgFlverModelInfo::SetPrimitive(0, 0, 0);
  FgFlverModelInfo::SetPrimitive(1, 0, 1);
}

TEST(FgFlverModel, SelectFaceTextures) {
  CountingHead head;
  Fill(head);
  head.SelectFaceTextures(0, 1);  // the construction values
  EXPECT_TRUE(head.replaced.empty());
  head.SelectFaceTextures(1, 0);
  const std::vector<std::pair<tl_uint32, std::u16string>> expected = {
      {1, u"FG_face_m_s"},         {2, u"FG_m_face_m_n"}, {3, u"FG_m_face_org_m_d"}, {4, u"FG_m_face_org_m_s"},
      {5, u"FG_m_face_org_m_n"},   {7, u"FG_eye_M"},      {8, u"FG_eye_M_s"},
  };
  EXPECT_EQ(head.replaced, expected);
  head.replaced.clear();
  head.SelectFaceTextures(1, 0);
  EXPECT_TRUE(head.replaced.empty());
  head.SelectFaceTextures(0, 0);
  ASSERT_EQ(head.replaced.size(), 7u);
  EXPECT_EQ(head.replaced[2].second, u"FG_f_face_org_d");
  EXPECT_EQ(head.replaced[5].second, u"FG_eye");
  FgFlverModelInfo::Destroy();
}

TEST(FgFlverModel, GeneratedVerticesGoToTheLayoutOffsets) {
  StreamLayout layout = {};
  layout.positionOffset = 4;
  layout.normalOffset = 16;
  layout.colourOffset = 20;
  const tl_uint32 stride = 24;
  std::vector<tl_uint8> bytes(stride * 3, 0xAB);
  bytes[stride * 1 + 20] = 0xFF;  // vertex 1 keeps its normal
  bytes[stride * 0 + 20] = 0x00;
  bytes[stride * 2 + 20] = 0x00;
  const tl_float32 positions[6] = {1, 2, 3, 4, 5, 6};
  const tl_uint8 packed[8] = {127, 254, 127, 127, 1, 2, 3, 4};
  const tl_int32 mapping[3] = {1, 0, -1};
  FgGeneratedOutput out{positions, packed, 2};
  FgFlverModel::WriteVertexData(bytes.data(), stride, 3, layout, mapping, 3, out);
  tl_float32 p[3];
  std::memcpy(p, bytes.data() + 4, 12);
  EXPECT_EQ(p[0], 4.0f);
  EXPECT_EQ(p[2], 6.0f);
  // Packed value 1 (its bytes from the top: 1, 2, 3, 4) as the normal's x, y, z, w.
  EXPECT_EQ(bytes[16], 4);
  EXPECT_EQ(bytes[19], 1);
  std::memcpy(p, bytes.data() + stride + 4, 12);
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(bytes[stride + 16], 0xAB);  // colour byte 0xFF: normal kept
  EXPECT_EQ(bytes[stride * 2 + 4], 0xAB);  // mapping -1: skipped
  EXPECT_EQ(bytes[0], 0xAB);
}

// The generated face texture: chosen on the main thread, put in on the graphics thread
// when the update entity is made, kept through texture selection, and given back on the
// graphics thread after the model is gone.
TEST(FgFlverModel, TheGeneratedFaceTextureTakesTheFaceEntries) {
  facegentest::DrawScope draw;
  ASSERT_TRUE(TexMan::Create(nullptr));
  TexMan* tex = TexMan::GetInstance();
  {
    ManagerScope scope;
    scope.Load(facegentest::SampleEntries());
    FgModel* model = new FgModel(nullptr, false);
    FgFlverModel* head = model->headModel;
    ASSERT_NE(head, nullptr);
    ASSERT_NE(model->GetFaceTextureEntity(), 0u);

    // Four entries: only a type-0 capsule whose name holds "face" (letter case counts).
    head->textures.Clear();
    head->textures.entries = Table<MdlTexEntry>(4);
    head->textures.count = 4;
    const struct {
      tl_int16 type;
      const char16_t* name;
      bool generated;
    } entries[] = {{0, u"FG_m_face_org_d", true}, {1, u"FG_face_s", false}, {0, u"FG_eye", false}, {0, u"Face_d", false}};
    for (tl_uint32 k = 0; k < 4; ++k) head->textures.entries[k] = {entries[k].type, 1, tex->HoldTexture(entries[k].name), nullptr};
    head->UseGeneratedFaceTexture();
    for (tl_uint32 k = 0; k < 4; ++k) {
      const MdlTexEntry& e = head->textures.entries[k];
      EXPECT_EQ(head->IsGeneratedFaceEntry(k), entries[k].generated) << k;
      EXPECT_EQ(e.capsule == nullptr, entries[k].generated) << k;
      EXPECT_EQ((e.flags & 1) == 0, entries[k].generated) << k;
    }
    EXPECT_EQ(tex->FindTexture(u"FG_m_face_org_d"), nullptr);  // let go on this thread
    EXPECT_EQ(head->textures.entries[0].entity, nullptr);                 // nothing before the graphics side

    draw.Replay();  // the texture entity, then the update entity
    TLHG::HGEntity* face = draw.system->GetEntityManager()->FindLiveEntity(model->GetFaceTextureEntity());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(head->textures.entries[0].entity, face);
    EXPECT_EQ(face->GetReferenceCount(), 2);  // the table's and the bound entry's

    // Eye selection changes type-0 textures, but not the generated one.
    tl_uint32 eye = head->primitives.count;
    for (tl_uint32 i = 0; i < head->primitives.count; ++i) {
      if (FgFlverModelInfo::GetMode(i) == 1) eye = i;
    }
    ASSERT_LT(eye, head->primitives.count);
    const tl_int32 material = head->primitives.records[eye].material;
    ASSERT_GE(material, 0);
    head->materials.entries[material].firstTexture = 0;
    head->materials.entries[material].flags = (head->materials.entries[material].flags & ~0x3Fu) | 4u;
    tex->HoldTexture(u"FG_eye_M");  // known to the texture manager
    head->SelectFaceTextures(1, 0);
    EXPECT_EQ(head->textures.entries[0].entity, face);
    EXPECT_EQ(head->textures.entries[2].capsule, tex->FindTexture(u"FG_eye_M"));

    const tl_uint32 handle = model->GetFaceTextureEntity();
    delete model;
    draw.Replay();
    EXPECT_EQ(draw.system->GetEntityManager()->FindLiveEntity(handle), nullptr);
    tex->UnholdTexture(tex->FindTexture(u"FG_eye_M"));
  }
  TexMan::Destroy();
}

TEST(FgFlverModel, WithoutAnOwnerTheFileTexturesStay) {
  ASSERT_TRUE(TexMan::Create(nullptr));
  TexMan* tex = TexMan::GetInstance();
  {
    FgFlverModel head(nullptr, 0);
    head.textures.entries = Table<MdlTexEntry>(1);
    head.textures.count = 1;
    head.textures.entries[0] = {0, 1, tex->HoldTexture(u"FG_face_d"), nullptr};
    head.UseGeneratedFaceTexture();
    EXPECT_FALSE(head.IsGeneratedFaceEntry(0));
    EXPECT_EQ(head.textures.entries[0].capsule, tex->FindTexture(u"FG_face_d"));
  }
  TexMan::Destroy();
}

// Vertex formats: the declaration of pass 8 of the set the material draws with, as the
// shader manager's slot that holds it.
TEST(FgFlverModel, DetectVertexFormats) {
  facegentest::DrawScope draw;
  ShaderMan* man = ShaderMan::Create(draw.system);
  ASSERT_NE(man, nullptr);
  const VertexElementDesc position = {0, 0, 2, 0, 0};
  for (tl_uint32 slot : {5u, 9u, 11u}) man->CreateVertexDeclaration(slot, &position, 1);
  const ShaderPassDesc normal[] = {{8, 5, 11, 0, 0, 1.0f}};
  const ShaderPassDesc hemEnv[] = {{8, 9, 0, 0, 0, 1.0f}};
  const ShaderPassDesc noPass8[] = {{0, 9, 0, 0, 0, 1.0f}};
  man->CreateShaderSet(100, 0, normal, 1);
  man->CreateShaderSet(101, 0, hemEnv, 1);
  man->CreateShaderSet(102, 0, noPass8, 1);
  draw.Replay();
  auto* normalSet = dynamic_cast<ZarnShaderSet_WithMultiStreamEdgeEntity*>(
      draw.system->GetEntityManager()->FindLiveEntity(man->GetShaderSet(100)));
  ASSERT_NE(normalSet, nullptr);
  normalSet->SetMultiStreamEdge(1);  // would answer the edge declaration (slot 11)

  MtdParam plain, hem, bare;
  plain.ShaderSetTable[0][0][0][0] = man->GetShaderSet(100);
  plain.ShaderSetTable[3][0][0][0] = man->GetShaderSet(101);
  hem.LightingType = 3;
  hem.ShaderSetTable[0][0][0][0] = man->GetShaderSet(100);
  hem.ShaderSetTable[3][0][0][0] = man->GetShaderSet(101);
  bare.ShaderSetTable[0][0][0][0] = man->GetShaderSet(102);
  {
    FgFlverModel head(nullptr, 0);
    head.primitives.count = 5;
    head.primitives.records = Table<MdlPrimRecord>(5);
    const tl_int32 materialOf[5] = {0, 1, 0, 3, 2};
    for (tl_uint32 i = 0; i < 5; ++i) head.primitives.records[i].material = materialOf[i];
    head.materials.count = 4;
    head.materials.entries = Table<MdlMatEntry>(4);
    head.materials.entries[0].param = &plain;
    head.materials.entries[1].param = &hem;
    head.materials.entries[2].param = &bare;
    head.materials.entries[3].param = nullptr;
    FgFlverModelInfo::Create();
    FgFlverModelInfo::Resize(6);
    const tl_int32 modes[6] = {0, 1, 2, 0, 0, 0};
    for (tl_uint32 i = 0; i < 6; ++i) {
      FgFlverModelInfo::SetPrimitive(i, 0, modes[i]);
      FgFlverModelInfo::SetFormatIndex(i, 7);
    }
    head.DetectVertexFormats(draw.system);
    const tl_int32 expected[6] = {5, 9, 7, 0, 0, 7};  // mode 2 and primitives past the model keep theirs
    for (tl_uint32 i = 0; i < 6; ++i) EXPECT_EQ(FgFlverModelInfo::GetFormatIndex(i), expected[i]) << i;
    EXPECT_EQ(normalSet->GetEdgeFlag(), 0u);

    // The material manager's shader-mode override chooses the table's mode.
    MtdMan::ForceShaderChangeMode.store(3);
    head.DetectVertexFormats(draw.system);
    MtdMan::ForceShaderChangeMode.store(-1);
    EXPECT_EQ(FgFlverModelInfo::GetFormatIndex(0), 9);
    head.materials.entries[0].param = head.materials.entries[1].param = head.materials.entries[2].param = nullptr;
    FgFlverModelInfo::Destroy();
  }
  ShaderMan::Delete();
}

}  // namespace

namespace {

// A model given up while the worker's passes wait to run over its jobs: the jobs and the
// face instance they read stay until the passes are over and the manager's step deletes
// them (the passes would read a freed face otherwise).
TEST(FgModel, GivenUpBeforeItsPassesKeepsTheFaceForThem) {
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  PassCounter passes(scope.man);
  PlayerGameData player;
  auto* model = new FgModel(&player, false);
  // The jobs join the passes' lists, then another thread holds the pass locks as a
  // running pass would.
  scope.man->GeometryPass();
  scope.man->TexturePass();
  std::atomic<int> phase{0};
  std::thread pass([&] {
    scope.man->LockPassForTesting(false);
    scope.man->LockPassForTesting(true);
    phase.store(1);
    while (phase.load() != 2) std::this_thread::yield();
    scope.man->UnlockPassForTesting(false);
    scope.man->UnlockPassForTesting(true);
  });
  while (phase.load() != 1) std::this_thread::yield();
  model->Update();  // requests all three jobs; the worker waits for the locks
  delete model;
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 2);
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 1);
  EXPECT_EQ(scope.man->CountDoomedFaceInstances(), 1);
  scope.man->Step();  // the passes still hold the locks: nothing goes yet
  EXPECT_EQ(scope.man->CountDoomedFaceInstances(), 1);
  phase.store(2);
  pass.join();
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageGeometry, 2));
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageTexture, 1));
  scope.man->Step();
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedFaceInstances(), 0);
}

}  // namespace

#include <cmath>

#include "Source/Model/FlverImage.h"

namespace {

// The sample data set's head model, mapping and triangle models agree: each mesh of the
// head has as many vertices as its mapping and its triangle model, sits on the "Head"
// bone (static meshes are drawn in their bone's space), and the generated vertices it
// takes are where its own are (the face's shape moves them by millimetres): on the front of the sample body's head, not at its feet.
TEST(FgFlverModel, TheSampleHeadTakesItsGeneratedVerticesOnTheHead) {
  ManagerScope scope;
  const auto entries = facegentest::SampleEntries();
  scope.Load(entries);
  PlayerGameData player;
  ZarnFgFgIns face(scope.man->ctl, &player);
  const std::string& bytes = entries.at(7);
  const FlverImage head(bytes.data(), bytes.size());
  ASSERT_TRUE(head.Check());
  ASSERT_EQ(head.GetMeshCount(), 2u);
  ASSERT_NE(FgFlverModelInfo::Get(), nullptr);
  for (tl_uint32 m = 0; m < 2; ++m) {
    ZarnFgGeoIns job(&face, static_cast<tl_int32>(m));
    ASSERT_TRUE(job.CanBuild()) << m;
    job.BuildBase();
    job.ApplyMorphs();
    job.BuildNormals();
    EXPECT_EQ(FgFlverModelInfo::GetMode(m), static_cast<tl_int32>(m));
    const FlverMeshRecord mesh = head.GetMesh(m);
    EXPECT_EQ(mesh.dynamic, 0) << m;
    ASSERT_EQ(mesh.boneCount, 1u) << m;
    const tl_uint32 name = head.GetBoneName(head.GetMeshBone(mesh, 0));
    std::u16string bone;
    for (tl_uint32 k = 0; k < 8 && head.GetStringUnit(name, k); ++k) bone += head.GetStringUnit(name, k);
    EXPECT_EQ(bone, u"Head") << m;
    const FlverVertexBufferRecord buffer = head.GetVertexBuffer(head.GetMeshVertexBuffer(mesh, 0));
    ASSERT_EQ(buffer.count, FgFlverModelInfo::GetMappingLength(m)) << m;
    ASSERT_GE(buffer.stride, 12u);
    ASSERT_LE(static_cast<tl_uint64>(buffer.data) + static_cast<tl_uint64>(buffer.stride) * buffer.count,
              bytes.size() - head.GetDataOffset());
    const tl_uint8* vertices = head.GetData(buffer.data);
    for (tl_uint32 k = 0; k < buffer.count; ++k) {
      const tl_int32 g = FgFlverModelInfo::GetMapping(m, k);
      ASSERT_GE(g, 0) << m << " " << k;
      ASSERT_LT(g, job.vertexCount) << m << " " << k;
      tl_float32 own[3];
      std::memcpy(own, vertices + static_cast<tl_size>(k) * buffer.stride, 12);
      const tl_float32* generated = job.positions + 3 * g;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(generated[c], own[c], 0.003f) << m << " " << k << " " << c;
      // In the head bone's space: the head box spans x -0.11..0.11, y 0..0.26, z
      // -0.12..0.12 (its face at -z); the face lies just before its front.
      EXPECT_LE(std::fabs(generated[0]), 0.11f) << m << " " << k;
      EXPECT_GE(generated[1], 0.0f) << m << " " << k;
      EXPECT_LE(generated[1], 0.26f) << m << " " << k;
      EXPECT_LT(generated[2], -0.118f) << m << " " << k;
      EXPECT_GT(generated[2], -0.2f) << m << " " << k;
    }
  }
  FgFlverModelInfo::Destroy();
}

}  // namespace

#include <deque>

namespace {

// Face models made and released every frame, as previews and remote players come and go,
// while the worker runs the passes their requests post: the worker's moves of new jobs to
// the active lists and the main thread's removals from them never meet (a removal that
// loses a race with a move leaves a freed job on the list for the next pass). The run
// checks itself under the sanitizers; what it asserts is that the worker still builds for
// a model that lives through the churn and that nothing is left set aside at the end.
TEST(FgModel, ModelsMadeAndReleasedEveryFrame) {
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  PassCounter passes(scope.man);
  PlayerGameData player;
  FgModel steady(&player, false);
  std::deque<FgModel*> live;
  constexpr int kFrames = 1200;
  constexpr int kMadePerFrame = 3;
  // A new model's first update asks for both geometry jobs and the texture job.
  int geometryPosted = 0, texturePosted = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // The worker stays busy but at most a few frames behind, as in play.
    for (int i = 0; i < 20000 && passes.Count(FaceGenManImp::kMessageGeometry) + 48 < geometryPosted; ++i) {
      TLSleepMicroseconds(100);
    }
    for (int i = 0; i < kMadePerFrame; ++i) live.push_back(new FgModel(&player, false));
    geometryPosted += 2 * kMadePerFrame;
    texturePosted += kMadePerFrame;
    if (frame % 60 == 0) {
      steady.faceInstance->geometryDirty = 1;
      geometryPosted += 2;
      if (frame == 0) ++texturePosted;
    }
    for (FgModel* model : live) model->Update();
    // Each model lives for a few frames; the oldest go while their passes run.
    while (live.size() > 24) {
      delete live.front();
      live.pop_front();
    }
    steady.Update();
    scope.man->Step();
  }
  for (FgModel* model : live) delete model;
  live.clear();
  // Every request is answered by a pass; once the last has run, a step frees all that was
  // set aside for deletion.
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageGeometry, geometryPosted))
      << passes.Count(FaceGenManImp::kMessageGeometry) << " of " << geometryPosted;
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageTexture, texturePosted))
      << passes.Count(FaceGenManImp::kMessageTexture) << " of " << texturePosted;
  scope.man->Step();
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedFaceInstances(), 0);
  EXPECT_EQ(scope.man->CountActiveGeometryJobs(), 2);  // the steady model's
  EXPECT_GE(steady.geometryJob[0]->builds.load(), 1);
  EXPECT_GE(steady.geometryJob[1]->builds.load(), 1);
}

}  // namespace
