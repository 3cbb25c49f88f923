/*
 * Tests whether characters stand inside watched zones and draws those zones for debugging. A zone
 * is a cone seen from another character, a region, or a sphere around a dummy point of the
 * thinking character. AiAreaObserver owns the zones in list_, keyed by the low byte of an id; its
 * Add calls create or update them through Prepare, and queries pass the think object on to the
 * zone's own IsInside. Characters are looked up again through that think object on each query, so
 * zones store only kinds and sizes. DrawObservers can also register a test zone before it draws.
 */
#include "Source/AiTarget/AiAreaObserver.h"

#include <cmath>
#include <new>

#include "Source/AiTarget/TargetCharaAccessor.h"
#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kObserveRadiansPerDegree = 0.017453292f;
constexpr tl_float32 kObservePi = 3.14159265f;
constexpr tl_float32 kObserveTwoPi = 6.2831853f;
constexpr tl_float32 kObserveRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr tl_float32 kObserveGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr tl_float32 kObserveOlive[4] = {0.5f, 0.5f, 0.0f, 1.0f};

// Ids that differ only above the low byte name the same observer: 1 and 257 both give 1, and -1
// gives 255.
tl_uint8 ObserveKey(tl_int32 id) { return static_cast<tl_uint8>(static_cast<tl_uint32>(id) & 0xFFu); }

// Drops the height and scales to unit length in the xz plane. A vector with no horizontal part
// stays zero, so its dot products are 0 rather than NaN.
Vec4 ObserveFlat(const Vec4& v) {
  Vec4 f{v.x, 0.0f, v.z, 0.0f};
  const tl_float32 l = std::sqrt(f.x * f.x + f.z * f.z);
  if (l > 0.0f) f.x /= l, f.z /= l;
  return f;
}

// Half an angle in degrees as radians, wrapped into [-pi, pi].
tl_float32 ObserveHalfAngle(tl_float32 degrees) {
  const tl_float32 h = degrees / 2.0f * kObserveRadiansPerDegree;
  // Counts the whole turns to remove. For 400 degrees the half is 200 degrees, one turn comes off
  // and -160 degrees is left, which has the same cosine.
  const tl_float32 turns = std::trunc((h >= 0.0f ? h + kObservePi : h - kObservePi) / kObserveTwoPi);
  return h - kObserveTwoPi * turns;
}

// The reference direction of the type seen from the base (q) toward the observed (v).
Vec4 ObserveReference(const ITargetCharaAccessor& base, tl_int32 type, const Vec4& v) {
  Vec4 d{0.0f, 0.0f, 1.0f, 0.0f};
  switch (type) {
    case 2:
      base.GetFrontDirection(&d);
      return Vec4{-d.x, -d.y, -d.z, 0.0f};
    case 3:
      base.GetRightDirection(&d);
      return Vec4{-d.x, -d.y, -d.z, 0.0f};
    case 4:
      base.GetRightDirection(&d);
      return Vec4{d.x, d.y, d.z, 0.0f};
    case 5:
      // With v itself as reference the dot product in IsInsideArea is about 1, so an ordinary
      // non-zero angle leaves distance as the deciding test.
      return v;
    case 6:
      return Vec4{-v.x, -v.y, -v.z, 0.0f};
    case 7:  // up x v
      return Vec4{v.z, 0.0f, -v.x, 0.0f};
    case 8:  // v x up
      return Vec4{-v.z, 0.0f, v.x, 0.0f};
    // Types 0, 1, 9 and unknown values all use the front direction.
    default:
      base.GetFrontDirection(&d);
      return Vec4{d.x, d.y, d.z, 0.0f};
  }
}

Vec4 ObservePosition(const ITargetCharaAccessor& a) {
  Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
  a.GetPosition(&p);
  return p;
}

}  // namespace

// Distance is measured in 3D and the limit itself counts as inside, while the angle is compared
// only in the xz plane. The full angle is halved: 90 degrees gives cos 45 = 0.707, so a target 30
// degrees off the reference (0.866) is inside and one 60 degrees off (0.5) is not.
bool IsInsideArea(const ITargetCharaAccessor* observed, const ITargetCharaAccessor* base, tl_int32 directionType,
                  tl_float32 angle, tl_float32 distance) {
  if (!observed || !base) return false;
  const Vec4 p = ObservePosition(*observed), q = ObservePosition(*base);
  const Vec4 v{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f};
  const tl_float32 d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (d > distance) return false;
  const Vec4 u = ObserveFlat(ObserveReference(*base, directionType, v));
  const Vec4 w = ObserveFlat(v);
  // If the observed is straight above or below the base, w is zero and the dot product is 0, so it
  // passes only when the cosine is negative, as for angles between 180 and 360 degrees.
  return u.x * w.x + u.z * w.z > std::cos(ObserveHalfAngle(angle));
}

// ---- the observers

void AiAreaObserveBase::DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) { (void)think, (void)ezDraw; }

// The colour is remembered in lastColour_ even when there is no drawer.
void AiAreaObserveBase::PickColour(bool inside, const tl_float32 (&outside)[4], EzDraw* ezDraw) {
  const tl_float32(&c)[4] = inside ? kObserveRed : outside;
  for (int i = 0; i < 4; ++i) lastColour_[i] = c[i];
  if (ezDraw) ezDraw->GetState()->SetColors(c, c);
}

void AiAreaObserve::Init() {
  // -2 marks a kind as unset, and IsInside answers false while either kind holds it.
  m_baseKind = -2;
  m_targetKind = -2;
  m_dirType = 0;
  m_angle = 0.0f;
  m_dist = 0.0f;
}

bool AiAreaObserve::IsInside(const AiObserveThink* think) const {
  if (!think || m_baseKind == -2 || m_targetKind == -2) return false;
  return IsInsideArea(think->GetObserveTarget(m_targetKind), think->GetObserveTarget(m_baseKind), m_dirType, m_angle,
                      m_dist);
}

void AiAreaObserve::DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) {
  const ITargetCharaAccessor* base = think && m_baseKind != -2 ? think->GetObserveTarget(m_baseKind) : nullptr;
  const ITargetCharaAccessor* target = think && m_targetKind != -2 ? think->GetObserveTarget(m_targetKind) : nullptr;
  // Leaves before PickColour, so lastColour_ keeps its former value when a character is missing.
  if (!base || !target) return;
  PickColour(IsInside(think), kObserveGrey, ezDraw);
  if (!ezDraw) return;
  // The cone: two edges at plus and minus half the angle about the vertical axis, with
  // the arc between them in chords of 10 degrees at most.
  const Vec4 q = ObservePosition(*base), p = ObservePosition(*target);
  const Vec4 u = ObserveFlat(ObserveReference(*base, m_dirType, Vec4{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f}));
  // Not wrapped as in ObserveHalfAngle, because the arc is swept from -half to +half and needs the
  // real extent.
  const tl_float32 half = m_angle / 2.0f * kObserveRadiansPerDegree;
  // Rotates u about the vertical axis by a and steps m_dist along it at the base's height. A
  // positive angle turns +z toward +x.
  auto edge = [&](tl_float32 a) {
    const tl_float32 c = std::cos(a), s = std::sin(a);
    return Vec4{q.x + (u.x * c + u.z * s) * m_dist, q.y, q.z + (-u.x * s + u.z * c) * m_dist, 1.0f};
  };
  ezDraw->DrawLine(q, edge(-half));
  ezDraw->DrawLine(q, edge(half));
  // 90 degrees gives 10 chords of 9 degrees each, and 360 gives 37.
  const tl_int32 chords = 1 + static_cast<tl_int32>(std::floor(m_angle / 10.0f));
  // Negative angles and those of 370 degrees or more get no arc, only the two edges already drawn.
  if (chords < 1 || chords > 37) return;
  for (tl_int32 i = 0; i < chords; ++i) {
    const tl_float32 a0 = -half + 2.0f * half * static_cast<tl_float32>(i) / static_cast<tl_float32>(chords);
    const tl_float32 a1 = -half + 2.0f * half * static_cast<tl_float32>(i + 1) / static_cast<tl_float32>(chords);
    ezDraw->DrawLine(edge(a0), edge(a1));
  }
}

void AiRegionObserve::Init() {
  m_targetKind = -2;
  m_regionId = -1;
}

bool AiRegionObserve::IsInside(const AiObserveThink* think) const {
  if (!think || m_targetKind == -2 || m_regionId < 0) return false;
  return think->IsObserveTargetInRegion(m_targetKind, m_regionId);
}

void AiRegionObserve::DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) {
  PickColour(IsInside(think), kObserveOlive, ezDraw);
  if (think && ezDraw) think->DrawObserveRegion(m_regionId, ezDraw);
}

void AiChrDmyObserveSphere::Init() {
  m_targetKind = -2;
  m_radius = 0.0f;
  m_dmyPolyId = 0;
}

// The comparison is strict, so the zero radius set by Init contains nothing.
bool AiChrDmyObserveSphere::IsInside(const AiObserveThink* think) const {
  const ITargetCharaAccessor* target = think ? think->GetObserveTarget(m_targetKind) : nullptr;
  if (!target) return false;
  const Vec4 c = think->GetOwnDummyPolyPosition(m_dmyPolyId), p = ObservePosition(*target);
  const tl_float32 dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) < m_radius;
}

void AiChrDmyObserveSphere::DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) {
  PickColour(IsInside(think), kObserveOlive, ezDraw);
  if (ezDraw && think && m_radius > 0.0f) EzDrawSphere(think->GetOwnDummyPolyPosition(m_dmyPolyId), ezDraw, m_radius);
}

// ---- the set

AiAreaObserver::~AiAreaObserver() {
  for (AiAreaObserveBase* o : list_) delete o;
}

// Returns the observer for this id, ready to be filled in. One of the same type is reused without
// Init, so callers must set every field. One of another type is deleted first, so if the
// allocation then fails the old observer is already gone. T(0) is a temporary made only to ask for
// the type.
template <class T>
T* AiAreaObserver::Prepare(tl_int32 id) {
  AiAreaObserveBase* found = Find(id);
  if (found && found->GetType() == T(0).GetType()) return static_cast<T*>(found);
  if (found) Remove(id);
  T* made = new (std::nothrow) T(ObserveKey(id));
  if (!made) return nullptr;
  made->Init();
  list_.push_back(made);
  return made;
}

bool AiAreaObserver::AddObserveArea(tl_int32 id, tl_int32 baseKind, tl_int32 targetKind, tl_int32 dirType,
                                    tl_float32 angle, tl_float32 distance) {
  AiAreaObserve* o = Prepare<AiAreaObserve>(id);
  if (!o) return false;
  o->m_baseKind = baseKind;
  o->m_targetKind = targetKind;
  o->m_dirType = dirType;
  o->m_angle = angle;
  o->m_dist = distance;
  return true;
}

bool AiAreaObserver::AddObserveRegion(tl_int32 id, tl_int32 targetKind, tl_int32 regionId) {
  AiRegionObserve* o = Prepare<AiRegionObserve>(id);
  if (!o) return false;
  o->m_targetKind = targetKind;
  o->m_regionId = regionId;
  return true;
}

bool AiAreaObserver::AddObserveChrDmySphere(tl_int32 id, tl_int32 targetKind, tl_int32 dummyId, tl_float32 radius) {
  AiChrDmyObserveSphere* o = Prepare<AiChrDmyObserveSphere>(id);
  if (!o) return false;
  o->m_targetKind = targetKind;
  // The dummy id is cut to its low byte as well, so 300 is stored as 44.
  o->m_dmyPolyId = ObserveKey(dummyId);
  o->m_radius = radius;
  return true;
}

void AiAreaObserver::Remove(tl_int32 id) {
  const tl_uint8 key = ObserveKey(id);
  for (auto it = list_.begin(); it != list_.end(); ++it) {
    if ((*it)->GetId() != key) continue;
    delete *it;
    list_.erase(it);
    // Stops here because erase invalidates the iterator; Prepare keeps at most one observer per
    // key, so there is no second match to look for.
    return;
  }
}

// The set keeps ownership of the result, which is valid only until that observer is removed or
// replaced.
AiAreaObserveBase* AiAreaObserver::Find(tl_int32 id) const {
  const tl_uint8 key = ObserveKey(id);
  for (AiAreaObserveBase* o : list_) {
    if (o->GetId() == key) return o;
  }
  return nullptr;
}

bool AiAreaObserver::IsInside(tl_int32 id, const AiObserveThink* think) const {
  const AiAreaObserveBase* o = Find(id);
  return o && o->IsInside(think);
}

bool AiAreaObserver::AnyInside(const AiObserveThink* think) const {
  for (const AiAreaObserveBase* o : list_) {
    if (o->IsInside(think)) return true;
  }
  return false;
}

void AiAreaObserver::DrawObservers(const AiObserveThink* think, const AiObserveTestSettings& test, EzDraw* ezDraw) {
  // Runs before the draw flags are checked, so the test observer is registered and refreshed even
  // when nothing is drawn. It sits in list_ like the others, counts in AnyInside, and stays there
  // after the setting is switched off.
  if (test.enabled) {
    const tl_int32 id = AiObserveTestSettings::kTestId;
    switch (test.type) {
      case 0:
        AddObserveArea(id, test.areaBaseKind, test.areaTargetKind, test.areaDirType,
                       static_cast<tl_float32>(test.areaAngle), test.areaDistance);
        break;
      case 1:
        AddObserveRegion(id, test.regionTargetKind, test.regionEntityId);
        break;
      case 2:
        AddObserveChrDmySphere(id, test.sphereTargetKind, test.sphereDummyId, test.sphereRadius);
        break;
      default:
        break;
    }
  }
  if (!drawFlag && !test.draw) return;
  for (AiAreaObserveBase* o : list_) {
    const bool isTest = o->GetId() == AiObserveTestSettings::kTestId;
    // The test observer follows test.draw alone, and the others follow drawFlag alone.
    if (isTest ? test.draw : drawFlag) o->DebugDraw(think, ezDraw);
  }
}

// Gives null for kinds without a name, such as 1 or 11, so callers must check before printing.
const char* AiObserveTargetKindName(tl_int32 kind) {
  switch (kind) {
    case -2: return "TARGET_NONE";
    case -1: return "TARGET_SELF";
    case 0: return "TARGET_ENE_0";
    case 10: return "TARGET_FRI_0";
    case 20: return "TARGET_EVENT";
    case 21: return "TARGET_LOCALPLAYER";
    default: return nullptr;
  }
}

const char* AiObserveDirTypeName(tl_int32 dirType) {
  // Indexed by the same direction type numbers that ObserveReference switches on, so the order
  // must not change.
  static const char* const kNames[10] = {"AI_DIR_TYPE_CENTER", "AI_DIR_TYPE_F",   "AI_DIR_TYPE_B",   "AI_DIR_TYPE_L",
                                         "AI_DIR_TYPE_R",      "AI_DIR_TYPE_ToF", "AI_DIR_TYPE_ToB", "AI_DIR_TYPE_ToL",
                                         "AI_DIR_TYPE_ToR",    "AI_DIR_TYPE_Top"};
  return dirType >= 0 && dirType < 10 ? kNames[dirType] : nullptr;
}

}  // namespace NS_ZARN
