/*
 * Checks trace output by capturing stderr and comparing the text. The fixture enables tracing and
 * empties the suppressed list before and after each case, because both settings are global. Output
 * ends the capture, so a case calls it once, after its last trace call.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"

namespace {

class Trace : public testing::Test {
 protected:
  void SetUp() override {
    TLTraceSetEnabled(true);
    TLTraceClearSuppressedCategories();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    // googletest permits one stderr capture at a time, so a capture the case did not end through
    // Output must end here, or the next SetUp would fail.
    if (capturing_) testing::internal::GetCapturedStderr();
    TLTraceSetEnabled(true);
    TLTraceClearSuppressedCategories();
  }
  std::string Output() {
    capturing_ = false;
    return testing::internal::GetCapturedStderr();
  }
  bool capturing_ = true;
};

TEST_F(Trace, LinesHaveThePrefixAndALineEnd) {
  TLTrace("x=%d %s", 5, "ok");
  TLTraceCategory(nullptr, "plain");
  TLTracePrint(false, "no prefix %03d", 7);
  EXPECT_EQ("[TRACE] x=5 ok\n[TRACE] plain\nno prefix 007", Output());
}

TEST_F(Trace, DisabledTracingWritesOnlyForcedPrints) {
  TLTraceSetEnabled(false);
  TLTrace("hidden");
  TLTraceCategory("io", "hidden");
  TLTracePrint(false, "hidden");
  TLTracePrint(true, "forced %s", "text");
  EXPECT_EQ("forced text", Output());
}

TEST_F(Trace, SuppressedCategoriesAreDroppedByExactName) {
  // A separate array, so that matching the literal "io" depends on the characters and not on the
  // address.
  static const char io[] = "io";
  TLTraceCategory(io, "one");
  TLTraceSuppressCategory(io);
  TLTraceSuppressCategory("io");  // an equal name is listed once
  EXPECT_TRUE(TLTraceOutput::GetInstance()->IsCategorySuppressed("io"));
  TLTraceCategory("io", "two");
  TLTraceCategory("IO", "three");
  // Removing an unlisted name leaves "io" suppressed, so "four" is still dropped.
  TLTraceUnsuppressCategory("never listed");
  TLTraceCategory("io", "four");
  TLTraceUnsuppressCategory("io");
  EXPECT_FALSE(TLTraceOutput::GetInstance()->IsCategorySuppressed("io"));
  TLTraceCategory("io", "five");
  TLTraceSuppressCategory("a");
  TLTraceSuppressCategory("b");
  TLTraceClearSuppressedCategories();
  TLTraceCategory("b", "six");
  EXPECT_EQ("[TRACE] <io> one\n[TRACE] <IO> three\n[TRACE] <io> five\n[TRACE] <b> six\n", Output());
}

TEST_F(Trace, NullFormatsAndNamesDoNothing) {
  TLTraceSuppressCategory(nullptr);
  TLTraceUnsuppressCategory(nullptr);
  TLTraceUnchecked(nullptr);
  TLTracePrintUnchecked(true, nullptr);
  TLTraceCategoryUnchecked("io", nullptr);
  EXPECT_FALSE(TLTraceOutput::GetInstance()->IsCategorySuppressed(nullptr));
  EXPECT_EQ("", Output());
}

TEST_F(Trace, MessagesAreCutAtTheBuffer) {
  const std::string longText(3000, 'x');
  TLTracePrint(true, "%s", longText.c_str());
  // 2047 characters fit; the formatter cuts a text that does not fit to one less.
  EXPECT_EQ(std::string(2046, 'x'), Output());
}

TEST_F(Trace, LinesOfThreadsDoNotMix) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) TLTraceCategory("mt", "thread %d line %d", t, i);
    });
  }
  // Joining first ensures that every line is written before Output ends the capture.
  for (std::thread& thread : threads) thread.join();
  std::istringstream lines(Output());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    int t = -1, i = -1;
    EXPECT_EQ(2, std::sscanf(line.c_str(), "[TRACE] <mt> thread %d line %d", &t, &i)) << line;
    ++count;
  }
  // sscanf ignores text after the second number, so two lines run together could pass above; the
  // total of 4 * 100 lines would then fall short.
  EXPECT_EQ(400, count);
}

}  // namespace
