/*
 * Fills and converts arrays of bone matrices, with mode recording which space the result is in.
 * BuildLocals turns the image's bone transforms into local matrices; the Compose functions chain
 * those down the bone hierarchy into model or world space, while the TransformAll functions apply
 * one matrix to every bone alike. InWorld picks between these by mode. Loops trust matrixCount
 * alone and never test the pointer, so each Resize sets it only once a block is obtained. The
 * composing loops run upwards because a child reads its parent's finished result.
 */
#include "Source/Model/MdlMtx.h"

#include <bit>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixCompose.h"
#include "Source/Model/FlverImage.h"
#include "Source/Model/MdlObj.h"

namespace NS_ZARN {

namespace {

constexpr tl_size kMatrixBytes = sizeof(Mtx34);

// P.m (m acts first).
Mtx34 Apply(const Mtx34& p, const Mtx34& m) {
  Mtx34 out;
  // The receiver acts first and the argument second, so swapping them would reverse the product.
  // Returning a local lets callers store the result over either input.
  m.Mtx34MultiplyTo(&out, &p);
  return out;
}

tl_int32 Min(tl_int32 a, tl_int32 b) { return a < b ? a : b; }

// The parent whose converted matrix composes bone i, or -1 for a root.
tl_int32 ParentOf(const MdlObj& bones, tl_int32 i) {
  if (i >= bones.recordCount || !bones.boneRecords) return -1;
  const tl_int32 parent = bones.boneRecords[i].parentIndex;
  // Composing loops read the parent's result while forming bone i, so only a lower index is
  // usable: bone 3 with parent 5 counts as a root, as does a bone past recordCount.
  return parent >= 0 && parent < i ? parent : -1;
}

}  // namespace

MdlMtx::~MdlMtx() {
  if (matrixCount != 0 || matrices) FreeBlock();
  matrixCount = 0;
  mode = 0;
}

void MdlMtx::FreeBlock() {
  if (matrices) TLDeallocate(matrices);
  matrices = nullptr;
}

void MdlMtx::Resize(tl_int32 n) {
  FreeBlock();
  matrixCount = 0;
  if (n <= 0) return;
  matrices = static_cast<Mtx34*>(TLAllocate(kMatrixBytes * static_cast<tl_size>(n), 16, TLGetDefaultHeap()));
  if (matrices) matrixCount = n;
}

void HgSysHeapMdlMtx::Resize(tl_int32 n) {
  FreeBlock();
  matrixCount = 0;
  if (n <= 0) return;
  // Only the allocator differs from the base form. TLDeallocate is not told the heap, so the
  // inherited FreeBlock and the base destructor serve this block too.
  matrices = static_cast<Mtx34*>(TLAllocate(kMatrixBytes * static_cast<tl_size>(n), 16, TLKR::TLGameHeap2::GetAllocator()));
  if (matrices) matrixCount = n;
}

TempMdlMtx::TempMdlMtx(tl_int32 n) {
  if (n != 0) Resize(n);
  mode = 0;
}

// The base destructor runs next and would hand a non-null block to TLDeallocate, which must not
// happen to temporary-heap memory; clearing both fields makes it skip FreeBlock.
TempMdlMtx::~TempMdlMtx() {
  // The blocks go back with the mark; nothing is freed one by one.
  matrices = nullptr;
  matrixCount = 0;
}

void TempMdlMtx::Resize(tl_int32 n) {
  // The old pointer is dropped, not freed, so repeated resizing within one scope adds up on the
  // temporary heap.
  matrices = nullptr;
  matrixCount = 0;
  if (n <= 0) return;
  matrices = static_cast<Mtx34*>(TLKR::TLTemporaryHeap::AllocateAligned(kMatrixBytes * static_cast<tl_size>(n), 16));
  if (matrices) matrixCount = n;
}

void MdlMtx::Reset(tl_int32 n) {
  // An equal count keeps the block and its old matrices; only the mode changes.
  if (matrixCount != n) Resize(n);
  mode = 0;
}

void MdlMtx::Clear() {
  if (matrixCount != 0) Resize(0);
  mode = 0;
}

void MdlMtx::CopyFrom(const MdlMtx& source) {
  if (matrixCount != source.matrixCount) Resize(source.matrixCount);
  // After a failed Resize the count is 0, and the minimum keeps the loop off the null block.
  const tl_int32 n = Min(matrixCount, source.matrixCount);
  for (tl_int32 i = 0; i < n; ++i) matrices[i] = source.matrices[i];
  mode = source.mode;
}

void MdlMtx::TransformAllToWorld(MdlMtx* dst, const Mtx34& w, const MdlMtx& src) {
  const tl_int32 n = Min(dst->matrixCount, src.matrixCount);
  for (tl_int32 i = 0; i < n; ++i) dst->matrices[i] = Apply(w, src.matrices[i]);
  dst->mode = kModeWorld;
}

void MdlMtx::TransformAllToWorldInPlace(MdlMtx* set, const Mtx34& w) {
  for (tl_int32 i = 0; i < set->matrixCount; ++i) set->matrices[i] = Apply(w, set->matrices[i]);
  set->mode = kModeWorld;
}

void MdlMtx::TransformAllToWorldInto(Mtx34* out, const Mtx34& w, const MdlMtx& src) {
  for (tl_int32 i = 0; i < src.matrixCount; ++i) out[i] = Apply(w, src.matrices[i]);
}

const MdlMtx* MdlMtx::InWorld(const MdlMtx& set, const Mtx34& w, const MdlObj* bones, MdlMtx* temp) {
  switch (set.mode) {
    case kModeWorld:
      return &set;
    case kModeModel:
      // temp must not be the set itself, since Resize drops its matrices before they are read. If
      // no block is obtained, temp is still returned, with count 0.
      temp->Resize(set.matrixCount);
      TransformAllToWorld(temp, w, set);
      return temp;
    case kModeLocal:
      if (!bones) return nullptr;
      temp->Resize(set.matrixCount);
      ComposeToWorld(temp, w, set, *bones);
      return temp;
    default:
      return nullptr;
  }
}

void MdlMtx::ComposeToWorld(MdlMtx* dst, const Mtx34& w, const MdlMtx& src, const MdlObj& bones) {
  const tl_int32 n = Min(dst->matrixCount, src.matrixCount);
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_int32 parent = ParentOf(bones, i);
    dst->matrices[i] = Apply(parent < 0 ? w : dst->matrices[parent], src.matrices[i]);
  }
  dst->mode = kModeWorld;
}

void MdlMtx::ComposeToWorldInPlace(MdlMtx* set, const Mtx34& w, const MdlObj& bones) {
  for (tl_int32 i = 0; i < set->matrixCount; ++i) {
    const tl_int32 parent = ParentOf(bones, i);
    // The parent's slot was overwritten earlier in this loop and is already in world space, while
    // slot i is still local.
    set->matrices[i] = Apply(parent < 0 ? w : set->matrices[parent], set->matrices[i]);
  }
  set->mode = kModeWorld;
}

void MdlMtx::ComposeToWorldInto(Mtx34* out, const Mtx34& w, const MdlMtx& src, const MdlObj& bones) {
  for (tl_int32 i = 0; i < src.matrixCount; ++i) {
    const tl_int32 parent = ParentOf(bones, i);
    // out is read back for parents, so it must be readable as well as have room for
    // src.matrixCount matrices.
    out[i] = Apply(parent < 0 ? w : out[parent], src.matrices[i]);
  }
}

void MdlMtx::ComposeToModel(MdlMtx* dst, const MdlMtx& src, const MdlObj& bones) {
  const tl_int32 n = Min(dst->matrixCount, src.matrixCount);
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_int32 parent = ParentOf(bones, i);
    dst->matrices[i] = parent < 0 ? src.matrices[i] : Apply(dst->matrices[parent], src.matrices[i]);
  }
  dst->mode = kModeModel;
}

void MdlMtx::BuildLocalFromBones(MdlMtx* dst, const FlverImage& image) { BuildLocals(dst, image, nullptr, nullptr); }

void MdlMtx::BuildLocalAndModelFromBones(MdlMtx* local, MdlMtx* model, const FlverImage& image, const MdlObj& bones) {
  BuildLocals(local, image, model, &bones);
}

void MdlMtx::BuildLocals(MdlMtx* dst, const FlverImage& image, MdlMtx* model, const MdlObj* bones) {
  const tl_int32 n = static_cast<tl_int32>(image.GetBoneCount());
  if (dst->matrixCount != n) dst->Resize(n);
  // Sized from the count dst really obtained, not from n. The model may still end up empty, hence
  // the bounds test inside the loop.
  if (model) model->Resize(dst->matrixCount);
  // Bones of one model often share their rotation and scale (most have none): the scaled
  // rotation of each distinct pair (equal to the bit) is formed once, and only the
  // translation is applied per bone; the matrices are those Mtx34Compose gives.
  constexpr tl_uint32 kSlots = 32;
  constexpr tl_uint32 kProbes = 4;
  struct Slot {
    tl_uint32 key[6];
    bool used;
    Mtx34 rs;
  };
  Slot slots[kSlots];
  // Only the flag is initialised; key and rs hold garbage until a slot is filled, so used is
  // tested before either is read.
  for (Slot& slot : slots) slot.used = false;
  for (tl_int32 i = 0; i < dst->matrixCount; ++i) {
    const FlverBoneTransform b = image.GetBoneTransform(static_cast<tl_uint32>(i));
    const Point3 t = {b.translation.x, b.translation.y, b.translation.z};
    const Point3 e = {b.rotation.x, b.rotation.y, b.rotation.z};
    // The key's words are taken one by one and compared one by one (no block copies).
    const tl_uint32 key[6] = {std::bit_cast<tl_uint32>(e.x),       std::bit_cast<tl_uint32>(e.y),
                              std::bit_cast<tl_uint32>(e.z),       std::bit_cast<tl_uint32>(b.scale.x),
                              std::bit_cast<tl_uint32>(b.scale.y), std::bit_cast<tl_uint32>(b.scale.z)};
    // Bits are compared, not float values: 0.0 and -0.0 count as different and merely take two
    // slots, while a NaN matches its own bit pattern.
    const auto holds = [&key](const Slot& slot) {
      return ((slot.key[0] ^ key[0]) | (slot.key[1] ^ key[1]) | (slot.key[2] ^ key[2]) | (slot.key[3] ^ key[3]) |
              (slot.key[4] ^ key[4]) | (slot.key[5] ^ key[5])) == 0;
    };
    tl_uint32 hash = 0;
    for (const tl_uint32 word : key) {
      hash = (hash ^ word) * 0x85EBCA6Bu;
      hash ^= hash >> 13;
    }
    hash = (hash ^ (hash >> 16)) * 0xC2B2AE35u;
    hash ^= hash >> 16;
    // A few slots from the hashed one: the first that holds the pair, else the first
    // free one, else the hashed one is taken over.
    const tl_uint32 home = hash % kSlots;
    Slot* slot = nullptr;
    for (tl_uint32 probe = 0; probe < kProbes && !slot; ++probe) {
      Slot& candidate = slots[(home + probe) % kSlots];
      // Used slots never become free again, so a pair cannot lie beyond a free slot and the search
      // may stop there. With home 30 the probes are 30, 31, 0 and 1.
      if (!candidate.used || holds(candidate)) slot = &candidate;
    }
    if (!slot) slot = &slots[home];
    // The hash only chooses where to look; the full key decides a hit, so colliding pairs cannot
    // share a matrix. A pair that was displaced is just computed again.
    if (!slot->used || !holds(*slot)) {
      Mtx34ScaledRotation(&slot->rs, &e, b.scale.x, b.scale.y, b.scale.z);
      for (int k = 0; k < 6; ++k) slot->key[k] = key[k];
      slot->used = true;
    }
    Mtx34TranslateScaledRotation(&dst->matrices[i], &t, &slot->rs);
    // The bone's model matrix as ComposeToModel forms it: its parent's is already formed,
    // and the chain of products runs beside the next bones' local matrices.
    if (model && i < model->matrixCount) {
      const tl_int32 parent = ParentOf(*bones, i);
      if (parent < 0) {
        model->matrices[i] = dst->matrices[i];
      } else {
        // Same order as Apply: the local matrix acts first, then the parent's model matrix.
        dst->matrices[i].Mtx34MultiplyTo(&model->matrices[i], &model->matrices[parent]);
      }
    }
  }
  dst->mode = kModeLocal;
  if (model) model->mode = kModeModel;
}

}  // namespace NS_ZARN
