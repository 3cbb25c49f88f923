// Fuzz harness: the draw objects of the binding's appearance kinds made over blocks that
// the library's builders make from the parameter lists of an arbitrary effect image. For
// every block the kind's resource callback fills its record (textures, shader sets and
// meshes naming live entities of an HG system of the harness's own), the creator makes the
// draw object over it or refuses, and the object goes again; the references it took must
// all be given back. Nothing may read outside the image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectImage.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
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
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

// Entity 0 stands for textures, 1 for the resource words 6 to 24, 2 for words 3 to 5 and 3 for
// meshes, so a reference count that is off tells which sort of handle leaked.
constexpr tl_uint32 kEntities = 4;

// Built once by Get and kept for the whole process, so the inputs share its entities. That is why
// Through insists on unchanged counts: a leak would carry over into later inputs.
struct Harness {
  TLHG::HGSystem* system = nullptr;
  tl_uint32 handles[kEntities] = {};
};

// An HG system with four plain entities: every texture, shader set and mesh the
// resources below name is one of them.
Harness& Get() {
  static Harness h = [] {
    Harness made;
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 16;
    config.commandBufferSize = 0x1000;
    // Placement new over a 128-byte aligned block from the runtime heap. The system is not
    // destroyed again; it lives as long as the process.
    made.system = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    if (!made.system->CreateCore(config)) std::abort();
    TLHG::HGCommandWriter* w = made.system->GetWriter();
    for (tl_uint32& handle : made.handles) {
      // AllocHandle only reserves the number. The entity comes to life when the seed command is
      // executed from the stream below.
      handle = made.system->GetEntityManager()->AllocHandle();
      w->CreateSeed<TLHG::HGEntitySeed>(handle);
    }
    // The end packet closes the stream so that the reader knows where to stop; executing it
    // creates the four entities at once, on this thread.
    w->WriteEndPacket();
    TLHG::HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    TLHG::HGExecuteCommandStream(made.system, made.system->GetEntityManager(), &reader);
    // Rewinds the writer to the start of its buffer, so that commands already executed are not
    // left in front of later ones.
    w->Reset(w->GetBase(), w->GetSize());
    return made;
  }();
  return h;
}

// A resource manager whose answers are the harness's own entities. Texture numbers 1, 8, 15 and so
// on yield a handle of nothing, which drives the creators into their refusal path after other
// handles of the record may already have been looked up.
class Resources : public ZE4VA::FXHGGraphicsResourceManager {
 public:
  explicit Resources(const Harness& h) : h_(h) {
    tl_uint32 words[ZE4VA::kFXHGResourceRecordWords] = {};
    for (tl_uint32 i = 6; i <= 24; ++i) words[i] = h.handles[1];
    words[3] = words[4] = words[5] = h.handles[2];
    Initialize(nullptr, words);
    // The quad gets 6 indices and the other two meshes 0, so records for indexed and for plain
    // meshes both occur.
    for (MeshSlot slot : {kQuad, kHemisphere, kSphere}) meshes_[slot] = {h.handles[3], 30, slot == kQuad ? 6u : 0u};
  }
  // Texture numbers: 0 none, one past a multiple of 7 a handle of nothing, any other the
  // first entity.
  tl_uint32 GetTexture(tl_uint32 n) override { return n == 0 ? 0 : n % 7 == 1 ? 0x80000F00u : h_.handles[0]; }

 private:
  const Harness& h_;
};

// Dereferences the lookup without a test, so it is meant for the harness's four entities, which
// stay alive because the harness does not release them.
tl_int32 Count(tl_uint32 handle) {
  return Get().system->GetEntityManager()->FindLiveEntity(handle)->GetReferenceCount();
}

// The record, the object over it, and the object's going; every reference back after.
template <class Create>
void Through(ZE4VA::FXHGResourceFunc fill, const void* block, Create create) {
  Harness& h = Get();
  Resources resources(h);
  alignas(16) tl_uint8 record[64] = {};
  tl_uint32 stage = 0, group = 0;
  // With a null record the callback reports the size alone. The second call has to return the same
  // size, and the comparison with the 64-byte record stands first in the condition, so an
  // oversized record aborts before anything is written.
  const tl_uint32 size = fill(block, &resources, nullptr, nullptr, nullptr);
  if (size > sizeof record || fill(block, &resources, record, &stage, &group) != size) std::abort();
  // Counted after the resources are filled in and before the creator runs, so the comparison
  // covers the draw object alone.
  tl_int32 before[kEntities];
  for (tl_uint32 i = 0; i < kEntities; ++i) before[i] = Count(h.handles[i]);
  const ZE4VA::FXHGAppearanceResources given = {h.system, record, size};
  create(&given);
  // Holds for a refusal as well as for an object made and deleted: a creator that gives up halfway
  // has to return what it had taken.
  for (tl_uint32 i = 0; i < kEntities; ++i) {
    if (Count(h.handles[i]) != before[i]) std::abort();
  }
}

// Tries one parameter list against the particle kinds, whatever kind it was written for; the
// builders have to cope with lists that do not fit them.
void ParticleKinds(QFX::FXParamSet* list) {
  struct Kind {
    QFX::FXParticleBlockCreateFunc build;
    QFX::FXParticleCreateFunc create;
    ZE4VA::FXHGResourceFunc fill;
  };
  // Billboard stands here twice because two builders, the current and the legacy one, feed the
  // same creator and resource callback.
  const Kind kinds[] = {
      {&QFX::FXParticleAppearance_Billboard::CreateParameterBlock, &ZE4VA::FXHGCreateParticleBillboard,
       &ZE4VA::FXHGBillboardResources},
      {&QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock, &ZE4VA::FXHGCreateParticleBillboard,
       &ZE4VA::FXHGBillboardResources},
      {&QFX::FXParticleAppearance_Tracer::CreateParameterBlock, &ZE4VA::FXHGCreateParticleTracer,
       &ZE4VA::FXHGTracerResources},
      {&QFX::FXParticleAppearance_Distortion::CreateParameterBlock, &ZE4VA::FXHGCreateParticleDistortion,
       &ZE4VA::FXHGDistortionResources},
      {&QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock, &ZE4VA::FXHGCreateParticleRadialBlur,
       &ZE4VA::FXHGRadialBlurResources},
  };
  for (const Kind& k : kinds) {
    QFX::FXClusterPart* part = k.build(list, TLGetDefaultHeap());
    // A null part means the builder turned the list down, which is an ordinary outcome here.
    if (!part) continue;
    QFX::FXParticle particle;
    particle.Init(nullptr, part->GetBlock(), 0.0f, 5);
    Through(k.fill, part->GetBlock(), [&](const void* resources) {
      // The creator returns an untyped pointer. It is cast to the appearance class first, so that
      // TLDelete runs its destructor.
      void* made = k.create(part->GetBlock(), resources, &particle, TLGetDefaultHeap());
      if (made) TLDelete(static_cast<QFX::FXParticleAppearance*>(made));
    });
    // The block goes after the draw object, which was made over it.
    TLDelete(part);
  }
}

void ClusterKinds(QFX::FXParamSet* list) {
  // Cluster builders take initial parameters besides the list, hence a signature of their own.
  typedef QFX::FXClusterPart* (*Build)(QFX::FXParamSet*, const QFX::FXClusterInitialParams*, TLKR::TLAllocator*);
  struct Kind {
    Build build;
    QFX::FXObjectClusterCreateFunc create;
    ZE4VA::FXHGResourceFunc fill;
  };
  // Line and QuadLine share one resource callback; the other kinds have their own.
  const Kind kinds[] = {
      {&QFX::FXClusterAppearance_Billboard::CreateParameterBlock, &ZE4VA::FXHGCreateClusterBillboard,
       &ZE4VA::FXHGBillboardResources},
      {&QFX::FXClusterAppearance_PointSprite::CreateParameterBlock, &ZE4VA::FXHGCreateClusterPointSprite,
       &ZE4VA::FXHGPointSpriteResources},
      {&QFX::FXClusterAppearance_MultiTextureBillboard::CreateParameterBlock,
       &ZE4VA::FXHGCreateClusterMultiTextureBillboard, &ZE4VA::FXHGMultiTextureResources},
      {&QFX::FXClusterAppearance_Line::CreateParameterBlock, &ZE4VA::FXHGCreateClusterLine,
       &ZE4VA::FXHGLineResources},
      {&QFX::FXClusterAppearance_QuadLine::CreateParameterBlock, &ZE4VA::FXHGCreateClusterQuadLine,
       &ZE4VA::FXHGLineResources},
  };
  QFX::FXClusterInitialParams initial;
  QFX::FXCluster cluster;
  // One cluster with arrays for eight particles serves all the kinds and is freed after the loop.
  if (!cluster.AllocateArrays(TLGetDefaultHeap(), 8, true)) return;
  for (const Kind& k : kinds) {
    QFX::FXClusterPart* part = k.build(list, &initial, TLGetDefaultHeap());
    if (!part) continue;
    Through(k.fill, part->GetBlock(), [&](const void* resources) {
      QFX::FXClusterPart* made = k.create(part->GetBlock(), &cluster, resources, TLGetDefaultHeap());
      if (made) TLDelete(made);
    });
    TLDelete(part);
  }
  cluster.FreeArrays();
}

// Walks a list and, through the action parameters, the override lists nested in it. The depth
// limit ends the recursion for an image whose lists nest very deeply or lead back to themselves.
void Lists(const QFX::FXParamSet& set, int depth) {
  if (depth > 80) return;
  // The builders take a non-const list, hence the cast.
  ParticleKinds(const_cast<QFX::FXParamSet*>(&set));
  ClusterKinds(const_cast<QFX::FXParamSet*>(&set));
  for (tl_int32 i = 0; i < set.count; ++i) {
    QFX::FXParam* p = set.params[i];
    // Entries may be null, and only action parameters can carry overrides.
    if (p && p->GetDataType() == QFX::kFXDataAction) {
      if (QFX::FXParamSet* o = static_cast<QFX::FXActionParam*>(p)->GetOverrides(nullptr)) Lists(*o, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static makes the startup run once for the process, not once an input.
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
  // Inputs over 1 MiB are skipped.
  if (size > 1u << 20) return 0;
  // A heap copy of exactly the input's length lets a memory checker notice reads past the end. It
  // is declared before the image is loaded and outlives its release.
  std::vector<std::uint8_t> copy(data, data + size);
  const int second = 0;
  QFX::FXEffectImage* image =
      QFX::FXLoadEffectImage(copy.data(), static_cast<tl_uint32>(copy.size()), &second, TLGetDefaultHeap());
  if (!image) return 0;
  if (QFX::FXCreatableEffect* definition = image->GetDefinition()) {
    if (QFX::FXObjectType* type = definition->GetObjectType(nullptr)) {
      Lists(type->parameters, 0);
      Lists(type->localValues, 0);
      // The actions' lists: where the appearance parameters of a definition stand.
      const QFX::FXEffectStateArray& states = type->stateArray;
      // The table is tested in the loop condition, so a state array without one is passed over
      // even when its count is not 0.
      for (tl_int32 s = 0; states.table && s < states.count; ++s) {
        for (tl_int32 a = 0; a < states.At(s)->actionCount; ++a) Lists(states.At(s)->actions[a].params, 0);
      }
    }
  }
  // The lists walked above are reached through the image, so it is released last.
  QFX::FXReleaseEffectImage(image);
  return 0;
}
