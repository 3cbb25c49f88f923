#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Live/XLiveProtectedData.h"
#include "Platform/TestSupport/PlatformTestSupport.h"

namespace {

class ProtectedData : public ::testing::Test {
 protected:
  void SetUp() override {
    XLiveLocalSetProtectionSecret(nullptr);
    XLiveLocalSetProtectedDataFailure(FALSE);
  }
  void TearDown() override {
    XLiveLocalSetProtectionSecret(nullptr);
    XLiveLocalSetProtectedDataFailure(FALSE);
  }

  // The save library's sequence: size, then protect into a buffer of that size.
  std::vector<std::uint8_t> Protect(const std::uint8_t* digest) {
    XLIVE_PROTECTED_DATA_INFORMATION info{8, 0};
    XLIVE_PROTECTED_DATA_HANDLE context = nullptr;
    EXPECT_GE(XLiveCreateProtectedDataContext(&info, &context), 0);
    DWORD size = 0;
    EXPECT_EQ(XLIVE_E_INSUFFICIENT_BUFFER, XLiveProtectData(digest, 16, nullptr, &size, context));
    EXPECT_EQ(XLIVE_PROTECTED_BLOB_SIZE, size);
    std::vector<std::uint8_t> blob(size);
    EXPECT_GE(XLiveProtectData(digest, 16, blob.data(), &size, context), 0);
    XLiveCloseProtectedDataContext(context);
    return blob;
  }
  bool Unprotect(const std::vector<std::uint8_t>& blob, std::uint8_t* out) {
    DWORD size = 16;
    XLIVE_PROTECTED_DATA_HANDLE context = nullptr;
    const HRESULT hr = XLiveUnprotectData(blob.data(), static_cast<DWORD>(blob.size()), out, &size, &context);
    if (hr < 0) return false;
    XLIVE_PROTECTED_DATA_INFORMATION info{8, 7};
    EXPECT_GE(XLiveQueryProtectedDataInformation(context, &info), 0);
    EXPECT_EQ(8u, info.cbSize);
    XLiveCloseProtectedDataContext(context);
    return size == 16;
  }

  gwtest::ScratchFolder scratch_{"gw_protect"};
  gwtest::ScopedEnvironment dataHome_{"XDG_DATA_HOME", scratch_.Path()};
  const std::uint8_t digest_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST_F(ProtectedData, ABlobUnprotectsToItsBytesAndNoAlteredByteDoes) {
  const std::vector<std::uint8_t> blob = Protect(digest_);
  ASSERT_EQ(36u, blob.size());
  EXPECT_EQ(0, std::memcmp(blob.data(), "LPD1", 4));
  // The bytes are not there in the clear.
  EXPECT_EQ(nullptr, memmem(blob.data(), blob.size(), digest_, 16));
  std::uint8_t out[16] = {};
  ASSERT_TRUE(Unprotect(blob, out));
  EXPECT_EQ(0, std::memcmp(out, digest_, 16));
  for (size_t i = 0; i < blob.size(); ++i) {
    std::vector<std::uint8_t> altered = blob;
    altered[i] ^= 0x01;
    EXPECT_FALSE(Unprotect(altered, out)) << "byte " << i;
  }
  std::vector<std::uint8_t> shorter(blob.begin(), blob.end() - 1);
  EXPECT_FALSE(Unprotect(shorter, out));
}

TEST_F(ProtectedData, TheSecretIsTheUsersOwnFileAndAnotherUsersBlobIsRefused) {
  const std::vector<std::uint8_t> blob = Protect(digest_);
  const std::string key = scratch_.Path("Gloamward/Live/protect.key");
  struct stat st;
  ASSERT_EQ(0, stat(key.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_EQ(16, st.st_size);
  // The same user again: the same secret.
  std::uint8_t out[16];
  EXPECT_TRUE(Unprotect(blob, out));
  EXPECT_EQ(blob, Protect(digest_));
  // Another user (another data folder): another secret, the blob does not open.
  gwtest::ScratchFolder other("gw_protect_other");
  gwtest::ScopedEnvironment otherHome("XDG_DATA_HOME", other.Path());
  EXPECT_FALSE(Unprotect(blob, out));
}

TEST_F(ProtectedData, AFixedSecretServesTestsAndFailuresAreReported) {
  const std::uint8_t secret[16] = {9};
  XLiveLocalSetProtectionSecret(secret);
  const std::vector<std::uint8_t> blob = Protect(digest_);
  std::uint8_t out[16];
  EXPECT_TRUE(Unprotect(blob, out));
  const std::uint8_t another[16] = {8};
  XLiveLocalSetProtectionSecret(another);
  EXPECT_FALSE(Unprotect(blob, out));

  XLiveLocalSetProtectedDataFailure(TRUE);
  XLIVE_PROTECTED_DATA_INFORMATION info{8, 0};
  XLIVE_PROTECTED_DATA_HANDLE context = nullptr;
  EXPECT_LT(XLiveCreateProtectedDataContext(&info, &context), 0);
  XLiveLocalSetProtectedDataFailure(FALSE);
  info.cbSize = 12;
  EXPECT_LT(XLiveCreateProtectedDataContext(&info, &context), 0);
  // Only 16-byte inputs.
  info.cbSize = 8;
  ASSERT_GE(XLiveCreateProtectedDataContext(&info, &context), 0);
  DWORD size = 0;
  EXPECT_EQ(E_INVALIDARG, XLiveProtectData(digest_, 15, nullptr, &size, context));
  XLiveCloseProtectedDataContext(context);
}

}  // namespace
