// Shared pieces of the bullet tests: the damage manager's fixture with a bullet manager
// beside it, field links that reach the real bullets, recorders in place of the
// effects, AI and emitter neighbours, and Bullet rows by field name.
#pragma once

#include <set>

#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/tests/DmgTestSupport.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace bullettest {

using namespace NS_ZARN;
using paramgen::RuleRow;
using dmgtest::FakeField;

constexpr tl_float32 kStep = 1.0f / 30.0f;

// The fakes of the damage tests by handle, then the real lookup (bullets among them);
// the bullet reactions are the real ones.
class BulletFieldLinks : public DmgFieldLinks {
 public:
  explicit BulletFieldLinks(dmgtest::RecFieldLinks& fakes) : fakes_(fakes) {}
  FieldInsBase* FindByHandle(tl_uint32 handle) override {
    if (FieldInsBase* f = fakes_.FindByHandle(handle)) return f;
    return DmgFieldLinks::FindByHandle(handle);
  }
  bool MapPartHasAttribute16(FieldInsBase* part) override { return attribute16.count(part) != 0; }
  bool ObjHasParamFlag8(FieldInsBase* object) override { return flag8.count(object) != 0; }

  std::set<FieldInsBase*> attribute16;
  std::set<FieldInsBase*> flag8;

 private:
  dmgtest::RecFieldLinks& fakes_;
};

class RecBulletLinks : public BulletLinks {
 public:
  struct Stuck {
    FieldInsBase* target;
    tl_int32 effectId;
    tl_int32 part;
    bool object;
  };
  tl_int32 SpawnStageEffect(BulletIns&, tl_int32 effectId, FieldInsBase*) override {
    stageEffects.push_back(effectId);
    live.insert(nextEffect);
    return nextEffect++;
  }
  bool IsEffectLive(tl_int32 effect) override { return live.count(effect) != 0; }
  void DeleteEffect(tl_int32 effect) override {
    deleted.push_back(effect);
    live.erase(effect);
  }
  void SpawnHitEffect(tl_int32 effectId, const Vec4&) override { hitEffects.push_back(effectId); }
  void StickToCharacter(FieldInsBase* target, tl_int32 effectId, const Mtx34&, tl_int32 part) override {
    stuck.push_back({target, effectId, part, false});
  }
  void StickToObject(FieldInsBase* target, tl_int32 effectId, const Mtx34&, tl_int32 part) override {
    stuck.push_back({target, effectId, part, true});
  }
  void AddAiStimulus(tl_int32 kind, const Vec4&, tl_uint32) override { stimuli.push_back(kind); }
  tl_uint32 CreateEmitterFromRecord(const BulletLaunchRecord& record) override {
    followUps.push_back(record.bulletId);
    return 0xFF00FF00u;
  }

  std::vector<tl_int32> stageEffects, deleted, hitEffects, stimuli, followUps;
  std::vector<Stuck> stuck;
  std::set<tl_int32> live;
  tl_int32 nextEffect = 100;
};

// A Bullet row by field name, from the neutral row.
inline RuleRow Row() { return RuleRow(paramgen::BulletType()); }

// The frame at a position whose Z axis points along +x (axes in the columns).
inline Mtx34 AlongX(tl_float32 x, tl_float32 y, tl_float32 z) {
  Mtx34 m{};
  // X axis (0, 0, -1), Y axis (0, 1, 0), Z axis (1, 0, 0).
  m.m[2][0] = -1.0f;
  m.m[1][1] = 1.0f;
  m.m[0][2] = 1.0f;
  m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
  return m;
}

class BulletTest : public dmgtest::DmgTest {
 protected:
  void SetUp() override {
    dmgtest::DmgTest::SetUp();
    SetDmgFieldLinks(&bulletField_);
    SetBulletLinks(&links_);
    bullets_ = BulletManImpl::Create();
    ASSERT_NE(bullets_, nullptr);
  }
  void TearDown() override {
    BulletManImpl::Destroy();
    SetBulletLinks(nullptr);
    dmgtest::DmgTest::TearDown();
  }

  void LoadBullets(const std::map<std::uint32_t, RuleRow>& rows) { LoadTable(paramgen::BulletType(), rows); }
  void LoadSpEffects(const std::map<std::uint32_t, paramgen::SpEffectRow>& rows) {
    paramgen::ParamTable t;
    t.typeName = "SP_EFFECT_PARAM_ST";
    t.version = 3;
    for (const auto& [id, row] : rows) t.rows.push_back({id, "e" + std::to_string(id), row.Get().Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(),
                                                           static_cast<tl_uint32>(bytes.size())));
  }

  // A bullet of the row launched from the frame through a fresh emitter.
  BulletIns* Shoot(tl_int32 bulletId, const Mtx34& frame = AlongX(0, 0, 0), tl_uint32 owner = 0x10000001u,
                   tl_float32 range = 1000.0f) {
    BulletLaunchRecord record;
    record.bulletId = bulletId;
    record.owner = owner;
    record.range = range;
    BulletEmitter* emitter = bullets_->AllocateEmitter(record);
    BulletIns* b = bullets_->CreateBullet(emitter);
    if (!b) return nullptr;
    BulletTargetPoint none;
    b->Launch(record, none, frame);
    return b;
  }
  // Steps both managers as the in-world step does.
  void Frame(tl_float32 dt = kStep) {
    bullets_->Update(dt);
    man_->Update(dt);
  }

  BulletFieldLinks bulletField_{field_};
  RecBulletLinks links_;
  BulletManImpl* bullets_ = nullptr;
};

}  // namespace bullettest
