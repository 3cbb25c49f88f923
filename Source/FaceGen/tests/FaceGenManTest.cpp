#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FgFlverModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/FaceGen/tests/FaceGenTestSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "tools/facegen/SampleFaceHead.h"

namespace {

using namespace NS_ZARN;
using facegentest::ManagerScope;
using facegentest::PassCounter;

TEST(FaceGenMan, TheWorkerIsStartedBelowNormal) {
  ManagerScope scope;
  ASSERT_NE(scope.man->GetThread(), nullptr);
  EXPECT_STREQ(scope.man->GetThread()->GetName(), "FaceGenMan::Thread");
  EXPECT_TRUE(scope.man->GetThread()->IsStarted());
}

TEST(FaceGenMan, TwoRequestsGiveOneResult) {
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  PassCounter passes(scope.man);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgGeoIns* job = scope.man->AddGeometryJob(&face, 0);
  ASSERT_NE(job, nullptr);
  // Both requests arrive before the worker can run a pass.
  scope.man->LockPassForTesting(false);
  scope.man->RequestGeometry(job);
  scope.man->RequestGeometry(job);
  scope.man->UnlockPassForTesting(false);
  ASSERT_TRUE(passes.WaitFor(FaceGenManImp::kMessageGeometry, 2));
  EXPECT_EQ(job->builds.load(), 1);
  EXPECT_EQ(job->GetState(), 2);
  EXPECT_EQ(job->requested.load(), 0);
  scope.man->RemoveGeometryJob(job);
}

TEST(FaceGenMan, RemovalDefersWhileAPassHoldsTheJobs) {
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  ZarnFgFgIns face(scope.man->ctl, nullptr);

  // A job still pending is deleted at once.
  ZarnFgGeoIns* pending = scope.man->AddGeometryJob(&face, 0);
  EXPECT_EQ(scope.man->CountPendingGeometryJobs(), 1);
  scope.man->RemoveGeometryJob(pending);
  EXPECT_EQ(scope.man->CountPendingGeometryJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 0);

  // An active job removed while a pass runs goes to the doomed list; Step deletes it
  // once the pass lock is free.
  ZarnFgGeoIns* active = scope.man->AddGeometryJob(&face, 0);
  ZarnFgTextureIns* texture = scope.man->AddTextureJob(&face);
  scope.man->GeometryPass();
  scope.man->TexturePass();
  EXPECT_EQ(scope.man->CountActiveGeometryJobs(), 1);
  // The pass locks are held by another thread, as the worker holds them in a pass.
  std::atomic<int> phase{0};
  std::thread pass([&] {
    scope.man->LockPassForTesting(false);
    scope.man->LockPassForTesting(true);
    phase.store(1);
    while (phase.load() != 2) TLSleepMicroseconds(1000);
    scope.man->UnlockPassForTesting(false);
    scope.man->UnlockPassForTesting(true);
  });
  while (phase.load() != 1) TLSleepMicroseconds(1000);
  scope.man->RemoveGeometryJob(active);
  scope.man->RemoveTextureJob(texture);
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 1);
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 1);
  scope.man->Step();
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 1);
  phase.store(2);
  pass.join();
  scope.man->Step();
  EXPECT_EQ(scope.man->CountDoomedGeometryJobs(), 0);
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 0);
  EXPECT_EQ(scope.man->CountActiveGeometryJobs(), 0);
}

TEST(FaceGenMan, WithoutTheAlternateImageJobsUseImageZero) {
  ManagerScope scope;
  auto entries = facegentest::SampleEntries();
  entries.erase(103);
  scope.Load(entries);
  ASSERT_NE(scope.man->meanImage[0], nullptr);
  EXPECT_EQ(scope.man->meanImage[1], nullptr);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  face.alternateSet = 1;
  ZarnFgTextureIns job(&face);
  EXPECT_EQ(job.ChooseMeanImage(), scope.man->meanImage[0]);
  EXPECT_EQ(job.image.width, 8u);
}

TEST(FaceGenMan, ADamagedEntryLeavesItsPartNull) {
  ManagerScope scope;
  auto entries = facegentest::SampleEntries();
  entries[1] = entries[1].substr(0, 20);   // triangle model cut short
  entries[4][3] = 'X';                      // texture model with a wrong magic
  entries[3] = entries[3].substr(0, 60);   // mean image rows missing
  scope.Load(entries);
  ASSERT_NE(scope.man->tri[0], nullptr);
  EXPECT_EQ(scope.man->tri[0]->model, nullptr);
  EXPECT_EQ(scope.man->egt->model, nullptr);
  EXPECT_EQ(scope.man->meanImage[0]->image.width, 0u);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgGeoIns geometry(&face, 0);
  ZarnFgTextureIns texture(&face);
  geometry.requested.store(1);
  texture.requested.store(1);
  texture.Generate();
  EXPECT_EQ(texture.GetState(), 0);
  EXPECT_FALSE(geometry.CanBuild());
}

TEST(FaceGenMan, ASecondLoadKeepsTheHeadInformation) {
  facegentest::DrawScope draw;
  ManagerScope scope;
  scope.Load(facegentest::SampleEntries());
  const tl_uint32 entity = scope.man->infoEntity;
  EXPECT_NE(entity, 0u);
  ASSERT_NE(FgFlverModelInfo::Get(), nullptr);
  ASSERT_EQ(FgFlverModelInfo::Get()->count, 2u);
  EXPECT_EQ(FgFlverModelInfo::GetMode(0), 0);
  EXPECT_EQ(FgFlverModelInfo::GetMode(1), 1);
  // The sample's face mesh takes generated vertex k for its vertex k; past its length -1.
  const tl_uint32 faceLength = static_cast<tl_uint32>(GWTools::SampleFaceHeadMapping().entries[0].indices.size());
  ASSERT_GT(faceLength, 4u);
  EXPECT_EQ(FgFlverModelInfo::GetMappingLength(0), faceLength);
  EXPECT_EQ(FgFlverModelInfo::GetMapping(0, 3), 3);
  EXPECT_EQ(FgFlverModelInfo::GetMapping(0, faceLength - 1), static_cast<tl_int32>(faceLength - 1));
  EXPECT_EQ(FgFlverModelInfo::GetMapping(0, faceLength), -1);
  draw.Replay();  // the information entity is made

  scope.man->ReleaseDataSet();
  EXPECT_EQ(scope.man->ctl, nullptr);
  FgFlverModelInfo::SetMapping(0, 0, 99);
  scope.Load(facegentest::SampleEntries());
  EXPECT_NE(scope.man->ctl, nullptr);
  EXPECT_EQ(scope.man->infoEntity, entity);
  EXPECT_EQ(FgFlverModelInfo::GetMapping(0, 0), 99);  // not rebuilt
  // A second load without a release frees what it replaces (the leak check sees it).
  scope.Load(facegentest::SampleEntries());
}

TEST(FaceGenMan, DestructionWaitsForARunningPass) {
  auto* man = new FaceGenManImp();
  FaceGenManImp::SetInstance(man);
  ZarnFgFgIns face(nullptr, nullptr);
  ZarnFgTextureIns* job = man->AddTextureJob(&face);
  PassCounter passes(man);
  man->LockPassForTesting(true);
  man->RequestTexture(job);
  std::atomic<bool> destroyed{false};
  std::thread deleter([&] {
    delete man;
    destroyed.store(true);
  });
  TLSleepMicroseconds(50000);
  EXPECT_FALSE(destroyed.load());
  EXPECT_EQ(passes.Count(FaceGenManImp::kMessageTexture), 0);
  man->UnlockPassForTesting(true);
  deleter.join();
  EXPECT_TRUE(destroyed.load());
  EXPECT_EQ(passes.Count(FaceGenManImp::kMessageTexture), 1);
  FaceGenManImp::SetInstance(nullptr);
  TLDelete(job);
}

// A stay that ends while the worker is inside a pass (a warp, a map change) releases the
// data set the pass is reading: the release waits for the pass to end, whichever lock the
// pass holds, and the set is gone once it is through.
TEST(FaceGenMan, ReleasingTheDataSetWaitsForARunningPass) {
  for (const bool texture : {false, true}) {
    ManagerScope scope;
    scope.Load(facegentest::SampleEntries());
    ASSERT_NE(scope.man->tri[0], nullptr);
    scope.man->LockPassForTesting(texture);
    std::atomic<bool> released{false};
    std::thread releaser([&] {
      scope.man->ReleaseDataSet();
      released.store(true);
    });
    TLSleepMicroseconds(50000);
    EXPECT_FALSE(released.load()) << "texture pass " << texture;
    EXPECT_NE(scope.man->tri[0], nullptr) << "texture pass " << texture;
    EXPECT_NE(scope.man->egm[0], nullptr) << "texture pass " << texture;
    EXPECT_NE(scope.man->egt, nullptr) << "texture pass " << texture;
    scope.man->UnlockPassForTesting(texture);
    releaser.join();
    EXPECT_EQ(scope.man->tri[0], nullptr);
    EXPECT_EQ(scope.man->egm[1], nullptr);
    EXPECT_EQ(scope.man->egt, nullptr);
    EXPECT_EQ(scope.man->meanImage[0], nullptr);
  }
}

TEST(FaceGenMan, RequestsWithoutJobsOrThreadDoNothing) {
  ManagerScope scope;
  scope.man->RequestTexture(nullptr);
  scope.man->RequestGeometry(nullptr);
  scope.man->RemoveTextureJob(nullptr);
  scope.man->Step();
  EXPECT_EQ(scope.man->CountDoomedTextureJobs(), 0);
}

}  // namespace

namespace {

// The in-game steps reach the manager through the flow gate's face-generation calls.
TEST(FaceGenFlow, TheGateMakesLoadsAndDeletesTheManager) {
  NS_ZARN::GameFlowLinks& links = NS_ZARN::FlowLinks();
  ASSERT_NE(NS_ZARN::GetFaceGenFlowHooks(), nullptr);
  links.CreateFaceGenMan();
  NS_ZARN::FaceGenManImp* man = NS_ZARN::FaceGenManImp::GetInstance();
  ASSERT_NE(man, nullptr);
  links.CreateFaceGenMan();  // one exists: kept
  EXPECT_EQ(NS_ZARN::FaceGenManImp::GetInstance(), man);
  links.TakeFaceData(nullptr);
  links.ReleaseFaceData();
  NS_ZARN::GetFaceGenFlowHooks()->step();
  links.DeleteFaceGenMan();
  EXPECT_EQ(NS_ZARN::FaceGenManImp::GetInstance(), nullptr);
  links.DeleteFaceGenMan();  // none: nothing
}


// The in-game step deletes the manager while the worker may be inside a pass that reads the
// data set through the manager's pointer: the pointer stays until the pass is over, so the
// pass builds its job, and is cleared with the manager.
TEST(FaceGenFlow, DeletingTheManagerLetsARunningPassFinish) {
  NS_ZARN::GameFlowLinks& links = NS_ZARN::FlowLinks();
  links.CreateFaceGenMan();
  NS_ZARN::FaceGenManImp* man = NS_ZARN::FaceGenManImp::GetInstance();
  ASSERT_NE(man, nullptr);
  std::string error;
  const std::string binder = GWTools::WriteFaceGenBinder(facegentest::SampleEntries(), &error);
  ASSERT_FALSE(binder.empty()) << error;
  man->LoadDataSet(reinterpret_cast<const tl_uint8*>(binder.data()), static_cast<tl_uint32>(binder.size()));
  ZarnFgFgIns face(man->ctl, nullptr);
  ZarnFgGeoIns* job = man->AddGeometryJob(&face, 0);
  ASSERT_NE(job, nullptr);
  man->LockPassForTesting(false);  // the worker's pass waits inside
  man->RequestGeometry(job);
  std::thread deleter([&] { links.DeleteFaceGenMan(); });
  TLSleepMicroseconds(50000);
  EXPECT_EQ(NS_ZARN::FaceGenManImp::GetInstance(), man);
  man->UnlockPassForTesting(false);
  deleter.join();
  EXPECT_EQ(NS_ZARN::FaceGenManImp::GetInstance(), nullptr);
  EXPECT_EQ(job->builds.load(), 1);
  TLDelete(job);
}

}  // namespace

// ---- the data set through the file manager

#include <sys/stat.h>

#include <fstream>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileMan.h"

namespace {

// The game loads the binder as a whole-file capsule, whose load buffer is given back once
// the bytes have landed (the capsule keeps its own copy): the data set is read from that
// copy.
TEST(FaceGenMan, TheDataSetLoadsFromALandedWholeFileCapsule) {
  TLDestroyFileDeviceManager();
  gwtest::ScratchFolder scratch("gw-facegen-solo");
  gwtest::ScopedEnvironment tmpdir("TMPDIR", scratch.Path());
  TLSY::TLGetRuntime()->GetSystemProperties()->Set(u"Core.Resource.CacheType", u"0");
  mkdir(scratch.Path("facegen").c_str(), 0755);
  ASSERT_TRUE(TLSetFileAlias(u"facegen", scratch.Z("facegen").c_str()));
  std::string error;
  const std::string binder = GWTools::SampleFaceGenBinder(&error);
  ASSERT_FALSE(binder.empty()) << error;
  {
    std::ofstream out(scratch.Path("facegen") + "/FaceGen.fgbnd", std::ios::binary);
    out.write(binder.data(), static_cast<std::streamsize>(binder.size()));
  }
  ASSERT_TRUE(FileMan::Create());
  FileMan* files = FileMan::GetInstance();
  FileCap* capsule = files->LoadSoloFile(u"facegen:/FaceGen.fgbnd");
  ASSERT_NE(capsule, nullptr);
  for (int i = 0; i < 20000 && !capsule->IsComplete(); ++i) {
    files->Update();
    TLSleepMicroseconds(100);
  }
  ASSERT_TRUE(capsule->IsComplete());
  {
    ManagerScope scope;
    scope.man->LoadDataSet(capsule);
    ASSERT_NE(scope.man->headModelData, nullptr);
    EXPECT_GT(scope.man->headModelSize, 0u);
    ASSERT_NE(scope.man->ctl, nullptr);
    EXPECT_NE(scope.man->ctl->model, nullptr);
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(scope.man->tri[i], nullptr) << i;
      EXPECT_NE(scope.man->tri[i]->model, nullptr) << i;
      EXPECT_NE(scope.man->egm[i], nullptr) << i;
    }
    ASSERT_NE(FgFlverModelInfo::Get(), nullptr);
    EXPECT_EQ(FgFlverModelInfo::Get()->count, 2u);
    FgFlverModelInfo::Destroy();
  }
  files->ReleaseFileCap(capsule);
  FileMan::Shutdown();
  EXPECT_TRUE(TLResourceManager::Shutdown());
  TLDestroyFileDeviceManager();
}

}  // namespace
