// A frame of the bullet manager with 256 flying bullets (128 pooled, 128 beyond the
// pool), each carrying a sphere attack of the damage manager, beside a plain loop that
// moves the same positions and sets the same attack matrices. The target: the manager's
// frame at most twice the plain loop's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace {

constexpr int kBullets = 256;
constexpr float kDt = 1.0f / 30.0f;

// The world: physics, parameter tables with one flying row (id 1: an arrow under
// gravity, below its speed limit), both managers.
struct World {
  World() {
    using namespace NS_ZARN;
    CreateParamManagers();
    physics = ZarnHavokManImp::Create(nullptr);
    physics->Init();
    const paramgen::RuleParamType& type = paramgen::BulletType();
    std::map<std::uint32_t, paramgen::RuleRow> rows;
    rows.emplace(1, paramgen::RuleRow(type).Set("life", -1).Set("initialSpeed", 10).Set("maxSpeed", 50)
                        .Set("startRadius", 0.5f).Set("gravity", 0.5f));
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    damage = DmgManImpl::Create();
    bullets = BulletManImpl::Create();
  }
  ~World() {
    NS_ZARN::BulletManImpl::Destroy();
    NS_ZARN::DmgManImpl::Destroy();
    NS_ZARN::ZarnHavokManImp::Destroy();
  }
  // Bullet i leaves from a grid point along +z, turned a little by its index.
  static Mtx34 Frame(int i) {
    Mtx34 m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    m.m[0][3] = static_cast<float>(i % 16) * 2.0f;
    m.m[1][3] = 1.0f;
    m.m[2][3] = static_cast<float>(i / 16) * 2.0f;
    return m;
  }
  NS_ZARN::ZarnHavokManImp* physics = nullptr;
  NS_ZARN::DmgManImpl* damage = nullptr;
  NS_ZARN::BulletManImpl* bullets = nullptr;
};

// The owner of the plain loop's attacks.
class Owner : public NS_ZARN::FieldInsBase {
 public:
  Owner() : FieldInsBase(0x20000001) {}
  TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  tl_int32 GetKind() const override { return kKindObject; }
};

void BM_BulletManUpdate(benchmark::State& state) {
  using namespace NS_ZARN;
  World world;
  BulletLaunchRecord record;
  record.bulletId = 1;
  record.range = 1.0e6f;
  for (int i = 0; i < kBullets; ++i) {
    BulletIns* b = world.bullets->CreateBullet(nullptr);
    if (!b) {
      state.SkipWithError("the pool refused a bullet");
      return;
    }
    b->Launch(record, BulletTargetPoint(), World::Frame(i));
  }
  world.bullets->Update(kDt);
  for (auto _ : state) world.bullets->Update(kDt);
  benchmark::DoNotOptimize(world.bullets->GetActiveBullets());
}
BENCHMARK(BM_BulletManUpdate);

// The same positions moved by their velocities and the same attacks' matrices set.
void BM_PlainMoveAndAttackMatrices(benchmark::State& state) {
  using namespace NS_ZARN;
  World world;
  struct Plain {
    Vec4 position, velocity;
    tl_uint32 attack;
  };
  std::vector<Plain> plain(kBullets);
  Owner owner;
  AttackInfo info;
  info.Init();
  info.flags0 = kAtkFixedPosition;
  info.startValue = 10000.0f;
  info.volumeRadius = 0.5f;
  for (int i = 0; i < kBullets; ++i) {
    const Mtx34 f = World::Frame(i);
    plain[i].position = {f.m[0][3], f.m[1][3], f.m[2][3], 1.0f};
    plain[i].velocity = {0.0f, 0.0f, 10.0f, 0.0f};
    plain[i].attack = world.damage->CreateAttack(info, 0.5f, &owner, kNoAttack);
  }
  for (auto _ : state) {
    for (Plain& p : plain) {
      p.velocity.y -= 0.5f * kDt;
      p.position.x += p.velocity.x * kDt;
      p.position.y += p.velocity.y * kDt;
      p.position.z += p.velocity.z * kDt;
      Mtx34 m{};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
      m.m[0][3] = p.position.x, m.m[1][3] = p.position.y, m.m[2][3] = p.position.z;
      world.damage->SetAttackMatrix(p.attack, m);
    }
    benchmark::DoNotOptimize(plain.data());
  }
}
BENCHMARK(BM_PlainMoveAndAttackMatrices);

}  // namespace
