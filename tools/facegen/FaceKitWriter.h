// Writers of the face data files for tests, fuzz seeds, benchmarks and the sample data:
// the face kit's four formats (control set, triangle model, statistical shape and texture
// models; their layouts are described in Platform/FaceKit/FaceKit.h), the "F2TR" mesh
// mapping and the 24-bit mean face images. Descriptions in memory become the files'
// bytes, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GWTools {

struct FgLinearControlDesc {
  float offset = 0.0f;
  std::vector<float> shape;    // geoSym values
  std::vector<float> texture;  // texSym values
};

struct FgControlSetDesc {
  bool withVariants = true;  // "FRCTL002"; else "FRCTL001"
  std::uint32_t geoSym = 50, geoAsym = 30, texSym = 50, texAsym = 0;
  std::vector<FgLinearControlDesc> linear;
  std::vector<std::vector<float>> shapeControls[2];
  std::vector<std::vector<float>> textureControls[2];
  // Each variant: the four arrays back to back (geoSym + geoAsym + texSym + texAsym).
  std::vector<std::vector<float>> variants;
};

struct FgTargetMorphDesc {
  std::uint32_t firstTarget = 0;
  std::vector<std::int32_t> indices;
};

struct FgTriangleModelDesc {
  std::vector<float> vertices;           // three per vertex
  std::vector<std::int32_t> triangles;   // three per triangle
  std::vector<std::vector<float>> diffMorphs;  // three per offset
  std::vector<FgTargetMorphDesc> targetMorphs;
};

struct FgShapeModelDesc {
  std::vector<std::vector<float>> symmetric;  // three per offset
  std::vector<std::vector<float>> asymmetric;
};

struct FgTextureModeDesc {
  float scale = 1.0f;
  std::uint32_t width = 0, height = 0, padding = 0;
  std::vector<std::int8_t> deltas[3];  // height × (width + padding) each
};

struct FgTextureModelDesc {
  std::vector<FgTextureModeDesc> symmetric;
  std::vector<FgTextureModeDesc> asymmetric;
};

struct F2trEntryDesc {
  std::u16string name;
  std::vector<std::uint16_t> indices;
};

struct F2trDesc {
  std::uint8_t format = 0;
  std::uint8_t resolved = 0;
  std::uint16_t major = 1, minor = 0;
  std::vector<F2trEntryDesc> entries;
};

std::string WriteFgControlSet(const FgControlSetDesc& desc);
std::string WriteFgTriangleModel(const FgTriangleModelDesc& desc);
std::string WriteFgShapeModel(const FgShapeModelDesc& desc);
std::string WriteFgTextureModel(const FgTextureModelDesc& desc);
// The header, the entry table at offset 16, then each entry's name (UTF-16, terminated)
// and its index list.
std::string WriteF2tr(const F2trDesc& desc);
// A bottom-up 24-bit bitmap of the pixels (red, green, blue per pixel, rows top first),
// rows padded to four bytes.
std::string WriteBmp24(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb);

// A control set of the game's sizes (50, 30, 50, 0): age along symmetric shape and texture
// coordinate 0 (offset 30), gender along coordinate 1 (offset 0), 60 shape controls of list
// 0 and 36 texture controls of list 0 along unit axes (wrapping), and five orthogonal
// variants (variant j along symmetric shape and texture coordinate 10 + j).
FgControlSetDesc SampleControlSet();

}  // namespace GWTools
