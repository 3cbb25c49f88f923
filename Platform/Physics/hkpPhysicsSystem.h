// The physics kit's groups of world objects: a physics system (rigid bodies, phantoms,
// constraints and actions that belong together, with its clone), the physics data of a
// packfile (its systems), the spring action, and the hard-keyframe utility that drives a
// keyframed body toward a target over one step.
#pragma once

#include "Platform/Physics/hkpWorld.h"

// Holds a reference on everything it lists.
class hkpPhysicsSystem : public hkReferencedObject {
 public:
  hkpPhysicsSystem() {}
  ~hkpPhysicsSystem() override;
  // Each add takes a reference; false (nothing added) when the kit's memory has no room.
  bool addRigidBody(hkpRigidBody* body);
  bool addPhantom(hkpPhantom* phantom);
  bool addConstraint(hkpConstraintInstance* constraint);
  bool addAction(hkpAction* action);
  const hkArray<hkpRigidBody*>& getRigidBodies() const { return m_rigidBodies; }
  const hkArray<hkpPhantom*>& getPhantoms() const { return m_phantoms; }
  const hkArray<hkpConstraintInstance*>& getConstraints() const { return m_constraints; }
  const hkArray<hkpAction*>& getActions() const { return m_actions; }
  hkArray<hkpRigidBody*>& getRigidBodiesRw() { return m_rigidBodies; }
  hkArray<hkpPhantom*>& getPhantomsRw() { return m_phantoms; }
  hkArray<hkpConstraintInstance*>& getConstraintsRw() { return m_constraints; }
  hkArray<hkpAction*>& getActionsRw() { return m_actions; }
  const char* getName() const { return name_; }
  void setName(const char* name);
  hkUlong getUserData() const { return m_userData; }
  void setUserData(hkUlong data) { m_userData = data; }

  // A system of new bodies and phantoms like these, constraints between the new bodies
  // (a chain keeps this system's entities: chains are rebuilt by their user) and the
  // actions that can follow the new bodies. Null when the kit's memory has no room.
  hkpPhysicsSystem* clone() const;

  hkArray<hkpRigidBody*> m_rigidBodies;
  hkArray<hkpConstraintInstance*> m_constraints;
  hkArray<hkpAction*> m_actions;
  hkArray<hkpPhantom*> m_phantoms;
  hkUlong m_userData = 0;

 private:
  char* name_ = nullptr;
};

class hkpPhysicsData : public hkReferencedObject {
 public:
  hkpPhysicsData() {}
  ~hkpPhysicsData() override;
  // Takes a reference; false when the kit's memory has no room.
  bool addPhysicsSystem(hkpPhysicsSystem* system);
  const hkArray<hkpPhysicsSystem*>& getPhysicsSystems() const { return m_systems; }
  hkArray<hkpPhysicsSystem*> m_systems;
};

// Pulls two bodies toward the rest length between their pivots (in the bodies' spaces).
class hkpSpringAction : public hkpAction {
 public:
  hkpSpringAction(hkpRigidBody* a, hkpRigidBody* b);
  ~hkpSpringAction() override;
  void applyAction(hkReal dt) override;
  hkpAction* clone(const hkArray<hkpRigidBody*>& templates, const hkArray<hkpRigidBody*>& bodies) const override;
  hkpRigidBody* getEntityA() const { return a_; }
  hkpRigidBody* getEntityB() const { return b_; }
  hkVector4 m_positionA, m_positionB;
  hkReal m_restLength = 1.0f;
  hkReal m_strength = 1000.0f;
  hkReal m_damping = 0.1f;

 private:
  hkpRigidBody* a_;
  hkpRigidBody* b_;
};

struct hkpKeyFrameUtility {
  // Sets the body's velocities so that it reaches the position and orientation in
  // 1 / invDeltaTime seconds.
  static void applyHardKeyFrame(const hkVector4& nextPosition, const hkQuaternion& nextOrientation,
                                hkReal invDeltaTime, hkpRigidBody* body);
};
