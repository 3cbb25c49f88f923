// The foot solver of one leg over the physics layer's foot placement (ChrZarnFootIk.h).
#include "Source/ChrMotion/ChrZarnFootIk.h"

#include "Platform/Physics/hkaAnimation.h"
#include "Source/Havok/ZarnPhysQuery.h"

namespace NS_ZARN {

// Binds one leg's foot solver to the controller's skeleton. Configuring translates a set-up record
// into a foot configuration and builds the solver from it; solving then adjusts a pose with that
// solver. The configuration starts from the defaults, which have to be written first because they
// would otherwise overwrite the values copied from the record.
void FillZarnFootIkConfig(const ChrFootIk::Setup& s, ZarnFootIkConfig* config) {
  ZarnFootIk::SetDefaults(*config);
  config->hipIndex = s.hipBone;
  config->kneeIndex = s.kneeBone;
  config->ankleIndex = s.ankleBone;
  config->referenceAnkleIndex = s.footEndBone;
  config->twistKneeIndex = s.twistBone;
  for (int i = 0; i < 3; ++i) config->footEnd[i] = s.footEndOffset[i];
  hkaFootPlacementIkSolver::Setup& k = config->setup;
  const tl_float32* g = s.groundValues;
  k.m_originalGroundHeightMS = g[0];
  k.m_footPlantedAnkleHeightMS = g[1];
  k.m_footRaisedAnkleHeightMS = g[2];
  k.m_maxAnkleHeightMS = g[3];
  k.m_minAnkleHeightMS = g[4];
  k.m_cosineMaxKneeAngle = g[5];
  k.m_cosineMinKneeAngle = g[6];
  k.m_raycastDistanceUp = g[7];
  k.m_raycastDistanceDown = g[8];
  k.m_useFootLocking = s.flagA;
  hkaFootPlacementIkSolver::Input& in = config->input;
  in.m_footPlacementOn = s.flagB;
  in.m_onOffGain = s.gains[0];
  in.m_groundAscendingGain = s.gains[1];
  in.m_groundDescendingGain = s.gains[2];
  in.m_footPlantedGain = s.gains[3];
  in.m_footRaisedGain = s.gains[4];
  in.m_footLockingGain = s.gains[5];
}

ChrZarnFootIk::ChrZarnFootIk(const hkaAnimatedSkeleton* model)
    : model_(model), ray_(new ZarnFootIkRaycastInterface()), foot_(this, model) {}

// Drops the reference that came with construction; the ray interface is reference counted, so it
// is not deleted directly.
ChrZarnFootIk::~ChrZarnFootIk() { ray_->removeReference(); }

void ChrZarnFootIk::Configure(const Setup& setup) {
  ray_->collisionFilterInfo = setup.raycastFilter;
  ray_->hitHeightLimit = setup.raycastMaxDistance;
  ZarnFootIkConfig config;
  FillZarnFootIkConfig(setup, &config);
  config.raycastOwner = this;
  // Without a skeleton nothing is built, although the ray interface has already taken its filter
  // and height limit.
  if (model_) foot_.Build(config);
}

bool ChrZarnFootIk::Solve(void* pose, const Mtx34& model, bool verticalMoving, tl_float32* error,
                          const Vec4& groundVector, tl_float32 verticalSpeed, tl_float32 currentOffset) {
  // A null pose leaves error untouched, so the caller must not read it as a fresh result.
  if (!pose) return false;
  const hkVector4 context(groundVector.x, groundVector.y, groundVector.z, groundVector.w);
  // Offset and vertical speed swap places relative to this method's own parameters. Both are
  // floats, so the compiler would not notice a mix-up.
  return foot_.Solve(*static_cast<hkaPose*>(pose), model, verticalMoving ? 1 : 0, error, &context, currentOffset,
                     verticalSpeed);
}

}  // namespace NS_ZARN
