/*
 * Checks the mesh shapes that keep a CustomMeshParameter beside each sub-part added with one. A
 * parameter goes into materialArray at the moment its sub-part is accepted, and GetParameter finds
 * it again by index. The shapes' destruction leaves the parameters alive, so each test releases
 * its own. The last test checks that the class registry knows the custom shapes by their exact
 * class, which their getClassType does not tell.
 */
#include <gtest/gtest.h>

#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace customparammeshtest {

using NS_ZARN::CustomMeshParameter;
using NS_ZARN::CustomParamStorageExtendedMeshShape;
using NS_ZARN::CustomParamStorageMeshShape;

// One triangle over three vertices (stride 16).
struct OneTriangle {
  float vertices[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  hkUint16 indices[3] = {0, 1, 2};
  hkpTrianglesSubpart part;
  // The part points into this object's own arrays. A copied OneTriangle would still point at the
  // original's, so a test passes the part on while the instance it came from is alive.
  OneTriangle() {
    part.m_vertexBase = vertices;
    part.m_numVertices = 3;
    part.m_indexBase = indices;
    part.m_numTriangles = 1;
  }
};

class CustomMeshTest : public havoktest::HavokFixture {};

TEST_F(CustomMeshTest, ANewParameterHasTheCurrentVersionAndNoData) {
  CustomMeshParameter* p = new CustomMeshParameter();
  EXPECT_EQ(p->version, 37120u);
  EXPECT_EQ(p->vertexDataStride, 0);
  EXPECT_EQ(p->materialNameData, 0u);
  EXPECT_EQ(p->getReferenceCount(), 1);
  // With no buffer set, vertex 0 answers null just like the others.
  for (int v : {0, 1, 100}) EXPECT_EQ(p->GetVertexData(v), nullptr) << v;
  p->removeReference();
}

TEST_F(CustomMeshTest, VertexDataIsAnsweredOnlyInsideTheBuffer) {
  hkUint8 bytes[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  // A vertex's byte lies at vertex times stride and must fall within the 10 bytes. With stride 3,
  // vertex 3 reads byte 9, which holds 19, while vertex 4 would need byte 12 and gets null. Three
  // times 0x7fffffff does not fit in 32 bits, and that too must give null.
  struct Case {
    int stride, vertex;
    int expected;  // -1: null
  };
  const Case cases[] = {{1, 0, 10}, {1, 9, 19}, {1, 10, -1}, {3, 3, 19}, {3, 4, -1}, {1, -1, -1}, {3, 0x7fffffff, -1}};
  CustomMeshParameter* p = new CustomMeshParameter();
  for (const Case& c : cases) {
    // The same parameter is set again in each pass, so a new call has to replace the earlier
    // stride.
    ASSERT_TRUE(p->SetVertexData(bytes, 10, c.stride));
    const hkUint8* got = p->GetVertexData(c.vertex);
    if (c.expected < 0) {
      EXPECT_EQ(got, nullptr) << c.stride << " " << c.vertex;
    } else {
      ASSERT_NE(got, nullptr) << c.stride << " " << c.vertex;
      EXPECT_EQ(*got, c.expected);
    }
  }
  p->removeReference();
}

TEST_F(CustomMeshTest, ParametersLineUpWithTheSubpartsAddedWithThem) {
  CustomParamStorageExtendedMeshShape* mesh = new CustomParamStorageExtendedMeshShape();
  OneTriangle t;
  CustomMeshParameter* params[3] = {new CustomMeshParameter(), new CustomMeshParameter(), new CustomMeshParameter()};
  for (int i = 0; i < 3; ++i) {
    params[i]->materialNameData = 100u * (i + 1);
    // The parameter's index equals the sub-part's as long as each sub-part comes with a parameter,
    // which is what the lookups below rely on.
    ASSERT_TRUE(mesh->AddTrianglesSubpartWithParameter(t.part, params[i]));
  }
  EXPECT_EQ(mesh->GetParameter(2), params[2]);
  EXPECT_EQ(mesh->GetParameter(0)->materialNameData, 100u);
  EXPECT_EQ(mesh->GetParameter(3), nullptr);
  EXPECT_EQ(mesh->GetParameter(-1), nullptr);
  // Without a parameter the sub-part is added and nothing appended.
  ASSERT_TRUE(mesh->AddTrianglesSubpartWithParameter(t.part, nullptr));
  ASSERT_TRUE(mesh->AddTrianglesSubpart(t.part));
  EXPECT_EQ(mesh->getNumSubparts(), 5);
  // Five sub-parts but three parameters: a sub-part without a parameter leaves no gap or null
  // entry in the array, so the indices agree for the first three alone.
  EXPECT_EQ(mesh->materialArray.getSize(), 3);
  // A refused sub-part appends no parameter either.
  OneTriangle bad;
  // The part has three vertices, so 2 is the highest valid index and 7 makes the mesh refuse it.
  bad.indices[2] = 7;
  EXPECT_FALSE(mesh->AddTrianglesSubpartWithParameter(bad.part, params[0]));
  EXPECT_EQ(mesh->materialArray.getSize(), 3);
  // Destroying the shape leaves the parameters alive.
  mesh->removeReference();
  for (CustomMeshParameter* p : params) {
    EXPECT_EQ(p->getReferenceCount(), 1);
    p->removeReference();
  }
}

// The plain storage mesh follows the same rule: of two sub-parts, the one added through the base
// class's addSubpart leaves no entry in materialArray.
TEST_F(CustomMeshTest, TheStorageMeshKeepsItsParametersToo) {
  CustomParamStorageMeshShape* mesh = new CustomParamStorageMeshShape();
  OneTriangle t;
  CustomMeshParameter* p = new CustomMeshParameter();
  ASSERT_TRUE(mesh->AddSubpartWithParameter(t.part, p));
  ASSERT_TRUE(mesh->addSubpart(t.part));
  EXPECT_EQ(mesh->getNumSubparts(), 2);
  ASSERT_EQ(mesh->materialArray.getSize(), 1);
  EXPECT_EQ(mesh->materialArray[0], p);
  mesh->removeReference();
  EXPECT_EQ(p->getReferenceCount(), 1);
  p->removeReference();
}

// The registry finds a class from an object's virtual table, so it tells the custom shapes from
// their base although getClassType answers null for them. The test registers nothing itself; the
// entries have to be there before it runs.
TEST_F(CustomMeshTest, TheManagerRegistersTheExactClassesAndTheShapesAnswerNoClassType) {
  hkVtableClassRegistry& registry = hkVtableClassRegistry::getInstance();
  CustomParamStorageExtendedMeshShape* ext = new CustomParamStorageExtendedMeshShape();
  CustomParamStorageMeshShape* mesh = new CustomParamStorageMeshShape();
  // The kit's own shape is the control: it must keep its own class beside the derived one.
  hkpStorageExtendedMeshShape* plain = new hkpStorageExtendedMeshShape();
  CustomMeshParameter* p = new CustomMeshParameter();
  EXPECT_EQ(ext->getClassType(), nullptr);
  EXPECT_EQ(mesh->getClassType(), nullptr);
  EXPECT_EQ(plain->getClassType(), &hkpStorageExtendedMeshShapeClass);
  EXPECT_EQ(ext->getType(), HK_SHAPE_EXTENDED_MESH);
  EXPECT_EQ(mesh->getType(), HK_SHAPE_TRIANGLE_COLLECTION);
  EXPECT_EQ(ext->calcSizeForSpu(), 288);
  EXPECT_EQ(mesh->calcSizeForSpu(), 112);
  const hkClass* k = registry.getClassFromVirtualInstance(ext);
  ASSERT_NE(k, nullptr);
  EXPECT_STREQ(k->getName(), "CustomParamStorageExtendedMeshShape");
  // The same size that calcSizeForSpu answers for this shape above.
  EXPECT_EQ(k->m_objectSize, 288);
  EXPECT_TRUE(k->isSubclassOf(hkpStorageExtendedMeshShapeClass));
  EXPECT_STREQ(registry.getClassFromVirtualInstance(mesh)->getName(), "CustomParamStorageMeshShape");
  EXPECT_STREQ(registry.getClassFromVirtualInstance(plain)->getName(), "hkpStorageExtendedMeshShape");
  const hkClass* pk = registry.getClassFromVirtualInstance(p);
  ASSERT_NE(pk, nullptr);
  // The last member starts at 32, which leaves it four bytes up to the object's end at 36.
  EXPECT_EQ(pk->m_objectSize, 36);
  ASSERT_EQ(pk->m_numDeclaredMembers, 5);
  EXPECT_STREQ(pk->m_declaredMembers[4].m_name, "materialNameData");
  EXPECT_EQ(pk->m_declaredMembers[4].m_offset, 32);
  p->removeReference();
  plain->removeReference();
  mesh->removeReference();
  ext->removeReference();
}

}  // namespace customparammeshtest
