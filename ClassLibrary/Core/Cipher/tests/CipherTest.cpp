/*
 * Checks the cipher lookups, the key generator, the registry and the pass-through streams through
 * the public functions. Most cases build a key with KeyHolder, make a product by name or by block,
 * and free it with TLDelete. The registry is shared by the whole process, so a test that removes a
 * provider has to put it back before it ends. Memory streams stand in for real sources and
 * targets, which makes short transfers easy to produce.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Cipher/TLNullCipher.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLCR;

namespace {

const tl_uint8 kKeyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Makes the key without naming a heap and frees it at the end of the test, also when an ASSERT
// leaves early.
struct KeyHolder {
  TLCipherKey* key = CreateKeyByName("Serial", kKeyBytes, 16);
  ~KeyHolder() { TLDelete(key); }
};

}  // namespace

TEST(CipherNames, NullCipherByNameOnly) {
  KeyHolder k;
  ASSERT_NE(nullptr, k.key);
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  struct Case {
    const char* name;
    bool made;
  };
  // Names match exactly: a change of case, a trailing space or an empty name finds nothing.
  for (const Case& c : {Case{"Null", true}, Case{"NullCipher", true}, Case{"null", false}, Case{"Null ", false},
                        Case{"NULLCIPHER", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    TLDecryptionStream* stream = CreateDecryptionStreamByName(c.name, k.key, heap);
    EXPECT_EQ(c.made, stream != nullptr);
    if (stream) {
      EXPECT_NE(nullptr, dynamic_cast<Null::NullDecryptionStream*>(stream));
    }
    // Runs for the refused names too, where the stream is null.
    TLDelete(stream);
  }
  TLSeekableDecryptionStream* seekable = CreateSeekableDecryptionStreamByName(u"NullCipher", k.key, heap);
  EXPECT_NE(nullptr, dynamic_cast<Null::NullSeekableDecryptionStream*>(seekable));
  TLDelete(seekable);
  // The cast picks the wide-character overload, which a bare nullptr would leave ambiguous.
  EXPECT_EQ(nullptr, CreateEncrypterByName(static_cast<const tl_wchar*>(nullptr), k.key, heap));
  // By name the heap is not replaced: the built-in provider makes nothing without one.
  EXPECT_EQ(nullptr, CreateEncryptionStreamByName("Null", k.key, nullptr));
  // Even the cipher that ignores key bytes insists on a key.
  EXPECT_EQ(nullptr, CreateDecryptionStreamByName("Null", nullptr, heap));
}

TEST(CipherBlocks, KindAndMagicDecide) {
  KeyHolder k;
  TLCipherParameter block;
  block.Init(0, 0, 0, 0);
  // The 12 bytes are the magic, the block size 32 as a big-endian number (00 00 00 20) and the
  // four fixed bytes. The kind follows at offset 12.
  EXPECT_EQ(0, std::memcmp(block.bytes, "CIP\0\0\0\0\x20\0\x01\x01\0", 12));
  // From a block, a null heap means the default heap.
  TLEncrypter* encrypter = CreateEncrypter(&block, k.key);
  ASSERT_NE(nullptr, encrypter);
  TLDelete(encrypter);
  // Kind 1 under a correct magic: no registered provider takes it.
  block.Init(1, 1, 1, 1);
  EXPECT_EQ(nullptr, CreateDecrypter(&block, k.key));
  EXPECT_EQ(nullptr, CreateEncryptionStream(&block, k.key));
  block.Init(0, 0, 0, 0);
  // Now the kind is 0 again and only the magic is broken, so the refusal can come from nothing
  // else.
  block.bytes[2] = 'X';
  EXPECT_EQ(nullptr, CreateDecryptionStream(&block, k.key));
  EXPECT_EQ(nullptr, CreateDecryptionStream(nullptr, k.key));
}

TEST(CipherKeys, SerialKeysCopyTheirBytes) {
  tl_uint8 bytes[16];
  std::memcpy(bytes, kKeyBytes, 16);
  TLCipherKey* key = CreateKeyByName(u"Serial", bytes, 16);
  ASSERT_NE(nullptr, key);
  bytes[0] = 99;  // the key holds its own copy
  EXPECT_EQ(16u, key->GetSize());
  EXPECT_EQ(0, std::memcmp(kKeyBytes, key->GetData(), 16));
  TLDelete(key);
  EXPECT_EQ(nullptr, CreateKeyByName("Serial", bytes, 0));
  EXPECT_EQ(nullptr, CreateKeyByName("serial", bytes, 16));
  EXPECT_EQ(nullptr, CreateKeyByName("Serial", nullptr, 16));
  TLKeyParameter parameter;
  parameter.Init();
  // Three bytes are enough: the generator sets no length beyond "not 0".
  key = CreateKey(&parameter, bytes, 3);
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(3u, key->GetSize());
  TLDelete(key);
  // Offset 13 is the low byte of the big-endian field at 12, so the kind becomes 1.
  parameter.bytes[13] = 1;
  EXPECT_EQ(nullptr, CreateKey(&parameter, bytes, 3));
}

TEST(CipherRegistry, RegistrationKeepsOneEntryPerProvider) {
  TLCipherRegistry* registry = GetCipherRegistry();
  // Counts on the built-in cipher being the only one listed, so no other test may leave a provider
  // behind.
  ASSERT_EQ(1u, registry->GetCiphers().size());
  EXPECT_FALSE(RegisterCipher(GetNullCipherSPI()));
  EXPECT_EQ(1u, registry->GetCiphers().size());
  EXPECT_FALSE(RegisterKeyGenerator(GetSerialKeyGeneratorSPI()));
  // Removed and listed again: the lookups follow.
  KeyHolder k;
  // The key was made beforehand and key generators are listed apart, so only the cipher lookup is
  // affected.
  UnregisterCipher(GetNullCipherSPI());
  EXPECT_EQ(0u, registry->GetCiphers().size());
  EXPECT_EQ(nullptr, CreateDecrypterByName("Null", k.key, TLGetDefaultHeap()));
  UnregisterCipher(GetNullCipherSPI());  // absent: nothing changes
  // Besides checking the result, this restores the shared registry for the tests that run after
  // this one.
  EXPECT_TRUE(RegisterCipher(GetNullCipherSPI()));
  TLDecrypter* decrypter = CreateDecrypterByName("Null", k.key, TLGetDefaultHeap());
  EXPECT_NE(nullptr, decrypter);
  TLDelete(decrypter);
}

TEST(NullStreams, PassBytesThrough) {
  KeyHolder k;
  TLEncryptionStream* out = CreateEncryptionStreamByName("Null", k.key, TLGetDefaultHeap());
  ASSERT_NE(nullptr, out);
  // With no target attached there is no status to pass on, hence -1.
  EXPECT_EQ(-1, out->GetLastError());
  char buffer[16] = {};
  TLIO::TLMemoryOutputStream target(buffer, 16);
  ASSERT_TRUE(out->Open(&target));
  // Even the same target is refused while it is attached.
  EXPECT_FALSE(out->Open(&target));
  EXPECT_EQ(10, out->Write("0123456789", 10));
  EXPECT_EQ(10u, out->GetTotal());
  EXPECT_EQ(0, std::memcmp(buffer, "0123456789", 10));
  out->Close();
  // Close lets go of the target but leaves it open.
  EXPECT_TRUE(target.IsOpen());
  EXPECT_EQ(0, out->Write("x", 1));
  TLDelete(out);

  TLDecryptionStream* in = CreateDecryptionStreamByName("Null", k.key, TLGetDefaultHeap());
  char read[16];
  EXPECT_EQ(-1, in->Read(read, 4));  // closed until opened
  TLIO::TLMemoryInputStream source("abcdef", 6);
  ASSERT_TRUE(in->Open(&source));
  // An empty read on an open stream gives 0, unlike the -1 of a closed one.
  EXPECT_EQ(0, in->Read(read, 0));
  EXPECT_EQ(2, in->Skip(2));
  // Two of the six bytes were skipped, so a request for 16 gets the remaining four.
  EXPECT_EQ(4, in->Read(read, 16));
  EXPECT_EQ(0, std::memcmp(read, "cdef", 4));
  in->Close();
  EXPECT_TRUE(source.IsOpen());
  EXPECT_EQ(-1, in->Read(read, 4));
  TLDelete(in);

  TLSeekableDecryptionStream* seekable = CreateSeekableDecryptionStreamByName("Null", k.key, TLGetDefaultHeap());
  EXPECT_EQ(-1, seekable->Read(read, 1));  // detached: nothing to forward to
  EXPECT_FALSE(seekable->Seek(0, 0));
  TLIO::TLMemoryInputStream seekSource("abcdef", 6);
  ASSERT_TRUE(seekable->Open(&seekSource));
  // Origin 2 counts from the end: 6 - 2 = 4.
  ASSERT_TRUE(seekable->Seek(-2, 2));
  EXPECT_EQ(4, seekable->Tell());
  // Only two bytes are left of the five asked for, so the call reports false, yet the result below
  // still shows the 2 that arrived.
  EXPECT_FALSE(seekable->ReadAsync(read, 5));
  tl_uint32 outstanding = 9, transferred = 0;
  EXPECT_TRUE(seekable->GetAsyncResult(&outstanding, &transferred));
  EXPECT_EQ(2u, transferred);
  EXPECT_TRUE(seekable->IsEof());
  TLDelete(seekable);
}

TEST(NullOneShot, EncryptAndDecryptReportShortTransfers) {
  KeyHolder k;
  TLEncrypter* encrypter = CreateEncrypterByName("Null", k.key, TLGetDefaultHeap());
  TLDecrypter* decrypter = CreateDecrypterByName("Null", k.key, TLGetDefaultHeap());
  ASSERT_NE(nullptr, encrypter);
  ASSERT_NE(nullptr, decrypter);
  const char source[8] = {'g', 'l', 'o', 'a', 'm', 'w', 'r', 'd'};
  char out[8] = {};
  EXPECT_EQ(0, decrypter->Decrypt(out, 8, source, 8));
  EXPECT_EQ(0, std::memcmp(out, source, 8));
  EXPECT_EQ(kTLCRNullArgument, decrypter->Decrypt(out, 8, nullptr, 8));
  // The failure comes from the transfer, not from the arguments.
  EXPECT_EQ(kTLCRStreamFailed, decrypter->Decrypt(out, 4, source, 8));  // destination too small

  char big[12] = {};
  EXPECT_EQ(0, encrypter->Encrypt(big, 12, source, 8));
  // The total is the 8 source bytes, not the capacity of 12. It is read before the failing calls
  // below use the same encrypter.
  EXPECT_EQ(8u, encrypter->GetTotal());
  EXPECT_EQ(0, std::memcmp(big, source, 8));
  EXPECT_EQ(kTLCRNullArgument, encrypter->Encrypt(nullptr, 12, source, 8));
  EXPECT_EQ(kTLCRStreamFailed, encrypter->Encrypt(big, 5, source, 8));
  TLDelete(encrypter);
  TLDelete(decrypter);
}
