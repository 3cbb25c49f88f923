// Foot placement of one leg: the character controller owns one ZarnFootIk per leg,
// builds it from a configuration, and solves it every frame on the sampled pose with
// ground rays through the game's foot ray interface; an optional twist joint of the
// knee follows the knee. The debug page shows every configuration value.
//
// Also here: the slope-raised height the foot IK hands its ray interface
// (FootIkRaisedHeight), and the debug page and drawing of the controller's look-at
// record.
//
// Foot locking is kept in the configuration but not done (the solver does not lock).
//
// Runs on the thread that updates the character; takes no lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkaFootPlacementIkSolver.h"

struct Mtx34;

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItemNode;
class EzDraw;
class ZarnFootIkRaycastInterface;

// What the foot IK reads of its controller: the ground-state word the controller keeps
// for it (non-zero: the ankle may sink to -0.7 and rays reach 0.7 down).
class ZarnFootIkController {
 public:
  virtual ~ZarnFootIkController() {}
  virtual tl_int32 GetFootIkGroundState() const = 0;
};

// The object whose foot ray interface the solver casts through.
class ZarnFootIkRaycastOwner {
 public:
  virtual ~ZarnFootIkRaycastOwner() {}
  virtual ZarnFootIkRaycastInterface* GetFootIkRaycastInterface() = 0;
};

struct ZarnFootIkConfig {
  ZarnFootIkRaycastOwner* raycastOwner = nullptr;
  tl_int32 hipIndex = -1;
  tl_int32 kneeIndex = -1;
  tl_int32 ankleIndex = -1;
  tl_int32 referenceAnkleIndex = -1;
  tl_int32 twistKneeIndex = -1;
  tl_float32 footEnd[3] = {0, 0, 0};
  hkaFootPlacementIkSolver::Setup setup;
  hkaFootPlacementIkSolver::Input input;
};

class ZarnFootIk {
 public:
  // Knee axis choice: 0 +x, 1 +y, 2 +z, 3 -x, 4 -y, 5 -z.
  static hkVector4 KneeAxis(tl_int32 choice);

  // The kit's setup and input defaults; nothing built.
  ZarnFootIk(ZarnFootIkController* controller, const hkaAnimatedSkeleton* model);
  // Removes the debug page and deletes the solver.
  ~ZarnFootIk();
  ZarnFootIk(const ZarnFootIk&) = delete;
  ZarnFootIk& operator=(const ZarnFootIk&) = delete;

  // The game's defaults.
  static void SetDefaults(ZarnFootIkConfig& config);
  // Copies the configuration; makes the solver unless one exists.
  void Build(const ZarnFootIkConfig& config);
  // A new solver from the object's own configuration.
  void Rebuild();
  // Places the leg on the pose (see the file comment). raycastContext is the ground
  // normal for the raised height (up when null), further its drop. False without a
  // solver, when disabled or without an output (the output untouched then); otherwise
  // whether the rays hit something.
  bool Solve(hkaPose& pose, const Mtx34& worldFromModel, tl_int32 placementOff, tl_float32* outVerticalError,
             const hkVector4* raycastContext, tl_float32 verticalOffset, tl_float32 further);
  void BuildDebugMenu(DbgMenuNode* parent, const tl_wchar* label);

  const hkaFootPlacementIkSolver* GetSolver() const { return solver_; }
  ZarnFootIkConfig& GetConfig() { return config_; }
  bool enabled = true;
  bool resetRequest = false;
  tl_int32 kneeAxisChoice = 4;
  tl_int32 twistAxisToIgnore = 1;

 private:
  ZarnFootIkController* controller_;
  hkaFootPlacementIkSolver* solver_ = nullptr;
  const hkaAnimatedSkeleton* model_;
  ZarnFootIkConfig config_;
  DbgMenuItemNode* debugNode_ = nullptr;
};

// The raised height of a bone over sloping ground, written into the ray interface's
// height field (the hits above it do not count): the bone's model-space height, plus
// the rise of ground of normal N under the bone's horizontal offset (never below flat
// ground), plus the world translation's height and 0.3, less the drop.
void FootIkRaisedHeight(tl_int32 boneIndex, hkaPose& pose, ZarnFootIkRaycastInterface* record,
                        const Mtx34& worldFromModel, const hkVector4& groundNormal, tl_float32 drop);

// The controller's look-at record as its debug page and drawing see it.
struct LookAtIkRecord {
  tl_int32 boneIndex = -1;
  tl_float32 limitConeAngle = 0;
  bool on = false;
  bool drawAxis = false;
  bool drawTarget = false;
  hkVector4 target;
  hkVector4 directions[2];
  hkTransform boneTransform;
  DbgMenuItemNode* debugNode = nullptr;
};
void LookAtIkBuildDebugMenu(LookAtIkRecord& record, DbgMenuNode* parent);
// Lines to the target and along the two directions, and the bone's axes (the record's
// switches decide); nothing when the record is off.
void LookAtIkDebugDraw(const LookAtIkRecord& record, const Mtx34& worldMatrix, EzDraw* ezDraw);

}  // namespace NS_ZARN
