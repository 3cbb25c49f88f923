/*
 * Drives an effect manager through its whole life on a command system and checks the two traces it
 * leaves: a text log of creations, calls and deletions, and the packets written to the system's
 * command stream. TestManager hands out noted subclasses through its creation hooks, and their
 * overrides and destructors write to the log. The fixture owns the system and the log, while
 * starting the library is left to the test that needs it. A separate test checks how a transform
 * is split into a placement and a scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGManager.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Math/Quaternion.h"

namespace ze4va_manager_test {

using namespace ZE4VA;

// Set by SetUp and cleared by TearDown, so a destructor that runs outside a test finds null and
// Note drops its text.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class NotedFxManager : public QFX::FXManager {
 public:
  ~NotedFxManager() override { Note("library manager deleted"); }
};

class NotedAdapter : public FXHGAdapterBase {
 public:
  ~NotedAdapter() override { Note("adapter deleted"); }
  const Mtx44& GetViewMatrix() const override { return view; }
  void FinalizeAdapter() override { Note("adapter finalised"); }
  void BeforeUpdate() override { Note("before update"); }
  // GetViewMatrix returns this by reference, so a test can change it in place before UploadView
  // reads it.
  Mtx44 view = Mtx44Identity;
};

class NotedFactory : public FXHGEntityFactory {
 public:
  using FXHGEntityFactory::FXHGEntityFactory;
  ~NotedFactory() override { Note("entity factory deleted"); }
};

class TestManager : public FXHGManagerBase {
 protected:
  FXHGEntityFactory* CreateEntityFactory(TLKR::TLAllocator* heap, TLHG::HGSystem* system) override {
    Note("entity factory");
    return new (16, heap) NotedFactory(system);
  }
  FXHGAdapterBase* CreateAdapter(TLKR::TLAllocator* heap) override {
    Note("adapter");
    return new (16, heap) NotedAdapter;
  }
  // The three numbers go into the log, so the test sees that Initialize passes them on unchanged
  // and in order.
  void InitializeAdapter(TLKR::TLAllocator*, tl_uint32 a, tl_uint32 b, tl_uint32 c) override {
    Note("adapter set-up " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
  QFX::FXManager* CreateFxManager(TLKR::TLAllocator* heap) override {
    Note("library manager");
    return new (16, heap) NotedFxManager;
  }
  bool IsGameManager() const override { return true; }
  // Logging takes the place of a real submit, which lets the test count the empty frames Finalize
  // asks for.
  void SubmitEmptyFrame() override { Note("submit"); }
};

class FXHGManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 16;
    config.commandBufferSize = 0x4000;
    // Placement new in runtime-heap memory rules out a plain delete, so TearDown must destroy the
    // core, call the destructor and give the block back to the same heap, in that order.
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
  }
  void TearDown() override {
    // The log is detached before the system goes, so nothing destroyed below writes to it.
    g_log = nullptr;
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
    QFX::FXSystemShutdown();
  }
  // The packets written since the last call: code and target.
  std::vector<std::pair<tl_uint32, tl_uint32>> Packets() {
    // The stream fills downwards: packets remain while the reader's header is above the writer's.
    std::vector<std::pair<tl_uint32, tl_uint32>> out;
    TLHG::HGCommandWriter* w = system_->GetWriter();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    // The stream has no end packet yet: what lies below the writer's header is stale.
    while (reader.header > w->header && reader.NextPacket()) out.push_back({reader.code, reader.target});
    // Rewinding the writer makes each call return just the packets written since the one before.
    w->Reset(w->GetBase(), w->GetSize());
    return out;
  }
  std::vector<std::string> log_;
  TLHG::HGSystem* system_ = nullptr;
};

TEST_F(FXHGManagerTest, InitializeBeforeTheLibraryStartsPanics) {
  // Puts the library in the stopped state, whatever ran before this test.
  QFX::FXSystemShutdown();
  TestManager manager;
  const std::string text =
      gwtest::PanicText([&] { manager.Initialize(TLGetDefaultHeap(), system_, 1, 2, 3); });
  const std::string start = "FXHGManagerを作る前にFXSystemStartup()を呼んでください。";
  // Just the start of the text is compared, so anything the panic adds after it does not matter.
  EXPECT_EQ(start, text.substr(0, start.size()));
  // An empty log shows that the panic came before any creation hook ran.
  EXPECT_TRUE(log_.empty());
}

TEST_F(FXHGManagerTest, InitializeMakesItsPartsInOrderAndFinalizeWaitsTwoFramesFirst) {
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  TestManager manager;
  manager.Initialize(TLGetDefaultHeap(), system_, 1, 2, 3);
  EXPECT_EQ((std::vector<std::string>{"library manager", "entity factory", "adapter", "adapter set-up 1 2 3"}), log_);
  ASSERT_NE(nullptr, manager.GetFxManager());
  // The cast gives both sides the same base type, so the test compares one adapter object with
  // itself.
  EXPECT_EQ(static_cast<QFX::FXAdapter*>(manager.GetAdapter()), manager.GetFxManager()->GetAdapter());
  EXPECT_NE(nullptr, manager.GetActionHandler());
  // The collector factory first, then the two scenes.
  const auto created = Packets();
  ASSERT_EQ(3u, created.size());
  EXPECT_EQ(manager.GetCollectorFactory(), created[0].second);
  EXPECT_EQ(manager.GetFirstScene(), created[1].second);
  EXPECT_EQ(manager.GetSecondScene(), created[2].second);
  EXPECT_NE(manager.GetFirstScene(), manager.GetSecondScene());

  // A frame: the trim to the collector factory; the view to the first scene.
  static_cast<NotedAdapter*>(manager.GetAdapter())->view.m[3][2] = 7.0f;
  manager.BeginFrame();
  manager.UploadView();
  // Read by hand rather than through Packets, because the matrix behind the second packet is
  // needed too.
  TLHG::HGCommandWriter* w = system_->GetWriter();
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(kFXHGCmdTrimCollectors, reader.code);
  EXPECT_EQ(manager.GetCollectorFactory(), reader.target);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(kFXHGCmdSceneMatrix, reader.code);
  EXPECT_EQ(manager.GetFirstScene(), reader.target);
  ASSERT_TRUE(reader.Fits(64, 16));
  // The 16 floats start on a 16-byte boundary, so the reader must be aligned before the 64 bytes
  // are taken.
  reader.Align(16);
  tl_float32 matrix[16];
  std::memcpy(matrix, reader.ReadBytes(64), 64);
  // Row 3, column 2 is float 3 * 4 + 2 = 14, so the view arrives in its memory order and is not
  // transposed.
  EXPECT_EQ(7.0f, matrix[14]);
  // Throws the frame's packets away, or they would be counted among those Finalize writes.
  Packets();

  log_.clear();
  manager.Update(0.5f);
  EXPECT_EQ((std::vector<std::string>{"before update"}), log_);
  // No adapter knows effect 123 here: nothing is made.
  QFX::FXPosDir at = {};
  at.rotation.w = 1.0f;
  EXPECT_EQ(nullptr, manager.Create(123, at, nullptr, 0, 0, 0));
  manager.DeleteEffectsUnder(manager.GetFirstScene());  // no instance names it: nothing

  log_.clear();
  // The handles are copied now because Finalize sets them to 0, as the last checks show.
  const tl_uint32 scenes[2] = {manager.GetFirstScene(), manager.GetSecondScene()};
  const tl_uint32 collectors = manager.GetCollectorFactory();
  manager.Finalize();
  // Both empty frames come before the first deletion. The library manager goes before the adapter
  // it points to, and the entity factory goes last.
  EXPECT_EQ((std::vector<std::string>{"submit", "submit", "library manager deleted", "adapter finalised",
                                      "adapter deleted", "entity factory deleted"}),
            log_);
  const auto released = Packets();
  // The scenes are released before the collector factory, which was created ahead of them.
  ASSERT_EQ(3u, released.size());
  EXPECT_EQ(scenes[0], released[0].second);
  EXPECT_EQ(scenes[1], released[1].second);
  EXPECT_EQ(collectors, released[2].second);
  EXPECT_EQ(nullptr, manager.GetFxManager());
  EXPECT_EQ(nullptr, manager.GetAdapter());
  EXPECT_EQ(0u, manager.GetFirstScene());
  EXPECT_EQ(0u, manager.GetCollectorFactory());
}

TEST(FXHGPlacement, ATransformGivesAnUnscaledPlacementAndItsUniformScale) {
  // A quarter turn about y, scaled by 2 on every axis, at (1, 2, 3).
  Mtx34 t = {};
  t.m[0][2] = 2.0f;
  t.m[2][0] = -2.0f;
  t.m[1][1] = 2.0f;
  t.m[0][3] = 1.0f;
  t.m[1][3] = 2.0f;
  t.m[2][3] = 3.0f;
  // The columns: x -> (0, 0, -2), y -> (0, 2, 0), z -> (2, 0, 0).
  QFX::FXPosDir p;
  tl_float32 scale = 0.0f;
  FXHGPlacementFromMatrix(t, &p, &scale);
  // The scale is the length of the first column: (0, 0, -2) gives 2.
  EXPECT_FLOAT_EQ(2.0f, scale);
  EXPECT_EQ(1.0f, p.position.x);
  EXPECT_EQ(3.0f, p.position.z);
  const tl_float32 n = p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y + p.rotation.z * p.rotation.z +
                       p.rotation.w * p.rotation.w;
  EXPECT_NEAR(1.0f, n, 1e-5f);  // unscaled: a unit rotation
  // A quarter turn has a half angle of 45 degrees, so y and w are both about 0.7071 in size. The
  // sign is ignored because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(std::sqrt(0.5f), std::fabs(p.rotation.y), 1e-5f);
  EXPECT_NEAR(std::sqrt(0.5f), std::fabs(p.rotation.w), 1e-5f);
  // A zero first column: scale 0, and its components stay zero.
  Mtx34 flat = t;
  flat.m[0][0] = flat.m[1][0] = flat.m[2][0] = 0.0f;
  // The other two columns still have length 2, so a scale of 0 shows that the first column alone
  // decides it.
  FXHGPlacementFromMatrix(flat, &p, &scale);
  EXPECT_EQ(0.0f, scale);
}

}  // namespace ze4va_manager_test
