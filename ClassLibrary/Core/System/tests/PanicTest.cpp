/*
 * Exercises panics in throw mode, where the message comes back as an exception, and in the two
 * modes that end the process. Heap block counts taken before and after show who owns the message
 * text. The aborting modes run inside death tests, whose child processes keep the changed mode
 * away from the other tests.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using gwtest::PanicText;

TEST(Panic, ThrowModeCarriesExactlyTheFormattedMessageAndPrintsNothing) {
  // In the modes that abort, the calls below would end the test process instead of throwing.
  ASSERT_EQ(kTLPanicThrowException, TLGetPanicMode());
  testing::internal::CaptureStderr();
  EXPECT_EQ("Sync object not created", PanicText([] { TLPanic(__FILE__, __LINE__, "Sync object not created"); }));
  EXPECT_EQ("", PanicText([] { TLPanic(nullptr, 1, "%s", ""); }));
  EXPECT_EQ("Heap size (12bytes) is too small. <NULL>",
            PanicText([] { TL_PANIC("Heap size (%dbytes) is too small. %s", 12, static_cast<const char*>(nullptr)); }));
  EXPECT_EQ("", PanicText([] { TLPanicUnchecked("f", 1, nullptr); }));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(Panic, TheMessageLivesOnTheSystemHeapUntilTheLastOwnerEnds) {
  TLKR::TLAllocator* heap = TLGetSystemHeap();
  const tl_uint32 before = heap->CountBlocksInUse();
  try {
    TLPanic("f", 1, "message %d", 1);
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("message 1", e.what());
    EXPECT_EQ(before + 1, heap->CountBlocksInUse());
  }
  // Leaving the handler destroyed the exception, and with it the message block.
  EXPECT_EQ(before, heap->CountBlocksInUse());
}

TEST(Panic, CopyMovesOwnership) {
  TLKR::TLAllocator* heap = TLGetSystemHeap();
  const tl_uint32 before = heap->CountBlocksInUse();
  {
    char* text = static_cast<char*>(heap->Allocate(6));
    ASSERT_NE(nullptr, text);
    std::memcpy(text, "hello", 6);
    // The true makes the exception the owner of the block. Were ownership to stay behind on
    // copying, the delete would free text that copy still points to.
    auto* original = new tessaline2::TLPanicException(text, true);
    tessaline2::TLPanicException copy(*original);
    delete original;  // no longer the owner
    EXPECT_EQ(before + 1, heap->CountBlocksInUse());
    EXPECT_STREQ("hello", copy.what());
  }
  EXPECT_EQ(before, heap->CountBlocksInUse());
  const std::runtime_error outer("outer");  // its text is borrowed, not copied
  const tessaline2::TLPanicException wrapped(outer);
  EXPECT_STREQ("outer", wrapped.what());
}

TEST(Panic, AMessageTooLargeForTheSystemHeapKeepsTheFormatText) {
  // 1,048,576 characters do not fit on the system heap, so the formatted text gives way to the
  // bare format string.
  const std::string huge(1 << 20, 'x');
  EXPECT_EQ("big %s", PanicText([&] { TLPanicUnchecked("f", 1, "big %s", huge.c_str()); }));
}

// The banner exactly as the debugger output shows it, as a regular expression.
std::string BannerPattern(bool debugger) {
  std::string text =
      "---------------------------------\n[Tessaline2 Panic] \nPanicTest.cpp(77)\nbad value 5\n"
      "---------------------------------\n";
  if (debugger) text += "TL_PANIC is invoking Debugger...\n";
  text += "TL_PANIC is firing core dump...\n";
  // Both ends are anchored, so an extra or missing line on stderr fails the match.
  std::string pattern = "^";
  for (char c : text) {
    // Brackets, dots and parentheses in the banner would otherwise act as regex operators; (77)
    // would be a group matching 77 without its parentheses.
    if (std::strchr("^$.[]|()*+?{}\\", c)) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

void PanicIn(tl_int32 mode) {
  TLSetPanicMode(mode);
  TLPanic("PanicTest.cpp", 77, "bad value %d", 5);
}

TEST(PanicDeathTest, CoreDumpModePrintsTheBannerAndEndsAbnormally) {
  const std::string coreDump = BannerPattern(false);
  const std::string debugger = BannerPattern(true);
  EXPECT_EXIT(PanicIn(kTLPanicCoreDump), testing::KilledBySignal(SIGABRT), coreDump);
  EXPECT_EXIT(PanicIn(kTLPanicInvokeDebugger), testing::KilledBySignal(SIGABRT), debugger);
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        TLPanic(nullptr, 3, "no file");
      },
      testing::KilledBySignal(SIGABRT), "\n<NULL>\\(3\\)\nno file\n");
  EXPECT_EQ(kTLPanicThrowException, TLGetPanicMode());  // the mode was changed in the children only
}

}  // namespace
