// Bone-matrix sets: one 3x4 matrix per bone (three rows of four floats, translation in
// the last column; A.B applies B first) and the space the matrices are in. Animation,
// physics and equipment code write sets; draw entities, dummy-polygon queries and object
// instances turn them into world matrices by their mode. The ordinary set keeps its
// matrices on the game's default heap, HgSysHeapMdlMtx on "HGSYS", TempMdlMtx on the
// calling thread's temporary heap (released to the mark taken when it was made).
//
// The composing forms need every parent before its child (as the model file's bone table
// guarantees); a parent index that is not below its child's is taken as a root. Loops
// stop at the shorter of the sets they read and write. One thread at a time.
#pragma once

#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class FlverImage;
class MdlObj;

class MdlMtx : public TLUT::TLNonCopyable {
 public:
  enum : tl_int32 { kModeLocal = 0, kModeModel = 1, kModeWorld = 2 };

  MdlMtx() {}
  // Frees the block (to whichever heap owns it); mode 0.
  ~MdlMtx() override;

  // Frees the old block, then takes n matrices (16-byte aligned; uninitialised); the
  // count becomes n only when the block was obtained. The mode is left as it was.
  virtual void Resize(tl_int32 n);
  // Resize when the count differs, then mode 0.
  void Reset(tl_int32 n);
  // Resize to 0 when not empty, then mode 0.
  void Clear();
  // The source's count (resizing when it differs), matrices and mode.
  void CopyFrom(const MdlMtx& source);
  void GetMatrix(tl_int32 i, Mtx34* out) const { *out = matrices[i]; }
  void SetMatrix(tl_int32 i, const Mtx34& in) { matrices[i] = in; }

  // dst[i] = W.src[i]; dst mode 2.
  static void TransformAllToWorld(MdlMtx* dst, const Mtx34& w, const MdlMtx& src);
  static void TransformAllToWorldInPlace(MdlMtx* set, const Mtx34& w);
  // Into a plain array of src's count; no mode.
  static void TransformAllToWorldInto(Mtx34* out, const Mtx34& w, const MdlMtx& src);
  // dst[i] = P.src[i], P = W for a root, else dst[parent]; dst mode 2.
  static void ComposeToWorld(MdlMtx* dst, const Mtx34& w, const MdlMtx& src, const MdlObj& bones);
  static void ComposeToWorldInPlace(MdlMtx* set, const Mtx34& w, const MdlObj& bones);
  static void ComposeToWorldInto(Mtx34* out, const Mtx34& w, const MdlMtx& src, const MdlObj& bones);
  // The set in world space: the set itself when it is, else built into `temp` (a model-space
  // set transformed by W, a local set composed over the bones); null for a set of another
  // mode, or a local set without bones.
  static const MdlMtx* InWorld(const MdlMtx& set, const Mtx34& w, const MdlObj* bones, MdlMtx* temp);
  // dst[i] = src[i] for a root, else dst[parent].src[i]; dst mode 1.
  static void ComposeToModel(MdlMtx* dst, const MdlMtx& src, const MdlObj& bones);
  // dst[i] = translation.rotation.scale of the file's bone i; dst mode 0.
  static void BuildLocalFromBones(MdlMtx* dst, const FlverImage& image);
  // BuildLocalFromBones into `local`, then `model` resized to its count and formed from it
  // as ComposeToModel forms it, in one pass over the bones.
  static void BuildLocalAndModelFromBones(MdlMtx* local, MdlMtx* model, const FlverImage& image, const MdlObj& bones);

  tl_int32 mode = 0;
  tl_int32 matrixCount = 0;
  Mtx34* matrices = nullptr;

 protected:
  // Frees the block through the heap that owns it.
  void FreeBlock();

 private:
  // Both of the above; `model` (with `bones`) may be null.
  static void BuildLocals(MdlMtx* dst, const FlverImage& image, MdlMtx* model, const MdlObj* bones);
};

class HgSysHeapMdlMtx : public MdlMtx {
 public:
  // The count is n; the block comes from "HGSYS".
  void Resize(tl_int32 n) override;
};

class TempMdlMtx : public MdlMtx {
 public:
  // Takes the thread's temporary-heap mark (nothing allocated).
  TempMdlMtx() {}
  // The mark, then n matrices, mode 0.
  explicit TempMdlMtx(tl_int32 n);
  // The blocks go back with the mark.
  ~TempMdlMtx() override;
  // The old block stays until the mark is released; the count is n.
  void Resize(tl_int32 n) override;

 private:
  TLKR::TLTemporaryHeap scope_;
};

}  // namespace NS_ZARN
