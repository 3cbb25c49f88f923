/*
 * Checks the path rules, normalisation, map names and text hash against written-out answers. One
 * table of paths drives the temporary-heap and default-heap classes alike, so two classes with the
 * same rule must agree. The remaining tests cover narrow text, engine strings, null and 32-bit
 * wrapping.
 */
#include <gtest/gtest.h>

#include <string>

#include "Source/Res/ZarnFilePath.h"

namespace file_path_hash_test {

using namespace NS_ZARN;

template <class S>
std::u16string Text(const S& s) {
  // Built from size() and not up to the terminator, so a wrong stored length fails the comparison
  // too.
  return std::u16string(s.c_str(), s.size());
}

TEST(ZarnFilePath, RulesOverOneTableOfPaths) {
  struct Case {
    const tl_wchar* path;
    const tl_wchar* base;
    const tl_wchar* ext;
    const tl_wchar* dir;
    const tl_wchar* stem;
  };
  // In ".cfg" the dot is the first character, so the base name is empty; with no separator the
  // directory part is the whole text.
  const Case cases[] = {
      {u"chr:/c0000.chrbnd.dcx", u"c0000", u"chrbnd.dcx", u"chr:/", u"chr:/c0000"},
      {u"a/b.c.d", u"b", u"c.d", u"a/", u"a/b"},
      {u".cfg", u"", u"cfg", u".cfg", u""},
      {u"a.b/c", u"c", u"", u"a.b/", u"a.b/c"},
      {u"a.b\\c.x", u"c", u"x", u"a.b\\", u"a.b\\c"},
      {u"dir/sub/", u"", u"", u"dir/sub/", u"dir/sub/"},
      {u"plain", u"plain", u"", u"plain", u"plain"},
      {u"dir.x\\name", u"name", u"", u"dir.x\\", u"dir.x\\name"},
      {u"name.", u"name", u"", u"name.", u"name"},
      {u"map:/m10_00_00_00/m10_00_00_00.tpfbhd", u"m10_00_00_00", u"tpfbhd", u"map:/m10_00_00_00/",
       u"map:/m10_00_00_00/m10_00_00_00"},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    const std::u16string path(c.path);
    // Narrowing unit by unit is enough here because the table holds only ASCII paths.
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_EQ(Text(ZarnTempFileName(c.path)), c.base);
    EXPECT_EQ(Text(ZarnFileName(c.path)), c.base);
    EXPECT_EQ(Text(ZarnTempFileExt(c.path)), c.ext);
    EXPECT_EQ(Text(ZarnTempDirPath(c.path)), c.dir);
    EXPECT_EQ(Text(ZarnDirPath(c.path)), c.dir);
    EXPECT_EQ(Text(ZarnTempDirPathFileName(c.path)), c.stem);
  }
  // Narrow paths and engine strings give the same answers.
  EXPECT_EQ(Text(ZarnTempFileName("chr:\\c5370.anibnd.dcx")), u"c5370");
  EXPECT_EQ(Text(ZarnTempFileExt("chr:\\c5370.anibnd.dcx")), u"anibnd.dcx");
  EXPECT_EQ(Text(ZarnTempFileName(TLString(u"x/y.z"))), u"y");
  // The cast selects the wide constructor; a bare nullptr would fit the narrow one equally well.
  EXPECT_EQ(Text(ZarnTempFileName(static_cast<const tl_wchar*>(nullptr))), u"");
}

TEST(ZarnFilePath, NormalisationFoldsAsciiCapitalsAndBackslashesOnly) {
  // A writable array is needed because the change is made in place. The accented and Greek
  // capitals must come out untouched.
  tl_wchar path[] = u"Chr:\\C0000\\\u00C4\u00D6\u0391x.CHRBND";
  ZarnNormalizePath(path);
  EXPECT_EQ(std::u16string(path), u"chr:/c0000/\u00C4\u00D6\u0391x.chrbnd");
  TLString text(u"MAP:\\M10");
  ZarnNormalizePath(text);
  EXPECT_EQ(Text(text), u"map:/m10");
  ZarnNormalizePath(static_cast<tl_wchar*>(nullptr));
}

TEST(ZarnFilePath, MapNameWrapper) {
  TLString out;
  // The id is read from its highest byte down: 0x0A, 01, 02, 03 become 10, 01, 02, 03.
  EXPECT_EQ(&MapIdToNameString(0x0A010203u, out), &out);
  EXPECT_EQ(Text(out), u"m10_01_02_03");
  EXPECT_EQ(Text(MapIdToNameString(0xFFFFFFFFu, out)), u"m??_??_??_??");
}

TEST(HashTextNoCase31, FoldsCaseAndWrapsAtThirtyTwoBits) {
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(nullptr), 0u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u""), 0u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"a"), NS_ZARN::HashTextNoCase31(u"A"));
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"A"), 65u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"ab"), 65u * 31u + 66u);
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"Player One"), NS_ZARN::HashTextNoCase31(u"PLAYER ONE"));
  // A long name wraps in 32 bits before the reduction.
  tl_uint32 h = 0;
  // The literal is already in upper case, so this loop needs no folding to match the hash of the
  // lower-case name.
  for (const char16_t* p = u"ASHENSOULS_GWFL_PLAYER"; *p; ++p) h = h * 31u + *p;
  EXPECT_EQ(NS_ZARN::HashTextNoCase31(u"ashensouls_gwfl_player"), h % 4294967295u);
}

}  // namespace file_path_hash_test
