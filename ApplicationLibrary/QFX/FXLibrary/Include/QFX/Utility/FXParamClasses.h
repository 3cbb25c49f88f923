// The stored and reference parameter classes, by family. Each answers its own runtime
// class; their type codes are in FXParamTypeRegistry.h.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamSequences.h"

namespace QFX {

// Stored single values.
class FXIntParamReal : public FXValueParamReal<FXIntParamReal, FXIntParam> {
  // The runtime class is declared in each leaf and not in the template, because one template
  // serves many kinds. Type checks such as the one in the sequences' CopyTo rely on it to tell the
  // kinds apart before they cast.
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatParamReal : public FXValueParamReal<FXFloatParamReal, FXFloatParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBAParamReal : public FXValueParamReal<FXRGBAParamReal, FXRGBAParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosParamReal : public FXValueParamReal<FXPosParamReal, FXPosParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirParamReal : public FXValueParamReal<FXPosDirParamReal, FXPosDirParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickParamReal : public FXValueParamReal<FXTickParamReal, FXTickParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXBillboardParamReal : public FXValueParamReal<FXBillboardParamReal, FXBillboardParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRenderModelParamReal : public FXValueParamReal<FXRenderModelParamReal, FXRenderModelParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXInstanceParamReal : public FXValueParamReal<FXInstanceParamReal, FXInstanceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXElementParamReal : public FXValueParamReal<FXElementParamReal, FXElementParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXSoundParamReal : public FXValueParamReal<FXSoundParamReal, FXSoundParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXAnimationParamReal : public FXValueParamReal<FXAnimationParamReal, FXAnimationParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Stored Effect, Action and Callback definitions.
class FXEffectParamReal : public FXDefinitionParamReal<FXEffectParamReal, FXEffectParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXActionParamReal : public FXDefinitionParamReal<FXActionParamReal, FXActionParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXCallbackParamReal : public FXDefinitionParamReal<FXCallbackParamReal, FXCallbackParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Stored arrays.
class FXIntArrayParamReal : public FXArrayParamReal<FXIntArrayParamReal, FXIntArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatArrayParamReal : public FXArrayParamReal<FXFloatArrayParamReal, FXFloatArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBAArrayParamReal : public FXArrayParamReal<FXRGBAArrayParamReal, FXRGBAArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosArrayParamReal : public FXArrayParamReal<FXPosArrayParamReal, FXPosArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirArrayParamReal : public FXArrayParamReal<FXPosDirArrayParamReal, FXPosDirArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Stored keyframe sequences (the Tick sequences are made at run time only).
class FXIntSequenceParamReal : public FXSequenceParamReal<FXIntSequenceParamReal, FXIntSequenceParam, 0> {
  // The first template argument has to be the class itself: Clone makes a new Self, and CopyTo
  // casts its target to Self once IsSameOrBaseClassOf has accepted it. A neighbour's name left
  // there would clone into the wrong class.
  TL_DECLARE_RUNTIME_CLASS();
};
// Mode 2 wraps the time before the key search. With keys at 0, 0.5 and 2 s, a time of 4.75 s
// becomes 4750 mod 2000 = 750 ms and picks the key at 0.5 s. A negative time stays negative after
// the wrap and gives the first key.
class FXIntCyclicSequenceParamReal : public FXSequenceParamReal<FXIntCyclicSequenceParamReal, FXIntSequenceParam, 2> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Integer blends are computed in double and then truncated: halfway between the values 10 and 13
// the result is 11.5, stored as 11. Past the last key the last value holds.
class FXIntLinearSequenceParamReal : public FXSequenceParamReal<FXIntLinearSequenceParamReal, FXIntSequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
// At the last key time the wrap returns to 0, so with more than one key and a non-zero period the
// last value is approached but not reached. Keys of 0 at 0 s and 8 at 2 s give 6 at 1.5 s and 0 at
// 2 s; a smooth loop needs equal first and last values.
class FXIntLinearCyclicSequenceParamReal
    : public FXSequenceParamReal<FXIntLinearCyclicSequenceParamReal, FXIntSequenceParam, 3> {
  TL_DECLARE_RUNTIME_CLASS();
};
// A curve of more than one key takes 4 bytes for the count and 8 for each key, so 28 bytes for
// three keys. A single key shrinks to a 4-byte constant, or to no data when its value is 0.
// GetCurveSize and WriteCurve must agree on this, since blocks are sized before they are written.
class FXFloatSequenceParamReal : public FXSequenceParamReal<FXFloatSequenceParamReal, FXFloatSequenceParam, 0> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatCyclicSequenceParamReal
    : public FXSequenceParamReal<FXFloatCyclicSequenceParamReal, FXFloatSequenceParam, 2> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatLinearSequenceParamReal
    : public FXSequenceParamReal<FXFloatLinearSequenceParamReal, FXFloatSequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatLinearCyclicSequenceParamReal
    : public FXSequenceParamReal<FXFloatLinearCyclicSequenceParamReal, FXFloatSequenceParam, 3> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Eased modes hold three values per key: all key values first, then the angle pairs. With three
// keys, the values are at 0 to 2 and the angles of key 1 at 5 and 6. The compiled curve splits the
// pairs into a column of start angles and a column of end angles, 4 + 16 * 3 = 52 bytes in all.
class FXFloatCubicSequenceParamReal
    : public FXSequenceParamReal<FXFloatCubicSequenceParamReal, FXFloatSequenceParam, 4> {
  TL_DECLARE_RUNTIME_CLASS();
};
// The wrap runs first and the eased search then clamps: a time at or before the first key gives
// the first value, one at or after the last key gives the last.
class FXFloatCubicCyclicSequenceParamReal
    : public FXSequenceParamReal<FXFloatCubicCyclicSequenceParamReal, FXFloatSequenceParam, 5> {
  TL_DECLARE_RUNTIME_CLASS();
};
// A curve carries one component, so a colour is compiled by one WriteCurve call per component.
// GetMaximum replaces its candidate only when a key is larger in every component: with red (1, 0,
// 0, 1) followed by green (0, 1, 0, 1), the result stays red.
class FXRGBASequenceParamReal : public FXSequenceParamReal<FXRGBASequenceParamReal, FXRGBASequenceParam, 0> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBACyclicSequenceParamReal
    : public FXSequenceParamReal<FXRGBACyclicSequenceParamReal, FXRGBASequenceParam, 2> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBALinearSequenceParamReal
    : public FXSequenceParamReal<FXRGBALinearSequenceParamReal, FXRGBASequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBALinearCyclicSequenceParamReal
    : public FXSequenceParamReal<FXRGBALinearCyclicSequenceParamReal, FXRGBASequenceParam, 3> {
  TL_DECLARE_RUNTIME_CLASS();
};
// The angles are stored as colours too, so each channel eases along its own curve between the same
// two keys.
class FXRGBACubicSequenceParamReal : public FXSequenceParamReal<FXRGBACubicSequenceParamReal, FXRGBASequenceParam, 4> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBACubicCyclicSequenceParamReal
    : public FXSequenceParamReal<FXRGBACubicCyclicSequenceParamReal, FXRGBASequenceParam, 5> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Clone and CopyTo go through Resize, which gives the target key arrays of its own, even when this
// object's keys belong to an image. Keys that did not come from Resize are not marked as owned, so
// FreeKeys leaves them alone.
class FXPosSequenceParamReal : public FXSequenceParamReal<FXPosSequenceParamReal, FXPosSequenceParam, 0> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosCyclicSequenceParamReal : public FXSequenceParamReal<FXPosCyclicSequenceParamReal, FXPosSequenceParam, 2> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosLinearSequenceParamReal : public FXSequenceParamReal<FXPosLinearSequenceParamReal, FXPosSequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosLinearCyclicSequenceParamReal
    : public FXSequenceParamReal<FXPosLinearCyclicSequenceParamReal, FXPosSequenceParam, 3> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosCubicSequenceParamReal : public FXSequenceParamReal<FXPosCubicSequenceParamReal, FXPosSequenceParam, 4> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosCubicCyclicSequenceParamReal
    : public FXSequenceParamReal<FXPosCubicCyclicSequenceParamReal, FXPosSequenceParam, 5> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Poses have no order: Above and Below answer false for them, so GetMaximum and GetMinimum both
// return the value of the first key.
class FXPosDirSequenceParamReal : public FXSequenceParamReal<FXPosDirSequenceParamReal, FXPosDirSequenceParam, 0> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirCyclicSequenceParamReal
    : public FXSequenceParamReal<FXPosDirCyclicSequenceParamReal, FXPosDirSequenceParam, 2> {
  TL_DECLARE_RUNTIME_CLASS();
};
// The position blends per component, but the rotation goes through Slerp, because a component
// blend of two unit quaternions would not keep unit length.
class FXPosDirLinearSequenceParamReal
    : public FXSequenceParamReal<FXPosDirLinearSequenceParamReal, FXPosDirSequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirLinearCyclicSequenceParamReal
    : public FXSequenceParamReal<FXPosDirLinearCyclicSequenceParamReal, FXPosDirSequenceParam, 3> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Keys are filled by calling Resize first and SetKey after it; with a count of 0, SetKey returns
// false. SetKey does not sort, so the caller must keep the times ascending for the key search.
class FXTickSequenceParamReal : public FXSequenceParamReal<FXTickSequenceParamReal, FXTickSequenceParam, 0> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickLinearSequenceParamReal
    : public FXSequenceParamReal<FXTickLinearSequenceParamReal, FXTickSequenceParam, 1> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Random bases.
class FXIntSequenceParamRandomSingleBase
    : public FXSequenceParamRandomSingleBase<FXIntSequenceParamRandomSingleBase, FXIntSequenceParam> {
  // Evaluate swaps the ends if they are reversed. A range of 2 to 5 compiles to type 25 with the
  // words 1.0, 2 and 3: a constant, the minimum and the width. Equal ends compile to a plain
  // constant.
  TL_DECLARE_RUNTIME_CLASS();
};
// As a modifier it raises the target's type by one and appends 8 bytes: a linear curve of three
// keys goes from type 4 and 28 bytes to type 5 and 36 bytes. An odd type already carries a random
// factor and is refused.
class FXFloatSequenceParamRandomSingleBase
    : public FXSequenceParamRandomSingleBase<FXFloatSequenceParamRandomSingleBase, FXFloatSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Each channel whose ends differ draws separately, so a range between two greys yields tinted
// colours. Channels with equal ends consume no random number.
class FXRGBASequenceParamRandomSingleBase
    : public FXSequenceParamRandomSingleBase<FXRGBASequenceParamRandomSingleBase, FXRGBASequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Two evaluations at the same time can differ, so a caller that needs a steady value must keep the
// one it drew.
class FXTickSequenceParamRandomSingleBase
    : public FXSequenceParamRandomSingleBase<FXTickSequenceParamRandomSingleBase, FXTickSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// For an inner value of 10 and a range of 0.25 the ends are 7.5 and 12.5, truncated to 7 and 12
// before the draw. With -10 they come out as -7 and -12, which DrawInt swaps.
class FXIntSequenceParamRandomSequenceBase
    : public FXSequenceParamRandomSequenceBase<FXIntSequenceParamRandomSequenceBase, FXIntSequenceParam, tl_float32> {
  TL_DECLARE_RUNTIME_CLASS();
};
// The compiled factor is stored as 1 - r and 2r, so a range of 0.25 appends 0.75 and 0.5. CopyTo
// needs a target that already has an inner sequence, because it copies into that object and does
// not create one.
class FXFloatSequenceParamRandomSequenceBase
    : public FXSequenceParamRandomSequenceBase<FXFloatSequenceParamRandomSequenceBase, FXFloatSequenceParam,
                                               tl_float32> {
  TL_DECLARE_RUNTIME_CLASS();
};
// The range is itself a colour, one spread per channel. GetMaximum and GetMinimum return the inner
// extremes without widening them by the range, unlike the integer and float forms.
class FXRGBASequenceParamRandomSequenceBase
    : public FXSequenceParamRandomSequenceBase<FXRGBASequenceParamRandomSequenceBase, FXRGBASequenceParam,
                                               FXColorRGBA> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickSequenceParamRandomSequenceBase
    : public FXSequenceParamRandomSequenceBase<FXTickSequenceParamRandomSequenceBase, FXTickSequenceParam,
                                               tl_float32> {
  TL_DECLARE_RUNTIME_CLASS();
};
// Runtime sequences, each over the stored class of its keys.
#define QFX_RUNTIME(Name, Real, Linear)                                  \
  class Name : public FXSequenceParamRuntime<Name, Real, Linear> {       \
    TL_DECLARE_RUNTIME_CLASS();                                          \
  };
// The Linear flag must match the mode of the stored class, since Evaluate blends by the flag. With
// keys of 1 at 0 and 3 at 10 and a runtime value of 5, the linear form gives 2 and the step form
// 1, each then multiplied by the child. WriteCurve needs at least one key and adds the external
// factor by raising the child's type by two, so a linear child of type 4 becomes 6.
QFX_RUNTIME(FXIntSequenceParamRuntime, FXIntSequenceParamReal, false)
QFX_RUNTIME(FXIntLinearSequenceParamRuntime, FXIntLinearSequenceParamReal, true)
QFX_RUNTIME(FXFloatSequenceParamRuntime, FXFloatSequenceParamReal, false)
QFX_RUNTIME(FXFloatLinearSequenceParamRuntime, FXFloatLinearSequenceParamReal, true)
QFX_RUNTIME(FXRGBASequenceParamRuntime, FXRGBASequenceParamReal, false)
QFX_RUNTIME(FXRGBALinearSequenceParamRuntime, FXRGBALinearSequenceParamReal, true)
QFX_RUNTIME(FXTickSequenceParamRuntime, FXTickSequenceParamReal, false)
QFX_RUNTIME(FXTickLinearSequenceParamRuntime, FXTickLinearSequenceParamReal, true)
#undef QFX_RUNTIME
// References.
class FXIntParamRef : public FXParamRef<FXIntParamRef, FXIntParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXIntArrayParamRef : public FXParamRef<FXIntArrayParamRef, FXIntArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// A sequence reference can be the inner sequence of a random sequence base. Since it may resolve
// to a random or runtime form, Clone there checks TakesRandomFactor on the result and returns null
// if it does not fit.
class FXIntSequenceParamRef : public FXParamRef<FXIntSequenceParamRef, FXIntSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatParamRef : public FXParamRef<FXFloatParamRef, FXFloatParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatArrayParamRef : public FXParamRef<FXFloatArrayParamRef, FXFloatArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatSequenceParamRef : public FXParamRef<FXFloatSequenceParamRef, FXFloatSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBAParamRef : public FXParamRef<FXRGBAParamRef, FXRGBAParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBAArrayParamRef : public FXParamRef<FXRGBAArrayParamRef, FXRGBAArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBASequenceParamRef : public FXParamRef<FXRGBASequenceParamRef, FXRGBASequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosParamRef : public FXParamRef<FXPosParamRef, FXPosParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosArrayParamRef : public FXParamRef<FXPosArrayParamRef, FXPosArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosSequenceParamRef : public FXParamRef<FXPosSequenceParamRef, FXPosSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirParamRef : public FXParamRef<FXPosDirParamRef, FXPosDirParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirArrayParamRef : public FXParamRef<FXPosDirArrayParamRef, FXPosDirArrayParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXPosDirSequenceParamRef : public FXParamRef<FXPosDirSequenceParamRef, FXPosDirSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXEffectParamRef : public FXParamRef<FXEffectParamRef, FXEffectParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXActionParamRef : public FXParamRef<FXActionParamRef, FXActionParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXCallbackParamRef : public FXParamRef<FXCallbackParamRef, FXCallbackParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXBillboardParamRef : public FXParamRef<FXBillboardParamRef, FXBillboardParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRenderModelParamRef : public FXParamRef<FXRenderModelParamRef, FXRenderModelParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXInstanceParamRef : public FXParamRef<FXInstanceParamRef, FXInstanceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXElementParamRef : public FXParamRef<FXElementParamRef, FXElementParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXSoundParamRef : public FXParamRef<FXSoundParamRef, FXSoundParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXAnimationParamRef : public FXParamRef<FXAnimationParamRef, FXAnimationParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickParamRef : public FXParamRef<FXTickParamRef, FXTickParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickSequenceParamRef : public FXParamRef<FXTickSequenceParamRef, FXTickSequenceParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
// References into an ancestor instance.
class FXIntParamParentRef : public FXParamParentRef<FXIntParamParentRef, FXIntParam> {
  // Each kind with a parent reference has a matching empty default below; a new kind needs both.
  TL_DECLARE_RUNTIME_CLASS();
};
class FXFloatParamParentRef : public FXParamParentRef<FXFloatParamParentRef, FXFloatParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRGBAParamParentRef : public FXParamParentRef<FXRGBAParamParentRef, FXRGBAParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXBillboardParamParentRef : public FXParamParentRef<FXBillboardParamParentRef, FXBillboardParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXSoundParamParentRef : public FXParamParentRef<FXSoundParamParentRef, FXSoundParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXRenderModelParamParentRef : public FXParamParentRef<FXRenderModelParamParentRef, FXRenderModelParam> {
  TL_DECLARE_RUNTIME_CLASS();
};
class FXTickParamParentRef : public FXParamParentRef<FXTickParamParentRef, FXTickParam> {
  TL_DECLARE_RUNTIME_CLASS();
};

// The empty defaults a parent reference stands on when its climb runs out of ancestors
// (or its target is missing): one shared, writable object per kind, built on first use
// and destroyed at exit in the reverse order of first use. Integer, float, tick and the
// identifiers hold 0; the colour is opaque white (1, 1, 1, 1). A value stored into one is
// seen by every later use. The first call of one accessor must not race another.
FXIntParamReal* FXGetEmptyIntParam();
// The caller gets a shared object it must not delete. As a factor, its 0 turns a product into 0.
FXFloatParamReal* FXGetEmptyFloatParam();
// White is the neutral factor of the per-component colour product, so multiplying by this default
// leaves a colour unchanged.
FXRGBAParamReal* FXGetEmptyRGBAParam();
FXTickParamReal* FXGetEmptyTickParam();
FXBillboardParamReal* FXGetEmptyBillboardParam();
FXSoundParamReal* FXGetEmptySoundParam();
FXRenderModelParamReal* FXGetEmptyRenderModelParam();

}  // namespace QFX

namespace QFX {
// These declarations stop including files from instantiating the non-inline members themselves.
// One source file must hold the matching explicit instantiation for each, or the link fails.
extern template class FXDefinitionParamReal<FXEffectParamReal, FXEffectParam>;
extern template class FXDefinitionParamReal<FXActionParamReal, FXActionParam>;
extern template class FXDefinitionParamReal<FXCallbackParamReal, FXCallbackParam>;
}  // namespace QFX
