// Dummy polygons: the named attachment frames of a model. The table keeps the file's
// dummies sorted by reference id (the dummies of one id together, in file order) with an
// id index for a binary search; queries turn the dummies of an id into world matrices
// from the model's current world-space bone set and the resource's inverse bind-pose set
// (a dummy given in the bind pose follows its attach bone's skinning matrix, any other
// its parent bone). The translated forms map an equipment part's bone onto the body
// skeleton; a bone without a body bone, or past the set, stands at the identity.
//
// Built once with the model data; read-only afterwards.
#pragma once

#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class EzDraw;
class FlverImage;
class MdlMtx;
class MdlObjIdxTrans;

struct MdlDmyRecord {
  tl_uint8 hasOrientation;
  tl_uint8 inBindPose;
  tl_int16 refId;
  tl_int16 parentBone;
  tl_int16 attachBone;
  tl_uint32 fileValue;
  tl_float32 forwardLength;
  Mtx44 localMatrix;  // rows X, Y, Z and the position (x, y, z, 1)
};

struct MdlDmyId {
  tl_int16 refId;
  tl_int16 firstIndex;
};

class MdlDmy : public TLUT::TLNonCopyable {
 public:
  ~MdlDmy() override { Clear(); }

  // From the (checked) image's dummies and the model-space bind-pose set.
  void Build(const FlverImage& image, const MdlMtx& bindPose);
  void Clear();

  const MdlDmyId* FindId(tl_int16 id) const;
  // The first entry not below id, or null.
  const MdlDmyId* LowerBoundId(tl_int16 id) const;
  // The entry after the last not above id (perhaps the end entry), or null.
  const MdlDmyId* UpperBoundId(tl_int16 id) const;

  // The world matrix forms (pose: world-space set; inverse: inverse bind-pose set;
  // trans: the part's bone translation or null).
  Mtx44 WorldMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse,
                      const MdlObjIdxTrans* trans = nullptr) const;
  Mtx44 OrthoMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse) const;
  Mtx44 FrameMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse,
                      const MdlObjIdxTrans* trans) const;

  // The queries: the number of dummies handled (at most max; with a null output nothing
  // is computed and the same number answered); an unknown id gives 0.
  tl_int32 GetMatrices44(tl_int16 id, Mtx44* out, tl_int32 max, const MdlMtx& pose, const MdlMtx& inverse) const;
  tl_int32 GetMatrices34(tl_int16 id, Mtx34* out, tl_int32 max, const MdlMtx& pose, const MdlMtx& inverse) const;
  tl_int32 GetFirstOrthoMatrix34(tl_int16 id, Mtx34* out, const MdlMtx& pose, const MdlMtx& inverse) const;
  tl_int32 GetFirstMatrix44Trans(tl_int16 id, Mtx44* out, const MdlObjIdxTrans* trans, const MdlMtx& pose,
                                 const MdlMtx& inverse) const;
  tl_int32 GetFrameMatrices34Trans(tl_int16 id, Mtx34* out, tl_int32 max, const MdlObjIdxTrans* trans,
                                   const MdlMtx& pose, const MdlMtx& inverse) const;
  tl_int32 AppendMatrices44(tl_int16 id, TLUT::TLVector<Mtx44>* out, const MdlMtx& pose, const MdlMtx& inverse) const;
  // Every dummy of reference id 206 (the attachment points of an equipment part), plain
  // 4x4 with the bone translated, appended in dummy order; their number.
  tl_int32 AppendId206Matrices44Trans(TLUT::TLVector<Mtx44>* out, const MdlObjIdxTrans* trans, const MdlMtx& pose,
                                      const MdlMtx& inverse) const;
  // Every id from lo to hi; the first dummy of the range, or null (nothing appended).
  const MdlDmyRecord* AppendRangeMatrices44(tl_int16 lo, tl_int16 hi, TLUT::TLVector<Mtx44>* out, const MdlMtx& pose,
                                            const MdlMtx& inverse) const;
  const MdlDmyRecord* AppendRangeMatrices34(tl_int16 lo, tl_int16 hi, TLUT::TLVector<Mtx34>* out, const MdlMtx& pose,
                                            const MdlMtx& inverse) const;

  // Debug drawing through EzDraw (with the model drawing): a dummy's axes, each 0.4 long,
  // drawn solid, and its reference id as 3D text at its world position; every dummy, the
  // dummies of one id, or all others. Nothing without a drawer.
  void DebugDrawOne(const MdlDmyRecord& d, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const;
  void DebugDrawAll(EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const;
  void DebugDrawId(tl_int16 id, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const;
  void DebugDrawExceptId(tl_int16 id, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const;

  tl_int32 dummyCount = 0;
  MdlDmyRecord* dummies = nullptr;
  tl_int32 idCount = 0;
  MdlDmyId* idTable = nullptr;

 private:
  // The dummies of an id: first and count (0 for an unknown id).
  tl_int32 Run(tl_int16 id, tl_int32* first) const;
  Mtx44 Placed(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse, const MdlObjIdxTrans* trans,
               Mtx44* boneMatrix) const;
};

}  // namespace NS_ZARN
