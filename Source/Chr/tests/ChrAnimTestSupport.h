// A controller over a real humanoid skeleton with the animations a test names (each a
// walk clip of its own duration), the parameter managers for MoveParam and the other
// rows, and a recording physics body: for the walk and turn animators and the
// controller forms.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/tests/AnimPackageFixture.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/tests/ChrMotionTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace chrtest {

class AnimSkeletonLinks : public NS_ZARN::ChrCtrlChrLinks {
 public:
  NS_ZARN::AnimPackageCapsule* GetSkeletonResource(NS_ZARN::ChrIns&) override { return skeleton; }
  bool HasSpecialEffectState(const NS_ZARN::ChrIns&, tl_int32 state) override { return state == specialState; }
  NS_ZARN::AnimPackageCapsule* skeleton = nullptr;
  tl_int32 specialState = -1;
};

class ChrAnimTest : public animtest::AnimPackageTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
    ASSERT_TRUE(NS_ZARN::MsgMan::Create());
    skeleton_ = gwtools::HumanoidSkeleton();
    NS_ZARN::SetChrCtrlChrLinks(&chrLinks_);
    NS_ZARN::SetChrMotionLinks(&motionLinks_);
  }
  void TearDown() override {
    NS_ZARN::SetChrMotionLinks(nullptr);
    NS_ZARN::SetChrCtrlChrLinks(nullptr);
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::MsgMan::Shutdown();
    NS_ZARN::DestroyParamManagers();
  }

  // The character's animations: {id, duration in seconds}.
  void Animations(const std::vector<std::pair<int, float>>& anims) {
    NS_ZARN::AnimSet set;
    gwtools::TaeFileDesc tae;
    for (const auto& a : anims) {
      set.files.push_back({a.first, Clip(skeleton_, gwtools::WalkClip(skeleton_, 1.0f, a.second))});
      tae.anims.push_back(animtest::Anim(a.first, {}));
    }
    chrLinks_.skeleton = Capsule(u"c2300",
                                 animtest::Binder({animtest::BinderEntry(1000000, SkeletonBytes(skeleton_)),
                                                   animtest::BinderEntry(3000000, gwtools::WriteTae(tae))}),
                                 set);
    // Kept for the whole test: controllers made one after another reuse it.
    chrLinks_.skeleton->AddUse();
  }

  // Sets the controller up over the skeleton with a recording body.
  void Attach(NS_ZARN::ChrCtrl& ctrl, NS_ZARN::ChrIns* chr) {
    ctrl.chrIns = chr;
    if (!ctrl.havokChara) ctrl.havokChara = new (16, TLGetDefaultHeap()) RecordingBody();
    ctrl.SetManipulator(u"c2300", nullptr, 16, 1);
    ctrl.Setup();
    ASSERT_NE(ctrl.animMediator, nullptr);
  }

  // One frame of the animation side.
  static void Step(NS_ZARN::ChrCtrl& ctrl, tl_float32 dt) {
    ctrl.animMediator->Update(dt);
    ctrl.animCtrl->Update(dt, nullptr, nullptr, nullptr);
  }

  static NS_ZARN::ParamResCap* LoadTable(const tl_wchar* name, const std::vector<std::pair<std::uint32_t, paramgen::RowBuilder>>& rows) {
    paramgen::ParamTable t;
    t.typeName = "CHR_TEST_ST";
    t.version = 3;
    for (const auto& r : rows) t.rows.push_back({r.first, "r" + std::to_string(r.first), r.second.Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    return NS_ZARN::ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }

  // A MoveParam row: idle, four walk, four dash, super dash, four turn ids.
  static paramgen::RowBuilder MoveRow(int idle, std::vector<int> walk, std::vector<int> dash, int superDash = -1,
                                      std::vector<int> turns = {-1, -1, -1, -1}, int linked = -1) {
    paramgen::RowBuilder r;
    r.Size(140);
    for (std::uint32_t at = 0; at < 140; at += 4) r.At(at).S32(-1);
    r.At(0).S32(idle);
    for (std::size_t k = 0; k < 4; ++k) r.At(4 + 4 * k).S32(walk[k]);
    for (std::size_t k = 0; k < 4; ++k) r.At(20 + 4 * k).S32(dash[k]);
    r.At(36).S32(superDash);
    for (std::size_t k = 0; k < 4; ++k) r.At(56 + 4 * k).S32(turns[k]);
    r.At(136).S32(linked);
    return r;
  }

  gwtools::HkxSkeleton skeleton_;
  AnimSkeletonLinks chrLinks_;
  TestMotionLinks motionLinks_;
};

}  // namespace chrtest
