#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace {

std::u16string PropText(const TLSystemProperties::String& s) { return std::u16string(s.data(), s.size()); }

class SystemProperties : public ::testing::Test {
 protected:
  TLSystemProperties props{TLGetRuntimeHeap()};
  std::u16string Get(const tl_wchar* key, const tl_wchar* def = u"<none>") { return PropText(props.GetString(key, def)); }
  bool Load(const char* text, bool overwrite) {
    return props.LoadFromMemory(text, std::strlen(text), kTLTextEncodingShiftJis, overwrite);
  }
};

TEST_F(SystemProperties, BoolIsTrueOnlyForTheFourWords) {
  const struct {
    const tl_wchar* value;
    bool expected;
  } cases[] = {{u"true", true}, {u"TRUE", true}, {u"yes", true}, {u"YES", true}, {u"True", false},
               {u"1", false},   {u" yes", false}, {u"YES ", false}, {u"", false},   {u"no", false}};
  for (const auto& c : cases) {
    props.Set(u"Flag", c.value);
    EXPECT_EQ(c.expected, props.GetBool(u"Flag", !c.expected)) << std::string(c.value, c.value + TLWcslen(c.value));
  }
  EXPECT_TRUE(props.GetBool(u"Absent", true));
  EXPECT_FALSE(props.GetBool(u"Absent", false));
}

TEST_F(SystemProperties, IntFollowsTheLibraryRule) {
  const struct {
    const tl_wchar* value;
    tl_int32 expected;
  } cases[] = {{u"12abc", 12},          {u"0x10", 0},           {u"abc", 0},
               {u"-42", -42},           {u"  +7", 7},           {u"", 0},
               {u"99999999999", 0x7FFFFFFF}, {u"-99999999999", -0x7FFFFFFF - 1}};
  for (const auto& c : cases) {
    props.Set(u"N", c.value);
    EXPECT_EQ(c.expected, props.GetInt(u"N", 555)) << std::string(c.value, c.value + TLWcslen(c.value));
  }
  EXPECT_EQ(555, props.GetInt(u"Absent", 555));
  props.Set(u"F", u" 2.5e1x");
  EXPECT_DOUBLE_EQ(25.0, props.GetDouble(u"F", 1.0));
  EXPECT_FLOAT_EQ(25.0f, props.GetFloat(u"F", 1.0f));
  props.Set(u"F", u"1e");
  EXPECT_DOUBLE_EQ(1.0, props.GetDouble(u"F", 3.0));
  props.Set(u"F", u"x");
  EXPECT_DOUBLE_EQ(0.0, props.GetDouble(u"F", 3.0));
  EXPECT_DOUBLE_EQ(3.0, props.GetDouble(u"Absent", 3.0));
}

TEST_F(SystemProperties, ReferencesExpandAtReadTime) {
  props.Set(u"Home", u"C:/game");
  props.Set(u"Sound", u"${Home}/sound");
  EXPECT_EQ(u"C:/game/sound", Get(u"Sound"));
  props.Set(u"Home", u"D:/other");
  EXPECT_EQ(u"D:/other/sound", Get(u"Sound"));
  props.Set(u"Empty", u"");
  props.Set(u"Mixed", u"${Missing}-${Empty}-${Home}-${Home");
  EXPECT_EQ(u"${Missing}-${Empty}-D:/other-${Home", Get(u"Mixed"));
  // An empty value counts as present: no default.
  EXPECT_EQ(u"", Get(u"Empty"));
  // The default is expanded too.
  EXPECT_EQ(u"at D:/other", Get(u"Absent", u"at ${Home}"));
  // Inner references first: ${Name} names the key Home.
  props.Set(u"Name", u"Home");
  props.Set(u"Outer", u"[${${Name}}]");
  EXPECT_EQ(u"[D:/other]", Get(u"Outer"));
  // Chains to any depth; the number getters expand too.
  props.Set(u"A", u"${B}");
  props.Set(u"B", u"${C}");
  props.Set(u"C", u"17");
  EXPECT_EQ(17, props.GetInt(u"A", 0));
}

TEST_F(SystemProperties, SelfReferencesStopAndStayAsWritten) {
  props.Set(u"Self", u"x${Self}y");
  EXPECT_EQ(u"x${Self}y", Get(u"Self"));
  props.Set(u"P", u"${Q}");
  props.Set(u"Q", u"<${P}>");
  EXPECT_EQ(u"<${P}>", Get(u"P"));
  EXPECT_EQ(u"<${Q}>", Get(u"Q"));
  EXPECT_EQ(0, props.GetInt(u"P", 3));
}

TEST_F(SystemProperties, LongReferenceChainsStopInsteadOfExhaustingTheStack) {
  // K0 refers to K1, K1 to K2, ... and the last key holds "end".
  auto chain = [&](const char16_t* prefix, int count) {
    for (int i = 0; i < count; ++i) {
      const std::u16string key = std::u16string(prefix) + u"_";
      std::string n = std::to_string(i), next = std::to_string(i + 1);
      props.Set((key + std::u16string(n.begin(), n.end())).c_str(),
                (u"${" + key + std::u16string(next.begin(), next.end()) + u"}").c_str());
    }
    const std::string last = std::to_string(count);
    props.Set((std::u16string(prefix) + u"_" + std::u16string(last.begin(), last.end())).c_str(), u"end");
  };
  chain(u"Short", 100);
  EXPECT_EQ(u"end", Get(u"Short_0"));
  chain(u"Long", 100000);
  const std::u16string got = Get(u"Long_0");
  EXPECT_EQ(0u, got.rfind(u"${Long_", 0)) << std::string(got.begin(), got.end());
}

TEST_F(SystemProperties, KeysSortByCodeUnits) {
  props.Set(u"b", u"1");
  props.Set(u"a", u"2");
  props.Set(u"ab", u"3");
  props.Set(u"B", u"4");
  props.Set(u"a", u"5");
  std::u16string order;
  props.ForEach([&](const TLSystemProperties::String& key, const TLSystemProperties::String& value) {
    order += PropText(key) + u"=" + PropText(value) + u";";
    return true;
  });
  EXPECT_EQ(u"B=4;a=5;ab=3;b=1;", order);
}

TEST_F(SystemProperties, LoadsTheTextFormat) {
  EXPECT_TRUE(Load("# comment\n"
                   "  Key.One = value one  \r\n"
                   "Two=a=b\n"
                   "=empty key\n"
                   "Three = cut # here\n"
                   "  # = skipped\n"
                   "no equals sign\n"
                   "\n"
                   "Last\t=\tend",
                   true));
  EXPECT_EQ(u"value one", Get(u"Key.One"));
  EXPECT_EQ(u"a=b", Get(u"Two"));
  EXPECT_EQ(u"empty key", Get(u""));
  EXPECT_EQ(u"cut", Get(u"Three"));
  EXPECT_EQ(u"end", Get(u"Last"));
  EXPECT_EQ(5u, props.Count());
  EXPECT_FALSE(Load("# only\n#comments\n", true));
  EXPECT_FALSE(Load("", true));
}

TEST_F(SystemProperties, LoadOverwritesOnlyWhenAsked) {
  props.Set(u"Kept", u"built-in");
  EXPECT_TRUE(Load("Kept = from file\nNew = added\n", false));
  EXPECT_EQ(u"built-in", Get(u"Kept"));
  EXPECT_EQ(u"added", Get(u"New"));
  EXPECT_TRUE(Load("Kept = from file\n", true));
  EXPECT_EQ(u"from file", Get(u"Kept"));
}

TEST_F(SystemProperties, SignaturesAndEncodings) {
  // A UTF-8 signature is skipped only when the text is read as UTF-8.
  const char utf8[] = "\xEF\xBB\xBFName = \xE6\x97\xA5\n";
  EXPECT_TRUE(props.LoadFromMemory(utf8, sizeof(utf8) - 1, kTLTextEncodingUtf8, true));
  EXPECT_EQ(u"\u65E5", Get(u"Name"));
  TLSystemProperties other(TLGetRuntimeHeap());
  EXPECT_TRUE(other.LoadFromMemory(utf8, sizeof(utf8) - 1, kTLTextEncodingShiftJis, true));
  EXPECT_FALSE(other.Contains(other.MakeString(u"Name")));
  // Shift-JIS text (the native narrow encoding of literals).
  EXPECT_TRUE(Load("Title = 日本\n", true));
  EXPECT_EQ(u"日本", Get(u"Title"));
  // A line longer than the reader's buffer continues as the next line.
  std::string longLine = "Long = " + std::string(1100, 'x') + "\nAfter = 1\n";
  EXPECT_TRUE(Load(longLine.c_str(), true));
  EXPECT_EQ(1023u - 7u, Get(u"Long").size());
  EXPECT_EQ(u"1", Get(u"After"));
}

TEST_F(SystemProperties, SavesKeyTabEqualsTabValueLines) {
  props.Set(u"b", u"${a}");
  props.Set(u"a", u"日本");
  char buffer[64] = {};
  tl_size written = 0;
  ASSERT_TRUE(props.SaveToMemory(buffer, sizeof(buffer), kTLTextEncodingShiftJis, &written));
  EXPECT_EQ(std::string("a\t = \t日本\nb\t = \t${a}\n"), std::string(buffer, written));

  char16_t wide[32] = {};
  ASSERT_TRUE(props.SaveToMemory(wide, sizeof(wide), kTLTextEncodingUtf16, &written));
  EXPECT_EQ(std::u16string(u"a\t = \t日本\nb\t = \t${a}\n"), std::u16string(wide, written / 2));

  // The saved text loads back to the same pairs.
  TLSystemProperties copy(TLGetRuntimeHeap());
  EXPECT_TRUE(copy.LoadFromMemory(buffer, std::strlen(buffer), kTLTextEncodingShiftJis, true));
  EXPECT_EQ(u"日本", PropText(copy.GetString(u"b", u"")));

  char small[8] = {};
  EXPECT_FALSE(props.SaveToMemory(small, sizeof(small), kTLTextEncodingShiftJis, &written));
  EXPECT_EQ(sizeof(small), written);
}

TEST_F(SystemProperties, CopyAndClear) {
  props.Set(u"k", u"v");
  TLSystemProperties copy(props, TLGetRuntimeHeap());
  props.Clear();
  EXPECT_EQ(0u, props.Count());
  EXPECT_EQ(u"v", PropText(copy.GetString(u"k", u"")));
}

}  // namespace

namespace system_properties_bounds {

// A store on a heap of fixed size: an expansion that grows without end runs the heap
// dry (an allocation failure, seen as a panic) instead of running for ever.
class BoundedStore {
 public:
  explicit BoundedStore(size_t bytes) : memory_(bytes) {
    if (!heap_.SetupInBuffer(memory_.data(), memory_.size())) throw std::runtime_error("no scratch heap");
    props_ = new (TLAllocate(sizeof(TLSystemProperties), alignof(TLSystemProperties), heap_.GetAllocator()))
        TLSystemProperties(heap_.GetAllocator());
  }
  ~BoundedStore() {
    props_->~TLSystemProperties();
    heap_.GetAllocator()->Free(props_);
    heap_.Shutdown();
  }
  TLSystemProperties& props() { return *props_; }

 private:
  std::vector<unsigned char> memory_;
  TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>> heap_;
  TLSystemProperties* props_ = nullptr;
};

// Zero bytes without end, as a device that never reports its end; counts what it hands out.
class EndlessZeros : public TLPropertyLineReader {
 public:
  tl_int32 ReadLine(char* buffer, tl_int32 size) override {
    if (handed_ >= kGiveUp) return -1;  // the test's own bound: past it the loader would never have stopped
    std::memset(buffer, 0, static_cast<size_t>(size));
    handed_ += static_cast<size_t>(size - 1);
    return size - 1;
  }
  static constexpr size_t kGiveUp = size_t(1) << 31;
  size_t handed_ = 0;
};

}  // namespace system_properties_bounds

TEST(SystemPropertiesBounds, ExpansionNeverResumesInsideInsertedText) {
  // 29 bytes: k's inner reference inserts v's value, whose "}" would close k's
  // reference and whose "${k|${v}}" would be found again and again.
  const char text[] = "k = ${k|${v}}\nv = }${k|${v}}\n";
  ASSERT_EQ(29u, std::strlen(text));
  system_properties_bounds::BoundedStore store(size_t(4) << 20);
  ASSERT_TRUE(store.props().LoadFromMemory(text, std::strlen(text), kTLTextEncodingShiftJis, true));
  std::u16string k;
  EXPECT_NO_THROW(k = PropText(store.props().GetString(u"k", u"")));
  EXPECT_EQ(u"${k|}${k|${v}}}", k);
  EXPECT_EQ(u"}${k|${v}}", PropText(store.props().GetString(u"v", u"")));
}

TEST(SystemPropertiesBounds, ExpansionWorkIsBoundedAndAnOversizedValueStaysAsWritten) {
  // L0 = ${L1}${L1}, L1 = ${L2}${L2}, ...: 2^40 copies of "x" if nothing stopped it.
  system_properties_bounds::BoundedStore store(size_t(32) << 20);
  TLSystemProperties& props = store.props();
  for (int i = 0; i < 40; ++i) {
    const std::string next = std::to_string(i + 1);
    const std::u16string ref = u"${L" + std::u16string(next.begin(), next.end()) + u"}";
    const std::string key = "L" + std::to_string(i);
    props.Set(std::u16string(key.begin(), key.end()).c_str(), (ref + ref).c_str());
  }
  props.Set(u"L40", u"x");
  std::u16string top;
  EXPECT_NO_THROW(top = PropText(props.GetString(u"L0", u"")));
  EXPECT_EQ(u"${L1}${L1}", top);
  // A read within the bound expands completely: 2^10 copies.
  EXPECT_EQ(std::u16string(1024, u'x'), PropText(props.GetString(u"L30", u"")));
  props.Set(u"Deep", u"${L0}");
  EXPECT_EQ(u"${L0}", PropText(props.GetString(u"Deep", u"")));
  EXPECT_EQ(0, props.GetInt(u"Deep", 7));
}

TEST(SystemPropertiesBounds, AnExpansionTheHeapCannotHoldStaysAsWritten) {
  // A store on a heap the size of the game's system heap: 100 references to a value of
  // 3000 units stay inside the work bound but ask for 600 KB of text.
  system_properties_bounds::BoundedStore store(size_t(512) << 10);
  TLSystemProperties& props = store.props();
  props.Set(u"X", std::u16string(3000, u'x').c_str());
  std::u16string hundred;
  for (int i = 0; i < 100; ++i) hundred += u"${X}";
  props.Set(u"A", hundred.c_str());
  props.Set(u"B", u"${X}${X}");
  EXPECT_EQ(hundred, PropText(props.GetString(u"A", u"")));
  // The store goes on serving: a smaller expansion still fits.
  EXPECT_EQ(std::u16string(6000, u'x'), PropText(props.GetString(u"B", u"")));
  EXPECT_EQ(hundred, PropText(props.GetString(u"A", u"")));
}

TEST(SystemPropertiesBounds, LoadingStopsAtTheSizeBound) {
  system_properties_bounds::EndlessZeros zeros;
  TLSystemProperties props(TLGetRuntimeHeap());
  EXPECT_FALSE(props.LoadFromLines(zeros, kTLTextEncodingShiftJis, true));
  EXPECT_LE(zeros.handed_, TLSystemProperties::kTLMaxPropertyTextBytes + 1024);
}
