// The kit's packfile reader: our own little-endian packfile format, read field by field
// into objects built in a caller's 16-aligned buffer (the records, tables and names) and
// in the kit's memory (the physics objects, which the buffer's table owns).
//
// Header (32 bytes): "GWHK", u32 version (1 or 2), u32 file size, u32 skeleton count,
// u32 animation count, u32 binding count, u32 object count (version 2; 0 in version 1),
// u32 flags (version 2: bit 0 the file lists its animation container; a version-1 file
// always does). Then the skeletons, the animations and the bindings, then (version 2)
// the objects, each a u32 tag and its fields:
//   string:    u32 length, that many bytes (no terminator)
//   vec3/quat: 3 / 4 f32; transform: 10 f32 (translation, rotation x y z w, scale)
//   skeleton:  string name; u32 bone count; per bone string name, i16 parent (-1 or an
//              earlier bone), u8 lock-translation, u8 0; bone-count transforms (reference
//              pose); u32 float-slot count; per slot string name, f32 reference value
//   animation: u32 kind (1 interleaved, 2 and 3 chunked), f32 duration, u32 transform
//              tracks, u32 float tracks, u32 frames, u32 blocks; frames * tracks
//              transforms (frame-major); frames * float tracks f32; u32 root frames; root
//              frames transforms (the reference frame at each)
//   binding:   string skeleton name; u32 animation index; u32 track count, i16 bone
//              per track (-1 unused); u32 float-track count, i16 slot per float track
//   tag 1, physics data: u32 systems; per system string name, then
//     u32 shapes, each u32 kind and: 1 sphere f32 radius; 2 box vec3 half extents, f32
//       convex radius; 3 capsule vec3 a, vec3 b, f32 radius; 4 cylinder vec3 a, vec3 b,
//       f32 radius, f32 convex radius; 5 convex vertices u32 n (1..4096), n vec3; 6
//       convex translate u32 earlier convex shape, vec3; 7 list u32 n (1..1024), n
//       earlier convex shapes; 8 triangle mesh (used through its bounding-volume tree):
//       string class, u32 sub-part bits (1..16), u32 sub-parts, each u32 vertices
//       (..65535), vec3 each, u32 triangles, 3 u16 each, u32 materials, u32 filter info
//       each, u8 per-triangle material bytes present (then one per triangle), u8
//       parameter present (then u32 version, u32 material name data, i32 vertex-data
//       stride, u32 size, that many bytes). The class is "hkpStorageMeshShape",
//       "hkpStorageExtendedMeshShape" or one registered with registerMeshClass.
//     u32 bodies, each string name, u32 shape, u32 motion type (1..5; a mesh body 4 or
//       5), f32 mass, vec3 position, quat rotation, vec3 linear and angular velocity,
//       vec3 centre of mass, f32 friction, f32 restitution, u32 filter info, i32 quality
//       (-1..8), f32 linear and angular damping, f32 maximum linear and angular velocity,
//       f32 allowed penetration depth
//     u32 phantoms, each u32 kind (1 box: vec3 min, vec3 max; 2 shape: u32 convex
//       shape, vec3 position, quat rotation), u32 filter info
//     u32 constraints, each string name, u32 kind: 101 ball-and-socket chain: u32
//       entities (2..1024) and a body each, f32 tau, damping and cfm, then one pivot
//       pair (vec3 in the entity, vec3 in the next) per link; otherwise u32 body a,
//       u32 body b (another) and the data: 0 ball-and-socket vec3 pivot a, pivot b; 1
//       hinge pivots, then vec3 axis a, axis b; 7 ragdoll pivots, twist axes, plane
//       axes, f32 cone, twist minimum, twist maximum; 12 breakable f32 threshold, u32
//       kind (0, 1 or 7) and that kind's data
//     u32 actions, each string name, u32 kind 1 spring: u32 body a, u32 body b, vec3
//       position in a, vec3 in b, f32 rest length, strength, damping
//   tag 2, ragdoll instance: u32 skeleton, u32 physics data (among the earlier ones),
//     u32 system, u32 bone count (the skeleton's), i32 body per bone (-1 for none)
//   tag 3, skeleton mapper: u32 skeleton a, u32 skeleton b; u32 simple mappings, each
//     i16 bone a, i16 bone b, transform; u32 chain mappings, each i16 start a, end a,
//     start b, end b; u32 unmapped bones of a, i16 each
//   tag 4, scene: u32 nodes, each string name, i32 parent (-1 or an earlier node); then
//     seven lists (cameras, lights, meshes, materials, skin bindings, in-place textures,
//     external textures), each u32 count and a string per entry
// Every count and index is checked against the bytes that remain and the objects before
// it before anything is read or built, so a damaged file is refused with a reason, never
// read outside its bytes, and leaves no kit object behind.
#pragma once

#include "Platform/Physics/hkRootLevelContainer.h"

class hkReferencedObject;
class hkpTriangleMeshBase;
struct hkpTrianglesSubpart;

// A sub-part's parameter block as stored.
struct hkpMeshParameterRecord {
  hkUint32 m_version = 0;
  hkUint32 m_materialNameData = 0;
  int m_vertexDataStride = 0;
  const hkUint8* m_vertexData = nullptr;
  int m_vertexDataSize = 0;
};

// A mesh class the game adds to the reader: made empty, then given its sub-parts with
// their parameter blocks (null without one). A parameter object the class makes goes to
// *created; the packfile owns it (one reference) until it is unloaded.
struct hkPackfileMeshClass {
  const char* m_name;
  hkpTriangleMeshBase* (*m_create)(int numBitsForSubpartIndex);
  bool (*m_addSubpart)(hkpTriangleMeshBase* mesh, const hkpTrianglesSubpart& part,
                       const hkpMeshParameterRecord* parameter, hkReferencedObject** created);
};

class hkPackfileReader {
 public:
  static constexpr hkUint32 kVersion = 2;
  static constexpr int kHeaderSize = 32;

  // The header check: magic, a known version and a size within the bytes.
  static bool isHeaderValid(const void* bytes, int size);
  // The buffer size (bytes, 16-aligned buffer) that loading the file needs; -1 with a
  // reason for a damaged file (every table is checked here).
  static int getRequiredBufferSize(const void* bytes, int size, const char** why = nullptr);
  // Builds the file's animation objects in `buffer` (its physics objects are checked but
  // not made). Null (with a reason) for a damaged file or a buffer that is too small.
  static hkaAnimationContainer* loadInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                            const char** why = nullptr);
  // Builds every object of the file; the physics objects need the kit's memory. Null
  // (nothing made) for a damaged file, a buffer that is too small, or no kit memory.
  static hkRootLevelContainer* loadRootInPlace(const void* bytes, int size, void* buffer, int bufferSize,
                                               const char** why = nullptr);
  // Releases the kit objects a loadRootInPlace made in the buffer (once; nothing for a
  // buffer that holds none). The buffer itself stays the caller's.
  static void unload(void* buffer);

  // Adds (or replaces) a mesh class by name; false when the table (8) is full.
  static bool registerMeshClass(const hkPackfileMeshClass& meshClass);
  static void unregisterMeshClasses();
};
