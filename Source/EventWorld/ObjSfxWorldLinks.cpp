/*
 * Connects the object effect sets to world objects and to the installed effect backend. Matrices
 * come from an object's model, are turned into row-major placements and are then passed by value
 * to the backend when an effect is spawned or moved. Later calls take the handle the spawn
 * returned and turn it back into the backend's own. Nothing is cached here: objects are looked up
 * and the backend fetched on each call, so a replaced or removed backend takes effect at once.
 */
#include "Source/EventWorld/ObjSfxWorldLinks.h"

#include <cmath>

#include "Source/Event/ObjSfxSet.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

namespace {

// The sets' matrices are the attach backend's placements: rows of four, the rotation at
// the left and the translation in the last column. The model's dummy-polygon matrices
// are the transpose (axes as rows, the position in the last row).
void ToPlacement(const Mtx44& m, tl_float32 (&out)[16]) {
  // The x position m.m[3][0] lands in out[3], y in out[7] and z in out[11].
  for (tl_int32 r = 0; r < 4; ++r) {
    for (tl_int32 c = 0; c < 4; ++c) out[r * 4 + c] = m.m[c][r];
  }
}

bool FinitePlacement(const tl_float32 (&m)[16]) {
  for (tl_float32 v : m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

AttachMatrix AsAttach(const tl_float32 (&m)[16]) {
  AttachMatrix a;
  for (tl_int32 i = 0; i < 16; ++i) a.m[i] = m[i];
  return a;
}

// A set's handle is the backend's handle plus one (0: none).
tl_int32 BackendHandle(ObjSfxHandle handle) {
  // Handle 1 gives backend handle 0; zero and values above the signed range give -1, which callers
  // test before reaching the backend.
  return handle != 0 && handle <= 0x7FFFFFFFu ? static_cast<tl_int32>(handle - 1u) : -1;
}

class WorldObjSfxLinks : public ObjSfxLinks {
 public:
  tl_int32 GetDmyPolyMatrices(tl_int32 objEntityId, tl_int32 dmyPolyId, tl_float32 (*out)[16],
                              tl_int32 capacity) override {
    const ObjIns* obj = FindObjInsByEntityId(objEntityId);
    void* model = obj ? obj->GetInstances().model : nullptr;
    if (!model || !out || capacity <= 0) return 0;
    // The cap keeps the lookup within the fixed local array.
    if (capacity > ObjSfxSet::kMaxEffects) capacity = ObjSfxSet::kMaxEffects;
    Mtx44 found[ObjSfxSet::kMaxEffects];
    const tl_int32 n = GetObjLinks().GetDmyPolyMatrices(model, dmyPolyId, found, capacity);
    for (tl_int32 i = 0; i < n && i < capacity; ++i) ToPlacement(found[i], out[i]);
    // The lookup's count may exceed the capacity, so the result is held to the matrices really
    // written.
    return n < capacity ? n : capacity;
  }
  ObjSfxHandle SpawnEffect(tl_int32 effectId, const tl_float32 (&matrix)[16]) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (!fx || effectId < 0 || !FinitePlacement(matrix)) return 0;
    const tl_int32 handle = fx->SpawnEffect(effectId, AsAttach(matrix));
    return handle >= 0 ? static_cast<ObjSfxHandle>(handle) + 1u : 0u;
  }
  bool IsAlive(ObjSfxHandle handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = BackendHandle(handle);
    // An effect counts as alive only while the backend resolves its handle to that same handle.
    return fx && h >= 0 && fx->ResolveEffect(h) == h;
  }
  void SetPlacement(ObjSfxHandle handle, const tl_float32 (&matrix)[16]) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = BackendHandle(handle);
    // A NaN or infinite matrix is dropped, leaving the effect at its last placement.
    if (fx && h >= 0 && FinitePlacement(matrix)) fx->SetEffectTransform(h, AsAttach(matrix));
  }
  void DeleteInstance(ObjSfxHandle handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = BackendHandle(handle);
    if (fx && h >= 0) fx->DeleteInstance(h);
  }
  void DeleteInstanceTree(ObjSfxHandle handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = BackendHandle(handle);
    if (fx && h >= 0) fx->DeleteInstanceTree(h);
  }
};

WorldObjSfxLinks g_objSfxWorldLinks;

}  // namespace

ObjSfxLinks& GetObjSfxWorldLinks() { return g_objSfxWorldLinks; }

}  // namespace NS_ZARN
