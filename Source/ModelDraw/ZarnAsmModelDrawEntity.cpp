/*
 * Draws a set of part models on a body model: the body supplies bones, dummy points and world
 * matrices, and the meshes come from the part slots. CreateAsmModelDraw records a seed into the
 * command stream, and the entity built from it takes its later changes through ExecuteGameCommand.
 * New part matrices go into a write buffer and reach bounds and drawing after SwapMatrixBuffers.
 * OfferTo refreshes the box and offers the entity to the collectors, then Draw picks one pass from
 * the context's stage mask and sends the slots through DrawSlot. Stage masks, dirty bits and the
 * translucent state live in core_ and are shared by all these steps.
 */
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Primitives.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/ModelDraw/ModelFogWatch.h"

namespace NS_ZARN {

using TLHG::HGCommandReader;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnAsmModelDrawEntity, "ZarnAsmModelDrawEntity");
TL_RUNTIME_BASE_CLASS(ZarnAsmModelDrawEntity, ZarnDrawEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnAsmModelDrawEntitySeed, "ZarnAsmModelDrawEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnAsmModelDrawEntitySeed, ZarnModelDrawEntitySeed);

namespace {

// Steps 1 to 3 of a model draw seed: the handle, the create command (16-byte aligned)
// and the seed with the draw flags copied by the draw entities' rule.
template <class Seed, class... Args>
tl_uint32 RecordAsmDrawSeed(TLHG::HGSystem* system, const char* what, bool* recorded, const ZarnDrawFlags& flags,
                              Args&&... args) {
  // Cleared before the first early return, so a caller that passes the pointer reads true only
  // when a seed was really written.
  if (recorded) *recorded = false;
  if (!system || !system->GetWriter()) {
    TLTrace("%s: no graphics system to record the draw entity into; nothing made", what);
    return 0;
  }
  // The handle is taken before the space for the command is known, so a failed allocation still
  // uses one up.
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, sizeof(Seed), 16);
  if (!slot) {
    TLTrace("%s: no room for the draw entity's seed in this frame's commands; entity 0x%08x is not made", what,
            handle);
    // A non-zero handle does not prove that an entity will exist: here the command was not
    // recorded. Only the recorded output tells this case from success, while a return of 0 means
    // there was no system or writer.
    return handle;
  }
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  // Built in place inside the command memory, with the scene handle 0 if there is no DrawEnvMan.
  // The draw flags start out default and are filled by CopyModelDrawFlags on the next line, not by
  // a plain copy.
  Seed* seed = ::new (slot) Seed(0u, 0xFFFFFFFFu, env ? env->GetEntityHandle() : 0u, ZarnDrawFlags{}, args...);
  CopyModelDrawFlags(&seed->drawFlags, flags);
  if (recorded) *recorded = true;
  return handle;
}

}  // namespace

// Body and part count are handed on to the seed; the part slots are made later, in the entity's
// constructor, and stay without models until a parts command or ReceiveParts fills them.
tl_uint32 CreateAsmModelDraw(TLHG::HGSystem* system, const FlverModel* body, const ZarnDrawFlags& flags,
                             tl_int16 parts, bool* recorded) {
  return RecordAsmDrawSeed<ZarnAsmModelDrawEntitySeed>(system, "ZarnAsmModel", recorded, flags, body, parts);
}


namespace {

// 8 + 1 + 1 + 2 + 4 bytes. As 16 is a multiple of 8, the Align(8) before each record in the parts
// command moves the reader at most once, before the first record. The size must change together
// with the reads there.
constexpr tl_uint32 kOneSlotRecordBytes = 16;  // address, id, flags, dummy, weight

// Aligning first is part of the stream format: the recording side must pad to 16 bytes too, or
// this reads the wrong bytes.
Vec4 ReadAlignedVec4(HGCommandReader* reader) {
  reader->Align(16);
  Vec4 v;
  std::memcpy(&v, reader->ReadBytes(16), 16);
  return v;
}

Mtx34 Identity34() {
  Mtx34 m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
  return m;
}

// A row-vector 4x4 as the column form of a 3x4.
Mtx34 ToMtx34(const Mtx44& in) {
  // Transposes while dropping the input's fourth column: the translation in row 3, in.m[3][0..2],
  // ends up in the last column, out.m[0..2][3].
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = in.m[c][r];
  }
  return out;
}

// Grows lo and hi by one bone's box. The scale is applied in the bone's own space, before the
// matrix, and the transformed box is again axis-aligned, so the result encloses the bone but may
// be larger than it.
void Unite(const MdlObjBoneRecord& bone, const Mtx34& matrix, bool scaled, const Vec4& scale, Vec4* lo, Vec4* hi) {
  // A maximum below the minimum on one axis marks a box without content. A flat box, with both
  // equal, still counts.
  if (bone.boxMax.x < bone.boxMin.x || bone.boxMax.y < bone.boxMin.y || bone.boxMax.z < bone.boxMin.z) return;
  Aabb box = {bone.boxMin, bone.boxMax};
  if (scaled) {
    box.minimum = {box.minimum.x * scale.x, box.minimum.y * scale.y, box.minimum.z * scale.z, 1.0f};
    box.maximum = {box.maximum.x * scale.x, box.maximum.y * scale.y, box.maximum.z * scale.z, 1.0f};
  }
  Aabb out;
  Aabb::TransformedByMatrix34(&box, &matrix, &out);
  lo->x = out.minimum.x < lo->x ? out.minimum.x : lo->x;
  lo->y = out.minimum.y < lo->y ? out.minimum.y : lo->y;
  lo->z = out.minimum.z < lo->z ? out.minimum.z : lo->z;
  hi->x = out.maximum.x > hi->x ? out.maximum.x : hi->x;
  hi->y = out.maximum.y > hi->y ? out.maximum.y : hi->y;
  hi->z = out.maximum.z > hi->z ? out.maximum.z : hi->z;
}

}  // namespace

// Runs when the recorded create command is carried out; the handle is the one already given to the
// caller of CreateAsmModelDraw.
TLHG::HGEntity* ZarnAsmModelDrawEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnAsmModelDrawEntity>(system, handle, *this);
}

// Sets up the core from the seed and then the part slots, all or none: if either array cannot be
// allocated, the entity lives on without slots, and a later parts command with a non-zero count is
// dropped.
ZarnAsmModelDrawEntity::ZarnAsmModelDrawEntity(TLHG::HGSystem* owner, tl_uint32 handle,
                                               const ZarnAsmModelDrawEntitySeed& seed)
    : ZarnDrawEntity(owner, handle, 0, seed.groupMask, seed.sceneHandle, seed.drawFlags),
      scaleMatrix_(Identity34()) {
  core_.Init(seed.model, (Flag(1) & 0x10) != 0);
  // A negative count from the seed is treated as zero.
  const tl_int32 n = seed.partCount > 0 ? seed.partCount : 0;
  if (n > 0) {
    TLKR::TLAllocator* heap = TLHG::HGGetEntityHeap(owner);
    void* partBlock = TLAllocate(sizeof(AsmModelPart) * static_cast<tl_size>(n), 16, heap);
    void* stateBlock = partBlock ? TLAllocate(sizeof(AsmModelPartState) * static_cast<tl_size>(n), 16, heap) : nullptr;
    if (partBlock && stateBlock) {
      parts_ = static_cast<AsmModelPart*>(partBlock);
      states_ = static_cast<AsmModelPartState*>(stateBlock);
      for (tl_int32 i = 0; i < n; ++i) {
        ::new (&parts_[i]) AsmModelPart();
        ::new (&states_[i]) AsmModelPartState();
      }
      // Set only once both arrays are fully constructed, because the loops over slots, the
      // destructor's included, trust this count.
      partCount_ = n;
    } else {
      TLTrace("ZarnAsmModelDrawEntity: no room for %d part slots; the entity has none", n);
      if (partBlock) TLDeallocate(partBlock);
    }
  }
  if (core_.model) {
    // The bounds stage is taken out here and comes back in StageMasksFromParts when a drawable
    // part arrives, since the box is made from parts and not from the body.
    core_.opaqueMask = core_.model->materials.CollectStageMask(false) & ~kStageBounds;
    core_.translucentMask = core_.model->materials.CollectStageMask(true) & ~kStageBounds;
    ApplyShadowReductions(&core_.opaqueMask, &core_.translucentMask);
  }
  SetStageMask(core_.IsTranslucent() ? core_.translucentMask : core_.opaqueMask);
}

ZarnAsmModelDrawEntity::~ZarnAsmModelDrawEntity() {
  // The slots were built with placement new in raw blocks, so their destructors have to run by
  // hand before the blocks are released.
  for (tl_int32 i = 0; i < partCount_; ++i) {
    states_[i].~AsmModelPartState();
    parts_[i].~AsmModelPart();
  }
  TLDeallocate(states_);
  TLDeallocate(parts_);
}

// The cast is needed because the flags getter is not const; the byte is only read.
tl_uint8 ZarnAsmModelDrawEntity::Flag(int byte) const {
  return const_cast<ZarnAsmModelDrawEntity*>(this)->GetDrawFlagsPointer()->bytes[byte];
}

// Null when the owning scene is missing or of another type, so users of the result need a
// fallback, such as time 0 in BaseDrawParams.
DrawEnvManEntity* ZarnAsmModelDrawEntity::Env() const { return dynamic_cast<DrawEnvManEntity*>(GetOwningScene()); }

// Narrows both masks by the draw flags. Without bit 0x02 the top two stage bits go, so 0xC0000001
// becomes 0x00000001; with bit 0x08 nothing but the shadow stage can remain. It must run again
// whenever the masks are collected anew.
void ZarnAsmModelDrawEntity::ApplyShadowReductions(tl_uint32* opaque, tl_uint32* translucent) const {
  if (!(Flag(0) & 0x02)) {
    *opaque &= 0x3FFFFFFFu;
    *translucent &= 0x3FFFFFFFu;
  }
  if (Flag(0) & 0x08) {
    *opaque &= kStageShadow;
    *translucent &= kStageShadow;
  }
}

// ---- commands

bool ZarnAsmModelDrawEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  // Returning true means the command was taken. Malformed part and matrix commands also return
  // true after a trace, so they are dropped here and do not travel on to the core or the base
  // class.
  switch (code) {
    case kCmdAsmModelSetPosition:
      position_ = ReadAlignedVec4(reader);
      return true;
    case kCmdModelSetEffectParam:
      // The low 16 bits are read as a signed id, so 0xFFFF arrives as -1.
      SetEffectId(static_cast<tl_int16>(reader->ReadU32() & 0xFFFFu));
      return true;
    case kCmdModelSetAlpha:
      SetAlpha(reader->ReadF32());
      return true;
    case kCmdAsmModelSetScale: {
      const Vec4 v = ReadAlignedVec4(reader);
      // The scale is kept in two forms that must agree: scale_ stretches the bone boxes in
      // ComputeBounds, and scaleMatrix_ is handed to the draws of parts flagged kAsmPartScaled.
      scale_ = {v.x, v.y, v.z, 1.0f};
      scaleMatrix_ = {};
      scaleMatrix_.m[0][0] = v.x;
      scaleMatrix_.m[1][1] = v.y;
      scaleMatrix_.m[2][2] = v.z;
      return true;
    }
    case kCmdAsmModelSetParts: {
      const tl_uint32 n = reader->ReadU32();
      // The count must equal the number of slots, since a command always replaces the whole set.
      // Both tests come before BeginParts, so a dropped command leaves masks and slots as they
      // were.
      if (n != static_cast<tl_uint32>(partCount_) || !reader->Fits(static_cast<tl_size>(n) * kOneSlotRecordBytes, 8)) {
        TLTrace("ZarnAsmModelDrawEntity: %u part records for %d slots; command dropped", n, partCount_);
        return true;
      }
      // Slot by slot, as the records are read.
      BeginParts();
      for (tl_uint32 i = 0; i < n; ++i) {
        reader->Align(8);
        AsmModelPart record;
        record.model = static_cast<const FlverModel*>(reader->ReadAddress());
        record.effectId = reader->ReadU8();
        record.flags = reader->ReadU8();
        record.dummyId = static_cast<tl_int16>(reader->ReadU16());
        record.effectWeight = reader->ReadF32();
        ReceivePart(static_cast<tl_int32>(i), record);
      }
      StageMasksFromParts();
      return true;
    }
    case kCmdAsmModelSetPartMatrices: {
      const tl_int32 part = static_cast<tl_int32>(reader->ReadU32());
      const tl_int32 mode = static_cast<tl_int32>(reader->ReadU32());
      const tl_uint32 n = reader->ReadU32();
      const bool slotOk = part >= 0 && part < partCount_;
      const MdlMtx* target = slotOk ? &states_[part].own[core_.WriteIndex()] : nullptr;
      // A set must have exactly as many matrices as the slot's buffer, which was sized from the
      // part's model. The model therefore has to be set before its matrices are sent.
      if (!target || n != static_cast<tl_uint32>(target->matrixCount) ||
          !reader->Fits(static_cast<tl_size>(n) * sizeof(Mtx34), 16)) {
        TLTrace("ZarnAsmModelDrawEntity: %u matrices for part %d; command dropped", n, part);
        return true;
      }
      reader->Align(16);
      // A set of zero matrices is valid for a slot with an empty buffer: no bytes are read and
      // just the mode is stored.
      const void* data = n ? reader->ReadBytes(n * static_cast<tl_uint32>(sizeof(Mtx34))) : nullptr;
      ReceivePartMatrices(part, mode, static_cast<const Mtx34*>(data), static_cast<tl_int32>(n));
      return true;
    }
    case kCmdAsmModelSetSkinColor:
      skinColour_ = ReadAlignedVec4(reader);
      return true;
    case kCmdAsmModelSetHairColor:
      hairColour_ = ReadAlignedVec4(reader);
      return true;
    case kCmdAsmModelSetEnvVector:
      envVector_ = ReadAlignedVec4(reader);
      return true;
    case kCmdAsmModelSetEnvWords:
      envWords_[0] = reader->ReadU32();
      envWords_[1] = reader->ReadU32();
      return true;
    case 0x8044:
      // Sent straight to the base class, so the core's common handler never gets to see this code.
      return ZarnDrawEntity::ExecuteGameCommand(code, reader);
    default:
      break;
  }
  // The core gets the remaining codes before the base class. After a blend step it has taken, the
  // resulting fog blend is also passed to ModelFogWatch.
  if (core_.ExecuteCommon(code, reader)) {
    if (code == kCmdModelAdvanceBlends) ModelFogWatch::RecordStep(GetHandle(), Env(), core_.drawParam.fog);
    return true;
  }
  return ZarnDrawEntity::ExecuteGameCommand(code, reader);
}

// Same effect as the parts command, from an array in memory. The array must hold at least
// partCount_ entries, as no count is passed to check.
void ZarnAsmModelDrawEntity::ReceiveParts(const AsmModelPart* parts) {
  BeginParts();
  for (tl_int32 i = 0; i < partCount_; ++i) ReceivePart(i, parts[i]);
  StageMasksFromParts();
}

// Starts the masks over from the body alone. StageMasksFromParts only adds bits, so without this
// reset the stages of removed parts would stay set.
void ZarnAsmModelDrawEntity::BeginParts() {
  core_.opaqueMask = core_.model ? core_.model->materials.CollectStageMask(false) : 0u;
  core_.translucentMask = core_.model ? core_.model->materials.CollectStageMask(true) : 0u;
  core_.state &= ~ModelDrawCore::kStatePrepass;
}

void ZarnAsmModelDrawEntity::ReceivePart(tl_int32 i, const AsmModelPart& record) {
  AsmModelPart& slot = parts_[i];
  AsmModelPartState& st = states_[i];
  // Matrices, bone table and history are rebuilt only when the model pointer changes. A record
  // with the same model but new flags, dummy or effect keeps the pose it had.
  if (record.model != slot.model) {
    if (record.model) {
      const MdlMtx& ref = record.model->bindMatrices;
      if (st.own[0].matrixCount != ref.matrixCount) st.own[0].Resize(ref.matrixCount);
      // The copy is skipped if the buffer does not have the model's count after Resize, so it
      // cannot run past the end.
      if (ref.matrixCount > 0 && st.own[0].matrixCount == ref.matrixCount) {
        std::memcpy(st.own[0].matrices, ref.matrices, static_cast<tl_size>(ref.matrixCount) * sizeof(Mtx34));
      }
      st.own[0].mode = ref.mode;
      // Both buffers start from the bind pose, so the second one also has the right matrix count
      // when the next set is written to it.
      if (core_.state & ModelDrawCore::kStateDoubleBuffered) st.own[1].CopyFrom(st.own[0]);
      // The table leads from a part's bone to the body's bone. Without a body the part's own bones
      // stand on both sides.
      st.translation.Build(core_.model ? core_.model->bones : record.model->bones, record.model->bones);
    } else {
      st.own[0].Clear();
      st.own[1].Clear();
      // Destroying and rebuilding in place puts the table back to its default state.
      st.translation.~MdlObjIdxTrans();
      ::new (&st.translation) MdlObjIdxTrans();
    }
    // Matrices from the former model must not serve as motion history, so velocity drawing waits
    // until both bits are earned again.
    st.history = 0;
  }
  slot = record;
}

// Closes a parts update begun by BeginParts. Slots without a model or with kind 0 add nothing; a
// single drawable part is enough to switch the bounds stage on. The flag reductions come last, so
// that they also cover the bits added by parts.
void ZarnAsmModelDrawEntity::StageMasksFromParts() {
  for (tl_int32 i = 0; i < partCount_; ++i) {
    const AsmModelPart& slot = parts_[i];
    if (!slot.model || !(slot.flags & kAsmPartKindMask)) continue;
    core_.opaqueMask |= slot.model->materials.CollectStageMask(false) | kStageBounds;
    core_.translucentMask |= slot.model->materials.CollectStageMask(true) | kStageBounds;
    if (slot.model->materials.HasSpecialMaterial(core_.IsTranslucent())) core_.state |= ModelDrawCore::kStatePrepass;
  }
  ApplyShadowReductions(&core_.opaqueMask, &core_.translucentMask);
  core_.dirty |= ModelDrawCore::kDirtyBounds;
  SetStageMask(core_.IsTranslucent() ? core_.translucentMask : core_.opaqueMask);
}

// Checks slot and count again because it can be called without the command. The data goes to the
// write buffer, while bounds and drawing use the read index.
void ZarnAsmModelDrawEntity::ReceivePartMatrices(tl_int32 part, tl_int32 mode, const Mtx34* matrices, tl_int32 count) {
  if (part < 0 || part >= partCount_) return;
  MdlMtx& target = states_[part].own[core_.WriteIndex()];
  if (count != target.matrixCount) return;
  if (count > 0) std::memcpy(target.matrices, matrices, static_cast<tl_size>(count) * sizeof(Mtx34));
  target.mode = mode;
}

void ZarnAsmModelDrawEntity::SetEffectId(tl_int16 id) {
  effectId_ = id;
  ghostOpacity_ = ShaderConstant_GhostParamEntity::LookOpacity(GetOwner(), id);
  // The visible alpha is the product of alpha and ghost opacity, so a new effect has to run the
  // old alpha through SetAlpha again.
  SetAlpha(alpha_);
}

// Chooses between the opaque and translucent masks by the product: alpha 1.0 with ghost opacity
// 0.5 gives 0.5 and is translucent, while a product of 1.0 or more is opaque. alpha_ keeps the
// unmultiplied value for the next change of effect.
void ZarnAsmModelDrawEntity::SetAlpha(tl_float32 value) {
  alpha_ = value;
  const tl_float32 alpha = value * ghostOpacity_;
  // The old state is taken before colour.w is written at the end, so that the prepass bit is
  // worked out again only on a real change.
  const bool was = core_.IsTranslucent();
  const bool translucent = alpha < 1.0f;
  SetStageMask(translucent ? core_.translucentMask : core_.opaqueMask);
  if (translucent != was) {
    core_.state &= ~ModelDrawCore::kStatePrepass;
    if (translucent) {
      for (tl_int32 i = 0; i < partCount_; ++i) {
        const AsmModelPart& slot = parts_[i];
        if (slot.model && (slot.flags & kAsmPartKindMask) && slot.model->materials.HasSpecialMaterial(true)) {
          core_.state |= ModelDrawCore::kStatePrepass;
        }
      }
    }
  }
  core_.colour.w = alpha;
}

void ZarnAsmModelDrawEntity::SwapMatrixBuffers() {
  // Bounds and passes all call this, and the dirty bit keeps calls without a pending swap from
  // doing anything.
  if (!(core_.dirty & ModelDrawCore::kDirtySwap)) return;
  core_.SwapMatrixBuffers();
  if (!(core_.state & ModelDrawCore::kStateDoubleBuffered)) return;
  // Records which buffers have been through a swap. With the write index alternating, two swaps
  // with equal modes set bits 1 and 2, giving the 3 that velocity drawing asks for. Differing
  // modes cannot be compared as motion, so they reset the count.
  const tl_uint32 bit = 1u << core_.WriteIndex();
  for (tl_int32 i = 0; i < partCount_; ++i) {
    AsmModelPartState& st = states_[i];
    if (st.own[0].mode == st.own[1].mode) {
      st.history |= bit;
    } else {
      st.history = 0;
    }
  }
}

// ---- bounds

bool ZarnAsmModelDrawEntity::AttachMatrix(const AsmModelPart& part, const MdlMtx& bodyWorld, Mtx34* out) const {
  if (!core_.model) return false;
  const MdlDmy& dummies = core_.model->dummies;
  const MdlDmyId* id = dummies.FindId(part.dummyId);
  if (!id || id->firstIndex < 0 || id->firstIndex >= dummies.dummyCount) return false;
  const MdlDmyRecord& d = dummies.dummies[id->firstIndex];
  const MdlMtx& inverse = core_.model->inverseBindMatrices;
  const Mtx44 m = (part.flags & kAsmPartFrameDummy) ? dummies.FrameMatrix44(d, bodyWorld, inverse, nullptr)
                                                    : dummies.WorldMatrix44(d, bodyWorld, inverse);
  *out = ToMtx34(m);
  return true;
}

void ZarnAsmModelDrawEntity::ComputeBounds() {
  if (!(core_.dirty & ModelDrawCore::kDirtyBounds)) return;
  core_.EmptyBox();
  // The swap has to come before ReadIndex is asked, or the box would be built from the older pose.
  SwapMatrixBuffers();
  Vec4 lo = core_.BoxMin();
  Vec4 hi = core_.BoxMax();
  const tl_int32 read = core_.ReadIndex();
  const MdlMtx& body = core_.world[read];
  for (tl_int32 i = 0; i < partCount_; ++i) {
    const AsmModelPart& part = parts_[i];
    if (!Drawable(part)) continue;
    const AsmModelPartState& st = states_[i];
    const FlverModel& m = *part.model;
    const bool own = (part.flags & kAsmPartOwnMatrices) != 0;
    const bool scaled = (part.flags & kAsmPartScaled) != 0;
    const tl_int32 kind = part.flags & kAsmPartKindMask;
    // Kind 1 follows bones: either its own matrix set, indexed directly, or the body's matrices
    // through the translation table. Kind 2 hangs as a whole from a dummy point.
    if (kind == 1) {
      const MdlMtx& set = st.own[read];
      for (tl_int32 b = 0; b < st.translation.entryCount && b < m.bones.recordCount; ++b) {
        const Mtx34* matrix = nullptr;
        if (own) {
          if (b < set.matrixCount) matrix = &set.matrices[b];
        } else {
          // A part bone without a body bone (or past the table) refers to nothing.
          const tl_int32 t = st.translation.Translate(b);
          if (t >= 0 && t < body.matrixCount) matrix = &body.matrices[t];
        }
        if (matrix) Unite(m.bones.boneRecords[b], *matrix, scaled, scale_, &lo, &hi);
      }
    } else if (kind == 2) {
      Mtx34 attach;
      if (!AttachMatrix(part, body, &attach)) continue;
      // Without matrices of its own, an attached part is measured in its model's bind pose.
      const MdlMtx& source = own ? st.own[read] : m.bindMatrices;
      TempMdlMtx temp;
      if (source.mode != MdlMtx::kModeWorld) temp.Resize(source.matrixCount);
      const MdlMtx* use = &source;
      // World matrices are used as they are. Model matrices just need the attachment applied, and
      // other modes are composed with the help of the part's bones.
      if (source.mode == MdlMtx::kModeModel) {
        MdlMtx::TransformAllToWorld(&temp, attach, source);
        use = &temp;
      } else if (source.mode != MdlMtx::kModeWorld) {
        MdlMtx::ComposeToWorld(&temp, attach, source, m.bones);
        use = &temp;
      }
      for (tl_int32 b = 0; b < m.bones.boneCount && b < use->matrixCount; ++b) {
        Unite(m.bones.boneRecords[b], use->matrices[b], scaled, scale_, &lo, &hi);
      }
    }
  }
  lo.w = 1.0f;
  hi.w = 1.0f;
  core_.region.SetBox(lo, hi);
  // Cleared after the new box is stored, so further calls return at once until something marks the
  // bounds dirty again.
  core_.dirty &= ~ModelDrawCore::kDirtyBounds;
}

tl_float32 ZarnAsmModelDrawEntity::GetFarDepth(const Mtx44& view) { return core_.DepthKeys(view).farDepth; }
tl_float32 ZarnAsmModelDrawEntity::GetNearDepth(const Mtx44& view) { return core_.DepthKeys(view).nearDepth; }
tl_float32 ZarnAsmModelDrawEntity::GetCenterDepth(const Mtx44& view) { return core_.DepthKeys(view).centerDepth; }
tl_float32 ZarnAsmModelDrawEntity::GetSortDepth(const Mtx44& view) { return core_.DepthKeys(view).sortDepth; }

void ZarnAsmModelDrawEntity::UpdateLod() { core_.UpdateLod(Env(), static_cast<tl_int8>(Flag(3))); }

// ---- collection and passes

void ZarnAsmModelDrawEntity::OfferTo(TLHG::HGDrawEntitySelector* selector) {
  ComputeBounds();
  if (core_.BoxValid()) selector->TestFrustums(&core_.region);
  // Written as a negated comparison, so that a NaN alpha is rejected along with zero and negative
  // values.
  if (!(core_.state & ModelDrawCore::kStateVisible) || !(core_.colour.w > 0.0f)) return;
  selector->MatchCollectors(this, 0);
  core_.dirty |= ModelDrawCore::kDirtyLod;
}

void ZarnAsmModelDrawEntity::Draw(TLHG::HGDrawContext* context, tl_uint32) {
  auto* c = dynamic_cast<ZarnDrawContext*>(context);
  if (!c) return;
  const tl_uint32 s = c->stageMask;
  if (!(s & GetStageMask())) return;
  // Bits 1 and 2 of the state hold a level from 0 to 3. The record index adds an offset for the
  // pass: level 2 gives 2 in the scene, 5 for depth and shadow, and 8 for velocity.
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  // The first matching stage wins, so a context mask with both the depth and the shadow bit draws
  // the depth pass alone.
  if (s & kStageBounds) {
    ComputeBounds();
    modeldraw::DrawBoundsBox(c, core_);
  } else if (s & kStageDepth) {
    DrawPass(c, Flag(1) & 0x0Fu, level + 3, Family::kDepth, false);
  } else if (s & kStageShadow) {
    DrawPass(c, 8, level + 3, Family::kDepth, true);
  } else if (s & kStageWaterHeight) {
    return;
  } else if (s & kStageVelocity) {
    const tl_uint32 both = ModelDrawCore::kStateHistory0 | ModelDrawCore::kStateHistory1;
    // Velocity needs two buffers and a valid history for the body; DrawPass then checks each
    // slot's own history as well.
    if ((core_.state & ModelDrawCore::kStateDoubleBuffered) && (core_.state & both) == both) {
      DrawPass(c, 8, level + 6, Family::kVelocity, false);
    }
  } else {
    DrawScene(c);
  }
}

FlverDrawParams ZarnAsmModelDrawEntity::BaseDrawParams(ZarnDrawContext* c, tl_uint32 textureArgument,
                                                       tl_int32 recordIndex) const {
  FlverDrawParams p;
  p.context = c;
  p.meshMask16 = core_.meshMasks[0];
  p.meshMask32 = core_.meshMasks[1];
  p.shaderVariant = core_.shaderVariant;
  DrawEnvManEntity* env = Env();
  p.time = env ? env->time : 0.0f;
  p.option0 = (Flag(0) & 0x04) ? 1 : 0;
  p.depthBias = (Flag(1) & 0x40) ? 1 : 0;
  p.colour = core_.colour;
  p.bonePalette = (Flag(0) & 0x20) ? 1 : 0;
  p.textureArgument = textureArgument;
  p.recordIndex = recordIndex;
  p.envVector = envVector_;
  // Copies the bits without converting the number: a word 0x3F800000 becomes the float 1.0.
  std::memcpy(p.envFloats, envWords_, sizeof p.envFloats);
  return p;
}

void ZarnAsmModelDrawEntity::BeginPass(ZarnDrawContext* c, bool shadow) {
  UpdateLod();
  modeldraw::SetCameraConstants(c, (Flag(0) & 0x20) != 0, shadow);
}

// Draws one slot and returns false if nothing was drawn. The parameters come by value, so the
// extra matrix and bone table set here do not leak into the next slot.
bool ZarnAsmModelDrawEntity::DrawSlot(tl_int32 i, FlverDrawParams p, Family family) {
  const AsmModelPart& part = parts_[i];
  if (!Drawable(part)) return false;
  const AsmModelPartState& st = states_[i];
  const FlverModel& m = *part.model;
  const tl_int32 read = core_.ReadIndex();
  const tl_int32 write = core_.WriteIndex();
  const bool own = (part.flags & kAsmPartOwnMatrices) != 0;
  p.extraMatrix = (part.flags & kAsmPartScaled) ? &scaleMatrix_ : nullptr;
  const tl_int32 kind = part.flags & kAsmPartKindMask;
  // An attached part whose own matrices are already in world space needs no attachment matrix, so
  // it shares the skinned path.
  if (kind == 1 || (kind == 2 && own && st.own[read].mode == MdlMtx::kModeWorld)) {
    if (kind == 2) {
      Mtx34 attach;
      // The matrix itself is not used here; the lookup keeps a part hidden when its dummy point
      // cannot be found.
      if (!AttachMatrix(part, core_.world[read], &attach)) return false;
    }
    if (own) {
      switch (family) {
        case Family::kMain: m.DrawSkinned(p, st.own[read]); break;
        case Family::kDepth: m.DrawDepthSkinned(p, st.own[read]); break;
        case Family::kPrepass: m.DrawSpecialPrePassSkinned(p, st.own[read]); break;
        // After a swap the write buffer still holds the older pose, which serves as the previous
        // one for velocity.
        case Family::kVelocity: m.DrawVelocitySkinned(p, st.own[read], st.own[write]); break;
      }
      return true;
    }
    p.boneTranslation = &st.translation;
    const MdlMtx& w = core_.world[read];
    const MdlMtx& s = core_.skin[read];
    switch (family) {
      case Family::kMain: m.Draw(p, w, s); break;
      case Family::kDepth: m.DrawDepth(p, w, s); break;
      case Family::kPrepass: m.DrawSpecialPrePass(p, w, s); break;
      case Family::kVelocity: m.DrawVelocity(p, w, s, core_.world[write], core_.skin[write]); break;
    }
    return true;
  }
  if (kind != 2) return false;
  Mtx34 attach;
  if (!AttachMatrix(part, core_.world[read], &attach)) return false;
  const MdlMtx* set = own ? &st.own[read] : nullptr;
  switch (family) {
    case Family::kMain: m.DrawAt(set, p, attach); break;
    case Family::kDepth: m.DrawDepthAt(set, p, attach); break;
    case Family::kPrepass: m.DrawSpecialPrePassAt(set, p, attach); break;
    case Family::kVelocity: {
      // Starts as the current attachment, so if the older pose is empty or the lookup fails, the
      // attachment shows no motion.
      Mtx34 previous = attach;
      if (core_.world[write].matrixCount > 0) AttachMatrix(part, core_.world[write], &previous);
      m.DrawVelocityAt(set, p, attach, previous, own ? &st.own[write] : nullptr);
      break;
    }
  }
  return true;
}

void ZarnAsmModelDrawEntity::DrawPass(ZarnDrawContext* c, tl_uint32 textureArgument, tl_int32 recordIndex,
                                      Family family, bool shadow) {
  BeginPass(c, shadow);
  // Level of detail and camera constants have already been updated at this point, even when the
  // shadow itself is skipped.
  if (shadow && (core_.state & ModelDrawCore::kStateShadowSkip)) return;
  FlverDrawParams p = BaseDrawParams(c, textureArgument, recordIndex);
  SwapMatrixBuffers();
  // Skin matrices are derived after the swap, so they match the pose that DrawSlot reads. The
  // previous ones are needed by velocity alone.
  core_.UpdateSkinMatrices();
  if (family == Family::kVelocity) core_.UpdatePreviousSkinMatrices();
  for (tl_int32 i = 0; i < partCount_; ++i) {
    AsmModelPartState& st = states_[i];
    if (family == Family::kVelocity && st.history != 3u) continue;
    // Shadow draws take no draw ids, so those stamped by other passes stay in place.
    if (!shadow) {
      c->StampDrawIndex(&st.drawIds[0], &st.drawIds[1]);
      p.drawIds = st.drawIds;
    }
    DrawSlot(i, p, family);
  }
}

void ZarnAsmModelDrawEntity::DrawScene(ZarnDrawContext* c) {
  const tl_uint32 s = c->stageMask;
  DrawEnvManEntity* env = Env();
  tl_uint32 lights[4];
  // Picking point lights depends on the box, so it is refreshed early if there are any. The later
  // call before the shadow cascade then costs almost nothing, thanks to the dirty bit.
  if (c->GetPointLightEntity()) ComputeBounds();
  const tl_int32 lightCount = modeldraw::PickPointLights(c, core_, Flag(2), lights);
  const bool ownBlend = (Flag(1) & 0x20) != 0 && MtdMan::EnableChrGIEnvLight.load(std::memory_order_relaxed);
  BeginPass(c, false);
  const tl_int32 level = static_cast<tl_int32>((core_.state >> 1) & 3u);
  FlverDrawParams p = BaseDrawParams(c, Flag(1) & 0x0Fu, level);
  p.pointLightCount = static_cast<tl_int8>(lightCount);
  p.lightIds[0] = core_.drawParam.light.fromId;
  p.lightIds[1] = core_.drawParam.light.toId;
  p.skinColour = skinColour_;
  p.hairColour = hairColour_;
  if (env) {
    p.lightValues[0] = env->sceneCopyTexture;
    p.lightValues[1] = env->reflectionTexture;
    p.shadowColour = env->shadowParams[1];
  }
  p.giIds[0] = core_.ownBlend.fromId;
  p.giIds[1] = core_.ownBlend.toId;
  // A factor of -1 signals that the entity's own blend is not in use, because its flag or the
  // global switch is off.
  p.giSelector = ownBlend ? core_.ownBlend.factor : -1.0f;
  ComputeBounds();
  p.option1 = modeldraw::SetShadowCascade(c, core_, false);
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  // Holds two points: the camera position, from row 3 of its world matrix, and the entity's
  // position. Without a camera the first stays zero.
  GhostLightSource light = {{0, 0, 0, 0}, position_};
  if (auto* camera = dynamic_cast<TLHG::HGCameraEntity*>(c->GetCamera())) {
    const Mtx44& w = camera->GetWorldMatrix();
    light.a = {w.m[3][0], w.m[3][1], w.m[3][2], w.m[3][3]};
  }
  if (env && (Flag(0) & 0x20) && DrawEnvMan::IsWorldOffsetEnabled()) {
    const Vec4& o = env->worldOffset;
    // Both points get the same offset, so the distance between them does not change.
    light.a = {light.a.x + o.x, light.a.y + o.y, light.a.z + o.z, light.a.w};
    light.b = {light.b.x + o.x, light.b.y + o.y, light.b.z + o.z, light.b.w};
  }
  const tl_float32 time = env ? env->time : 0.0f;
  if (flver) {
    if (env) flver->SetShadowVectors(env->shadowParams[0], env->shadowParams[3]);
  }
  modeldraw::BindShadowTexture(c);
  if (flver) {
    flver->UpdateFromLightBank({core_.drawParam.light.fromId, core_.drawParam.light.toId, core_.drawParam.light.factor},
                               core_.lightScale);
    flver->UpdateFogFromBank({core_.drawParam.fog.fromId, core_.drawParam.fog.toId, core_.drawParam.fog.factor});
    flver->UpdateLightScatteringFromBank(
        {core_.drawParam.scattering.fromId, core_.drawParam.scattering.toId, core_.drawParam.scattering.factor});
    flver->SetPointLights(lights, (Flag(0) & 0x20) != 0);
    // Sets the entity's own effect at full weight as the base state that the slot loop below
    // departs from and returns to.
    flver->ApplyGhost(time, effectId_, 1.0f, 0, &light);
    flver->SetColorMultiplier(core_.colour);
  }
  SwapMatrixBuffers();
  core_.UpdateSkinMatrices();
  // The prepass runs over all slots before the first main draw, not slot by slot.
  if (s & kStageTranslucent) {
    for (tl_int32 i = 0; i < partCount_; ++i) DrawSlot(i, p, Family::kPrepass);
  }
  for (tl_int32 i = 0; i < partCount_; ++i) {
    AsmModelPartState& st = states_[i];
    const AsmModelPart& part = parts_[i];
    c->StampDrawIndex(&st.drawIds[0], &st.drawIds[1]);
    p.drawIds = st.drawIds;
    // A weight above zero gives the slot its own effect, with the entity's effect passed along as
    // the second id. A weight of zero leaves the base state alone.
    const bool ghost = part.effectWeight > 0.0f;
    if (ghost) {
      if (flver) flver->ApplyGhost(time, part.effectId, part.effectWeight, effectId_, &light);
      p.shaderVariant = 1;
    }
    DrawSlot(i, p, Family::kMain);
    if (ghost) {
      // Ghost constants and shader variant are shared by the whole loop, so both are put back, or
      // the next slot would be drawn with this part's effect.
      if (flver) flver->ApplyGhost(time, effectId_, 1.0f, 0, &light);
      p.shaderVariant = core_.shaderVariant;
    }
  }
}

}  // namespace NS_ZARN
