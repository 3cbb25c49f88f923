/*
 * Writes save files with the library and with the savefile tool, then checks them twice: as raw
 * bytes at fixed offsets and by loading them back through the library. The path under test runs
 * from a format (which slots exist) to a content (their bytes), then through a fit check to either
 * an in-place write of one entry or a rebuild of the file, and back through an archive view into a
 * load content. Z() names a file the way the library sees it, Path() the way the host does, and
 * Read() returns its bytes. Title key, protection secret, write fault and library heap are
 * process-wide settings, so a test that changes one affects the calls after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Util/TLMd5.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/SaveLoad/tests/SaveLoadTestSupport.h"
#include "tools/savefile/SaveFileWriter.h"

namespace {

using namespace SaveLoad2;
using sltest::Bytes;

// Puts the number together byte by byte, lowest first, so the result does not depend on the host's
// byte order: C0 02 00 00 gives 0x2C0. The cast to tl_uint8 comes first because a plain char of
// 0x80 or more may be negative and would fill the upper bits with ones. The caller must make sure
// that four bytes exist at the offset.
tl_uint32 U32(const std::string& s, size_t at) {
  tl_uint32 v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<tl_uint32>(static_cast<tl_uint8>(s[at + i])) << (8 * i);
  return v;
}
// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
tl_uint64 U64(const std::string& s, size_t at) { return U32(s, at) | static_cast<tl_uint64>(U32(s, at + 4)) << 32; }

// Returns the digest as 16 raw bytes, not as hex text, so that it compares directly with a substr
// of the file. The explicit length matters because a digest may contain zero bytes.
std::string Md5Of(const void* data, size_t size) {
  tl_uint8 digest[16];
  SLMd5(data, size, digest);
  return std::string(reinterpret_cast<char*>(digest), 16);
}

std::u16string Str(const TLTX::TLString& s) { return std::u16string(s.c_str()); }

// Adds two helpers to the shared fixture: one reduces a whole load to a single code, the other
// produces the full-size file that the layout test takes apart.
class SaveFile : public sltest::SaveLoadFixture {
 protected:
  // Opens with mounting and loads every requested slot: the open's code, else the first
  // entry's failing code, else 0.
  tl_int32 LoadAll(const std::u16string& path, SLLoadContent& load, const std::vector<tl_uint32>& slots) {
    SLArchiveView view;
    // The second argument asks for mounting, which the loads below need; the tests that only write
    // in place pass false. The view is opened with the load's own format, so signature and entries
    // are judged by the same definition.
    const tl_int32 open = view.Open(path.c_str(), true, load.GetFormat());
    if (open != kSLDone) return open;
    for (tl_uint32 i : slots) {
      // An entry is requested before it is loaded. The answer is not looked at, so a problem with
      // the slot shows only through the code of SLLoadEntry.
      load.RequestSlot(i);
      const tl_int32 code = SLLoadEntry(i, load, view);
      // Stops at the first failure and leaves the later slots unloaded. A test that wants the code
      // of one particular slot has to pass that slot alone.
      if (code != kSLDone) return code;
    }
    return kSLDone;
  }

  // A content of the game's shape holding every slot, written whole.
  std::string WriteGameFile(const std::u16string& path, SLContentFormat& format) {
    // Fills the caller's format, which must arrive without these slots because defining a slot
    // twice is refused. The caller goes on using it to load the file.
    sltest::DefineGameFormat(format);
    SLSaveContent content(format);
    for (tl_uint32 i = 7; i <= 17; ++i) {
      const std::string bytes = Bytes(sltest::kGameSlot, i);
      // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
      // returning a string does not allow.
      EXPECT_TRUE(content.SetSlotData(i, bytes.data(), static_cast<tl_uint32>(bytes.size())));
    }
    EXPECT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
    // Reads this fixed name whatever path was passed, so the path must be Z("GLOAM0005.sl2").
    return Read("GLOAM0005.sl2");
  }
};

TEST_F(SaveFile, EntryNamesBaseNamesAndPaths) {
  // Entry 6 has a name of its own; from 7 on the number in the name is the index less 7 in three
  // digits, so 17 gives 010 and 255, the highest index, gives 248.
  const struct {
    tl_uint32 index;
    const char16_t* name;
  } names[] = {{6, u"PRELOAD_DATA"}, {7, u"USER_DATA000"}, {17, u"USER_DATA010"}, {255, u"USER_DATA248"},
               {256, u""},          {5, u""},             {0, u""}};
  for (const auto& c : names) {
    TLTX::TLString out;
    EXPECT_EQ(c.name[0] != 0, SLMakeEntryName(c.index, out)) << c.index;
    EXPECT_EQ(std::u16string(c.name), Str(out)) << c.index;
  }
  TLTX::TLString base, path;
  ASSERT_TRUE(SLMakeBaseName(u"GLOAM", 5, base));
  EXPECT_EQ(u"GLOAM0005", Str(base));
  EXPECT_FALSE(SLMakeBaseName(u"", 5, base));
  SLMakeFilePath(u"Z:\\saves\\", u"GLOAM0005", u".sl2", path);
  // The separator is added even when the folder already ends in one, hence two backslashes before
  // the file name here.
  EXPECT_EQ(u"Z:\\saves\\\\GLOAM0005.sl2", Str(path));
}

TEST_F(SaveFile, TheGamesRebuildHasTheExactLayout) {
  SLContentFormat format;
  const std::string file = WriteGameFile(Z("GLOAM0005.sl2"), format);
  // 704 bytes up to the first entry plus 11 entries of 393232 bytes: 704 + 4325552 = 4326256.
  ASSERT_EQ(4326256u, file.size());
  EXPECT_EQ("BND4", file.substr(0, 4));
  EXPECT_EQ(0x00010000u, U32(file, 0x08));
  EXPECT_EQ(11u, U32(file, 0x0C));
  EXPECT_EQ(64u, U64(file, 0x10));
  EXPECT_EQ("00000001", file.substr(0x18, 8));
  EXPECT_EQ(32u, U64(file, 0x20));
  // The first entry begins after the 0x40 byte header, 11 records of 32 bytes (up to 0x1A0) and 11
  // names of 26 bytes (up to 0x2BE), rounded up to the next multiple of 16.
  EXPECT_EQ(0x2C0u, U64(file, 0x28));
  EXPECT_EQ(1, file[0x30]);
  EXPECT_EQ(0x20, file[0x31]);
  tl_uint64 expectedOffset = 0x2C0;
  for (tl_uint32 k = 0; k < 11; ++k) {
    // Start of record k. Within a record the entry's size is at +8, its place in the file at
    // +0x10, the place of its name at +0x14 and its padding at +0x18.
    const size_t r = 0x40 + 32 * k;
    EXPECT_EQ(0x50, static_cast<tl_uint8>(file[r]));
    EXPECT_EQ(0xFFFFFFFFu, U32(file, r + 4));
    // 393216 bytes of slot data behind a 16 byte digest.
    EXPECT_EQ(393232u, U64(file, r + 8));
    const tl_uint32 offset = U32(file, r + 0x10);
    EXPECT_EQ(expectedOffset, offset);
    EXPECT_EQ(0u, offset % 16);
    // A name takes 26 bytes: 12 characters and the terminator, two bytes each. The names follow
    // the last record, which ends at 0x40 + 11 * 32 = 0x1A0.
    EXPECT_EQ(0x1A0u + 26 * k, U32(file, r + 0x14));
    // No padding is needed because 393232 is already a multiple of 16 (24577 * 16).
    EXPECT_EQ(0u, U32(file, r + 0x18));
    const std::string stored = file.substr(offset + 16, sltest::kGameSlot);
    // The outer digest covers the slot as stored, including the slot digest in its last 16 bytes.
    // The slot digest therefore has to be in place before this one is computed.
    EXPECT_EQ(Md5Of(stored.data(), stored.size()), file.substr(offset, 16)) << k;
    // The slot digest: the caller's bytes but the last 16, which are the MD5 of the rest.
    const std::string original = Bytes(sltest::kGameSlot, 7 + k);
    EXPECT_EQ(original.substr(0, sltest::kGameSlot - 16), stored.substr(0, sltest::kGameSlot - 16));
    // The inner digest leaves out the 16 bytes it occupies itself, otherwise it could not be
    // checked again after a load.
    EXPECT_EQ(Md5Of(stored.data(), sltest::kGameSlot - 16), stored.substr(sltest::kGameSlot - 16));
    expectedOffset += 393232;
  }
  // Read back: each slot as stored.
  SLLoadContent load(format);
  std::vector<tl_uint32> slots;
  for (tl_uint32 i = 7; i <= 17; ++i) slots.push_back(i);
  ASSERT_EQ(kSLDone, LoadAll(Z("GLOAM0005.sl2"), load, slots));
  for (tl_uint32 i = 7; i <= 17; ++i) {
    ASSERT_EQ(sltest::kGameSlot, load.GetSlotSize(i));
    // The load must return the stored bytes without the outer digest, so the comparison starts 16
    // bytes into the entry. It compares with the file and not with the caller's bytes, whose last
    // 16 were replaced.
    const size_t offset = 0x2C0 + 393232 * (i - 7) + 16;
    EXPECT_EQ(0, std::memcmp(load.GetSlotData(i), file.data() + offset, sltest::kGameSlot)) << i;
  }
}

TEST_F(SaveFile, SignatureIsTheAdlerOfTheTitleAndIsCheckedWhenPresent) {
  // The signature is the Adler-32 of the title as eight lower-case hex digits. For "Wikipedia" the
  // nine character codes add up to 919, and with the starting 1 that makes 920, or 0x0398, the
  // lower half.
  const struct {
    const char16_t* text;
    const char* signature;
  } cases[] = {{u"", "00000001"}, {u"Wikipedia", "11e60398"}};
  for (const auto& c : cases) {
    SetProtection(false, c.text);
    SLContentFormat format;
    char signature[8];
    SLComputeSignature(format, signature);
    // The signature has no terminator, so the length must be given.
    EXPECT_EQ(std::string(c.signature), std::string(signature, 8));
  }
  // A file signed under "Wikipedia" opened by a content of another title.
  SetProtection(false, u"Wikipedia");
  SLContentFormat signedFormat;
  signedFormat.SetName(u"GLOAM");
  signedFormat.DefineSlot(7, 64);
  SLSaveContent content(signedFormat);
  const std::string bytes = Bytes(64, 1);
  ASSERT_TRUE(content.SetSlotData(7, bytes.data(), 64));
  ASSERT_EQ(kSLDone, SLBindOperation(content, Z("s.sl2").c_str()));
  SetProtection(false, u"");
  SLContentFormat other;
  other.SetName(u"GLOAM");
  other.DefineSlot(7, 64);
  // Switching the signature off for this content does not skip the check on opening: a signature
  // that is present in the file still has to match.
  other.SetSignatureEnabled(false);
  SLArchiveView view;
  EXPECT_EQ(kSLBroken, view.Open(Z("s.sl2").c_str(), false, other));
  // Eight zero bytes open for any content.
  std::string file = Read("s.sl2");
  // 0x18 is where the signature sits in the header. Only these eight bytes change, so the open
  // that now succeeds shows that the refusal before came from them.
  std::memset(&file[0x18], 0, 8);
  gwtest::WriteFile(Path("s.sl2"), file);
  EXPECT_EQ(kSLDone, view.Open(Z("s.sl2").c_str(), false, other));
}

// The key is accepted only as exactly 32 hex digits. Among the refused ones are 31 and 33 digits,
// a G as the last character, and a 0x prefix that brings the text to 32 characters but has an x
// where a digit must be.
TEST_F(SaveFile, OnlyA32DigitNonZeroKeyTurnsProtectionOn) {
  const struct {
    const char16_t* key;
    bool on;
  } cases[] = {
      {u"00112233445566778899AABBCCDDEEFF", true},   {u"7d1c4a9e02b6f3585e8a0c7b1d4f2e96", true},
      {u"0112233445566778899AABBCCDDEEFF", false},   {u"000112233445566778899AABBCCDDEEFF", false},
      {u"00000000000000000000000000000000", false},  {u"00112233445566778899AABBCCDDEEFG", false},
      {u"", false},                                  {u"0x112233445566778899AABBCCDDEEFF", false},
  };
  for (const auto& c : cases) {
    SLTitleInfo title;
    title.ParseKey(c.key);
    EXPECT_EQ(c.on, title.keyPresent) << gwtest::Narrow(c.key);
  }
  SLTitleInfo title;
  title.ParseKey(u"0102030405060708090A0B0C0D0E0F10");
  EXPECT_EQ(0x01, title.key[0]);
  EXPECT_EQ(0x10, title.key[15]);
  // The bad digit is in the ninth byte, after eight good ones, and the object still holds the key
  // parsed before. Both the old key and the good first half must be gone: a failed parse leaves
  // zeros, never a partial key.
  title.ParseKey(u"01020304050607080Z0A0B0C0D0E0F10");
  for (tl_uint8 b : title.key) EXPECT_EQ(0, b);
}

TEST_F(SaveFile, ProtectedEntriesCarryTheLengthWordAndTheBlobAndReadBack) {
  SetProtection(true);
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 1000);
  format.DefineSlot(8, 1000);
  SLSaveContent content(format);
  const std::string a = Bytes(1000, 1), b = Bytes(1000, 2);
  ASSERT_TRUE(content.SetSlotData(7, a.data(), 1000));
  ASSERT_TRUE(content.SetSlotData(8, b.data(), 1000));
  tl_uint64 stored = 0;
  ASSERT_EQ(kSLDone, SLStoredSize(1000, &stored));
  // Digest, then a four byte length, then the data, then the blob. For 1000 bytes of data the
  // length is at +16, the data at +20 and the blob at +1020, which the reads below rely on.
  EXPECT_EQ(16u + 4 + 1000 + XLIVE_PROTECTED_BLOB_SIZE, stored);
  ASSERT_EQ(kSLDone, SLBindOperation(content, Z("p.sl2").c_str()));
  const std::string file = Read("p.sl2");
  const tl_uint32 offset = U32(file, 0x40 + 0x10);
  EXPECT_EQ(stored, U64(file, 0x40 + 8));
  EXPECT_EQ(1000u, U32(file, offset + 16));
  // The data is stored as it is; protection adds the blob behind it and does not encrypt the slot.
  EXPECT_EQ(a, file.substr(offset + 20, 1000));
  EXPECT_EQ("LPD1", file.substr(offset + 1020, 4));
  SLLoadContent load(format);
  ASSERT_EQ(kSLDone, LoadAll(Z("p.sl2"), load, {7, 8}));
  ASSERT_EQ(1000u, load.GetSlotSize(8));
  EXPECT_EQ(b, std::string(static_cast<const char*>(load.GetSlotData(8)), 1000));
  // A save copied to another user (another secret) reads as broken.
  const std::uint8_t otherSecret[16] = {42};
  XLiveLocalSetProtectionSecret(otherSecret);
  SLLoadContent other(format);
  EXPECT_EQ(kSLBroken, LoadAll(Z("p.sl2"), other, {7}));
  // A load that fails its check hands out no data, so a caller cannot pick up bytes that were
  // refused.
  EXPECT_EQ(nullptr, other.GetSlotData(7));
  // The service failing while sizing: code 8.
  XLiveLocalSetProtectedDataFailure(TRUE);
  EXPECT_EQ(kSLServiceFailed, SLStoredSize(1000, &stored));
  EXPECT_EQ(kSLServiceFailed, SLFitCheck(content, Z("p.sl2").c_str()));
}

TEST_F(SaveFile, TheLengthCheckOfAStoredContentCannotOverflow) {
  SetProtection(true);
  // The length comes from the file and may be anything. Added to the four bytes of the length word
  // in 32 bits, 0xFFFFFFFF would wrap to 3 and seem to fit the 64 byte buffer, so the sum must not
  // be formed that way.
  for (tl_uint32 length : {0xFFFFFFFFu, 0xFFFFFFF0u, 45u}) {
    tl_uint8 buffer[64] = {};
    std::memcpy(buffer, &length, 4);
    TLIO::TLMemoryInputStream in(buffer, sizeof buffer);
    tl_int32 error = 0;
    // Nothing counts as read when the length is refused; the reason arrives only through the error
    // argument.
    EXPECT_EQ(0u, SLReadStored(in, buffer, sizeof buffer, true, &error)) << length;
    EXPECT_EQ(kSLStoreBroken, error) << length;
  }
}

TEST_F(SaveFile, ContentObjectsKeepTheirRules) {
  SLContentFormat format;
  // A new format already counts 8 slots. After that the count is the highest defined index plus
  // one, with gaps included, as the 256 after defining 255 shows.
  EXPECT_EQ(8u, format.GetSlotCount());
  EXPECT_TRUE(format.DefineSlot(17, 100));
  EXPECT_TRUE(format.DefineSlot(7, 100));
  EXPECT_FALSE(format.DefineSlot(7, 100));
  EXPECT_FALSE(format.DefineSlot(256, 100));
  // A declared size of 0 fixes no length: slot 255 later takes 50 bytes and slot 5 takes 20,
  // whereas slot 7 refuses 99 because it was declared with 100.
  EXPECT_TRUE(format.DefineSlot(255, 0));
  EXPECT_TRUE(format.IsSlotDefined(17) && format.IsSlotDefined(7));
  EXPECT_EQ(256u, format.GetSlotCount());
  EXPECT_EQ(0u, format.GetSlotSize(300));
  EXPECT_EQ(std::u16string(u".sl2"), std::u16string(format.GetExtension()));
  EXPECT_TRUE(format.DefineSlot(5, 0));
  format.SetSlotDigest(true);

  SLSaveContent content(format);
  const std::string data = Bytes(100, 9);
  EXPECT_FALSE(content.SetSlotData(7, data.data(), 99));  // the declared size differs
  EXPECT_FALSE(content.SetSlotData(8, data.data(), 100));  // not defined
  EXPECT_FALSE(content.SetSlotData(7, nullptr, 100));
  ASSERT_TRUE(content.SetSlotData(7, data.data(), 100));
  // A slot can be set once per content. The second call must not touch the bytes of the first,
  // which the next two checks confirm.
  EXPECT_FALSE(content.SetSlotData(7, Bytes(100, 1).data(), 100));
  // With slot digests on, the last 16 of the 100 bytes are replaced by the MD5 of the first 84;
  // the caller's own bytes there are lost.
  EXPECT_EQ(data.substr(0, 84), std::string(reinterpret_cast<const char*>(content.GetSlotBytes(7)), 84));
  EXPECT_EQ(Md5Of(data.data(), 84), std::string(reinterpret_cast<const char*>(content.GetSlotBytes(7)) + 84, 16));
  // Index 5 stores two zero bytes more and keeps its own bytes.
  ASSERT_TRUE(content.SetSlotData(5, data.data(), 20));
  ASSERT_EQ(22u, content.GetSlotLength(5));
  EXPECT_EQ(data.substr(0, 20), std::string(reinterpret_cast<const char*>(content.GetSlotBytes(5)), 20));
  EXPECT_EQ(std::string(2, '\0'), std::string(reinterpret_cast<const char*>(content.GetSlotBytes(5)) + 20, 2));
  // Too short for a slot digest.
  EXPECT_FALSE(content.SetSlotData(255, data.data(), 16));
  // Refused while a session uses the content.
  content.AddUse();
  EXPECT_FALSE(content.SetSlotData(255, data.data(), 50));
  EXPECT_FALSE(content.SetTitle(u"x", 1));
  content.DropUse();
  // The same call that was refused above now succeeds, so it was the use count that blocked it,
  // and neither refused call had filled the slot.
  EXPECT_TRUE(content.SetSlotData(255, data.data(), 50));

  SLLoadContent load(format);
  EXPECT_TRUE(load.RequestSlot(7));
  EXPECT_FALSE(load.RequestSlot(7));
  EXPECT_FALSE(load.RequestSlot(8));
  // A requested slot has size 0 until its entry has been loaded.
  EXPECT_EQ(0u, load.GetSlotSize(7));
  load.AddUse();
  EXPECT_FALSE(load.RequestSlot(17));
  load.DropUse();

  // Equality ignores the declared size and the use of the selected storage.
  SLContentFormat a, b;
  sltest::DefineGameFormat(a);
  sltest::DefineGameFormat(b);
  b.SetDeclaredSize(5);
  b.SetUseSelectedStorage(false);
  EXPECT_TRUE(a.Equals(b));
  b.SetName(u"GLOAN");
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(SLContentFormat::NameFollowsRules(u"GLOAM"));
  EXPECT_FALSE(SLContentFormat::NameFollowsRules(u"GLOAMWARD"));
  EXPECT_FALSE(SLContentFormat::NameFollowsRules(u"A:B"));
}

TEST_F(SaveFile, InPlaceWritesKeepTheAllocationAndTheFitCheckFollowsIt) {
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 0);
  format.DefineSlot(8, 0);
  const std::u16string path = Z("GLOAM0001.sl2");
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(1000, 1).data(), 1000));
    ASSERT_TRUE(content.SetSlotData(8, Bytes(500, 2).data(), 500));
    ASSERT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  }
  const std::string before = Read("GLOAM0001.sl2");
  // The first record, kept to show later that an in-place write of the same size leaves it
  // untouched.
  const std::string record7 = before.substr(0x40, 32);
  // 0x48 is the size field of the first record and 0x58 its padding. Their sum, 1024, is the room
  // the slot owns in the file, and in-place writes must keep that sum.
  EXPECT_EQ(1016u, U64(before, 0x48));
  EXPECT_EQ(8u, U32(before, 0x58));  // 1016 up to 1024
  // The same stored size: the record stays, the bytes change.
  {
    SLSaveContent content(format);
    const std::string other = Bytes(1000, 3);
    ASSERT_TRUE(content.SetSlotData(7, other.data(), 1000));
    ASSERT_EQ(kSLFitsInPlace, SLFitCheck(content, path.c_str()));
    SLArchiveView view;
    // An in-place write needs an open view of the file, since the entry's place and room come from
    // its records. Mounting is not needed for that.
    ASSERT_EQ(kSLDone, view.Open(path.c_str(), false, format));
    ASSERT_EQ(kSLDone, SLSaveOperation(path.c_str(), 7, view, content));
    view.Close();
    const std::string after = Read("GLOAM0001.sl2");
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(record7, after.substr(0x40, 32));
    const tl_uint32 offset = U32(after, 0x50);
    EXPECT_EQ(other, after.substr(offset + 16, 1000));
    EXPECT_EQ(Md5Of(other.data(), 1000), after.substr(offset, 16));
    // Everything outside that allocation is as it was.
    EXPECT_EQ(before.substr(0, offset), after.substr(0, offset));
    // The allocation is 1024 bytes long, padding included. Comparing from its end on shows that
    // the entry of slot 8 neither moved nor changed.
    EXPECT_EQ(before.substr(offset + 1024), after.substr(offset + 1024));
  }
  // A smaller stored slot: entry size down, padding up by the difference, zeros behind.
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(900, 4).data(), 900));
    SLArchiveView view;
    ASSERT_EQ(kSLDone, view.Open(path.c_str(), false, format));
    ASSERT_EQ(kSLDone, SLSaveOperation(path.c_str(), 7, view, content));
    view.Close();
    const std::string after = Read("GLOAM0001.sl2");
    EXPECT_EQ(916u, U64(after, 0x48));
    // 900 + 16 = 916 bytes are used, so the padding grows from 8 to 108 and the sum stays 1024.
    // The room given up is not lost: the slot can grow back into it.
    EXPECT_EQ(108u, U32(after, 0x58));
    const tl_uint32 offset = U32(after, 0x50);
    EXPECT_EQ(std::string(108, '\0'), after.substr(offset + 916, 108));
    SLLoadContent load(format);
    ASSERT_EQ(kSLDone, LoadAll(path, load, {7, 8}));
    EXPECT_EQ(900u, load.GetSlotSize(7));
    EXPECT_EQ(Bytes(500, 2), std::string(static_cast<const char*>(load.GetSlotData(8)), 500));
  }
  // A slot that needs more than its allocation: rebuild.
  {
    SLSaveContent content(format);
    // 1009 + 16 = 1025, one byte more than the room. The 1008 bytes tried below come to exactly
    // 1024 and fit, though the entry's recorded size is only 916 by now: the check counts the
    // padding as room.
    ASSERT_TRUE(content.SetSlotData(7, Bytes(1009, 5).data(), 1009));
    EXPECT_EQ(kSLMustRebuild, SLFitCheck(content, path.c_str()));
    ASSERT_TRUE(content.SetSlotData(8, Bytes(400, 5).data(), 400));
    // Slot 8 with 400 bytes would fit its own room, but one slot that does not fit sends the whole
    // content to a rebuild.
    EXPECT_EQ(kSLMustRebuild, SLFitCheck(content, path.c_str()));
    SLSaveContent fits(format);
    ASSERT_TRUE(fits.SetSlotData(7, Bytes(1008, 5).data(), 1008));
    EXPECT_EQ(kSLFitsInPlace, SLFitCheck(fits, path.c_str()));
  }
  EXPECT_EQ(kSLMustRebuild, SLFitCheck(SLSaveContent(format), Z("missing.sl2").c_str()));
}

TEST_F(SaveFile, ARebuildKeepsOldEntriesButNeverADamagedOne) {
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 64);
  format.DefineSlot(8, 64);
  format.DefineSlot(9, 0);  // no declared size, no data, no old entry: an empty stored content
  const std::u16string path = Z("k.sl2");
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(64, 1).data(), 64));
    ASSERT_TRUE(content.SetSlotData(8, Bytes(64, 2).data(), 64));
    ASSERT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  }
  std::string file = Read("k.sl2");
  ASSERT_EQ(3u, U32(file, 0x0C));
  // Size field of the third record: slot 9 has nothing to store, yet gets an entry of 16 bytes,
  // the digest alone. The entry count thus follows the format, not the slots that were set.
  EXPECT_EQ(16u, U64(file, 0x40 + 64 + 8));
  // Slot 7 written again; slot 8 comes from the old file unchanged.
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(64, 3).data(), 64));
    ASSERT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
    const std::string after = Read("k.sl2");
    // 0x70 is the offset field of the second record (0x40 + 32 + 0x10).
    EXPECT_EQ(Bytes(64, 2), after.substr(U32(after, 0x70) + 16, 64));
  }
  // The old entry 8 damaged (one digest byte): its bytes are not carried over.
  file = Read("k.sl2");
  file[U32(file, 0x70) + 2] ^= 0x40;
  gwtest::WriteFile(Path("k.sl2"), file);
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(64, 4).data(), 64));
    ASSERT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
    const std::string after = Read("k.sl2");
    const tl_uint32 offset = U32(after, 0x70);
    // In place of the damaged bytes the slot gets zeros in its declared size of 64, with a digest
    // that matches them. Slot 8 then loads as an empty slot, and damaged data is not passed on
    // under a fresh digest.
    EXPECT_EQ(std::string(64, '\0'), after.substr(offset + 16, 64));
    EXPECT_EQ(Md5Of(after.data() + offset + 16, 64), after.substr(offset, 16));
  }
}

TEST_F(SaveFile, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 256);
  const std::u16string path = Z("GLOAM0002.sl2");
  {
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(256, 1).data(), 256));
    ASSERT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  }
  const std::string old = Read("GLOAM0002.sl2");
  // Stops the write at one stage after the other, from opening the temporary file to the final
  // rename. Whatever the stage, the old file must remain as it was and the temporary one must be
  // gone.
  for (SLWriteStage stage : {SLWriteStage::kOpen, SLWriteStage::kWrite, SLWriteStage::kSync, SLWriteStage::kReadBack,
                             SLWriteStage::kRename}) {
    SLWriteStage failing = stage;
    // The hook is a plain function with a context pointer, so the stage is handed over by address.
    // The variable has to live as long as the hook may be called, which covers both writes below.
    SLSetWriteFault([](SLWriteStage s, void* c) { return s == *static_cast<SLWriteStage*>(c); }, &failing);
    SLSaveContent content(format);
    ASSERT_TRUE(content.SetSlotData(7, Bytes(256, 2).data(), 256));
    EXPECT_EQ(kSLFailed, SLBindOperation(content, path.c_str())) << static_cast<int>(stage);
    SLArchiveView view;
    ASSERT_EQ(kSLDone, view.Open(path.c_str(), false, format));
    // The in-place write goes through the same stages as the rebuild: it too replaces the file
    // through a temporary one and does not patch it directly.
    EXPECT_EQ(kSLFailed, SLSaveOperation(path.c_str(), 7, view, content)) << static_cast<int>(stage);
    view.Close();
    EXPECT_EQ(old, Read("GLOAM0002.sl2")) << static_cast<int>(stage);
    EXPECT_FALSE(std::filesystem::exists(Path("GLOAM0002.sl2.tmp"))) << static_cast<int>(stage);
  }
  // The hook outlives the loop and its context variable does not, so it must be removed before the
  // next write.
  SLSetWriteFault(nullptr, nullptr);
  // A temporary file a crash left behind is no obstacle.
  gwtest::WriteFile(Path("GLOAM0002.sl2.tmp"), "stale");
  SLSaveContent content(format);
  ASSERT_TRUE(content.SetSlotData(7, Bytes(256, 3).data(), 256));
  EXPECT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  EXPECT_NE(old, Read("GLOAM0002.sl2"));
  EXPECT_FALSE(std::filesystem::exists(Path("GLOAM0002.sl2.tmp")));
  // A read-only file and a folder are not replaced.
  chmod(Path("GLOAM0002.sl2").c_str(), 0444);
  // On POSIX a rename needs write permission for the folder, not for the file it replaces, so mode
  // 0444 would not stop the replacement by itself. The refusal has to come from looking at the
  // file first.
  EXPECT_EQ(kSLFailed, SLBindOperation(content, path.c_str()));
  std::filesystem::create_directory(Path("folder.sl2"));
  EXPECT_EQ(kSLFailed, SLBindOperation(content, Z("folder.sl2").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.sl2")));
}

TEST_F(SaveFile, AFileReplacedAfterItsFitCheckIsRefusedAsChanged) {
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 0);
  format.DefineSlot(8, 0);
  const std::u16string path = Z("GLOAM0003.sl2");
  auto writeFile = [&](tl_uint32 size7, tl_uint32 seed) {
    SLSaveContent content(format);
    EXPECT_TRUE(content.SetSlotData(7, Bytes(size7, seed).data(), size7));
    EXPECT_TRUE(content.SetSlotData(8, Bytes(64, seed + 1).data(), 64));
    EXPECT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  };
  SLSaveContent content(format);
  ASSERT_TRUE(content.SetSlotData(7, Bytes(1000, 9).data(), 1000));
  // Where the other save lands: before the second open, or after it (under the open view).
  for (const bool replacedUnderTheView : {false, true}) {
    // Gives slot 7 its 1024 byte allocation at the start of both rounds, so that the fit check
    // passes before the file is swapped.
    writeFile(1000, 1);
    ASSERT_EQ(kSLFitsInPlace, SLFitCheck(content, path.c_str()));
    SLArchiveView view;
    if (replacedUnderTheView) {
      ASSERT_EQ(kSLDone, view.Open(path.c_str(), false, format));
    }
    // Another valid save with a smaller allocation for the slot.
    writeFile(100, 2);
    const std::string replaced = Read("GLOAM0003.sl2");
    if (!replacedUnderTheView) {
      ASSERT_EQ(kSLDone, view.Open(path.c_str(), false, format));
    }
    EXPECT_EQ(kSLFailed, SLSaveOperation(path.c_str(), 7, view, content)) << replacedUnderTheView;
    view.Close();
    // The refused write must leave the other save exactly as it is, not only report a failure.
    EXPECT_EQ(replaced, Read("GLOAM0003.sl2")) << replacedUnderTheView;
    EXPECT_FALSE(std::filesystem::exists(Path("GLOAM0003.sl2.tmp")));
    // The next fit check sees the new file and asks for a rebuild, which then succeeds.
    EXPECT_EQ(kSLMustRebuild, SLFitCheck(content, path.c_str()));
    // The refusal does not use up the content: the same object can be written again after a new
    // fit check.
    EXPECT_EQ(kSLDone, SLBindOperation(content, path.c_str()));
  }
}

TEST_F(SaveFile, ARebuildOverALongerFileKeepsItsTail) {
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.DefineSlot(7, 0);
  SLSaveContent big(format);
  ASSERT_TRUE(big.SetSlotData(7, Bytes(4000, 1).data(), 4000));
  ASSERT_EQ(kSLDone, SLBindOperation(big, Z("t.sl2").c_str()));
  const std::string old = Read("t.sl2");
  SLSaveContent small(format);
  ASSERT_TRUE(small.SetSlotData(7, Bytes(100, 2).data(), 100));
  ASSERT_EQ(kSLDone, SLBindOperation(small, Z("t.sl2").c_str()));
  const std::string now = Read("t.sl2");
  ASSERT_EQ(old.size(), now.size());
  // Comes to 256 bytes: the 26 byte name is padded to 32, and 100 + 16 bytes of entry are padded
  // to 128. Past that point the old file's bytes must remain.
  const tl_uint64 image = 0x40 + 32 + 32 + 128;  // header, one record, the name, one entry of 116 bytes
  EXPECT_EQ(old.substr(image), now.substr(image));
}

TEST_F(SaveFile, DamagedFilesEndTheirLoadWithTheirCode) {
  gwtools::SaveFileSpec spec;
  spec.slots = {7, 8, 9};
  spec.slotSize = 256;
  spec.key = sltest::kKey;
  std::string error;
  ASSERT_TRUE(gwtools::WriteSaveFile(Z("good.sl2"), spec, &error)) << error;
  const std::string good = Read("good.sl2");
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.SetSlotDigest(true);
  for (tl_uint32 i : spec.slots) format.DefineSlot(i, spec.slotSize);
  {
    SLLoadContent load(format);
    ASSERT_EQ(kSLDone, LoadAll(Z("good.sl2"), load, spec.slots));
  }
  const struct {
    gwtools::SaveVariant variant;
    tl_int32 code;
  } cases[] = {
      {gwtools::SaveVariant::kBadSignature, kSLBroken},      {gwtools::SaveVariant::kShortHeader, kSLBroken},
      {gwtools::SaveVariant::kFlippedPayload, kSLBroken},    {gwtools::SaveVariant::kFlippedBlob, kSLBroken},
      {gwtools::SaveVariant::kLengthPastEntry, kSLBroken},   {gwtools::SaveVariant::kEntrySizePastFile, kSLBroken},
      {gwtools::SaveVariant::kPaddingPastFile, kSLBroken},   {gwtools::SaveVariant::kOffsetPastFile, kSLBroken},
      {gwtools::SaveVariant::kTruncated, kSLBroken},         {gwtools::SaveVariant::kFlippedDigest, kSLBroken},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(gwtools::SaveVariantName(c.variant)) + ".sl2";
    gwtest::WriteFile(Path(name), gwtools::MakeSaveVariant(good, c.variant));
    SLLoadContent load(format);
    // The code may come from opening the file or from loading an entry; LoadAll does not tell
    // which, and both must answer the same for these damages.
    EXPECT_EQ(c.code, LoadAll(Z(name), load, spec.slots)) << name;
    // A record past the file's end makes the fit check rebuild.
    SLSaveContent save(format);
    ASSERT_TRUE(save.SetSlotData(9, Bytes(256, 1).data(), 256));
    const tl_int32 fit = SLFitCheck(save, Z(name).c_str());
    // Only damages that put a record past the end of the file are expected to force a rebuild. For
    // the others the result of the fit check is left open here.
    if (c.variant == gwtools::SaveVariant::kEntrySizePastFile || c.variant == gwtools::SaveVariant::kPaddingPastFile ||
        c.variant == gwtools::SaveVariant::kOffsetPastFile || c.variant == gwtools::SaveVariant::kTruncated) {
      EXPECT_EQ(kSLMustRebuild, fit) << name;
    }
  }
  // A header block that cannot be read: 6; no file: 5.
  std::string bad = good;
  // 0x28 holds the place of the first entry and so the length of the block in front of it. With
  // its three low bytes at FF it claims at least 16777215 bytes, far more than this file has, so
  // the block cannot be read.
  bad[0x28] = static_cast<char>(0xFF);
  bad[0x29] = static_cast<char>(0xFF);
  bad[0x2A] = static_cast<char>(0xFF);
  gwtest::WriteFile(Path("block.sl2"), bad);
  SLLoadContent load(format);
  EXPECT_EQ(kSLFailed, LoadAll(Z("block.sl2"), load, spec.slots));
  EXPECT_EQ(kSLNoFile, LoadAll(Z("none.sl2"), load, spec.slots));
  // A missing entry record: broken.
  SLContentFormat more(format);
  more.DefineSlot(20, 256);
  SLLoadContent extra(more);
  // Slot 7 is in the file and loads; the code comes from slot 20, which the format defines but the
  // file has no record for.
  EXPECT_EQ(kSLBroken, LoadAll(Z("good.sl2"), extra, {7, 20}));
}

// The tool's entry damage breaks the named entry's load only; a name the file does not
// hold changes nothing.
// Every damage a load finds makes the whole-file check find the file damaged; a copy
// kept aside holds the damaged bytes under a name of its own, never one in use.
TEST_F(SaveFile, DamagedFilesAreFoundWholeAndKeptAsideByteForByte) {
  gwtools::SaveFileSpec spec;
  spec.slots = {7, 8, 9};
  spec.slotSize = 256;
  spec.key = sltest::kKey;
  std::string error;
  ASSERT_TRUE(gwtools::WriteSaveFile(Z("good.sl2"), spec, &error)) << error;
  const std::string good = Read("good.sl2");
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.SetSlotDigest(true);
  for (tl_uint32 i : spec.slots) format.DefineSlot(i, spec.slotSize);
  EXPECT_EQ(kSLDone, SLCheckWhole(format, Z("good.sl2").c_str()));
  // A missing file gets its own code and is not reported as damaged, so a caller can tell a first
  // start from a broken save.
  EXPECT_EQ(kSLNoFile, SLCheckWhole(format, Z("none.sl2").c_str()));
  for (gwtools::SaveVariant variant :
       {gwtools::SaveVariant::kBadSignature, gwtools::SaveVariant::kShortHeader, gwtools::SaveVariant::kFlippedPayload,
        gwtools::SaveVariant::kFlippedBlob, gwtools::SaveVariant::kLengthPastEntry,
        gwtools::SaveVariant::kEntrySizePastFile, gwtools::SaveVariant::kPaddingPastFile,
        gwtools::SaveVariant::kOffsetPastFile, gwtools::SaveVariant::kTruncated, gwtools::SaveVariant::kFlippedDigest}) {
    const std::string name = std::string(gwtools::SaveVariantName(variant)) + ".sl2";
    gwtest::WriteFile(Path(name), gwtools::MakeSaveVariant(good, variant));
    EXPECT_EQ(kSLBroken, SLCheckWhole(format, Z(name).c_str())) << name;
  }
  // Kept: a name beside the file with the file's bytes; the file stays. The same bytes
  // again are kept once; other damaged bytes of the file get a name of their own.
  const std::string damaged = gwtools::MakeSaveVariant(good, gwtools::SaveVariant::kTruncated);
  // Turns the name the library reports into a host path: the part that names the original file is
  // swapped for its host path and the added suffix is kept. It also checks that the suffix begins
  // with the given tag.
  auto hostOf = [&](const TLTX::TLString& kept) {
    const std::u16string wide = Str(kept);
    const std::u16string prefix = Z("truncated.sl2") + u".damaged-";
    EXPECT_EQ(prefix, wide.substr(0, prefix.size()));
    return Path("truncated.sl2") + std::string(wide.begin() + Z("truncated.sl2").size(), wide.end());
  };
  TLTX::TLString first, again, second;
  ASSERT_EQ(kSLDone, SLKeepFileAside(Z("truncated.sl2").c_str(), u"damaged", first));
  EXPECT_EQ(damaged, gwtest::ReadFile(hostOf(first)));
  EXPECT_EQ(damaged, Read("truncated.sl2"));
  // Recognises the earlier copy by its content and returns that copy's name, so keeping the same
  // damaged file again and again does not fill the folder.
  ASSERT_EQ(kSLKeptBefore, SLKeepFileAside(Z("truncated.sl2").c_str(), u"damaged", again));
  EXPECT_EQ(Str(first), Str(again));
  const std::string other = damaged.substr(0, damaged.size() - 100);
  gwtest::WriteFile(Path("truncated.sl2"), other);
  ASSERT_EQ(kSLDone, SLKeepFileAside(Z("truncated.sl2").c_str(), u"damaged", second));
  EXPECT_NE(Str(first), Str(second));
  EXPECT_EQ(other, gwtest::ReadFile(hostOf(second)));
  // The second copy must not replace the first: both states of the damaged file stay available.
  EXPECT_EQ(damaged, gwtest::ReadFile(hostOf(first)));
  TLTX::TLString none;
  EXPECT_EQ(kSLNoFile, SLKeepFileAside(Z("none.sl2").c_str(), u"damaged", none));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(std::filesystem::exists(Path("truncated.sl2.tmp")));
}

// The library's heap here hands out nothing larger than a few pieces, as a heap that
// cannot find room for a whole large file would: a damaged file many times that size is
// still kept aside, read and copied a piece at a time.
class SmallBlocksHeap : public CountingHeap {
 public:
  // 3 MiB, against a test file of 16 MiB: reading the file into a single block is bound to fail.
  static constexpr tl_size kLargest = 3u << 20;
  tl_size largest = 0;
  // Sends plain requests through the aligned path, so both kinds are measured and limited in one
  // place.
  void* Allocate(tl_size size) override { return AllocateAligned(size, 16); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    // Recorded before the limit is applied, so a refused request counts as well. The check on
    // largest at the end therefore also catches code that tries one big block first and then falls
    // back to pieces.
    if (size > largest) largest = size;
    if (size > kLargest) return nullptr;
    return TLGetDefaultHeap()->AllocateAligned(size, alignment);
  }
};

TEST_F(SaveFile, ALargeDamagedFileIsKeptAsideInPieces) {
  std::string big(16u << 20, '\0');
  // Marks the start of each 4096 byte page, with 0, 7, 14 and so on, so neighbouring pages differ
  // and one copied into the next one's place shows up.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096 * 7);
  // Marks the very last byte, so a copy that loses the end of its final piece is noticed.
  big[big.size() - 1] = 'e';
  gwtest::WriteFile(Path("big.sl2"), big);
  SmallBlocksHeap heap;
  SLSetHeap(&heap);
  TLTX::TLString kept;
  const tl_int32 code = SLKeepFileAside(Z("big.sl2").c_str(), u"damaged", kept);
  // The heap is a local object, so it is taken out before the assertion below, which could leave
  // the function while the library still pointed to it.
  SLSetHeap(nullptr);
  ASSERT_EQ(kSLDone, code);
  EXPECT_LE(heap.largest, SmallBlocksHeap::kLargest);
  const std::u16string wide = Str(kept);
  const std::string copy = Path("big.sl2") + std::string(wide.begin() + Z("big.sl2").size(), wide.end());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 16 MiB.
  EXPECT_TRUE(gwtest::ReadFile(copy) == big);
  EXPECT_TRUE(gwtest::ReadFile(Path("big.sl2")) == big);
  EXPECT_FALSE(std::filesystem::exists(Path("big.sl2.tmp")));
}

TEST_F(SaveFile, ADamagedEntryDigestBreaksThatEntryOnly) {
  gwtools::SaveFileSpec spec;
  spec.slots = {7, 8, 9};
  spec.slotSize = 256;
  std::string error;
  ASSERT_TRUE(gwtools::WriteSaveFile(Z("good.sl2"), spec, &error)) << error;
  const std::string good = Read("good.sl2");
  std::string damaged;
  // USER_DATA001 is slot 8, since the names start at slot 7 with 000.
  ASSERT_TRUE(gwtools::DamageEntryDigest(good, u"USER_DATA001", &damaged));
  ASSERT_EQ(good.size(), damaged.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < good.size(); ++i) differing += good[i] != damaged[i];
  EXPECT_EQ(1u, differing);
  gwtest::WriteFile(Path("slot1.sl2"), damaged);
  SLContentFormat format;
  format.SetName(u"GLOAM");
  format.SetSlotDigest(true);
  for (tl_uint32 i : spec.slots) format.DefineSlot(i, spec.slotSize);
  for (tl_uint32 slot : spec.slots) {
    // A new load content for each slot, with one slot per call: LoadAll stops at the first
    // failure, so a joint load would never reach slot 9 behind the broken slot 8.
    SLLoadContent load(format);
    EXPECT_EQ(slot == 8 ? kSLBroken : kSLDone, LoadAll(Z("slot1.sl2"), load, {slot})) << slot;
  }
  std::string untouched = "x";
  EXPECT_FALSE(gwtools::DamageEntryDigest(good, u"USER_DATA009", &untouched));
  // Only the beginning of names the file does hold: an entry must match by its full name. In both
  // refused calls the output string keeps its old value.
  EXPECT_FALSE(gwtools::DamageEntryDigest(good, u"USER_DATA00", &untouched));
  EXPECT_EQ("x", untouched);
}

}  // namespace
