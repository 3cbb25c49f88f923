// The face kit: linear statistical face models and the face coordinates they act on, as
// the game's face generation expects them. Four file kinds, each our own little-endian
// format read field by field and checked against its size before anything is kept:
//
//   "FRCTL001"/"FRCTL002"  control set: the coordinate counts, the linear controls (age is
//                          control 0, gender control 1), the shape and texture control
//                          lists and (002 only) the variant faces
//   "FRTRI003"             triangle model: vertices, triangles, difference and target morphs
//   "FREGM002"             statistical shape model: symmetric and asymmetric modes of
//                          per-vertex offsets
//   "FREGT003"             statistical texture model: symmetric and asymmetric modes of
//                          three signed 8-bit delta images with a scale
//
// A reader that refuses its bytes leaves its model empty (IsLoaded false) and says why
// through GetError. No count is larger than the bytes that follow it can hold (a record
// of no bytes, a list over zero coordinates, counts as one byte): a file whose count
// cannot fit is refused before anything is allocated. Layouts, every count a 32-bit word:
//
//   control set:  magic[8] geoSym geoAsym texSym texAsym linearCount
//                 linear[linearCount] { f32 offset, f32 shape[geoSym], f32 texture[texSym] }
//                 for list 0, 1: count, count × f32[geoSym | geoAsym]   (shape controls)
//                 for list 0, 1: count, count × f32[texSym | texAsym]   (texture controls)
//                 002 only: variantCount, variantCount × f32[geoSym + geoAsym + texSym + texAsym]
//   triangle:     magic[8] vertexCount triangleCount diffCount targetCount
//                 f32 vertices[vertexCount × 3], i32 triangles[triangleCount × 3] (each below
//                 vertexCount), diff[diffCount] { offsetCount, f32[offsetCount × 3] },
//                 target[targetCount] { firstTarget, indexCount, i32[indexCount] }
//   shape model:  magic[8] symCount asymCount, then every mode { offsetCount, f32[offsetCount × 3] }
//   texture:      magic[8] symCount asymCount, then every mode { f32 scale, width, height,
//                 padding, i8[3 × height × (width + padding)] }; every mode has the size of
//                 the first, at most 4096 × 4096
//
// Linear controls read from a coordinate vector v as offset + shape · v (shape side) or
// offset + texture · v (texture side); setting one moves the vector along the control's
// direction until it reads the value. Shape and texture controls read direction · v and
// are set the same way. A variant is a whole face; list 0 of the variants is their shape
// part (coordinate arrays 0 and 1), list 1 their texture part (arrays 2 and 3); a
// variant's weight in a face is the face's projection on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FG {

class FgModelBase {
 public:
  virtual ~FgModelBase() = default;
  bool IsLoaded() const { return loaded_; }
  // Why the last read refused its bytes ("" after a successful read).
  const char* GetError() const { return error_; }

 protected:
  bool loaded_ = false;
  const char* error_ = "";
};

// The control set.
class FgControlSet : public FgModelBase {
 public:
  struct LinearControl {
    float offset = 0.0f;
    std::vector<float> shape;    // geoSym values
    std::vector<float> texture;  // texSym values
  };
  struct Variant {
    std::vector<float> arrays[4];
  };

  bool Read(const void* data, std::size_t size);

  std::uint32_t geoSym = 0, geoAsym = 0, texSym = 0, texAsym = 0;
  std::vector<LinearControl> linear;
  std::vector<std::vector<float>> shapeControls[2];
  std::vector<std::vector<float>> textureControls[2];
  std::vector<Variant> variants;
};

struct FgVec3 {
  float x, y, z;
};

// The triangle model.
class FgTriangleModel : public FgModelBase {
 public:
  struct DiffMorph {
    std::vector<FgVec3> offsets;
  };
  struct TargetMorph {
    std::uint32_t firstTarget = 0;
    std::vector<std::int32_t> indices;
  };

  bool Read(const void* data, std::size_t size);

  std::vector<FgVec3> vertices;
  std::vector<std::int32_t> triangles;  // three per triangle
  std::vector<DiffMorph> diffMorphs;
  std::vector<TargetMorph> targetMorphs;
};

// The statistical shape model.
class FgShapeModel : public FgModelBase {
 public:
  struct Mode {
    std::vector<FgVec3> offsets;
  };

  bool Read(const void* data, std::size_t size);

  std::vector<Mode> symmetric;
  std::vector<Mode> asymmetric;
};

// The statistical texture model.
class FgTextureModel : public FgModelBase {
 public:
  struct Mode {
    float scale = 0.0f;
    std::uint32_t width = 0, height = 0, padding = 0;
    std::vector<std::int8_t> deltas[3];  // red, green, blue; height rows of width + padding
  };
  static constexpr std::uint32_t kMaxSide = 4096;

  bool Read(const void* data, std::size_t size);

  std::vector<Mode> symmetric;
  std::vector<Mode> asymmetric;
};

// One column vector of a coordinate set (row i at data[i × columns]).
struct FgColumn {
  std::int32_t rows = 0;
  std::int32_t columns = 1;
  std::vector<float> data;
};

// A plain copy of the four coordinate arrays.
struct FgCoordSet {
  FgColumn arrays[4];
};

// A source of random 32-bit words for the genetic randomiser.
class FgRandomSource {
 public:
  virtual ~FgRandomSource() = default;
  virtual std::uint32_t NextWord() = 0;
};

// The face coordinates over a control set: symmetric shape, asymmetric shape, symmetric
// texture and asymmetric texture, all 0.0 at construction. Every call that needs the
// control set first checks that it has been loaded (otherwise it records "CTL file
// haven't been loaded yet." and refuses); a call naming a control, list or variant that
// does not exist, or whose direction does not fit the coordinates, refuses and changes
// nothing.
class FgFaceCoordC {
 public:
  enum : int { kSymShape = 0, kAsymShape = 1, kSymTexture = 2, kAsymTexture = 3 };
  static constexpr const char* kNotLoaded = "CTL file haven't been loaded yet.";

  FgFaceCoordC(const FgControlSet* ctl, std::int32_t header, std::int32_t symShape, std::int32_t asymShape,
               std::int32_t symTexture, std::int32_t asymTexture);

  bool IsValid() const;
  const char* GetError() const { return error_; }
  const FgControlSet* GetControlSet() const { return ctl_; }
  std::int32_t GetHeader() const { return header_; }

  // Linear controls (0 age, 1 gender): read from the shape side; set on either side.
  float GetLinear(int control) const;
  float GetLinearTexture(int control) const;
  bool SetLinearShape(int control, float value);
  bool SetLinearTexture(int control, float value);

  // Shape controls of list 0 (over array 0) or 1 (over array 1); texture controls of
  // list 0 (array 2) or 1 (array 3).
  float GetShapeControl(int list, int control) const;
  bool SetShapeControl(int list, int control, float value);
  float GetTextureControl(int list, int control) const;
  bool SetTextureControl(int list, int control, float value);

  // Variants. Weights: mode 0 makes the list's arrays the weighted sum of the first
  // `count` variants (the others weigh 0); mode 1 sets the weight of variant weights[0]
  // (an index) to weights[1]; mode 2 takes the listed variants (indices) out of the face
  // (their weights become 0); with no variants listed it changes nothing.
  float GetVariantWeight(int list, int variant) const;
  bool SetVariantWeights(int list, int mode, const float* weights, int count);

  FgCoordSet Copy() const;

  FgColumn arrays[4];

 private:
  const std::vector<float>* ControlDirection(int kind, int list, int control, int* array) const;
  bool Check() const;

  const FgControlSet* ctl_;
  std::int32_t header_;
  mutable const char* error_ = "";
};

// Genetic randomisation: each coordinate of `out` becomes the parent's plus a normal
// deviate times the spread (Box-Muller over the source's words). Refused without a
// loaded control set.
bool FgGeneticRandom(FgFaceCoordC& out, const FgCoordSet& parent, float spread, FgRandomSource& random);

}  // namespace FG
