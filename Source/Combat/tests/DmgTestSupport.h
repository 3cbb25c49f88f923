// Shared pieces of the damage manager's tests: a running physics manager with its world,
// fresh parameter managers whose attack, behaviour and bullet tables come from paramgen
// rows, the damage manager, field instances of every kind, bodies of any physics-instance
// kind in the world, and recorders in place of the neighbours.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace dmgtest {

using namespace NS_ZARN;

// Builds a damage manager on top of real physics and parameter managers, with recorders answering
// in place of characters, field instances and drawing. DmgTest::SetUp creates the managers and
// installs the recorders; a test then adds owners, bodies, tables and attacks through the
// fixture's helpers. Calls that reach the recorders are mostly logged as Call entries, which Named
// filters by method name, while the recorders' public members decide what they answer. The fixture
// owns the instances its helpers make, and TearDown releases them after the damage manager is
// gone. The step of 0.25 is exact in binary, so four steps add up to exactly 1.
constexpr tl_float32 kDt = 0.25f;
// The layer of the test bodies: it meets all three attack layers.
constexpr tl_uint32 kBodyLayer = 17;

// The high digits keep the kinds apart, so equal indices never share a handle: ChrHandle(3) is
// 0x10000003 and ObjHandle(3) is 0x20000003. Indices should be small and not negative, since
// ChrHandle(-1) wraps to 0x0FFFFFFF, below the character range.
inline tl_uint32 ChrHandle(tl_int32 i) { return 0x10000000u + static_cast<tl_uint32>(i); }
inline tl_uint32 ObjHandle(tl_int32 i) { return 0x20000000u + static_cast<tl_uint32>(i); }
inline tl_uint32 BulletHandle(tl_int32 i) { return 0x30000000u + static_cast<tl_uint32>(i); }
inline tl_uint32 HitHandle(tl_int32 i) { return 0x00100000u + static_cast<tl_uint32>(i); }

// A map collision part, object or bullet.
class FakeField : public FieldInsBase {
 public:
  // The handle is stored signed by the base; RecFieldLinks::Add casts it back to unsigned, so the
  // lookup key equals the value passed here.
  FakeField(tl_int32 kind, tl_uint32 handle) : FieldInsBase(static_cast<tl_int32>(handle)), kind_(kind) {}
  TLRF::TLRuntimeClass* GetRuntimeClass() const override { return nullptr; }
  tl_int32 GetKind() const override { return kind_; }

 private:
  tl_int32 kind_;
};

// A world matrix at a position (axes of the identity).
inline Mtx44 At(tl_float32 x, tl_float32 y, tl_float32 z) {
  // The translation sits in the fourth row here, whereas At34 puts it in the fourth column: x = 5
  // lands in m[3][0] here and in m[0][3] there. Mixing up the layouts would lose the position.
  Mtx44 m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z, m.m[3][3] = 1.0f;
  return m;
}

inline Mtx34 At34(tl_float32 x, tl_float32 y, tl_float32 z) {
  Mtx34 m{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
  m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
  return m;
}

// One logged call. The meaning of a, b and value depends on the method: AcceptsHit puts the target
// in a, OnAttackLanded puts the attacker there. Fields that a method has nothing for keep their
// defaults.
struct Call {
  std::string what;
  FieldInsBase* a = nullptr;
  FieldInsBase* b = nullptr;
  // Held by value, so an entry shows the hit as it was at the moment of the call, even if the
  // caller or a later callback changes it.
  AttackHitInfo hit{};
  tl_int32 value = 0;
};

class RecChrLinks : public DmgChrLinks {
 public:
  tl_int32 GetDmyPolyMatrices(ChrIns* chr, Mtx44* out, tl_int32 id, tl_int32, bool, tl_int32 maxCount) override {
    // Indexing creates an empty list for an unknown character or id, so a lookup that was not set
    // up yields 0 matrices rather than failing.
    const std::vector<Mtx44>& list = dmyPolys[chr][id];
    tl_int32 n = 0;
    // Stops at whichever is smaller, the list or the caller's capacity: three stored matrices with
    // maxCount 2 give 2, and a maxCount of 0 writes nothing.
    for (; n < maxCount && n < static_cast<tl_int32>(list.size()); ++n) out[n] = list[n];
    return n;
  }
  bool IsNoHit(ChrIns* chr) override { return noHit.count(chr) != 0; }
  bool IsFlaggedPart(ChrIns* chr, tl_int32 part) override { return flagged.count({chr, part}) != 0; }
  void GetPosition(ChrIns* chr, Vec4* out) override {
    auto it = positions.find(chr);
    *out = it == positions.end() ? MakeVec4(0, 0, 0, 1) : it->second;
  }
  bool AcceptsHit(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit, bool) override {
    // Logged before the refusal is decided, so refused hits appear in calls too.
    calls.push_back({"AcceptsHit", target, attacker, hit});
    // A countdown rather than a switch: with refusals = 2 the first two calls return false and the
    // third is accepted.
    if (refusals > 0) {
      --refusals;
      return false;
    }
    return true;
  }
  void OnHitRecord(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit) override {
    calls.push_back({"OnHitRecord", target, attacker, hit});
  }
  void OnDirectHit(ChrIns* target, AttackHitInfo& hit) override { calls.push_back({"OnDirectHit", target, nullptr, hit}); }
  void OnAttackLanded(ChrIns* attacker, ChrIns* target, AttackHitInfo& hit) override {
    calls.push_back({"OnAttackLanded", attacker, target, hit});
  }
  bool OnSpecialHit(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit) override {
    calls.push_back({"OnSpecialHit", target, attacker, hit});
    return specialHitLands;
  }
  tl_float32 GetSpecialHitThreshold(ChrIns*) override { return threshold; }
  bool OnMapHit(ChrIns* attacker, FieldInsBase* part, AttackHitInfo& hit, bool) override {
    calls.push_back({"OnMapHit", attacker, part, hit});
    return true;
  }
  bool OnObjectHit(ChrIns* attacker, FieldInsBase* object, AttackHitInfo& hit, bool) override {
    calls.push_back({"OnObjectHit", attacker, object, hit});
    return true;
  }
  void EmitNoise(ChrIns* chr, tl_int32 kind, tl_float32 radius, const Vec4&) override {
    Call c{"EmitNoise", chr};
    // Packs both arguments into one number, dropping the fraction of the radius: kind 2 with
    // radius 7.9 gives 207. The parts can be told apart only while the radius is from 0 to below
    // 100.
    c.value = kind * 100 + static_cast<tl_int32>(radius);
    calls.push_back(c);
  }
  tl_int32 GetActionStateValue(ChrIns*) override { return actionState; }
  bool HasSpecialHitCtrlFlag(ChrIns*) override { return ctrlFlag4; }
  void SetRepelledFlag(ChrIns* attacker) override { calls.push_back({"SetRepelledFlag", attacker}); }
  void StartHitReaction(ChrIns* target, AttackHitInfo& hit, tl_int32 reaction, tl_int32 mode) override {
    Call c{"StartHitReaction", target, nullptr, hit};
    // The mode takes the last decimal digit, so reaction 3 with mode 1 reads 31; a mode outside 0
    // to 9 would run into the reaction.
    c.value = reaction * 10 + mode;
    calls.push_back(c);
  }

  // Returns copies in call order, so the result stays valid when calls grows or is cleared
  // afterwards.
  std::vector<Call> Named(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  std::map<ChrIns*, std::map<tl_int32, std::vector<Mtx44>>> dmyPolys;
  std::map<ChrIns*, Vec4> positions;
  std::set<ChrIns*> noHit;
  std::set<std::pair<ChrIns*, tl_int32>> flagged;
  std::vector<Call> calls;
  tl_int32 refusals = 0;
  bool specialHitLands = true;
  tl_float32 threshold = 0.0f;
  tl_int32 actionState = 0;
  bool ctrlFlag4 = false;
};

// Stands in for the field side: handle lookup, objects, map parts and bullets. Its log is separate
// from the one in RecChrLinks, so the order of calls between the two recorders can't be read from
// them.
class RecFieldLinks : public DmgFieldLinks {
 public:
  FieldInsBase* FindByHandle(tl_uint32 handle) override {
    auto it = byHandle.find(handle);
    return it == byHandle.end() ? nullptr : it->second;
  }
  bool IsAllNoHit() override { return allNoHit; }
  tl_int32 GetObjDmyPolyMatrices(FieldInsBase* object, Mtx44* out, tl_int32 id, tl_int32 maxCount) override {
    // As with characters, an unknown object or id simply has no matrices.
    const std::vector<Mtx44>& list = dmyPolys[object][id];
    tl_int32 n = 0;
    for (; n < maxCount && n < static_cast<tl_int32>(list.size()); ++n) out[n] = list[n];
    return n;
  }
  bool ObjOnHit(FieldInsBase* object, AttackHitInfo& hit, bool npc) override {
    Call c{"ObjOnHit", object, nullptr, hit};
    c.value = npc;
    calls.push_back(c);
    return objTakesDamage;
  }
  void MapPartSpark(FieldInsBase* part, AttackHitInfo& hit) override {
    calls.push_back({"MapPartSpark", part, nullptr, hit});
    // Changes the caller's hit after the entry was copied: the log keeps the incoming distance,
    // while the code that runs next sees 0.
    hit.contactDistance = 0.0f;
  }
  bool BulletAcceptsHit(FieldInsBase*, AttackHitInfo&) override { return bulletAccepts; }
  tl_uint32 GetBulletOwner(FieldInsBase* bullet) override {
    auto it = bulletOwners.find(bullet);
    // A bullet without an entry reports kNoOwner, so a test has to fill bulletOwners for a hit to
    // be traced back to a shooter.
    return it == bulletOwners.end() ? kNoOwner : it->second;
  }
  bool BulletOnChrHit(FieldInsBase* bullet, ChrIns* target, AttackHitInfo& hit) override {
    calls.push_back({"BulletOnChrHit", bullet, target, hit});
    return true;
  }
  bool BulletOnMapHit(FieldInsBase* bullet, AttackHitInfo& hit) override {
    calls.push_back({"BulletOnMapHit", bullet, nullptr, hit});
    // Unlike BulletOnChrHit, which answers true, a map hit answers false.
    return false;
  }

  // Keeps a plain pointer without taking ownership. A second instance with the same handle
  // replaces the first in the lookup.
  void Add(FieldInsBase* ins) { byHandle[static_cast<tl_uint32>(ins->GetHandle())] = ins; }
  std::vector<Call> Named(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }

  std::map<tl_uint32, FieldInsBase*> byHandle;
  std::map<FieldInsBase*, std::map<tl_int32, std::vector<Mtx44>>> dmyPolys;
  std::map<FieldInsBase*, tl_uint32> bulletOwners;
  std::vector<Call> calls;
  bool allNoHit = false;
  bool objTakesDamage = false;
  bool bulletAccepts = true;
};

class RecDraw : public DmgDebugDraw {
 public:
  struct Shape {
    Vec4 a, b;
    tl_float32 radius;
    Vec4 colour;
  };
  struct TextCall {
    Vec4 at;
    tl_float32 x, y;
    std::u16string text;
  };
  // A sphere is stored as a Shape whose two ends are both the centre, so it can share the type
  // with cylinders.
  void Sphere(const Vec4& p, tl_float32 r, const Vec4& c) override { spheres.push_back({p, p, r, c}); }
  void Cylinder(const Vec4& a, const Vec4& b, tl_float32 r, const Vec4& c) override { cylinders.push_back({a, b, r, c}); }
  void Text(const Vec4& p, tl_float32 x, tl_float32 y, const tl_wchar* t, const Vec4&) override {
    // The characters are copied into a string, so the entry does not depend on the caller's buffer
    // after the call. The text colour is not kept.
    texts.push_back({p, x, y, t});
  }
  std::vector<Shape> spheres, cylinders;
  std::vector<TextCall> texts;
};

// One rigid body in the world whose physics instance has the owner kind and the owner;
// its user data is a body record (kind 1) carrying the part index.
class BodyIns : public ZarnPhysIns {
 public:
  // Takes over the caller's reference to the body; the destructor gives it back, so the caller
  // must not release it as well.
  BodyIns(ZarnPhysWorld* world, tl_int16 kind, FieldInsBase* owner, hkpRigidBody* body, tl_int16 part)
      : ZarnPhysIns(kind, owner), body_(body) {
    record_ = {this, part, static_cast<tl_uint16>(1u << ZarnPhysUserData::kKindShift | ZarnPhysUserData::kWanted)};
    // The body stores the address of a member of this object, so the instance must stay where it
    // is for as long as the body carries it. It is set before the body enters the world, so the
    // body is never there without its record.
    body_->setUserData(reinterpret_cast<hkUlong>(&record_));
    SetWorld(world);
    world->GetWorld()->addEntityBatch(&body_, 1);
  }
  ~BodyIns() override {
    // The body leaves the world first, since the world's own reference would otherwise keep it
    // alive and colliding after the release below. The check covers a body that is in no world.
    if (body_->getWorld()) body_->getWorld()->removeEntityBatch(&body_, 1);
    // The record dies with this object, so the pointer is cleared in case something else still
    // holds the body.
    body_->setUserData(0);
    body_->removeReference();
  }
  void CollectWorldChanges(PhysWorldChangeSet&) override {}
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32) override {}
  hkpRigidBody* Body() const { return body_; }

 private:
  hkpRigidBody* body_;
  ZarnPhysUserData record_;
};

// Two triangles over [-s, s] in x and z at height y, wound so that their face normal
// points down.
struct FlatSquare {
  // Each vertex takes four floats, the last being padding. The subpart points into this object's
  // own arrays, so a copied FlatSquare would still refer to the original's data.
  FlatSquare(float y, float s) {
    const float v[16] = {-s, y, -s, 0, s, y, -s, 0, s, y, s, 0, -s, y, s, 0};
    for (int i = 0; i < 16; ++i) vertices[i] = v[i];
    part.m_vertexBase = vertices;
    part.m_numVertices = 4;
    part.m_indexBase = indices;
    part.m_numTriangles = 2;
  }
  float vertices[16];
  // Both triangles share the diagonal from corner 0 to corner 2 and are wound the same way; to
  // flip the face, swap two indices in both of them.
  hkUint16 indices[6] = {0, 2, 1, 0, 3, 2};
  hkpTrianglesSubpart part;
};

class DmgTest : public ::testing::Test {
 protected:
  // The order matters: the links are installed before the damage manager exists, so it never runs
  // without its neighbours. A fatal assertion here makes gtest skip the test body, but TearDown
  // still runs.
  void SetUp() override {
    ASSERT_TRUE(CreateParamManagers());
    physics_ = ZarnHavokManImp::Create(nullptr);
    physics_->Init();
    SetDmgChrLinks(&chr_);
    SetDmgFieldLinks(&field_);
    SetDmgDebugDraw(&draw_);
    man_ = DmgManImpl::Create();
    ASSERT_NE(man_, nullptr);
  }
  void TearDown() override {
    // Goes first, while the bodies, owners and recorders it works with still exist.
    DmgManImpl::Destroy();
    bodies_.clear();
    // Bodies go before the physics manager because their destructor takes them out of its world,
    // and before the characters and fields because they were built with those as owners.
    for (BodyIns* b : bodyList_) delete b;
    bodyList_.clear();
    ZarnHavokManImp::Destroy();
    // Characters were allocated on the default heap and need TLDelete; the fake fields came from
    // plain new and need plain delete.
    for (ChrIns* c : chrs_) TLDelete(c);
    for (FakeField* f : fields_) delete f;
    // The table is offered only as const, hence the cast. Each resource is unlinked before it is
    // deleted, so the table keeps no pointer to freed memory, and this has to happen while the
    // parameter manager still exists.
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    // The recorders are members of this fixture, so the global links must not outlive it.
    SetDmgChrLinks(nullptr);
    SetDmgFieldLinks(nullptr);
    SetDmgDebugDraw(nullptr);
  }

  ChrIns* MakeChr(tl_int32 index) {
    // The fixture keeps the character and deletes it in TearDown, so tests must not. Registering
    // it below lets FindByHandle resolve ChrHandle(index); use a different index for each
    // character.
    EnemyIns* chr = new (16, TLGetDefaultHeap())
        EnemyIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(index)), u"c2300", 0, nullptr, -1, -1);
    chrs_.push_back(chr);
    field_.Add(chr);
    return chr;
  }
  FakeField* MakeField(tl_int32 kind, tl_uint32 handle) {
    FakeField* f = new FakeField(kind, handle);
    fields_.push_back(f);
    field_.Add(f);
    return f;
  }
  // A fixed box of half extents (hx, hy, hz) at the position.
  BodyIns* AddBox(tl_int16 kind, FieldInsBase* owner, float x, float y, float z, float hx, float hy, float hz,
                  tl_int16 part = 0) {
    // The zero convex radius adds no shell, so the faces lie exactly at the half extents: y = 1
    // with hy = 0.5 spans 0.5 to 1.5.
    hkpBoxShape* shape = new hkpBoxShape(hkVector4(hx, hy, hz), 0.0f);
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = shape;
    cinfo.m_position = hkVector4(x, y, z);
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    cinfo.m_collisionFilterInfo = kBodyLayer;
    hkpRigidBody* body = new hkpRigidBody(cinfo);
    // The body holds its own reference to the shape by now; dropping the one from new lets the
    // shape go together with the body.
    shape->removeReference();
    BodyIns* ins = new BodyIns(physics_->GetWorld(), kind, owner, body, part);
    bodyList_.push_back(ins);
    return ins;
  }
  // A fixed mesh floor (its triangles' face normal points down).
  BodyIns* AddFloorMesh(tl_int16 kind, FieldInsBase* owner, float y, float s) {
    CustomParamStorageExtendedMeshShape* mesh = new CustomParamStorageExtendedMeshShape();
    FlatSquare square(y, s);
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // method has to return a pointer. The square is a local, while the mesh lives on inside the
    // body.
    EXPECT_TRUE(mesh->AddTrianglesSubpart(square.part));
    hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
    mesh->removeReference();
    hkpRigidBodyCinfo cinfo;
    // No position is set, so the floor's height comes from its vertices alone.
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    cinfo.m_collisionFilterInfo = kBodyLayer;
    hkpRigidBody* body = new hkpRigidBody(cinfo);
    tree->removeReference();
    BodyIns* ins = new BodyIns(physics_->GetWorld(), kind, owner, body, 0);
    bodyList_.push_back(ins);
    return ins;
  }

  // The information of a fixed-position sphere attack that runs until ended.
  static AttackInfo FixedInfo(tl_float32 radius = 0.5f) {
    AttackInfo info;
    info.Init();
    info.flags0 = kAtkFixedPosition;
    info.startValue = 10000.0f;
    info.volumeRadius = radius;
    return info;
  }
  // The information of an attack on the owner's dummy polygons with the id.
  static AttackInfo DmyPolyInfo(tl_int32 id, tl_float32 radius = 0.5f) {
    AttackInfo info;
    info.Init();
    info.startValue = 10000.0f;
    info.volumeRadius = radius;
    // Fills only the first slot; the others stay as Init left them. Without the fixed-position
    // flag the volume follows the owner's matrices, which a test supplies through dmyPolys under
    // the same id.
    info.dummyPolys[0] = id;
    return info;
  }
  tl_uint32 FixedAttack(FieldInsBase* owner, float x, float y, float z, tl_float32 radius = 0.5f,
                        tl_uint32 link = kNoAttack) {
    // The radius goes in twice, in the information and as an argument of its own, so both agree.
    // Creation comes first because the matrix is set through the handle it returns.
    const tl_uint32 h = man_->CreateAttack(FixedInfo(radius), radius, owner, link);
    man_->SetAttackMatrix(h, At34(x, y, z));
    return h;
  }

  // Loads rows of one of the rule tables under its table name.
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    // Widens the name one char at a time, which is right for ASCII names only.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    // A failure here leaves only this method; the calling test goes on unless it checks for fatal
    // failures itself.
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }

  // The recorders are fixture members, so each test starts with empty logs and default answers.
  RecChrLinks chr_;
  RecFieldLinks field_;
  RecDraw draw_;
  ZarnHavokManImp* physics_ = nullptr;
  DmgManImpl* man_ = nullptr;
  std::vector<ChrIns*> chrs_;
  std::vector<FakeField*> fields_;
  std::vector<BodyIns*> bodyList_;
  std::vector<BodyIns*> bodies_;
};

}  // namespace dmgtest
