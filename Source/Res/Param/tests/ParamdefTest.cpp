/*
 * Builds small definition files in memory, loads them through ParamdefMan and checks what the
 * resulting capsules report. Field and Def describe a file and have paramgen write it, LoadDef
 * turns the bytes into a capsule, and ExpectLayout compares its items with a table of expected
 * places. The cases cover row layout, value kinds, two descriptor versions, sort order, texts,
 * lookup by type name and the refusal of damaged files. Capsules stay in the manager for the
 * length of a test, so loads that should be independent need different names.
 */
#include "Source/Res/Param/tests/ParamTestSupport.h"

using namespace NS_ZARN;
using namespace paramtest;

namespace {

// The internal name may carry a bit count after a colon, and the display name is the part before
// it: "a:3" shows as "a", while a name without a colon is taken whole. Fields left at size -1 are
// expected at their type's usual width, such as 4 bytes for s32.
paramgen::ParamdefField Field(const std::string& type, const std::string& internal, std::int32_t size = -1,
                              std::int32_t sort = 0) {
  paramgen::ParamdefField f;
  f.displayType = type;
  f.internalName = internal;
  f.displayName = internal.substr(0, internal.find(':'));
  f.byteSize = size;
  f.sortId = sort;
  return f;
}

Bytes Def(const std::string& type, std::vector<paramgen::ParamdefField> fields, std::int16_t version = 104) {
  paramgen::Paramdef d;
  d.typeName = type;
  d.version = version;
  d.fields = std::move(fields);
  return paramgen::WriteParamdef(d);
}

// One expected item. A bits value of 0 marks an ordinary field that takes whole bytes; bit counts
// from the start of the unit at offset.
struct Place {
  std::string name;
  int offset, bit, bits;
};

// Places are listed in item order, which differs from file order once sort ids apply. A failed
// ASSERT here leaves only this helper, and the calling test carries on.
void ExpectLayout(const ParamdefResCap* def, const std::vector<Place>& places, int rowSize) {
  ASSERT_TRUE(def->IsLoaded());
  // Stops before the loop when the counts differ, so GetItem is not asked for an index the
  // definition lacks.
  ASSERT_EQ(static_cast<tl_int32>(places.size()), def->GetItemCount());
  for (std::size_t i = 0; i < places.size(); ++i) {
    const ParamdefItem* item = def->GetItem(static_cast<tl_int32>(i));
    EXPECT_EQ(places[i].name, def->GetItemField(*item).GetDisplayName()) << i;
    EXPECT_EQ(places[i].offset, item->offset) << places[i].name;
    EXPECT_EQ(places[i].bit, item->bitPosition) << places[i].name;
    EXPECT_EQ(places[i].bits, item->bitCount) << places[i].name;
  }
  EXPECT_EQ(rowSize, def->GetRowSize());
}

class Paramdef : public ParamTest {};

}  // namespace

// In the first case a takes bits 0 to 2 and b bits 3 to 7, which fills byte 0, so c opens byte 1
// and the row is 2 bytes. Row sizes are not rounded up to an alignment: a row whose last byte is
// at 8 has size 9.
TEST_F(Paramdef, FieldsAreLaidOutIntoUnitsAndAlignedPlaces) {
  // One-byte bit fields of 3, 5 and 1 bits.
  ExpectLayout(LoadDef(u"Bits", Def("BITS_ST", {Field("u8", "a:3"), Field("u8", "b:5"), Field("u8", "c:1")})),
               {{"a", 0, 0, 3}, {"b", 0, 3, 5}, {"c", 1, 0, 1}}, 2);
  // A u16 after a byte starts at 2; a bit field of another size closes the open unit.
  ExpectLayout(LoadDef(u"Align", Def("ALIGN_ST", {Field("u8", "a"), Field("u16", "b")})), {{"a", 0, 0, 0}, {"b", 2, 0, 0}}, 4);
  // The u16 unit cannot share a's byte, so it starts at the next even offset, 2, and the row ends
  // at 2 + 2 = 4.
  ExpectLayout(LoadDef(u"Units", Def("UNITS_ST", {Field("u8", "a:3"), Field("u16", "b:4", 2)})),
               {{"a", 0, 0, 3}, {"b", 2, 0, 4}}, 4);
  // A four-byte filler after a byte is placed at 4 and moves on to 8, without an item.
  ExpectLayout(LoadDef(u"Pad", Def("PAD_ST", {Field("u8", "a"), Field("dummy8", "pad", 4), Field("u8", "z")})),
               {{"a", 0, 0, 0}, {"z", 8, 0, 0}}, 9);
  // A field of size 0 sits at the next free byte and moves nothing back.
  ExpectLayout(LoadDef(u"Zero", Def("ZERO_ST", {Field("u8", "a"), Field("s32", "b"), Field("u8", "z", 0),
                                                Field("u8", "c")})),
               {{"a", 0, 0, 0}, {"b", 4, 0, 0}, {"z", 8, 0, 0}, {"c", 8, 0, 0}}, 9);
  // An unknown display type is a 32-bit integer of its own size.
  const ParamdefResCap* odd = LoadDef(u"Odd", Def("ODD_ST", {Field("s64", "x", 4)}));
  // "s64" is not a known type name, so the kind falls back to s32, and the size of 4 given in the
  // field sets the row size.
  ExpectLayout(odd, {{"x", 0, 0, 0}}, 4);
  EXPECT_EQ(kParamS32, odd->GetItem(0)->kind);
}

TEST_F(Paramdef, KindsFollowTheDisplayTypeExactly) {
  // The position in this array is the expected enum value, so the order must match the kParam
  // constants from 0 to 9.
  const char* names[] = {"s8", "u8", "s16", "u16", "s32", "u32", "f32", "b32", "angle32", "dummy8"};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(k, ParamValueKindOf(names[k])) << names[k];
  EXPECT_EQ(kParamS32, ParamValueKindOf("U8"));
  EXPECT_EQ(kParamS32, ParamValueKindOf("u8 "));
  EXPECT_EQ(kParamS32, ParamValueKindOf(nullptr));
}

TEST_F(Paramdef, Version103DescriptorsLieSixtyFourBeyondTheStoredSize) {
  Bytes bytes = Def("OLD_ST", {Field("s32", "a"), Field("f32", "b"), Field("u8", "c")}, 103);
  // The size is a 16-bit value at 0x0A; the mask drops the two bytes read beyond it.
  ASSERT_EQ(108, paramtest::GetU32(bytes.data(), 0x0A) & 0xFFFF);
  const ParamdefResCap* def = LoadDef(u"Old", bytes);
  ASSERT_TRUE(def->IsLoaded());
  // 108 stored plus 64 gives 172, the real step from one descriptor to the next.
  EXPECT_EQ(172u, def->GetDescriptorDistance());
  ExpectLayout(def, {{"a", 0, 0, 0}, {"b", 4, 0, 0}, {"c", 8, 0, 0}}, 9);
  // With a step of 108 this read would land inside the first descriptor instead of at the second.
  EXPECT_EQ(std::string("f32"), def->GetField(1).GetDisplayType());
  // The image stays as the file was.
  EXPECT_EQ(0, std::memcmp(bytes.data(), def->GetImage(), bytes.size()));
}

TEST_F(Paramdef, Version104ItemsComeInSortIdOrderWithFileOrderOffsets) {
  const ParamdefResCap* def = LoadDef(
      u"Sorted", Def("SORT_ST", {Field("s32", "a", -1, 3), Field("s32", "b", -1, -1), Field("s32", "c", -1, 3),
                                 Field("s32", "d", -1, 0)}));
  // Sort ids 3, -1, 3, 0 put b first, then d, then a and c, whose tie keeps file order. Offsets
  // were given out before sorting, so b stays at 4 and d at 12.
  ExpectLayout(def, {{"b", 4, 0, 0}, {"d", 12, 0, 0}, {"a", 0, 0, 0}, {"c", 8, 0, 0}}, 16);
  // Below 104 the sort ids are not read.
  const ParamdefResCap* old =
      LoadDef(u"Unsorted", Def("UNSORT_ST", {Field("s32", "a", -1, 3), Field("s32", "b", -1, -1)}, 103));
  ExpectLayout(old, {{"a", 0, 0, 0}, {"b", 4, 0, 0}}, 8);
}

TEST_F(Paramdef, TextsAndEditorValuesAreReadInPlace) {
  paramgen::ParamdefField f = Field("f32", "speed");
  f.displayName = "Speed";
  f.format = "%.2f";
  f.description = "how fast";
  f.editFlags = 5;
  f.editorValues[0] = -1.0f;
  f.editorValues[1] = 10.0f;
  f.editorValues[2] = 0.5f;
  const ParamdefResCap* def = LoadDef(u"Texts", Def("TEXT_ST", {f, Field("u8", "plain")}));
  ASSERT_TRUE(def->IsLoaded());
  const ParamdefField a = def->GetField(0);
  EXPECT_STREQ("Speed", a.GetDisplayName());
  EXPECT_STREQ("%.2f", a.GetDisplayFormat());
  EXPECT_STREQ("how fast", a.GetDescription());
  EXPECT_EQ(5u, a.GetEditFlags());
  EXPECT_EQ(10.0f, a.GetEditorValue(1));
  EXPECT_EQ(0.5f, a.GetEditorValue(2));
  // A description that was never set reads as null, not as an empty text.
  EXPECT_EQ(nullptr, def->GetField(1).GetDescription());
  EXPECT_EQ(std::u16string(u"TEXT_ST"), std::u16string(def->GetWideTypeName()));
}

TEST_F(Paramdef, TypeNamesAreFoundIgnoringAsciiCaseFirstRegisteredFirst) {
  ParamdefMan* man = ParamdefMan::GetInstance();
  // The two type names differ only in case and so compete for the same lookups, while the resource
  // names One and Two keep the capsules apart.
  ParamdefResCap* first = LoadDef(u"One", Def("EQUIP_PARAM_ST", {Field("s32", "a")}));
  ParamdefResCap* second = LoadDef(u"Two", Def("Equip_Param_ST", {Field("u8", "a")}));
  EXPECT_EQ(first, man->FindByTypeName(u"equip_param_st"));
  EXPECT_EQ(first, man->FindByTypeName(u"EQUIP_PARAM_ST"));
  EXPECT_EQ(nullptr, man->FindByTypeName(u"EQUIP_PARAM"));
  EXPECT_EQ(nullptr, man->FindByTypeName(nullptr));
  // The same name again is the same capsule; its bytes are not read.
  EXPECT_EQ(first, LoadDef(u"ONE", Def("OTHER_ST", {})));
  EXPECT_EQ(2, man->GetTypeCount());
  // Reading a file into a loaded definition replaces its registration, never doubles it.
  const Bytes again = Def("EQUIP_PARAM_ST", {Field("s32", "a")});
  // Registering anew moves first behind second in the list, which is why the lookup below now
  // answers with second. The count covers registrations, not distinct names.
  first->LoadImage(again.data(), static_cast<tl_uint32>(again.size()));
  EXPECT_EQ(2, man->GetTypeCount());
  EXPECT_EQ(second, man->FindByTypeName(u"EQUIP_PARAM_ST"));
  // Releasing a definition takes it off the list; the next one answers.
  man->ReleaseParamdef(first);
  // Loading ONE again took a second reference, so the first release leaves the capsule in place.
  EXPECT_EQ(first, man->FindParamdef(u"one"));
  // Drops the last reference. The pointer must not be followed after this, and the checks below go
  // by name.
  man->ReleaseParamdef(first);
  EXPECT_EQ(nullptr, man->FindParamdef(u"one"));
  EXPECT_EQ(second, man->FindByTypeName(u"EQUIP_PARAM_ST"));
  EXPECT_EQ(1, man->GetTypeCount());
}

TEST_F(Paramdef, DefinitionsThatReachOutsideTheirBytesAreRefused) {
  const Bytes good = Def("GOOD_ST", {Field("s32", "a"), Field("u8", "b")});
  struct Case {
    const char* what;
    std::size_t keep;  // bytes kept of the file (0: all)
    std::size_t at;    // patched u32 (or u16 for offsets below 0x30 except 0x00)
    std::uint32_t value;
    // 2 and 4 patch a value of that many bytes and 0 patches nothing. Negative numbers pick a
    // special edit: -34 fills the 34 bytes from 0x0C to 0x2E, -1 makes a text without an end, -2
    // rewrites the first field's internal name.
    int width;
  };
  const Case cases[] = {
      {"shorter than the header", 0x2F, 0, 0, 0},
      {"descriptors past the end", good.size() - 1, 0, 0, 0},
      {"field count too large", 0, 0x08, 3, 2},
      {"first descriptor too far", 0, 0x04, 0x40, 2},
      {"type name without terminator", 0, 0x0C, 0x41414141, -34},
      {"description outside", 0, 0x30 + 0x68, 0x10000, 4},
      {"a text running past the end", 0, 0x30 + 0x68, static_cast<std::uint32_t>(good.size() - 1), -1},
      {"negative size", 0, 0x30 + 0x64, 0xFFFFFFFF, 4},
      {"bit count beyond a byte's record", 0, 0x30 + 0x8C, 0, -2},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so one edit cannot hide another.
    Bytes bytes = good;
    if (c.keep) bytes.resize(c.keep);
    if (c.width == 2) PutU16(bytes, c.at, static_cast<std::uint16_t>(c.value));
    if (c.width == 4) PutU32(bytes, c.at, c.value);
    if (c.width == -34) std::memset(bytes.data() + 0x0C, 'A', 0x2E - 0x0C);
    if (c.width == -1) {
      // The offset points at the file's last byte, which is inside the range; the refusal has to
      // come from finding no terminator there.
      PutU32(bytes, c.at, c.value);
      bytes.back() = 'x';
      // Every later byte of the file must be a non-zero one for the text to run out.
      for (std::size_t k = 0x30 + 176 + 0x8C; k < bytes.size(); ++k) bytes[k] = 'x';
    }
    // Six bytes are the five characters and the terminating zero. A count of 256 is one more than
    // a byte can hold.
    if (c.width == -2) std::memcpy(bytes.data() + c.at, "a:256", 6);
    std::u16string name = u"Bad";
    // The case text makes the name unique. A repeated name would return the earlier capsule
    // without reading the new bytes.
    for (const char* p = c.what; *p; ++p) name += static_cast<char16_t>(*p);
    ParamdefResCap* def = LoadDef(name.c_str(), bytes);
    // A refused file still yields a capsule, just one that is not loaded and has no items.
    ASSERT_NE(nullptr, def) << c.what;
    EXPECT_FALSE(def->IsLoaded()) << c.what;
    EXPECT_EQ(0, def->GetItemCount()) << c.what;
  }
  // Refused definitions stay in the name table but must not enter the list of types.
  EXPECT_EQ(0, ParamdefMan::GetInstance()->GetTypeCount());
  // The undamaged bytes load, so the refusals above come from the edits and not from the base
  // file.
  EXPECT_TRUE(LoadDef(u"Good", good)->IsLoaded());
  EXPECT_EQ(1, ParamdefMan::GetInstance()->GetTypeCount());
}

TEST_F(Paramdef, TheClassRegistersBelowResCap) {
  TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("ParamdefResCap");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(ResCap::GetRuntimeClassStatic(), record->GetBaseClass());
  ParamdefResCap* def = LoadDef(u"Rt", Def("RT_ST", {}));
  EXPECT_EQ(record, def->GetRuntimeClass());
  // A definition without fields has a row size of 0.
  EXPECT_EQ(0, def->GetRowSize());
}
