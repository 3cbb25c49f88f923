// Fuzz harness: arbitrary bytes as 32-bit words that build a definition's states the way
// a serialized definition names them: a state count, then per state its triggers, each a
// condition read node by node through the code-pair tables (node code, operand code, the
// node's fields, operands right first) or one of the composite tests with its words, and
// a target index. The definition, the instance's options and the camera come from the
// words too. Every condition is evaluated, every state asked for its firing trigger, and
// an instance set up on the definition is stepped through its states; a pair the tables
// refuse ends the read like an archive's read error, and everything built goes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/fuzz/FuzzAdapter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

volatile tl_int64 gSink;

// The words of the input; 0 past its end.
class Words {
 public:
  Words(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  tl_uint32 Next() {
    tl_uint32 w = 0;
    for (int k = 0; k < 4; ++k, ++at_) {
      if (at_ < size_) w |= static_cast<tl_uint32>(data_[at_]) << (8 * k);
    }
    return w;
  }
  bool AtEnd() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr tl_int32 kMostDepth = 24;
// A node code that asks for a composite test (class 136 + operand code mod 5).
constexpr tl_uint32 kCompositeCode = 0x40;

// A node for a slot; null on a refused pair, the end of the input or too deep a tree.
QFX::FXEvaluatableNode* ReadNode(Words& in, bool floatSlot, tl_int32 depth) {
  if (depth > kMostDepth || in.AtEnd()) return nullptr;
  const tl_uint32 code = in.Next();
  const tl_uint32 operand = in.Next();
  if (code == kCompositeCode && !floatSlot) {
    const tl_int32 index = 136 + static_cast<tl_int32>(operand % 5);
    const QFX::FXParamClassOps* ops = QFX::FXGetParamClassOps(index);
    void* memory = QFX::QfxAlloc(ops->nativeSize, 16);
    if (!memory) return nullptr;
    void* object = ops->construct(memory);
    const tl_uint32 words[3] = {in.Next(), in.Next(), in.Next()};
    if (ops->setNodeWords) ops->setNodeWords(object, words);
    return ops->asNode(object);
  }
  QFX::FXEvaluatableNode* node =
      QFX::FXCreateSerializableNode(floatSlot, static_cast<tl_int32>(code), static_cast<tl_int32>(operand));
  if (!node) return nullptr;
  const tl_int32 index = QFX::FXFindNodeClassIndex(floatSlot, static_cast<tl_int32>(code), static_cast<tl_int32>(operand));
  const QFX::FXParamClassInfo* info = QFX::FXGetParamClassInfo(index);
  const QFX::FXParamClassOps* ops = QFX::FXGetParamClassOps(index);
  if (!info || !ops) std::abort();  // every accepted pair names a loadable class
  switch (info->layout) {
    case QFX::FXStoredLayout::kNodeConstant: {
      const tl_uint32 value = in.Next();
      ops->setWords(node, &value);
      break;
    }
    case QFX::FXStoredLayout::kNodeRef: {
      const tl_uint32 scope = in.Next();
      const tl_uint32 at = in.Next();
      ops->setRef(node, static_cast<tl_uint16>(scope), static_cast<tl_uint16>(at), 0);
      break;
    }
    case QFX::FXStoredLayout::kNodeUnary: {
      QFX::FXEvaluatableNode* inner = ReadNode(in, false, depth + 1);
      if (!inner) {
        delete node;
        return nullptr;
      }
      ops->setOperands(node, inner, nullptr);
      break;
    }
    case QFX::FXStoredLayout::kNodeBinary: {
      const bool floats = info->nodeOperand == QFX::FXNodeType::kFloat;
      QFX::FXEvaluatableNode* right = ReadNode(in, floats, depth + 1);
      QFX::FXEvaluatableNode* left = right ? ReadNode(in, floats, depth + 1) : nullptr;
      if (!left) {
        delete right;
        delete node;
        return nullptr;
      }
      ops->setOperands(node, left, right);
      break;
    }
    default:
      break;
  }
  return node;
}

// A parameter made from two words: the first picks the family.
QFX::FXParam* MakeParam(Words& in) {
  const tl_uint32 kind = in.Next() % 4;
  const tl_uint32 value = in.Next();
  tl_float32 f;
  std::memcpy(&f, &value, 4);
  switch (kind) {
    case 0: {
      auto* p = new QFX::FXIntParamReal();
      if (p) p->value = static_cast<tl_int32>(value);
      return p;
    }
    case 1: {
      auto* p = new QFX::FXFloatParamReal();
      if (p) p->value = f;
      return p;
    }
    case 2: {
      auto* p = new QFX::FXTickParamReal();
      if (p) p->value = f;
      return p;
    }
    default:
      return nullptr;
  }
}

void FillSet(Words& in, QFX::FXParamSet* set) {
  const tl_int32 count = static_cast<tl_int32>(in.Next() % 6);
  if (!set->Allocate(nullptr, count, 0)) return;
  for (tl_int32 i = 0; i < count; ++i) set->params[i] = MakeParam(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr);
  if (!started) std::abort();
  if (size > 1u << 16) return 0;
  Words in(data, size);
  qfxfuzz::Adapter adapter;
  for (tl_float32& c : adapter.camera) {
    const tl_uint32 w = in.Next();
    std::memcpy(&c, &w, 4);
  }
  adapter.running = (in.Next() & 1) != 0;

  QFX::FXObjectType* definition = new QFX::FXObjectType();
  if (!definition) return 0;
  static const char kResource[] = "fuzz";
  definition->resourceKey = kResource;
  adapter.definition = definition;
  FillSet(in, &definition->parameters);
  QFX::FXParamSet* options = new QFX::FXParamSet();
  if (options) FillSet(in, options);

  // The state count as read: a count outside 1 to the most gives no table.
  const tl_int32 raw = static_cast<tl_int32>(in.Next());
  QFX::FXEffectStateArray& states = definition->stateArray;
  const tl_int32 small = static_cast<tl_int32>(static_cast<tl_uint32>(raw) % 8u) + 1;
  if (raw < 1 || raw > QFX::FXEffectStateArray::kMostStates) {
    // Refused before any heap request, holding nothing.
    if (states.Allocate(nullptr, raw) || states.table || states.Release() || states.count != raw) std::abort();
  }
  states.Allocate(nullptr, raw >= 1 && raw <= 8 ? raw : small);
  for (tl_int32 s = 0; states.table && s < states.count; ++s) {
    QFX::FXEffectState& state = states.table[s];
    const tl_int32 triggerCount = static_cast<tl_int32>(in.Next() % 4);
    state.triggers = triggerCount > 0 ? QFX::FXEffectState::AllocateTriggers(triggerCount) : nullptr;
    state.triggerCount = state.triggers ? triggerCount : 0;
    state.actionCount = 0;
    for (tl_int32 t = 0; t < state.triggerCount; ++t) {
      state.triggers[t].condition = static_cast<QFX::FXEvaluatable<tl_int32>*>(ReadNode(in, false, 0));
      const tl_uint32 target = in.Next() % static_cast<tl_uint32>(states.count + 1);
      state.triggers[t].target = states.At(static_cast<tl_int32>(target));
    }
  }

  QFX::FXManager* manager = new QFX::FXManager();
  if (manager && manager->Initialize(&adapter, TLGetDefaultHeap(), 20, 1000, 2, 0)) {
    QFX::FXInstance* root = manager->SetUpEffectInstance(kResource, options, nullptr, nullptr, nullptr, false, 0, 0,
                                                         false, false, 0, nullptr, nullptr, 0);
    QFX::FXInstance* child = root ? manager->SetUpEffectInstance(kResource, options, nullptr, nullptr, root, false, 0, 0,
                                                                 false, false, 1, nullptr, nullptr, 0)
                                  : nullptr;
    for (tl_int32 s = 0; states.table && s < states.count; ++s) {
      const QFX::FXEffectState& state = states.table[s];
      for (tl_int32 t = 0; t < state.triggerCount; ++t) {
        if (state.triggers[t].condition) gSink = gSink + state.triggers[t].condition->Evaluate(child, manager);
      }
      const QFX::FXEffectState* next = states.CheckTriggers(manager, root, &state);
      if (next && states.IndexOf(next) < 0) std::abort();  // targets are states of the array
    }
    for (int step = 0; step < 8 && child; ++step) {
      child->Start(manager, 0.25f, 0.0f);
      if (step == 4) manager->DeleteInstance(root);  // the child loses its parent
      gSink = gSink + states.IndexOf(child->GetCurrentState());
    }
    manager->DeleteAllInstances();
    manager->Finalize();
  }
  delete manager;
  delete options;
  delete definition;
  return 0;
}
