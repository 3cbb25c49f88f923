/*
 * Turns face data descriptions into file bytes held in a std::string. Each writer starts with its
 * format's tag and appends front to back through the little-endian helpers, with counts ahead of
 * the lists they measure. Only the mapping writer goes back, to fill in offsets it learns while
 * appending. No writer reports failure: where a length is declared apart from the data, short data
 * is filled with zeros and excess is dropped.
 */
#include "tools/facegen/FaceKitWriter.h"

#include <cstring>

namespace GWTools {

namespace {

void U8(std::string& s, std::uint8_t v) { s.push_back(static_cast<char>(v)); }
void U16(std::string& s, std::uint16_t v) {
  U8(s, v & 0xFF);
  U8(s, v >> 8);
}
void U32(std::string& s, std::uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}
// Copies the bit pattern through memcpy, since converting the value would round it to an integer.
void F32(std::string& s, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  U32(s, u);
}
// Writes exactly n values whatever the vector holds, so a row keeps the length its header
// declares: 3 values for n = 50 are followed by 47 zeros.
void Floats(std::string& s, const std::vector<float>& v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) F32(s, i < v.size() ? v[i] : 0.0f);
}
// Overwrites four bytes already in the string and does not grow it, so the space must have been
// appended before.
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

}  // namespace

std::string WriteFgControlSet(const FgControlSetDesc& d) {
  // The tag and the variants block at the end go together: both depend on withVariants.
  std::string s(d.withVariants ? "FRCTL002" : "FRCTL001");
  U32(s, d.geoSym);
  U32(s, d.geoAsym);
  U32(s, d.texSym);
  U32(s, d.texAsym);
  U32(s, static_cast<std::uint32_t>(d.linear.size()));
  for (const FgLinearControlDesc& l : d.linear) {
    F32(s, l.offset);
    Floats(s, l.shape, d.geoSym);
    Floats(s, l.texture, d.texSym);
  }
  // List 0 holds rows of the symmetric length and list 1 of the asymmetric one. With texAsym at
  // its default of 0, a row in texture list 1 is counted but adds no bytes.
  const std::uint32_t shapeRows[2] = {d.geoSym, d.geoAsym};
  const std::uint32_t textureRows[2] = {d.texSym, d.texAsym};
  for (int list = 0; list < 2; ++list) {
    U32(s, static_cast<std::uint32_t>(d.shapeControls[list].size()));
    for (const std::vector<float>& c : d.shapeControls[list]) Floats(s, c, shapeRows[list]);
  }
  for (int list = 0; list < 2; ++list) {
    U32(s, static_cast<std::uint32_t>(d.textureControls[list].size()));
    for (const std::vector<float>& c : d.textureControls[list]) Floats(s, c, textureRows[list]);
  }
  if (d.withVariants) {
    U32(s, static_cast<std::uint32_t>(d.variants.size()));
    for (const std::vector<float>& v : d.variants) Floats(s, v, d.geoSym + d.geoAsym + d.texSym + d.texAsym);
  }
  return s;
}

std::string WriteFgTriangleModel(const FgTriangleModelDesc& d) {
  std::string s("FRTRI003");
  U32(s, static_cast<std::uint32_t>(d.vertices.size() / 3));
  U32(s, static_cast<std::uint32_t>(d.triangles.size() / 3));
  U32(s, static_cast<std::uint32_t>(d.diffMorphs.size()));
  U32(s, static_cast<std::uint32_t>(d.targetMorphs.size()));
  // Rounds down to whole vertices to agree with the count in the header: 10 floats give a count of
  // 3 and 9 floats written.
  Floats(s, d.vertices, d.vertices.size() / 3 * 3);
  for (std::size_t i = 0; i < d.triangles.size() / 3 * 3; ++i) U32(s, static_cast<std::uint32_t>(d.triangles[i]));
  for (const std::vector<float>& m : d.diffMorphs) {
    // Each morph carries its own offset count, which is not checked against the number of
    // vertices.
    U32(s, static_cast<std::uint32_t>(m.size() / 3));
    Floats(s, m, m.size() / 3 * 3);
  }
  for (const FgTargetMorphDesc& m : d.targetMorphs) {
    U32(s, m.firstTarget);
    U32(s, static_cast<std::uint32_t>(m.indices.size()));
    for (std::int32_t i : m.indices) U32(s, static_cast<std::uint32_t>(i));
  }
  return s;
}

std::string WriteFgShapeModel(const FgShapeModelDesc& d) {
  std::string s("FREGM002");
  U32(s, static_cast<std::uint32_t>(d.symmetric.size()));
  U32(s, static_cast<std::uint32_t>(d.asymmetric.size()));
  // One loop serves both lists, in the order of the two counts above. Going through pointers
  // avoids copying the lists into the braces.
  for (const auto* list : {&d.symmetric, &d.asymmetric}) {
    for (const std::vector<float>& m : *list) {
      U32(s, static_cast<std::uint32_t>(m.size() / 3));
      Floats(s, m, m.size() / 3 * 3);
    }
  }
  return s;
}

std::string WriteFgTextureModel(const FgTextureModelDesc& d) {
  std::string s("FREGT003");
  U32(s, static_cast<std::uint32_t>(d.symmetric.size()));
  U32(s, static_cast<std::uint32_t>(d.asymmetric.size()));
  for (const auto* list : {&d.symmetric, &d.asymmetric}) {
    for (const FgTextureModeDesc& m : *list) {
      F32(s, m.scale);
      U32(s, m.width);
      U32(s, m.height);
      U32(s, m.padding);
      // Padding belongs to each row, so it is multiplied by the height too. An 8 x 8 mode without
      // padding takes 64 bytes a channel, 192 in all.
      const std::size_t bytes = static_cast<std::size_t>(m.height) * (m.width + m.padding);
      for (int ch = 0; ch < 3; ++ch) {
        for (std::size_t i = 0; i < bytes; ++i) U8(s, static_cast<std::uint8_t>(i < m.deltas[ch].size() ? m.deltas[ch][i] : 0));
      }
    }
  }
  return s;
}

std::string WriteF2tr(const F2trDesc& d) {
  std::string s("F2TR");
  U8(s, d.format);
  U8(s, d.resolved);
  U16(s, d.major);
  U16(s, d.minor);
  // The header's own length, which is also where the table starts; a field added to the header
  // would have to change it.
  U16(s, 16);
  U16(s, static_cast<std::uint16_t>(d.entries.size()));
  U16(s, 0);
  const std::size_t table = s.size();
  // The table is reserved as zeros because the offsets are known only once the names and lists
  // before them are written. An entry has its name offset at 0, index offset at 4 and 16-bit index
  // count at 8; its last two bytes stay zero.
  s.append(12 * d.entries.size(), '\0');
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const F2trEntryDesc& e = d.entries[i];
    // Offsets count from the start of the file and are taken just before the data is appended.
    // With two entries the table ends at 40; a first name of 9 units and its terminator takes 20
    // bytes, so its indices start at 60.
    Put32(s, table + 12 * i, static_cast<std::uint32_t>(s.size()));
    for (char16_t c : e.name) U16(s, c);
    U16(s, 0);
    while (s.size() % 4) U8(s, 0);
    Put32(s, table + 12 * i + 4, static_cast<std::uint32_t>(s.size()));
    for (std::uint16_t v : e.indices) U16(s, v);
    while (s.size() % 4) U8(s, 0);
    s[table + 12 * i + 8] = static_cast<char>(e.indices.size() & 0xFF);
    s[table + 12 * i + 9] = static_cast<char>((e.indices.size() >> 8) & 0xFF);
  }
  return s;
}

std::string WriteBmp24(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
  // Rounds the row up to a multiple of four: 5 pixels are 15 bytes and become 16, while 8 pixels
  // are 24 and stay so.
  const std::uint32_t stride = (width * 3 + 3) & ~3u;
  std::string s;
  U8(s, 'B');
  U8(s, 'M');
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header, so an 8 x 8
  // image makes 246 bytes.
  U32(s, 54 + stride * height);
  U32(s, 0);
  U32(s, 54);
  U32(s, 40);
  U32(s, width);
  U32(s, height);
  U16(s, 1);
  U16(s, 24);
  U32(s, 0);
  U32(s, stride * height);
  U32(s, 2835);
  U32(s, 2835);
  U32(s, 0);
  U32(s, 0);
  for (std::uint32_t k = 0; k < height; ++k) {
    // A positive height in the header means the bottom row is stored first, so the source rows are
    // taken from the last to the first.
    const std::uint32_t y = height - 1 - k;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t p = (static_cast<std::size_t>(y) * width + x) * 3;
      // Bitmaps store blue, green, red, hence the downward count. Pixels beyond the end of the
      // input come out black.
      for (int c = 2; c >= 0; --c) U8(s, p + c < rgb.size() ? rgb[p + c] : 0);
    }
    for (std::uint32_t pad = width * 3; pad < stride; ++pad) U8(s, 0);
  }
  return s;
}

FgControlSetDesc SampleControlSet() {
  FgControlSetDesc d;
  auto axis = [](std::uint32_t n, std::uint32_t k) {
    std::vector<float> v(n, 0.0f);
    // The check avoids a modulo by zero when the axis has no values. Otherwise k wraps: for n =
    // 50, control 50 uses axis 0 again.
    if (n) v[k % n] = 1.0f;
    return v;
  };
  d.linear.push_back({30.0f, axis(d.geoSym, 0), axis(d.texSym, 0)});
  d.linear.push_back({0.0f, axis(d.geoSym, 1), axis(d.texSym, 1)});
  for (std::uint32_t k = 0; k < 60; ++k) d.shapeControls[0].push_back(axis(d.geoSym, k));
  for (std::uint32_t k = 0; k < 36; ++k) d.textureControls[0].push_back(axis(d.texSym, k));
  const std::uint32_t total = d.geoSym + d.geoAsym + d.texSym + d.texAsym;
  for (std::uint32_t j = 0; j < 5; ++j) {
    std::vector<float> v(total, 0.0f);
    // Variant 0 sets values 10, 50 and 90 of 130, and variant 4 sets 14, 54 and 94. No two
    // variants share an index, and the fixed positions fit because the description keeps its
    // default sizes.
    v[10 + j] = 1.0f;                       // symmetric shape
    v[d.geoSym + j] = 0.5f;                 // asymmetric shape
    v[d.geoSym + d.geoAsym + 10 + j] = 1.0f;  // symmetric texture
    d.variants.push_back(v);
  }
  return d;
}

}  // namespace GWTools
