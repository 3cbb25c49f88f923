/*
 * Parses four binary model formats into memory and lets a face, held as four coordinate vectors,
 * be read and moved through the directions in a control set. Each reader resets its object, walks
 * the bytes with a bounded cursor and sets the loaded flag last, so a refused input leaves an
 * empty model with a reason. The face keeps a pointer to a control set and checks that it is
 * loaded before using it. Getters project the coordinates on a direction, and setters add a
 * multiple of that direction to them. The randomiser writes new coordinates into such a face from
 * a copied parent.
 */
#include "Platform/FaceKit/FaceKit.h"

#include <cmath>
#include <cstring>

namespace FG {

namespace {

// A bounded little-endian cursor: every read fails once past the end, and stays failed.
class Cursor {
 public:
  // A null pointer gets size 0, so the first read fails before the pointer is touched.
  Cursor(const void* data, std::size_t size) : p_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}

  // Compares at the start of the buffer whatever the position, so it has to be the first read. A
  // mismatch does not put the cursor in its failed state.
  bool Magic(const char* magic) {
    if (!Has(8) || std::memcmp(p_, magic, 8) != 0) return false;
    at_ = 8;
    return true;
  }
  bool U32(std::uint32_t* out) {
    if (!Has(4)) return Fail();
    // Bytes are combined by hand, so the result is the same on any host byte order: 2C 01 00 00
    // gives 300. The top byte is widened to unsigned first, because shifting an int of 128 or more
    // by 24 would reach the sign bit.
    const std::uint8_t* b = p_ + at_;
    *out = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    at_ += 4;
    return true;
  }
  bool I32(std::int32_t* out) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    *out = static_cast<std::int32_t>(u);
    return true;
  }
  bool F32(float* out) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(out, &u, 4);
    return true;
  }
  // n floats; refused before allocating when the bytes are not there.
  bool Floats(std::vector<float>* out, std::uint64_t n) {
    // The size is computed in 64 bits, and one check covers the whole block, which is why the
    // results of the single reads below can be ignored.
    if (!Has(n * 4)) return Fail();
    out->resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < n; ++i) F32(&(*out)[i]);
    return true;
  }
  bool Vec3s(std::vector<FgVec3>* out, std::uint64_t n) {
    if (!Has(n * 12)) return Fail();
    out->resize(static_cast<std::size_t>(n));
    for (FgVec3& v : *out) {
      F32(&v.x);
      F32(&v.y);
      F32(&v.z);
    }
    return true;
  }
  bool Int32s(std::vector<std::int32_t>* out, std::uint64_t n) {
    if (!Has(n * 4)) return Fail();
    out->resize(static_cast<std::size_t>(n));
    for (std::int32_t& v : *out) I32(&v);
    return true;
  }
  bool Bytes(std::vector<std::int8_t>* out, std::uint64_t n) {
    if (!Has(n)) return Fail();
    out->resize(static_cast<std::size_t>(n));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(out->data(), p_ + at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  // A count of records of at least `minimum` bytes each must fit in what is left; a
  // record that holds no bytes still counts as one, so no count exceeds the bytes left.
  bool Count(std::uint32_t* out, std::uint64_t minimum) {
    if (!U32(out)) return false;
    if (minimum == 0) minimum = 1;
    // Dividing what is left avoids a product that could overflow. With 100 bytes left and records
    // of at least 12, a count of 8 passes and 9 is refused. The count word itself has already been
    // consumed here.
    if (*out > (size_ - at_) / minimum) {
      countTooLarge_ = true;
      return Fail();
    }
    return true;
  }
  // Whether the read failed on a count larger than the rest of the file can hold.
  bool CountTooLarge() const { return countTooLarge_; }

 private:
  // The position never passes the size, so the subtraction cannot wrap; adding n to the position
  // could.
  bool Has(std::uint64_t n) const { return !failed_ && n <= size_ - at_; }
  bool Fail() {
    failed_ = true;
    return false;
  }

  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool failed_ = false;
  bool countTooLarge_ = false;
};

// Models keep only a pointer to their error text, so each message must have static storage like
// this one.
const char kCountTooLarge[] = "a count is larger than the rest of the file can hold";

// The length comes from the first vector, so the second must be at least as long. Callers compare
// sizes before they get here.
float Dot(const std::vector<float>& a, const std::vector<float>& b) {
  float s = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// Moves v along d until d · v + offset reads the value.
bool MoveAlong(std::vector<float>& v, const std::vector<float>& d, float offset, float value) {
  const float dd = Dot(d, d);
  // A zero direction cannot change the reading, and dividing by its square would fail. The negated
  // test also catches NaN.
  if (!(dd > 0.0f)) return false;
  // With d = (1, 2), v = (0, 0), offset 1 and value 11, the step is (11 - 1) / 5 = 2, so v becomes
  // (2, 4) and reads 1 + 2 + 8 = 11.
  const float step = (value - (Dot(d, v) + offset)) / dd;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] += d[i] * step;
  return true;
}

}  // namespace

// ---- control set

bool FgControlSet::Read(const void* data, std::size_t size) {
  *this = FgControlSet();
  Cursor c(data, size);
  // A throwaway cursor tests for the second format, leaving the real one at the start for the
  // check that follows.
  const bool withVariants = Cursor(data, size).Magic("FRCTL002");
  if (!(withVariants ? c.Magic("FRCTL002") : c.Magic("FRCTL001"))) {
    error_ = "not a control set";
    return false;
  }
  std::uint32_t linearCount = 0;
  // The four sizes are plain words, as no records follow them directly, while the linear count is
  // checked against the smallest record. With 50 symmetric shape and 50 texture coordinates, that
  // is 4 + 4 × 100 = 404 bytes.
  if (!c.U32(&geoSym) || !c.U32(&geoAsym) || !c.U32(&texSym) || !c.U32(&texAsym) ||
      !c.Count(&linearCount, 4 + 4ull * (geoSym + static_cast<std::uint64_t>(texSym)))) {
    *this = FgControlSet();
    // The message is set after the reset, which would otherwise clear it.
    error_ = c.CountTooLarge() ? kCountTooLarge : "the control set is truncated";
    return false;
  }
  bool ok = true;
  linear.resize(linearCount);
  for (LinearControl& l : linear) {
    ok = ok && c.F32(&l.offset) && c.Floats(&l.shape, geoSym) && c.Floats(&l.texture, texSym);
  }
  // List 0 pairs with the symmetric size and list 1 with the asymmetric one, matching the order of
  // the coordinate arrays.
  const std::uint32_t shapeRows[2] = {geoSym, geoAsym};
  const std::uint32_t textureRows[2] = {texSym, texAsym};
  for (int list = 0; list < 2 && ok; ++list) {
    std::uint32_t n = 0;
    ok = c.Count(&n, 4ull * shapeRows[list]);
    if (ok) shapeControls[list].resize(n);
    for (std::vector<float>& d : shapeControls[list]) ok = ok && c.Floats(&d, shapeRows[list]);
  }
  for (int list = 0; list < 2 && ok; ++list) {
    std::uint32_t n = 0;
    ok = c.Count(&n, 4ull * textureRows[list]);
    if (ok) textureControls[list].resize(n);
    for (std::vector<float>& d : textureControls[list]) ok = ok && c.Floats(&d, textureRows[list]);
  }
  if (ok && withVariants) {
    std::uint32_t n = 0;
    const std::uint32_t rows[4] = {geoSym, geoAsym, texSym, texAsym};
    // Widening the first term makes the whole sum 64-bit, so four large sizes cannot wrap to a
    // small minimum.
    ok = c.Count(&n, 4ull * (static_cast<std::uint64_t>(geoSym) + geoAsym + texSym + texAsym));
    if (ok) variants.resize(n);
    for (Variant& v : variants) {
      for (int a = 0; a < 4; ++a) ok = ok && c.Floats(&v.arrays[a], rows[a]);
    }
  }
  if (!ok) {
    *this = FgControlSet();
    error_ = c.CountTooLarge() ? kCountTooLarge : "the control set is truncated";
    return false;
  }
  loaded_ = true;
  return true;
}

// ---- triangle model

bool FgTriangleModel::Read(const void* data, std::size_t size) {
  *this = FgTriangleModel();
  Cursor c(data, size);
  if (!c.Magic("FRTRI003")) {
    error_ = "not a triangle model";
    return false;
  }
  std::uint32_t nv = 0, nt = 0, nd = 0, ng = 0;
  // The four counts stand together ahead of the data, so each is checked on its own against the
  // bytes left, and the block reads check again. The minimum for a difference morph is its count
  // word; for a target morph it is two words.
  bool ok = c.Count(&nv, 12) && c.Count(&nt, 12) && c.Count(&nd, 4) && c.Count(&ng, 8) && c.Vec3s(&vertices, nv) &&
            c.Int32s(&triangles, 3ull * nt);
  for (std::size_t i = 0; ok && i < triangles.size(); ++i) {
    // The sign is tested before the unsigned comparison. With 3 vertices, indices 0 to 2 pass.
    if (triangles[i] < 0 || static_cast<std::uint32_t>(triangles[i]) >= nv) {
      *this = FgTriangleModel();
      error_ = "a triangle names a vertex past the vertex list";
      return false;
    }
  }
  if (ok) diffMorphs.resize(nd);
  for (DiffMorph& m : diffMorphs) {
    std::uint32_t n = 0;
    ok = ok && c.Count(&n, 12) && c.Vec3s(&m.offsets, n);
  }
  if (ok) targetMorphs.resize(ng);
  for (TargetMorph& m : targetMorphs) {
    std::uint32_t n = 0;
    ok = ok && c.U32(&m.firstTarget) && c.Count(&n, 4) && c.Int32s(&m.indices, n);
  }
  if (!ok) {
    *this = FgTriangleModel();
    error_ = c.CountTooLarge() ? kCountTooLarge : "the triangle model is truncated";
    return false;
  }
  loaded_ = true;
  return true;
}

// ---- shape model

bool FgShapeModel::Read(const void* data, std::size_t size) {
  *this = FgShapeModel();
  Cursor c(data, size);
  if (!c.Magic("FREGM002")) {
    error_ = "not a statistical shape model";
    return false;
  }
  std::uint32_t ns = 0, na = 0;
  bool ok = c.Count(&ns, 4) && c.Count(&na, 4);
  // Caps both lists together at 1073741823 modes; the sum is taken in 64 bits so that it cannot
  // wrap.
  if (ok && static_cast<std::uint64_t>(ns) + na > 0xFFFFFFFFull / 4) ok = false;
  if (ok) {
    symmetric.resize(ns);
    asymmetric.resize(na);
  }
  for (std::vector<Mode>* list : {&symmetric, &asymmetric}) {
    for (Mode& m : *list) {
      std::uint32_t n = 0;
      ok = ok && c.Count(&n, 12) && c.Vec3s(&m.offsets, n);
    }
  }
  if (!ok) {
    *this = FgShapeModel();
    error_ = c.CountTooLarge() ? kCountTooLarge : "the statistical shape model is truncated";
    return false;
  }
  loaded_ = true;
  return true;
}

// ---- texture model

bool FgTextureModel::Read(const void* data, std::size_t size) {
  *this = FgTextureModel();
  Cursor c(data, size);
  if (!c.Magic("FREGT003")) {
    error_ = "not a statistical texture model";
    return false;
  }
  std::uint32_t ns = 0, na = 0;
  // The 16 bytes are the scale, width, height and padding words that open every mode.
  bool ok = c.Count(&ns, 16) && c.Count(&na, 16);
  if (ok) {
    symmetric.resize(ns);
    asymmetric.resize(na);
  }
  const char* why = "the statistical texture model is truncated";
  // Points into one of the two lists, which stay valid because both were resized beforehand. If
  // there are no symmetric modes, the first asymmetric one sets the size.
  const Mode* first = nullptr;
  for (std::vector<Mode>* list : {&symmetric, &asymmetric}) {
    for (Mode& m : *list) {
      // This leaves only the inner loop; the second list then stops at its first mode in the same
      // way.
      if (!ok) break;
      ok = c.F32(&m.scale) && c.U32(&m.width) && c.U32(&m.height) && c.U32(&m.padding);
      if (!ok) break;
      if (!m.width || !m.height || m.width > kMaxSide || m.height > kMaxSide || m.padding > kMaxSide) {
        why = "a texture mode has a size outside 1 to 4096";
        ok = false;
        break;
      }
      // Padding is not compared, so row length must be taken from each mode and not from the
      // first.
      if (first && (m.width != first->width || m.height != first->height)) {
        why = "a texture mode's size differs from the first mode's";
        ok = false;
        break;
      }
      if (!first) first = &m;
      // The limits above keep this small: at most 4096 × 8192 = 33554432 bytes a channel. A mode
      // 254 wide with padding 2 and height 256 takes 65536.
      const std::uint64_t bytes = static_cast<std::uint64_t>(m.height) * (m.width + m.padding);
      for (int ch = 0; ch < 3 && ok; ++ch) ok = c.Bytes(&m.deltas[ch], bytes);
    }
  }
  if (!ok) {
    *this = FgTextureModel();
    error_ = c.CountTooLarge() ? kCountTooLarge : why;
    return false;
  }
  loaded_ = true;
  return true;
}

// ---- coordinates

FgFaceCoordC::FgFaceCoordC(const FgControlSet* ctl, std::int32_t header, std::int32_t symShape,
                           std::int32_t asymShape, std::int32_t symTexture, std::int32_t asymTexture)
    : ctl_(ctl), header_(header) {
  // Sizes come from the caller and not from the control set, so later calls compare lengths before
  // using a direction. Negative sizes become 0.
  const std::int32_t rows[4] = {symShape, asymShape, symTexture, asymTexture};
  for (int a = 0; a < 4; ++a) {
    arrays[a].rows = rows[a] > 0 ? rows[a] : 0;
    arrays[a].columns = 1;
    arrays[a].data.assign(static_cast<std::size_t>(arrays[a].rows), 0.0f);
  }
}

// A null control set counts as not loaded. The check runs on each call, so a set loaded after
// construction is accepted. A later success does not clear the recorded message.
bool FgFaceCoordC::Check() const {
  if (ctl_ && ctl_->IsLoaded()) return true;
  error_ = kNotLoaded;
  return false;
}

bool FgFaceCoordC::IsValid() const { return Check(); }

// Kind 0 selects shape and any other kind texture; texture list 1 gives array 2 + 1 = 3. The
// returned pointer refers into the control set, and the array index is meaningful only when that
// pointer is not null.
const std::vector<float>* FgFaceCoordC::ControlDirection(int kind, int list, int control, int* array) const {
  if (!Check() || list < 0 || list > 1 || control < 0) return nullptr;
  const std::vector<std::vector<float>>& controls = kind == 0 ? ctl_->shapeControls[list] : ctl_->textureControls[list];
  if (static_cast<std::size_t>(control) >= controls.size()) return nullptr;
  *array = (kind == 0 ? kSymShape : kSymTexture) + list;
  const std::vector<float>& d = controls[control];
  return d.size() == arrays[*array].data.size() ? &d : nullptr;
}

float FgFaceCoordC::GetLinear(int control) const {
  if (!Check() || control < 0 || static_cast<std::size_t>(control) >= ctl_->linear.size()) return 0.0f;
  const FgControlSet::LinearControl& l = ctl_->linear[control];
  // On a length mismatch the offset alone is returned, whereas an unknown control gives 0.0.
  if (l.shape.size() != arrays[kSymShape].data.size()) return l.offset;
  return l.offset + Dot(l.shape, arrays[kSymShape].data);
}

float FgFaceCoordC::GetLinearTexture(int control) const {
  if (!Check() || control < 0 || static_cast<std::size_t>(control) >= ctl_->linear.size()) return 0.0f;
  const FgControlSet::LinearControl& l = ctl_->linear[control];
  if (l.texture.size() != arrays[kSymTexture].data.size()) return l.offset;
  return l.offset + Dot(l.texture, arrays[kSymTexture].data);
}

// Moving along one direction also shifts the reading of every control whose direction is not
// perpendicular to it, so the order of several sets matters.
bool FgFaceCoordC::SetLinearShape(int control, float value) {
  if (!Check() || control < 0 || static_cast<std::size_t>(control) >= ctl_->linear.size()) return false;
  const FgControlSet::LinearControl& l = ctl_->linear[control];
  if (l.shape.size() != arrays[kSymShape].data.size()) return false;
  return MoveAlong(arrays[kSymShape].data, l.shape, l.offset, value);
}

bool FgFaceCoordC::SetLinearTexture(int control, float value) {
  if (!Check() || control < 0 || static_cast<std::size_t>(control) >= ctl_->linear.size()) return false;
  const FgControlSet::LinearControl& l = ctl_->linear[control];
  if (l.texture.size() != arrays[kSymTexture].data.size()) return false;
  return MoveAlong(arrays[kSymTexture].data, l.texture, l.offset, value);
}

float FgFaceCoordC::GetShapeControl(int list, int control) const {
  int a = 0;
  const std::vector<float>* d = ControlDirection(0, list, control, &a);
  return d ? Dot(*d, arrays[a].data) : 0.0f;
}

bool FgFaceCoordC::SetShapeControl(int list, int control, float value) {
  int a = 0;
  const std::vector<float>* d = ControlDirection(0, list, control, &a);
  return d && MoveAlong(arrays[a].data, *d, 0.0f, value);
}

float FgFaceCoordC::GetTextureControl(int list, int control) const {
  int a = 0;
  const std::vector<float>* d = ControlDirection(1, list, control, &a);
  return d ? Dot(*d, arrays[a].data) : 0.0f;
}

bool FgFaceCoordC::SetTextureControl(int list, int control, float value) {
  int a = 0;
  const std::vector<float>* d = ControlDirection(1, list, control, &a);
  return d && MoveAlong(arrays[a].data, *d, 0.0f, value);
}

namespace {

// The variant's part of a list, fitting the coordinates; false when it does not fit.
bool VariantFits(const FgControlSet::Variant& v, const FgColumn* arrays, int first) {
  // `first` is 0 for shape or 2 for texture; the symmetric array and the asymmetric one after it
  // must both match.
  return v.arrays[first].size() == arrays[first].data.size() &&
         v.arrays[first + 1].size() == arrays[first + 1].data.size();
}

}  // namespace

float FgFaceCoordC::GetVariantWeight(int list, int variant) const {
  if (!Check() || list < 0 || list > 1 || variant < 0 || static_cast<std::size_t>(variant) >= ctl_->variants.size())
    return 0.0f;
  const FgControlSet::Variant& v = ctl_->variants[variant];
  const int first = list * 2;
  if (!VariantFits(v, arrays, first)) return 0.0f;
  // The two arrays are treated as one long vector. For variant parts (1, 0) and (2) and face parts
  // (3, 4) and (1), the weight is (3 + 2) / (1 + 4) = 1.
  const float vv = Dot(v.arrays[first], v.arrays[first]) + Dot(v.arrays[first + 1], v.arrays[first + 1]);
  if (!(vv > 0.0f)) return 0.0f;
  return (Dot(v.arrays[first], arrays[first].data) + Dot(v.arrays[first + 1], arrays[first + 1].data)) / vv;
}

bool FgFaceCoordC::SetVariantWeights(int list, int mode, const float* weights, int count) {
  if (!Check() || list < 0 || list > 1 || count < 0 || (count && !weights)) return false;
  const std::vector<FgControlSet::Variant>& variants = ctl_->variants;
  const int first = list * 2;
  // Every variant is checked before any change, even those not named, because adding one indexes
  // it by the face's lengths.
  for (const FgControlSet::Variant& v : variants) {
    if (!VariantFits(v, arrays, first)) return false;
  }
  auto add = [&](const FgControlSet::Variant& v, float w) {
    for (int a = first; a < first + 2; ++a) {
      for (std::size_t i = 0; i < arrays[a].data.size(); ++i) arrays[a].data[i] += v.arrays[a][i] * w;
    }
  };
  switch (mode) {
    case 0: {
      if (static_cast<std::size_t>(count) > variants.size()) return false;
      // The old coordinates are discarded, so a count of 0 leaves the two arrays all zero.
      for (int a = first; a < first + 2; ++a) arrays[a].data.assign(arrays[a].data.size(), 0.0f);
      for (int j = 0; j < count; ++j) add(variants[j], weights[j]);
      return true;
    }
    case 1: {
      if (count < 2) return false;
      // The index arrives as a float and is cut toward zero, so 1.9 means variant 1.
      const int j = static_cast<int>(weights[0]);
      if (j < 0 || static_cast<std::size_t>(j) >= variants.size()) return false;
      // Only the difference is added: a weight of 0.25 set to 0.75 adds half the variant.
      add(variants[j], weights[1] - GetVariantWeight(list, j));
      return true;
    }
    case 2: {
      // The whole list is validated first, so a bad index late in it cannot leave the face half
      // changed.
      for (int k = 0; k < count; ++k) {
        const int j = static_cast<int>(weights[k]);
        if (j < 0 || static_cast<std::size_t>(j) >= variants.size()) return false;
      }
      for (int k = 0; k < count; ++k) {
        const int j = static_cast<int>(weights[k]);
        // The weight is read from the face as it stands after the earlier removals, not from the
        // starting face.
        add(variants[j], -GetVariantWeight(list, j));
      }
      return true;
    }
    default:
      return false;
  }
}

// The copy has its own storage, so it can serve as a parent while this face is being overwritten.
FgCoordSet FgFaceCoordC::Copy() const {
  FgCoordSet set;
  for (int a = 0; a < 4; ++a) set.arrays[a] = arrays[a];
  return set;
}

bool FgGeneticRandom(FgFaceCoordC& out, const FgCoordSet& parent, float spread, FgRandomSource& random) {
  if (!out.IsValid()) return false;
  // Uses the top 24 bits of a word: word 0 gives 1 / 16777216 and 0xFFFFFFFF gives exactly 1.
  auto uniform = [&random]() {
    // (0, 1]: never 0, so the logarithm stays finite.
    return (static_cast<double>(random.NextWord() >> 8) + 1.0) / 16777216.0;
  };
  for (int a = 0; a < 4; ++a) {
    std::vector<float>& dst = out.arrays[a].data;
    const std::vector<float>& src = parent.arrays[a].data;
    for (std::size_t i = 0; i < dst.size(); ++i) {
      // Two words are drawn per coordinate, in this order; changing that would change the faces a
      // given word sequence produces.
      const double u1 = uniform(), u2 = uniform();
      // The smallest u1 limits the deviate to about 5.77 either way.
      const double n = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
      // Where the parent is shorter, the face's own value is the base; extra parent values are
      // ignored.
      const float base = i < src.size() ? src[i] : dst[i];
      dst[i] = static_cast<float>(base + n * spread);
    }
  }
  return true;
}

}  // namespace FG
