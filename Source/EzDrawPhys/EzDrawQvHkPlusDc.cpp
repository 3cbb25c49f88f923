/*
 * Turns a physics object's draw calls into matrices and vertices for an EzDrawPhysicsTarget. Solid
 * shapes fold scale, turn and placement into one matrix; single triangles are transformed here,
 * while batched ones keep their local points and go out with the matrix. The batch calls share
 * triangles_, count_ and matrix_, so they must run as BeginTriangles, DrawIndexedTriangle with
 * rising indices, EndTriangles. The initializer at the end registers Display, which gives each
 * command its own context.
 */
#include "Source/EzDrawPhys/EzDrawQvHkPlusDc.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Orientation.h"
#include "Source/Havok/ZarnPhysSysIns.h"

namespace NS_ZARN {

namespace {

// out = b applied after a (both column-vector 3x4 with translation in column 3).
Mtx34 Then(const Mtx34& a, const Mtx34& b) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The product b * a with an implied last row 0 0 0 1, hence b's translation in column 3
      // alone. If a scales by 2 and b moves x by 10, x = 1 lands at 12; swapped, it would land at
      // 22.
      out.m[r][c] = b.m[r][0] * a.m[0][c] + b.m[r][1] * a.m[1][c] + b.m[r][2] * a.m[2][c] + (c == 3 ? b.m[r][3] : 0.0f);
    }
  }
  return out;
}

Mtx34 Scale(tl_float32 x, tl_float32 y, tl_float32 z) { return Mtx34{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}}}; }

Vec4 Through(const Mtx34& m, const hkVector4& p) {
  return Vec4{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
              m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
              m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3], 1.0f};
}

}  // namespace

Mtx34 EzDrawQvHkPlusDc::ToMtx34(const hkTransform& t) {
  Mtx34 m;
  for (int r = 0; r < 3; ++r) {
    // The rotation is stored by columns; copying it without swapping the subscripts would give the
    // inverse rotation.
    for (int c = 0; c < 3; ++c) m.m[r][c] = t.m_col[c](r);
    m.m[r][3] = t.m_translation(r);
  }
  return m;
}

EzDrawQvHkPlusDc::~EzDrawQvHkPlusDc() { FreeBatch(); }

void EzDrawQvHkPlusDc::FreeBatch() {
  if (triangles_) TLDeallocate(triangles_);
  triangles_ = nullptr;
}

void EzDrawQvHkPlusDc::DrawTriangle(const hkVector4& a, const hkVector4& b, const hkVector4& c, const hkTransform& t) {
  const Mtx34 m = ToMtx34(t);
  target_->DrawHkTriangle(Through(m, a), Through(m, b), Through(m, c));
}

void EzDrawQvHkPlusDc::BeginTriangles(int count, const hkTransform& t) {
  FreeBatch();
  count_ = count > 0 ? count : 0;
  // Fixed for the whole batch: the transform passed with each indexed triangle is ignored.
  matrix_ = ToMtx34(t);
  if (count_ == 0) return;
  const tl_int32 entries = count_ < kBatch ? count_ : kBatch;
  triangles_ = static_cast<Vertex(*)[3]>(TLAllocate(sizeof(Vertex[3]) * static_cast<tl_size>(entries), 16, TLGetDefaultHeap()));
  // Without memory count_ stays set, but the later calls test triangles_ first and draw nothing.
  if (!triangles_) return;
  static const tl_float32 kUv[3][2] = {{0, 0}, {0, 1}, {1, 1}};
  for (tl_int32 i = 0; i < entries; ++i) {
    for (int k = 0; k < 3; ++k) triangles_[i][k] = Vertex{{0, 0, 0}, {0, 1, 0}, {kUv[k][0], kUv[k][1]}};
  }
}

void EzDrawQvHkPlusDc::DrawIndexedTriangle(int index, const hkVector4& a, const hkVector4& b, const hkVector4& c,
                                           const hkTransform&) {
  if (!triangles_ || index < 0) return;
  const tl_int32 entry = index % kBatch;
  // A short batch has just count_ entries: in a batch of 3, index 5 is dropped instead of written
  // past the end.
  if (entry >= (count_ < kBatch ? count_ : kBatch)) return;
  const hkVector4* p[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    triangles_[entry][k].position[0] = p[k]->x;
    triangles_[entry][k].position[1] = p[k]->y;
    triangles_[entry][k].position[2] = p[k]->z;
  }
  // Writing the last slot sends the run, so a skipped index 1023 would leave it undrawn and let
  // the next run overwrite it.
  if (entry == kBatch - 1) target_->DrawTriangleBatch(triangles_, kBatch, matrix_);
}

int EzDrawQvHkPlusDc::EndTriangles() {
  // 2500 leaves 452; 2048 leaves 0, as index 2047 sent its last run. The rest follows from count_,
  // so the caller must have supplied every index it announced.
  const tl_int32 rest = count_ % kBatch;
  if (triangles_ && rest) target_->DrawTriangleBatch(triangles_, rest, matrix_);
  FreeBatch();
  count_ = 0;
  return 0;
}

void EzDrawQvHkPlusDc::DrawSphere(hkReal radius, const hkTransform& t) {
  target_->DrawShapeAt(kEzDrawSphere, Then(Scale(radius, radius, radius), ToMtx34(t)));
}

void EzDrawQvHkPlusDc::DrawBetween(EzDrawShapeKind kind, const hkVector4& a, const hkVector4& b, hkReal radius,
                                   const hkTransform& t) {
  const Vec4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  const tl_float32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  Mtx34 turn = Scale(1, 1, 1);
  // Coincident points give no direction, so the turn stays the identity and the zero length
  // flattens the shape.
  if (length > 0.0f) {
    const Vec4 up = {0, 1, 0, 0};
    Quat q;
    QuatRotationBetween(&up, &q, &d);
    Mtx34FromQuat(&turn, &q);
  }
  Mtx34 placed = Then(Scale(radius, length, radius), turn);
  // Set after scale and turn, so neither moves it: the shape's y = 0 lands on a and its y = 1 on
  // b.
  placed.m[0][3] = a.x;
  placed.m[1][3] = a.y;
  placed.m[2][3] = a.z;
  target_->DrawShapeAt(kind, Then(placed, ToMtx34(t)));
}

void EzDrawQvHkPlusDc::DrawCapsule(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) {
  DrawBetween(kEzDrawCapsule, a, b, radius, t);
}

void EzDrawQvHkPlusDc::DrawCylinder(const hkVector4& a, const hkVector4& b, hkReal radius, const hkTransform& t) {
  DrawBetween(kEzDrawCylinder, a, b, radius, t);
}

void EzDrawQvHkPlusDc::DrawBox(hkReal hx, hkReal hy, hkReal hz, const hkTransform& t) {
  target_->DrawShapeAt(kEzDrawBox, Then(Scale(2 * hx, 2 * hy, 2 * hz), ToMtx34(t)));
}

namespace {

// The physics commands' walker: a physics instance's bodies (a ragdoll's, a constraint
// system's; an instance without bodies draws nothing) or a constraint system's.
void Display(tl_int32 kind, const void* object, EzDrawPhysicsTarget* target) {
  if (!object || !target) return;
  EzDrawQvHkPlusDc dc(target);
  // The kind is the only record of the object's type, so it must match the class the pointer was
  // made from.
  if (kind == kEzDrawPhysIns) {
    static_cast<const ZarnPhysIns*>(object)->DrawBodies(&dc);
  } else if (kind == kEzDrawPhysSysIns) {
    static_cast<const ZarnPhysSysIns*>(object)->DrawBodies(&dc);
  }
}

[[maybe_unused]] const bool g_installed = (SetEzDrawPhysicsDisplay(&Display), true);

}  // namespace

}  // namespace NS_ZARN
