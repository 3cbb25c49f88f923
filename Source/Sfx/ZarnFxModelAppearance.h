// The game's side of the effects drawn as models (particle kinds 3 and 61, cluster kind
// 108): the resource record the instance host sends with a model appearance (the draw
// environment, the effect model "s%05d" and the blend kind) with the stage and group
// masks its model gives, the texture-animation offset of a sprite-sheet frame, and the
// model's orientation by its orientation type.
//
// The resource queries run on the game thread (the effects adapter asks them when it
// sends an appearance to its draw entity). The orientation and the offset are the draw
// side's arithmetic.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace ZE4VA {
class FXHGGraphicsResourceManager;
}

namespace NS_ZARN {

class FlverModel;
class FlverResCap;
class MdlMtx;

// The record a model appearance's resource query fills (three 32-bit words). The model
// word names the effect model by its number while its model resource exists (the record
// crosses to the graphics thread as bytes, where a pointer has no room); -1 without one.
struct ModelAppearanceResources {
  tl_uint32 drawEnv;
  tl_int32 model;
  tl_uint32 blendKind;
};
static_assert(sizeof(ModelAppearanceResources) == 12, "the record is three words");

// The effect model's resource name of a model number: "s" and five zero-padded digits.
void ZarnFxFormatModelName(tl_int32 number, tl_wchar (&out)[16]);

// What the queries need of an effect model: whether it is loaded, the OR of its
// materials' stage masks of material kinds 0 and 1, and whether a material carries the
// model layer's flag 0x20.
struct ZarnFxModelFacts {
  bool exists = false;  // a model resource of the name
  bool loaded = false;  // its model is loaded
  tl_uint32 stageMaskKind0 = 0;
  tl_uint32 stageMaskKind1 = 0;
  bool anyFlag20 = false;
  const MdlMtx* bindPose = nullptr;  // the loaded model's bind pose
  const FlverModel* model = nullptr;  // the loaded model
  FlverResCap* capsule = nullptr;     // its model resource (null: the model is not a resource's)
};
// The facts of the model resource of the name in the model resources (none: !exists).
// Installable for tests; the default reads FlverMan.
typedef ZarnFxModelFacts (*ZarnFxModelFactsSource)(const tl_wchar* name);
void ZarnFxSetModelFactsSource(ZarnFxModelFactsSource source);
ZarnFxModelFacts ZarnFxModelFactsOf(const FlverModel& model);

// The resource queries of the model appearances over the definition's block (the
// effects library's particle or cluster model block): 12 always; with a record it is
// filled and the masks set as the model gives them (particles: the stage mask from
// material kinds 0 and 1 and the group mask 8, or 136 when a material carries flag 0x20,
// over the resource interface's group mask; a model not loaded yet gives group mask 8
// and keeps the stage mask; no model keeps both. Clusters set only the stage mask, from
// material kind 0, once the model is loaded).
tl_uint32 QueryParticleModelResources(const void* block, ZE4VA::FXHGGraphicsResourceManager* resources, void* record,
                                      tl_uint32* stageMask, tl_uint32* groupMask);
tl_uint32 QueryClusterModelResources(const void* block, ZE4VA::FXHGGraphicsResourceManager* resources, void* record,
                                     tl_uint32* stageMask, tl_uint32* groupMask);

// The bind poses of the effect models the queries found loaded, copied on the game
// thread, so that the graphics thread's appearances start from them without reading the
// model resources (which the game thread changes): a copy of each model number, kept
// unchanged until ZarnFxForgetBindPoses (once the graphics thread is idle); null for a
// model not seen loaded. Either thread.
const MdlMtx* ZarnFxRememberedBindPose(tl_int32 modelNumber);
void ZarnFxForgetBindPoses();

// A draw object's use of a remembered effect model. While a use is held the model stays
// loaded, even once the binder that brought it has let it go: the remembered model holds
// a reference on its model resource, which is given back only when the binder has let
// go and no use is left.
struct ZarnFxModelUse {
  tl_int32 slot = -1;
  tl_uint32 epoch = 0;
  const FlverModel* model = nullptr;
};
// Graphics thread (any thread): the remembered model of the number, its bind pose copied
// into `pose` and one use counted; false (nothing counted) for a model never seen loaded
// or one whose binder has let it go.
bool ZarnFxAcquireRememberedModel(tl_int32 modelNumber, MdlMtx* pose, ZarnFxModelUse* use);
// Gives a use back (nothing for an empty one or one from before ZarnFxForgetBindPoses);
// the use is empty afterwards.
void ZarnFxReleaseRememberedModel(ZarnFxModelUse* use);
// Game thread, once a frame: a remembered model whose resource only the remembered model
// still holds is retired (no draw object takes it any more; a binder taking the resource
// again brings it back), and a retired one without uses gives its reference back, which
// frees the model. Answers how many were given back.
tl_int32 ZarnFxCollectReleasedModels();
// What the remembered models hold now: live ones, retired ones, uses held.
struct ZarnFxRememberedModelStats {
  tl_int32 live = 0;
  tl_int32 retired = 0;
  tl_int32 uses = 0;
  tl_int32 givenBack = 0;  // since the last ZarnFxForgetBindPoses
};
ZarnFxRememberedModelStats ZarnFxGetRememberedModelStats();

// What the particle and cluster queries with a record have seen (the game thread's; the
// program's report).
struct ZarnFxModelQueryStats {
  tl_int32 queries = 0;
  tl_int32 withModel = 0;
  tl_int32 loaded = 0;
  tl_int32 lastModel = -1;
  tl_uint32 lastStageMask = 0;
  tl_uint32 lastGroupMask = 0;
};
const ZarnFxModelQueryStats& ZarnFxGetModelQueryStats();
void ZarnFxResetModelQueryStats();

// The texture offset of a sprite sheet of `frames` frames in `columns` columns at the
// frame value (rounded half away from zero, taken modulo the frame count): (column /
// columns, row / rows). Fewer than two frames: the fixed offset.
Vec4 ZarnFxModelTextureOffset(tl_int32 columns, tl_int32 frames, tl_float32 frame, tl_float32 fixedU,
                              tl_float32 fixedV);

// The orientation rows of a model by its orientation type, with the position row of
// `own` (the particle's or cluster's own 4x4 matrix, row vectors); `camera` is the
// current camera's world matrix. Types 0 (particles: the world axes; clusters: their own)
// to 5; any other panics "invalid orientationType.".
Mtx44 ZarnFxModelOrientation(tl_int32 type, const Mtx44& own, const Mtx44& camera, bool cluster);

}  // namespace NS_ZARN
