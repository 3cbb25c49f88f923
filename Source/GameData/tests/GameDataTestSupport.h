// Memory streams for the blocks' saved forms and fresh parameter managers with tables
// built from paramgen rows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace gamedatatest {

// Takes bytes until `limit` is reached: a call that does not fit is cut to what fits.
class MemoryOut : public TLIO::TLPseudoAsyncOutputStream {
 public:
  // Converting -1 to size_t gives the largest value, so a stream made without a limit takes
  // everything.
  explicit MemoryOut(size_t limit = static_cast<size_t>(-1)) : limit_(limit) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  // Returns the number of bytes kept, which is how a full stream shows itself. With a limit of 10
  // and 8 bytes held, a 4-byte write stores 2 and returns 2.
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    ++calls;
    const size_t room = limit_ - bytes.size();
    const size_t n = std::min(room, static_cast<size_t>(count));
    const auto* b = static_cast<const std::uint8_t*>(buffer);
    bytes.insert(bytes.end(), b, b + n);
    return static_cast<tl_int32>(n);
  }
  tl_uint32 GetWritableSize() override { return static_cast<tl_uint32>(limit_ - bytes.size()); }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }

  std::vector<std::uint8_t> bytes;
  int calls = 0;

 private:
  size_t limit_;
};

class MemoryIn : public TLIO::TLPseudoAsyncInputStream {
 public:
  explicit MemoryIn(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  // A request for nothing returns 0, while a request at the end of the data returns -1. In
  // between, a read may be short: with 3 bytes left, asking for 4 gives 3.
  tl_int32 Read(void* buffer, tl_int32 count) override {
    ++calls;
    if (count <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(count), data_.size() - at_);
    if (n == 0) return -1;
    std::memcpy(buffer, data_.data() + at_, n);
    at_ += n;
    return static_cast<tl_int32>(n);
  }
  bool IsReadable() override { return true; }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(data_.size() - at_); }
  tl_int64 Skip(tl_int64) override { return 0; }
  void Close() override {}
  bool IsOpen() override { return true; }
  int calls = 0;

 private:
  std::vector<std::uint8_t> data_;
  size_t at_ = 0;
};

// Stores the word low byte first at an offset that must already exist, since the vector is not
// grown. 0x000E001E becomes 1E 00 0E 00.
inline void PutWord(std::vector<std::uint8_t>& b, size_t at, tl_int32 v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(static_cast<tl_uint32>(v) >> (8 * k));
}
inline tl_int32 GetWord(const std::vector<std::uint8_t>& b, size_t at) {
  tl_uint32 v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<tl_uint32>(b[at + k]) << (8 * k);
  return static_cast<tl_int32>(v);
}

class ParamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NS_ZARN::CreateParamManagers()); }
  // Each table is unlinked and deleted while the managers still exist, because the hash table is
  // reached through ParamMan. Destroying the managers comes last.
  void TearDown() override {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::DestroyParamManagers();
  }
  // The name is widened one char at a time, which suits plain ASCII table names. A failed ASSERT
  // here returns from this helper alone, so the calling test carries on with the failure recorded.
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, NS_ZARN::ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(),
                                                                   static_cast<tl_uint32>(bytes.size())));
  }
};

}  // namespace gamedatatest
