// The game's two mesh shapes that carry one parameter object per sub-part: a material
// number for the whole sub-part and one byte per vertex. A hit triangle is found by
// its shape key (sub-part in the high bits); the world queries read the extended
// shape's parameters for floor materials and interpolated vertex bytes.
#pragma once

#include "Platform/Physics/hkpMeshShape.h"

namespace NS_ZARN {

// One sub-part's parameters.
class CustomMeshParameter : public hkReferencedObject {
 public:
  static constexpr hkUint32 kVersion = 37120;
  CustomMeshParameter() {}
  ~CustomMeshParameter() override;

  // The vertex's bytes (vertexDataBuffer + vertex x vertexDataStride) when that offset
  // lies inside the buffer, else null.
  const hkUint8* GetVertexData(int vertex) const;
  // Copies the per-vertex bytes into the parameter's own storage; false (nothing
  // changed) when the kit's memory has no room or the input is bad.
  bool SetVertexData(const hkUint8* data, int count, int stride);

  hkUint32 version = kVersion;
  hkUint8* vertexDataBuffer = nullptr;
  int vertexDataBufferSize = 0;
  int vertexDataStride = 0;
  hkUint8* primitiveDataBuffer = nullptr;  // not read by the game
  int primitiveDataBufferSize = 0;
  hkUint32 materialNameData = 0;

 private:
  bool ownsVertexData_ = false;
};

// A plain record naming a parameter.
struct CustomParamMeshMaterial {
  CustomMeshParameter* pParameter = nullptr;
};

// The storage mesh with one parameter per sub-part. Its class-type query answers none
// (readers find the exact class through the class registry).
class CustomParamStorageMeshShape : public hkpStorageMeshShape {
 public:
  explicit CustomParamStorageMeshShape(int numBitsForSubpartIndex = 12);
  // Empties materialArray; the parameters themselves are not released.
  ~CustomParamStorageMeshShape() override;
  const hkClass* getClassType() const override { return nullptr; }
  bool addSubpart(const hkpTrianglesSubpart& part) override;
  // Adds the sub-part and, when the parameter is not null, appends it to materialArray.
  virtual bool AddSubpartWithParameter(const hkpTrianglesSubpart& part, CustomMeshParameter* parameter);

  hkArray<CustomMeshParameter*> materialArray;
};

// The storage extended mesh with one parameter per triangles sub-part.
class CustomParamStorageExtendedMeshShape : public hkpStorageExtendedMeshShape {
 public:
  explicit CustomParamStorageExtendedMeshShape(int numBitsForSubpartIndex = 12);
  ~CustomParamStorageExtendedMeshShape() override;
  int calcSizeForSpu() const override { return 288; }
  const hkClass* getClassType() const override { return nullptr; }
  virtual bool AddTrianglesSubpartWithParameter(const hkpTrianglesSubpart& part, CustomMeshParameter* parameter);
  virtual bool AddTrianglesSubpart(const hkpTrianglesSubpart& part) { return addTrianglesSubpart(part); }
  // Entry subpart of materialArray, or null past its end.
  CustomMeshParameter* GetParameter(int subpart) const;

  hkArray<CustomMeshParameter*> materialArray;
};

// The class records of the four types.
extern const hkClass CustomMeshParameterClass;
extern const hkClass CustomParamMeshMaterialClass;
extern const hkClass CustomParamStorageMeshShapeClass;
extern const hkClass CustomParamStorageExtendedMeshShapeClass;

// Registers the kit's mesh and constraint classes and the four records with the class
// registry, and the two mesh classes with the packfile reader (which loads them only
// once they are registered).
void RegisterCustomMeshClasses();

}  // namespace NS_ZARN
