// Expression trees: one embedded object per node, the node made in its slot from the
// code pair (the library's code-pair tables) before its members are read.
#include <type_traits>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace QFX {

namespace {

// Operand codes.
constexpr tl_uint32 kNodeIntOperands = 1;
constexpr tl_uint32 kNodeFloatOperands = 2;
constexpr tl_uint32 kNodeNoOperands = 3;
// Upper limit for the search when writing and for the node code accepted when reading; a new node
// code above it needs this raised.
constexpr tl_uint32 kLastNodeCode = 24;

// Selects between the two sets of node classes, since the same code pair is looked up separately
// for integer and float slots.
template <class T>
constexpr bool kNodeFloatSlot = std::is_same_v<T, tl_float32>;

// The code pair of a node in a slot of the value type; false for a node of a class the
// slot does not take.
template <class T>
bool FindNodeCodes(const FXEvaluatableNode* node, tl_uint32* nodeCode, tl_uint32* operandCode) {
  // A null node has no codes, so an empty slot makes the save fail in MoveSerializedNode.
  if (!node) return false;
  ::TLRF::TLRuntimeClass* cls = node->GetRuntimeClass();
  // Reverse lookup by trial: up to 24 × 3 = 72 pairs are tried and the first whose class is the
  // node's own wins. On false the outputs are left unchanged.
  for (tl_uint32 n = 1; n <= kLastNodeCode; ++n) {
    for (tl_uint32 o = kNodeIntOperands; o <= kNodeNoOperands; ++o) {
      const tl_int32 index =
          FXFindNodeClassIndex(kNodeFloatSlot<T>, static_cast<tl_int32>(n), static_cast<tl_int32>(o));
      const FXParamClassInfo* info = index >= 0 ? FXGetParamClassInfo(index) : nullptr;
      if (info && ::TLRF::TLRuntimeClass::FindByName(info->name) == cls) {
        *nodeCode = n;
        *operandCode = o;
        return true;
      }
    }
  }
  return false;
}

template <class Operand, class Parent>
void MoveNodeOperand(Parent& parent, TLSZ::TLArchive& archive, FXEvaluatable<Operand>** slot) {
  // Each operand is an embedded object of its own, with name and version, under the parent's
  // owner. This is the recursion that walks the tree, and on reading each level counts towards the
  // depth limit.
  FXSerializableEvaluatable<Operand> binder;
  binder.Bind(parent.owner, slot);
  FXMoveObjectByValue(archive, binder);
}

// The operands of a two-operand node: right first, then left.
template <class T, class O>
void MoveNodeBinary(FXSerializableBinder<FXEvaluatable<T>*>& binder, TLSZ::TLArchive& archive, FXEvaluatableNode* node) {
  // For a subtraction, the subtrahend's subtree therefore precedes the minuend's; swapping the two
  // calls would exchange the operands of existing files.
  auto* binary = static_cast<FXEvaluatableBinary<T, O>*>(node);
  MoveNodeOperand<O>(binder, archive, &binary->right);
  MoveNodeOperand<O>(binder, archive, &binary->left);
}

// Moves one node; reading makes it in the bound slot first.
template <class T>
void MoveSerializedNode(FXSerializableBinder<FXEvaluatable<T>*>& binder, TLSZ::TLArchive& archive) {
  tl_uint32 nodeCode = 0;
  tl_uint32 operandCode = 0;
  FXEvaluatableNode* node = nullptr;
  if (archive.IsSaving()) {
    node = binder.target ? *binder.target : nullptr;
    // A tree whose node has no code pair in this slot has no stored form.
    if (!FindNodeCodes<T>(node, &nodeCode, &operandCode)) archive.RaiseReadError();
  }
  // Writing stores the pair found above; reading replaces the zeroes with the file's pair. From
  // here on, both directions are driven by the same codes.
  FXMoveValue(archive, nodeCode);
  FXMoveValue(archive, operandCode);
  // The range test comes before the signed cast, so a huge stored code cannot turn into a negative
  // argument.
  const tl_int32 index = nodeCode <= kLastNodeCode ? FXFindNodeClassIndex(kNodeFloatSlot<T>, static_cast<tl_int32>(nodeCode),
                                                                         static_cast<tl_int32>(operandCode))
                                                   : -1;
  const FXParamClassInfo* info = index >= 0 ? FXGetParamClassInfo(index) : nullptr;
  if (!info || !binder.target) archive.RaiseReadError();
  if (!archive.IsSaving()) {
    // The new node goes into its slot before its operands are read, so a partly read tree stays
    // attached to its parent.
    node = FXCreateSerializableNode(kNodeFloatSlot<T>, static_cast<tl_int32>(nodeCode), static_cast<tl_int32>(operandCode));
    *binder.target = static_cast<FXEvaluatable<T>*>(node);
    if (!node) archive.RaiseReadError();
  }
  switch (info->layout) {
    case FXStoredLayout::kNodeConstant:
      FXMoveValue(archive, static_cast<FXEvaluatableConstant<T>*>(node)->value);
      break;
    case FXStoredLayout::kNodeRef: {
      auto* ref = static_cast<FXEvaluatableReferenceBase<T>*>(node);
      tl_uint32 type = ref->referenceKind;
      // The 16-bit index is sign-extended for the file and cut back afterwards: 0xFFFF is stored
      // as -1 and becomes 0xFFFF again. When writing, the assignments below put back the same
      // values.
      tl_int32 refIndex = static_cast<tl_int16>(ref->index);
      FXMoveValue(archive, type);
      FXMoveValue(archive, refIndex);
      ref->referenceKind = static_cast<tl_uint16>(type & 0xFFFFu);
      ref->index = static_cast<tl_uint16>(static_cast<tl_uint32>(refIndex) & 0xFFFFu);
      break;
    }
    case FXStoredLayout::kNodeUnary:
      // The unary operator exists here for integer slots alone; in a float slot this layout moves
      // no operand.
      if constexpr (!kNodeFloatSlot<T>) {
        MoveNodeOperand<tl_int32>(binder, archive, &static_cast<FXEvaluatableOperatorNot*>(node)->operand);
      }
      break;
    case FXStoredLayout::kNodeBinary:
      // The operand type may differ from the result type: an integer node can take two float
      // operands. A float slot has no integer-operand form.
      if (operandCode == kNodeIntOperands) {
        if constexpr (!kNodeFloatSlot<T>) MoveNodeBinary<T, tl_int32>(binder, archive, node);
      } else {
        MoveNodeBinary<T, tl_float32>(binder, archive, node);
      }
      break;
    // Nodes of the remaining layouts consist of the code pair alone.
    default:
      break;
  }
}

}  // namespace

template <class T>
::TLRF::TLRuntimeClass* FXSerializableEvaluatable<T>::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<FXSerializableEvaluatable<T>>();
}
template <class T>
::TLRF::TLRuntimeClass* FXSerializableEvaluatable<T>::GetRuntimeClass() const {
  return GetRuntimeClassStatic();
}
template <class T>
void FXSerializableEvaluatable<T>::GetVersion(tl_uint32* version) const {
  if (version) *version = 1;
}
template <class T>
void FXSerializableEvaluatable<T>::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  MoveSerializedNode<T>(*this, archive);
}
template <class T>
void FXSerializableEvaluatable<T>::Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  MoveSerializedNode<T>(*this, archive);
}

// The member templates are defined in this source file, so the slot types used elsewhere must be
// instantiated here.
template class FXSerializableEvaluatable<tl_int32>;
template class FXSerializableEvaluatable<tl_float32>;

}  // namespace QFX
