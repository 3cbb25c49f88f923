// The resource start-up and shutdown: the managers that exist are made in the start-up
// order and deleted in the shutdown order, missing ones skipped; a manager deleted with
// capsules still in its table frees only its buckets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "Source/Camera/CameraMan.h"
#include "Source/Cutscene/RemobndResCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/File/FileKindReceiver.h"
#include "Source/ResMan/ResMan.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/RumblebndResCap.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/VaRerez/EsdResCap.h"

namespace res_man_test {

using namespace NS_ZARN;

// The observer is a plain function pointer without a context argument, so the names are collected
// in globals, which SetUp empties for each test.
std::vector<std::string> g_created;
std::vector<std::string> g_deleted;

void Record(const char* manager, bool created) { (created ? g_created : g_deleted).push_back(manager); }

// The start-up and shutdown orders of the managers that exist.
const std::vector<std::string> kCreated = {
    "ResMan",    "FileMan",      "TexMan",    "TpfMan",      "CcmMan",      "VpoMan",
    "FpoMan",    "MtdMan",    "FlverMan",    "AnibndMan",   "CreateParamManagers",
    "CameraMan", "FontMan",      "MsgMan",    "MsbMan",       "MspMan",    "LuaMan",      "QfxMan",      "EnemyBankMan",
    "AIBankMan", "ThrowBankMan", "EsdMan",    "NvmMan",      "McpMan",      "McgMan",
    "HkxPwvMan", "GameBankMan",  "ObjbndMan", "PartsbndMan", "RemobndMan", "RumblebndMan"};
// The exact mirror of kCreated, except that the parameter step goes by another name, so reversing
// kCreated would not give this list. Five of the 36 steps are in neither: ShaderMan, as there is
// no draw environment, and HkxMan, ZarnEventResManImp, DrawParamManImp and EneDatManImp, as
// nothing installs them. That leaves 31 names.
const std::vector<std::string> kDeleted = {
    "RumblebndMan", "RemobndMan", "PartsbndMan", "ObjbndMan", "GameBankMan",  "HkxPwvMan", "McgMan",
    "McpMan",       "NvmMan",      "EsdMan",    "ThrowBankMan", "AIBankMan", "EnemyBankMan",
    "QfxMan",       "LuaMan",      "MspMan",    "MsbMan",       "MsgMan",    "FontMan",   "CameraMan", "DestroyParamManagers",
    "AnibndMan",    "FlverMan",    "MtdMan",    "FpoMan",       "VpoMan",    "CcmMan",
    "TpfMan",       "TexMan",      "FileMan",   "ResMan"};

// Works on its own copy, so the shared lists stay whole. The order of the remaining names is kept,
// and a name that is not in the list is ignored.
std::vector<std::string> Without(std::vector<std::string> names, const std::vector<std::string>& gone) {
  for (const std::string& g : gone) names.erase(std::remove(names.begin(), names.end(), g), names.end());
  return names;
}

class ResManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_created.clear();
    g_deleted.clear();
    SetResManObserver(&Record);
  }
  void TearDown() override {
    // Also cleans up after a test that stopped at a failed ASSERT or never shut down itself. After
    // a test that did, it does nothing, because steps whose manager does not exist are skipped.
    // The managers go before the resource manager and file devices below.
    DestroyResourceManagers();
    SetResManObserver(nullptr);
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLDestroyFileDeviceManager();
  }
};

TEST_F(ResManTest, TheManagersAreMadeAndDeletedInTheirOrders) {
  ASSERT_TRUE(CreateResourceManagers());
  const std::vector<std::string>& created = kCreated;
  EXPECT_EQ(created, g_created);
  ASSERT_NE(nullptr, ResMan::GetInstance());
  EXPECT_EQ(nullptr, ResMan::GetInstance()->GetDebugRoot());
  EXPECT_NE(nullptr, FileMan::GetInstance());
  EXPECT_NE(nullptr, ParamMan::GetInstance());
  EXPECT_NE(nullptr, SoloParamMan::GetInstance());
  EXPECT_NE(nullptr, MsgMan::GetInstance());
  EXPECT_NE(nullptr, MsgTagManImp::GetInstance());
  EXPECT_NE(nullptr, ThrowBankMan::GetInstance());
  EXPECT_NE(nullptr, GameBankMan::GetInstance());
  // The camera step counts as made only when the view camera exists as well, not just CameraMan.
  EXPECT_NE(nullptr, CameraMan::GetViewCamera());
  EXPECT_NE(nullptr, MsbMan::GetInstance());
  EXPECT_NE(nullptr, LuaMan::GetInstance());
  EXPECT_NE(nullptr, EsdMan::GetInstance());
  ASSERT_NE(nullptr, RemobndMan::GetInstance());
  EXPECT_EQ(nullptr, RemobndMan::GetInstance()->GetDebugNode());  // no debug root to hang it under
  // The animation tables find their packages through the animation-package manager.
  EXPECT_EQ(static_cast<AnimPackageDirectory*>(AnibndMan::GetInstance()), GetAnimPackageDirectory());
  DestroyResourceManagers();
  // The directory must not outlive the AnibndMan it pointed to.
  EXPECT_EQ(nullptr, GetAnimPackageDirectory());
  const std::vector<std::string>& deleted = kDeleted;
  EXPECT_EQ(deleted, g_deleted);
  // The casts give the unrelated manager pointers one common type, which the initializer list
  // needs.
  for (const void* manager :
       {static_cast<const void*>(ResMan::GetInstance()), static_cast<const void*>(FileMan::GetInstance()),
        static_cast<const void*>(ParamMan::GetInstance()), static_cast<const void*>(MsgMan::GetInstance()),
        static_cast<const void*>(MsgTagManImp::GetInstance()), static_cast<const void*>(EnemyBankMan::GetInstance()),
        static_cast<const void*>(GameBankMan::GetInstance()), static_cast<const void*>(MsbMan::GetInstance()),
        static_cast<const void*>(AnibndMan::GetInstance()), static_cast<const void*>(EsdMan::GetInstance()),
        static_cast<const void*>(RumblebndMan::GetInstance()), static_cast<const void*>(CameraMan::GetInstance()),
        static_cast<const void*>(RemobndMan::GetInstance())}) {
    EXPECT_EQ(nullptr, manager);
  }
  // Nothing is left to delete, and a second start-up works.
  g_deleted.clear();
  // Each step asks exists() first, so a repeated shutdown calls no destroy and reports no name.
  DestroyResourceManagers();
  EXPECT_TRUE(g_deleted.empty());
  g_created.clear();
  ASSERT_TRUE(CreateResourceManagers());
  EXPECT_EQ(created, g_created);
}

// The enemy-data manager of the character family above: its steps, once handed over,
// are the start-up's last and the shutdown's first; the frame step finds its update.
bool g_eneDatMade = false;
TEST_F(ResManTest, TheEnemyDataManagersStepsAreTheLastMadeAndTheFirstDeleted) {
  // Static because only the pointer is stored, not a copy of the hooks. The create hook's
  // assignment also yields its result, true.
  static const ResManStepHooks kSteps = {[] { return g_eneDatMade = true; }, [] { g_eneDatMade = false; },
                                        [] { return g_eneDatMade; }, [] {}};
  // Has to come before the start-up, which looks at the hooks when it reaches the step. Without
  // hooks the step still succeeds, but makes nothing and is not reported.
  SetEneDatManSteps(&kSteps);
  ASSERT_TRUE(CreateResourceManagers());
  EXPECT_TRUE(g_eneDatMade);
  std::vector<std::string> created = kCreated;
  created.push_back("EneDatManImp");
  EXPECT_EQ(created, g_created);
  EXPECT_EQ(&kSteps, GetEneDatManSteps());
  // The shutdown runs here and not just in TearDown, because the hooks are taken out below.
  // Without them the step's exists answers false and the manager's destroy would not be called.
  DestroyResourceManagers();
  EXPECT_FALSE(g_eneDatMade);
  std::vector<std::string> deleted = {"EneDatManImp"};
  deleted.insert(deleted.end(), kDeleted.begin(), kDeleted.end());
  EXPECT_EQ(deleted, g_deleted);
  // The hooks are global and would otherwise add EneDatManImp to the lists of the tests that
  // follow.
  SetEneDatManSteps(nullptr);
}

TEST_F(ResManTest, AManagerMissingAtShutdownIsSkipped) {
  ASSERT_TRUE(CreateResourceManagers());
  // Both message managers have to go: the shutdown's MsgMan step counts as present while either
  // one exists. With only one destroyed here, the step would still run and "MsgMan" would be
  // reported.
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
  ThrowBankMan::Destroy();
  DestroyResourceManagers();
  const std::vector<std::string> deleted = Without(kDeleted, {"ThrowBankMan", "MsgMan"});
  EXPECT_EQ(deleted, g_deleted);
}

TEST_F(ResManTest, AManagerLeftWithCapsulesFreesOnlyItsBuckets) {
  ASSERT_TRUE(CreateResourceManagers());
  // No bytes are needed: the test only looks at the capsule's name and its reference count of 1.
  ParamResCap* table = ParamMan::GetInstance()->LoadParam(u"EquipParamWeapon", nullptr, 0);
  ASSERT_NE(nullptr, table);
  const char bytes[] = "kept";
  // The 4 leaves out the terminating zero of "kept". Given its data at registration, the capsule
  // is complete without any Update of the file manager.
  FileCap* file = FileMan::GetInstance()->RegisterFileCapWithData(u"x:/kept.bin", new (ResGetHeap()) SoloFileCap(),
                                                                  bytes, 4);
  ASSERT_TRUE(file->IsComplete());
  DestroyResourceManagers();
  // Both capsules are alive; their owners would have released them earlier.
  EXPECT_EQ(std::u16string(u"EquipParamWeapon"), table->GetName());
  EXPECT_EQ(1, table->GetRefCount());
  EXPECT_EQ(std::u16string(u"x:/kept.bin"), file->GetName());
  // The managers that held the two capsules are gone, so they are deleted directly instead of
  // being released through them.
  TLDelete(table);
  TLDelete(file);
}

// The start-up installs the bundle manager as the receiver of the cutscene bundles' file
// capsules (what their load and deletion call): the bytes reach it under the base name
// with one reference per capsule, each capsule's release gives one back; after the
// shutdown the kind receives nothing.
TEST_F(ResManTest, BundleCapsulesReachTheBundleManagerWhileItExists) {
  ASSERT_TRUE(CreateResourceManagers());
  ASSERT_TRUE(FileKindReceiver<RemobndResCap>::IsInstalled());
  const char bytes[] = "not a binder";
  // The content is no valid bundle, yet a capsule is still made and entered under its name, which
  // is all this test needs. The size is 13, as sizeof counts the terminating zero.
  RemobndResCap* first = FileKindReceiver<RemobndResCap>::Load(u"s120100", bytes, sizeof(bytes));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, RemobndMan::GetInstance()->FindRemobnd(u"s120100"));
  // A second load under the same name gives back the same capsule and raises its count from 1 to
  // 2.
  EXPECT_EQ(first, FileKindReceiver<RemobndResCap>::Load(u"s120100", bytes, sizeof(bytes)));
  EXPECT_EQ(2, first->GetRefCount());
  FileKindReceiver<RemobndResCap>::Release(first);
  EXPECT_EQ(1, first->GetRefCount());
  // The last reference takes the capsule out of the table. From here on only the manager is asked,
  // and first is not read again.
  FileKindReceiver<RemobndResCap>::Release(first);
  EXPECT_EQ(nullptr, RemobndMan::GetInstance()->FindRemobnd(u"s120100"));

  DestroyResourceManagers();
  EXPECT_FALSE(FileKindReceiver<RemobndResCap>::IsInstalled());
  EXPECT_EQ(nullptr, FileKindReceiver<RemobndResCap>::Load(u"s120100", bytes, sizeof(bytes)));
}

TEST_F(ResManTest, AFailedStartUpIsReportedAndTheRestIsStillMade) {
  // Makes the FileMan step fail. The start-up notes the failure, goes on with the next step and
  // returns false at the end, so the other 30 names are still reported in order.
  FileMan::SetEngineSetUpForTesting([] { return false; });
  EXPECT_FALSE(CreateResourceManagers());
  // Restored right after the start-up, since the setting is static and would reach later tests.
  FileMan::SetEngineSetUpForTesting(nullptr);
  EXPECT_EQ(nullptr, FileMan::GetInstance());
  const std::vector<std::string> created = Without(kCreated, {"FileMan"});
  EXPECT_EQ(created, g_created);
}

// The draw-parameter manager's step, installed from above, runs in its place.
bool g_drawParamMade = false;
// The update hook may be null; the start-up and shutdown use only the other three.
const ResManStepHooks kDrawParamStep = {[] { return g_drawParamMade = true; }, [] { g_drawParamMade = false; },
                                        [] { return g_drawParamMade; }, nullptr};

TEST_F(ResManTest, TheDrawParameterStepRunsInItsPlaceWhenInstalled) {
  SetDrawParamManStep(&kDrawParamStep);
  ASSERT_TRUE(CreateResourceManagers());
  std::vector<std::string> created = kCreated;
  // The expected place is just before LuaMan, so right after MspMan.
  created.insert(std::find(created.begin(), created.end(), "LuaMan"), "DrawParamManImp");
  EXPECT_EQ(created, g_created);
  DestroyResourceManagers();
  std::vector<std::string> deleted = kDeleted;
  // In the shutdown the step sits between LuaMan and MspMan, so here the name goes in before
  // MspMan.
  deleted.insert(std::find(deleted.begin(), deleted.end(), "MspMan"), "DrawParamManImp");
  EXPECT_EQ(deleted, g_deleted);
  EXPECT_FALSE(g_drawParamMade);
  // Removed only after the shutdown above, which still needs the hooks to delete the manager.
  SetDrawParamManStep(nullptr);
}

}  // namespace res_man_test
