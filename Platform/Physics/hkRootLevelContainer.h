// The objects a packfile holds besides animation and physics data, and the container
// at its top that lists every object by type name. All of them are plain records in the
// packfile's buffer (hkPackfileReader.h); the kit objects they point to (rigid bodies)
// belong to the file's physics data.
#pragma once

#include "Platform/Physics/hkaAnimation.h"

class hkpRigidBody;
class hkpConstraintInstance;

// A ragdoll: one rigid body per ragdoll bone of its skeleton.
struct hkaRagdollInstance {
  const hkaSkeleton* m_skeleton = nullptr;
  int m_numRigidBodies = 0;
  hkpRigidBody* const* m_rigidBodies = nullptr;
  int m_numConstraints = 0;
  hkpConstraintInstance* const* m_constraints = nullptr;
  const int* m_boneToRigidBodyMap = nullptr;  // per bone of the skeleton; -1 for none

  int getNumBones() const { return m_skeleton ? m_skeleton->m_numBones : 0; }
  // The body index of a bone, -1 for none or a bone outside the skeleton.
  int getRigidBodyIndexOfBone(int bone) const {
    return bone >= 0 && bone < getNumBones() && m_boneToRigidBodyMap ? m_boneToRigidBodyMap[bone] : -1;
  }
};

// Maps the bones of skeleton A onto those of skeleton B.
struct hkaSkeletonMapperData {
  struct SimpleMapping {
    hkInt16 m_boneA = -1;
    hkInt16 m_boneB = -1;
    hkQsTransform m_aFromBTransform;
  };
  struct ChainMapping {
    hkInt16 m_startBoneA = -1;
    hkInt16 m_endBoneA = -1;
    hkInt16 m_startBoneB = -1;
    hkInt16 m_endBoneB = -1;
  };
  const hkaSkeleton* m_skeletonA = nullptr;
  const hkaSkeleton* m_skeletonB = nullptr;
  int m_numSimpleMappings = 0;
  const SimpleMapping* m_simpleMappings = nullptr;
  int m_numChainMappings = 0;
  const ChainMapping* m_chainMappings = nullptr;
  int m_numUnmappedBones = 0;
  const hkInt16* m_unmappedBones = nullptr;
};

struct hkaSkeletonMapper {
  hkaSkeletonMapperData m_mapping;
};

// A scene as the exporter wrote it: the node tree and whatever else it carried, kept as
// named entries (only their presence matters to the game).
struct hkxScene {
  struct Node {
    const char* m_name = nullptr;
    int m_parent = -1;
  };
  int m_numNodes = 0;
  const Node* m_nodes = nullptr;
  int m_numCameras = 0;
  const char* const* m_cameras = nullptr;
  int m_numLights = 0;
  const char* const* m_lights = nullptr;
  int m_numMeshes = 0;
  const char* const* m_meshes = nullptr;
  int m_numMaterials = 0;
  const char* const* m_materials = nullptr;
  int m_numSkinBindings = 0;
  const char* const* m_skinBindings = nullptr;
  int m_numInplaceTextures = 0;
  const char* const* m_inplaceTextures = nullptr;
  int m_numExternalTextures = 0;
  const char* const* m_externalTextures = nullptr;
};

// The objects of a packfile in file order, each with the name of its type
// ("hkaAnimationContainer", "hkpPhysicsData", "hkaRagdollInstance", "hkaSkeletonMapper",
// "hkxScene").
struct hkRootLevelContainer {
  struct NamedVariant {
    const char* m_name = nullptr;
    const char* m_className = nullptr;
    void* m_variant = nullptr;
  };
  int m_numNamedVariants = 0;
  const NamedVariant* m_namedVariants = nullptr;

  // The first object of the type after `previous` (from the start when null), or null.
  void* findObjectByType(const char* typeName, const void* previous = nullptr) const;
};
