/*
 * Attaches a parameter object with per-vertex bytes to the sub-parts of two storage mesh shapes,
 * and makes both shapes loadable from packfiles. The reader is given a hook that creates an empty
 * mesh and one that adds a sub-part; the latter builds a parameter from the stored record and
 * appends it to the mesh's materialArray. RegisterCustomMeshClasses installs these hooks and ties
 * the C++ types to their class descriptions.
 */
#include "Source/Havok/CustomParamMeshShapes.h"

#include <cstring>
#include <new>

#include "Platform/Physics/hkPackfileReader.h"

namespace NS_ZARN {

// Only a copy made by SetVertexData is freed; a buffer assigned to the field directly stays with
// whoever supplied it.
CustomMeshParameter::~CustomMeshParameter() {
  if (ownsVertexData_) hkKitFree(vertexDataBuffer);
}

const hkUint8* CustomMeshParameter::GetVertexData(int vertex) const {
  if (vertex < 0 || !vertexDataBuffer) return nullptr;
  // Multiplied in 64 bits because the product can exceed an int: vertex 100000 with stride 30000
  // gives 3000000000. With 24 bytes and stride 8, vertex 2 starts at 16 and is found, while vertex
  // 3 starts at 24 and gives null.
  const long long offset = static_cast<long long>(vertex) * vertexDataStride;
  if (offset < 0 || offset >= vertexDataBufferSize) return nullptr;
  return vertexDataBuffer + offset;
}

// The count is in bytes, not vertices. The copy is made before the old buffer is released, so a
// failure leaves the parameter unchanged and data may even point into the old buffer. A count of 0
// drops the buffer and stores null.
bool CustomMeshParameter::SetVertexData(const hkUint8* data, int count, int stride) {
  if (count < 0 || stride < 0 || (count > 0 && !data)) return false;
  hkUint8* copy = nullptr;
  if (count > 0) {
    copy = static_cast<hkUint8*>(hkKitAllocate(static_cast<std::size_t>(count)));
    if (!copy) return false;
    std::memcpy(copy, data, static_cast<std::size_t>(count));
  }
  if (ownsVertexData_) hkKitFree(vertexDataBuffer);
  vertexDataBuffer = copy;
  vertexDataBufferSize = count;
  vertexDataStride = stride;
  ownsVertexData_ = copy != nullptr;
  return true;
}

CustomParamStorageMeshShape::CustomParamStorageMeshShape(int numBitsForSubpartIndex)
    : hkpStorageMeshShape(numBitsForSubpartIndex) {}

CustomParamStorageMeshShape::~CustomParamStorageMeshShape() { materialArray.clear(); }

bool CustomParamStorageMeshShape::addSubpart(const hkpTrianglesSubpart& part) {
  return hkpStorageMeshShape::addSubpart(part);
}

bool CustomParamStorageMeshShape::AddSubpartWithParameter(const hkpTrianglesSubpart& part,
                                                          CustomMeshParameter* parameter) {
  // A refused sub-part appends no parameter, so the entries keep lining up.
  if (!addSubpart(part)) return false;
  // A null parameter adds no entry, so an index into materialArray equals the sub-part index only
  // while every earlier sub-part brought a parameter. A false result from pushBack comes when the
  // sub-part is already in the mesh.
  return !parameter || materialArray.pushBack(parameter);
}

CustomParamStorageExtendedMeshShape::CustomParamStorageExtendedMeshShape(int numBitsForSubpartIndex)
    : hkpStorageExtendedMeshShape(numBitsForSubpartIndex) {}

CustomParamStorageExtendedMeshShape::~CustomParamStorageExtendedMeshShape() { materialArray.clear(); }

bool CustomParamStorageExtendedMeshShape::AddTrianglesSubpartWithParameter(const hkpTrianglesSubpart& part,
                                                                           CustomMeshParameter* parameter) {
  // Geometry goes first here too, so a refused sub-part leaves materialArray untouched.
  if (!addTrianglesSubpart(part)) return false;
  return !parameter || materialArray.pushBack(parameter);
}

// The index is a position in materialArray; one outside it gives null.
CustomMeshParameter* CustomParamStorageExtendedMeshShape::GetParameter(int subpart) const {
  if (subpart < 0 || subpart >= materialArray.getSize()) return nullptr;
  return materialArray[subpart];
}

namespace {

// Offsets follow a layout with 4-byte pointers, where a simple array takes 8 bytes: 12 + 8 = 20,
// 20 + 4 = 24, 24 + 8 = 32, and 32 + 4 = 36, the size given in CustomMeshParameterClass.
const hkClassMember kParameterMembers[] = {
    {"version", hkClassMember::TYPE_UINT32, 8},
    {"vertexDataBuffer", hkClassMember::TYPE_SIMPLEARRAY, 12},
    {"vertexDataStride", hkClassMember::TYPE_INT32, 20},
    {"primitiveDataBuffer", hkClassMember::TYPE_SIMPLEARRAY, 24},
    {"materialNameData", hkClassMember::TYPE_UINT32, 32},
};
const hkClassMember kMaterialMembers[] = {{"pParameter", hkClassMember::TYPE_POINTER, 0}};
// A 12-byte array at 112 ends at 124, within the class size of 128; the extended mesh's ends at
// 284 of 288.
const hkClassMember kMeshMembers[] = {{"materialArray", hkClassMember::TYPE_ARRAY, 112}};
const hkClassMember kExtendedMeshMembers[] = {{"materialArray", hkClassMember::TYPE_ARRAY, 272}};
const hkClass kReferencedObjectClass{"hkReferencedObject", nullptr, 8};

}  // namespace

const hkClass CustomMeshParameterClass{"CustomMeshParameter", &kReferencedObjectClass, 36, kParameterMembers, 5};
const hkClass CustomParamMeshMaterialClass{"CustomParamMeshMaterial", nullptr, 4, kMaterialMembers, 1};
const hkClass CustomParamStorageMeshShapeClass{"CustomParamStorageMeshShape", &hkpStorageMeshShapeClass, 128,
                                               kMeshMembers, 1};
const hkClass CustomParamStorageExtendedMeshShapeClass{"CustomParamStorageExtendedMeshShape",
                                                       &hkpStorageExtendedMeshShapeClass, 288, kExtendedMeshMembers, 1};

namespace {

// The packfile reader's hooks: an empty mesh, and a sub-part with its parameter (a new
// parameter holding the stored values and a copy of the per-vertex bytes).
template <class Mesh>
hkpTriangleMeshBase* CreateMesh(int numBitsForSubpartIndex) {
  // Kit memory with placement new; a failed allocation returns null instead of constructing.
  void* block = hkKitAllocate(sizeof(Mesh));
  return block ? new (block) Mesh(numBitsForSubpartIndex) : nullptr;
}

// Null means either no record or a failure, so the callers check the record as well to tell the
// two apart.
CustomMeshParameter* MakeParameter(const hkpMeshParameterRecord* record) {
  if (!record) return nullptr;
  void* block = hkKitAllocate(sizeof(CustomMeshParameter));
  if (!block) return nullptr;
  auto* parameter = new (block) CustomMeshParameter();
  parameter->version = record->m_version;
  parameter->materialNameData = record->m_materialNameData;
  if (!parameter->SetVertexData(record->m_vertexData, record->m_vertexDataSize, record->m_vertexDataStride)) {
    // Gives up the reference the new object starts with, which disposes of the half-filled
    // parameter.
    parameter->removeReference();
    return nullptr;
  }
  return parameter;
}

// The parameter is reported through created before any failure can return, so the caller can see
// it even when the mesh refuses the sub-part. A record that yields no parameter fails before the
// mesh is touched.
bool AddMeshSubpart(hkpTriangleMeshBase* mesh, const hkpTrianglesSubpart& part, const hkpMeshParameterRecord* record,
                    hkReferencedObject** created) {
  CustomMeshParameter* parameter = MakeParameter(record);
  *created = parameter;
  if (record && !parameter) return false;
  return static_cast<CustomParamStorageMeshShape*>(mesh)->AddSubpartWithParameter(part, parameter);
}

bool AddExtendedMeshSubpart(hkpTriangleMeshBase* mesh, const hkpTrianglesSubpart& part,
                            const hkpMeshParameterRecord* record, hkReferencedObject** created) {
  CustomMeshParameter* parameter = MakeParameter(record);
  *created = parameter;
  if (record && !parameter) return false;
  // The cast holds because this hook is registered together with the CreateMesh of the same class.
  return static_cast<CustomParamStorageExtendedMeshShape*>(mesh)->AddTrianglesSubpartWithParameter(part, parameter);
}

}  // namespace

void RegisterCustomMeshClasses() {
  hkpRegisterMeshShapeClasses();
  hkpRegisterPhysicsClasses();
  // Each entry must pair a factory with the hook that casts to the same mesh type; mixing them
  // would make the static_cast invalid.
  hkPackfileReader::registerMeshClass(
      {"CustomParamStorageMeshShape", &CreateMesh<CustomParamStorageMeshShape>, &AddMeshSubpart});
  hkPackfileReader::registerMeshClass({"CustomParamStorageExtendedMeshShape",
                                       &CreateMesh<CustomParamStorageExtendedMeshShape>, &AddExtendedMeshSubpart});
  hkVtableClassRegistry& registry = hkVtableClassRegistry::getInstance();
  registry.registerClass<CustomMeshParameter>(&CustomMeshParameterClass);
  registry.registerClass<CustomParamMeshMaterial>(&CustomParamMeshMaterialClass);
  registry.registerClass<CustomParamStorageMeshShape>(&CustomParamStorageMeshShapeClass);
  registry.registerClass<CustomParamStorageExtendedMeshShape>(&CustomParamStorageExtendedMeshShapeClass);
}

}  // namespace NS_ZARN
