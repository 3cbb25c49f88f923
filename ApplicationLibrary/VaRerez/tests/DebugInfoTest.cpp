/*
 * Checks that debug information can be looked up by map, key and kind, that shortened files are
 * refused, and that the registry lends information by project key. The tests write a source with
 * the project tool, load the bytes through LoadedDebugInfo and question the view that Info
 * returns. The registry is one instance shared by the whole process, so a test that registers
 * something has to unregister it before its LoadedDebugInfo frees the block. A last pair of tests
 * ties the written bytes to stored corpus files and the assembler's labels to names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/tests/DebugInfoTestSupport.h"
#include "tools/lightimage/FileBytes.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace debuginfotest {

using VaRerez::VaRerezDebugInfo;
using VaRerez::VaRerezDebugInfoRegistry;
using vrzdebugtest::LoadedDebugInfo;
using vrzdebugtest::SampleSource;

// The output starts as "stale" on purpose: a lookup that finds nothing must clear it. If GetName
// left the string untouched, the cases that expect an empty name would fail instead of passing by
// luck.
std::u16string NameOf(const VaRerezDebugInfo& info, tl_int32 map, tl_int32 key, tl_int32 kind) {
  TLString out(TLGetDefaultHeap());
  out.assign(u"stale");
  info.GetName(map, key, kind, out);
  return std::u16string(out.data(), out.size());
}

// What GetName answers for the name index 65436, which state 3 of the sample carries, in place of
// a lookup in the name table.
const std::u16string kTooLarge =
    u"Error:\u5f15\u6570\u540d\u306e\u30a4\u30f3\u30c7\u30c3\u30af\u30b9\u304c\u5927\u304d\u3059\u304e\u307e\u3059"
    u"\u30021\u3064\u306e\u30b9\u30c6\u30fc\u30c8\u306b254\u500b\u4ee5\u4e0a\u306e\u6761\u4ef6\u4ed8\u304d\u30a4"
    u"\u30d9\u30f3\u30c8\u3092\u8a2d\u5b9a\u3057\u305f\u53ef\u80fd\u6027\u304c\u3042\u308a\u307e\u3059\u3002";

TEST(VaRerezDebugInfo, NamesOfStatesListsAndItems) {
  for (bool little : {true, false}) {
    LoadedDebugInfo loaded(gwtools::WriteVaRerezDebugInfo(SampleSource(), little));
    ASSERT_NE(nullptr, loaded.block) << little;
    const VaRerezDebugInfo info = loaded.Info();
    EXPECT_EQ(0x11, info.GetProjectKey()[15]);
    struct Case {
      tl_int32 map, key, kind;
      std::u16string want;
    };
    // For kind 1 the key is the state's number within the map, for kinds 2 and 3 the key of a list
    // or an item. State 0 holds the name indexes 2 and 5, so its parts "n2" and "n5" become
    // "n2#n5". State 4 holds 65435, one below the reserved index, which is merely past the seven
    // names and so gives nothing.
    const Case cases[] = {
        {7, 0, 1, u"n2#n5"},  // two parts joined by "#"
        {7, 1, 1, u"n3"},     // one part, no separator
        {7, 2, 1, u""},       // none
        {7, 3, 1, kTooLarge},  // the reserved index
        {7, 4, 1, u""},       // beyond the table
        {7, 9, 1, u""},       // no such state
        {8, 0, 1, u""},       // no such map
        {7, 10, 2, u"n4"},    // keyed list
        {7, 20, 3, u"n6"},    // keyed item
        {7, 20, 2, u""},      // an item is not a list
        {7, 0, 4, u""},       // no such kind
    };
    for (const Case& c : cases) {
      EXPECT_EQ(c.want, NameOf(info, c.map, c.key, c.kind)) << c.map << " " << c.key << " " << c.kind;
    }
    // The same limit without a map: 65435 lies beyond the table and has length 0, while 6 is the
    // last index and finds "n6".
    EXPECT_EQ(0u, info.GetNameText(65435).length);
    EXPECT_EQ(2u, info.GetNameText(6).length);
  }
  // No information names nothing.
  EXPECT_EQ(u"", NameOf(VaRerezDebugInfo(), 7, 0, 1));
}

TEST(VaRerezDebugInfo, DamagedFilesAreRefused) {
  std::vector<std::uint8_t> file = gwtools::WriteVaRerezDebugInfo(SampleSource());
  // The cuts run from an empty file to one that lacks a single byte. Even the last must give a
  // null block, which the destructor of LoadedDebugInfo skips.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, file.size() / 2, file.size() - 1}) {
    std::vector<std::uint8_t> shorter(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(nullptr, LoadedDebugInfo(shorter).block) << cut;
  }
}

TEST(VaRerezDebugInfoRegistry, AcquireFindsTheFirstRegisteredWithTheKey) {
  LoadedDebugInfo first(gwtools::WriteVaRerezDebugInfo(SampleSource(0x22)));
  LoadedDebugInfo second(gwtools::WriteVaRerezDebugInfo(SampleSource(0x22)));
  LoadedDebugInfo other(gwtools::WriteVaRerezDebugInfo(SampleSource(0x33)));
  VaRerezDebugInfoRegistry* registry = VaRerezDebugInfoRegistry::GetInstance();
  EXPECT_EQ(registry, VaRerezDebugInfoRegistry::GetInstance());
  registry->Register(first.Info());
  registry->Register(second.Info());
  registry->Register(other.Info());
  registry->Register(first.Info());  // once only
  std::uint8_t key[16];
  std::fill(key, key + 16, 0x22);
  // first and second share the key of sixteen 0x22 bytes, so registration order decides. Both
  // calls return first and raise its count to 2, and second stays at 0.
  EXPECT_EQ(first.Info(), registry->Acquire(key));
  EXPECT_EQ(first.Info(), registry->Acquire(key));
  EXPECT_EQ(2, registry->GetUseCount(first.Info()));
  EXPECT_EQ(0, registry->GetUseCount(second.Info()));
  // Only the last of the sixteen bytes differs now, which shows that the comparison reaches the
  // end of the key.
  key[15] = 0x23;
  EXPECT_TRUE(registry->Acquire(key).IsNone());
  std::fill(key, key + 16, 0x33);
  EXPECT_EQ(other.Info(), registry->Acquire(key));

  // Releases stop at 0; unknown information and none do nothing.
  for (int i = 0; i < 3; ++i) registry->Release(first.Info());
  // Three releases met two acquisitions: the count went 2, 1, 0 and stayed there.
  EXPECT_EQ(0, registry->GetUseCount(first.Info()));
  registry->Release(VaRerezDebugInfo());
  // -1 means not registered, as opposed to 0 for registered but unused.
  EXPECT_EQ(-1, registry->GetUseCount(VaRerezDebugInfo()));

  // The registry outlives this test while the blocks are freed at its end, so entries left behind
  // would refer to freed memory. other still has a use count of 1 here and is unregistered all the
  // same. One call for first is enough although it was registered twice, as the last Acquire
  // shows.
  for (const LoadedDebugInfo* l : {&first, &second, &other}) registry->Unregister(l->Info());
  std::fill(key, key + 16, 0x22);
  EXPECT_TRUE(registry->Acquire(key).IsNone());
}

}  // namespace debuginfotest

// The debug-information harness's seeds are the sample written in both byte orders.
// GW_WRITE_CORPUS=1 writes them again after the sample changed.
TEST(VaRerezDebugInfoCorpus, SeedsAreTheWrittenSample) {
  const std::filesystem::path dir =
      std::string(GW_SOURCE_DIR) + "/ApplicationLibrary/VaRerez/fuzz/corpus/gw_varerez_debug_info";
  // The variable's presence counts, not its value: setting it to 0 writes the files too.
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (bool little : {true, false}) {
    const std::vector<std::uint8_t> bytes = gwtools::WriteVaRerezDebugInfo(vrzdebugtest::SampleSource(), little);
    const std::string file = (dir / (little ? "sample-qVSL" : "sample-QVSL")).string();
    if (write) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(gwtools::WriteFileBytes(file, bytes));
    }
    // This also runs after a write, so the new files are read back and compared at once.
    EXPECT_EQ(bytes, gwtools::ReadFileBytes(file)) << file << " differs from the sample (GW_WRITE_CORPUS=1 writes it)";
  }
}

namespace debuginfotest {

// States are numbered from 0 within their map: "run" is state 1 of map 5, and "other" is state 0
// of map 9 because the count starts again there. State 1 of map 9 does not exist and has no name.
TEST(VaRerezDebugInfo, TheAssemblerNamesMapsAndStatesByTheirLabels) {
  const gwtools::VaRerezAssembly assembly = gwtools::AssembleVaRerez(
      "key 000102030405060708090a0b0c0d0e0f\nmap 5\nstate idle\nstate run\nmap 9\nstate other\n");
  LoadedDebugInfo loaded(gwtools::WriteVaRerezDebugInfo(assembly.debugInfo));
  ASSERT_NE(nullptr, loaded.block);
  EXPECT_EQ(15, loaded.Info().GetProjectKey()[15]);
  EXPECT_EQ(u"run", NameOf(loaded.Info(), 5, 1, 1));
  EXPECT_EQ(u"other", NameOf(loaded.Info(), 9, 0, 1));
  EXPECT_EQ(u"", NameOf(loaded.Info(), 9, 1, 1));
}

}  // namespace debuginfotest
