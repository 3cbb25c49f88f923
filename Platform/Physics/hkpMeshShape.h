// The physics kit's triangle meshes: the storage mesh and the storage extended mesh
// (sub-parts of triangles with 16-bit indices, strides and material tables, copied into
// the shape), the bounding-volume tree over a mesh that puts it into a world, the shape
// keys that name one triangle (sub-part in the high numBitsForSubpartIndex bits,
// triangle in the rest), and the class registry that answers an object's exact class.
#pragma once

#include <typeinfo>

#include "Platform/Physics/hkpWorld.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

// ---- class records and the registry of exact classes

// One member of a reflected class: name, kit type and offset in the packfile layout.
struct hkClassMember {
  enum Type { TYPE_UINT8, TYPE_INT32, TYPE_UINT32, TYPE_POINTER, TYPE_SIMPLEARRAY, TYPE_ARRAY };
  const char* m_name;
  Type m_type;
  int m_offset;
};

// A reflected class: its name, parent record, object size and declared members.
struct hkClass {
  const char* m_name = "";
  const hkClass* m_parent = nullptr;
  int m_objectSize = 0;
  const hkClassMember* m_declaredMembers = nullptr;
  int m_numDeclaredMembers = 0;
  const char* getName() const { return m_name; }
  const hkClass* getParent() const { return m_parent; }
  // Whether this record is the other or derives from it.
  bool isSubclassOf(const hkClass& other) const;
};

// Maps each registered C++ class (at most 128) to its record. The lookup is by the object's exact
// dynamic class: a class derived from a registered one, but not itself registered, has
// no record.
class hkVtableClassRegistry {
 public:
  static hkVtableClassRegistry& getInstance();
  // Registers (or replaces) the record of class T.
  template <class T>
  bool registerClass(const hkClass* klass) { return registerType(typeid(T), klass); }
  // False when the registry is full.
  bool registerType(const std::type_info& type, const hkClass* klass);
  // The record of the object's exact class, or null.
  const hkClass* getClassFromVirtualInstance(const hkReferencedObject* object) const;
  void unregisterAll();

 private:
  struct Entry {
    const std::type_info* type;
    const hkClass* klass;
  };
  // Fixed storage: the registry outlives the kit's memory system.
  Entry entries_[128] = {};
  int count_ = 0;
};

// ---- shapes of triangles


// One material of a sub-part's table.
struct hkpMeshMaterial {
  hkUint32 m_filterInfo = 0;
};

// The container side of a collection: its children are addressed by shape keys.
class hkpShapeContainer {
 public:
  virtual ~hkpShapeContainer() {}
  virtual int getNumChildShapes() const = 0;
  virtual hkpShapeKey getFirstKey() const = 0;
  // The key after the given one, or HK_INVALID_SHAPE_KEY.
  virtual hkpShapeKey getNextKey(hkpShapeKey key) const = 0;
};

// A triangles sub-part as the caller describes it; the shape copies what it points to.
struct hkpTrianglesSubpart {
  const hkReal* m_vertexBase = nullptr;  // three floats per vertex, then the stride
  int m_vertexStriding = 16;             // bytes from one vertex to the next
  int m_numVertices = 0;
  const hkUint16* m_indexBase = nullptr;  // three 16-bit indices per triangle
  int m_indexStriding = 6;                // bytes from one triangle to the next
  int m_numTriangles = 0;
  // Optional per-triangle material index (one byte each) into the material table.
  const hkUint8* m_materialIndexBase = nullptr;
  int m_materialIndexStriding = 1;
  const hkpMeshMaterial* m_materialBase = nullptr;
  int m_materialStriding = static_cast<int>(sizeof(hkpMeshMaterial));
  int m_numMaterials = 0;
};

// What a stored sub-part holds: its own copies, read through the same fields.
struct hkpStoredSubpart {
  const hkVector4* m_vertexBase;
  int m_vertexStriding;
  int m_numVertices;
  const hkUint16* m_indexBase;
  int m_indexStriding;
  int m_numTriangles;
  const hkUint8* m_materialIndexBase;  // null: every triangle has material 0
  int m_materialIndexStriding;
  const hkpMeshMaterial* m_materialBase;
  int m_materialStriding;
  int m_numMaterials;
};

// Shared working of the two meshes.
class hkpTriangleMeshBase : public hkpShape, public hkpShapeContainer {
 public:
  ~hkpTriangleMeshBase() override;
  int getNumSubparts() const { return subparts_.getSize(); }
  const hkpStoredSubpart& getSubpart(int i) const { return subparts_[i]; }
  int getNumBitsForSubpartIndex() const { return numBitsForSubpartIndex_; }
  // The shape key of a triangle; the sub-part and triangle of a key.
  hkpShapeKey getShapeKey(int subpart, int triangle) const;
  int getSubpartIndex(hkpShapeKey key) const;
  int getTriangleIndex(hkpShapeKey key) const;
  // The triangle's three corners; false for a key naming no triangle.
  bool getTriangle(hkpShapeKey key, hkVector4* corners) const;
  // The triangle's material (its index byte into the sub-part's table), or null.
  const hkpMeshMaterial* getMeshMaterial(hkpShapeKey key) const;

  int getNumChildShapes() const override;
  hkpShapeKey getFirstKey() const override;
  hkpShapeKey getNextKey(hkpShapeKey key) const override;
  // The object size of the class (the kit's record size).
  virtual int calcSizeForSpu() const = 0;

 protected:
  hkpTriangleMeshBase(hkpShapeType type, int numBitsForSubpartIndex);
  // Copies the sub-part; false (nothing added) when it does not fit the key or memory.
  bool AddTriangles(const hkpTrianglesSubpart& part);

 private:
  struct Storage;
  hkArray<hkpStoredSubpart> subparts_;
  hkArray<Storage*> storage_;
  int numBitsForSubpartIndex_;
};

class hkpStorageMeshShape : public hkpTriangleMeshBase {
 public:
  explicit hkpStorageMeshShape(int numBitsForSubpartIndex = 12);
  virtual bool addSubpart(const hkpTrianglesSubpart& part);
  int calcSizeForSpu() const override { return 112; }
  const hkClass* getClassType() const override;

 protected:
  hkpStorageMeshShape(hkpShapeType type, int numBitsForSubpartIndex) : hkpTriangleMeshBase(type, numBitsForSubpartIndex) {}
};

class hkpStorageExtendedMeshShape : public hkpTriangleMeshBase {
 public:
  explicit hkpStorageExtendedMeshShape(int numBitsForSubpartIndex = 12);
  virtual bool addTrianglesSubpart(const hkpTrianglesSubpart& part);
  int calcSizeForSpu() const override { return 272; }
  const hkClass* getClassType() const override;

 protected:
  hkpStorageExtendedMeshShape(hkpShapeType type, int numBitsForSubpartIndex)
      : hkpTriangleMeshBase(type, numBitsForSubpartIndex) {}
};

// The kit's records of its two meshes, and their registration with the registry.
extern const hkClass hkpStorageMeshShapeClass;
extern const hkClass hkpStorageExtendedMeshShapeClass;
void hkpRegisterMeshShapeClasses();

// The bounding-volume tree over a mesh (kind HK_SHAPE_BV_TREE): the shape bodies and
// queries use. Built once from the mesh as it stands; holds a reference on the mesh,
// which must not grow afterwards.
class hkpBvTreeShape : public hkpShape {
 public:
  explicit hkpBvTreeShape(const hkpTriangleMeshBase* mesh);
  ~hkpBvTreeShape() override;
  const hkpTriangleMeshBase* getShapeCollection() const { return mesh_; }
  // Bullet's sub-part and triangle of a hit, as the mesh's shape key.
  hkpShapeKey keyFromBullet(int partId, int triangleIndex) const { return mesh_->getShapeKey(partId, triangleIndex); }

 private:
  static btCollisionShape* Build(const hkpTriangleMeshBase* mesh, btTriangleIndexVertexArray** arrays);
  const hkpTriangleMeshBase* mesh_;
  btTriangleIndexVertexArray* arrays_ = nullptr;
};
