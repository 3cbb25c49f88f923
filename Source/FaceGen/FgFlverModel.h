// The head model of a face-generated character: a FLVER model read from a private copy of
// the face data set's head model file, whose face and eye textures can be swapped for
// fixed name sets or the face generation's own texture, and whose stream-0 vertex buffers
// take the generated positions and packed normals on the graphics thread.
//
// FgFlverModelInfo is the one per-program table that says, per primitive of the head
// model, which generated vertex each buffer vertex takes (the "F2TR" mapping), the mode
// (0 face skin, 1 eye, 2 not generated) and the vertex format slot.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/ModelFlver/FlverModel.h"

namespace TLHG {
class HGEntity;
class HGSystem;
}

namespace NS_ZARN {

class FgModel;
class MtdParam;
struct StreamLayout;

class FgFlverModelInfo {
 public:
  virtual ~FgFlverModelInfo();

  static FgFlverModelInfo* Get();
  // Created on the default heap when absent.
  static FgFlverModelInfo* Create();
  static void Destroy();
  // Frees every array and sizes the table for count primitives (only when it exists).
  static void Resize(tl_uint32 count);
  // The primitive's mapping length and mode, with a mapping of that many entries (-1).
  static void SetPrimitive(tl_uint32 primitive, tl_uint32 length, tl_int32 mode);
  // Defaults out of range or without the table: mode 2, mapping -1, format 0.
  static tl_int32 GetMode(tl_uint32 primitive);
  static tl_int32 GetMapping(tl_uint32 primitive, tl_uint32 k);
  static void SetMapping(tl_uint32 primitive, tl_uint32 k, tl_int32 value);
  static tl_uint32 GetMappingLength(tl_uint32 primitive);
  static tl_int32 GetFormatIndex(tl_uint32 primitive);
  static void SetFormatIndex(tl_uint32 primitive, tl_int32 value);

  tl_uint32 count = 0;
  tl_int32* formatIndex = nullptr;
  tl_uint32* mappingLength = nullptr;
  tl_int32** mapping = nullptr;
  tl_int32* mode = nullptr;

 private:
  void FreeArrays();
};

// The generated output of one mode: positions (three floats per vertex) and packed
// normals (one 32-bit value per vertex, its four bytes from the top: 127, z, y, x).
struct FgGeneratedOutput {
  const tl_float32* positions = nullptr;
  const tl_uint8* packed = nullptr;
  tl_int32 count = 0;
};

class FgFlverModel : public FlverModel {
 public:
  FgFlverModel(const void* image, tl_size size);
  FgFlverModel(const void* image, tl_size size, FgModel* owner);
  // Entries bound to the generated face texture are left without releasing: the update
  // entity that bound them gives the references back on the graphics thread.
  ~FgFlverModel() override;

  // Copies the image, checks it (a damaged or unsupported file leaves the model empty
  // with a trace) and parses the copy.
  void Load(const void* image, tl_size size, void* parseArgument) override;
  // Main thread: each type-0 texture entry holding a texture capsule whose name contains
  // "face" is given over to the owner's generated face texture: the capsule is let go
  // here and the entry waits, empty, for BindGeneratedFaceTexture. Nothing without an
  // owner or while the owner has no face texture entity.
  void UseGeneratedFaceTexture();
  // Graphics thread (the owner's update entity, when it is made): the waiting entries
  // take the face texture entity, one reference each. Answers the number bound; the
  // caller gives those references back on the graphics thread (ReleaseGeneratedFaceTexture).
  tl_uint32 BindGeneratedFaceTexture(TLHG::HGEntity* faceTexture);
  // Whether the entry is given over to the generated face texture (texture selection
  // leaves it alone).
  bool IsGeneratedFaceEntry(tl_uint32 entry) const;
  // Graphics thread, on the head model's information model: sets each generated
  // primitive's vertex format slot from the shader set its material draws with.
  void DetectVertexFormats(TLHG::HGSystem* system);
  // Replaces the face (mode 0) and eye (mode 1) textures by the sets of the flags; nothing
  // when both equal the ones last applied.
  void SelectFaceTextures(tl_uint8 textureSet, tl_uint8 variant);
  // Graphics thread: the owner's generated output into the stream-0 vertex buffers.
  void WriteGeneratedVertices(TLHG::HGSystem* system);

  // The name a texture of that type takes for the mode and flags, or null (unchanged).
  static const tl_wchar* FaceTextureName(tl_int32 mode, tl_int16 type, tl_uint8 textureSet, tl_uint8 variant);
  // One buffer's vertices: position m to the layout's position offset; packed value m to
  // its normal offset unless the vertex's byte at the colour offset is 0xFF, its bytes
  // (127, z, y, x) as the layout's x, y, z, w. A mapping
  // entry of -1 or past the output, or a vertex past the mapping, is skipped; offsets
  // that do not fit the stride write nothing.
  static void WriteVertexData(tl_uint8* bytes, tl_uint32 stride, tl_uint32 vertexCount, const StreamLayout& layout,
                              const tl_int32* mapping, tl_uint32 mappingLength, const FgGeneratedOutput& output);
  // The shader-set handle a head material draws with, for the vertex format: the entry of
  // the material's table for its lighting mode (HemEnv for lighting type 3, else Normal;
  // the material manager's shader-mode override when it names one of the five table
  // modes), no point lights, variant 0, form 0. 0 without parameters.
  static tl_uint32 FormatShaderSet(const MtdParam* param);

  FgModel* owner = nullptr;
  tl_uint8 variantFlag = 1;
  tl_uint8 textureSetFlag = 0;

 protected:
  // The replacement of one texture entry by name.
  virtual void ReplaceTexture(tl_uint32 entry, const tl_wchar* name) { textures.ReplaceTextureByName(entry, name); }

 private:
  // One byte per texture entry: 1 while the entry is given over to the generated face
  // texture (written on the main thread before the update entity exists).
  tl_uint8* generatedEntries_ = nullptr;
  tl_uint32 generatedCount_ = 0;
};

}  // namespace NS_ZARN
