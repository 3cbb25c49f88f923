/*
 * Builds triangle meshes and draws them as vertex entities. A sphere or hemisphere starts from
 * icosahedron faces, which BuildVertices splits into a grid and pushes out to the radius; SetUp
 * copies the result into a vertex buffer and keeps the entity handle. Draw later binds that handle
 * and derives the triangle count from the same level_ that sized the buffer, so the level and the
 * entities have to change together. The unit quad goes the same way through FilledVertexBuffer,
 * with an index buffer added. Handle 0 means no mesh throughout.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FxSphereMesh.h"

#include <cmath>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

namespace ZE4VA {

namespace {

// The squares of the two add up to 1 (0.2764 + 0.7236), so the twelve corners built from them lie
// on the unit sphere.
constexpr tl_float32 kIcoA = 0.5257311f;
constexpr tl_float32 kIcoB = 0.8506508f;
constexpr tl_float32 kIcosahedron[12][3] = {
    {-kIcoA, 0, kIcoB}, {kIcoA, 0, kIcoB},  {-kIcoA, 0, -kIcoB}, {kIcoA, 0, -kIcoB},
    {0, kIcoB, kIcoA},  {0, kIcoB, -kIcoA}, {0, -kIcoB, kIcoA},  {0, -kIcoB, -kIcoA},
    {kIcoB, kIcoA, 0},  {-kIcoB, kIcoA, 0}, {kIcoB, -kIcoA, 0},  {-kIcoB, -kIcoA, 0},
};
// Each triple indexes kIcosahedron. The corner order gives the triangle its winding, and
// BuildVertices carries that over to the small triangles, so swapping two entries would turn a
// whole face over.
constexpr tl_uint8 kSphereFaces[20][3] = {
    {1, 4, 0},  {4, 9, 0},  {4, 5, 9},  {8, 5, 4},  {1, 8, 4},  {1, 10, 8}, {10, 3, 8}, {8, 3, 5},  {3, 2, 5},  {3, 7, 2},
    {3, 10, 7}, {10, 6, 7}, {6, 11, 7}, {6, 0, 11}, {6, 1, 0},  {10, 1, 6}, {11, 0, 9}, {2, 11, 9}, {5, 2, 9},  {11, 2, 7},
};
// The dome over z >= 0; (4,8,9) and (6,11,10) close it where the sphere goes below.
constexpr tl_uint8 kHemisphereFaces[10][3] = {
    {1, 4, 0}, {4, 9, 0}, {4, 8, 9}, {1, 8, 4}, {1, 10, 8}, {6, 11, 10}, {6, 0, 11}, {6, 1, 0}, {10, 1, 6}, {11, 0, 9},
};

struct MeshPoint {
  tl_float32 x, y, z;
};

// Makes a vertex buffer filled with the bytes; null (nothing kept) when it cannot be had.
TLGR::TLVertexBuffer* FilledVertexBuffer(TLHG::HGSystem* system, const void* bytes, tl_uint32 size) {
  // A null system falls through to a null buffer, so callers need no check of their own. On
  // success the caller owns one reference and has to release it.
  TLGR::TLSDObjectFactory* factory = system ? system->GetFactory() : nullptr;
  TLGR::TLDrawDevice* device = system ? system->GetDrawDevice() : nullptr;
  TLGR::TLVertexBuffer* buffer = factory && device ? factory->CreateVertexBuffer(device) : nullptr;
  if (buffer && !buffer->CreateWithData(bytes, size)) {
    buffer->ReleaseReference();
    buffer = nullptr;
  }
  return buffer;
}

}  // namespace

const tl_float32 kFxQuadVertices[kFxQuadVertexCount * 5] = {
    -0.5f, 0.5f, 0.0f, 0.0f, 1.0f,  0.5f,  0.5f,  0.0f, 1.0f, 1.0f,
    0.5f,  -0.5f, 0.0f, 1.0f, 0.0f, -0.5f, -0.5f, 0.0f, 0.0f, 0.0f,
};
// Two triangles over the diagonal from corner 0 to corner 2, both wound the same way.
const tl_uint16 kFxQuadIndices[kFxQuadIndexCount] = {0, 2, 1, 3, 2, 0};

tl_uint32 FxCreateUnitQuadEntity(TLHG::HGSystem* system) {
  TLGR::TLVertexBuffer* vertices = FilledVertexBuffer(system, kFxQuadVertices, sizeof(kFxQuadVertices));
  if (!vertices) return 0;
  // The system, its factory and its device need no test here: a non-null vertex buffer proves that
  // FilledVertexBuffer found all three.
  TLGR::TLIndexBuffer* indices = system->GetFactory()->CreateIndexBuffer(system->GetDrawDevice());
  if (!indices || !indices->CreateWithData(kFxQuadIndices, sizeof(kFxQuadIndices), 0)) {
    if (indices) indices->ReleaseReference();
    vertices->ReleaseReference();
    return 0;
  }
  FXHGEntityFactory factory(system);
  const tl_uint32 handle = factory.CreateVertexEntity(vertices, kFxMeshVertexBytes, indices);
  // The local references go whether or not a handle came back; 0 is handed on to the caller as it
  // is.
  vertices->ReleaseReference();
  indices->ReleaseReference();
  return handle;
}

// No release commands are written here, as that takes a system. Handles still held must go through
// Release first.
FxSphereMesh::~FxSphereMesh() {}

tl_uint32 FxSphereMesh::BuildVertices(tl_float32* out, bool hemisphere, tl_int32 level, tl_float32 radius,
                                      const tl_float32 centre[3]) {
  const tl_uint8(*faces)[3] = hemisphere ? kHemisphereFaces : kSphereFaces;
  const tl_int32 faceCount = hemisphere ? 10 : 20;
  const tl_int32 n = level;
  tl_uint32 written = 0;
  // Normalising puts the flat grid point on the unit sphere; radius and centre are applied
  // afterwards. The texture coordinates come from the direction alone, mapping -1..1 to 0..1, so x
  // = 0 gives u = 0.5 and points mirrored in z share their coordinates.
  auto emit = [&](const MeshPoint& p) {
    const tl_float32 length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const MeshPoint d = {p.x / length, p.y / length, p.z / length};
    tl_float32* v = out + 5 * written++;
    v[0] = d.x * radius + centre[0];
    v[1] = d.y * radius + centre[1];
    v[2] = d.z * radius + centre[2];
    v[3] = (d.x + 1.0f) / 2.0f;
    v[4] = (d.y + 1.0f) / 2.0f;
  };
  // The test on n keeps level 0 from dividing by zero below; such a level writes nothing and
  // returns 0.
  for (tl_int32 f = 0; f < faceCount && n > 0; ++f) {
    const tl_float32* a = kIcosahedron[faces[f][0]];
    const tl_float32* b = kIcosahedron[faces[f][1]];
    const tl_float32* c = kIcosahedron[faces[f][2]];
    const tl_float32 fn = static_cast<tl_float32>(n);
    // One grid step along the edges a-b and a-c. Corner (i, j) of the grid is a + i * e1 + j * e2,
    // and i + j stays at most n.
    const MeshPoint e1 = {(b[0] - a[0]) / fn, (b[1] - a[1]) / fn, (b[2] - a[2]) / fn};
    const MeshPoint e2 = {(c[0] - a[0]) / fn, (c[1] - a[1]) / fn, (c[2] - a[2]) / fn};
    auto at = [&](tl_int32 i, tl_int32 j) {
      const tl_float32 fi = static_cast<tl_float32>(i), fj = static_cast<tl_float32>(j);
      return MeshPoint{a[0] + fi * e1.x + fj * e2.x, a[1] + fi * e1.y + fj * e2.y, a[2] + fi * e1.z + fj * e2.z};
    };
    for (tl_int32 i = 1; i <= n; ++i) {
      // At level 2, row 1 yields two upright triangles and one inverted, row 2 one upright: 4
      // triangles or 12 vertices a face, 240 for the sphere's 20 faces, as VertexCount says.
      for (tl_int32 j = 1; j <= n - i + 1; ++j) {
        emit(at(i - 1, j - 1));
        emit(at(i, j - 1));
        emit(at(i - 1, j));
        // The last cell of a row has no inverted half; it would lie beyond the edge b-c.
        if (j < n - i + 1) {
          emit(at(i - 1, j));
          emit(at(i, j - 1));
          emit(at(i, j));
        }
      }
    }
  }
  return written;
}

void FxSphereMesh::Release(TLHG::HGSystem* system) {
  for (tl_uint32* handle : {&sphere_, &hemisphere_}) {
    // Without a system no command can be written, yet the handle is cleared all the same. A second
    // call finds 0 and writes nothing.
    if (*handle && system) TLHG::HGCommandWriter::ReleaseEntity(system->GetWriter(), *handle);
    *handle = 0;
  }
}

void FxSphereMesh::SetUp(TLHG::HGSystem* system, tl_float32 radius, const tl_float32 centre[3]) {
  // Has to come before the handles are overwritten below, or the old entities could no longer be
  // released.
  Release(system);
  for (int i = 0; i < 3; ++i) centre_[i] = centre[i];
  centre_[3] = 0.0f;
  radius_ = radius;
  word_ = 0;
  level_ = 2;
  FXHGEntityFactory factory(system);
  for (bool hemisphere : {false, true}) {
    // At level 2 this is 240 vertices (4800 bytes) for the sphere and 120 (2400 bytes) for the
    // hemisphere.
    const tl_uint32 count = VertexCount(hemisphere, level_);
    std::vector<tl_float32> vertices(static_cast<size_t>(count) * 5);
    BuildVertices(vertices.data(), hemisphere, level_, radius_, centre_);
    // A buffer that cannot be filled gets no entity: its contents would be undefined.
    TLGR::TLVertexBuffer* buffer = FilledVertexBuffer(system, vertices.data(), count * kFxMeshVertexBytes);
    // One failed mesh does not stop the other from being made.
    if (!buffer) continue;
    (hemisphere ? hemisphere_ : sphere_) = factory.CreateVertexEntity(buffer, kFxMeshVertexBytes, nullptr);
    buffer->ReleaseReference();
  }
}

void FxSphereMesh::Draw(bool hemisphere, TLHG::HGDrawContext* context) const {
  const tl_uint32 handle = hemisphere ? hemisphere_ : sphere_;
  if (!context || !handle || !context->GetDrawDevice()) return;
  context->SetVertexEntity(handle);
  // The draw below goes straight to the device, so the pending constants have to be committed
  // before it.
  context->CommitShaderConstants();
  IDirect3DDevice9* device = context->GetDrawDevice()->GetD3DDevice();
  // Three vertices a triangle: 80 triangles for the sphere at level 2, 40 for the hemisphere.
  if (device) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, VertexCount(hemisphere, level_) / 3);
}

}  // namespace ZE4VA
