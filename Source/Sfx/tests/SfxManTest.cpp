/*
 * Runs the effect spawning layer, SfxMan, on a real graphics system and effect library but without
 * a graphics thread. Calls to SfxMan leave commands in the system's writer; the tests read those
 * packets back, or execute them in place, and compare them with the state of the spawned
 * instances. The fixture builds the systems from the bottom up and takes them down in reverse, and
 * a test calls Make when it wants the instance itself. A derived fixture adds a file manager with
 * a scripted pipeline for the binder tests, and small entity classes at the end record what a
 * block scene lets through.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/SfxMan.h"
#include "Source/Sfx/ZarnFxAdapter.h"
#include "Source/Sfx/ZarnFxBlockSceneEntity.h"
#include "Source/Sfx/zarnFxManagerBase.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace sfx_man_test {

using namespace NS_ZARN;

// The id is the number in the resource name: 10 finds the definition that SetUp loads as f0000010,
// padded to seven digits.
constexpr tl_int32 kEffect = 10;

// The game's manager without frames to submit (the test system has no graphics thread).
class QuietManager : public zarnFxManagerBase {
 public:
  using zarnFxManagerBase::zarnFxManagerBase;

 protected:
  void SubmitEmptyFrame() override {}
};

// SetUp leaves SfxMan without an instance, so that a test can first see what happens without one.
// The hooks handed to SfxMan are static and would outlast a test, which is why TearDown sets them
// back to null.
class SfxManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 64;
    config.commandBufferSize = 0x10000;
    // Built by placement new in memory from the runtime heap, so delete cannot be used on it:
    // TearDown calls the destructor and then gives the memory back to the same heap.
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
    ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
    QFX::FXSetBasicActionHandlersEnabled(true);
    QFX::FXInstallBasicActionInfoProvider();
    ASSERT_TRUE(QfxMan::Create());
    GWTools::FxrImage image;
    std::string error;
    // The smallest definition the tests need, one effect with a single idle state, is written from
    // text into a byte image and loaded from there without a file.
    ASSERT_TRUE(GWTools::WriteFxr("type fx group=0\nstate idle fx\n", &image, &error)) << error;
    effect_ = QfxMan::GetInstance()->LoadQfx(u"f0000010", image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()));
    ASSERT_NE(nullptr, effect_);
  }
  void TearDown() override {
    // Goes first, while the effect library, the definitions and the graphics system it works with
    // are still there.
    SfxMan::Destroy();
    SfxMan::SetOptionByteSource(nullptr);
    SfxMan::SetBlockSceneLookup(nullptr);
    SfxMan::SetManagerMaker(nullptr);
    // Null when SetUp stopped before loading it or when a test has already released it; a second
    // release must not happen.
    if (effect_) QfxMan::GetInstance()->ReleaseQfx(effect_);
    QfxMan::Destroy();
    QFX::FXSystemShutdown();
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
  }
  void Make(bool debugger = false) {
    // The maker has to be in place before Create, which obtains the manager through it.
    SfxMan::SetManagerMaker([](TLKR::TLAllocator* heap, DbgMenuNode* root) -> zarnFxManagerBase* {
      return new (4, heap) QuietManager(root);
    });
    ASSERT_TRUE(SfxMan::Create(TLGetDefaultHeap(), system_, nullptr, debugger, 0));
    ASSERT_NE(nullptr, SfxMan::GetManager());
    // Throws away the commands that creation wrote, so that a test's first look holds its own
    // packets alone.
    Packets();
  }
  struct Packet {
    tl_uint32 code;
    tl_uint32 target;
    std::vector<tl_uint8> payload;  // the draw-parameter bytes of 0x8025, 16 bytes of 0x8049
  };
  // Reads the packets written since the last call and empties the writer. Each call therefore
  // consumes what it returns: a test that wants a clean start calls it, or Records, and ignores
  // the result.
  std::vector<Packet> Packets() {
    std::vector<Packet> out;
    TLHG::HGCommandWriter* w = system_->GetWriter();
    // Closes the packet still being written; the reader goes from one finished packet to the next.
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    while (reader.NextPacket()) {
      Packet p{reader.code, reader.target, {}};
      if (reader.code == ZE4VA::kFXHGCmdParameterBlock) {
        // The address comes before the size in the packet and has to be read past, even though its
        // value is not used.
        reader.ReadAddress();
        const tl_uint32 size = reader.ReadU32();
        const auto* bytes = static_cast<const tl_uint8*>(reader.ReadBytes(size));
        p.payload.assign(bytes, bytes + size);
      } else if (reader.code == kZarnFxCmdSetBlockSceneMask) {
        const auto* bytes = static_cast<const tl_uint8*>(reader.ReadBytes(16));
        p.payload.assign(bytes, bytes + 16);
      }
      out.push_back(p);
    }
    w->Reset(w->GetBase(), w->GetSize());
    return out;
  }
  // The draw-parameter records sent since the last look.
  std::vector<SfxDrawParamRecord> Records() {
    std::vector<SfxDrawParamRecord> out;
    for (const Packet& p : Packets()) {
      // Parameter blocks of another size are not draw-parameter records and are passed over.
      if (p.code != ZE4VA::kFXHGCmdParameterBlock || p.payload.size() != sizeof(SfxDrawParamRecord)) continue;
      SfxDrawParamRecord r;
      // Copied rather than cast, since a byte vector holds no SfxDrawParamRecord object to point
      // at.
      std::memcpy(&r, p.payload.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }
  // Gives null for an empty handle. The pointer belongs to the instance, so it has to be fetched
  // again after another spawn into the same handle.
  static const FxInstanceRecord* RecordOf(const QfxEffectHandle& h) {
    return h.GetInstance() ? static_cast<const FxInstanceRecord*>(h.GetInstance()->GetDrawRecord()) : nullptr;
  }
  static SfxPlacement At(tl_float32 x) {
    SfxPlacement p = {};
    p.position = {x, 0.0f, 0.0f, 1.0f};
    p.rotation = {0.0f, 0.0f, 0.0f, 2.0f};
    return p;
  }
  TLHG::HGSystem* system_ = nullptr;
  QfxResCap* effect_ = nullptr;
};

// Two ways to get nothing: -1 is no id at all, and 77 is an id for which no definition is loaded.
// Neither may leave a parameter block in the command stream.
TEST_F(SfxManTest, NoIdOrNoDefinitionGivesAnEmptyHandleAndSendsNoParameters) {
  Make();
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, -1, At(0));
  EXPECT_TRUE(h.IsEmpty());
  SfxMan::SpawnEffectWithTransform(&h, nullptr, 77, At(0));
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_TRUE(Records().empty());
  // The effect that exists: its record and display-group word 8.
  SfxMan::SpawnEffectWithTransform(&h, nullptr, kEffect, At(1));
  ASSERT_FALSE(h.IsEmpty());
  const auto records = Records();
  ASSERT_EQ(1u, records.size());
  // Without an owner the light and fog ids are -2, which differs from the -1 that an owner without
  // an area gives; the scattering id is -1 in both cases.
  EXPECT_EQ(-2, records[0].lightId);
  EXPECT_EQ(-2, records[0].fogId);
  EXPECT_EQ(-1, records[0].scatteringId);
  const FxInstanceRecord* r = RecordOf(h);
  ASSERT_TRUE(r && r->parameterBlock);
  EXPECT_EQ(8u, *static_cast<const tl_uint32*>(r->parameterBlock));
  // Without a parent it went under the default effect scene.
  EXPECT_EQ(SfxMan::GetDefaultScene(), r->targetScene);
}

TEST_F(SfxManTest, DrawParametersOfOwnersFixedLightAndTheDisplayWord) {
  Make();
  QfxEffectHandle h;
  SfxOwner owner;  // all-zero draw groups
  // With -1 for the area the rows 3, 4 and 5 are of no use, and all three ids become -1.
  SfxOwnerIdsFromModel(&owner, -1, 3, 4, 5);
  SfxMan::SpawnEffectWithTransform(&h, &owner, kEffect, At(0));
  auto records = Records();
  ASSERT_EQ(1u, records.size());
  // Draw groups that are all zero are sent as all ones. As soon as one bit is set, as with 0x10
  // further down, the words go out unchanged, including the zero ones.
  for (tl_uint32 w : records[0].drawGroups) EXPECT_EQ(0xFFFFFFFFu, w);
  EXPECT_EQ(-1, records[0].lightId);
  EXPECT_EQ(-1, records[0].fogId);
  EXPECT_EQ(-1, records[0].scatteringId);

  // Area byte 0x2A is area 5; a row of 128 or more is none.
  SfxOwnerIdsFromModel(&owner, 0x2A, 3, 200, 7);
  owner.drawGroups[2] = 0x10;
  SfxMan::SpawnEffectWithTransform(&h, &owner, kEffect, At(0));
  records = Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(0x10u, records[0].drawGroups[2]);
  EXPECT_EQ(0u, records[0].drawGroups[0]);
  // An id holds the area in its high byte and the row in its low byte: area 5 and row 3 give
  // 0x503, and row 7 gives 0x507. Row 200 is not below 128, so the fog id is -1.
  EXPECT_EQ(0x503, records[0].lightId);
  EXPECT_EQ(-1, records[0].fogId);
  EXPECT_EQ(0x507, records[0].scatteringId);

  SfxMan::SpawnEffectWithFixedLight(&h, kEffect, At(0));
  records = Records();
  ASSERT_EQ(1u, records.size());
  // The fixed light is area 11, row 2; fog and scattering stay unset.
  EXPECT_EQ(0x0B02, records[0].lightId);
  EXPECT_EQ(-1, records[0].fogId);
  EXPECT_EQ(-1, records[0].scatteringId);

  const tl_uint32 groups[4] = {1, 0, 0, 0};
  SfxMan::ApplyDrawParameters(&h, 0, 1, 2, 3, groups);
  ASSERT_TRUE(RecordOf(h) && RecordOf(h)->parameterBlock);
  // Display group 0 gives the word 1, bit 0, in place of the 8 that a plain spawn leaves.
  EXPECT_EQ(1u, *static_cast<const tl_uint32*>(RecordOf(h)->parameterBlock));

  // Either part being negative makes the whole id -1. Otherwise bits above the low byte are
  // dropped: 0x17F becomes 0x7F and 0x102 becomes 0x02, giving 0x7F02.
  EXPECT_EQ(-1, SfxMakeParamId(-1, 3));
  EXPECT_EQ(-1, SfxMakeParamId(4, -1));
  EXPECT_EQ(0x7F02, SfxMakeParamId(0x17F, 0x102));
}

// The request is used up by the next Update: that step applies mask 6, and the one after it goes
// back to -1 and shows everything again. The first effect keeps its display word 8, which has no
// bit in common with 6, so it is the one hidden.
TEST_F(SfxManTest, ADisplayMaskRequestLastsOneUpdate) {
  Make();
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, kEffect, At(0));
  ASSERT_FALSE(h.IsEmpty());
  QFX::FXInstance* i = h.GetInstance();
  // An effect of display group 2, which mask 6 lets through.
  QfxEffectHandle other;
  SfxMan::SpawnEffectWithTransform(&other, nullptr, kEffect, At(1));
  ASSERT_FALSE(other.IsEmpty());
  const tl_uint32 groups[4] = {0, 0, 0, 0};
  SfxMan::ApplyDrawParameters(&other, 2, -1, -1, -1, groups);
  // Taken before the request, so that the step's effect on the state bits can be told from what
  // was already there.
  const tl_uint32 state = i->GetState();
  SfxMan::RequestDisplayMask();
  SfxMan::Update(1.0f / 30);
  EXPECT_EQ(6, SfxMan::GetAppliedDisplayMask());
  EXPECT_FALSE(i->IsShown());
  // Hidden by reason 0 alone (the settled bit may change with the step).
  const tl_uint32 reasons = ~(1u << QFX::FXInstance::kSettledBit);
  // Bit 0 is set while nothing hides the effect for that reason. The expected value is the old
  // state with this bit cleared and the others, apart from the settled bit, as they were.
  EXPECT_EQ(state & reasons & ~1u, i->GetState() & reasons);
  EXPECT_TRUE(other.GetInstance()->IsShown());
  SfxMan::Update(1.0f / 30);
  EXPECT_EQ(-1, SfxMan::GetAppliedDisplayMask());
  EXPECT_TRUE(i->IsShown());
  EXPECT_TRUE(other.GetInstance()->IsShown());
}

TEST_F(SfxManTest, TheRegionComesFromTheOptionByteUnlessTheDebugSwitchHoldsIt) {
  Make();
  // Static so that the lambda can read it without a capture; a lambda that captures does not
  // convert to a plain function pointer.
  static tl_int32 option = -1;
  SfxMan::SetOptionByteSource([] { return option; });
  QFX::FXManager* fx = SfxMan::GetManager()->GetFxManager();
  struct Case {
    tl_int32 option;
    tl_uint32 region;
  };
  SfxMan::SetEffectRegion(7);
  // The order matters for the first case: -1 means no option byte and leaves the region at the 7
  // set just before. After it, 0 and 3 both give region 2, 1 gives 0 and 2 gives 1.
  for (const Case& c : {Case{-1, 7}, Case{0, 2}, Case{3, 2}, Case{1, 0}, Case{2, 1}}) {
    option = c.option;
    SfxMan::Update(0.0f);
    EXPECT_EQ(c.region, *SfxMan::EffectRegionAddress()) << "option " << c.option;
    EXPECT_EQ(c.region, fx->GetUserSlot(0)) << "option " << c.option;
  }
  *SfxMan::DebugRegionSwitchAddress() = true;
  *SfxMan::EffectRegionAddress() = 9;
  // Option 0 would turn the region into 2. With the debug switch on, the 9 written by hand stays
  // and is still passed on to user slot 0.
  option = 0;
  SfxMan::Update(0.0f);
  EXPECT_EQ(9u, fx->GetUserSlot(0));
}

TEST_F(SfxManTest, BindersBySlotAndTheDebuggerSelector) {
  // Without a file manager nothing is registered, but the slots keep their areas.
  Make(true);
  EXPECT_TRUE(SfxMan::UsesDebugger());
  EXPECT_NE(nullptr, SfxMan::GetManager());
  // Starts as true, so the later check for false shows that the call really wrote it.
  bool held = true;
  // Slot 27 is one past the last block slot, 26, and area slot 9 does not exist either. Loading
  // into them is ignored and asking for their area gives -1.
  SfxMan::LoadBlockBinder(27, 5, 2);
  EXPECT_EQ(-1, SfxMan::GetBlockSlotArea(27, &held));
  SfxMan::LoadAreaBinder(9, 5);
  EXPECT_EQ(-1, SfxMan::GetAreaSlotArea(9, &held));
  SfxMan::LoadAreaBinder(0, 99);
  // The slot remembers its area even though no binder is held for it; held is what tells the two
  // apart.
  EXPECT_EQ(99, SfxMan::GetAreaSlotArea(0, &held));
  EXPECT_FALSE(held);
  SfxMan::LoadBlockBinder(26, 5, 2);
  EXPECT_EQ(5, SfxMan::GetBlockSlotArea(26, &held));
  SfxMan::ReleaseBlockBinder(26);
  EXPECT_EQ(-1, SfxMan::GetBlockSlotArea(26, &held));
  SfxMan::ReleaseAreaBinder(0);
  EXPECT_EQ(-1, SfxMan::GetAreaSlotArea(0, &held));
  // The debugger's manager spawns as the normal one would.
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, kEffect, At(0));
  EXPECT_FALSE(h.IsEmpty());
}

// The spawning layer over a file manager whose pipeline answers when the test says so.
class SfxManFilesTest : public SfxManTest {
 protected:
  void SetUp() override {
    SfxManTest::SetUp();
    // The base SetUp has run by now, and the resource manager is set up afresh with the capacities
    // given here.
    TLDestroyFileDeviceManager();
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10));
    ASSERT_TRUE(FileMan::CreateWithPort(&port));
    files = FileMan::GetInstance();
  }
  void TearDown() override {
    // Destroyed before the file manager, since its slots can still hold binders there. The base
    // TearDown destroys it once more, which then finds no instance.
    SfxMan::Destroy();
    // Whatever is still loading is answered as abandoned, as at shutdown.
    for (tl_int32 q = 0; files && q < FileMan::kQueueCount; ++q) {
      FileManLoadQueue* queue = files->GetQueue(q);
      for (tl_uint32 i = 0; i < queue->GetCount(); ++i) port.Post(queue->At(i), -256);
    }
    FileMan::Shutdown();
    EXPECT_TRUE(TLResourceManager::Shutdown());
    TLDestroyFileDeviceManager();
    SfxManTest::TearDown();
  }
  // A member of the fixture, so it outlives the file manager that was given its address and is
  // shut down in TearDown.
  filetest::ScriptedPort port;
  FileMan* files = nullptr;
};

// The area and block binders over a file manager whose pipeline records the requests:
// each slot registers the binder its numbers name, and numbers outside two digits ask
// for nothing.
TEST_F(SfxManFilesTest, AreaAndBlockBindersAreNamedByTheirNumbers) {
  // Sums the requests over all queues, so the test does not depend on which queue a binder goes
  // to.
  auto queued = [this] {
    tl_uint32 n = 0;
    for (tl_int32 q = 0; q < FileMan::kQueueCount; ++q) n += files->GetQueue(q)->GetCount();
    return n;
  };
  Make();
  struct Case {
    tl_uint32 slot;
    tl_int32 area, block;  // block -1: an area slot
    const tl_wchar* name;  // null: nothing registered
  };
  // Area and block slots are separate sets, so slot 0 can hold area 5 and block 5/2 at once. For a
  // block, -2 stands in as the negative number, because -1 already picks the area path of the
  // loop.
  const Case cases[] = {
      {0, 5, -1, u"qfxbnd:/ZARN_SfxBnd_m05.qfxbnd"},
      {1, 10, -1, u"qfxbnd:/ZARN_SfxBnd_m10.qfxbnd"},
      {2, 99, -1, nullptr},
      {3, -1, -1, nullptr},
      {0, 5, 2, u"qfxbnd:/ZARN_SfxBnd_m05_02.qfxbnd"},
      {1, 18, 10, u"qfxbnd:/ZARN_SfxBnd_m18_10.qfxbnd"},
      {2, 5, 100, nullptr},
      {3, 5, -2, nullptr},
      {26, 99, 0, nullptr},
  };
  for (const Case& c : cases) {
    const tl_uint32 before = queued();
    if (c.block == -1) {
      SfxMan::LoadAreaBinder(c.slot, c.area);
    } else {
      SfxMan::LoadBlockBinder(c.slot, c.area, c.block);
    }
    bool held = false;
    const tl_int32 area =
        c.block == -1 ? SfxMan::GetAreaSlotArea(c.slot, &held) : SfxMan::GetBlockSlotArea(c.slot, &held);
    // The slot reports the area it was given even when the numbers name no binder, -1 included.
    EXPECT_EQ(c.area, area) << c.area << "/" << c.block;
    EXPECT_EQ(c.name != nullptr, held) << c.area << "/" << c.block;
    // One new request for a named binder and none otherwise; the difference is taken per case
    // because earlier requests are still queued.
    EXPECT_EQ(c.name ? before + 1 : before, queued()) << c.area << "/" << c.block;
    if (c.name) {
      EXPECT_NE(nullptr, files->FindFileCap(c.name)) << c.area << "/" << c.block;
    }
  }
  // A slot loaded again gives its earlier binder back first; releasing gives up the rest.
  SfxMan::LoadAreaBinder(0, 6);
  EXPECT_EQ(nullptr, files->FindFileCap(u"qfxbnd:/ZARN_SfxBnd_m05.qfxbnd"));
  EXPECT_NE(nullptr, files->FindFileCap(u"qfxbnd:/ZARN_SfxBnd_m06.qfxbnd"));
  // Covers the slots that hold a binder. Slot 26 was loaded too, but area 99 left it without one.
  for (tl_uint32 slot = 0; slot < 4; ++slot) {
    SfxMan::ReleaseAreaBinder(slot);
    SfxMan::ReleaseBlockBinder(slot);
  }
  EXPECT_EQ(nullptr, files->FindFileCap(u"qfxbnd:/ZARN_SfxBnd_m06.qfxbnd"));
  EXPECT_EQ(nullptr, files->FindFileCap(u"qfxbnd:/ZARN_SfxBnd_m18_10.qfxbnd"));
}

// An area binder with a sound definition and a damaged one: the damaged one fails its
// capsule and makes no effect, the sound one spawns.
TEST_F(SfxManFilesTest, ADamagedDefinitionOfABinderMakesNoEffectAndTheOthersRunOn) {
  Make();
  GWTools::FxrImage image;
  std::string error;
  ASSERT_TRUE(GWTools::WriteFxr("type fx group=0\nstate idle fx\n", &image, &error)) << error;
  const std::string sound(image.bytes.begin(), image.bytes.end());
  std::string file, data;
  // The damaged entry is the same image cut off after 40 bytes, so it has a proper start and then
  // ends too early.
  ASSERT_TRUE(gwtools::WriteBnd3({{u"f0211050.qfx", sound, 0}, {u"f0211051.qfx", sound.substr(0, 40), 1}},
                                 gwtools::Bnd3Options(), file, data, &error))
      << error;
  SfxMan::LoadAreaBinder(0, 10);
  // Lets the file manager take up the queued request before the test delivers its bytes.
  files->Update();
  FileCap* binder = files->FindFileCap(u"qfxbnd:/ZARN_SfxBnd_m10.qfxbnd");
  ASSERT_NE(nullptr, binder);
  port.Deliver(binder, file);
  // Completion may take several updates. The limit of four makes a binder that never completes
  // fail the next check instead of hanging the test.
  for (int i = 0; i < 4 && !binder->IsComplete(); ++i) files->Update();
  ASSERT_TRUE(binder->IsComplete());
  QfxResCap* damaged = QfxMan::GetInstance()->FindQfx(u"f0211051");
  // Two outcomes are accepted: no capsule under that name, or a capsule that carries no
  // definition.
  EXPECT_TRUE(!damaged || !damaged->GetEffectDefinition());
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, 211051, At(0));
  EXPECT_TRUE(h.IsEmpty());
  SfxMan::SpawnEffectWithTransform(&h, nullptr, 211050, At(0));
  EXPECT_FALSE(h.IsEmpty());
  SfxMan::Update(1.0f / 30);
  // The binder's release takes its effect first.
  SfxMan::ReleaseAreaBinder(0);
  // Gives the file manager steps in which to finish the release before the name is looked up
  // again.
  for (int i = 0; i < 4; ++i) files->Update();
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_EQ(nullptr, QfxMan::GetInstance()->FindQfx(u"f0211050"));
}

TEST_F(SfxManTest, TheEnvironmentColourReachesTheAdapter) {
  const tl_float32 colour[4] = {0.25f, 0.5f, 0.75f, 0.0f};
  SfxMan::SetEnvironmentColour(colour);  // no instance: nothing happens
  Make();
  // Points at the adapter's own array, so the second round of checks sees the new colour through
  // the same pointer. The zeros in the first round show that the call made before Make was not
  // kept for later.
  const tl_float32* held = SfxMan::GetManager()->GetGameAdapter()->GetEnvironmentColour();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0.0f, held[i]);
  SfxMan::SetEnvironmentColour(colour);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], held[i]) << i;
}

TEST_F(SfxManTest, MapPieceSpawnsGoUnderTheirBlocksScene) {
  Make();
  // Static for the lookup lambda below, which has to do without a capture.
  static tl_uint32 scene = 0;
  scene = SfxMan::CreateBlockScene();
  ASSERT_NE(0u, scene);
  SfxMapPiece piece;
  piece.blockSlot = 3;
  piece.areaNo = 10;
  piece.lightRow = 1;
  piece.fogRow = 2;
  piece.scatteringRow = -1;
  piece.drawGroups[0] = 4;
  QfxEffectHandle h;
  // No field area: nothing.
  SfxMan::SpawnEffectOnMapPiece(&h, kEffect, piece, At(0));
  EXPECT_TRUE(h.IsEmpty());
  // The lookup answers two things: whether there is a field area, and the scene of a block slot,
  // with 0 for none. Here slot 3 alone has a scene.
  SfxMan::SetBlockSceneLookup([](tl_int32 slot, bool* field) -> tl_uint32 {
    *field = true;
    return slot == 3 ? scene : 0;
  });
  // Drops the packets of the scene's creation, so that the count below is that of the spawn.
  Records();
  SfxMan::SpawnEffectOnMapPiece(&h, kEffect, piece, At(0));
  ASSERT_FALSE(h.IsEmpty());
  EXPECT_EQ(scene, RecordOf(h)->targetScene);
  const auto records = Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(4u, records[0].drawGroups[0]);
  // The piece gives its area as a plain number: area 10 and row 1 make 0xA01. A row of -1 gives
  // -1.
  EXPECT_EQ(0xA01, records[0].lightId);
  EXPECT_EQ(0xA02, records[0].fogId);
  EXPECT_EQ(-1, records[0].scatteringId);
  // This slot has no scene in the lookup, so nothing is spawned and the handle ends up empty.
  piece.blockSlot = -1;
  SfxMan::SpawnEffectOnMapPiece(&h, kEffect, piece, At(0));
  EXPECT_TRUE(h.IsEmpty());
  // Releasing the scene detaches it from the manager's scene, then deletes it.
  SfxMan::ReleaseBlockScene(scene);
  const auto packets = Packets();
  ASSERT_EQ(2u, packets.size());
  EXPECT_EQ(scene, packets[1].target);
  EXPECT_EQ(TLHG::kHGCmdRelease, packets[1].code);
}

TEST_F(SfxManTest, ADefinitionGoingAwayTakesItsEffectsFirst) {
  Make();
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, kEffect, At(0));
  ASSERT_FALSE(h.IsEmpty());
  QFX::FXManager* fx = SfxMan::GetManager()->GetFxManager();
  // Fetched while the definition is alive. After the release the key serves as a value to look up
  // and must not be read through.
  const void* key = QfxMan::GetInstance()->FindQfx(u"f0000010")->GetEffectDefinition()->resourceKey;
  ASSERT_TRUE(fx->IsResourceRegistered(key));
  // The capsule's release tells the spawning layer, which deletes the effect and the
  // manager's entry before the definition is freed.
  QfxMan::GetInstance()->ReleaseQfx(effect_);
  // Keeps TearDown from releasing the capsule a second time.
  effect_ = nullptr;
  EXPECT_FALSE(fx->IsResourceRegistered(key));
  EXPECT_TRUE(h.IsEmpty());
  // The adapter no longer holds the freed definition: registering the same key again (a
  // later visit's binder) finds nothing to load rather than reading freed memory.
  QFX::FXCreatableEffect* entry = nullptr;
  bool retry = true;
  EXPECT_FALSE(SfxMan::GetManager()->GetGameAdapter()->LoadResource(nullptr, key, &entry, &retry));
  EXPECT_EQ(nullptr, entry);
  // A further step has to run with the effect and its definition gone.
  SfxMan::Update(1.0f / 30);
}

TEST(SfxManFacing, TheFacingMatrixAimsFromTheReferencePoint) {
  SfxHitRecord hit;
  hit.reference = {1.0f, 2.0f, 3.0f, 1.0f};
  hit.distance = 0.5f;
  Mtx44 m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  // Straight above: identity rotation rows, translation half a metre up.
  m.m[3][0] = 1.0f;
  m.m[3][1] = 7.0f;
  m.m[3][2] = 3.0f;
  // The reference is (1, 2, 3) and the target (1, 7, 3), so the direction is straight up and the
  // position is 2 + 0.5 = 2.5 in y. Up crossed with itself is zero and would give no first row,
  // hence the identity rows.
  Mtx44 out = SfxMan::BuildFacingMatrix(hit, m);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, out.m[r][c]) << r << "," << c;
  }
  EXPECT_FLOAT_EQ(1.0f, out.m[3][0]);
  EXPECT_FLOAT_EQ(2.5f, out.m[3][1]);
  EXPECT_FLOAT_EQ(3.0f, out.m[3][2]);
  EXPECT_FLOAT_EQ(1.0f, out.m[3][3]);
  // Along +x: the third row is the direction, the first up x f.
  m.m[3][0] = 5.0f;
  m.m[3][1] = 2.0f;
  // The target is now (5, 2, 3), so the direction f is (1, 0, 0). Up x f is (0, 1, 0) x (1, 0, 0)
  // = (0, 0, -1), the first row, and the position moves to 1 + 0.5 = 1.5 in x.
  out = SfxMan::BuildFacingMatrix(hit, m);
  EXPECT_FLOAT_EQ(1.0f, out.m[2][0]);
  EXPECT_FLOAT_EQ(-1.0f, out.m[0][2]);
  EXPECT_FLOAT_EQ(1.0f, out.m[1][1]);
  EXPECT_FLOAT_EQ(1.5f, out.m[3][0]);
  // At the reference point itself: the input's rotation rows stay (not three zero rows).
  Mtx44 turned = {};
  turned.m[0][1] = 1.0f;
  turned.m[1][0] = -1.0f;
  turned.m[2][2] = 1.0f;
  turned.m[3][0] = 1.0f;
  turned.m[3][1] = 2.0f;
  turned.m[3][2] = 3.0f;
  turned.m[3][3] = 1.0f;
  // Target and reference coincide, so there is no direction to move along either: y stays 2
  // without the half metre.
  out = SfxMan::BuildFacingMatrix(hit, turned);
  EXPECT_EQ(1.0f, out.m[0][1]);
  EXPECT_EQ(-1.0f, out.m[1][0]);
  EXPECT_EQ(1.0f, out.m[2][2]);
  EXPECT_FLOAT_EQ(1.0f, out.m[3][0]);
  EXPECT_FLOAT_EQ(2.0f, out.m[3][1]);
}

// Uses TEST and not the fixture, so no system exists at all. Spawning leaves the handle empty and
// a block scene comes back as 0.
TEST(SfxManAbsent, EveryOperationIsSafeWithoutTheInstance) {
  QfxEffectHandle h;
  SfxMan::SpawnEffectWithTransform(&h, nullptr, 10, SfxPlacement{});
  EXPECT_TRUE(h.IsEmpty());
  SfxMan::Update(0.1f);
  SfxMan::LoadAreaBinder(0, 5);
  SfxMan::ReleaseEffectResource(&h);
  EXPECT_EQ(0u, SfxMan::CreateBlockScene());
  // The address functions still return a pointer that can be read, with a value of zero behind it,
  // so callers need no null check.
  EXPECT_EQ(0.0f, *SfxMan::SystemStressAddress());
  EXPECT_EQ(0u, *SfxMan::EffectRegionAddress());
  EXPECT_EQ(nullptr, SfxMan::GetManager());
}

// ---- the block scene entity

// A plain draw entity with its own mask and an effect draw entity with or without a
// draw-parameter record, each noting its offers.
std::vector<tl_int32>* g_offers = nullptr;

// Reports its mask through GetDrawGroupMask, which is what a scene can compare with its own. Being
// offered adds its id to g_offers, which must point at a live vector by then.
class PlainEntity : public TLHG::HGDrawEntity {
 public:
  PlainEntity(TLHG::HGSystem* s, tl_uint32 h, tl_int32 id, tl_uint32 mask0) : HGDrawEntity(s, h, 0, 1), id_(id) {
    mask_[0] = mask0;
  }
  void GetDrawGroupMask(tl_uint32 out[4]) override { std::memcpy(out, mask_, 16); }
  void OfferTo(TLHG::HGDrawEntitySelector*) override { g_offers->push_back(id_); }
  tl_int32 id_;
  tl_uint32 mask_[4] = {0, 0, 0, 0};
};

class EffectEntity : public ZE4VA::FXHGDrawEntity {
 public:
  EffectEntity(TLHG::HGSystem* s, tl_uint32 h, tl_int32 id, const tl_uint8* record)
      : FXHGDrawEntity(s, h, 0, 1), id_(id), record_(record) {}
  tl_uint32 GetDrawKind() const override { return ZE4VA::kFXHGDrawKindParticle; }
  void GetSortCenter(tl_float32 p[4], tl_float32* bias) override {
    p[0] = p[1] = p[2] = 0.0f;
    p[3] = 1.0f;
    *bias = 0.0f;
  }
  // The record is borrowed and has to outlive the entity. A null record is reported with size 0,
  // which stands for an effect without draw parameters.
  const tl_uint8* GetDrawParamRecord(tl_uint32* size) const override {
    *size = record_ ? 24 : 0;
    return record_;
  }
  void OfferTo(TLHG::HGDrawEntitySelector*) override { g_offers->push_back(id_); }
  tl_int32 id_;
  const tl_uint8* record_;
};

// Keeps the constructor arguments until CreateEntity is called with the system and the handle, and
// then builds the entity from them.
class PlainSeed : public TLHG::HGEntitySeed {
 public:
  PlainSeed(tl_int32 id, tl_uint32 mask0) : id_(id), mask0_(mask0) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<PlainEntity>(system, handle, id_, mask0_);
  }
  tl_int32 id_;
  tl_uint32 mask0_;
};

class EffectSeed : public TLHG::HGEntitySeed {
 public:
  EffectSeed(tl_int32 id, const tl_uint8* record) : id_(id), record_(record) {}
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<EffectEntity>(system, handle, id_, record_);
  }
  tl_int32 id_;
  const tl_uint8* record_;
};

// The public using-declarations make the base's constructors and CreateFromSeed available to the
// test.
class TestFactory : public ZE4VA::FXHGEntityFactory {
 public:
  using ZE4VA::FXHGEntityFactory::FXHGEntityFactory;
  using ZE4VA::FXHGEntityFactory::CreateFromSeed;
};

TEST_F(SfxManTest, BlockScenesLetThroughWhatMeetsTheirMask) {
  Make();
  std::vector<tl_int32> offers;
  g_offers = &offers;
  const tl_uint32 scene = SfxMan::CreateBlockScene();
  ASSERT_NE(0u, scene);
  TLHG::HGEntityManager* entities = system_->GetEntityManager();
  // Executes the written commands on this thread, in place of the graphics thread, and empties the
  // writer. Until this has run, a handle from the test has no live entity to find.
  auto replay = [&] {
    TLHG::HGCommandWriter* w = system_->GetWriter();
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    TLHG::HGExecuteCommandStream(system_, entities, &reader);
    w->Reset(w->GetBase(), w->GetSize());
  };
  // Clears the list, lets the scene offer its entities and returns a copy, so each call shows one
  // pass.
  auto offer = [&] {
    offers.clear();
    TLHG::HGDrawEntitySelector selector(system_);
    static_cast<TLHG::HGDrawEntity*>(entities->FindLiveEntity(scene))->OfferTo(&selector);
    return offers;
  };
  tl_uint8 record[24] = {};
  // The first byte of the record is the low byte of draw-group word 0, so 0x02 is bit 1, the same
  // mask the plain entity gets.
  record[0] = 0x02;  // draw group 1
  TestFactory factory(system_);
  const tl_uint32 plain = factory.CreateFromSeed<PlainSeed>(1, 0x02u);
  const tl_uint32 effect = factory.CreateFromSeed<EffectSeed>(2, static_cast<const tl_uint8*>(record));
  const tl_uint32 bare = factory.CreateFromSeed<EffectSeed>(3, static_cast<const tl_uint8*>(nullptr));
  for (tl_uint32 e : {plain, effect, bare}) TLHG::HGCommandWriter::PushCmd56(system_->GetWriter(), scene, e);
  replay();
  // The cast also checks that the handle led to a block scene entity and not to some other kind.
  auto* s = dynamic_cast<ZarnFxBlockSceneEntity*>(entities->FindLiveEntity(scene));
  ASSERT_NE(nullptr, s);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0xFFFFFFFFu, s->GetDrawGroupMask()[i]);
  // Every entity added now reports group-mask word 8.
  for (tl_uint32 e : {plain, effect, bare}) {
    EXPECT_EQ(8u, static_cast<TLHG::HGDrawEntity*>(entities->FindLiveEntity(e))->GetGroupMask());
  }
  EXPECT_EQ((std::vector<tl_int32>{1, 2, 3}), offer());
  struct Case {
    tl_uint32 mask0;
    std::vector<tl_int32> offered;
  };
  // An entity passes when its mask shares a bit with the scene's: 0x02 & 0x04 is 0, so entities 1
  // and 2 drop out, while 0x02 & 0x02 lets them in. Entity 3 has no record to test and passes even
  // under mask 0.
  for (const Case& c : {Case{0x04, {3}}, Case{0x02, {1, 2, 3}}, Case{0, {3}}}) {
    const tl_uint32 mask[4] = {c.mask0, 0, 0, 0};
    ZarnFxWriteBlockSceneMask(system_->GetWriter(), scene, mask);
    replay();
    EXPECT_EQ(c.offered, offer()) << "mask " << c.mask0;
  }
  // The releases are commands too and need the replay. Only then is g_offers cleared, as the
  // vector it points at ends with this test.
  for (tl_uint32 e : {scene, plain, effect, bare}) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), e);
  replay();
  g_offers = nullptr;
}

}  // namespace sfx_man_test
