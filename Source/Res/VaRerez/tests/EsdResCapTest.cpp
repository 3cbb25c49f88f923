/*
 * Checks the capsule's life from image to release, with images assembled in memory from a small
 * project text. The manager's project count serves as the leak check: it has to be back at zero
 * once the last reference to a capsule is gone. Each test creates the resource manager anew and
 * resets the project manager afterwards, so counts do not carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Res/VaRerez/EsdResCap.h"
#include "tools/varerezasm/VaRerezAssembler.h"

using namespace NS_ZARN;

namespace esdtest {

// Maps 7 and 8 are the only ones, so 99 serves as the unknown map below.
const char kProject[] =
    "project \"Talk\"\n"
    "map 7\n"
    "state idle 0\n"
    "map 8\n"
    "state wait 0\n";

std::vector<std::uint8_t> Image(gwtools::VaRerezAssembleOptions::Order order = gwtools::VaRerezAssembleOptions::kNative) {
  gwtools::VaRerezAssembleOptions options;
  options.container = order;
  return gwtools::AssembleVaRerez(kProject, options).image;
}

class EsdTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EsdMan::Create()); }
  void TearDown() override {
    // Comes before the reset, so that capsules still held can give back their projects first.
    EsdMan::Destroy();
    VaRerezManagerImpl::ResetForTesting();
  }
  static EsdResCap* Load(const tl_wchar* name, const std::vector<std::uint8_t>& bytes) {
    return EsdMan::GetInstance()->LoadEsd(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
};

TEST_F(EsdTest, LoadsTheProjectOncePerName) {
  const std::vector<std::uint8_t> image = Image();
  ASSERT_EQ(std::string(image.begin(), image.begin() + 4), "qVSL");
  EsdResCap* c = Load(u"t100000", image);
  ASSERT_TRUE(c->HasProject());
  EXPECT_EQ(VaRerezManagerImpl::GetInstance()->GetProjectCount(), 1);
  // The second load reads nothing: even bytes that are no project leave it as it was.
  EXPECT_EQ(Load(u"T100000", std::vector<std::uint8_t>{'j', 'u', 'n', 'k'}), c);
  EXPECT_EQ(VaRerezManagerImpl::GetInstance()->GetProjectCount(), 1);
  // Two loads took two references, so the project outlives the first release.
  EsdMan::GetInstance()->ReleaseEsd(c);
  EXPECT_EQ(VaRerezManagerImpl::GetInstance()->GetProjectCount(), 1);
  EsdMan::GetInstance()->ReleaseEsd(c);
  EXPECT_EQ(VaRerezManagerImpl::GetInstance()->GetProjectCount(), 0);
}

TEST_F(EsdTest, FilesWithoutTheMagicOfThisOrderKeepNoProject) {
  const std::vector<std::vector<std::uint8_t>> refused = {
      Image(gwtools::VaRerezAssembleOptions::kForeign),  // "QVSL"
      {'q', 'V', 'S'},
      {0, 0, 0, 0, 0, 0},
  };
  for (const auto& bytes : refused) {
    // Capturing has to start before the load, which is when the refusal is traced.
    testing::internal::CaptureStderr();
    EsdResCap* c = Load(u"old", bytes);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(c->HasProject());
    // Standard error carries UTF-8.
    EXPECT_NE(trace.find(reinterpret_cast<const char*>(u8"古いesdは読み込めないのでハングさせました")), std::string::npos);
    // Map 7 exists in the assembled text, so for the foreign-order image null comes from the
    // missing project, not from the map number.
    EXPECT_EQ(c->CreateMachine(nullptr, 7), nullptr);
    EsdMan::GetInstance()->ReleaseEsd(c);
  }
  EXPECT_EQ(VaRerezManagerImpl::GetInstance()->GetProjectCount(), 0);
}

TEST_F(EsdTest, MachinesLiveInTheCapsuleList) {
  EsdResCap* c = Load(u"t200000", Image());
  VaRerezMachineImpl* a = c->CreateMachine(nullptr, 7);
  VaRerezMachineImpl* b = c->CreateMachine(nullptr, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(c->CreateMachine(nullptr, 99), nullptr);
  // The failed request for map 99 has added nothing to the list.
  EXPECT_EQ(c->GetMachineCount(), 2);
  c->DestroyMachine(a);
  c->DestroyMachine(a);  // no longer listed: nothing happens
  EXPECT_EQ(c->GetMachineCount(), 1);
  // The capsule's end destroys the machine left (the sanitizer sees a leak otherwise).
  EsdMan::GetInstance()->ReleaseEsd(c);
}

}  // namespace esdtest
