// Evaluatable expression nodes: the conditions and computed numbers of effect
// definitions, as small trees. A node yields a float (FXEvaluatable<tl_float32>) or a
// 32-bit integer (FXEvaluatable<tl_int32>, a truth value where 0 is false). Evaluate takes
// the instance and its manager and passes both on to the operands; it writes nothing.
// Operator nodes own their operands (a heap node destroys them with itself; nodes of an
// effect image belong to the image). The image loader refuses trees with missing
// operands, operands of the wrong result type, shared operands, cycles and trees deeper
// than kMostDepth.
//
// Every parameter a node reads is looked up through FXInstance::FindParam, which keeps
// scope and index inside the instance's tables; a missing parameter, or one of another
// family, reads as 0 (0.0). Float arithmetic rounds once per operation; integer
// arithmetic wraps.
#pragma once

#include <cstddef>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"

namespace QFX {

class FXManager;

#define QFX_EVALUATABLE_CLASS(Self)                                                                      \
 public:                                                                                                \
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Self>(); } \
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetRuntimeClassStatic(); }

// What every node shares: image ownership and the library heap.
class FXEvaluatableNode {
 public:
  static constexpr tl_int32 kMostDepth = 64;
  FXEvaluatableNode() = default;
  FXEvaluatableNode(const FXEvaluatableNode&) = delete;
  FXEvaluatableNode& operator=(const FXEvaluatableNode&) = delete;
  virtual ::TLRF::TLRuntimeClass* GetRuntimeClass() const = 0;
  virtual ~FXEvaluatableNode() {}
  bool IsFromImage() const { return fromImage_ != 0; }
  void MarkFromImage() { fromImage_ = 1; }

  static void* operator new(std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void*, void*) noexcept {}

 private:
  tl_uint8 fromImage_ = 0;
};

template <class T>
class FXEvaluatable : public FXEvaluatableNode {
  QFX_EVALUATABLE_CLASS(FXEvaluatable)
  typedef T ResultType;
  // 1: the node's value for an instance; the second argument goes to the operands as it
  // is.
  virtual T Evaluate(FXInstance* instance, FXManager* manager) = 0;
};

template <class T>
class FXEvaluatableConstant : public FXEvaluatable<T> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableConstant)
  T Evaluate(FXInstance*, FXManager*) override { return value; }
  T value{};
};

// The instance's current (state) time and total time: seconds, or whole milliseconds
// rounded half away from zero.
tl_float32 FXEvaluatableInstanceTime(FXInstance* instance, bool total);
// Whole milliseconds of seconds, half away from zero; a NaN or a count outside the int32
// range gives -2147483648 (FXArith::TruncateOrIndefinite).
tl_int32 FXToMillisecondsInt(tl_float32 seconds);
// The distance from the camera (the fourth row of the manager's camera matrix) to the
// instance's position (the fourth column of its world matrix), in the single-precision
// steps of Vec3Length, truncated toward zero; a NaN or a distance outside the int32 range
// gives -2147483648. 0 without an instance, a manager or a camera matrix.
tl_int32 FXCameraDistance(FXInstance* instance, FXManager* manager);
// The integer value of the parameter at scope and index of the instance; 0 when there is
// none or it is not an integer parameter. The tick form gives the milliseconds of a tick
// parameter's value (0 without one).
tl_int32 FXEvaluatableIntAt(FXInstance* instance, tl_uint16 scope, tl_int16 index);
tl_int32 FXEvaluatableTickMillisecondsAt(FXInstance* instance, tl_uint16 scope, tl_int16 index);

template <class T>
class FXEvaluatableCurrentTick : public FXEvaluatable<T> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableCurrentTick)
  T Evaluate(FXInstance* instance, FXManager*) override {
    const tl_float32 s = FXEvaluatableInstanceTime(instance, false);
    if constexpr (std::is_same_v<T, tl_int32>) {
      return FXToMillisecondsInt(s);
    } else {
      return s;
    }
  }
};
template <class T>
class FXEvaluatableTotalTick : public FXEvaluatable<T> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableTotalTick)
  T Evaluate(FXInstance* instance, FXManager*) override {
    const tl_float32 s = FXEvaluatableInstanceTime(instance, true);
    if constexpr (std::is_same_v<T, tl_int32>) {
      return FXToMillisecondsInt(s);
    } else {
      return s;
    }
  }
};

// A parameter of the instance, found as references find theirs; 0 when there is none or
// it is of another kind.
template <class T>
class FXEvaluatableReferenceBase : public FXEvaluatable<T> {
 public:
  tl_uint16 referenceKind = 0;
  tl_uint16 index = 0;

 protected:
  FXParam* Target(FXInstance* instance, tl_int32 dataType) const {
    FXParam* p = FXFindInstanceParam(instance, referenceKind, static_cast<tl_int16>(index));
    return p && p->GetDataType() == dataType ? p : nullptr;
  }
};
class FXEvaluatableFloatReference : public FXEvaluatableReferenceBase<tl_float32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableFloatReference)
  tl_float32 Evaluate(FXInstance* instance, FXManager*) override;
};
class FXEvaluatableIntReference : public FXEvaluatableReferenceBase<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableIntReference)
  tl_int32 Evaluate(FXInstance* instance, FXManager*) override;
};
class FXEvaluatableTickToSecondReference : public FXEvaluatableReferenceBase<tl_float32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableTickToSecondReference)
  tl_float32 Evaluate(FXInstance* instance, FXManager*) override;
};
class FXEvaluatableTickToMillisecondReference : public FXEvaluatableReferenceBase<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableTickToMillisecondReference)
  tl_int32 Evaluate(FXInstance* instance, FXManager*) override;
};

// Two operands of type O giving a result of type T; both owned.
template <class T, class O>
class FXEvaluatableBinary : public FXEvaluatable<T> {
 public:
  typedef O OperandType;
  ~FXEvaluatableBinary() override {
    if (this->IsFromImage()) return;
    delete left;
    delete right;
  }
  FXEvaluatable<O>* left = nullptr;
  FXEvaluatable<O>* right = nullptr;

 protected:
  // Right first, then left; a missing operand counts 0.
  void Operands(FXInstance* instance, FXManager* manager, O* l, O* r) {
    *r = right ? right->Evaluate(instance, manager) : O{};
    *l = left ? left->Evaluate(instance, manager) : O{};
  }
};

template <class T>
class FXEvaluatableArithmeticOperator : public FXEvaluatableBinary<T, T> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableArithmeticOperator)
};
template <class O>
class FXEvaluatableLogicalOperator : public FXEvaluatableBinary<tl_int32, O> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableLogicalOperator)
};

namespace FXEvalOps {
// int32 arithmetic wraps (unsigned); Div by 0 gives 0, INT_MIN / -1 gives INT_MIN.
inline tl_int32 Add(tl_int32 a, tl_int32 b) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(a) + static_cast<tl_uint32>(b));
}
inline tl_int32 Sub(tl_int32 a, tl_int32 b) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(a) - static_cast<tl_uint32>(b));
}
inline tl_int32 Mul(tl_int32 a, tl_int32 b) { return FXArith::MulWrap(a, b); }
inline tl_int32 Div(tl_int32 a, tl_int32 b) {
  if (b == 0) return 0;
  if (b == -1) return Sub(0, a);
  return a / b;
}
inline tl_float32 Add(tl_float32 a, tl_float32 b) { return FXArith::Add(a, b); }
inline tl_float32 Sub(tl_float32 a, tl_float32 b) { return FXArith::Sub(a, b); }
inline tl_float32 Mul(tl_float32 a, tl_float32 b) { return FXArith::Mul(a, b); }
inline tl_float32 Div(tl_float32 a, tl_float32 b) { return FXArith::Div(a, b); }
}  // namespace FXEvalOps

#define QFX_ARITHMETIC(Name, op)                                       \
  template <class T>                                                   \
  class Name : public FXEvaluatableArithmeticOperator<T> {             \
    QFX_EVALUATABLE_CLASS(Name)                                        \
    T Evaluate(FXInstance* instance, FXManager* manager) override {           \
      T l, r;                                                          \
      this->Operands(instance, manager, &l, &r);                          \
      return FXEvalOps::op(l, r);                                      \
    }                                                                  \
  };
QFX_ARITHMETIC(FXEvaluatableOperatorAdd, Add)
QFX_ARITHMETIC(FXEvaluatableOperatorSub, Sub)
QFX_ARITHMETIC(FXEvaluatableOperatorMul, Mul)
QFX_ARITHMETIC(FXEvaluatableOperatorDiv, Div)
#undef QFX_ARITHMETIC

// Comparisons: an unordered comparison is false (so NE is true).
#define QFX_COMPARISON(Name, expr)                                     \
  template <class O>                                                   \
  class Name : public FXEvaluatableLogicalOperator<O> {                \
    QFX_EVALUATABLE_CLASS(Name)                                        \
    tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override {    \
      O l, r;                                                          \
      this->Operands(instance, manager, &l, &r);                          \
      return (expr) ? 1 : 0;                                           \
    }                                                                  \
  };
QFX_COMPARISON(FXEvaluatableOperatorGE, l >= r)
QFX_COMPARISON(FXEvaluatableOperatorGT, l > r)
QFX_COMPARISON(FXEvaluatableOperatorLE, l <= r)
QFX_COMPARISON(FXEvaluatableOperatorLT, l < r)
QFX_COMPARISON(FXEvaluatableOperatorEQ, l == r)
QFX_COMPARISON(FXEvaluatableOperatorNE, !(l == r))
#undef QFX_COMPARISON

// And and Or evaluate the left operand first and the right one only when needed.
template <class O>
class FXEvaluatableOperatorAnd : public FXEvaluatableLogicalOperator<O> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableOperatorAnd)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override {
    if (!this->left || this->left->Evaluate(instance, manager) == 0) return 0;
    return this->right && this->right->Evaluate(instance, manager) != 0 ? 1 : 0;
  }
};
template <class O>
class FXEvaluatableOperatorOr : public FXEvaluatableLogicalOperator<O> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableOperatorOr)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override {
    if (this->left && this->left->Evaluate(instance, manager) != 0) return 1;
    return this->right && this->right->Evaluate(instance, manager) != 0 ? 1 : 0;
  }
};

class FXEvaluatableOperatorNot : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableOperatorNot)
  ~FXEvaluatableOperatorNot() override;
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override {
    return !operand || operand->Evaluate(instance, manager) == 0 ? 1 : 0;
  }
  FXEvaluatable<tl_int32>* operand = nullptr;
};

// The number of child instances.
class FXEvaluatableChildExists : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableChildExists)
  tl_int32 Evaluate(FXInstance* instance, FXManager*) override;
};
// 1 while the instance has not been handed to another owner.
class FXEvaluatableParentExists : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableParentExists)
  tl_int32 Evaluate(FXInstance* instance, FXManager*) override;
};

// The camera distance.
class FXEvaluatableDistanceFromCamera : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableDistanceFromCamera)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override { return FXCameraDistance(instance, manager); }
};
// 1 when the adapter reports that the emitters of the instance's host no longer run
// (also without an adapter: nothing runs then).
class FXEvaluatableEmittersStopped : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableEmittersStopped)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
};
// 1 when the instance has no child, else 1 when it has lost its parent.
class FXEvaluatableEndParticle : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableEndParticle)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
};

// The composite tests hold 32-bit words of which only the low 16 bits are read: a scope
// unsigned, an index signed. Level, bound and flag indices name scope 1 (the options).
class FXEvaluatableEndSystemEffect : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableEndSystemEffect)
  // 1 when the total time in milliseconds has reached the end time (a tick parameter at
  // end scope and end index) and the end time is not negative; else 1 when the integer
  // parameter at flag index allows ending on parent loss and the parent is lost.
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
  void SetStoredFields(const tl_uint32* words) {
    endScope = words[0];
    endIndex = words[1];
    flagIndex = words[2];
  }
  tl_uint32 endScope = 0;
  tl_uint32 endIndex = 0;
  tl_uint32 flagIndex = 0;
};
// 1 when the camera distance is below the level (the integer parameter at level index).
class FXEvaluatableCheckLevel : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableCheckLevel)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
  void SetStoredFields(const tl_uint32* words) { levelIndex = words[0]; }
  tl_uint32 levelIndex = 0;
};
// 1 when the camera distance is above the level.
class FXEvaluatableResetLevelSingle : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableResetLevelSingle)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
  void SetStoredFields(const tl_uint32* words) { levelIndex = words[0]; }
  tl_uint32 levelIndex = 0;
};
// 1 when the camera distance lies outside the low and high bounds (both included in the
// range).
class FXEvaluatableResetLevel : public FXEvaluatable<tl_int32> {
  QFX_EVALUATABLE_CLASS(FXEvaluatableResetLevel)
  tl_int32 Evaluate(FXInstance* instance, FXManager* manager) override;
  void SetStoredFields(const tl_uint32* words) {
    lowIndex = words[0];
    highIndex = words[1];
  }
  tl_uint32 lowIndex = 0;
  tl_uint32 highIndex = 0;
};

#undef QFX_EVALUATABLE_CLASS

// The code pairs of serialized definitions: a node code and an operand code (1 integer
// operands, 2 float operands, 3 none) name a node class for a slot of one value kind. The
// composite tests have none. The class index of the pair's class (the image loader's
// table, FXParamTypeRegistry.h), or -1 when the slot does not accept the pair.
tl_int32 FXFindNodeClassIndex(bool floatSlot, tl_int32 nodeCode, tl_int32 operandCode);
// A node of the pair's class on the library heap with its fields at their defaults (links
// null, constants and references 0); null when the slot does not accept the pair or the
// heap has no block. Destroyed with delete.
FXEvaluatableNode* FXCreateSerializableNode(bool floatSlot, tl_int32 nodeCode, tl_int32 operandCode);

}  // namespace QFX
