// The game-thread writers of the model and assembled-model draw entities' commands.
#include <cstring>

#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/Model/MdlObj.h"

namespace NS_ZARN {

namespace {

using Writer = TLHG::HGCommandWriter;

// The count, then room for the matrices at 16.
Mtx34* BeginMatrices(Writer* w, tl_uint32 kind, tl_uint32 entity, tl_int32 count) {
  w->BeginPacket(kind, entity);
  // A negative count is sent as 0; cast directly, -1 would become 4294967295 matrices.
  const tl_uint32 n = count > 0 ? static_cast<tl_uint32>(count) : 0u;
  w->PutU32(n);
  // Null means there is nothing to fill, not that the packet failed to open. The packet is still
  // open on return, so the caller must call EndPacket in either case.
  return n ? static_cast<Mtx34*>(w->Reserve(static_cast<tl_size>(n) * sizeof(Mtx34), 16)) : nullptr;
}

// Sends the matrices as they stand. They are copied before the return, so later changes to the set
// do not reach this packet.
void Copied(Writer* w, tl_uint32 kind, tl_uint32 entity, const MdlMtx& set) {
  if (Mtx34* out = BeginMatrices(w, kind, entity, set.matrixCount)) {
    std::memcpy(out, set.matrices, static_cast<tl_size>(set.matrixCount) * sizeof(Mtx34));
  }
  // Outside the if on purpose of the format: an empty set still sends a complete packet with a
  // count of 0.
  w->EndPacket();
}

// Writes the products straight into the reserved room, with no temporary array. The packet has the
// same layout as the one from Copied, so it does not show that a world matrix was applied.
void Multiplied(Writer* w, tl_uint32 kind, tl_uint32 entity, const MdlMtx& set, const Mtx34& world) {
  if (Mtx34* out = BeginMatrices(w, kind, entity, set.matrixCount)) MdlMtx::TransformAllToWorldInto(out, world, set);
  w->EndPacket();
}

// Like Multiplied, but the result also depends on the bones of the given model. That work is done
// now, so the packet holds finished matrices and no reference to the bones.
void Composed(Writer* w, tl_uint32 kind, tl_uint32 entity, const MdlMtx& set, const Mtx34& world,
              const MdlObj& bones) {
  if (Mtx34* out = BeginMatrices(w, kind, entity, set.matrixCount)) {
    MdlMtx::ComposeToWorldInto(out, world, set, bones);
  }
  w->EndPacket();
}

void Byte(Writer* w, tl_uint32 kind, tl_uint32 entity, tl_uint8 value) {
  w->BeginPacket(kind, entity);
  w->PutU8(value);
  w->EndPacket();
}

// Signed values come through here as their bit pattern: -1 is sent as 0xFFFFFFFF and has to be
// cast back when read.
void Word(Writer* w, tl_uint32 kind, tl_uint32 entity, tl_uint32 value) {
  w->BeginPacket(kind, entity);
  w->PutU32(value);
  w->EndPacket();
}

void Float(Writer* w, tl_uint32 kind, tl_uint32 entity, tl_float32 value) {
  w->BeginPacket(kind, entity);
  w->PutF32(value);
  w->EndPacket();
}

// Reserves 16 bytes on a 16-byte boundary, so the vector may be preceded by padding that a reader
// has to skip in the same way.
void Vector(Writer* w, tl_uint32 kind, tl_uint32 entity, const Vec4& v) {
  w->BeginPacket(kind, entity);
  std::memcpy(w->Reserve(16, 16), &v, 16);
  w->EndPacket();
}

// Two plain words in argument order. AsmModelSetEnvWords shares this layout, so a change here
// alters both commands.
void Masks(Writer* w, tl_uint32 kind, tl_uint32 entity, tl_uint32 a, tl_uint32 b) {
  w->BeginPacket(kind, entity);
  w->PutU32(a);
  w->PutU32(b);
  w->EndPacket();
}

// Sends only where the blends should go and how long they take. The fields carry no tags, so
// duration, light, fog, scattering is a fixed order shared with the reader.
void Targets(Writer* w, tl_uint32 entity, tl_float32 duration, tl_int32 light, tl_int32 fog, tl_int32 scattering) {
  w->BeginPacket(kCmdModelSetDrawParamTargets, entity);
  w->PutF32(duration);
  w->PutU32(static_cast<tl_uint32>(light));
  w->PutU32(static_cast<tl_uint32>(fog));
  w->PutU32(static_cast<tl_uint32>(scattering));
  w->EndPacket();
}

// Sends the full state of the three blends, including how far each has run, where Targets sends
// just ids and one duration.
void Blends(Writer* w, tl_uint32 entity, const ZarnDrawParam& param) {
  w->BeginPacket(kCmdModelSetDrawParam, entity);
  // The order light, fog, scattering is part of the format. Each blend adds 16 bytes of values:
  // two 16-bit ids and three floats.
  for (const ParamBlend* b : {&param.light, &param.fog, &param.scattering}) {
    // Ids travel as 16 bits, so -1 is sent as 65535 and must be read back as a signed 16-bit
    // value.
    w->PutU16(static_cast<tl_uint16>(b->fromId));
    w->PutU16(static_cast<tl_uint16>(b->toId));
    w->PutF32(b->factor);
    w->PutF32(b->duration);
    w->PutF32(b->elapsed);
  }
  w->EndPacket();
}

// The duration comes first and the id second, the reverse of the parameter order seen in
// ModelSetEffectParam, where the id leads.
void OwnBlend(Writer* w, tl_uint32 entity, tl_float32 duration, tl_int16 id) {
  w->BeginPacket(kCmdModelSetOwnBlendTarget, entity);
  w->PutF32(duration);
  w->PutU16(static_cast<tl_uint16>(id));
  w->EndPacket();
}

// The kind and the entity are the whole message; there is no payload.
void None(Writer* w, tl_uint32 kind, tl_uint32 entity) {
  w->BeginPacket(kind, entity);
  w->EndPacket();
}

}  // namespace

// ---- model

void HGCommandWriter::ModelSetBoneMatrices(Writer* w, tl_uint32 e, const MdlMtx& set) {
  // The copied, multiplied and composed writers all send this one kind. They differ in how the
  // matrices are made, not in what the reader receives.
  Copied(w, kCmdModelSetBoneMatrices, e, set);
}
void HGCommandWriter::ModelSetBoneMatricesMultiplied(Writer* w, tl_uint32 e, const MdlMtx& set, const Mtx34& world) {
  Multiplied(w, kCmdModelSetBoneMatrices, e, set, world);
}
void HGCommandWriter::ModelSetBoneMatricesComposed(Writer* w, tl_uint32 e, const MdlMtx& set, const Mtx34& world,
                                                   const MdlObj& bones) {
  Composed(w, kCmdModelSetBoneMatrices, e, set, world, bones);
}
void HGCommandWriter::ModelSetVisible(Writer* w, tl_uint32 e, tl_uint8 v) { Byte(w, kCmdModelSetVisible, e, v); }
void HGCommandWriter::ModelSetMeshMasks(Writer* w, tl_uint32 e, tl_uint32 a, tl_uint32 b) {
  Masks(w, kCmdModelSetMeshMasks, e, a, b);
}
// The variant keeps its sign only through the bit pattern, as described at Word.
void HGCommandWriter::ModelSetShaderVariant(Writer* w, tl_uint32 e, tl_int32 v) {
  Word(w, kCmdModelSetShaderVariant, e, static_cast<tl_uint32>(v));
}
// The id goes before the weight. AsmModelSetEffectId uses the same kind with the id alone, so the
// two payloads differ in length.
void HGCommandWriter::ModelSetEffectParam(Writer* w, tl_uint32 e, tl_int32 id, tl_float32 weight) {
  w->BeginPacket(kCmdModelSetEffectParam, e);
  w->PutU32(static_cast<tl_uint32>(id));
  w->PutF32(weight);
  w->EndPacket();
}
void HGCommandWriter::ModelSetDrawParamTargets(Writer* w, tl_uint32 e, tl_float32 d, tl_int32 l, tl_int32 f,
                                               tl_int32 s) {
  Targets(w, e, d, l, f, s);
}
// Replaces targets and progress together, while ModelSetDrawParamTargets names new targets only.
void HGCommandWriter::ModelSetDrawParam(Writer* w, tl_uint32 e, const ZarnDrawParam& p) { Blends(w, e, p); }
void HGCommandWriter::ModelSetAlpha(Writer* w, tl_uint32 e, tl_float32 a) { Float(w, kCmdModelSetAlpha, e, a); }
void HGCommandWriter::ModelSetLightScale(Writer* w, tl_uint32 e, tl_float32 s) {
  Float(w, kCmdModelSetLightScale, e, s);
}
void HGCommandWriter::ModelSetOwnBlendTarget(Writer* w, tl_uint32 e, tl_float32 d, tl_int16 id) {
  OwnBlend(w, e, d, id);
}
// Carries the step as a float; nothing is advanced on the calling side.
void HGCommandWriter::ModelAdvanceBlends(Writer* w, tl_uint32 e, tl_float32 s) {
  Float(w, kCmdModelAdvanceBlends, e, s);
}
void HGCommandWriter::ModelClearHistory(Writer* w, tl_uint32 e) { None(w, kCmdModelClearHistory, e); }
void HGCommandWriter::ModelSetShadowSkip(Writer* w, tl_uint32 e, tl_uint8 s) {
  Byte(w, kCmdModelSetShadowSkip, e, s);
}

// ---- assembled model

void HGCommandWriter::AsmModelSetBoneMatrices(Writer* w, tl_uint32 e, const MdlMtx& set) {
  // Assembled models reuse the kCmdModel kinds for what they share with plain models, through the
  // same helpers. A layout change in a helper therefore changes both families at once.
  Copied(w, kCmdModelSetBoneMatrices, e, set);
}
void HGCommandWriter::AsmModelSetBoneMatricesMultiplied(Writer* w, tl_uint32 e, const MdlMtx& set,
                                                        const Mtx34& world) {
  Multiplied(w, kCmdModelSetBoneMatrices, e, set, world);
}
void HGCommandWriter::AsmModelSetBoneMatricesComposed(Writer* w, tl_uint32 e, const MdlMtx& set, const Mtx34& world,
                                                      const MdlObj& bones) {
  Composed(w, kCmdModelSetBoneMatrices, e, set, world, bones);
}
// Position has a kind of its own, with no counterpart among the plain model writers above.
void HGCommandWriter::AsmModelSetPosition(Writer* w, tl_uint32 e, const Vec4& p) {
  Vector(w, kCmdAsmModelSetPosition, e, p);
}
void HGCommandWriter::AsmModelSetVisible(Writer* w, tl_uint32 e, tl_uint8 v) { Byte(w, kCmdModelSetVisible, e, v); }
void HGCommandWriter::AsmModelSetMeshMasks(Writer* w, tl_uint32 e, tl_uint32 a, tl_uint32 b) {
  Masks(w, kCmdModelSetMeshMasks, e, a, b);
}
void HGCommandWriter::AsmModelSetShaderVariant(Writer* w, tl_uint32 e, tl_int32 v) {
  Word(w, kCmdModelSetShaderVariant, e, static_cast<tl_uint32>(v));
}
// Writes no weight after the id. The weights of an assembled model are sent per part by
// AsmModelSetParts.
void HGCommandWriter::AsmModelSetEffectId(Writer* w, tl_uint32 e, tl_int32 id) {
  Word(w, kCmdModelSetEffectParam, e, static_cast<tl_uint32>(id));
}
void HGCommandWriter::AsmModelSetDrawParamTargets(Writer* w, tl_uint32 e, tl_float32 d, tl_int32 l, tl_int32 f,
                                                  tl_int32 s) {
  Targets(w, e, d, l, f, s);
}
void HGCommandWriter::AsmModelSetDrawParam(Writer* w, tl_uint32 e, const ZarnDrawParam& p) { Blends(w, e, p); }
void HGCommandWriter::AsmModelSetAlpha(Writer* w, tl_uint32 e, tl_float32 a) { Float(w, kCmdModelSetAlpha, e, a); }
void HGCommandWriter::AsmModelSetLightScale(Writer* w, tl_uint32 e, tl_float32 s) {
  Float(w, kCmdModelSetLightScale, e, s);
}
void HGCommandWriter::AsmModelSetScale(Writer* w, tl_uint32 e, const Vec4& s) { Vector(w, kCmdAsmModelSetScale, e, s); }
void HGCommandWriter::AsmModelSetOwnBlendTarget(Writer* w, tl_uint32 e, tl_float32 d, tl_int16 id) {
  OwnBlend(w, e, d, id);
}
void HGCommandWriter::AsmModelAdvanceBlends(Writer* w, tl_uint32 e, tl_float32 s) {
  Float(w, kCmdModelAdvanceBlends, e, s);
}
void HGCommandWriter::AsmModelClearHistory(Writer* w, tl_uint32 e) { None(w, kCmdModelClearHistory, e); }
void HGCommandWriter::AsmModelSetShadowSkip(Writer* w, tl_uint32 e, tl_uint8 s) {
  Byte(w, kCmdModelSetShadowSkip, e, s);
}
// Sends the whole part list in one packet. The array can be reused after the call since its fields
// are copied, but each model goes as an address and so has to outlive the reading of the packet.
void HGCommandWriter::AsmModelSetParts(Writer* w, tl_uint32 e, const AsmModelPart* parts, tl_int32 count) {
  w->BeginPacket(kCmdAsmModelSetParts, e);
  // Clamping first keeps the unsigned loop from running billions of times on a negative count.
  // With a count of 0 the parts pointer is never read.
  const tl_uint32 n = count > 0 ? static_cast<tl_uint32>(count) : 0u;
  w->PutU32(n);
  for (tl_uint32 i = 0; i < n; ++i) {
    w->PutAddress(parts[i].model);
    // After the address each part adds 8 bytes of values: two single bytes, a 16-bit id and a
    // float. The sequence must match the reader field by field.
    w->PutU8(parts[i].effectId);
    w->PutU8(parts[i].flags);
    w->PutU16(static_cast<tl_uint16>(parts[i].dummyId));
    w->PutF32(parts[i].effectWeight);
  }
  w->EndPacket();
}
// Does not go through BeginMatrices, because the part index and the set's mode have to come before
// the count. The mode is sent only here; Copied leaves it out.
void HGCommandWriter::AsmModelSetPartMatrices(Writer* w, tl_uint32 e, tl_int32 part, const MdlMtx& set) {
  w->BeginPacket(kCmdAsmModelSetPartMatrices, e);
  w->PutU32(static_cast<tl_uint32>(part));
  w->PutU32(static_cast<tl_uint32>(set.mode));
  const tl_uint32 n = set.matrixCount > 0 ? static_cast<tl_uint32>(set.matrixCount) : 0u;
  w->PutU32(n);
  // The three words before this take 12 bytes, so aligning to 16 can leave a gap before the first
  // matrix. A count of 0 reserves nothing and leaves set.matrices unread.
  if (n) std::memcpy(w->Reserve(static_cast<tl_size>(n) * sizeof(Mtx34), 16), set.matrices, n * sizeof(Mtx34));
  w->EndPacket();
}
// The color is sent as four raw components, with no clamping or conversion.
void HGCommandWriter::AsmModelSetSkinColor(Writer* w, tl_uint32 e, const Vec4& c) {
  Vector(w, kCmdAsmModelSetSkinColor, e, c);
}
void HGCommandWriter::AsmModelSetHairColor(Writer* w, tl_uint32 e, const Vec4& c) {
  Vector(w, kCmdAsmModelSetHairColor, e, c);
}
void HGCommandWriter::AsmModelSetEnvVector(Writer* w, tl_uint32 e, const Vec4& v) {
  Vector(w, kCmdAsmModelSetEnvVector, e, v);
}
// Borrows the two-word layout of Masks; the words are passed through unchanged.
void HGCommandWriter::AsmModelSetEnvWords(Writer* w, tl_uint32 e, tl_uint32 a, tl_uint32 b) {
  Masks(w, kCmdAsmModelSetEnvWords, e, a, b);
}

}  // namespace NS_ZARN
