#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Movement/FXMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Sfx/FxLoopingActions.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/ZarnFxDrawEntityHostPointLight.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"
#include "Source/Sfx/zarnFxManagerBase.h"
#include "tools/fxrwrite/FxrWriter.h"

namespace zarn_fx_manager_test {

using namespace NS_ZARN;

// What the sound service was asked: plays (category, number) and cue commands.
struct SoundLog {
  std::vector<std::pair<tl_uint32, tl_int32>> plays;
  std::vector<std::pair<tl_uint32, tl_uint32>> commands;  // (cue, command)
  std::vector<tl_float32> values;
  tl_int32 moves = 0;
  tl_uint32 nextCue = 1;
  bool refuse = false;
};
SoundLog* g_sound = nullptr;

const ZarnFxSoundService kSound = {
    [](tl_uint32 category, tl_int32 number, const tl_float32*, tl_uint32* cue, tl_uint32* emitter) {
      g_sound->plays.push_back({category, number});
      *cue = g_sound->refuse ? 0 : g_sound->nextCue++;
      *emitter = g_sound->refuse ? 0 : 77;
    },
    [](tl_uint32 cue, tl_uint32, tl_uint32 command, tl_float32 value) {
      g_sound->commands.push_back({cue, command});
      g_sound->values.push_back(value);
    },
    [](tl_uint32, tl_uint32, const tl_float32*, bool) { ++g_sound->moves; }};

// The effects: 10 sounds (4321 at volume 0.75, stopped at its end) and deletes itself at
// 0.5 s; 20 has a root with two children of effect 30 (which lives until deleted).
const char* const kSounding =
    "type fx group=0 params=params\n"
    "real end FXTickParamReal 0.5\n"
    "node ending FXEvaluatableEndSystemEffect 2 0 0\n"
    "set params end\n"
    "real num FXIntParamReal 4321\n"
    "real vol FXFloatParamReal 0.75\n"
    "real stop FXIntParamReal 1\n"
    "set soundSet num vol stop\n"
    "state playing fx when=ending:ended action=75:soundSet\n"
    "state ended fx action=5\n";
const char* const kParent =
    "type fx group=0\n"
    "definition first FXEffectParamReal 30\n"
    "definition second FXEffectParamReal 30\n"
    "set children first second\n"
    "state spawning fx action=14:children\n";
const char* const kLeaf = "type fx group=0\nstate idle fx\n";

// A looping glow: effect 40 makes its loop as a child of the looping action 2020 (end age
// 100 s, no release flags, rounds not counted, a round of 0.2 s) and goes once the loop
// has gone; the loop (2020) starts in entry 0, moves to its loop entry 2 by its trigger,
// and plays its end part (entry 4) for 0.3 s before it deletes itself.
const char* const kLoopOwner =
    "type fx group=0\n"
    "real limit FXTickParamReal 100.0\n"
    "real noEarlyEnd FXIntParamReal 0\n"
    "real uncounted FXIntParamReal 0\n"
    "real period FXTickParamReal 0.2\n"
    "real noEndOnRelease FXIntParamReal 0\n"
    "set loopSet limit noEarlyEnd - - - uncounted period noEndOnRelease\n"
    "definition loop FXEffectParamReal 2020 overrides=loopSet\n"
    "set child loop\n"
    "node kids FXEvaluatableChildExists\n"
    "node none FXEvaluatableOperatorNot kids\n"
    "state owning fx when=none:gone action=79:child\n"
    "state gone fx action=5\n";
const char* const kLoop =
    "type fx group=0\n"
    "node one FXEvaluatableConstant<tl_int32> 1\n"
    "node now FXEvaluatableCurrentTick<tl_float32>\n"
    "node endPart FXEvaluatableConstant<tl_float32> 0.3\n"
    "node over FXEvaluatableOperatorGE<tl_float32> now endPart\n"
    "state start fx when=one:loop\n"
    "state timeout fx action=5\n"
    "state loop fx\n"
    "state spare fx\n"
    "state ending fx when=over:gone\n"
    "state gone fx action=5\n";

// Leaves whose instances have a draw region only (their action asks for movement storage)
// and both regions (an id past the library's asks for both).
const char* const kLeafWithDrawRegion = "type fx group=0\nstate idle fx action=110\n";
const char* const kLeafWithBothRegions = "type fx group=0\nstate idle fx action=200\n";

const char kSecond = 0;

tl_uint32 Used(EzDraw& drawer) {
  return static_cast<tl_uint32>(drawer.GetCommandBuffer()->GetCursor() - drawer.GetCommandBuffer()->GetMemory());
}

class TestAdapter : public ZarnFxAdapterBase {
 public:
  std::map<tl_int32, QFX::FXCreatableEffect*> effects;
  std::vector<std::u16string> asked;
  QFX::FXCreatableEffect* LookUpEffect(tl_int32 id, tl_wchar* name) override {
    tl_wchar text[9];
    ZarnFxAdapterBase::LookUpEffect(id, text);
    asked.push_back(text);
    if (name) std::memcpy(name, text, sizeof(text));
    auto at = effects.find(id);
    return at == effects.end() ? nullptr : at->second;
  }
};

class TestManager : public zarnFxManagerBase {
 public:
  using zarnFxManagerBase::zarnFxManagerBase;
  tl_int32 submits = 0;
  std::map<tl_int32, QFX::FXCreatableEffect*> effects;

 protected:
  ZE4VA::FXHGAdapterBase* CreateAdapter(TLKR::TLAllocator* heap) override {
    auto* a = new (16, heap) TestAdapter;
    a->effects = effects;
    return a;
  }
  void SubmitEmptyFrame() override { ++submits; }
};

class ZarnFxManager : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sound = &sound_;
    ZarnFxSetSoundService(&kSound);
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 64;
    config.commandBufferSize = 0x10000;
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
  }
  void TearDown() override {
    for (QFX::FXEffectImage* image : images_) QFX::FXReleaseEffectImage(image);
    ZarnFxSetSoundService(nullptr);
    g_sound = nullptr;
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
    QFX::FXSystemShutdown();
  }
  void Start() {
    ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
    QFX::FXSetBasicActionHandlersEnabled(true);
    QFX::FXInstallBasicActionInfoProvider();
  }
  QFX::FXCreatableEffect* Load(const char* text, tl_uint32 id) {
    GWTools::FxrImage image;
    std::string error;
    EXPECT_TRUE(GWTools::WriteFxr(text, &image, &error)) << error;
    QFX::FXEffectImage* loaded = QFX::FXLoadEffectImage(image.bytes.data(), static_cast<tl_uint32>(image.bytes.size()),
                                                        &kSecond, TLGetDefaultHeap());
    EXPECT_NE(nullptr, loaded);
    if (!loaded) return nullptr;
    images_.push_back(loaded);
    loaded->GetDefinition()->effectId = id;
    return loaded->GetDefinition();
  }
  // The packets written since the last call: code (same-target flag off) and target.
  std::vector<std::pair<tl_uint32, tl_uint32>> Packets() {
    std::vector<std::pair<tl_uint32, tl_uint32>> out;
    TLHG::HGCommandWriter* w = system_->GetWriter();
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    while (reader.NextPacket()) out.push_back({reader.code, reader.target});
    w->Reset(w->GetBase(), w->GetSize());
    return out;
  }
  static tl_int32 Count(const std::vector<std::pair<tl_uint32, tl_uint32>>& packets, tl_uint32 code) {
    tl_int32 n = 0;
    for (const auto& p : packets) n += p.first == code ? 1 : 0;
    return n;
  }
  SoundLog sound_;
  TLHG::HGSystem* system_ = nullptr;
  std::vector<QFX::FXEffectImage*> images_;
};

TEST_F(ZarnFxManager, InitializeBeforeTheLibraryStartsPanics) {
  TestManager manager(nullptr);
  const std::string text = gwtest::PanicText([&] { manager.Initialize(TLGetDefaultHeap(), system_, 1, 2, 3); });
  const std::string start = "FXHGManagerを作る前にFXSystemStartup()を呼んでください。";
  EXPECT_EQ(start, text.substr(0, start.size()));
  EXPECT_EQ(nullptr, manager.GetFxManager());
}

TEST_F(ZarnFxManager, InitializeSetsTheAdapterRecordAndTheGamesCollectorFactory) {
  Start();
  TestManager manager(nullptr);
  manager.Initialize(TLGetDefaultHeap(), system_, 11, 12, 13);
  const tl_uint32* w = manager.GetInitParams().words;
  EXPECT_EQ(7500u, w[0]);
  EXPECT_EQ(manager.GetFirstScene(), w[1]);
  EXPECT_EQ(manager.GetSecondScene(), w[2]);
  EXPECT_EQ((std::vector<tl_uint32>{11, 12, 13}), std::vector<tl_uint32>(w + 3, w + 6));
  EXPECT_EQ((std::vector<tl_uint32>{1, 0x100, 0x1000000, 0x4000000, 3, 2}), std::vector<tl_uint32>(w + 26, w + 32));
  EXPECT_EQ(manager.GetFirstScene(), manager.GetGameAdapter()->GetDefaultScene());
  // The base collector factory is released right after it was made; the game's replaces it.
  const auto packets = Packets();
  tl_uint32 baseFactory = 0;
  for (const auto& p : packets) {
    if (p.first == TLHG::kHGCmdRelease) baseFactory = p.second;
  }
  EXPECT_NE(0u, baseFactory);
  EXPECT_NE(baseFactory, manager.GetCollectorFactory());
  EXPECT_NE(0u, manager.GetCollectorFactory());
  EXPECT_NE(nullptr, manager.GetActionHandler());
  manager.Finalize();
  EXPECT_EQ(2, manager.submits);
  EXPECT_EQ(nullptr, manager.GetFxManager());
}

TEST_F(ZarnFxManager, AnEffectPlaysItsSoundFollowsItsTransformAndEmptiesItsHandleAtItsEnd) {
  Start();
  TestManager manager(nullptr);
  manager.effects[10] = Load(kSounding, 10);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  auto* adapter = static_cast<TestAdapter*>(manager.GetGameAdapter());
  Packets();

  QfxEffectHandle handle;
  Mtx34 at = Mtx34Identity;
  at.m[0][3] = 1.0f;
  manager.CreateAtMatrix(&handle, 10, at);
  ASSERT_FALSE(handle.IsEmpty());
  EXPECT_EQ(u"f0000010", adapter->asked.back());
  EXPECT_EQ(1, adapter->GetLiveHostCount());
  // A copy is bound too; both sit on the instance's list.
  QfxEffectHandle copy(handle);
  EXPECT_EQ(handle.GetInstance(), copy.GetInstance());

  tl_float32 lastX = 0.0f;
  for (tl_int32 frame = 0; frame < 30 && !handle.IsEmpty(); ++frame) {
    Mtx34 moved = Mtx34Identity;
    moved.m[0][3] = 1.0f + 0.1f * static_cast<tl_float32>(frame);
    handle.SetRootMatrix(moved);
    manager.BeginFrame();
    manager.Update(1.0f / 30.0f);
    handle.IsEmpty();
    if (QFX::FXInstance* i = manager.GetFxManager()->GetLiveInstance(handle.GetInstance())) {
      lastX = i->GetWorldMatrix().m[0][3];
    }
  }
  // Its sound: category 5, number 4321; volume 0.75 after the start; stopped at its end.
  ASSERT_EQ(1u, sound_.plays.size());
  EXPECT_EQ((std::pair<tl_uint32, tl_int32>{5, 4321}), sound_.plays[0]);
  ASSERT_GE(sound_.commands.size(), 2u);
  EXPECT_EQ(static_cast<tl_uint32>(kZarnFxCueVolume), sound_.commands[0].second);
  EXPECT_EQ(0.75f, sound_.values[0]);
  EXPECT_EQ(static_cast<tl_uint32>(kZarnFxCueStop), sound_.commands.back().second);
  EXPECT_GT(sound_.moves, 0);
  // It followed the moving transform until it ended by its own action.
  EXPECT_GT(lastX, 1.5f);
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(0, adapter->GetLiveHostCount());
  manager.Finalize();
}

TEST_F(ZarnFxManager, HandlesTrackChildrenAndMoveOnInPreOrder) {
  Start();
  TestManager manager(nullptr);
  manager.effects[20] = Load(kParent, 20);
  manager.effects[30] = Load(kLeaf, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  QFX::FXManager* fx = manager.GetFxManager();
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 20, p);
  ASSERT_FALSE(handle.IsEmpty());
  QFX::FXInstance* root = handle.GetInstance();
  manager.Update(1.0f / 30.0f);  // its first state spawns two children
  QFX::FXInstance* first = root->GetFirstChild();
  ASSERT_NE(nullptr, first);
  QFX::FXInstance* second = first->GetNextSibling();
  ASSERT_NE(nullptr, second);

  // Deleting the root: the handle tracks its first child.
  handle.DeleteInstance();
  EXPECT_FALSE(handle.IsEmpty());
  EXPECT_EQ(nullptr, handle.GetInstance());
  EXPECT_EQ(first, handle.GetSuccessor());
  // A copy of a tracking handle is empty.
  QfxEffectHandle copy(handle);
  EXPECT_TRUE(copy.IsEmpty());
  // The tracked leaf released: on to its next sibling, then to nothing.
  fx->DeleteInstance(first);
  EXPECT_EQ(second, handle.GetSuccessor());
  fx->DeleteInstance(second);
  EXPECT_TRUE(handle.IsEmpty());

  // Two handles on one instance are both cleared when it goes.
  QfxEffectHandle a, b;
  manager.CreateAtPlacement(&a, 30, p);
  b = a;
  ASSERT_FALSE(b.IsEmpty());
  fx->DeleteInstance(a.GetInstance());
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_TRUE(b.IsEmpty());
  // Operations on an empty handle do nothing.
  a.SetVisible(false);
  a.SetUniformScale(3.0f);
  a.DeleteInstanceTree();
  EXPECT_TRUE(a.IsEmpty());
  manager.Finalize();
}

TEST_F(ZarnFxManager, AdapterRefusesChildrenOfAnEndingParentAndKeepsParameterBlocks) {
  Start();
  TestManager manager(nullptr);
  manager.effects[30] = Load(kLeaf, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  ZarnFxAdapterBase* adapter = manager.GetGameAdapter();
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 30, p);
  ASSERT_FALSE(handle.IsEmpty());
  void* host = handle.GetInstance()->GetHost();
  auto* record = static_cast<FxInstanceRecord*>(handle.GetInstance()->GetDrawRecord());
  ASSERT_NE(nullptr, record);
  EXPECT_NE(nullptr, record->drawParameters);

  // A transform scaled by 2 on every axis: the record's uniform scale 2, the instance
  // placed unscaled.
  QfxEffectHandle scaled;
  Mtx34 twice = Mtx34Identity;
  for (int k = 0; k < 3; ++k) twice.m[k][k] = 2.0f;
  manager.CreateAtMatrix(&scaled, 30, twice);
  ASSERT_FALSE(scaled.IsEmpty());
  const auto* scaledRecord = static_cast<const FxInstanceRecord*>(scaled.GetInstance()->GetDrawRecord());
  EXPECT_EQ((std::vector<tl_float32>{2.0f, 2.0f, 2.0f}), std::vector<tl_float32>(scaledRecord->scale, scaledRecord->scale + 3));
  EXPECT_NEAR(1.0f, scaled.GetInstance()->GetLocalTransform().rotation.w, 1e-6f);

  // An unknown effect asks for its seven-digit name and makes nothing.
  QfxEffectHandle none;
  manager.CreateAtPlacement(&none, 123, p);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(u"f0000123", static_cast<TestAdapter*>(adapter)->asked.back());

  const tl_uint32 word = 8;
  handle.SetParameterWord(&word);
  ASSERT_EQ(4u, record->parameterSize);
  adapter->SetParameterBlock(host, &word, 0);
  EXPECT_EQ(nullptr, record->parameterBlock);
  EXPECT_EQ(0u, record->parameterSize);

  EXPECT_TRUE(adapter->AreEmittersRunning(host));
  handle.Finish();
  EXPECT_EQ(0, record->continueFlag);
  EXPECT_FALSE(adapter->AreEmittersRunning(host));
  QFX::FXInstance* child = nullptr;
  void* childHost = nullptr;
  EXPECT_FALSE(adapter->AllocateInstance(host, false, false, nullptr, &child, &childHost));
  EXPECT_EQ(nullptr, child);
  EXPECT_EQ(nullptr, childHost);

  // The same view twice: no change between them.
  Mtx44 view = Mtx44Identity;
  view.m[3][0] = 4.0f;
  view.m[3][2] = -2.0f;
  adapter->SetViewMatrix(view);
  adapter->SetViewMatrix(view);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(r == c ? 1.0f : 0.0f, adapter->GetViewChangeMatrix().m[r][c], 1e-6f);
  }
  manager.Finalize();
}

TEST_F(ZarnFxManager, ANewDrawEntitysAppearanceCarriesItsKindsResourceRecordAndMasks) {
  Start();
  ZarnFxSetResourceLookup([](tl_int32 typeId) -> ZE4VA::FXHGResourceFunc {
    return typeId == 59 ? &ZE4VA::FXHGBillboardResources : nullptr;
  });
  // Set up before the renderer has entries; they come afterwards and are read again:
  // the renderer's first entry is the one-texture billboard's shader set (kind 2).
  TestManager manager(nullptr);
  manager.effects[30] = Load(kLeaf, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  EXPECT_EQ(0u, manager.GetGameAdapter()->GetGraphicsResources()->GetShaderSet(2));
  manager.GetGameAdapter()->GetGraphicsResources()->SetSecondTexture(0x55u);  // the renderer's scene copy
  ZarnFxSetRendererEntries([](tl_uint32 out[17]) { out[0] = 0x77u; });
  manager.RefreshRendererEntries();
  EXPECT_EQ(0x55u, manager.GetGameAdapter()->GetGraphicsResources()->GetSecondTexture());
  ZarnFxSetRendererEntries(nullptr);
  EXPECT_EQ(0x77u, manager.GetInitParams().words[6]);
  EXPECT_EQ(0x77u, manager.GetGameAdapter()->GetGraphicsResources()->GetShaderSet(2));
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 30, p);
  auto* host = static_cast<FxInstanceHost*>(handle.GetInstance()->GetHost());
  // The appearance command's payload: appearance, record size and bytes, stage and group.
  struct Appearance {
    tl_uint32 size = 0;
    ZE4VA::FXHGBillboardRecord record = {};
    tl_uint32 stage = 0, group = 0;
  };
  auto appearanceOf = [&]() {
    Appearance a;
    TLHG::HGCommandWriter* w = system_->GetWriter();
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    while (reader.NextPacket()) {
      if (reader.code != ZE4VA::kFXHGCmdAppearance) continue;
      reader.ReadAddress();
      a.size = reader.ReadU32();
      if (a.size == sizeof a.record) std::memcpy(&a.record, reader.ReadBytes(a.size), a.size);
      a.stage = reader.ReadU32();
      a.group = reader.ReadU32();
    }
    w->Reset(w->GetBase(), w->GetSize());
    return a;
  };
  Packets();
  // A billboard (type 59) of blend mode 6: its record names the kind-2 shader set, the
  // game's blend kind 1, no textures; the masks are the ones the resources give mode 6.
  alignas(16) tl_uint8 billboard[sizeof(QFX::FXBillboardBlock)] = {};
  const tl_int32 type = 59, blend = 6;
  std::memcpy(billboard, &type, 4);
  std::memcpy(billboard + offsetof(QFX::FXBillboardBlock, blendMode), &blend, 4);
  ASSERT_TRUE(host->CreateParticleEntity(billboard, 0.0f));
  Appearance a = appearanceOf();
  EXPECT_EQ(sizeof(ZE4VA::FXHGBillboardRecord), a.size);
  EXPECT_EQ(0x77u, a.record.shaderSet);
  EXPECT_EQ(0u, a.record.texture);
  EXPECT_EQ(1u, a.record.blendKind);
  EXPECT_EQ(1u << 25, a.stage);
  EXPECT_EQ(kZarnFxEffectGroup, a.group);
  // An appearance the binding does not draw (on a second instance's host): no record,
  // the entity's own masks.
  QfxEffectHandle second;
  manager.CreateAtPlacement(&second, 30, p);
  host = static_cast<FxInstanceHost*>(second.GetInstance()->GetHost());
  Packets();
  alignas(16) tl_uint8 other[64] = {};
  const tl_int32 otherType = 250;
  std::memcpy(other, &otherType, 4);
  ASSERT_TRUE(host->CreateParticleEntity(other, 0.0f));
  a = appearanceOf();
  EXPECT_EQ(0u, a.size);
  EXPECT_EQ(1u << 24, a.stage);
  EXPECT_EQ(kZarnFxEffectGroup, a.group);
  ZarnFxSetResourceLookup(nullptr);
  manager.Finalize();
}

TEST_F(ZarnFxManager, HostsWriteVisibilityOnceAndEndTimedEntitiesWithoutAFrameRecord) {
  Start();
  TestManager manager(nullptr);
  manager.effects[30] = Load(kLeaf, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 30, p);
  auto* host = static_cast<FxInstanceHost*>(handle.GetInstance()->GetHost());
  // Without an entity nothing needs to wait and nothing is written.
  EXPECT_TRUE(host->StartEnding());
  Packets();
  host->SendBytes(1, "abcd", 4);
  EXPECT_TRUE(Packets().empty());

  // A particle entity whose appearance word 7 (its duration) is 0.
  alignas(16) tl_float32 appearance[12] = {};
  ASSERT_TRUE(host->CreateParticleEntity(appearance, 0.0f));
  auto made = Packets();
  EXPECT_EQ(1, Count(made, TLHG::kHGCmdSceneAdd));
  EXPECT_EQ(1, Count(made, ZE4VA::kFXHGCmdAppearance));
  EXPECT_TRUE(host->StartEnding());
  SyncHostTimeTree(host);
  EXPECT_EQ(0.0f, host->endTime);

  // Hidden twice: one visibility command.
  manager.GetGameAdapter()->HideInstance(host);
  manager.GetGameAdapter()->HideInstance(host);
  EXPECT_EQ(1, Count(Packets(), ZE4VA::kFXHGCmdSetVisible));

  // A frame writes the frame record; once the end time is reached it writes none and the
  // instance is queued for deletion.
  host->Update(manager.GetFxManager());
  EXPECT_EQ(1, Count(Packets(), ZE4VA::kFXHGCmdTransform));
  host->endTime = 0.001f;
  handle.GetInstance()->SetTotalTime(1.0f);
  host->Update(manager.GetFxManager());
  EXPECT_EQ(0, Count(Packets(), ZE4VA::kFXHGCmdTransform));
  manager.Update(1.0f / 30.0f);
  EXPECT_TRUE(handle.IsEmpty());
  manager.Finalize();
}

TEST_F(ZarnFxManager, ALoopingActionLoopsWhileItContinuesThenPlaysItsEndPartAndGoes) {
  Start();
  QFX::FXEnableGameActions(true);
  TestManager manager(nullptr);
  manager.effects[40] = Load(kLoopOwner, 40);
  manager.effects[2020] = Load(kLoop, 2020);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  ZarnFxAdapterBase* adapter = manager.GetGameAdapter();
  QFX::FXManager* fx = manager.GetFxManager();
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 40, p);
  ASSERT_FALSE(handle.IsEmpty());
  QFX::FXInstance* loop = handle.GetInstance()->GetFirstChild();
  ASSERT_NE(nullptr, loop);
  // The loop's list carries its prepared record.
  const QFX::FXActionDataGame* record = FxLoopRecordOf(loop);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(2020, record->id);
  // Its first step, when it was made, took it by its trigger into its loop entry.
  EXPECT_EQ(2, loop->GetCurrentStateIndex());

  auto loopTally = [&]() -> const ZarnFxEffectTally* {
    tl_int32 n = 0;
    const ZarnFxEffectTally* t = adapter->GetEffectTallies(&n);
    for (tl_int32 i = 0; i < n; ++i) {
      if (t[i].loopAction == 2020) return &t[i];
    }
    return nullptr;
  };
  // Two seconds in its loop entry: it starts each 0.2 s round again and never leaves.
  const tl_float32 step = 1.0f / 30.0f;
  for (tl_int32 frame = 0; frame < 60; ++frame) {
    manager.Update(step);
    ASSERT_EQ(loop, fx->GetLiveInstance(loop)) << frame;
    EXPECT_EQ(2, loop->GetCurrentStateIndex()) << frame;
    EXPECT_LT(loop->GetStateTime(), 0.2f + step) << frame;
  }
  const ZarnFxEffectTally* tally = loopTally();
  ASSERT_NE(nullptr, tally);
  EXPECT_EQ(2020, tally->effectId);
  EXPECT_GE(tally->loops.toEntry[2], 8);
  EXPECT_LE(tally->loops.toEntry[2], 10);
  EXPECT_EQ(0, tally->loops.toEntry[4]);
  EXPECT_EQ(tally->loops.decisions, tally->loops.toEntry[2]);

  // Released: the next decision takes the end part, which runs its 0.3 s; then the loop
  // deletes itself and its owner follows.
  handle.Finish();
  manager.Update(step);
  ASSERT_EQ(loop, fx->GetLiveInstance(loop));
  EXPECT_EQ(4, loop->GetCurrentStateIndex());
  EXPECT_EQ(1, loopTally()->loops.toEntry[4]);
  tl_int32 frames = 0;
  while (fx->GetLiveInstance(loop) && frames < 30) {
    manager.Update(step);
    ++frames;
  }
  EXPECT_FALSE(fx->GetLiveInstance(loop));
  EXPECT_GE(frames, 8);
  EXPECT_LE(frames, 11);
  for (tl_int32 frame = 0; frame < 3 && !handle.IsEmpty(); ++frame) manager.Update(step);
  EXPECT_TRUE(handle.IsEmpty());
  EXPECT_EQ(0, adapter->GetLiveHostCount());
  manager.Finalize();
  QFX::FXEnableGameActions(false);
}

// A force manager without forces or wind, for the movements that ask one.
class StillAir : public QFX::FXForceManager {
 public:
  void AccumulateForce(tl_float32*, const tl_float32*, const QFX::FXForceFieldList&) override {}
  void AccumulateForce4(tl_float32*, const tl_float32*, const QFX::FXForceFieldList&) override {}
  const QFX::FXForceField* GetForceField(tl_int32) override { return nullptr; }
  const tl_float32* GetWind() override { return nullptr; }
};

TEST_F(ZarnFxManager, DrawObjectsLiveInTheDrawRegionAndGoWithTheirInstance) {
  Start();
  StillAir air;
  QFX::FXSetForceManager(&air);
  TestParentAllocator heap(8 << 20);
  TestManager manager(nullptr);
  manager.effects[50] = Load(kLeafWithDrawRegion, 50);
  manager.effects[51] = Load(kLeafWithBothRegions, 51);
  manager.effects[52] = Load(kLeaf, 52);
  manager.Initialize(&heap, system_, 0, 0, 0);
  ZarnFxAdapterBase* adapter = manager.GetGameAdapter();
  QFX::FXManager* fx = manager.GetFxManager();
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  const size_t heapAtStart = heap.live.size();

  QFX::FXFloatParamReal one;
  one.SetValue(nullptr, 1.0f);
  // A request moving along +x at 1 m/s from the instance's creation; the five forms.
  QFX::FXMovementRequest still;
  still.velocity = {1.0f, 0.0f, 0.0f, 0.0f};
  QFX::FXMovementRequest following = still, wandering = still, forced = still, falling = still, windy = still;
  following.followRatio = 0.5f;
  wandering.turnCurve = &one;
  wandering.turnInterval = 1000;
  forced.forceIds[0] = 3;
  forced.forceIdCount = 1;
  windy.wind = 0.5f;
  falling.gravityCurve = &one;
  const QFX::FXInertRequest inert = {nullptr, nullptr, {1.0f, 0.0f, 0.0f}, 2, 0.5f, 0.0f, 1};
  const QFX::FXCurvePathRequest path = {nullptr, nullptr, 0.0f};
  const QFX::FXRotationRequest turning = {nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, 1.0f};
  using Is = std::function<bool(QFX::FXMovement*)>;
  auto is = [](auto* typed) { return Is([](QFX::FXMovement* m) { return dynamic_cast<decltype(typed)>(m) != nullptr; }); };
  struct Slot {
    const char* what;
    std::function<void(void*)> make;
    Is kind;
    bool moves;  // the instance's x grows while it steps
  };
  using NoAcceleration = QFX::FXMovementAcceleration<QFX::FXNoAcceleration>;
  using Gravity = QFX::FXMovementAcceleration<QFX::FXGravityAcceleration>;
  using Forces = QFX::FXMovementAcceleration<QFX::FXForceFieldAcceleration>;
  const std::vector<Slot> slots = {
      {"movement, still air", [&](void* h) { adapter->StartMovement(h, &still); }, is((NoAcceleration*)nullptr), true},
      {"movement, following", [&](void* h) { adapter->StartMovement(h, &following); },
       is((QFX::FXMovementFollow*)nullptr), true},
      {"movement, wandering", [&](void* h) { adapter->StartMovement(h, &wandering); },
       Is([](QFX::FXMovement* m) {
         return dynamic_cast<QFX::FXMovementWander*>(m) && !dynamic_cast<QFX::FXMovementFollow*>(m);
       }),
       true},
      {"movement, a force field", [&](void* h) { adapter->StartMovement(h, &forced); },
       Is([](QFX::FXMovement* m) { return dynamic_cast<Forces*>(m) && !dynamic_cast<QFX::FXMovementWander*>(m); }),
       true},
      {"movement, wind", [&](void* h) { adapter->StartMovement(h, &windy); },
       Is([](QFX::FXMovement* m) { return dynamic_cast<Forces*>(m) && !dynamic_cast<QFX::FXMovementWander*>(m); }),
       true},
      {"movement, gravity", [&](void* h) { adapter->StartMovement(h, &falling); }, is((Gravity*)nullptr), true},
      {"inert", [&](void* h) { adapter->StartInertMovement(h, &inert); }, is((QFX::FXMovementInert*)nullptr), false},
      {"curve path", [&](void* h) { adapter->StartCurvePathMovement(h, &path); },
       is((QFX::FXMovementCurvePath*)nullptr), false},
      {"rotation", [&](void* h) { adapter->StartRotationMovement(h, &turning); },
       is((QFX::FXMovementRotation*)nullptr), false},
      {"movement with rotation", [&](void* h) { adapter->StartCompositeMovement(h, &still, &turning); },
       is((QFX::FXMovementComposite*)nullptr), true},
      {"model matrix", [&](void* h) { adapter->StartAttachMovement(h, true, true); },
       is((QFX::FXMovementAttach*)nullptr), false},
  };
  tl_int32 expectedMade = 0;
  for (const Slot& slot : slots) {
    for (tl_int32 id : {50, 51}) {
      QfxEffectHandle handle;
      manager.CreateAtPlacement(&handle, id, p);
      ASSERT_FALSE(handle.IsEmpty()) << slot.what;
      QFX::FXInstance* instance = handle.GetInstance();
      auto* host = static_cast<FxInstanceHost*>(instance->GetHost());
      ASSERT_EQ(1, host->drawRegion) << slot.what;
      slot.make(host);
      ASSERT_NE(nullptr, host->drawObject) << slot.what;
      ++expectedMade;
      EXPECT_TRUE(slot.kind(host->drawObject)) << slot.what;
      // Right behind the host, or behind the light region when the block has one.
      const tl_uint8* expected = reinterpret_cast<const tl_uint8*>(host) + kFxInstanceBlockLayout.host +
                                 (id == 51 ? kFxInstanceBlockLayout.light : 0);
      EXPECT_EQ(static_cast<const void*>(expected), static_cast<const void*>(host->drawObject)) << slot.what;
      EXPECT_EQ(1, adapter->GetLiveDrawObjects()) << slot.what;
      EXPECT_EQ(heapAtStart + (slot.what == std::string("movement with rotation") ? 2 : 0), heap.live.size())
          << slot.what;
      // The host's frame steps it: a moving one carries the instance along +x.
      const tl_float32 x0 = instance->GetLocalTransform().position.x;
      for (tl_int32 frame = 0; frame < 3; ++frame) manager.Update(1.0f / 30.0f);
      if (slot.moves) {
        EXPECT_GT(instance->GetLocalTransform().position.x, x0 + 0.05f) << slot.what;
      }
      // Its instance ends: the object goes with it and the heap is where it was.
      fx->DeleteInstance(instance);
      for (tl_int32 frame = 0; frame < 3; ++frame) manager.Update(1.0f / 30.0f);
      EXPECT_EQ(0, adapter->GetLiveDrawObjects()) << slot.what;
      EXPECT_EQ(heapAtStart, heap.live.size()) << slot.what;
    }
  }
  tl_int32 tallies = 0;
  const ZarnFxEffectTally* t = adapter->GetEffectTallies(&tallies);
  tl_int32 made = 0;
  for (tl_int32 i = 0; i < tallies; ++i) {
    EXPECT_EQ(t[i].drawObjectsMade, t[i].drawObjectsReleased) << t[i].effectId;
    made += t[i].drawObjectsMade;
  }
  EXPECT_EQ(expectedMade, made);

  // A second object takes the first one's place (the composite's parts go back); stopping
  // the movement destroys it.
  QfxEffectHandle handle;
  manager.CreateAtPlacement(&handle, 50, p);
  void* host = handle.GetInstance()->GetHost();
  adapter->StartCompositeMovement(host, &still, &turning);
  adapter->StartInertMovement(host, &inert);
  EXPECT_EQ(1, adapter->GetLiveDrawObjects());
  EXPECT_EQ(heapAtStart, heap.live.size());
  adapter->StopMovement(host);
  EXPECT_EQ(nullptr, static_cast<FxInstanceHost*>(host)->drawObject);
  EXPECT_EQ(0, adapter->GetLiveDrawObjects());

  // A heap that refuses the movement's block, or the rotation's after it: nothing is left.
  for (int succeed : {0, 1}) {
    heap.failAfter = succeed;
    adapter->StartCompositeMovement(host, &still, &turning);
    heap.failAfter = -1;
    EXPECT_EQ(nullptr, static_cast<FxInstanceHost*>(host)->drawObject) << succeed;
    EXPECT_EQ(0, adapter->GetLiveDrawObjects()) << succeed;
    EXPECT_EQ(heapAtStart, heap.live.size()) << succeed;
  }

  // A block without a draw region gets none.
  QfxEffectHandle plain;
  manager.CreateAtPlacement(&plain, 52, p);
  adapter->StartMovement(plain.GetInstance()->GetHost(), &still);
  EXPECT_EQ(nullptr, static_cast<FxInstanceHost*>(plain.GetInstance()->GetHost())->drawObject);
  EXPECT_EQ(0, adapter->GetLiveDrawObjects());
  manager.Finalize();
  QFX::FXSetForceManager(nullptr);
}

TEST_F(ZarnFxManager, TheModelMatrixObjectTakesTheInstanceIntoTheViewsFrame) {
  Start();
  StillAir air;
  QFX::FXSetForceManager(&air);
  TestManager manager(nullptr);
  manager.effects[20] = Load(kParent, 20);
  manager.effects[30] = Load(kLeafWithDrawRegion, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  ZarnFxAdapterBase* adapter = manager.GetGameAdapter();
  Mtx44 view = Mtx44Identity;
  view.m[3][0] = 10.0f;  // the view moves everything 10 along x
  adapter->SetViewMatrix(view);
  QfxEffectHandle handle;
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  manager.CreateAtPlacement(&handle, 20, p);
  manager.Update(1.0f / 30.0f);
  QFX::FXInstance* child = handle.GetInstance()->GetFirstChild();
  ASSERT_NE(nullptr, child);
  auto* host = static_cast<FxInstanceHost*>(child->GetHost());
  QFX::FXPosDir local = child->GetLocalTransform();
  local.position = {1.0f, 2.0f, 3.0f, 1.0f};
  child->SetLocalTransform(local);
  host->followParent = 1;
  adapter->StartAttachMovement(host, false, false);
  ASSERT_NE(nullptr, dynamic_cast<QFX::FXMovementAttach*>(host->drawObject));
  EXPECT_EQ(0, host->followParent);
  // Only the translation moves into the view's frame.
  EXPECT_FLOAT_EQ(11.0f, child->GetLocalTransform().position.x);
  EXPECT_FLOAT_EQ(2.0f, child->GetLocalTransform().position.y);
  // Not following: the base is the identity, so the result is the view's translation.
  adapter->StartAttachMovement(host, true, false);
  EXPECT_FLOAT_EQ(10.0f, child->GetLocalTransform().position.x);
  EXPECT_FLOAT_EQ(0.0f, child->GetLocalTransform().position.y);
  EXPECT_EQ(1, adapter->GetLiveDrawObjects());
  // The follow form stops the host following first (it measures from the parent's world
  // itself); the other forms leave following as it is.
  host->followParent = 1;
  QFX::FXMovementRequest plain;
  adapter->StartMovement(host, &plain);
  EXPECT_EQ(1, host->followParent);
  QFX::FXMovementRequest trailing;
  trailing.followRatio = 0.25f;
  adapter->StartMovement(host, &trailing);
  EXPECT_NE(nullptr, dynamic_cast<QFX::FXMovementFollow*>(host->drawObject));
  EXPECT_EQ(0, host->followParent);
  EXPECT_EQ(1, adapter->GetLiveDrawObjects());
  // The other child follows its parent, moving along the parent's +x: when the parent
  // goes it stops following and its velocity is carried into the world's frame (the
  // parent turned a quarter about y, so the velocity points along the world's -z).
  QFX::FXInstance* other = child->GetNextSibling();
  ASSERT_NE(nullptr, other);
  auto* otherHost = static_cast<FxInstanceHost*>(other->GetHost());
  otherHost->followParent = 1;
  QFX::FXMovementRequest along;
  along.velocity = {1.0f, 0.0f, 0.0f, 0.0f};
  adapter->StartMovement(otherHost, &along);
  auto* moving = dynamic_cast<QFX::FXMovementAcceleration<QFX::FXNoAcceleration>*>(otherHost->drawObject);
  ASSERT_NE(nullptr, moving);
  Mtx34 turned = Mtx34Identity;
  turned.m[0][0] = 0.0f;
  turned.m[0][2] = 1.0f;
  turned.m[2][0] = -1.0f;
  turned.m[2][2] = 0.0f;
  handle.GetInstance()->SetWorldMatrix(turned);
  handle.DeleteInstance();
  EXPECT_EQ(0, otherHost->followParent);
  EXPECT_NEAR(0.0f, moving->GetVelocity().x, 1e-5f);
  EXPECT_NEAR(-1.0f, moving->GetVelocity().z, 1e-5f);
  EXPECT_EQ(2, adapter->GetLiveDrawObjects());
  manager.GetFxManager()->DeleteInstance(other);
  manager.GetFxManager()->DeleteInstance(child);
  EXPECT_EQ(0, adapter->GetLiveDrawObjects());
  manager.Finalize();
  QFX::FXSetForceManager(nullptr);
}

TEST_F(ZarnFxManager, EveryInstanceStepsOnceAnUpdateWhateverItsPlaceInTheList) {
  Start();
  TestManager manager(nullptr);
  manager.effects[20] = Load(kParent, 20);
  manager.effects[30] = Load(kLeaf, 30);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  // Three effects, one a tree of a root and two children: each list place steps once.
  QfxEffectHandle a, b, c;
  manager.CreateAtPlacement(&a, 30, p);
  manager.CreateAtPlacement(&b, 20, p);
  manager.CreateAtPlacement(&c, 30, p);
  const tl_float32 step = 0.25f;
  for (tl_int32 frame = 1; frame <= 3; ++frame) {
    manager.Update(step);
    std::vector<QFX::FXInstance*> all = {a.GetInstance(), b.GetInstance(), c.GetInstance()};
    for (QFX::FXInstance* child = b.GetInstance()->GetFirstChild(); child; child = child->GetNextSibling()) {
      all.push_back(child);
    }
    ASSERT_EQ(5u, all.size());
    for (QFX::FXInstance* i : all) EXPECT_FLOAT_EQ(step * static_cast<tl_float32>(frame), i->GetTotalTime()) << frame;
  }
  manager.Finalize();
}

TEST_F(ZarnFxManager, LoadInfoHasElevenLinesAndLabelsNameTheEffects) {
  Start();
  DbgMenuStaticLabelNode root(u"root");
  TestManager manager(&root);
  ASSERT_NE(nullptr, manager.GetDebugRoot());
  // Its five children in order.
  const tl_wchar* const titles[] = {u"パーティクル情報", u"パーティクルID表示 %s", u"負荷管理情報", u"風", u"リージョン"};
  ASSERT_EQ(5u, manager.GetDebugRoot()->GetChildCount());
  for (tl_size i = 0; i < 5; ++i) {
    if (i == 1) {  // the switch on the effect-id flag, directly under the page
      EXPECT_EQ(nullptr, dynamic_cast<DbgMenuItemNode*>(manager.GetDebugRoot()->GetChild(i)));
      continue;
    }
    auto* node = dynamic_cast<DbgMenuItemNode*>(manager.GetDebugRoot()->GetChild(i));
    ASSERT_NE(nullptr, node) << i;
    DbgMenuString text;
    node->GetText(text);
    EXPECT_EQ(std::u16string(titles[i]), std::u16string(text.data(), text.size())) << i;
  }

  manager.effects[30] = Load(kLeaf, 123);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  std::vector<std::string> lines;
  manager.PrintLoadInfo([](void* c, const char* t) { static_cast<std::vector<std::string>*>(c)->push_back(t); },
                        &lines);
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ(0u, lines[10].find("-1："));
  EXPECT_NE(std::string::npos, lines[0].find("エミット許可:0.0% (0/0)"));

  EzDraw drawer(system_, 0, 0x4000);
  manager.SetLabelDrawer(&drawer);
  manager.Update(1.0f / 30.0f);
  const tl_uint32 empty = Used(drawer);
  manager.ShowEffectIds() = true;
  manager.Update(1.0f / 30.0f);
  EXPECT_EQ(28.0f, drawer.GetState()->textSize);
  EXPECT_EQ(2u, drawer.GetState()->textMode);
  const tl_uint32 withoutEffects = Used(drawer);
  QfxEffectHandle handle;
  Mtx34 at = Mtx34Identity;
  at.m[0][3] = 1.0f;
  at.m[1][3] = 2.0f;
  at.m[2][3] = 3.0f;
  manager.CreateAtMatrix(&handle, 30, at);
  manager.Update(1.0f / 30.0f);
  // One label more: "Sfx 123" and its terminator at (1, 2, 3).
  const tl_uint8* block = drawer.GetCommandBuffer()->GetMemory();
  const tl_uint32 size = Used(drawer);
  EXPECT_GT(size, withoutEffects);
  const std::u16string label = u"Sfx 123";
  bool found = false;
  for (tl_uint32 at2 = withoutEffects; at2 + 16 <= size && !found; at2 += 2) {
    found = std::memcmp(block + at2, label.c_str(), 2 * (label.size() + 1)) == 0;
  }
  EXPECT_TRUE(found);
  EXPECT_GE(withoutEffects, empty);
  manager.Finalize();
}

// The instance's draw record keeps its host chain: a sound host goes in front, a point
// light at the tail; a second light takes the first one's place in the light region (the
// first released from the chain's end before the new one joins it); the instance's end
// releases the whole chain, which stops the sound.
TEST_F(ZarnFxManager, TheDrawRecordsChainTakesASoundInFrontAndOneLightAtItsTail) {
  Start();
  TestManager manager(nullptr);
  manager.effects[51] = Load(kLeafWithBothRegions, 51);
  manager.Initialize(TLGetDefaultHeap(), system_, 0, 0, 0);
  ZarnFxAdapterBase* adapter = manager.GetGameAdapter();
  QFX::FXPosDir p = {};
  p.rotation.w = 1.0f;
  QfxEffectHandle handle;
  manager.CreateAtPlacement(&handle, 51, p);
  ASSERT_FALSE(handle.IsEmpty());
  auto* host = static_cast<FxInstanceHost*>(handle.GetInstance()->GetHost());
  ASSERT_EQ(1, host->lightRegion);
  const void* region = reinterpret_cast<const tl_uint8*>(host) + kFxInstanceBlockLayout.host;
  QFX::FXRGBAParamReal colour;
  QFX::FXFloatParamReal scalar, radius;
  auto chain = [&] {
    std::vector<const ZE4VA::FXHGDrawEntityHost*> hosts;
    for (const ZE4VA::FXHGDrawEntityHost* h = host->draw.hostChain; h && hosts.size() < 8; h = h->GetNext()) {
      hosts.push_back(h);
    }
    return hosts;
  };

  ASSERT_TRUE(adapter->AttachPointLight(host, &colour, &scalar, &radius));
  ASSERT_EQ(1u, chain().size());
  EXPECT_EQ(region, static_cast<const void*>(chain()[0]));
  const QFX::FXSoundRequest sound = {nullptr, 4321, 1.0f, 1};
  adapter->PlaySound(host, &sound);
  ASSERT_EQ(2u, chain().size());
  EXPECT_EQ(10u, chain()[0]->GetHostKind()) << "the sound in front";
  EXPECT_EQ(region, static_cast<const void*>(chain()[1]));

  ASSERT_TRUE(adapter->AttachPointLight(host, &colour, &scalar, &radius));
  const auto after = chain();
  ASSERT_EQ(2u, after.size()) << "one light at the tail";
  EXPECT_EQ(10u, after[0]->GetHostKind());
  EXPECT_EQ(region, static_cast<const void*>(after[1]));
  EXPECT_NE(nullptr, dynamic_cast<const ZarnFxDrawEntityHostPointLight*>(after[1]));
  EXPECT_TRUE(sound_.commands.empty() || sound_.commands.back().second != kZarnFxCueStop) << "the sound still plays";

  handle.DeleteInstance();
  manager.Update(1.0f / 30.0f);
  EXPECT_TRUE(handle.IsEmpty());
  ASSERT_FALSE(sound_.commands.empty());
  EXPECT_EQ(static_cast<tl_uint32>(kZarnFxCueStop), sound_.commands.back().second) << "its sound stopped";
  manager.Finalize();
}

}  // namespace zarn_fx_manager_test
