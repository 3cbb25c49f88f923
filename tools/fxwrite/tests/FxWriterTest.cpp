/*
 * Feeds text descriptions to WriteEffectFile and checks the outcome from the reader's side.
 * Accepted descriptions are loaded back through the effects serializer, and the resulting object
 * graph is compared with the numbers in the text. Refused ones must give no bytes and an exact
 * error string. Every test runs between a startup and a shutdown of the effects library, and a
 * definition that was read back is deleted in the test body, before that shutdown.
 */
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/fxwrite/FxWriter.h"

namespace {

// Starts the library anew for each test. The ASSERT in SetUp is fatal, so a failed startup skips
// the test body instead of running it without the library.
class FxWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr)); }
  void TearDown() override { QFX::FXSystemShutdown(); }

  // The serializer fills slot by reference, and slot starts as null so that callers can assert on
  // the result. The stream is built over the vector's own storage, so bytes must stay alive and
  // unchanged during the call. The caller deletes the returned definition.
  QFX::FXCreatableEffect* Read(const std::vector<tl_uint8>& bytes) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    QFX::FXCreatableEffect* slot = nullptr;
    QFX::FXSerializer(slot, &reader, TLGetDefaultHeap(), true);
    return slot;
  }
};

TEST_F(FxWriterTest, DescriptionsReadBackAsTheirDefinitions) {
  using GWTools::WriteEffectFile;
  std::string error;
  // There is no root line, so the last item, collection c, becomes the root. It can name a and b
  // because both are defined above it.
  const std::vector<tl_uint8> bytes = WriteEffectFile(
      "# two alternatives\n"
      "type a id=1 group=3 relative=1 loop=1 flagids=7,8 flagtypes=1 res6=5,6,7 states=2\n"
      "type b id=2\n"
      "collection c id=9 selector=7 entries=a,b,a,-\n",
      &error);
  ASSERT_FALSE(bytes.empty()) << error;
  QFX::FXCreatableEffect* definition = Read(bytes);
  ASSERT_NE(nullptr, definition);
  // The runtime class is checked first because the static_cast below would accept a definition of
  // another class unnoticed.
  ASSERT_TRUE(definition->GetRuntimeClass()->IsDerivedFrom(QFX::FXObjectTypeCollection::GetRuntimeClassStatic()));
  auto* collection = static_cast<QFX::FXObjectTypeCollection*>(definition);
  EXPECT_EQ(9u, collection->effectId);
  EXPECT_EQ(7u, collection->selector);
  ASSERT_EQ(4u, collection->entryCount);
  // Item a is named at positions 0 and 2 but written once, so both entries must be the same
  // pointer, not two equal objects.
  EXPECT_EQ(collection->entries[0], collection->entries[2]);
  EXPECT_EQ(nullptr, collection->entries[3]);
  auto* a = static_cast<QFX::FXObjectType*>(collection->entries[0]);
  EXPECT_EQ(1u, a->effectId);
  EXPECT_EQ(3, a->groupIndex);
  EXPECT_EQ(2u, a->statusFlagIdCount);
  EXPECT_EQ(1u, a->statusFlagTypeCount);
  EXPECT_EQ(2, a->stateArray.count);
  EXPECT_TRUE(a->stateArray.At(1)->IsLoaded());
  EXPECT_NE(0u, a->flags & QFX::FXObjectType::kFlagLoop);
  // blockC is read as raw 32-bit words. The 3 expected in word 6 matches the three ids in
  // res6=5,6,7.
  ASSERT_NE(nullptr, a->blockC);
  EXPECT_EQ(3u, static_cast<const tl_uint32*>(a->blockC)[6]);
  delete definition;
}

TEST_F(FxWriterTest, ParametersStatesActionsAndTriggersReadBackAsWritten) {
  std::string error;
  // Each name is defined before the line that uses it. The nodes build up to "both", which joins
  // "late" (total tick >= 500) with "stored", and the trigger uses it to go from state 0 to state
  // 1.
  const std::vector<tl_uint8> bytes = GWTools::WriteEffectFile(
      "param end FXTickParamReal 0.5\n"
      "param fade FXFloatCubicSequenceParamReal 2 0 1 1.5707964 0.7853982 1 0 0.7853982 0\n"
      "param tint FXRGBAArrayParamReal 1 1 0.5 0.25 1\n"
      "param base FXFloatSequenceParamReal 1 0 2\n"
      "param wobble FXFloatSequenceParamRandomSequenceBase base 0.25\n"
      "param spin FXFloatLinearSequenceParamRuntime 1 0 3 7 base\n"
      "param up FXIntParamParentRef 1 -1 4294967295\n"
      "param local FXIntParamRef 3 0\n"
      "param forty FXIntParamReal 40\n"
      "param two FXIntParamReal 2\n"
      "param child FXEffectParamReal 101 -\n"
      "set attrs end fade tint wobble spin up child\n"
      "set counter two\n"
      "set add local forty two\n"
      "node ms 5 3\n"
      "node half 1 3 500\n"
      "node late 10 1 ms half\n"
      "node value 2 3 3 0\n"
      "node sum 1 3 42\n"
      "node stored 14 1 value sum\n"
      "node both 8 1 late stored\n"
      "type t id=7 states=2 params=attrs locals=counter\n"
      "action t 0 21 add\n"
      "trigger t 0 1 both\n"
      "action t 1 5\n",
      &error);
  ASSERT_FALSE(bytes.empty()) << error;
  QFX::FXCreatableEffect* definition = Read(bytes);
  ASSERT_NE(nullptr, definition);
  auto* type = static_cast<QFX::FXObjectType*>(definition);
  // Fatal, since the loop and casts below index up to params[6]. The count and order come from
  // "set attrs", not from the param lines: base is absent because only wobble and spin refer to
  // it.
  ASSERT_EQ(7, type->parameters.count);
  const char* classes[] = {"FXTickParamReal", "FXFloatCubicSequenceParamReal", "FXRGBAArrayParamReal",
                           "FXFloatSequenceParamRandomSequenceBase", "FXFloatLinearSequenceParamRuntime",
                           "FXIntParamParentRef", "FXEffectParamReal"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(classes[i], type->parameters.params[i]->GetRuntimeClass()->GetName()) << i;
  EXPECT_EQ(0.5f, static_cast<QFX::FXTickParamReal*>(type->parameters.params[0])->value);
  auto* fade = static_cast<QFX::FXFloatCubicSequenceParamReal*>(type->parameters.params[1]);
  ASSERT_EQ(2, fade->count);
  // After the count, each key of fade takes four numbers: time, value, start angle, end angle.
  // 1.5707964 appears once, as the first key's start angle, so it shows where the angles begin in
  // the array.
  EXPECT_EQ(1.5707964f, fade->values[2]);
  EXPECT_EQ(0.7853982f, fade->values[3]);
  EXPECT_EQ(0.0f, fade->values[5]);
  EXPECT_EQ(0.25f, static_cast<QFX::FXRGBAArrayParamReal*>(type->parameters.params[2])->elements[0].b);
  EXPECT_EQ(0.25f, static_cast<QFX::FXFloatSequenceParamRandomSequenceBase*>(type->parameters.params[3])->range);
  auto* spin = static_cast<QFX::FXFloatLinearSequenceParamRuntime*>(type->parameters.params[4]);
  // In "1 0 3 7 base", one key has time 0 and value 3, then 7 is the runtime word and base the
  // child.
  EXPECT_EQ(7, spin->id);
  EXPECT_NE(nullptr, spin->child);
  // The largest 32-bit value must survive both the text parsing and the archive as unsigned.
  EXPECT_EQ(4294967295u, static_cast<QFX::FXIntParamParentRef*>(type->parameters.params[5])->levels);
  // An effect whose list is empty keeps none.
  EXPECT_EQ(nullptr, static_cast<QFX::FXEffectParamReal*>(type->parameters.params[6])->overrides);
  EXPECT_EQ(101, static_cast<QFX::FXEffectParamReal*>(type->parameters.params[6])->id);
  ASSERT_EQ(1, type->localValues.count);

  const QFX::FXEffectState* first = type->stateArray.At(0);
  ASSERT_EQ(1, first->actionCount);
  EXPECT_EQ(21, first->actions[0].id);
  EXPECT_EQ(3, first->actions[0].params.count);
  ASSERT_EQ(1, first->triggerCount);
  // The text gives the target as index 1; after loading it must point at that very state in the
  // type's own array.
  EXPECT_EQ(type->stateArray.At(1), first->triggers[0].target);
  // The cast gives null for any other node class, so it checks both the operator chosen by codes 8
  // 1 and the integer form that "node" selects over "fnode".
  auto* both = dynamic_cast<QFX::FXEvaluatableOperatorAnd<tl_int32>*>(first->triggers[0].condition);
  ASSERT_NE(nullptr, both);
  auto* late = dynamic_cast<QFX::FXEvaluatableOperatorGE<tl_int32>*>(both->left);
  ASSERT_NE(nullptr, late);
  EXPECT_NE(nullptr, dynamic_cast<QFX::FXEvaluatableTotalTick<tl_int32>*>(late->left));
  EXPECT_EQ(500, static_cast<QFX::FXEvaluatableConstant<tl_int32>*>(late->right)->value);
  EXPECT_EQ(5, type->stateArray.At(1)->actions[0].id);
  delete definition;
}

TEST_F(FxWriterTest, BadDescriptionsAreRefusedWithTheirLine) {
  using GWTools::WriteEffectFile;
  // Messages are compared whole, including the number of the line that was refused. Some cases
  // hinge on limits: with states=1 only state 0 exists, so target or state 1 is refused, and a
  // float node cannot be an operand of an integer node.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"type a id=x\n", "line 1: bad item: id=x"},
      {"type a\ntype a\n", "line 2: the name is taken: a"},
      {"collection c entries=nope\n", "line 1: unknown entry: nope"},
      {"type a\ncollection c entries=a\ncollection d entries=a\n", "line 3: an entry of another collection: a"},
      {"shape s\n", "line 1: unknown item kind: shape"},
      {"type a\nroot z\n", "line 2: unknown root: z"},
      {"param p FXNoSuchParam 1\n", "line 1: no parameter kind has the class FXNoSuchParam"},
      {"param p FXIntParamReal x\n", "line 1: bad values for FXIntParamReal"},
      {"param p FXIntParamReal 1 2\n", "line 1: bad values for FXIntParamReal"},
      {"set s nope\n", "line 1: unknown parameter: nope"},
      {"node n 16 2\n", "line 1: no node class has the codes 16 2"},
      {"fnode f 1 3 1\nnode n 14 1 f f\n", "line 2: bad operand: f"},
      {"node c 1 3 1\ntype a states=1\ntrigger a 0 1 c\n", "line 3: bad trigger: a"},
      {"type a states=1\naction a 1 5\n", "line 2: bad action: a"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case keeps one case's message from satisfying the next.
    std::string error;
    EXPECT_TRUE(WriteEffectFile(c.text, &error).empty()) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
  std::string error;
  // A description without items is still valid when it says "root none", so the result must have
  // bytes.
  EXPECT_FALSE(WriteEffectFile("root none\n", &error).empty()) << error;
}

}  // namespace
