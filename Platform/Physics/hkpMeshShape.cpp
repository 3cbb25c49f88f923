/*
 * Stores triangle meshes as private copies, names their triangles by packed keys, and builds the
 * Bullet tree that makes a mesh collidable. AddTriangles copies a caller's sub-part into a Storage
 * block and records pointers to it in a hkpStoredSubpart, which the lookups, key iteration and
 * tree all read. The tree uses those copies in place, so every sub-part must be added before the
 * tree is built, and the mesh must outlive it. A separate registry maps an object's exact C++
 * class to its hkClass record.
 */
#include "Platform/Physics/hkpMeshShape.h"

#include <btBulletCollisionCommon.h>

#include <cstring>
#include <new>

// ---- class records

bool hkClass::isSubclassOf(const hkClass& other) const {
  // Records are compared by address, not by name, and the walk starts at this record itself, so a
  // class counts as its own subclass.
  for (const hkClass* k = this; k; k = k->m_parent)
    if (k == &other) return true;
  return false;
}

hkVtableClassRegistry& hkVtableClassRegistry::getInstance() {
  static hkVtableClassRegistry registry;
  return registry;
}

bool hkVtableClassRegistry::registerType(const std::type_info& type, const hkClass* klass) {
  // Existing entries are searched before the capacity check, so a known class can have its record
  // replaced even when the table is full.
  for (int i = 0; i < count_; ++i)
    if (*entries_[i].type == type) {
      entries_[i].klass = klass;
      return true;
    }
  if (count_ == static_cast<int>(sizeof entries_ / sizeof entries_[0])) return false;
  entries_[count_++] = Entry{&type, klass};
  return true;
}

const hkClass* hkVtableClassRegistry::getClassFromVirtualInstance(const hkReferencedObject* object) const {
  if (!object) return nullptr;
  // Dereferencing a polymorphic object makes typeid give its dynamic class; on a null pointer it
  // would throw, hence the check above.
  const std::type_info& type = typeid(*object);
  for (int i = 0; i < count_; ++i)
    if (*entries_[i].type == type) return entries_[i].klass;
  return nullptr;
}

// Resetting the count is enough: searches stop at it, and later registrations overwrite the old
// entries.
void hkVtableClassRegistry::unregisterAll() { count_ = 0; }

// ---- meshes

struct hkpTriangleMeshBase::Storage {
  hkArray<hkVector4> vertices;
  hkArray<hkUint16> indices;
  hkArray<hkUint8> materialIndices;
  hkArray<hkpMeshMaterial> materials;
};

// The mesh has no Bullet shape of its own; hkpBvTreeShape supplies one over its triangles.
hkpTriangleMeshBase::hkpTriangleMeshBase(hkpShapeType type, int numBitsForSubpartIndex)
    : hkpShape(type, nullptr), numBitsForSubpartIndex_(numBitsForSubpartIndex) {}

hkpTriangleMeshBase::~hkpTriangleMeshBase() {
  for (Storage* s : storage_) {
    // The block came from hkKitAllocate with placement new, so the destructor is run by hand
    // before the memory goes back to the kit.
    s->~Storage();
    hkKitFree(s);
  }
}

hkpShapeKey hkpTriangleMeshBase::getShapeKey(int subpart, int triangle) const {
  // With 12 sub-part bits the shift is 20, so sub-part 3, triangle 5 gives 0x300005. The arguments
  // are not checked here: a triangle number too wide for its bits would spill into the sub-part.
  return (static_cast<hkUint32>(subpart) << (32 - numBitsForSubpartIndex_)) | static_cast<hkUint32>(triangle);
}

int hkpTriangleMeshBase::getSubpartIndex(hkpShapeKey key) const {
  return static_cast<int>(key >> (32 - numBitsForSubpartIndex_));
}

int hkpTriangleMeshBase::getTriangleIndex(hkpShapeKey key) const {
  // With 12 sub-part bits the mask is 0xfffff, which takes triangle 5 back out of 0x300005.
  return static_cast<int>(key & (0xffffffffu >> numBitsForSubpartIndex_));
}

bool hkpTriangleMeshBase::getTriangle(hkpShapeKey key, hkVector4* corners) const {
  const int s = getSubpartIndex(key);
  const int t = getTriangleIndex(key);
  if (key == HK_INVALID_SHAPE_KEY || s >= subparts_.getSize()) return false;
  const hkpStoredSubpart& part = subparts_[s];
  if (t >= part.m_numTriangles) return false;
  const char* tri = reinterpret_cast<const char*>(part.m_indexBase) + t * part.m_indexStriding;
  for (int c = 0; c < 3; ++c) {
    hkUint16 index;
    std::memcpy(&index, tri + 2 * c, sizeof index);
    // AddTriangles refuses indices beyond the vertex count, so stored sub-parts pass this test.
    if (index >= part.m_numVertices) return false;
    std::memcpy(&corners[c], reinterpret_cast<const char*>(part.m_vertexBase) + index * part.m_vertexStriding,
                sizeof(hkVector4));
  }
  return true;
}

const hkpMeshMaterial* hkpTriangleMeshBase::getMeshMaterial(hkpShapeKey key) const {
  const int s = getSubpartIndex(key);
  const int t = getTriangleIndex(key);
  if (key == HK_INVALID_SHAPE_KEY || s >= subparts_.getSize()) return nullptr;
  const hkpStoredSubpart& part = subparts_[s];
  if (t >= part.m_numTriangles || part.m_numMaterials == 0) return nullptr;
  // Without an index table every triangle uses material 0.
  const int m = part.m_materialIndexBase ? part.m_materialIndexBase[t * part.m_materialIndexStriding] : 0;
  // Material bytes are copied without being checked against the table size, so one that points
  // past the table is caught here and answers null.
  if (m >= part.m_numMaterials) return nullptr;
  return reinterpret_cast<const hkpMeshMaterial*>(reinterpret_cast<const char*>(part.m_materialBase) +
                                                  m * part.m_materialStriding);
}

int hkpTriangleMeshBase::getNumChildShapes() const {
  int n = 0;
  for (const hkpStoredSubpart& p : subparts_) n += p.m_numTriangles;
  return n;
}

hkpShapeKey hkpTriangleMeshBase::getFirstKey() const {
  // Empty sub-parts are passed over, so the first key need not belong to sub-part 0.
  for (int s = 0; s < subparts_.getSize(); ++s)
    if (subparts_[s].m_numTriangles > 0) return getShapeKey(s, 0);
  return HK_INVALID_SHAPE_KEY;
}

hkpShapeKey hkpTriangleMeshBase::getNextKey(hkpShapeKey key) const {
  if (key == HK_INVALID_SHAPE_KEY) return key;
  const int s = getSubpartIndex(key);
  const int t = getTriangleIndex(key);
  if (s >= subparts_.getSize()) return HK_INVALID_SHAPE_KEY;
  // Keys run through one sub-part and then jump to the next that has triangles. With 12 sub-part
  // bits and sub-parts of 2, 0 and 1 triangles, the keys are 0, 1, 0x200000 and then the invalid
  // key, matching getNumChildShapes' count of 3.
  if (t + 1 < subparts_[s].m_numTriangles) return getShapeKey(s, t + 1);
  for (int n = s + 1; n < subparts_.getSize(); ++n)
    if (subparts_[n].m_numTriangles > 0) return getShapeKey(n, 0);
  return HK_INVALID_SHAPE_KEY;
}

bool hkpTriangleMeshBase::AddTriangles(const hkpTrianglesSubpart& part) {
  const int triangleBits = 32 - numBitsForSubpartIndex_;
  if (part.m_numTriangles < 0 || part.m_numVertices < 0 || part.m_numMaterials < 0) return false;
  if ((part.m_numTriangles > 0 && (!part.m_indexBase || !part.m_vertexBase)) ||
      (part.m_numMaterials > 0 && !part.m_materialBase))
    return false;
  // With 12 sub-part bits a sub-part may hold 1048576 triangles and the mesh 4096 sub-parts. From
  // 31 triangle bits up, any non-negative int fits, so the test is skipped.
  if (triangleBits < 31 && static_cast<hkUint32>(part.m_numTriangles) > (1u << triangleBits)) return false;
  if (static_cast<hkUint32>(subparts_.getSize()) >= (1u << numBitsForSubpartIndex_)) return false;

  void* block = hkKitAllocate(sizeof(Storage));
  if (!block) return false;
  Storage* s = new (block) Storage();
  bool ok = true;
  // From here ok carries the first failure: each loop stops on it, and the half-filled block is
  // discarded at the end, leaving the mesh as it was.
  for (int v = 0; ok && v < part.m_numVertices; ++v) {
    const hkReal* p = reinterpret_cast<const hkReal*>(reinterpret_cast<const char*>(part.m_vertexBase) +
                                                      static_cast<long>(v) * part.m_vertexStriding);
    // Only three floats are read per vertex, so the caller's stride may be tighter than a
    // hkVector4; the copy always has w at 0.
    ok = s->vertices.pushBack(hkVector4(p[0], p[1], p[2], 0));
  }
  for (int t = 0; ok && t < part.m_numTriangles; ++t) {
    const char* tri = reinterpret_cast<const char*>(part.m_indexBase) + static_cast<long>(t) * part.m_indexStriding;
    for (int c = 0; ok && c < 3; ++c) {
      hkUint16 index;
      std::memcpy(&index, tri + 2 * c, sizeof index);
      // The range test comes first, so one bad index rejects the whole sub-part before it is
      // stored.
      ok = index < part.m_numVertices && s->indices.pushBack(index);
    }
    if (ok && part.m_materialIndexBase)
      ok = s->materialIndices.pushBack(part.m_materialIndexBase[static_cast<long>(t) * part.m_materialIndexStriding]);
  }
  for (int m = 0; ok && m < part.m_numMaterials; ++m) {
    hkpMeshMaterial material;
    std::memcpy(&material, reinterpret_cast<const char*>(part.m_materialBase) + static_cast<long>(m) * part.m_materialStriding,
                sizeof material);
    ok = s->materials.pushBack(material);
  }
  // The pointers are taken only after all copying, since growing an array may move its elements.
  // They stay good afterwards because storage_ holds pointers to the blocks, so its own growth
  // moves no Storage. The strides are those of the packed copies, not the caller's.
  hkpStoredSubpart stored{s->vertices.begin(), static_cast<int>(sizeof(hkVector4)), part.m_numVertices,
                          s->indices.begin(), 6, part.m_numTriangles,
                          part.m_materialIndexBase ? s->materialIndices.begin() : nullptr, 1,
                          s->materials.begin(), static_cast<int>(sizeof(hkpMeshMaterial)), part.m_numMaterials};
  if (ok) ok = storage_.pushBack(s);
  if (ok && !subparts_.pushBack(stored)) {
    // The block is taken off the list again because it is freed below; left there, the destructor
    // would free it a second time. It also keeps storage_ and subparts_ the same length.
    storage_.removeAt(storage_.getSize() - 1);
    ok = false;
  }
  if (!ok) {
    s->~Storage();
    hkKitFree(s);
  }
  return ok;
}

hkpStorageMeshShape::hkpStorageMeshShape(int numBitsForSubpartIndex)
    : hkpTriangleMeshBase(HK_SHAPE_TRIANGLE_COLLECTION, numBitsForSubpartIndex) {}

bool hkpStorageMeshShape::addSubpart(const hkpTrianglesSubpart& part) { return AddTriangles(part); }

hkpStorageExtendedMeshShape::hkpStorageExtendedMeshShape(int numBitsForSubpartIndex)
    : hkpTriangleMeshBase(HK_SHAPE_EXTENDED_MESH, numBitsForSubpartIndex) {}

bool hkpStorageExtendedMeshShape::addTrianglesSubpart(const hkpTrianglesSubpart& part) { return AddTriangles(part); }

// The sizes 112 and 272 are also what each class's calcSizeForSpu returns, so they must change
// together. Neither record has a parent, so isSubclassOf matches each only with itself.
const hkClass hkpStorageMeshShapeClass{"hkpStorageMeshShape", nullptr, 112};
const hkClass hkpStorageExtendedMeshShapeClass{"hkpStorageExtendedMeshShape", nullptr, 272};

const hkClass* hkpStorageMeshShape::getClassType() const { return &hkpStorageMeshShapeClass; }
const hkClass* hkpStorageExtendedMeshShape::getClassType() const { return &hkpStorageExtendedMeshShapeClass; }

// Until this has run, the registry answers null for both meshes. Running it again only replaces
// the same two entries.
void hkpRegisterMeshShapeClasses() {
  hkVtableClassRegistry& registry = hkVtableClassRegistry::getInstance();
  registry.registerClass<hkpStorageMeshShape>(&hkpStorageMeshShapeClass);
  registry.registerClass<hkpStorageExtendedMeshShape>(&hkpStorageExtendedMeshShapeClass);
}

// ---- the tree

btCollisionShape* hkpBvTreeShape::Build(const hkpTriangleMeshBase* mesh, btTriangleIndexVertexArray** arrays) {
  int triangles = 0;
  for (int s = 0; s < mesh->getNumSubparts(); ++s) triangles += mesh->getSubpart(s).m_numTriangles;
  // A mesh without triangles gets an empty shape, and the caller's array pointer stays null.
  if (triangles == 0) return new btEmptyShape();
  auto* va = new btTriangleIndexVertexArray();
  // Every sub-part is added in order, even an empty one, so Bullet's part number equals the
  // sub-part index; keyFromBullet depends on this to turn hits into keys.
  for (int s = 0; s < mesh->getNumSubparts(); ++s) {
    const hkpStoredSubpart& part = mesh->getSubpart(s);
    btIndexedMesh m;
    m.m_numTriangles = part.m_numTriangles;
    // Bullet is given the mesh's own stored indices and vertices, not copies.
    m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(part.m_indexBase);
    m.m_triangleIndexStride = part.m_indexStriding;
    m.m_numVertices = part.m_numVertices;
    m.m_vertexBase = reinterpret_cast<const unsigned char*>(part.m_vertexBase);
    m.m_vertexStride = part.m_vertexStriding;
    m.m_indexType = PHY_SHORT;
    m.m_vertexType = PHY_FLOAT;
    va->addIndexedMesh(m, PHY_SHORT);
  }
  *arrays = va;
  // The quantised tree keeps 10 bits of sub-part and 21 of triangle.
  bool quantised = mesh->getNumSubparts() <= 1024;
  // A mesh beyond either limit gets the unquantised tree instead. Keys with 12 sub-part bits allow
  // up to 4096 sub-parts, so 1025 of them are legal but too many for quantising.
  for (int s = 0; quantised && s < mesh->getNumSubparts(); ++s)
    quantised = mesh->getSubpart(s).m_numTriangles < (1 << 21);
  return new btBvhTriangleMeshShape(va, quantised);
}

hkpBvTreeShape::hkpBvTreeShape(const hkpTriangleMeshBase* mesh)
    : hkpShape(HK_SHAPE_BV_TREE, nullptr), mesh_(mesh) {
  // Built in the body rather than handed to the base: arrays_ is initialised to null after the
  // base is constructed, which would wipe the pointer Build had stored. The mesh must not be null,
  // as Build reads it at once.
  SetBulletShape(Build(mesh, &arrays_));
  const_cast<hkpTriangleMeshBase*>(mesh_)->addReference();
}

hkpBvTreeShape::~hkpBvTreeShape() {
  // The Bullet shape reads the arrays: it goes first (the base deletes it again as null).
  delete getBulletShape();
  SetBulletShape(nullptr);
  delete arrays_;
  // The mesh is released last, since the Bullet shape and arrays deleted above point into its
  // storage.
  const_cast<hkpTriangleMeshBase*>(mesh_)->removeReference();
}
