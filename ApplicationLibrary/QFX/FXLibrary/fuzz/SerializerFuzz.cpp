// Fuzz harness: arbitrary bytes read as an effect definition file. A refused file leaves
// the slot null; an accepted definition is walked (a collection's entries, chosen with and
// without a manager's user slots; an object type's lists, states, trigger targets and
// conditions, bound blocks) and deleted. The leak checker sees what a refused read would
// leave behind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

volatile tl_int64 gSink;

// A list's bound block (stored in the file and checked, or built by the conversion): its
// header and its size's last byte are readable.
void WalkBlock(const QFX::FXParamSet& list) {
  const void* block = list.GetPrimitive();
  if (!block) return;
  const QFX::FXParamBlockView view(block);
  gSink = gSink + view.GetTypeCode() + view.GetRpNum();
  if (view.GetSize() >= QFX::FXParamBlockHeader::kBytes) gSink = gSink + view.Bytes()[view.GetSize() - 1];
}

void Walk(QFX::FXCreatableEffect* definition, int depth) {
  if (!definition) return;
  if (depth > 80) std::abort();  // the reader refuses deeper nesting
  if (definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectTypeCollection::GetRuntimeClassStatic())) {
    auto* collection = static_cast<QFX::FXObjectTypeCollection*>(definition);
    gSink = gSink + reinterpret_cast<std::uintptr_t>(collection->SelectEntry(nullptr));
    for (tl_uint32 i = 0; i < collection->entryCount; ++i) Walk(collection->entries[i], depth + 1);
    return;
  }
  auto* type = static_cast<QFX::FXObjectType*>(definition);
  for (tl_uint32 i = 0; i < type->statusFlagIdCount; ++i) gSink = gSink + static_cast<tl_uint32*>(type->blockA)[i];
  for (tl_uint32 i = 0; i < type->statusFlagTypeCount; ++i) gSink = gSink + static_cast<tl_uint32*>(type->blockB)[i];
  for (tl_int32 list = 0; list < 4; ++list) {
    tl_uint32 n = 0;
    const tl_uint32* ids = QFX::FXGetResourceList(type->blockC, list, &n);
    for (tl_uint32 i = 0; ids && i < n; ++i) gSink = gSink + ids[i];
  }
  for (tl_int32 i = 0; i < type->stateArray.count; ++i) {
    QFX::FXEffectState* state = type->stateArray.At(i);
    if (!state) continue;
    gSink = gSink + state->triggerCount + state->actionCount;
    // Every trigger of an accepted file names a state of its map; its condition evaluates.
    for (tl_int32 t = 0; state->triggers && t < state->triggerCount; ++t) {
      if (type->stateArray.IndexOf(state->triggers[t].target) < 0) std::abort();
      if (state->triggers[t].condition) gSink = gSink + state->triggers[t].condition->Evaluate(nullptr, nullptr);
    }
    for (tl_int32 a = 0; state->actions && a < state->actionCount; ++a) {
      gSink = gSink + state->actions[a].params.count;
      WalkBlock(state->actions[a].params);
    }
  }
  // Only classes of the kind table come from a file.
  for (QFX::FXParamSet* set : {&type->parameters, &type->localValues}) {
    for (tl_int32 i = 0; i < set->count; ++i) {
      if (set->params[i] && QFX::FXParamKindOf(set->params[i]) == 0) std::abort();
    }
    WalkBlock(*set);
  }
  gSink = gSink + type->parameters.count + type->localValues.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
  // The library's provider and appearance builders: the conversion of the lists read
  // runs the real block builders on what the file holds.
  static const bool provided = (QFX::FXInstallBasicActionInfoProvider(), true);
  (void)provided;
  static const bool registered =
      QFX::FXRegisterParticleAppearance(20, &QFX::FXParticleAppearance_Billboard::CreateLegacyParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(59, &QFX::FXParticleAppearance_Billboard::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(43, &QFX::FXParticleAppearance_Distortion::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterParticleAppearance(107, &QFX::FXParticleAppearance_RadialBlur::CreateParameterBlock, nullptr,
                                        nullptr, nullptr) &&
      QFX::FXRegisterObjectCreator(71, &QFX::FXClusterAppearance_Billboard::CreateObjectBlock, nullptr, nullptr,
                                   nullptr);
  if (!registered) std::abort();
  const std::vector<tl_uint8> bytes(data, data + size);
  for (bool keep : {true, false}) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    QFX::FXCreatableEffect* slot = nullptr;
    const bool ok = QFX::FXSerializer(slot, &reader, TLGetDefaultHeap(), keep);
    if (ok != (slot != nullptr)) std::abort();
    Walk(slot, 0);
    delete slot;
  }
  return 0;
}
