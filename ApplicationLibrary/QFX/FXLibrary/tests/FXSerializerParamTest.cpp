/*
 * Exercises the loading and writing of parameters, parameter lists, expression trees, triggers and
 * actions through their binders. Small closures write records field by field, a helper runs them
 * into a binary archive in memory, and the fixture reads those bytes back through a binder bound
 * to a slot. The tests then compare the serializer's status, the object in the slot and often the
 * bytes it gives when written again. Several tests set process-wide state, such as the action
 * handler provider or the panic switch, and put it back before they end. Others measure the heap
 * before and after, so what they load must be released first.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXEffectState.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace {

using namespace QFX;

// A deferred write that can be composed into larger records before an archive exists.
// SaveParamWalk runs it twice on the same archive, so a walk has to write the same fields both
// times and must not consume what it captured.
typedef std::function<void(TLSZ::TLOArchive&)> ParamWalk;

// A binary archive made by the walk (the counting pass first, as the saver needs); empty
// when the walk failed.
std::vector<tl_uint8> SaveParamWalk(const ParamWalk& walk, TLKR::TLAllocator* heap) {
  // Stays empty unless the run succeeds, so a walk that fails shows up in a test as an archive
  // without bytes and not as a half-written one.
  std::vector<tl_uint8> bytes;
  TLIO::TLMemoryOutputStream stream(heap, 256, true, 256);
  TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, nullptr, heap);
  serializer->SetOutput(&writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  // Run reports whether the whole body succeeded. Both passes sit inside one call, so a failure in
  // the counting pass also keeps the bytes from being returned.
  const bool ok = serializer->Run([&] {
    TLSZ::TLArchiveSaver& saver = archive->Saver();
    saver.SetCountingPass(true);
    walk(*archive);
    saver.SetCountingPass(false);
    // The counting pass has already put objects into the archive's table. Clearing it lets the
    // second pass meet each object as new, just as the first did; otherwise the two passes would
    // not start alike.
    archive->ClearObjectTable();
    saver.BeginDocument(0, 16);
    walk(*archive);
    saver.EndDocument();
  });
  // The bytes are copied out here because the stream is a local and its buffer does not outlive
  // this function. Tell gives the written length, which can be less than the buffer's capacity.
  if (ok && stream.GetData()) bytes.assign(stream.GetData(), stream.GetData() + stream.Tell());
  // The archive came from this serializer, so it is given back before the serializer itself is
  // destroyed.
  serializer->DeleteArchive(archive);
  TLSZ::TLSerializer::Destroy(serializer);
  return bytes;
}

// An object of the class and version whose members the body writes.
ParamWalk Obj(const tl_wchar* name, tl_uint32 version, const ParamWalk& body) {
  // Captures by value, so the body is copied and may be a temporary. The name is copied only as a
  // pointer: it has to be a literal or something else that outlives the walk. The same name closes
  // the element that it opened.
  return [=](TLSZ::TLOArchive& a) {
    a.Saver().BeginVersioned(name, version);
    body(a);
    a.Saver().EndElement(name);
  };
}
ParamWalk U32(tl_uint32 v) {
  return [v](TLSZ::TLOArchive& a) { a.Saver().WriteUInt32(v); };
}
ParamWalk I32(tl_int32 v) {
  return [v](TLSZ::TLOArchive& a) { a.Saver().WriteInt32(v); };
}
ParamWalk Seq(std::vector<ParamWalk> parts) {
  // The parts are held by copy inside the closure, so sequences can be nested and reused freely.
  // An empty vector gives a walk that writes nothing.
  return [parts](TLSZ::TLOArchive& a) {
    for (const ParamWalk& p : parts) p(a);
  };
}
ParamWalk FloatObj(tl_float32 v) {
  return Obj(u"FXSerializablePrimitive<tl_float32>", 1, [v](TLSZ::TLOArchive& a) { a.Saver().WriteFloat32(v); });
}
ParamWalk IntObj(tl_int32 v) { return Obj(u"FXSerializablePrimitive<tl_int32>", 1, I32(v)); }
ParamWalk TickObj(tl_float32 v) {
  return Obj(u"FXSerializablePrimitive<FXTick>", 1, [v](TLSZ::TLOArchive& a) { a.Saver().WriteFloat32(v); });
}
ParamWalk ParamObj(tl_uint32 version, std::vector<ParamWalk> body) {
  return Obj(u"FXSerializableParam", version, Seq(std::move(body)));
}
ParamWalk ListObj(std::vector<ParamWalk> params) {
  // The count is taken before the two header words are inserted, since the insertion grows the
  // vector. Two parameters give the body 2, 0, first, second; no parameters give 0, 0.
  const tl_int32 n = static_cast<tl_int32>(params.size());
  params.insert(params.begin(), {I32(n), I32(0)});
  return Obj(u"FXSerializableParamList", 2, Seq(std::move(params)));
}
// The flag selects the class name written around the node, not the types of its operands. That
// lets a test put a node into a class that does not accept it.
ParamWalk NodeObj(bool floatClass, std::vector<ParamWalk> body) {
  return Obj(floatClass ? u"FXSerializableEvaluatable<tl_float32>" : u"FXSerializableEvaluatable<tl_int32>", 1,
             Seq(std::move(body)));
}
ParamWalk IntConstNode(tl_int32 v) { return NodeObj(false, {U32(1), U32(3), I32(v)}); }

// Writes the binder (bound by the caller) as the root.
template <class Binder>
ParamWalk WriteBinder(Binder& binder) {
  // The binder is captured by reference, so it must stay alive, and bound, until the walk has run.
  // The callers here save in the same expression or function that holds the binder.
  return [&binder](TLSZ::TLOArchive& a) { FXWriteObjectByValue(a, binder); };
}

// Fixture that supplies the heap, a shared owner object and the read and write round trip. Reading
// leaves the result in a slot of the caller's, who has to release it: parameters through Drop,
// expression trees with delete.
class FXSerializerParamTest : public qfxtest::StartedLibrary {
 protected:
  std::vector<tl_uint8> SaveWalk(const ParamWalk& walk) { return SaveParamWalk(walk, heap.Get()); }

  // Reads the file's root through the bound binder; the serializer's status.
  tl_int32 ReadRoot(const std::vector<tl_uint8>& bytes, FXSerializable& binder) {
    // The stream reads directly from the vector's storage, so the bytes have to live until the
    // read is finished. The reader's second argument matches the one the writer in SaveParamWalk
    // was given, which keeps both sides on the same byte order setting.
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, &reader, heap.Get());
    TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
    serializer->Run([&] {
      // Codes 5 and 6 mark a bad start or end of the document. The refusals that the tests expect
      // from the binders carry 7, so a broken frame cannot pass for a refused record.
      if (!archive->BeginDocument()) serializer->Fail(5);
      FXReadObjectByValue(*archive, binder);
      if (!archive->EndDocument()) serializer->Fail(6);
    });
    // The status is fetched before the serializer is destroyed. The result of Run is not used,
    // because the tests need the code and not just success or failure.
    const tl_int32 status = serializer->GetStatus();
    serializer->DeleteArchive(archive);
    TLSZ::TLSerializer::Destroy(serializer);
    return status;
  }
  tl_int32 ReadParam(const std::vector<tl_uint8>& bytes, FXParam*& slot) {
    FXSerializableParam binder;
    binder.Bind(&owner, &slot);
    return ReadRoot(bytes, binder);
  }
  std::vector<tl_uint8> WriteParam(FXParam* param) {
    FXSerializableParam binder;
    // Binds the address of this function's own copy of the pointer. That is enough because
    // SaveWalk finishes before the function returns; a walk kept for later would refer to a dead
    // variable.
    binder.Bind(&owner, &param);
    return SaveWalk(WriteBinder(binder));
  }
  template <class T>
  tl_int32 ReadNode(const std::vector<tl_uint8>& bytes, FXEvaluatable<T>*& slot) {
    FXSerializableEvaluatable<T> binder;
    binder.Bind(&owner, &slot);
    return ReadRoot(bytes, binder);
  }
  // Accepts an empty slot, so tests can call it after a load that failed. It gives up the
  // reference, deletes the parameter through the class's own Delete and empties the slot, which
  // lets the same variable serve the next load.
  static void Drop(FXParam*& p) {
    if (p) {
      p->Release();
      FXParam::Delete(p);
    }
    p = nullptr;
  }

  // The object that every binder made in this fixture is bound to. It is also the owner of the
  // state array that the state map test fills and has to release between loads.
  FXObjectType owner;
};

// A provider that counts what it is asked and prepares nothing.
class CountingProvider : public FXActionHandlerProvider {
 public:
  // Returning null means that the loaded parameter gets no prepared data; the recorded id is the
  // whole effect of the call. The lists are cleared by the test before each case, so their sizes
  // count the calls of one load.
  FXActionData* CreateActionHandler(TLKR::TLAllocator*, tl_int32 id, FXParamSet*) override {
    actionIds.push_back(id);
    return nullptr;
  }
  FXActionData* CreateEffectHandler(TLKR::TLAllocator*, tl_int32 id, FXParamSet*) override {
    effectIds.push_back(id);
    return nullptr;
  }
  std::vector<tl_int32> actionIds, effectIds;
};

// Checks the kind table in three ways: sampled rows for data type and form, a full sweep for
// unique class names, and loads of the codes that have no stored form.
TEST_F(FXSerializerParamTest, TheKindTableNamesOneClassADataTypeAndAFormPerCode) {
  const struct {
    tl_uint32 kind;
    tl_int32 dataType;
    FXParamForm form;
  } rows[] = {
      {1, 1, FXParamForm::kValue},       {4, 3, FXParamForm::kSequence},   {13, 6, FXParamForm::kSequence},
      {22, 9, FXParamForm::kSequence},   {31, 16, FXParamForm::kValue},    {37, 22, FXParamForm::kParamList},
      {41, 26, FXParamForm::kId},        {43, 28, FXParamForm::kId},       {64, 27, FXParamForm::kRef},
      {70, 36, FXParamForm::kValue},     {85, 37, FXParamForm::kRandomRange},
      {95, 37, FXParamForm::kRuntimeSequence},
  };
  for (const auto& r : rows) {
    const FXParamKindInfo* info = FXFindParamKind(r.kind);
    ASSERT_NE(nullptr, info) << r.kind;
    EXPECT_EQ(r.dataType, info->dataType) << r.kind;
    EXPECT_EQ(r.form, info->form) << r.kind;
  }
  // Every kind's class is its own: the class of a loaded parameter gives its kind back.
  std::vector<std::string> names;
  for (tl_uint32 kind = 1; kind <= 95; ++kind) {
    const FXParamKindInfo* info = FXFindParamKind(kind);
    // Code 42 is the one gap between 1 and 95: it has no table entry. Hence 95 codes give the 94
    // names counted after the loop.
    if (kind == 42) {
      EXPECT_EQ(nullptr, info);
      continue;
    }
    ASSERT_NE(nullptr, info) << kind;
    EXPECT_EQ(kind, info->kind);
    // Compares with all names seen so far. Two kinds sharing a class would make it impossible to
    // recover the kind from a loaded object when it is written again.
    for (const std::string& seen : names) EXPECT_NE(seen, info->className) << kind;
    names.push_back(info->className);
  }
  EXPECT_EQ(94u, names.size());

  // Loading: 0 and 96 fail with nothing in the slot; 42 fails with status 7, or panics
  // with the debug switch.
  for (tl_uint32 kind : {0u, 96u, 42u}) {
    FXParam* slot = nullptr;
    EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(kind), U32(5)})), slot)) << kind;
    EXPECT_EQ(nullptr, slot) << kind;
  }
  // The switch is global, so it is turned off again straight after the panic text is caught and
  // before any expectation is checked. Left on, it would turn the status 7 that other tests expect
  // for kind 42 into a panic.
  FXSetSerializerPanicsOnInstanceIds(true);
  FXParam* slot = nullptr;
  const std::vector<tl_uint8> instance = SaveWalk(ParamObj(2, {U32(42), U32(5)}));
  // The bytes are built before this call, so that the panic caught here can only come from
  // reading. The expected message says that instance ids are generated at run time and are
  // therefore not to be serialized.
  const std::string text = gwtest::PanicText([&] { ReadParam(instance, slot); });
  FXSetSerializerPanicsOnInstanceIds(false);
  EXPECT_NE(std::string::npos, text.find("インスタンスIDはランタイムで生成されるので、シリアライズするはずはない")) << text;
  EXPECT_EQ(nullptr, slot);
}

TEST_F(FXSerializerParamTest, OldTangentsBecomeAnglesAndAreWrittenInTheNewLayout) {
  // A key of a version 1 record has one tangent after its time and value. Version 2 has two angles
  // in that place, as the expected bytes further down show.
  auto key = [](tl_float32 t, tl_float32 v, tl_float32 tangent) {
    return Seq({TickObj(t), FloatObj(v), FloatObj(tangent)});
  };
  const std::vector<tl_uint8> old = SaveWalk(ParamObj(1, {U32(13), I32(3), key(0.0f, 1.0f, -2.071068f),
                                                         key(0.5f, 2.0f, 0.0f), key(1.0f, 3.0f, 2.071068f)}));
  FXParam* slot = nullptr;
  ASSERT_EQ(0, ReadParam(old, slot));
  ASSERT_EQ(FXFloatCubicSequenceParamReal::GetRuntimeClassStatic(), slot->GetRuntimeClass());
  auto* seq = static_cast<FXFloatCubicSequenceParamReal*>(slot);
  ASSERT_EQ(3, seq->count);
  // The values array holds the key values first and then a left and right angle for each key. With
  // three keys, the right angle of key 1 is at 3 + 2 * 1 + 1 = 6.
  auto angle = [&](tl_int32 i, bool right) { return seq->values[3 + 2 * i + (right ? 1 : 0)]; };
  // The stored tangents -2.071068, 0 and 2.071068 come out as the angles pi/2, pi/4 and 0. Each
  // becomes the left angle of its own key and the right angle of the key before it: the 0 of key 1
  // gives pi/4 both as its left angle and as the right angle of key 0.
  EXPECT_EQ(1.5707964f, angle(0, false));
  EXPECT_EQ(0.7853982f, angle(0, true));
  EXPECT_EQ(0.7853982f, angle(1, false));
  EXPECT_EQ(0.0f, angle(1, true));
  EXPECT_EQ(0.0f, angle(2, false));
  // No key follows the last one: its end angle keeps the zero its storage starts with.
  EXPECT_EQ(0.0f, angle(2, true));
  EXPECT_EQ(2.0f, seq->values[1]);
  EXPECT_EQ(0.5f, seq->times[1]);

  // Written, the record is of version 2 with both angles of every key.
  const std::vector<tl_uint8> written = WriteParam(slot);
  // The expected record is built by hand and compared byte for byte, so it also fixes the order of
  // the fields: time, value, left angle, right angle.
  const std::vector<tl_uint8> expected =
      SaveWalk(ParamObj(2, {U32(13), I32(3), Seq({TickObj(0.0f), FloatObj(1.0f), FloatObj(1.5707964f), FloatObj(0.7853982f)}),
                            Seq({TickObj(0.5f), FloatObj(2.0f), FloatObj(0.7853982f), FloatObj(0.0f)}),
                            Seq({TickObj(1.0f), FloatObj(3.0f), FloatObj(0.0f), FloatObj(0.0f)})}));
  EXPECT_EQ(expected, written);
  Drop(slot);

  // An RGBA key of the old layout takes the angle of its tangent's first component in all four.
  auto color = [](tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 al) {
    return Obj(u"FXSerializablePrimitive<FXColorRGBA>", 1, [=](TLSZ::TLOArchive& a) {
      for (tl_float32 c : {r, g, b, al}) a.Saver().WriteFloat32(c);
    });
  };
  // One key whose tangent has four different components, 1, 5, -3 and 0. If each channel were
  // converted from its own component, the four angles checked below would differ.
  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(1, {U32(21), I32(1), TickObj(0.0f), color(1, 1, 1, 1),
                                                color(1.0f, 5.0f, -3.0f, 0.0f)})),
                         slot));
  auto* rgba = static_cast<FXRGBACubicSequenceParamReal*>(slot);
  const tl_float32 a = FXTangentValueToAngle(1.0f);
  // With a single key, values[0] is the key's colour, so its left angle is at index 1.
  EXPECT_EQ(a, rgba->values[1].r);
  EXPECT_EQ(a, rgba->values[1].g);
  EXPECT_EQ(a, rgba->values[1].b);
  EXPECT_EQ(a, rgba->values[1].a);
  Drop(slot);
}

TEST_F(FXSerializerParamTest, ParameterListKindsKeepOrDropTheirListsAndAskTheProvider) {
  CountingProvider provider;
  // The provider is a local object behind a global pointer. It has to be unset at the end of the
  // test, or later loads would call into a dead object.
  FXSetActionHandlerProvider(&provider);
  const struct {
    const char* name;
    tl_uint32 kind;
    tl_uint32 id;
    bool withEntry;
    bool keepsList;
  } cases[] = {
      {"effect, empty list", 37, 5, false, false},  {"effect, id 0", 37, 0, true, true},
      {"effect with a list", 37, 6, true, true},    {"action, empty list", 38, 7, false, true},
      {"callback with a list", 39, 8, true, true},
  };
  for (const auto& c : cases) {
    // The counts are per case, so the ids recorded by the case before must go first.
    provider.actionIds.clear();
    provider.effectIds.clear();
    std::vector<ParamWalk> entries;
    if (c.withEntry) entries.push_back(ParamObj(2, {U32(1), IntObj(4)}));
    FXParam* slot = nullptr;
    ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(c.kind), U32(c.id), ListObj(entries)})), slot)) << c.name;
    // The three classes are reached by separate casts because the slot holds just the base type.
    // The kind in the case row is what makes each cast valid.
    const FXParamSet* list = c.kind == 37   ? static_cast<FXEffectParam*>(slot)->GetOverrides(nullptr)
                             : c.kind == 38 ? static_cast<FXActionParam*>(slot)->GetOverrides(nullptr)
                                            : static_cast<FXCallbackParam*>(slot)->GetOverrides(nullptr);
    // Of these cases, the effect with an empty list is the one that loses it. An action with an
    // empty list still has a list object, with count 0.
    EXPECT_EQ(c.keepsList, list != nullptr) << c.name;
    if (list) {
      EXPECT_EQ(c.withEntry ? 1 : 0, list->count) << c.name;
    }
    // The provider is asked when the id is not zero, the list was kept and the kind is not the
    // callback's. So effect 6 with a list gives one call, while effect 0 with a list and effect 5
    // without one give none.
    const bool asked = c.id != 0 && c.keepsList && c.kind != 39;
    EXPECT_EQ(asked && c.kind == 37 ? 1u : 0u, provider.effectIds.size()) << c.name;
    EXPECT_EQ(asked && c.kind == 38 ? 1u : 0u, provider.actionIds.size()) << c.name;
    Drop(slot);
  }
  FXSetActionHandlerProvider(nullptr);
}

TEST_F(FXSerializerParamTest, ReferencesKeepSixteenBitsAndParentLevelsWhole) {
  // This parameter lives on the stack and is only written, so it is not passed to Drop. The ones
  // loaded into the slot are.
  FXIntParamRef ref;
  ref.referenceKind = 2;
  ref.index = static_cast<tl_uint16>(-1);
  // The index is held as the 16 bits 0xFFFF but stored as a 32-bit -1, so writing extends the
  // sign. Writing it as 65535 would give other bytes.
  EXPECT_EQ(SaveWalk(ParamObj(2, {U32(44), U32(2), I32(-1)})), WriteParam(&ref));
  FXParam* slot = nullptr;
  ASSERT_EQ(0, ReadParam(WriteParam(&ref), slot));
  EXPECT_EQ(2, static_cast<FXIntParamRef*>(slot)->referenceKind);
  EXPECT_EQ(-1, static_cast<tl_int16>(static_cast<FXIntParamRef*>(slot)->index));
  Drop(slot);

  // Values wider than the fields are accepted and cut to their low 16 bits: 0x12345 becomes 0x2345
  // and 0x10007 becomes 7.
  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(44), U32(0x12345), I32(0x10007)})), slot));
  EXPECT_EQ(0x2345, static_cast<FXIntParamRef*>(slot)->referenceKind);
  EXPECT_EQ(7, static_cast<FXIntParamRef*>(slot)->index);
  Drop(slot);

  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(73), U32(1), I32(3), U32(0xFFFFFFFFu)})), slot));
  auto* parent = static_cast<FXFloatParamParentRef*>(slot);
  // The level count is kept at its full 32 bits. Cut like the other two fields, it would read
  // 0xFFFF here.
  EXPECT_EQ(0xFFFFFFFFu, parent->levels);
  EXPECT_EQ(1, parent->referenceKind);
  EXPECT_EQ(3, parent->index);
  Drop(slot);
}

TEST_F(FXSerializerParamTest, RuntimeAndRandomSequencesCarryTheirNestedParameters) {
  // Without a child: no flag set, no nested record.
  FXFloatSequenceParamRuntime lone;
  // The 9 is the id and the 1 the number of keys, as the record expected below shows. That record
  // has the keys first, then the id, then the flag that tells whether a nested record follows.
  lone.Setup(nullptr, 9, 1, nullptr);
  lone.SetKey(0, 0.0f, 2.0f);
  const std::vector<tl_uint8> loneBytes = WriteParam(&lone);
  EXPECT_EQ(SaveWalk(ParamObj(2, {U32(90), I32(1), TickObj(0.0f), FloatObj(2.0f), U32(9),
                                  [](TLSZ::TLOArchive& a) { a.Saver().WriteBool(false); }})),
            loneBytes);
  FXParam* slot = nullptr;
  ASSERT_EQ(0, ReadParam(loneBytes, slot));
  EXPECT_EQ(nullptr, static_cast<FXFloatSequenceParamRuntime*>(slot)->child);
  EXPECT_EQ(9, static_cast<FXFloatSequenceParamRuntime*>(slot)->id);
  Drop(slot);

  // With a child: the nested record makes it by its own kind.
  const ParamWalk withChild = [](TLSZ::TLOArchive& a) { a.Saver().WriteBool(true); };
  // No keys, id 3, the flag set, and then a complete parameter record. The nested record carries
  // its own kind, 11, which decides the class of the child checked below.
  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(90), I32(0), U32(3), withChild,
                                              ParamObj(2, {U32(11), I32(1), TickObj(0.0f), FloatObj(4.0f)})})),
                         slot));
  FXParam* child = static_cast<FXFloatSequenceParamRuntime*>(slot)->child;
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(FXFloatLinearSequenceParamReal::GetRuntimeClassStatic(), child->GetRuntimeClass());
  Drop(slot);

  // A nested parameter of another data type cannot stand in the slot.
  EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(90), I32(0), U32(3), withChild, ParamObj(2, {U32(1), IntObj(4)})})),
                         slot));
  // Here the nested parameter is a plain float value, kind 7, where kind 82 needs a sequence. The
  // data type decides, not merely that both deal with floats.
  EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(82), ParamObj(2, {U32(7), FloatObj(1.0f)}), FloatObj(0.5f)})), slot));
  Drop(slot);

  // A random sequence over a stored sequence, and the instance id inside one.
  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(82), ParamObj(2, {U32(9), I32(0)}), FloatObj(0.5f)})), slot));
  EXPECT_EQ(0.5f, static_cast<FXFloatSequenceParamRandomSequenceBase*>(slot)->range);
  EXPECT_NE(nullptr, static_cast<FXFloatSequenceParamRandomSequenceBase*>(slot)->inner);
  Drop(slot);
  // Kind 42 is refused inside another parameter just as it is at the top, so nested records go
  // through the same kind check.
  EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(82), ParamObj(2, {U32(42), U32(1)}), FloatObj(0.5f)})), slot));
  Drop(slot);

  // Nested parameters count toward the depth limit.
  ParamWalk deep = ParamObj(2, {U32(9), I32(0)});
  // Seventy wrappings around the innermost sequence make 71 nested parameter records, which must
  // be refused. The twenty below make 21 and must load. The limit lies between these; the test
  // does not fix its exact value.
  for (int i = 0; i < 70; ++i) deep = ParamObj(2, {U32(82), deep, FloatObj(0.5f)});
  EXPECT_EQ(7, ReadParam(SaveWalk(deep), slot));
  Drop(slot);
  ParamWalk shallow = ParamObj(2, {U32(9), I32(0)});
  for (int i = 0; i < 20; ++i) shallow = ParamObj(2, {U32(82), shallow, FloatObj(0.5f)});
  EXPECT_EQ(0, ReadParam(SaveWalk(shallow), slot));
  Drop(slot);
}

TEST_F(FXSerializerParamTest, CountsFromTheFileAreBoundedBeforeAnythingIsAllocated) {
  FXParam* slot = nullptr;
  // Each record ends right after its count, so 1 << 28 keys are claimed and none are present. Both
  // this and a negative count have to end with status 7, for plain arrays and sequences as well as
  // for the runtime sequence.
  for (tl_uint32 kind : {2u, 9u, 16u, 90u}) {
    EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(kind), I32(1 << 28)})), slot)) << kind;
    Drop(slot);
    EXPECT_EQ(7, ReadParam(SaveWalk(ParamObj(2, {U32(kind), I32(-1)})), slot)) << kind;
    Drop(slot);
  }
  // An empty sequence: no key storage, count 0.
  ASSERT_EQ(0, ReadParam(SaveWalk(ParamObj(2, {U32(9), I32(0)})), slot));
  EXPECT_EQ(nullptr, static_cast<FXFloatSequenceParamReal*>(slot)->times);
  EXPECT_EQ(0, static_cast<FXFloatSequenceParamReal*>(slot)->count);
  Drop(slot);
}

TEST_F(FXSerializerParamTest, ExpressionTreesStoreTheRightOperandFirst) {
  // a - b with a = 7, b = 3.
  const std::vector<tl_uint8> minus = SaveWalk(NodeObj(false, {U32(17), U32(1), IntConstNode(3), IntConstNode(7)}));
  FXEvaluatable<tl_int32>* tree = nullptr;
  ASSERT_EQ(0, ReadNode(minus, tree));
  ASSERT_NE(nullptr, tree);
  auto* sub = static_cast<FXEvaluatableOperatorSub<tl_int32>*>(tree);
  // The second stored operand, 7, has to be the left one. The tree then gives 7 - 3 = 4; with the
  // operands exchanged it would give -4.
  EXPECT_EQ(7, sub->left->Evaluate(nullptr, nullptr));
  EXPECT_EQ(4, tree->Evaluate(nullptr, nullptr));
  // Written, the tree gives the same bytes.
  FXSerializableEvaluatable<tl_int32> writer;
  writer.Bind(&owner, &tree);
  // Comparing bytes shows that writing also puts the right operand first. A reader and writer that
  // were both reversed would pass a mere round trip, but not this comparison with a record built
  // by hand.
  EXPECT_EQ(minus, SaveWalk(WriteBinder(writer)));
  delete tree;

  // Two of these add up to 3.0, the value the accepted float case must evaluate to. Compared with
  // each other in the integer class they give 1.
  const ParamWalk floatConst = NodeObj(true, {U32(1), U32(3), [](TLSZ::TLOArchive& a) { a.Saver().WriteFloat32(1.5f); }});
  const struct {
    const char* name;
    bool floatClass;
    ParamWalk node;
    bool ok;
  } cases[] = {
      {"float add in the float class", true, NodeObj(true, {U32(16), U32(2), floatConst, floatConst}), true},
      {"float add in the integer class", false, NodeObj(false, {U32(16), U32(2), floatConst, floatConst}), false},
      {"float comparison in the integer class", false, NodeObj(false, {U32(10), U32(2), floatConst, floatConst}), true},
      {"a constant with operands", false, NodeObj(false, {U32(1), U32(1), I32(3)}), false},
      {"an integer clock in a float tree", true, NodeObj(true, {U32(4), U32(3)}), false},
      {"code 0 (integer)", false, NodeObj(false, {U32(0), U32(3)}), false},
      {"code 25 (integer)", false, NodeObj(false, {U32(25), U32(3)}), false},
      {"code 0 (float)", true, NodeObj(true, {U32(0), U32(3)}), false},
      {"code 25 (float)", true, NodeObj(true, {U32(25), U32(3)}), false},
      {"not of a reference", false, NodeObj(false, {U32(20), U32(1), NodeObj(false, {U32(2), U32(3), U32(0x10003), I32(-2)})}), true},
  };
  for (const auto& c : cases) {
    const std::vector<tl_uint8> bytes = SaveWalk(c.node);
    // The slot's type has to match the class that the node was written as, so the two kinds of
    // tree take separate branches. A refused case leaves a slot that can be deleted, since
    // deleting null does nothing.
    if (c.floatClass) {
      FXEvaluatable<tl_float32>* slot = nullptr;
      EXPECT_EQ(c.ok ? 0 : 7, ReadNode(bytes, slot)) << c.name;
      if (c.ok) {
        EXPECT_EQ(3.0f, slot->Evaluate(nullptr, nullptr)) << c.name;
      }
      delete slot;
    } else {
      FXEvaluatable<tl_int32>* slot = nullptr;
      EXPECT_EQ(c.ok ? 0 : 7, ReadNode(bytes, slot)) << c.name;
      if (c.ok) {
        // Both accepted integer cases are arranged to give 1: the comparison of two equal floats,
        // and the negation of a reference that evaluates to 0 without a context.
        EXPECT_EQ(1, slot->Evaluate(nullptr, nullptr)) << c.name;
      }
      delete slot;
    }
  }
  // A node whose operand is missing ends the object early: refused too.
  FXEvaluatable<tl_int32>* cut = nullptr;
  // Asks just for some failure, not for a particular code, unlike the refusals in the table above.
  EXPECT_NE(0, ReadNode(SaveWalk(NodeObj(false, {U32(20), U32(1)})), cut));
  delete cut;
  FXEvaluatable<tl_int32>* notTree = nullptr;
  ASSERT_EQ(0, ReadNode(SaveWalk(NodeObj(false, {U32(20), U32(1), NodeObj(false, {U32(2), U32(3), U32(0x10003), I32(-2)})})),
                        notTree));
  auto* ref = static_cast<FXEvaluatableIntReference*>(static_cast<FXEvaluatableOperatorNot*>(notTree)->operand);
  // The stored 0x10003 and -2 are cut to 16 bits, as for parameter references: the kind becomes 3,
  // and the index reads -2 once it is taken as signed.
  EXPECT_EQ(3, ref->referenceKind);
  EXPECT_EQ(-2, static_cast<tl_int16>(ref->index));
  delete notTree;
}

// A definition of n states; state 0 holds one action and one trigger to `target`.
FXObjectType* MakeStates(tl_int32 n, tl_int32 actionId) {
  // The caller owns the result and deletes it. The trigger's target is not assigned here; each
  // caller sets it before writing the definition, because it may be a state of this or of another
  // definition.
  FXObjectType* type = new FXObjectType();
  type->stateArray.Allocate(nullptr, n);
  for (tl_int32 i = 0; i < n; ++i) {
    // States after the first keep these zero counts, so they are written without actions or
    // triggers. State 0 gets its real counts below, together with the storage they describe.
    type->stateArray.At(i)->actionCount = 0;
    type->stateArray.At(i)->triggerCount = 0;
  }
  FXEffectState* first = type->stateArray.At(0);
  first->actions = FXEffectState::AllocateActions(1);
  first->actionCount = 1;
  first->actions[0].id = actionId;
  first->actions[0].params.Allocate(nullptr, 0, 0);
  first->triggers = FXEffectState::AllocateTriggers(1);
  first->triggerCount = 1;
  auto* condition = new FXEvaluatableConstant<tl_int32>();
  condition->value = 1;
  first->triggers[0].condition = condition;
  return type;
}

TEST_F(FXSerializerParamTest, TriggersNameTheirStateByIndexAndActionsGetPreparedData) {
  // Sets the global provider that prepares data for actions while a definition is read. It is
  // unset at the end of the test, so that later tests load without it.
  FXInstallBasicActionInfoProvider();
  auto write = [&](FXCreatableEffect* definition) {
    TLIO::TLMemoryOutputStream stream(heap.Get(), 256, true, 256);
    TLIO::TLEndianOutputStreamWriter writer(&stream, 1);
    EXPECT_TRUE(FXWriteSerializedEffect(definition, &writer, heap.Get()));
    // Returns a copy, as the stream and its buffer end with the lambda.
    return std::vector<tl_uint8>(stream.GetData(), stream.GetData() + stream.Tell());
  };
  auto read = [&](const std::vector<tl_uint8>& bytes, FXCreatableEffect*& slot) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    TLIO::TLEndianInputStreamReader reader(&stream, 1);
    return FXSerializer(slot, &reader, heap.Get(), true);
  };
  // State 0 names the last of four states: index 3, the fourth state once the whole map
  // is read (it comes after the trigger's own state).
  FXObjectType* source = MakeStates(4, 14);
  source->stateArray.At(0)->triggers[0].target = source->stateArray.At(3);
  EXPECT_EQ(3, FXSerializableTrigger::FindStateIndex(source, source->stateArray.At(3)));
  EXPECT_EQ(0, FXSerializableTrigger::FindStateIndex(source, source->stateArray.At(0)));
  FXCreatableEffect* slot = nullptr;
  ASSERT_TRUE(read(write(source), slot));
  FXObjectType* type = static_cast<FXObjectType*>(slot);
  // Both sides belong to the loaded definition, so the stored index has been resolved against the
  // new state array. A pointer carried over from the source would not match.
  EXPECT_EQ(type->stateArray.At(3), type->stateArray.At(0)->triggers[0].target);
  EXPECT_EQ(1, type->stateArray.At(0)->triggers[0].condition->Evaluate(nullptr, nullptr));
  // Action 14 gets its prepared record (the last used entry).
  ASSERT_NE(nullptr, type->stateArray.At(0)->actions[0].params.handler);
  EXPECT_EQ(0, type->stateArray.At(0)->actions[0].params.handler->kind);
  delete slot;

  // A target of another definition: written as -1, and such a file is refused.
  FXObjectType* other = MakeStates(1, 0);
  // The other definition must stay alive until the write below is done, since its state is the
  // trigger's target. Writing such a definition succeeds, as the write lambda expects; it is the
  // reading of index -1 that fails and leaves the slot null.
  source->stateArray.At(0)->triggers[0].target = other->stateArray.At(0);
  EXPECT_EQ(-1, FXSerializableTrigger::FindStateIndex(source, other->stateArray.At(0)));
  slot = nullptr;
  EXPECT_FALSE(read(write(source), slot));
  EXPECT_EQ(nullptr, slot);
  delete other;
  delete source;

  // Actions 0 and 99: no prepared data.
  for (tl_int32 id : {0, 99}) {
    FXObjectType* plain = MakeStates(1, id);
    // The trigger points to its own state so that the file is valid. What the loop tests is the
    // action id alone: it survives the round trip although no data is prepared for it.
    plain->stateArray.At(0)->triggers[0].target = plain->stateArray.At(0);
    slot = nullptr;
    ASSERT_TRUE(read(write(plain), slot)) << id;
    EXPECT_EQ(nullptr, static_cast<FXObjectType*>(slot)->stateArray.At(0)->actions[0].params.handler) << id;
    EXPECT_EQ(id, static_cast<FXObjectType*>(slot)->stateArray.At(0)->actions[0].id);
    delete slot;
    delete plain;
  }
  FXSetActionHandlerProvider(nullptr);
}

TEST_F(FXSerializerParamTest, EveryKindWrittenReadsBackAsItsOwnClass) {
  // One record of each kind, made by the reader from a minimal stored form, then written.
  for (tl_uint32 kind = 1; kind <= 95; ++kind) {
    const FXParamKindInfo* info = FXFindParamKind(kind);
    // Skips code 42, which has no table entry and so no stored form.
    if (!info) continue;
    std::vector<ParamWalk> body = {U32(kind)};
    // Builds the smallest body that each form accepts: zero counts, empty lists and arbitrary ids.
    // A form without a case here would be written as its kind alone.
    switch (info->form) {
      case FXParamForm::kValue:
        // Values of the same form still differ in the class that wraps them, so the kind selects
        // the class name and the number of words. The zero words of a colour or position serve as
        // its zero floats.
        body.push_back(kind == 1 ? IntObj(3)
                       : kind == 7 ? FloatObj(3)
                       : kind == 70 ? TickObj(3)
                       : kind == 15 ? Obj(u"FXSerializablePrimitive<FXColorRGBA>", 1, Seq({U32(0), U32(0), U32(0), U32(0)}))
                       : kind == 23 ? Obj(u"FXSerializablePrimitive<FXPosDistinct>", 1, Seq({U32(0), U32(0), U32(0)}))
                                    : Obj(u"FXSerializablePrimitive<FXPosDir>", 1,
                                          Seq({U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0)})));
        break;
      case FXParamForm::kArray:
      case FXParamForm::kSequence:
        body.push_back(I32(0));
        break;
      case FXParamForm::kParamList:
        body.push_back(U32(0));
        body.push_back(ListObj({}));
        break;
      case FXParamForm::kId:
        body.push_back(U32(77));
        break;
      case FXParamForm::kRef:
        body.push_back(U32(1));
        body.push_back(I32(2));
        break;
      case FXParamForm::kParentRef:
        body.push_back(U32(1));
        body.push_back(I32(2));
        body.push_back(U32(3));
        break;
      case FXParamForm::kRandomRange: {
        ParamWalk v = kind == 79 ? IntObj(1) : kind == 85 ? TickObj(1) : kind == 81 ? FloatObj(1)
                      : Obj(u"FXSerializablePrimitive<FXColorRGBA>", 1, Seq({U32(0), U32(0), U32(0), U32(0)}));
        body.push_back(v);
        body.push_back(v);
        break;
      }
      case FXParamForm::kRandomSequence: {
        // A random sequence needs a nested parameter of its own data type, so each kind gets a
        // matching base: 80 takes 3, 82 takes 9, 84 takes 17 and the rest take 87. Unlike the
        // others, 87 is followed by two words instead of a zero count.
        const tl_uint32 base = kind == 80 ? 3 : kind == 82 ? 9 : kind == 84 ? 17 : 87;
        body.push_back(base == 87 ? ParamObj(2, {U32(87), U32(1), I32(0)}) : ParamObj(2, {U32(base), I32(0)}));
        body.push_back(kind == 84 ? Obj(u"FXSerializablePrimitive<FXColorRGBA>", 1, Seq({U32(0), U32(0), U32(0), U32(0)}))
                                  : FloatObj(0.25f));
        break;
      }
      case FXParamForm::kRuntimeSequence:
        body.push_back(I32(0));
        body.push_back(U32(4));
        body.push_back([](TLSZ::TLOArchive& a) { a.Saver().WriteBool(false); });
        break;
      default:
        break;
    }
    const std::vector<tl_uint8> bytes = SaveWalk(ParamObj(2, body));
    FXParam* slot = nullptr;
    ASSERT_EQ(0, ReadParam(bytes, slot)) << kind;
    // Takes the kind back from the loaded object, which is what writing depends on. It relies on
    // each kind having a class of its own, as the kind table test checks.
    EXPECT_EQ(kind, FXParamKindOf(slot)) << kind;
    EXPECT_EQ(info->dataType, slot->GetDataType()) << kind;
    // The effect's emptied list is written as an empty one: the same bytes for every kind.
    EXPECT_EQ(bytes, WriteParam(slot)) << kind;
    Drop(slot);
  }
}

// A state map of two states; state 0 holds the actions and triggers the callers give.
ParamWalk TwoStates(tl_int32 actions, tl_int32 triggers, std::vector<ParamWalk> items) {
  // The counts are written as given and are not derived from the items. A test can therefore store
  // a count that disagrees with what follows, such as a negative one.
  std::vector<ParamWalk> first = {I32(actions), I32(triggers)};
  first.insert(first.end(), items.begin(), items.end());
  return Obj(u"FXSerializableStateMap", 1,
             Seq({I32(2), Obj(u"FXSerializableState", 1, Seq(first)), Obj(u"FXSerializableState", 1, Seq({I32(0), I32(0)}))}));
}
// The state index comes first, followed by a condition that is constantly 1.
ParamWalk TriggerObj(tl_int32 index) {
  return Obj(u"FXSerializableTrigger", 1, Seq({I32(index), IntConstNode(1)}));
}
ParamWalk ActionObj(tl_uint32 id) { return Obj(u"FXSerializableAction", 1, Seq({U32(id), ListObj({})})); }

TEST_F(FXSerializerParamTest, StoredStateIndicesOutsideTheMapFailTheLoad) {
  // Trimming returns cached small blocks before the heap is measured. Without it here and at the
  // end, the two totals could differ although nothing was left behind.
  FXTrimSmallObjectHeaps();
  const tl_uint32 start = heap.InUse();
  for (tl_int32 index : {-1, 0, 1, 2, 0x10000}) {
    FXSerializableStateMap binder;
    binder.Bind(&owner, &owner.stateArray);
    const tl_int32 status = ReadRoot(SaveWalk(TwoStates(0, 1, {TriggerObj(index)})), binder);
    // The map has two states, so 0 and 1 are the valid indices and 2 is the first one past the
    // end. The value 0x10000 would turn into 0 if it were cut to 16 bits; refusing it shows that
    // the whole word is checked.
    EXPECT_EQ(index == 0 || index == 1 ? 0 : 7, status) << index;
    if (status == 0) {
      // A trigger may name a later state of the map.
      EXPECT_EQ(owner.stateArray.At(index), owner.stateArray.At(0)->triggers[0].target) << index;
    }
    // Done after refused loads too. The array belongs to the shared owner, and anything left in it
    // would carry into the next round and into the heap total.
    owner.stateArray.Release();
  }
  // One action and a negative trigger count: the action is kept and released with its state.
  FXSerializableStateMap binder;
  binder.Bind(&owner, &owner.stateArray);
  ASSERT_EQ(0, ReadRoot(SaveWalk(TwoStates(1, -2, {ActionObj(17)})), binder));
  // A negative trigger count does not fail the load and is kept as stored. Releasing the state
  // must therefore treat it as no triggers and still free the action, which the heap comparison at
  // the end confirms.
  EXPECT_EQ(-2, owner.stateArray.At(0)->triggerCount);
  EXPECT_EQ(17, owner.stateArray.At(0)->actions[0].id);
  owner.stateArray.Release();
  FXTrimSmallObjectHeaps();
  EXPECT_EQ(start, heap.InUse());
}

}  // namespace

// ---- conversion of parameter lists and their stored blocks ----

struct TestPart : FXClusterPart {
  // Keeps the pointer and not a copy of the text, so the name has to be a literal. Tests read it
  // to see which creator made the part bound to a list.
  explicit TestPart(const char* partName) : name(partName) {}
  const char* name;
};
FXClusterPart* MakeTestEmitter(void*, FXParamSet*, TLKR::TLAllocator*) {
  // Allocates from the default heap and ignores the allocator passed in, like the other creators
  // here that return a part.
  return new (TLGetDefaultHeap()) TestPart("emitter");
}
FXClusterPart* MakeTestMovement(FXParamSet*, TLKR::TLAllocator*) { return new (TLGetDefaultHeap()) TestPart("movement"); }
FXClusterPart* MakeTestAppearance(FXParamSet*, void*, TLKR::TLAllocator*) {
  return new (TLGetDefaultHeap()) TestPart("appearance");
}
// A creator that returns null stands for a part that cannot be built; the list conversion that
// calls it has to end with status 7.
FXClusterPart* RefuseTestAppearance(FXParamSet*, void*, TLKR::TLAllocator*) { return nullptr; }
FXClusterPart* MakeTestModelBlock(FXParamSet*, TLKR::TLAllocator*) { return new (TLGetDefaultHeap()) TestPart("model"); }
FXClusterPart* RefuseTestModelBlock(FXParamSet*, TLKR::TLAllocator*) { return nullptr; }

// A list of the version: the counts the version stores, the parameters, then the words
// after them (a stored block's size and bytes).
ParamWalk VersionedList(tl_uint32 version, std::vector<ParamWalk> params, std::vector<ParamWalk> after = {}) {
  // Version 1 has a single count and later versions add a second one, written here as 0. Three
  // parameters in version 3 with a zero block size give 3, 0, the three records, then 0.
  const tl_int32 n = static_cast<tl_int32>(params.size());
  std::vector<ParamWalk> body{I32(n)};
  if (version >= 2) body.push_back(I32(0));
  body.insert(body.end(), params.begin(), params.end());
  body.insert(body.end(), after.begin(), after.end());
  return Obj(u"FXSerializableParamList", version, Seq(std::move(body)));
}
ParamWalk ActionParam(tl_uint32 id) { return ParamObj(2, {U32(38), U32(id), ListObj({})}); }
// A stored block: its size, then its bytes, made of the 32-bit words.
ParamWalk StoredBlock(tl_uint32 size, std::vector<tl_uint32> words) {
  return [=](TLSZ::TLOArchive& a) {
    // The size is written as given and need not match the words, so that a test can claim a block
    // of 1 << 30 bytes and supply 24. Each word goes out lowest byte first: 0x1234 becomes 34, 12,
    // 00, 00.
    a.Saver().WriteUInt32(size);
    for (tl_uint32 w : words) {
      for (int b = 0; b < 4; ++b) a.Saver().WriteUInt8(static_cast<tl_uint8>(w >> (8 * b)));
    }
  };
}

TEST_F(FXSerializerParamTest, ListsWithoutABlockAreConvertedAndStoredBlocksAreChecked) {
  ASSERT_TRUE(FXRegisterEmitterCreator(231, &MakeTestEmitter, nullptr));
  ASSERT_TRUE(FXRegisterMovementCreator(232, &MakeTestMovement, nullptr));
  ASSERT_TRUE(FXRegisterObjectCreator(233, &MakeTestAppearance, nullptr, nullptr, nullptr));
  ASSERT_TRUE(FXRegisterObjectCreator(234, &RefuseTestAppearance, nullptr, nullptr, nullptr));
  // The order matters to the checks below, which look for the emitter in entry 0 and the
  // appearance in entry 2.
  const std::vector<ParamWalk> cluster{ActionParam(231), ActionParam(232), ActionParam(233)};
  // A block of kind 0 (no fixed fields): header only, its size word 24, an owner word
  // that the check clears.
  const std::vector<tl_uint32> header{0, 24, 0, 24, 24, 0x1234};
  const struct Case {
    const char* name;
    ParamWalk list;
    tl_int32 status;
    bool converted;
    bool stored;
  } cases[] = {
      {"version 1, three parameters", VersionedList(1, cluster), 0, true, false},
      {"version 2", VersionedList(2, cluster), 0, true, false},
      {"a conversion that fails", VersionedList(1, {ActionParam(231), ActionParam(232), ActionParam(234)}), 7, false,
       false},
      // A reference to an action names no action of its own at load: the others are built.
      {"with an action reference",
       VersionedList(2, {ActionParam(231), ActionParam(232), ActionParam(233), ParamObj(2, {U32(60), U32(2), I32(0)})}),
       0, true, false},
      {"version 3 without a block", VersionedList(3, cluster, {U32(0)}), 0, false, false},
      {"version 3 with a block", VersionedList(3, cluster, {StoredBlock(24, header)}), 0, false, true},
      {"a block whose size word differs", VersionedList(3, cluster, {StoredBlock(24, {0, 32, 0, 24, 24, 0})}), 7, false,
       false},
      {"a record table outside the block", VersionedList(3, cluster, {StoredBlock(24, {0, 24, 1, 24, 24, 0})}), 7,
       false, false},
      {"a block shorter than a header", VersionedList(3, cluster, {StoredBlock(8, {0, 8})}), 7, false, false},
      {"a block larger than the file", VersionedList(3, cluster, {StoredBlock(1u << 30, header)}), 7, false, false},
  };
  FXTrimSmallObjectHeaps();
  // Measured after the creators are registered, so that whatever the registry holds is part of the
  // baseline and does not look like a leak.
  const tl_uint32 start = heap.InUse();
  for (const Case& c : cases) {
    FXParamSet list;
    FXSerializableParamList binder;
    binder.Bind(&owner, &list);
    ASSERT_EQ(c.status, ReadRoot(SaveWalk(c.list), binder)) << c.name;
    if (c.status == 0) {
      // A lower bound and not an equality, because the row with the action reference has four
      // entries.
      ASSERT_LE(3, list.count) << c.name;
      // Version 1 has no second count, and after loading all three of its parameters count as head
      // entries. The other accepted rows store 0 there and keep it.
      EXPECT_EQ(c.name == std::string("version 1, three parameters") ? 3 : 0, list.headCount) << c.name;
      FXParamSet* emitterList = static_cast<FXActionParam*>(list.params[0])->GetOverrides(nullptr);
      ASSERT_NE(nullptr, emitterList) << c.name;
      // Conversion binds the built parts to the lists of the individual actions. In version 3 that
      // does not happen, with or without a stored block, so the emitter's list has no bound
      // object.
      EXPECT_EQ(c.converted, emitterList->boundObject != nullptr) << c.name;
      if (c.converted) {
        EXPECT_STREQ("emitter", static_cast<TestPart*>(emitterList->boundObject)->name);
        // The link runs both ways: the list points to its part and the part back to the list.
        EXPECT_EQ(emitterList, emitterList->boundObject->boundSet);
        // The entries stay in the list (the same form as an effect image's lists).
        EXPECT_EQ(0, emitterList->count);
        FXParamSet* objectList = static_cast<FXActionParam*>(list.params[2])->GetOverrides(nullptr);
        EXPECT_STREQ("appearance", static_cast<TestPart*>(objectList->boundObject)->name);
      }
      EXPECT_EQ(c.stored, list.GetPrimitive() != nullptr) << c.name;
      if (c.stored) {
        const tl_uint32* words = static_cast<const tl_uint32*>(list.GetPrimitive());
        // Word 1 is the block's size. Word 5 was stored as 0x1234 and must be 0 now, since an
        // owner word from a file means nothing in this process.
        EXPECT_EQ(24u, words[1]);
        EXPECT_EQ(0u, words[5]);
        EXPECT_EQ(&list, list.boundObject->boundSet);
      }
    }
    // Runs for the refused rows as well, so the heap comparison also covers what a load had built
    // before it failed. Clearing the list has to free its parameters, the parts bound to them and
    // a stored block.
    list.Clear();
    FXTrimSmallObjectHeaps();
    EXPECT_EQ(start, heap.InUse()) << c.name;
  }
}

TEST_F(FXSerializerParamTest, ParticleAppearanceActionsGetTheBlockTheirListBuilds) {
  ASSERT_TRUE(FXRegisterParticleAppearance(241, &MakeTestModelBlock, nullptr, nullptr, nullptr));
  ASSERT_TRUE(FXRegisterParticleAppearance(242, &RefuseTestModelBlock, nullptr, nullptr, nullptr));
  const struct {
    tl_uint32 id;
    tl_int32 status;
    const char* block;
  } cases[] = {{241, 0, "model"}, {242, 7, nullptr}, {243, 0, nullptr}};
  for (const auto& c : cases) {
    FXEffectAction action;
    FXSerializableAction binder;
    binder.Bind(&owner, &action);
    ASSERT_EQ(c.status, ReadRoot(SaveWalk(Obj(u"FXSerializableAction", 1, Seq({U32(c.id), ListObj({})}))), binder))
        << c.id;
    // After a refused load the action's contents are not specified here, so nothing more is
    // checked.
    if (c.status != 0) continue;
    EXPECT_EQ(static_cast<tl_int32>(c.id), action.id);
    if (c.block) {
      ASSERT_NE(nullptr, action.params.boundObject) << c.id;
      EXPECT_STREQ(c.block, static_cast<TestPart*>(action.params.boundObject)->name);
    } else {
      EXPECT_EQ(nullptr, action.params.boundObject) << c.id;
    }
  }
}
