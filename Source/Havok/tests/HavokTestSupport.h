// Shared pieces of the physics tests: a fixture with a running physics manager, a
// physics instance that holds bodies, phantoms, constraints and actions, and scene
// helpers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Physics/hkpWorld.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace havoktest {

// A physics instance over kit objects made by the test: one record per object, in the
// order they were added; the change bits say which kinds to look at.
class TestIns : public NS_ZARN::ZarnPhysIns {
 public:
  using Record = NS_ZARN::ZarnPhysUserData;
  TestIns(NS_ZARN::ZarnPhysWorld* world, void* owner) : ZarnPhysIns(kOwnerMapObject, owner) { SetWorld(world); }
  ~TestIns() override {
    for (Entry& e : entries_) {
      if (e.body) e.body->setUserData(0), e.body->removeReference();
      if (e.phantom) e.phantom->setUserData(0), e.phantom->removeReference();
      if (e.constraint) e.constraint->setUserData(0), e.constraint->removeReference();
      if (e.action) e.action->setUserData(0), e.action->removeReference();
      delete e.record;
    }
  }
  // Takes over the creator's reference; returns the object's index.
  int AddBody(hkpRigidBody* body) { return Take(Entry{body, nullptr, nullptr, nullptr, nullptr}, 1); }
  int AddPhantom(hkpPhantom* phantom) { return Take(Entry{nullptr, phantom, nullptr, nullptr, nullptr}, 2); }
  int AddConstraint(hkpConstraintInstance* c) { return Take(Entry{nullptr, nullptr, c, nullptr, nullptr}, 3); }
  int AddAction(hkpAction* action) { return Take(Entry{nullptr, nullptr, nullptr, action, nullptr}, 4); }

  // Wants the object in the world (or out of it) and queues the instance.
  void Want(int index, bool wanted) {
    Record& r = *entries_[index].record;
    r.flags = static_cast<tl_uint16>(wanted ? (r.flags | Record::kWanted) : (r.flags & ~Record::kWanted));
    Flag(index);
  }
  void Disable(int index, bool disabled) {
    Record& r = *entries_[index].record;
    r.flags = static_cast<tl_uint16>(disabled ? (r.flags | Record::kDisabled) : (r.flags & ~Record::kDisabled));
    Flag(index);
  }
  hkpRigidBody* Body(int index) const { return entries_[index].body; }
  hkpPhantom* PhantomAt(int index) const { return entries_[index].phantom; }
  hkArray<hkpRigidBody*>& Bodies() { return bodies_; }

  void CollectWorldChanges(NS_ZARN::PhysWorldChangeSet& changes) override {
    for (Entry& e : entries_) {
      const bool wanted = e.record->WantsWorld();
      if (e.body && (changeFlags_ & kBodiesChanged) && wanted != (e.body->getWorld() != nullptr))
        (wanted ? changes.bodiesToAdd : changes.bodiesToRemove).pushBack(e.body);
      if (e.phantom && (changeFlags_ & kPhantomsChanged) && wanted != (e.phantom->getWorld() != nullptr))
        (wanted ? changes.phantomsToAdd : changes.phantomsToRemove).pushBack(e.phantom);
      if (e.constraint && (changeFlags_ & kConstraintsChanged) && wanted != (e.constraint->getOwner() != nullptr))
        (wanted ? changes.constraintsToAdd : changes.constraintsToRemove).pushBack(e.constraint);
      if (e.action && (changeFlags_ & kActionsChanged) && wanted != (e.action->getWorld() != nullptr))
        (wanted ? changes.actionsToAdd : changes.actionsToRemove).pushBack(e.action);
    }
    changeFlags_ = 0;
  }
  tl_int32 SetTransform(const tl_float32*) override { return 0; }
  void SetCollisionFilterInfo(tl_uint32 info) override { NS_ZARN::SetBodiesFilterInfo(bodies_, info); }

 private:
  struct Entry {
    hkpRigidBody* body;
    hkpPhantom* phantom;
    hkpConstraintInstance* constraint;
    hkpAction* action;
    Record* record;
  };
  int Take(Entry e, int kind) {
    const int index = static_cast<int>(entries_.size());
    e.record = new Record{this, static_cast<tl_int16>(index), static_cast<tl_uint16>(kind << Record::kKindShift)};
    const hkUlong data = reinterpret_cast<hkUlong>(e.record);
    if (e.body) e.body->setUserData(data), bodies_.pushBack(e.body);
    if (e.phantom) e.phantom->setUserData(data);
    if (e.constraint) e.constraint->setUserData(data);
    if (e.action) e.action->setUserData(data);
    entries_.push_back(e);
    return index;
  }
  void Flag(int index) {
    const Entry& e = entries_[index];
    changeFlags_ |= e.body ? kBodiesChanged : e.phantom ? kPhantomsChanged : e.constraint ? kConstraintsChanged : kActionsChanged;
    RequestWorldUpdate();
  }
  std::vector<Entry> entries_;
  hkArray<hkpRigidBody*> bodies_;
};

// A running manager (the singleton) with its world.
class HavokFixture : public ::testing::Test {
 protected:
  HavokFixture() {
    manager_ = NS_ZARN::ZarnHavokManImp::Create(nullptr);
    manager_->Init();
  }
  ~HavokFixture() override {
    NS_ZARN::ZarnHavokManImp::Destroy();
  }

  hkpWorld* KitWorld() const { return manager_->GetWorld()->GetWorld(); }
  NS_ZARN::ZarnPhysWorld* World() const { return manager_->GetWorld(); }
  void Frame() {
    manager_->Step(0.033333335f);
    manager_->PostStep();
  }
  std::vector<hkpWorldCallRecord> TakeLog() {
    int count = 0;
    const hkpWorldCallRecord* log = KitWorld()->getCallLog(&count);
    std::vector<hkpWorldCallRecord> copy(log, log + count);
    KitWorld()->clearCallLog();
    return copy;
  }

 public:
  // A box body (half extent h) at the position, with the filter info; the shape stays
  // with the body.
  static hkpRigidBody* MakeBox(hkVector4 position, hkReal h, hkpMotion::MotionType type, tl_uint32 info,
                               hkReal hy = -1) {
    hkpBoxShape* shape = new hkpBoxShape(hkVector4(h, hy < 0 ? h : hy, h));
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = shape;
    cinfo.m_position = position;
    cinfo.m_motionType = type;
    cinfo.m_collisionFilterInfo = info;
    hkpRigidBody* body = new hkpRigidBody(cinfo);
    shape->removeReference();
    return body;
  }

 protected:
  NS_ZARN::ZarnHavokManImp* manager_ = nullptr;
};

}  // namespace havoktest
