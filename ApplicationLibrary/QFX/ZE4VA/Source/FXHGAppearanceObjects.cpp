/*
 * Turns a resource record that arrives as an untyped pointer into a draw object of one appearance
 * kind, and passes that object's draws to the kind's draw routine. A creator chooses the object
 * and record types; the shared templates then check the input, allocate, run the library's Init
 * and last take the entity references. Draw works from the object's own copy of the record, so the
 * caller's record need not outlive the creator. The destructor gives the references back. The
 * resource callbacks at the end do the matching job on the filling side, giving an untyped record
 * pointer the type that the kind's fill function expects.
 */
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace ZE4VA {

namespace {

// The fog row the routines ask for: the default bank's first row (an owner's record id
// takes its place in the shader context).
constexpr tl_int32 kFogId = 0;
// The largest count that a Handles overload returns, reached by the distortion record. It sizes
// the scratch arrays in Take and the held_ array, and the overloads copy without a bound check, so
// a record with a seventh handle needs this raised first.
constexpr tl_uint32 kMaxHandles = 6;

// The handles a record references, in record order (0 for none); how many slots.
tl_uint32 Handles(const FXHGBillboardRecord& r, tl_uint32* out) {
  // The count returned must equal the number of entries here, because Take looks at that many
  // slots and no more. A handle added to the array but not to the count would be copied and then
  // neither looked up nor referenced.
  const tl_uint32 h[] = {r.texture, r.secondTexture, r.shaderSet, r.softTexture};
  std::memcpy(out, h, sizeof h);
  return 4;
}
tl_uint32 Handles(const FXHGTracerRecord& r, tl_uint32* out) {
  const tl_uint32 h[] = {r.texture, r.secondTexture, r.shaderSet};
  std::memcpy(out, h, sizeof h);
  return 3;
}
tl_uint32 Handles(const FXHGDistortionRecord& r, tl_uint32* out) {
  // Fills all of the kMaxHandles slots. The order here is also the order in which references are
  // taken and released, so the textures go before the shader set.
  const tl_uint32 h[] = {r.texture, r.secondTexture, r.thirdTexture, r.sceneTexture1, r.sceneTexture2, r.shaderSet};
  std::memcpy(out, h, sizeof h);
  return 6;
}
tl_uint32 Handles(const FXHGRadialBlurRecord& r, tl_uint32* out) {
  const tl_uint32 h[] = {r.texture, r.sceneTexture1, r.sceneTexture2, r.shaderSet};
  std::memcpy(out, h, sizeof h);
  return 4;
}
tl_uint32 Handles(const FXHGPointSpriteRecord& r, tl_uint32* out) {
  const tl_uint32 h[] = {r.texture, r.shaderSet};
  std::memcpy(out, h, sizeof h);
  return 2;
}
tl_uint32 Handles(const FXHGMultiTextureRecord& r, tl_uint32* out) {
  const tl_uint32 h[] = {r.texture, r.secondTexture, r.thirdTexture, r.shaderSet, r.softTexture};
  std::memcpy(out, h, sizeof h);
  return 5;
}
tl_uint32 Handles(const FXHGLineRecord& r, tl_uint32* out) {
  // With a single handle the value is stored directly; the other five slots keep the zeros that
  // Take put there.
  out[0] = r.shaderSet;
  return 1;
}

// One name over the differently named record checks, so that the creation templates can call Check
// and let the record type choose. A new record type needs an overload both here and of Handles
// before those templates compile for it.
bool Check(const FXHGBillboardRecord& r) { return FXHGCheckBillboardRecord(r); }
bool Check(const FXHGTracerRecord& r) { return FXHGCheckTracerRecord(r); }
bool Check(const FXHGDistortionRecord& r) { return FXHGCheckDistortionRecord(r); }
bool Check(const FXHGRadialBlurRecord& r) { return FXHGCheckRadialBlurRecord(r); }
bool Check(const FXHGPointSpriteRecord& r) { return FXHGCheckPointSpriteRecord(r); }
bool Check(const FXHGMultiTextureRecord& r) { return FXHGCheckMultiTextureRecord(r); }
bool Check(const FXHGLineRecord& r) { return FXHGCheckLineRecord(r); }

// The record and the references of a draw object: the entities are looked up and each
// gets one reference when the object is made, and loses it when the object goes.
template <class Record>
class HeldRecord {
 public:
  // False (nothing held) when a non-zero handle names no live entity.
  bool Take(TLHG::HGSystem* system, const Record& record) {
    // The copy is made before the handles are looked up, so a failed Take leaves the record filled
    // but no reference taken. Take overwrites held_ without releasing it, so it must run on an
    // empty holder: once per object, or after Drop.
    record_ = record;
    tl_uint32 handles[kMaxHandles] = {};
    const tl_uint32 n = Handles(record, handles);
    TLHG::HGEntity* found[kMaxHandles] = {};
    for (tl_uint32 i = 0; i < n; ++i) {
      // Zero marks an optional slot that is not used, which is no failure. For example, the
      // handles {5, 0, 9, 0} need live entities for 5 and 9 only, and slots 1 and 3 stay null.
      if (handles[i] == 0) continue;
      // All lookups finish before the first count is raised. If the third handle has no live
      // entity, the function can return at once, with no references on the first two to undo.
      found[i] = system->GetEntityManager()->FindLiveEntity(handles[i]);
      if (!found[i]) return false;
    }
    // A handle that appears in two slots is counted twice, once for each slot, and Drop later
    // releases it twice, so the counts still balance.
    for (tl_uint32 i = 0; i < n; ++i) {
      if (found[i]) found[i]->AddReference();
      held_[i] = found[i];
    }
    return true;
  }
  // In record order; an entity whose last reference this was is destroyed and its handle
  // freed.
  void Drop() {
    // Walks all the slots whatever the kind, which works because the unused ones are null. The
    // loop variable is a reference to the pointer, so clearing it changes the array itself and a
    // second Drop releases nothing.
    for (TLHG::HGEntity*& e : held_) {
      if (e) e->Release();
      e = nullptr;
    }
  }
  const Record& Get() const { return record_; }

 private:
  Record record_ = {};
  TLHG::HGEntity* held_[kMaxHandles] = {};
};

// The void pointer carries no type, so the caller must really pass an FXHGDrawArguments; the cast
// cannot detect anything else. Each Draw tests for null first, because the result is dereferenced
// at once.
const FXHGDrawArguments* Arguments(void* arguments) { return static_cast<const FXHGDrawArguments*>(arguments); }

// The offset is in bytes from the start of the block. Callers take it from offsetof or from a
// constant of the block type, and it has to belong to the same block type the object was made
// from.
tl_int32 BlockInt(const void* block, tl_uint32 offset) { return QFX::FXParamBlockView(block).Int(offset); }

// The draw objects. Each forwards its Draw to the kind's routine.
template <class Record>
class ParticleObjectBase {
 public:
  // Whether the kind draws the block's orientation (the kinds with orientations say).
  static bool OrientationDrawn(const void*) { return true; }

 protected:
  // HeldRecord has no destructor that releases, so each object class has to call Drop in its own
  // destructor. A class that forgot would leave its entities referenced for good.
  HeldRecord<Record> held_;
};

class Billboard final : public QFX::FXParticleAppearance_Billboard, public ParticleObjectBase<FXHGBillboardRecord> {
 public:
  using QFX::FXParticleAppearance_Billboard::FXParticleAppearance_Billboard;
  // This also runs for an object whose set-up failed. References are taken last, so in that case
  // the slots are still null and Drop has nothing to do.
  ~Billboard() override { held_.Drop(); }
  // Hides the base version by name and is not virtual: the creation templates call it as
  // Object::OrientationDrawn, so the choice is made at compile time and needs no finished object.
  static bool OrientationDrawn(const void* block) {
    const tl_int32 o = BlockInt(block, offsetof(QFX::FXBillboardBlock, orientationType));
    // Orientation 5 is accepted, while 6 or -1 makes MakeParticle give the object up before the
    // library's Init is called.
    return o >= 0 && o <= 5;
  }
  HeldRecord<FXHGBillboardRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* values) override {
    if (!arguments) return;
    // The lighting set comes from the block and is read at draw time; the record supplies what was
    // resolved when the command was recorded.
    FXHGDrawBillboard(*Arguments(arguments), held_.Get(), *this, particle, values,
                      BlockInt(block_, offsetof(QFX::FXBillboardBlock, lightingSet)), kFogId);
  }
};

class Tracer final : public QFX::FXParticleAppearance_Tracer, public ParticleObjectBase<FXHGTracerRecord> {
 public:
  using QFX::FXParticleAppearance_Tracer::FXParticleAppearance_Tracer;
  ~Tracer() override { held_.Drop(); }
  HeldRecord<FXHGTracerRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* values) override {
    if (!arguments) return;
    FXHGDrawTracer(*Arguments(arguments), held_.Get(), *this, particle, values,
                   BlockInt(block_, QFX::FXTracerBlock::kLightingSet), kFogId);
  }
};

class Distortion final : public QFX::FXParticleAppearance_Distortion,
                         public ParticleObjectBase<FXHGDistortionRecord> {
 public:
  using QFX::FXParticleAppearance_Distortion::FXParticleAppearance_Distortion;
  ~Distortion() override { held_.Drop(); }
  static bool OrientationDrawn(const void* block) {
    const tl_int32 o = BlockInt(block, offsetof(QFX::FXDistortionBlock, orientation));
    // The range is narrower than the billboard's: a value of 3 passes there but is refused here.
    return o >= 0 && o <= 2;
  }
  HeldRecord<FXHGDistortionRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* values) override {
    // This routine takes neither a lighting set nor a fog row, so nothing is read from the block
    // here.
    if (arguments) FXHGDrawDistortion(*Arguments(arguments), held_.Get(), *this, particle, values);
  }
};

class RadialBlur final : public QFX::FXParticleAppearance_RadialBlur,
                         public ParticleObjectBase<FXHGRadialBlurRecord> {
 public:
  using QFX::FXParticleAppearance_RadialBlur::FXParticleAppearance_RadialBlur;
  ~RadialBlur() override { held_.Drop(); }
  HeldRecord<FXHGRadialBlurRecord>& Held() { return held_; }
  // Supplies the Init that MakeParticle calls on every object type it makes. It sets nothing up
  // and answers true, so once a radial blur object is allocated only an unknown handle can still
  // refuse it.
  bool Init(const QFX::FXParticle&, TLKR::TLAllocator*) { return true; }
  void Draw(void* arguments, const QFX::FXParticle& particle, const QFX::FXExternalValues* values) override {
    if (arguments) FXHGDrawRadialBlur(*Arguments(arguments), held_.Get(), *this, particle, values);
  }
};

// Shares its record type with the particle billboard, so the same Check and Handles overloads
// serve both. They differ in the library base, in the instance they draw and in the routine that
// draws it.
class ClusterBillboard final : public QFX::FXClusterAppearance_Billboard,
                               public ParticleObjectBase<FXHGBillboardRecord> {
 public:
  // The heap parameter is accepted and dropped because Make constructs every cluster object as
  // Object(block, heap), while this library base takes the block alone.
  ClusterBillboard(const void* block, TLKR::TLAllocator*) : QFX::FXClusterAppearance_Billboard(block) {}
  ~ClusterBillboard() override { held_.Drop(); }
  HeldRecord<FXHGBillboardRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* values) override {
    if (!arguments) return;
    FXHGDrawClusterBillboard(*Arguments(arguments), held_.Get(), *this, cluster, values,
                             BlockInt(block_, QFX::FXClusterBillboardBlock::kLightingSet), kFogId);
  }
};

class PointSprite final : public QFX::FXClusterAppearance_PointSprite,
                          public ParticleObjectBase<FXHGPointSpriteRecord> {
 public:
  using QFX::FXClusterAppearance_PointSprite::FXClusterAppearance_PointSprite;
  ~PointSprite() override { held_.Drop(); }
  HeldRecord<FXHGPointSpriteRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* values) override {
    // Point sprites pass the fog row but no lighting set.
    if (arguments) FXHGDrawClusterPointSprite(*Arguments(arguments), held_.Get(), *this, cluster, values, kFogId);
  }
};

class MultiTexture final : public QFX::FXClusterAppearance_MultiTextureBillboard,
                           public ParticleObjectBase<FXHGMultiTextureRecord> {
 public:
  // Ignores the heap for the same reason as ClusterBillboard: the signature has to fit the
  // construction in Make.
  MultiTexture(const void* block, TLKR::TLAllocator*) : QFX::FXClusterAppearance_MultiTextureBillboard(block) {}
  ~MultiTexture() override { held_.Drop(); }
  HeldRecord<FXHGMultiTextureRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* values) override {
    if (!arguments) return;
    FXHGDrawClusterMultiTexture(*Arguments(arguments), held_.Get(), *this, cluster, values,
                                BlockInt(block_, QFX::FXMultiTextureBillboardBlock::kLightingSet),
                                kFogId);
  }
};

class Line final : public QFX::FXClusterAppearance_Line, public ParticleObjectBase<FXHGLineRecord> {
 public:
  using QFX::FXClusterAppearance_Line::FXClusterAppearance_Line;
  ~Line() override { held_.Drop(); }
  HeldRecord<FXHGLineRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* values) override {
    if (arguments) FXHGDrawClusterLine(*Arguments(arguments), held_.Get(), *this, cluster, values);
  }
};

// Uses the line's record unchanged, so its only handle is the shader set. Any change to
// FXHGLineRecord or to its check affects both line kinds.
class QuadLine final : public QFX::FXClusterAppearance_QuadLine, public ParticleObjectBase<FXHGLineRecord> {
 public:
  using QFX::FXClusterAppearance_QuadLine::FXClusterAppearance_QuadLine;
  ~QuadLine() override { held_.Drop(); }
  HeldRecord<FXHGLineRecord>& Held() { return held_; }
  void Draw(void* arguments, const QFX::FXCluster& cluster, const QFX::FXExternalValues* values) override {
    if (arguments) FXHGDrawClusterQuadLine(*Arguments(arguments), held_.Get(), *this, cluster, values);
  }
};

// The record of the resources when it is whole; null otherwise.
template <class Record>
const Record* RecordOf(const void* resources) {
  const auto* r = static_cast<const FXHGAppearanceResources*>(resources);
  // The size has to match exactly, since nothing else here tells one record type from another. A
  // shorter or longer record is refused as a whole and never read in part.
  if (!r || !r->system || !r->record || r->recordSize != sizeof(Record)) return nullptr;
  return static_cast<const Record*>(r->record);
}

// Allocation, the library's set-up, the record check and the references; null (nothing
// kept) when any fails.
template <class Object, class Record, class Instance>
Object* Make(const void* block, const void* resources, const Instance* instance, TLKR::TLAllocator* heap) {
  const Record* record = RecordOf<Record>(resources);
  // The tests stop at the first failure, so Check sees only a record that RecordOf has accepted.
  // Bad input is turned away before anything is allocated.
  if (!block || !instance || !heap || !record || !Check(*record)) return nullptr;
  Object* made = new (16, heap) Object(block, heap);
  if (!made) return nullptr;
  // The order matters. The orientation test needs only the block, Init may fail, and Take comes
  // last so that references are raised only when no later step can refuse the object.
  const bool ok = Object::OrientationDrawn(block) && made->Init(*instance, heap) &&
                  made->Held().Take(static_cast<const FXHGAppearanceResources*>(resources)->system, *record);
  if (!ok) {
    // A refused object goes through its ordinary destructor, so the library base can undo whatever
    // part of its set-up was done.
    TLDelete(made);
    return nullptr;
  }
  return made;
}

// The particle kinds whose library part takes only its block.
template <class Object, class Record>
void* MakeParticle(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  const Record* record = RecordOf<Record>(resources);
  if (!block || !particle || !heap || !record || !Check(*record)) return nullptr;
  Object* made = new (16, heap) Object(block);
  if (!made) return nullptr;
  // The particle arrives untyped and must be a QFX::FXParticle. The steps keep the same order as
  // in Make, with the references last.
  const bool ok = Object::OrientationDrawn(block) && made->Init(*static_cast<QFX::FXParticle*>(particle), heap) &&
                  made->Held().Take(static_cast<const FXHGAppearanceResources*>(resources)->system, *record);
  if (!ok) {
    TLDelete(made);
    return nullptr;
  }
  // The object has two base classes, so a base's address may differ from the object's own.
  // Converting to FXParticleAppearance first makes the void pointer hold the address that a caller
  // gets right when it casts back to that type.
  return static_cast<QFX::FXParticleAppearance*>(made);
}

// The return type is the library's part, so the compiler adjusts the pointer on the way out and no
// explicit cast is needed. The cluster and the resources are both const void pointers, so swapping
// them in a call would still compile.
template <class Object, class Record>
QFX::FXClusterPart* MakeCluster(const void* block, const void* cluster, const void* resources,
                                TLKR::TLAllocator* heap) {
  return Make<Object, Record>(block, resources, static_cast<const QFX::FXCluster*>(cluster), heap);
}

// Fill is a template argument whose signature names the record type, so pairing a record with
// another kind's fill function does not compile. The cast is then the only step where the type is
// taken on trust.
template <class Record, tl_uint32 (*Fill)(const void*, FXHGGraphicsResourceManager*, Record*, tl_uint32*, tl_uint32*)>
tl_uint32 Untyped(const void* block, FXHGGraphicsResourceManager* resources, void* record, tl_uint32* stageMask,
                  tl_uint32* groupMask) {
  // A null record stays null through the cast, so a call that only asks for the size reaches Fill
  // unchanged.
  return Fill(block, resources, static_cast<Record*>(record), stageMask, groupMask);
}

}  // namespace

void* FXHGCreateParticleBillboard(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  return MakeParticle<Billboard, FXHGBillboardRecord>(block, resources, particle, heap);
}
void* FXHGCreateParticleTracer(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  return MakeParticle<Tracer, FXHGTracerRecord>(block, resources, particle, heap);
}
void* FXHGCreateParticleDistortion(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  return MakeParticle<Distortion, FXHGDistortionRecord>(block, resources, particle, heap);
}
void* FXHGCreateParticleRadialBlur(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  return MakeParticle<RadialBlur, FXHGRadialBlurRecord>(block, resources, particle, heap);
}
// The cluster creators take the instance before the resources, the particle creators take it after
// them. Keep each order, as the untyped parameters would hide a mix-up.
QFX::FXClusterPart* FXHGCreateClusterPointSprite(const void* block, const void* cluster, const void* resources,
                                                 TLKR::TLAllocator* heap) {
  return MakeCluster<PointSprite, FXHGPointSpriteRecord>(block, cluster, resources, heap);
}
QFX::FXClusterPart* FXHGCreateClusterBillboard(const void* block, const void* cluster, const void* resources,
                                               TLKR::TLAllocator* heap) {
  return MakeCluster<ClusterBillboard, FXHGBillboardRecord>(block, cluster, resources, heap);
}
QFX::FXClusterPart* FXHGCreateClusterMultiTextureBillboard(const void* block, const void* cluster,
                                                           const void* resources, TLKR::TLAllocator* heap) {
  return MakeCluster<MultiTexture, FXHGMultiTextureRecord>(block, cluster, resources, heap);
}
QFX::FXClusterPart* FXHGCreateClusterLine(const void* block, const void* cluster, const void* resources,
                                          TLKR::TLAllocator* heap) {
  return MakeCluster<Line, FXHGLineRecord>(block, cluster, resources, heap);
}
QFX::FXClusterPart* FXHGCreateClusterQuadLine(const void* block, const void* cluster, const void* resources,
                                              TLKR::TLAllocator* heap) {
  return MakeCluster<QuadLine, FXHGLineRecord>(block, cluster, resources, heap);
}

// A record filled here has the type that both the particle and the cluster billboard creator
// expect.
tl_uint32 FXHGBillboardResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s, tl_uint32* g) {
  return Untyped<FXHGBillboardRecord, &FXHGGetBillboardResources>(b, m, r, s, g);
}
tl_uint32 FXHGTracerResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s, tl_uint32* g) {
  return Untyped<FXHGTracerRecord, &FXHGGetTracerResources>(b, m, r, s, g);
}
tl_uint32 FXHGDistortionResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s,
                                  tl_uint32* g) {
  return Untyped<FXHGDistortionRecord, &FXHGGetDistortionResources>(b, m, r, s, g);
}
tl_uint32 FXHGRadialBlurResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s,
                                  tl_uint32* g) {
  return Untyped<FXHGRadialBlurRecord, &FXHGGetRadialBlurResources>(b, m, r, s, g);
}
tl_uint32 FXHGPointSpriteResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s,
                                   tl_uint32* g) {
  return Untyped<FXHGPointSpriteRecord, &FXHGGetPointSpriteResources>(b, m, r, s, g);
}
tl_uint32 FXHGMultiTextureResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s,
                                    tl_uint32* g) {
  return Untyped<FXHGMultiTextureRecord, &FXHGGetMultiTextureResources>(b, m, r, s, g);
}
tl_uint32 FXHGLineResources(const void* b, FXHGGraphicsResourceManager* m, void* r, tl_uint32* s, tl_uint32* g) {
  return Untyped<FXHGLineRecord, &FXHGGetLineResources>(b, m, r, s, g);
}

}  // namespace ZE4VA
