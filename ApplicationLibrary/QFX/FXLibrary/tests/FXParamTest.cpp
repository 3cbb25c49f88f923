/*
 * Checks the parameter classes from two sides: the registry table that maps a numeric code to a
 * class, and the objects' own behaviour when resolved, cloned, copied and deleted. The table tests
 * go from code to info and operations, construct an object through those operations and compare
 * what it reports with the table entry. The plain TEST cases use scratch or automatic storage,
 * while the TEST_F cases run on the started library, where objects made with new or Clone go back
 * through FXParam::Delete. Instances are null throughout, so references are seen only without a
 * target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamTypeRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"

namespace {

// Base of the cases that allocate parameters; the `heap` handed to Clone comes from it.
typedef qfxtest::StartedLibrary FXParamModel;

// One default object of a code's class in aligned scratch memory.
struct Made {
  // A code without operations leaves both pointers null. The default initializer of `object` has
  // already run when the body assigns it.
  explicit Made(tl_int32 code) : ops(QFX::FXGetParamClassOps(code)) {
    if (ops) object = ops->construct(storage);
  }
  // Ends the object's lifetime in place; the bytes belong to this struct and are not freed.
  ~Made() {
    if (ops && object) ops->destroy(object);
  }
  // Null has two meanings: the code has no operations, or its object is not a parameter, as with
  // code 0.
  QFX::FXParam* Param() const { return ops ? ops->asParam(object) : nullptr; }
  // The constructor does not check the size, so a class larger than 256 bytes would overrun this;
  // the table test asserts nativeSize before it makes an object.
  alignas(16) unsigned char storage[256];
  const QFX::FXParamClassOps* ops;
  void* object = nullptr;
};

TEST(FXParamTypes, TheTableNamesEveryCodeAndEachClassAnswersItsDataType) {
  for (tl_int32 code = 0; code < QFX::kFXParamTypeCount; ++code) {
    const QFX::FXParamClassInfo* info = QFX::FXGetParamClassInfo(code);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(code, info->code);
    // Comparing pointers also proves names unique: with a duplicate, one lookup result could not
    // equal both entries.
    EXPECT_EQ(info, QFX::FXFindParamClassInfo(info->name)) << info->name;
    const QFX::FXParamClassOps* ops = QFX::FXGetParamClassOps(code);
    // Operations exist exactly for the entries that have a stored layout.
    EXPECT_EQ(info->layout != QFX::FXStoredLayout::kNone, ops != nullptr) << info->name;
    // Code 0 yields no FXParam, and 133 is FXObjectType, an effect class, so the checks below
    // apply only to codes 1 to 132.
    if (!ops || code == 0 || code >= 133) continue;
    ASSERT_LE(ops->nativeSize, 256u);
    Made made(code);
    if (info->nodeResult != QFX::FXNodeType::kNone) {
      // Expression nodes are not parameters; their runtime class carries the name too.
      QFX::FXEvaluatableNode* node = made.ops->asNode(made.object);
      ASSERT_NE(nullptr, node) << info->name;
      EXPECT_STREQ(info->name, node->GetRuntimeClass()->GetName());
      continue;
    }
    QFX::FXParam* p = made.Param();
    ASSERT_NE(nullptr, p) << info->name;
    EXPECT_EQ(info->dataType, p->GetDataType()) << info->name;
    // The runtime class carries the class's name.
    EXPECT_STREQ(info->name, p->GetRuntimeClass()->GetName());
  }
  // Codes on either side of the table give null.
  EXPECT_EQ(nullptr, QFX::FXGetParamClassInfo(141));
  EXPECT_EQ(nullptr, QFX::FXGetParamClassInfo(-1));
  // A few by name.
  EXPECT_EQ(4, QFX::FXFindParamClassInfo("FXFloatParamRef")->dataType);
  EXPECT_EQ(18, QFX::FXFindParamClassInfo("FXPosDirLinearCyclicSequenceParamReal")->dataType);
  EXPECT_EQ(133, QFX::FXFindParamClassInfo("FXObjectType")->code);
  EXPECT_EQ(nullptr, QFX::FXFindParamClassInfo("FXTickSequenceParamReal"));  // made at run time only
}

// A reference reports the data type of the value it stands for, so a Float reference answers 4
// although it stores no float.
TEST(FXParamTypes, DataTypesOfTheStoredAndReferenceClasses) {
  QFX::FXFloatParamRef floatRef;
  QFX::FXPosDirLinearCyclicSequenceParamReal posDirSequence;
  QFX::FXIntSequenceParamRef intSequenceRef;
  QFX::FXTickLinearSequenceParamReal tickSequence;
  QFX::FXTickParamParentRef tickParent;
  EXPECT_EQ(4, floatRef.GetDataType());
  EXPECT_EQ(18, posDirSequence.GetDataType());
  EXPECT_EQ(3, intSequenceRef.GetDataType());
  EXPECT_EQ(37, tickSequence.GetDataType());
  EXPECT_EQ(36, tickParent.GetDataType());
}

TEST(FXParamTypes, RuntimeClassesNameTheirBases) {
  const TLRF::TLRuntimeClass* real = QFX::FXIntParamReal::GetRuntimeClassStatic();
  EXPECT_STREQ("FXIntParam", real->GetBaseClass()->GetName());
  EXPECT_STREQ("FXParam", real->GetBaseClass()->GetBaseClass()->GetName());
  EXPECT_STREQ("FXCreatableEffect", QFX::FXObjectType::GetRuntimeClassStatic()->GetBaseClass()->GetName());
  EXPECT_STREQ("FXCreatableEffect", QFX::FXCreatableEffectInvalid::GetRuntimeClassStatic()->GetBaseClass()->GetName());
  // The cubic class derives directly from FXRGBASequenceParam, with no step sequence class in
  // between.
  EXPECT_STREQ("FXRGBASequenceParam",
               QFX::FXRGBACubicSequenceParamReal::GetRuntimeClassStatic()->GetBaseClass()->GetName());
}

TEST_F(FXParamModel, StoredValuesResolveToThemselvesAndCopyByClass) {
  QFX::FXIntParamReal* a = new QFX::FXIntParamReal();
  ASSERT_NE(nullptr, a);
  a->SetValue(nullptr, 41);
  // A stored value is its own target, so a null instance is enough; reference kind 0 marks it as
  // stored.
  EXPECT_EQ(a, a->Resolve(nullptr));
  EXPECT_EQ(0, a->GetReferenceKind());
  EXPECT_EQ(41, a->GetResolvedValue(nullptr));
  // A non-zero constant needs one 4-byte word.
  EXPECT_EQ(4u, a->GetCurveSize(0));
  QFX::FXParam* clone = a->Clone(nullptr, heap.Get(), 1);
  ASSERT_NE(nullptr, clone);
  EXPECT_NE(clone, a);
  EXPECT_EQ(1, clone->GetDataType());
  EXPECT_EQ(41, static_cast<QFX::FXIntParam*>(clone)->GetValue(nullptr));
  // CopyTo: into its own class, never into an unrelated one.
  QFX::FXIntParamReal target;
  target.value = 3;
  EXPECT_TRUE(a->CopyTo(&target, nullptr));
  EXPECT_EQ(41, target.value);
  QFX::FXFloatParamReal other;
  other.value = 2.5f;
  EXPECT_FALSE(a->CopyTo(&other, nullptr));
  EXPECT_EQ(2.5f, other.value);
  // The same data type is not enough: an Int reference is refused as a target for a stored Int.
  QFX::FXIntParamRef ref;
  EXPECT_FALSE(a->CopyTo(&ref, nullptr));
  EXPECT_FALSE(a->CopyTo(nullptr, nullptr));
  QFX::FXParam::Delete(clone);
  QFX::FXParam::Delete(a);
}

TEST_F(FXParamModel, SixteenAlignedValuesComeFromTheLibraryHeap) {
  QFX::FXPosDirParamReal* p = new QFX::FXPosDirParamReal();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(p) % 16);
  QFX::FXPosDir value{};
  value.position = {1, 2, 3, 1};
  value.rotation = {0, 0, 0, 1};
  p->SetValue(nullptr, value);
  // Clone also accepts a null heap.
  QFX::FXParam* clone = p->Clone(nullptr, nullptr, 1);
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(3.0f, static_cast<QFX::FXPosDirParam*>(clone)->GetValue(nullptr).position.z);
  QFX::FXParam::Delete(clone);
  QFX::FXParam::Delete(p);
}

TEST_F(FXParamModel, ReferencesCopyTheirFieldsAndHaveNoTargetWithoutAnInstance) {
  QFX::FXFloatParamParentRef a, b;
  a.referenceKind = 2;
  a.index = 7;
  a.levels = 3;
  EXPECT_EQ(2, a.GetReferenceKind());
  EXPECT_TRUE(a.CopyTo(&b, nullptr));
  EXPECT_EQ(2, b.referenceKind);
  EXPECT_EQ(7, b.index);
  EXPECT_EQ(3, b.levels);
  // Without an instance the climb runs out at once: the kind's shared default.
  EXPECT_EQ(QFX::FXParamParentRefDefault(QFX::kFXDataFloat), a.Resolve(nullptr));
  EXPECT_EQ(0.0f, a.GetValue(nullptr));
  QFX::FXFloatParamRef plain;
  // Unlike the parent reference, a plain one resolves to null instead of a shared default, which
  // leaves Clone nothing to copy.
  EXPECT_EQ(nullptr, plain.Resolve(nullptr));
  EXPECT_EQ(nullptr, plain.Clone(nullptr, nullptr, 1));
  EXPECT_FALSE(a.CopyTo(&plain, nullptr));  // a plain reference is not a parent reference
}

TEST(FXParamTypes, ThePlaceholderOnlyDestructs) {
  // Code 0 has operations and can be constructed, yet it is neither a parameter nor an effect. Its
  // destruction is exercised when `made` leaves scope.
  Made made(0);
  ASSERT_NE(nullptr, made.object);
  EXPECT_EQ(nullptr, made.Param());
  EXPECT_EQ(nullptr, made.ops->asEffect(made.object));
}

}  // namespace
