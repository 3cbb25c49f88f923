// The animation kit's foot-placement solver, our own code: one leg of hip, knee and
// ankle, put on the ground found by a ray through the game's ray interface.
//
// A solve:
// 1. The ankle of the unsolved pose (the input's reference ankle, model space) is taken
//    to world space; a ray runs from raycastDistanceUp above it to raycastDistanceDown
//    below it along the world up direction.
// 2. On a hit, the ground's height in model space (along the model up direction) gives
//    the wanted ankle height: the reference ankle's height moved by the ground's rise
//    over the original ground height, clamped to the minimum and maximum ankle heights.
//    Without a hit (or with foot placement off) the wanted change is 0.
// 3. The vertical error (wanted change) is smoothed: it moves toward the new value by the
//    ground-ascending gain when it grows, the descending gain when it shrinks (each
//    clamped to 0..1, so a gain of 1 or more takes the new value at once). The on/off
//    weight moves toward 1 (placement on) or 0 by the on/off gain the same way.
// 4. The leg is solved so that the ankle moves by the smoothed error times the on/off
//    weight along the model up direction: the knee bends about its axis (the setup's
//    knee axis in the knee's space) to the length the hip-to-target distance asks for,
//    within the cosines of the minimum and maximum knee angles, and the hip turns the
//    leg toward the target.
// The planted and raised ankle heights and gains, and foot locking, are kept in the
// setup and input as given; this solver does not lock feet (foot locking is stored,
// not done) and does not turn the foot to the ground.
#pragma once

#include "Platform/Physics/hkaAnimation.h"
#include "Platform/Physics/hkaRaycastInterface.h"

class hkaFootPlacementIkSolver : public hkReferencedObject {
 public:
  struct Setup {
    const hkaSkeleton* m_skeleton = nullptr;
    hkInt16 m_hipIndex = -1;
    hkInt16 m_kneeIndex = -1;
    hkInt16 m_ankleIndex = -1;
    hkVector4 m_kneeAxisLS{0, 0, 1, 0};
    hkVector4 m_footEndLS;
    hkVector4 m_worldUpDirectionWS{0, 1, 0, 0};
    hkVector4 m_modelUpDirectionMS{0, 1, 0, 0};
    hkReal m_originalGroundHeightMS = 0.0f;
    hkReal m_footPlantedAnkleHeightMS = 0.0f;
    hkReal m_footRaisedAnkleHeightMS = 0.5f;
    hkReal m_maxAnkleHeightMS = 0.7f;
    hkReal m_minAnkleHeightMS = -0.1f;
    hkReal m_cosineMaxKneeAngle = -1.0f;
    hkReal m_cosineMinKneeAngle = 1.0f;
    hkReal m_raycastDistanceUp = 0.5f;
    hkReal m_raycastDistanceDown = 0.8f;
    hkBool m_useFootLocking = false;
  };
  struct Input {
    hkQsTransform m_originalAnkleTransformMS;
    hkQsTransform m_worldFromModel;
    hkBool m_footPlacementOn = true;
    hkaRaycastInterface* m_raycastInterface = nullptr;
    hkReal m_onOffGain = 0.2f;
    hkReal m_groundAscendingGain = 1.0f;
    hkReal m_groundDescendingGain = 1.0f;
    hkReal m_footPlantedGain = 1.0f;
    hkReal m_footRaisedGain = 1.0f;
    hkReal m_footLockingGain = 0.2f;
  };
  struct Output {
    hkReal m_verticalError = 0;
    hkBool m_hitSomething = false;
  };

  explicit hkaFootPlacementIkSolver(const Setup& setup);
  const Setup& getSetup() const { return setup_; }
  // The setup a caller may change between solves (heights, distances, gains).
  Setup& accessSetup() { return setup_; }
  // Nothing changes for a setup whose three joints are not a chain of the skeleton's
  // bones (the output says no hit, no error).
  void doFootPlacement(const Input& input, Output& output, hkaPose& poseInOut);
  hkReal getCurrentVerticalError() const { return error_; }
  hkReal getCurrentOnOffWeight() const { return onOff_; }

 private:
  Setup setup_;
  hkReal error_ = 0;
  hkReal onOff_ = 0;
};

// Two-bone leg solving on its own: moves the ankle toward the model-space target (see
// the solver's step 4). False when the joints are not usable.
bool hkaSolveTwoJoints(hkaPose& pose, int hip, int knee, int ankle, const hkVector4& kneeAxisLS,
                       const hkVector4& targetMS, hkReal cosineMaxKneeAngle, hkReal cosineMinKneeAngle);
