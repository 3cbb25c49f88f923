// The shader step over the scripted file pipeline and a headless draw system: its files,
// its frames, the manager it fills and what stays alive afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Task/ShaderStep.h"
#include "Source/Task/ShaderStepTables.h"
#include "Source/Task/SystemResourceSteps.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"
#include "tools/mtdwrite/MtdWriter.h"
#include "tools/archive/ArchiveWriter.h"

namespace NS_ZARN {
namespace testing {
namespace {

// Packs the words as raw bytes with an explicit length, so zero bytes inside a token survive. The
// count is in words: 2 of them give 8 bytes.
std::string Tokens(const DWORD* words, size_t count) {
  return std::string(reinterpret_cast<const char*>(words), count * sizeof(DWORD));
}

// Builds a binder in memory with the default options. A write error is recorded as a failure, but
// the string is returned all the same and the test goes on.
std::string Binder(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error)) << error;
  return file;
}

// Finds a set of state 6 whose passes name the vertex slot, and the pass.
struct SetUse {
  // Zero means nothing found yet, which works because set ids start at 1.
  tl_uint32 set = 0;
  tl_uint32 pass = 0;
};
class FindVertexUse : public ShaderSetSink {
 public:
  explicit FindVertexUse(tl_uint32 slot) : slot_(slot) {}
  void OnShaderSet(const ShaderSetDef& def) override {
    // Once use.set is filled the loop no longer runs, so the first match stays however many sets
    // follow.
    for (tl_uint32 i = 0; i < def.count && !use.set; ++i) {
      if (def.passes[i].vertexProgram == slot_) use = {def.set, def.passes[i].pass};
    }
  }
  SetUse use;

 private:
  tl_uint32 slot_;
};

// Sets up the file manager on a scripted port, the program and shader managers, and one
// ShaderStep. The tests play the disk through the port and advance time by calling Frame, so every
// load finishes exactly when a test says so.
class ShaderStepTest : public drawtest::DrawFixture {
 protected:
  ShaderStepTest() {
    // Set in the constructor to be in place before SetUp runs.
    entityCapacity_ = 8192;
    commandBufferSize_ = 0x800000;
  }
  void SetUp() override {
    DrawFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    TLDestroyFileDeviceManager();
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10));
    ASSERT_TRUE(FileMan::CreateWithPort(&port_));
    files_ = FileMan::GetInstance();
    files_->SetTimer(&timer_);
    ASSERT_NE(nullptr, DrawEnvMan::Create(&system_));
    ASSERT_TRUE(VpoMan::Create(&system_));
    ASSERT_TRUE(FpoMan::Create(&system_));
    man_ = ShaderMan::Create(&system_);
    ASSERT_NE(nullptr, man_);
    Replay();
    // Comes from the default heap because TearDown gives it back with TLDelete.
    step_ = new (TLGetDefaultHeap()) ShaderStep();
  }
  void TearDown() override {
    // The step goes first, while the managers it works with still exist. They follow in the
    // reverse order of their creation, and the replay after them runs what their removal recorded.
    TLDelete(step_);
    step_ = nullptr;
    ShaderMan::Delete();
    FpoMan::Destroy();
    VpoMan::Destroy();
    DrawEnvMan::Delete();
    Replay();
    // TearDown also runs after a SetUp that stopped early, when there may be no file manager yet.
    if (files_) {
      for (tl_int32 q = 0; q < FileMan::kQueueCount; ++q) {
        FileManLoadQueue* queue = files_->GetQueue(q);
        for (tl_uint32 i = 0; i < queue->GetCount(); ++i) {
          // A test may end with requests it never answered. Each capsule still loading gets a
          // result here, so that the shutdown below meets no open request.
          if (queue->At(i)->GetState() == FileCap::kLoading) port_.Post(queue->At(i), -256);
        }
      }
      FileMan::Shutdown();
    }
    MtdMan::Delete();
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLDestroyFileDeviceManager();
    DrawFixture::TearDown();
  }

  // One frame: the step, the file manager, then the graphics side. False once finished.
  bool Frame() {
    // The result is held back so that the last frame, too, updates the files and replays its
    // commands before the caller learns that the step is finished.
    const bool goes_on = step_->Run(1.0f / 30);
    files_->Update();
    Replay();
    return goes_on;
  }
  // Answers the request of one binder by its index. The capsule must still be loading; the bytes
  // take effect at the next file manager update, not here.
  void Deliver(tl_int32 binder, const std::string& bytes) {
    FileCap* capsule = step_->GetBinder(binder);
    ASSERT_NE(nullptr, capsule);
    ASSERT_EQ(FileCap::kLoading, capsule->GetState()) << binder;
    port_.Deliver(capsule, bytes);
  }

  filetest::ScriptedPort port_;
  filetest::ManualTimer timer_;
  // The file and shader managers are borrowed singletons, given back through their own static
  // functions. Only the step belongs to the fixture.
  FileMan* files_ = nullptr;
  ShaderMan* man_ = nullptr;
  ShaderStep* step_ = nullptr;
};

TEST_F(ShaderStepTest, ALateBinderHoldsTheStepThenNineFramesBuildEverythingAndProgramsLiveOnlyInTheSets) {
  // The program installs the effects binding's makers; so does this test.
  static const ShaderStepEffectMakers kMakers = {&CreateFxShaderConstants, &CreateShaderContext_ZarnFxNormal};
  // The step is given a pointer, so the makers are static, and the guard below takes them away
  // again even when a failed ASSERT leaves the test early.
  SetShaderStepEffectMakers(&kMakers);
  struct Unset {
    ~Unset() { SetShaderStepEffectMakers(nullptr); }
  } unset;
  ASSERT_TRUE(Frame());
  EXPECT_EQ(1, step_->GetState());
  ASSERT_EQ(6u, port_.requests.size());
  EXPECT_EQ(u"shader:/dbgfont.shaderbnd.dcx", port_.requests[0].path);
  EXPECT_EQ(u"shader:/zarn_sfx.shaderbnd.dcx", port_.requests[5].path);

  // The first binder carries the debug font's programs; the others load empty, the last
  // one late.
  Deliver(0, Binder({{u"DbgFont.vpo", Tokens(hgdrawtest::kVertexTokens, 2), 0},
                     {u"DbgFont.fpo", Tokens(hgdrawtest::kPixelTokens, 2), 1}}));
  // Empty files count as loaded, so binder 5 alone holds the step in state 1 for the five frames
  // below.
  for (tl_int32 i = 1; i < 5; ++i) Deliver(i, "");
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_TRUE(Frame());
    EXPECT_EQ(1, step_->GetState()) << frame;
    EXPECT_TRUE(step_->IsWaitingForFiles());
  }
  VpoResCap* vertex = VpoMan::GetInstance()->FindVpo(u"DbgFont");
  ASSERT_NE(nullptr, vertex);
  // The handle is remembered instead of the capsule, since the capsule is gone by the time the
  // entity is looked up again.
  const tl_uint32 vertexEntity = vertex->GetEntity();
  ASSERT_NE(0u, vertexEntity);
  // No set may be built while a binder is missing, even though the font's programs are already
  // there.
  EXPECT_EQ(0u, man_->GetShaderSet(1));

  Deliver(5, "");
  // Brings in the late binder before the counting starts, so the first counted frame no longer
  // waits.
  files_->Update();
  EXPECT_FALSE(step_->IsWaitingForFiles());
  // Starts at 1 to count the call that returns false: eight frames go on, the ninth ends the step.
  int frames = 1;
  while (Frame()) {
    ++frames;
    ASSERT_LT(frames, 20);
  }
  EXPECT_EQ(9, frames);

  // Constants (slot 9 stays empty; 19..22 are the effect layer's sets), contexts (6 the
  // effects' one), declarations, the catalogue and the names.
  for (tl_uint32 slot = 1; slot <= 23; ++slot) EXPECT_EQ(slot != 9, man_->GetConstant(slot) != 0) << slot;
  const char* const fxSets[4] = {"ShaderConstant_FXHGCommonEntity", "ShaderConstant_FXHGDistortionEntity",
                                 "ShaderConstant_FXHGViewClipMtxEntity", "ShaderConstant_FXHGWorldViewClipMtxEntity"};
  for (tl_uint32 i = 0; i < 4; ++i) {
    TLHG::HGEntity* set = M()->FindLiveEntity(man_->GetConstant(19 + i));
    ASSERT_NE(nullptr, set) << i;
    EXPECT_STREQ(fxSets[i], set->GetRuntimeClass()->GetName());
  }
  for (tl_uint32 slot = 1; slot <= 7; ++slot) EXPECT_NE(0u, man_->GetContext(slot)) << slot;
  TLHG::HGEntity* fxContext = M()->FindLiveEntity(man_->GetContext(6));
  ASSERT_NE(nullptr, fxContext);
  EXPECT_STREQ("ShaderContext_ZarnFxNormalEntity", fxContext->GetRuntimeClass()->GetName());
  for (tl_uint32 id = 1; id <= 48; ++id) EXPECT_NE(0u, man_->GetVertexDeclaration(id)) << id;
  EXPECT_EQ(16u, man_->GetStreamLayout(8).stride[0]);
  EXPECT_EQ(16u, man_->GetStreamLayout(8).stride[1]);
  EXPECT_NE(0u, man_->GetShaderSet(551));
  EXPECT_NE(0u, man_->GetShaderSet(2863));
  EXPECT_EQ(290u, man_->FindShaderBase(u"GW_Phn_ColDif"));
  EXPECT_EQ(2690u, man_->FindShaderBase(u"zarn_phn_faceeye"));

  // The binders and the program slots were given back: the capsules are gone, while the
  // set that took the debug font's vertex program keeps its shader entity alive.
  EXPECT_EQ(nullptr, VpoMan::GetInstance()->FindVpo(u"DbgFont"));
  EXPECT_EQ(nullptr, FpoMan::GetInstance()->FindFpo(u"DbgFont"));
  EXPECT_EQ(nullptr, files_->FindFileCap(ShaderStep::kBinderPaths[0]));
  // Slot 1 is the debug font's vertex program. Building state 6 again into the finder tells which
  // set uses it, so no set id is fixed here.
  FindVertexUse find(1);
  BuildShaderSetsOfState(6, find);
  ASSERT_NE(0u, find.use.set);
  EXPECT_NE(nullptr, M()->FindLiveEntity(man_->GetShaderSet(find.use.set)));
  EXPECT_NE(nullptr, M()->FindLiveEntity(vertexEntity));
}

TEST_F(ShaderStepTest, DamagedBindersAreRefusedAndTheStepStillFinishes) {
  ASSERT_TRUE(Frame());
  for (tl_int32 i = 0; i < ShaderStep::kBinderCount; ++i) Deliver(i, "BND3 but nothing after it");
  int frames = 1;
  while (Frame()) ASSERT_LT(++frames, 20);
  // One more than in the late-binder test: no file update comes between the deliveries and the
  // next Run, which therefore still finds the binders loading.
  EXPECT_EQ(10, frames);
  // The sets are made even though no binder supplied a program.
  EXPECT_NE(0u, man_->GetShaderSet(1));
  EXPECT_EQ(84u, man_->FindShaderBase(u"ZARN_NormalToAlpha"));
}

// The material step over the same systems: the ghost looks and the release of the unused
// material sets.
TEST_F(ShaderStepTest, TheMaterialStepRegistersGhostLooksAndKeepsTheSetsBelow290) {
  ASSERT_TRUE(MtdMan::Create());
  const tl_uint32 ghost = M()->AllocHandle();
  W()->CreateSeed<ShaderConstant_GhostParamEntitySeed>(ghost);
  // Constant 16 is where the material step finds the entity whose slots it fills with the ghost
  // looks.
  man_->SetConstant(16, ghost, true);
  const ShaderPassDesc pass = {0, 0, 0, 0, 0, 1.0f};
  // The ids sit on both sides of the releasable range: 289 and 2810 lie just outside, 290 and 2809
  // are its ends, and 300 is inside but marked as used below.
  for (tl_uint32 set : {1u, 289u, 290u, 300u, 2809u, 2810u}) man_->CreateShaderSet(set, 0, &pass, 1);
  man_->UseShaderSet(300);
  Replay();

  MaterialStep* material = new (TLGetDefaultHeap()) MaterialStep();
  ASSERT_TRUE(material->Run(1.0f / 30));
  EXPECT_EQ(3, material->GetState());  // the binder is asked for in the first frame
  files_->Update();
  FileCap* binder = files_->FindFileCap(u"mtd:/Mtd.mtdbnd");
  ASSERT_NE(nullptr, binder);
  const std::vector<std::uint8_t> mtd = GWTools::MtdFromText("shader ghost.fx\n");
  const std::string bytes(mtd.begin(), mtd.end());
  port_.Deliver(binder, Binder({{u"Ps_Ghost_Param_Grey.mtd", bytes, 0}, {u"Ps_Ghost_Param_White.mtd", bytes, 1}}));
  // The bytes are delivered but not yet taken in by the file manager, so this run must wait in
  // state 3. After the update the next run does the rest and finishes.
  ASSERT_TRUE(material->Run(1.0f / 30));
  EXPECT_EQ(3, material->GetState());
  files_->Update();
  EXPECT_FALSE(material->Run(1.0f / 30));
  Replay();

  auto* entity = Get<ShaderConstant_GhostParamEntity>(ghost);
  ASSERT_NE(nullptr, entity);
  const MtdResCap* grey = MtdMan::GetInstance()->FindResCap(u"Ps_Ghost_Param_Grey");
  const MtdResCap* white = MtdMan::GetInstance()->FindResCap(u"Ps_Ghost_Param_White");
  ASSERT_NE(nullptr, grey);
  ASSERT_NE(nullptr, white);
  // Compared by address: the entity points at the parameters inside the loaded material and holds
  // no copy, so the material must outlive its use there.
  EXPECT_EQ(&grey->GetParam(), entity->GetSlot(1));
  EXPECT_EQ(&white->GetParam(), entity->GetSlot(2));
  EXPECT_EQ(&white->GetParam(), entity->GetSlot(9));  // slot 9 repeats slot 2
  EXPECT_EQ(nullptr, entity->GetSlot(3));              // not loaded: stays empty
  EXPECT_EQ(std::u16string(u"Ps_Ghost_Param_Black"), std::u16string(MaterialStep::GetGhostMaterialName(10)));
  EXPECT_EQ(nullptr, MaterialStep::GetGhostMaterialName(22));

  struct Case {
    tl_uint32 set;
    bool kept;
  };
  // Only unused sets from 290 to 2809 are released. Set 300 stays because of UseShaderSet, the
  // others because they lie outside the range.
  for (const Case& c : {Case{1, true}, Case{289, true}, Case{290, false}, Case{300, true}, Case{2809, false},
                        Case{2810, true}}) {
    EXPECT_EQ(c.kept, man_->GetShaderSet(c.set) != 0) << c.set;
  }
  TLDelete(material);
  ReleaseSystemResources();  // resident for the program; given back as at its shutdown
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
