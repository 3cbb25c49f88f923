/*
 * Feeds script images to a reader and checks whether they are accepted and, if not, which fault is
 * reported. Most images are assembled from short texts that extend a common base by a few lines;
 * damage that the assembler cannot express is patched into the bytes of a finished image. Refusals
 * must also leave no image and no scratch memory outstanding. The accepting test covers the
 * largest values allowed, so together with the refusals it fixes several limits from both sides.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/VaRerez/tests/ImageTestSupport.h"

using namespace VaRerez;
using vrztest::Assemble;
using vrztest::Reader;

namespace {

// Two maps, ending inside state a of map 1: the cases add its lines.
const char kBase[] =
    "map 2\n"
    "state c\n"
    "map 1\n"
    "state b\n"
    "transition t1 b\n"
    "state a\n"
    "go t1\n";

// Copies the word bytewise, so the offset need not be aligned. The caller must leave four bytes
// from that offset inside the vector.
void PutWord(std::vector<tl_uint8>& bytes, size_t at, tl_uint32 v) { std::memcpy(&bytes[at], &v, 4); }

// Builds an expression of n literals, each leaving one value on the stack; the callers use 64 and
// 65 to sit on either side of the stack limit.
std::string Pushes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " 1";
  return s;
}

}  // namespace

TEST(ImageVerifier, RefusesMalformedImages) {
  struct Case {
    const char* name;
    std::string text;
    tl_int32 fault;
    tl_int32 loaderStatus = TLSL::kTLSLLoaded;
  };
  const std::string base = kBase;
  // Each text breaks one rule and names the fault expected for it. Several cases are one step past
  // what AcceptsTheLimits allows: nine Call arguments against eight, 65 stacked values against 64.
  // In the longer cycle t2 has the sub-transition t3, which leads back to t2. In the two-map case,
  // states of both maps list the same transition t. The External case joins one literal with 29
  // more from the loop, giving 30 arguments.
  const std::vector<Case> cases = {
      {"initialState none", "map 1\ninitial none\nstate a\n", kVaRerezInitialStateNone},
      {"initial state of another map", "map 1\nstate a\nmap 2\ninitial a\nstate c\n",
       kVaRerezInitialStateOutsideMap},
      {"target in another map", base + "go t2\ntransition t2 c\n", kVaRerezTargetOutsideMap},
      {"transition of two maps", "map 1\nstate a\ngo t\ntransition t a\nmap 2\nstate c\ngo t\n",
       kVaRerezTransitionInTwoMaps},
      {"sub-transition cycle", base + "go t2\ntransition t2 none\nsub t3\ntransition t3 none\nsub t2\n",
       kVaRerezSubTransitionCycle},
      {"sub-transition of itself", base + "go t2\ntransition t2 none\nsub t2\n", kVaRerezSubTransitionCycle},
      {"kind 8", base + "entry 8 : 1\n", kVaRerezEventKindUnknown},
      {"kind 0", base + "exit 0\n", kVaRerezEventKindUnknown},
      {"RegisterSet with one argument", base + "while RegisterSet : 1\n", kVaRerezRegisterSetArguments},
      {"ConditionalExternal without condition", base + "entry ConditionalExternal 5\n",
       kVaRerezConditionalExternalArguments},
      {"Call with nine arguments", base + "entry Call 2 : 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9\n",
       kVaRerezCallArguments},
      {"External with 30 arguments",
       base + "entry External 1 : 1" + [] { std::string s; for (int i = 1; i < 30; ++i) s += " , 1"; return s; }() + "\n",
       kVaRerezTooManyEventArguments},
      {"no end byte", base + "entry External 1 : raw 40\n", kVaRerezExpressionNoEnd},
      {"empty expression", base + "entry External 1 : raw\n", kVaRerezExpressionNoEnd},
      {"immediate past the end", base + "entry External 1 : raw 82 01 A1\n", kVaRerezExpressionNoEnd},
      {"string without its zero unit", base + "entry External 1 : raw A5 41 00 A1\n", kVaRerezExpressionNoEnd},
      {"opcode 0xBB", base + "entry External 1 : 1 $BB\n", kVaRerezExpressionUndefinedOpcode},
      {"stack underflow", "map 1\nstate a\ngo t\ntransition t a\nwhen 1 +\n", kVaRerezExpressionUnderflow},
      {"push_cache on an empty stack", base + "entry External 1 : push_cache3 1\n", kVaRerezExpressionUnderflow},
      {"65 values", base + "entry External 1 :" + Pushes(65) + "\n", kVaRerezExpressionOverflow},
      {"two values left", base + "entry External 1 : 1 2\n", kVaRerezExpressionResultCount},
      {"no value left", base + "entry External 1 : raw A1\n", kVaRerezExpressionResultCount},
  };
  for (const Case& c : cases) {
    // A new reader for each case keeps the outstanding counts and the fault of one image from
    // mixing with those of another.
    Reader r;
    EXPECT_FALSE(r.Read(Assemble(c.text).image)) << c.name;
    EXPECT_EQ(c.fault, r.check.fault) << c.name << ": " << VaRerezImageFaultText(r.check.fault);
    // A refusal must also say where in the image the fault lies.
    EXPECT_NE(kVaRerezNone, r.check.where) << c.name;
    EXPECT_EQ(0, r.OutstandingImages()) << c.name;
    EXPECT_EQ(0, r.OutstandingScratch()) << c.name;
  }
}

TEST(ImageVerifier, AcceptsTheLimits) {
  const std::string base = kBase;
  // Each entry is appended to the base by itself, so a failure points to one construct. In the
  // last entry t3 is listed twice under t2 but never leads back to it, so the verifier must tell a
  // repeated visit from a cycle.
  const char* accepted[] = {
      "entry RegisterSet : 1 , 2\n",
      "entry ConditionalExternal 5 : 1\n",
      "entry Call 2 : 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8\n",
      "entry SetResult\n",
      "entry KillChild\n",
      "entry External 1 : 1 push_cache7 pop_cache7 + fail_if_false\n",
      "entry External 1 : 1 2 3 4 5 6 7 8 env7\n",
      "go t2\ntransition t2 none\nsub t3\nsub t3\ntransition t3 b\n",  // a sub-transition reached twice
  };
  for (const char* extra : accepted) {
    Reader r;
    EXPECT_TRUE(r.Read(Assemble(base + extra).image)) << extra << ": " << VaRerezImageFaultText(r.check.fault);
  }
  Reader r;
  std::string sums;
  // Each plus replaces two values with one. After 64 pushes, 63 of them leave 64 - 63 = 1 value,
  // the single result an expression must have.
  for (int i = 0; i < 63; ++i) sums += " +";
  EXPECT_TRUE(r.Read(Assemble(base + "entry External 1 :" + Pushes(64) + sums + "\n").image))
      << "64 values: " << VaRerezImageFaultText(r.check.fault);
}

TEST(ImageVerifier, RefusesDamagedBytes) {
  // Damage the assembler cannot write: patched words and cut files.
  const gwtools::VaRerezAssembly a = Assemble(std::string(kBase) + "entry External 1 : 1 , 2\n");
  // The offsets in the assembly's tables, and the pointers stored in the image, count from the
  // start of the body, so body is added to reach a byte of the file. The type count patched at 24
  // is addressed from the start of the file instead.
  const size_t body = a.bodyStart;
  struct Case {
    const char* name;
    std::vector<tl_uint8> bytes;
    tl_int32 fault;
    tl_int32 loaderStatus;
  };
  // Works on a copy, so the damage of one case does not carry over into the next.
  auto with = [&](size_t at, tl_uint32 v) {
    std::vector<tl_uint8> b = a.image;
    PutWord(b, at, v);
    return b;
  };
  // The state list of map 1's first state lies in the pointer table.
  tl_uint32 list;
  // The word 4 bytes into state a is the body offset of its transition list; the list's first
  // entry is overwritten below.
  std::memcpy(&list, &a.image[body + a.states.at("a") + 4], 4);
  // The first four cases already fail in the loader: the fault is then kVaRerezImageNotLoaded, and
  // only loaderStatus tells them apart. The last two load without error and are refused by the
  // later checks. An offset within the body is still a bad pointer when it leads to an object of
  // another type, as with the map whose states point at a transition.
  const std::vector<Case> cases = {
      {"truncated body", std::vector<tl_uint8>(a.image.begin(), a.image.end() - 3), kVaRerezImageNotLoaded,
       TLSL::kTLSLShortBody},
      {"wrong type count", with(24, 5), kVaRerezImageNotLoaded, TLSL::kTLSLTypeCountMismatch},
      {"an offset outside", with(body + a.maps[0] + 4, 0x00FFFFF0), kVaRerezImageNotLoaded, TLSL::kTLSLBadPointer},
      {"map states pointing at a transition", with(body + a.maps[0] + 4, a.transitions.at("t1")),
       kVaRerezImageNotLoaded, TLSL::kTLSLBadPointer},
      {"a transition list entry none", with(body + list, 0xFFFFFFFFu), kVaRerezTransitionNone, TLSL::kTLSLLoaded},
      {"two expressions sharing bytes", [&] {
         // The second argument's code pointer is set to the first's.
         std::vector<tl_uint8> b = a.image;
         tl_uint32 events, args, code;
         // Follows the stored offsets from state a to its events, from there to the argument
         // array, and on to the first argument's code. Arguments are 8 bytes apart, so args + 8 is
         // the second one's code pointer.
         std::memcpy(&events, &b[body + a.states.at("a") + 12], 4);
         std::memcpy(&args, &b[body + events + 8], 4);
         std::memcpy(&code, &b[body + args], 4);
         PutWord(b, body + args + 8, code);
         return b;
       }(), kVaRerezExpressionShared, TLSL::kTLSLLoaded},
  };
  for (const Case& c : cases) {
    Reader r;
    EXPECT_FALSE(r.Read(c.bytes)) << c.name;
    EXPECT_EQ(c.fault, r.check.fault) << c.name << ": " << VaRerezImageFaultText(r.check.fault);
    // Checked in addition to the fault, since the loader failures all share one fault code.
    EXPECT_EQ(c.loaderStatus, r.check.loaderStatus) << c.name << ": "
                                                   << TLSL::TLSerializeLightStatusText(r.check.loaderStatus);
    EXPECT_EQ(0, r.OutstandingImages()) << c.name;
    EXPECT_EQ(0, r.OutstandingScratch()) << c.name;
  }
}

TEST(ImageVerifier, AnUnloadedImageIsRefused) {
  VaRerezImageCheck check;
  CountingHeap heap;
  // A default-constructed image has nothing loaded; the verifier must answer false and still fill
  // in the check.
  EXPECT_FALSE(VaRerezVerifyImage(VaRerezProjectImage(), 0, &heap, &check));
  EXPECT_EQ(kVaRerezImageNotLoaded, check.fault);
}
