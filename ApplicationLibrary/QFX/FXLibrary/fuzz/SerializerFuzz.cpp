// Fuzz harness: arbitrary bytes read as an effect definition file. A refused file leaves
// the slot null; an accepted definition is walked (a collection's entries, chosen with and
// without a manager's user slots; an object type's lists, states, trigger targets and
// conditions) and deleted. The
// leak checker sees what a refused read would leave behind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

volatile tl_int64 gSink;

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
    for (tl_int32 a = 0; state->actions && a < state->actionCount; ++a) gSink = gSink + state->actions[a].params.count;
  }
  // Only classes of the kind table come from a file.
  for (QFX::FXParamSet* set : {&type->parameters, &type->localValues}) {
    for (tl_int32 i = 0; i < set->count; ++i) {
      if (set->params[i] && QFX::FXParamKindOf(set->params[i]) == 0) std::abort();
    }
  }
  gSink = gSink + type->parameters.count + type->localValues.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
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
