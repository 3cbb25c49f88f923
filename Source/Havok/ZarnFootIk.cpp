// Not in a unity build: its small helpers share names with the other physics files'.
#include "Source/Havok/ZarnFootIk.h"

#include <cmath>

#include "Math/MathTypes.h"
#include "Math/Matrix.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Havok/ZarnHavokMatrix.h"
#include "Source/Havok/ZarnPhysQuery.h"

namespace NS_ZARN {

namespace {

// Deletes the node itself only when it has no parent or the parent's RemoveChild answers false.
// The caller's pointer is cleared through the reference, so a second call does nothing.
void DropNode(DbgMenuItemNode*& node) {
  if (!node) return;
  if (DbgMenuNode* parent = node->GetParent()) {
    if (!parent->RemoveChild(node)) delete node;
  } else {
    delete node;
  }
  node = nullptr;
}

// The rotation of a quaternion as three rows.
void RowsOf(const hkQuaternion& q, tl_float32 (&rows)[3][3]) {
  // The rotated unit axes are the matrix's columns, so the copy below swaps the indices to get
  // rows. For 90 degrees about Z, x turns to (0, 1, 0) and y to (-1, 0, 0), which makes row 0 (0,
  // -1, 0).
  const hkVector4 x = hkQuatRotate(q, hkVector4(1, 0, 0)), y = hkQuatRotate(q, hkVector4(0, 1, 0)),
                  z = hkQuatRotate(q, hkVector4(0, 0, 1));
  const hkVector4* cols[3] = {&x, &y, &z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r][c] = (*cols[c])(r);
}

void AddFloat(DbgMenuNode* node, const tl_wchar* label, tl_float32* value, tl_float32 lo, tl_float32 hi,
              tl_float32 step = 0.01f) {
  AddDbgMenuTweaker<tl_float32>(node, value, label, lo, hi, step, 0, 1.0f);
}

void AddInt(DbgMenuNode* node, const tl_wchar* label, tl_int32* value, tl_int32 lo, tl_int32 hi) {
  AddDbgMenuTweaker<tl_int32>(node, value, label, lo, hi, 1, 0, 1.0f);
}

// Sets w to 1 because the result is used as a point, whatever w the source had.
Vec4 ToVec(const hkVector4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }

}  // namespace

hkVector4 ZarnFootIk::KneeAxis(tl_int32 choice) {
  const tl_float32 sign = choice >= 3 ? -1.0f : 1.0f;
  // Folds a negative choice into 0..2 too, since % keeps the sign in C++. Choice 4 gives -Y: the
  // sign is -1 and 4 % 3 is 1. Choice -1 gives +Z.
  const tl_int32 axis = ((choice % 3) + 3) % 3;
  return hkVector4(axis == 0 ? sign : 0.0f, axis == 1 ? sign : 0.0f, axis == 2 ? sign : 0.0f, 0.0f);
}

// Stores both pointers without taking a reference. No solver exists until Build, and Solve answers
// false until then.
ZarnFootIk::ZarnFootIk(ZarnFootIkController* controller, const hkaAnimatedSkeleton* model)
    : controller_(controller), model_(model) {}

ZarnFootIk::~ZarnFootIk() {
  // The page's items point at this object's fields and call back into it, so the page has to go
  // before the object does.
  DropNode(debugNode_);
  if (solver_) solver_->removeReference();
  solver_ = nullptr;
}

void ZarnFootIk::SetDefaults(ZarnFootIkConfig& config) {
  config.raycastOwner = nullptr;
  // -1 marks a bone as not set. Solve then leaves out the twist correction or the reference ankle,
  // but hip, knee and ankle go to the solver as they are, so they must be filled in before Build.
  config.hipIndex = config.kneeIndex = config.ankleIndex = config.referenceAnkleIndex = config.twistKneeIndex = -1;
  config.footEnd[0] = config.footEnd[1] = config.footEnd[2] = 0;
  hkaFootPlacementIkSolver::Setup& s = config.setup;
  // Build replaces this axis with the one from kneeAxisChoice, and m_footEndLS with footEnd, so
  // changing either here has no effect on the solver.
  s.m_kneeAxisLS.set(0, -1, 0, 0);
  s.m_footEndLS.set(0, 0, 0, 0);
  s.m_worldUpDirectionWS.set(0, 1, 0, 0);
  s.m_modelUpDirectionMS.set(0, 1, 0, 0);
  s.m_originalGroundHeightMS = 0.0f;
  s.m_footPlantedAnkleHeightMS = 0.01f;
  s.m_footRaisedAnkleHeightMS = 0.3f;
  s.m_maxAnkleHeightMS = 0.7f;
  s.m_minAnkleHeightMS = -0.3f;
  // These are cosines, so the larger angle has the smaller value: -0.95 is about 162 degrees and
  // 0.55 about 57.
  s.m_cosineMaxKneeAngle = -0.95f;
  s.m_cosineMinKneeAngle = 0.55f;
  s.m_raycastDistanceUp = 0.7f;
  s.m_raycastDistanceDown = 0.55f;
  s.m_useFootLocking = false;
  hkaFootPlacementIkSolver::Input& i = config.input;
  i.m_footPlacementOn = true;
  i.m_onOffGain = 0.18f;
  i.m_groundAscendingGain = 1.0f;
  i.m_groundDescendingGain = 1.0f;
  i.m_footPlantedGain = 1.0f;
  i.m_footRaisedGain = 0.2f;
  i.m_footLockingGain = 0.8f;
}

void ZarnFootIk::Build(const ZarnFootIkConfig& config) {
  // The configuration is stored even when a solver already exists. A second Build thus changes
  // what Solve reads from config_ on each call, while the other setup values reach the solver only
  // through Rebuild.
  config_ = config;
  if (solver_) return;
  // Works on a copy, so that the axis, skeleton, indices and foot end filled in below do not alter
  // the stored setup.
  hkaFootPlacementIkSolver::Setup setup = config_.setup;
  setup.m_kneeAxisLS = KneeAxis(kneeAxisChoice);
  setup.m_skeleton = model_ ? model_->getSkeleton() : nullptr;
  // The solver takes 16-bit indices, so a larger bone index would be cut by the cast.
  setup.m_hipIndex = static_cast<hkInt16>(config_.hipIndex);
  setup.m_kneeIndex = static_cast<hkInt16>(config_.kneeIndex);
  setup.m_ankleIndex = static_cast<hkInt16>(config_.ankleIndex);
  setup.m_footEndLS.set(config_.footEnd[0], config_.footEnd[1], config_.footEnd[2], 0);
  solver_ = new hkaFootPlacementIkSolver(setup);
}

// The old solver has to be released and cleared first, because Build returns early while one
// exists. Any state it built up over earlier solves is lost.
void ZarnFootIk::Rebuild() {
  if (solver_) solver_->removeReference();
  solver_ = nullptr;
  // Build assigns its argument to config_; the copy keeps config_ from being passed as its own
  // source.
  const ZarnFootIkConfig copy = config_;
  Build(copy);
}

// Fills a per-call input, adjusts the solver's setup, sets the ray record's height limit, runs the
// solver on the pose and then corrects the twist bone. False means either that nothing ran or that
// no ground was hit. On an early return outVerticalError is not written, so callers should
// initialise it.
bool ZarnFootIk::Solve(hkaPose& pose, const Mtx34& worldFromModel, tl_int32 placementOff,
                       tl_float32* outVerticalError, const hkVector4* raycastContext, tl_float32 verticalOffset,
                       tl_float32 further) {
  if (!solver_ || !enabled || !outVerticalError) return false;
  // A copy, so that the transform, ray interface and reset gains set below last for this call
  // only.
  hkaFootPlacementIkSolver::Input input = config_.input;
  Mtx34ToHkQsTransform(&worldFromModel, &input.m_worldFromModel);
  ZarnFootIkRaycastInterface* ray = config_.raycastOwner ? config_.raycastOwner->GetFootIkRaycastInterface() : nullptr;
  input.m_raycastInterface = ray;
  // Raises both ground gains for a single solve; the next call is back to the configured ones. The
  // request is cleared only here, after the early return, so it waits while the solver is
  // disabled.
  if (resetRequest) {
    input.m_groundAscendingGain = 10.0f;
    input.m_groundDescendingGain = 10.0f;
    resetRequest = false;
  }
  // This is the solver's own setup and keeps its values between calls. The else branch must
  // therefore write the configured values back, or the wider range would remain after the ground
  // state returns to 0. It also makes these two settings follow config_ without a Rebuild.
  hkaFootPlacementIkSolver::Setup& setup = solver_->accessSetup();
  if (controller_ && controller_->GetFootIkGroundState() != 0) {
    setup.m_minAnkleHeightMS = -0.7f;
    setup.m_raycastDistanceDown = 0.7f;
  } else {
    setup.m_minAnkleHeightMS = config_.setup.m_minAnkleHeightMS;
    setup.m_raycastDistanceDown = config_.setup.m_raycastDistanceDown;
  }
  // The limit goes into the same record the solver receives as its raycast interface, so it has to
  // be set before doFootPlacement. raycastContext serves as the ground normal, with straight up
  // when it is null, and further lowers the limit.
  if (ray) {
    const hkVector4 up(0, 1, 0, 0);
    FootIkRaisedHeight(config_.ankleIndex, pose, ray, worldFromModel, raycastContext ? *raycastContext : up, further);
  }
  // Replaces the on/off value copied from config_.input. The solver is still called when placement
  // is off.
  input.m_footPlacementOn = placementOff == 0;
  const hkaSkeleton* skeleton = pose.getSkeleton();
  const tl_int32 bones = skeleton ? skeleton->m_numBones : 0;
  const tl_int32 reference = config_.referenceAnkleIndex;
  // The reference ankle is read before the solver changes the pose. An index outside the skeleton
  // leaves the input's own ankle transform in place.
  if (reference >= 0 && reference < bones) input.m_originalAnkleTransformMS = pose.getBoneModelSpace(reference);
  hkaFootPlacementIkSolver::Output output;
  solver_->doFootPlacement(input, output, pose);
  *outVerticalError = output.m_verticalError + verticalOffset;
  const tl_int32 knee = config_.kneeIndex, twist = config_.twistKneeIndex;
  // Runs after the solver, so the knee's local rotation is the solved one. Without a ground hit
  // the twist bone is left as the pose has it.
  if (output.m_hitSomething && twist >= 0 && twist < bones && knee >= 0 && knee < bones) {
    // getBoneLocalSpace rebuilds a stale local from the model transforms (a root's is
    // its model transform).
    const hkQsTransform kneeLocal = pose.getBoneLocalSpace(knee);
    const hkQsTransform twistLocal = pose.getBoneLocalSpace(twist);
    tl_float32 kneeRows[3][3], twistRows[3][3];
    RowsOf(kneeLocal.m_rotation, kneeRows);
    RowsOf(twistLocal.m_rotation, twistRows);
    // The one row the twist bone keeps; the other two come from the knee. With 1, rows 0 and 2 are
    // the knee's and row 1 its own. A value outside 0..2 falls back to 1.
    const tl_int32 keep = twistAxisToIgnore >= 0 && twistAxisToIgnore < 3 ? twistAxisToIgnore : 1;
    for (int r = 0; r < 3; ++r)
      if (r != keep)
        for (int c = 0; c < 3; ++c) twistRows[r][c] = kneeRows[r][c];
    // Column-major layout: row r, column c lands at c * 4 + r, so row 0, column 1 is m[4].
    hkReal m[16] = {};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) m[c * 4 + r] = twistRows[r][c];
    m[15] = 1;
    hkQsTransform rotation;
    rotation.set4x4ColumnMajor(m);
    // Starts from the twist bone's own transform, so only its rotation changes and its translation
    // and scale stay.
    hkQsTransform result = twistLocal;
    result.m_rotation = rotation.m_rotation;
    pose.setBoneLocalSpace(twist, result);
  }
  // Called for its effect, not its result: it brings the model-space transforms up to date with
  // the local change above.
  pose.getSyncedPoseModelSpace();
  return output.m_hitSomething;
}

// Computes the highest ground hit to accept for a bone, from the model's height, the bone's height
// and the slope of the ground between the model origin and the bone. Leaves the record alone when
// there is no record or skeleton, or the index is out of range.
void FootIkRaisedHeight(tl_int32 boneIndex, hkaPose& pose, ZarnFootIkRaycastInterface* record,
                        const Mtx34& worldFromModel, const hkVector4& groundNormal, tl_float32 drop) {
  const hkaSkeleton* skeleton = pose.getSkeleton();
  if (!record || !skeleton || boneIndex < 0 || boneIndex >= skeleton->m_numBones) return;
  const hkQsTransform& bone = pose.getBoneModelSpace(boneIndex);
  record->hitHeightLimit = bone.m_translation.y;
  const tl_float32 hx = bone.m_translation.x, hz = bone.m_translation.z;
  const tl_float32 length = std::sqrt(hx * hx + hz * hz);
  tl_float32 raise = 0;
  // A bone straight above the model origin has no horizontal direction to normalise, so the slope
  // adds nothing.
  if (length != 0) {
    const tl_float32 ux = hx / length, uz = hz / length;
    const Mtx34& m = worldFromModel;
    // Turns the horizontal direction from model to world space. It has no Y part, so the matrix's
    // middle column drops out.
    const hkVector4 d(m.m[0][0] * ux + m.m[0][2] * uz, m.m[1][0] * ux + m.m[1][2] * uz, m.m[2][0] * ux + m.m[2][2] * uz);
    const hkVector4& n = groundNormal;
    auto cross = [](const hkVector4& a, const hkVector4& b) {
      return hkVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0);
    };
    const hkVector4 c1 = cross(d, n);
    // n x (d x n) is the part of d that lies in the ground plane when n has unit length. On level
    // ground with an upright model it equals d, so s is 1 and the raise is 0.
    const hkVector4 c2 = cross(n, c1);
    const tl_float32 s = d.x * c2.x + d.y * c2.y + d.z * c2.z;
    // Ground that climbs along d has a normal leaning against d, giving a negative dot product and
    // a positive sign. Descending ground gives a negative slope, which is clamped to 0 below, so
    // it never lowers the limit.
    const tl_float32 sign = d.x * n.x + d.y * n.y + d.z * n.z > 0 ? -1.0f : 1.0f;
    // Ground standing upright under the offset (s = 0) raises nothing rather than
    // without limit.
    if (s != 0) {
      // fmax keeps rounding that pushes s slightly above 1 from putting a negative number under
      // the root.
      const tl_float32 slope = sign * std::sqrt(std::fmax(0.0f, 1 - s * s)) / s;
      raise = (slope > 0 ? slope : 0) * length;
    }
  }
  // With the model at height 2, level ground, no drop and the bone at 0.1, the limit is 2 + 0 +
  // 0.3 - 0 + 0.1 = 2.4. The bone's model-space height is added without being rotated.
  record->hitHeightLimit = worldFromModel.m[1][3] + raise + 0.3f - drop + bone.m_translation.y;
}

// ---- debug page

void ZarnFootIk::BuildDebugMenu(DbgMenuNode* parent, const tl_wchar* label) {
  // Builds the page once; later calls do nothing while debugNode_ is set.
  if (!parent || debugNode_) return;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(label ? label : u"FootIk");
  // A refused node has no parent to own it, so it is deleted here, and debugNode_ stays null so
  // that a later call can try again.
  if (!parent->AddChild(node, true)) {
    delete node;
    return;
  }
  debugNode_ = node;
  // The tweakers edit config_, not the solver. Setup values therefore wait for Rebuild, apart from
  // the lower ankle limit and downward ray distance that Solve copies itself; the input gains are
  // picked up by the next Solve.
  hkaFootPlacementIkSolver::Setup& s = config_.setup;
  hkaFootPlacementIkSolver::Input& in = config_.input;
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"有効か: [%s]", &enabled, 1));
  AddDbgMenuStaticLabel(node, u"===== 初期化用パラメータ 再作成で決定を押したときに有効になります=============");
  DbgMenuAddOwned(node, new DbgMenuEzCbItem<ZarnFootIk, tl_int32>(
                            this,
                            [](ZarnFootIk* self, const DbgMenuInput& input, tl_int32) {
                              if (input.flags & DbgMenuInput::kDecide) self->Rebuild();
                            },
                            [](ZarnFootIk*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"再作成 (Push Enter)"); },
                            0));
  AddInt(node, u"[初期化パラメータ] ひざの軸方向(0:x, 1:y, 2:z, 3:-x, 4:-y, 5:-z) : %d", &kneeAxisChoice, 0, 5);
  AddInt(node, u"[初期化パラメータ] 足の付け根関節インデックス : %d", &config_.hipIndex, 0, 1000);
  AddInt(node, u"[初期化パラメータ] ひざ関節インデックス : %d", &config_.kneeIndex, 0, 1000);
  // Goes down to -1, unlike the other bone indices, so that the twist correction can be switched
  // off from the menu.
  AddInt(node, u"[初期化パラメータ] ひねり用ひざ関節インデックス : %d", &config_.twistKneeIndex, -1, 1000);
  AddInt(node, u"[初期化パラメータ] 足首関節インデックス : %d", &config_.ankleIndex, 0, 1000);
  AddInt(node, u"[初期化パラメータ] オリジナル足首関節インデックス : %d", &config_.referenceAnkleIndex, 0, 1000);
  AddFloat(node, u"[初期化パラメータ] 原点から地面への高さ: %f", &s.m_originalGroundHeightMS, -100, 100);
  AddFloat(node, u"[初期化パラメータ] 足首を上げられる最低の高さ: %f", &s.m_minAnkleHeightMS, -100, 100);
  AddFloat(node, u"[初期化パラメータ] 足首を上げられる最大の高さ: %f", &s.m_maxAnkleHeightMS, -100, 100);
  AddFloat(node, u"[初期化パラメータ] ひざを曲げられる最大の角度(コサインの値）: %f", &s.m_cosineMaxKneeAngle, -1, 1);
  AddFloat(node, u"[初期化パラメータ] ひざを曲げられる最小の角度: %f", &s.m_cosineMinKneeAngle, -1, 1);
  AddFloat(node, u"[初期化パラメータ] 足首がこの位置よりも低い場合には足がくっついていると仮定する: %f",
           &s.m_footPlantedAnkleHeightMS, -100, 100);
  AddFloat(node, u"[初期化パラメータ] 足首がこの位置よりも高い場合には足が離れていると仮定する: %f",
           &s.m_footRaisedAnkleHeightMS, -100, 100);
  AddFloat(node, u"[初期化パラメータ] 足首よりどれぐらい上からレイキャストするか: %f", &s.m_raycastDistanceUp, -100, 100);
  AddFloat(node, u"[初期化パラメータ] 足首からどれぐらい下までレイキャストするか: %f", &s.m_raycastDistanceDown, -100,
           100);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"[初期化パラメータ] 足/足首をロック（固定？）するか: [%s]",
                                                   &s.m_useFootLocking, 1));
  AddFloat(node, u"[初期化パラメータ] つま先位置X: %f", &config_.footEnd[0], -100, 100);
  AddFloat(node, u"[初期化パラメータ] つま先位置Y: %f", &config_.footEnd[1], -100, 100);
  AddFloat(node, u"[初期化パラメータ] つま先位置Z: %f", &config_.footEnd[2], -100, 100);
  AddDbgMenuStaticLabel(node, u"===== 更新用パラメータ すぐに有効になります==============================");
  AddFloat(node, u"足の接地をオンオフするときのゲイン: %f", &in.m_onOffGain, 0, 10);
  AddFloat(node, u"地面の高さが高くなったときのゲイン: %f", &in.m_groundAscendingGain, 0, 10);
  AddFloat(node, u"地面の高さが低くなったときのゲイン: %f", &in.m_groundDescendingGain, 0, 10);
  AddFloat(node, u"足が上がったときのゲイン: %f", &in.m_footRaisedGain, 0, 10);
  AddFloat(node, u"足が接地したときのゲイン: %f", &in.m_footPlantedGain, 0, 10);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"足の接地が有効か: [%s]", &in.m_footPlacementOn, 1));
  AddFloat(node, u"足がロック/アンロックしたときのゲイン: %f", &in.m_footLockingGain, 0, 10);
  // Solve reads this on every call, so it needs no Rebuild.
  AddInt(node, u"ひねり用ひざ関節の回転を無視する軸方向(0:x,1:y,2,z) %d", &twistAxisToIgnore, 0, 2);
  DbgMenuAddOwned(node, new DbgMenuEzCbItem<ZarnFootIk, tl_int32>(
                            this, nullptr, [](ZarnFootIk*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u""); }, 0));
}

// ---- look-at IK

void LookAtIkBuildDebugMenu(LookAtIkRecord& record, DbgMenuNode* parent) {
  // Builds the page once per record. Its items hold addresses inside the record, so the record
  // must stay in place for as long as the node exists.
  if (!parent || record.debugNode) return;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"LookAtIk");
  if (!parent->AddChild(node, true)) {
    delete node;
    return;
  }
  record.debugNode = node;
  AddInt(node, u"Bone Index %d", &record.boneIndex, -1, 1000);
  AddFloat(node, u"Limit Cone Angle %f", &record.limitConeAngle, -180, 180, 1.0f);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"On/Off %s", &record.on, 1));
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"Draw Axis %s", &record.drawAxis, 1));
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(u"Draw Target %s", &record.drawTarget, 1));
}

void LookAtIkDebugDraw(const LookAtIkRecord& record, const Mtx34& worldMatrix, EzDraw* ezDraw) {
  if (!record.on || !ezDraw) return;
  Mtx34 bone;
  const hkTransform& t = record.boneTransform;
  // The transform stores its axes as columns, so component r of each goes to row r, with the
  // translation in the fourth column.
  for (int r = 0; r < 3; ++r) {
    bone.m[r][0] = t.m_col[0](r), bone.m[r][1] = t.m_col[1](r), bone.m[r][2] = t.m_col[2](r);
    bone.m[r][3] = t.m_translation(r);
  }
  Mtx34 world;
  // Bone first, then world: the result takes bone-space points to world space, and its fourth
  // column is the bone's origin.
  Mtx34Multiply(&world, &bone, &worldMatrix);
  const Vec4 origin = {world.m[0][3], world.m[1][3], world.m[2][3], 1.0f};
  if (record.drawTarget) {
    static constexpr tl_float32 kTarget[4] = {0.45f, 0.5f, 0.1f, 1.0f};
    static constexpr tl_float32 kDirection[2][4] = {{0.05f, 0.05f, 0.5f, 1.0f}, {0.5f, 0.05f, 0.05f, 1.0f}};
    ezDraw->GetState()->SetColors(kTarget, kTarget);
    // The target is used as it stands, without the bone or world matrix, so it has to be in world
    // space already.
    ezDraw->DrawLine(origin, ToVec(record.target));
    for (int k = 0; k < 2; ++k) {
      const hkVector4& d = record.directions[k];
      const tl_float32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // Written as a negated test so that a NaN length is skipped along with a zero one, before
      // the division.
      if (!(len > 0)) continue;
      const tl_float32 x = d.x / len, y = d.y / len, z = d.z / len;
      // Directions are in bone space: the 3 x 3 part turns them and the origin is added. A
      // direction of (0, 0, 2) becomes (0, 0, 1) and ends at the origin plus the matrix's third
      // column.
      const Vec4 end = {origin.x + world.m[0][0] * x + world.m[0][1] * y + world.m[0][2] * z,
                        origin.y + world.m[1][0] * x + world.m[1][1] * y + world.m[1][2] * z,
                        origin.z + world.m[2][0] * x + world.m[2][1] * y + world.m[2][2] * z, 1.0f};
      ezDraw->GetState()->SetColors(kDirection[k], kDirection[k]);
      ezDraw->DrawLine(origin, end);
    }
  }
  if (record.drawAxis) ezDraw->DrawAxes(world);
}

}  // namespace NS_ZARN
