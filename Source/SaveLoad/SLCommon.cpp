/*
 * Supplies the process-wide services under the save code: heap choice, checksums, the polling
 * sleep and the title record. Heap and sleep settings are atomics, so one thread may read them
 * while another sets them; the title record is a plain pointer without a lock, so creating or
 * freeing it must not overlap its readers. SLTitleInfo::Load fills the record through ParseKey,
 * and SLIsProtectionOn then reads it to decide whether stored content carries a protected digest.
 */
#include "Source/SaveLoad/SLCommon.h"

#include <atomic>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Util/TLMd5.h"

namespace SaveLoad2 {

namespace {

std::atomic<TLKR::TLAllocator*> g_heap{nullptr};
std::atomic<SLSleepFunction> g_sleep{nullptr};
std::atomic<void*> g_sleepContext{nullptr};
SLTitleInfo* g_title = nullptr;

int HexValue(tl_wchar c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

TLKR::TLAllocator* SLGetHeap() {
  TLKR::TLAllocator* heap = g_heap.load();
  return heap ? heap : TLGetDefaultHeap();
}

void SLSetHeap(TLKR::TLAllocator* heap) { g_heap = heap; }

void* SLAllocate(tl_uint64 size, tl_uint32 alignment) {
  if (size == 0 || size > 0xFFFFFFFFull) return nullptr;
  return TLAllocate(static_cast<tl_size>(size), alignment, SLGetHeap());
}

void SLFree(void* block) {
  // Null is accepted, so failure paths can free blocks that were never obtained.
  if (block) TLDeallocate(block);
}

void SLMd5(const void* data, tl_size size, tl_uint8 digest[16]) {
  TLUT::Md5Context context;
  TLUT::Md5Init(&context);
  if (size) TLUT::Md5Update(&context, data, size);
  TLUT::Md5Final(&context, digest);
}

tl_uint32 SLAdler32(const void* data, tl_size size) {
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  tl_uint32 a = 1, b = 0;
  for (tl_size i = 0; i < size; ++i) {
    // Both sums are reduced at each byte, so neither overflows 32 bits. The single byte 0x61 gives
    // a = 1 + 97 = 98 and b = 0 + 98 = 98, so 0x00620062.
    a = (a + p[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

void SLSetSleep(SLSleepFunction sleep, void* context) {
  // The context goes first: a thread that already sees the new function then also sees its
  // context.
  g_sleepContext = context;
  g_sleep = sleep;
}

void SLSleep(tl_int32 microseconds) {
  if (SLSleepFunction sleep = g_sleep.load()) {
    sleep(microseconds, g_sleepContext.load());
    return;
  }
  TLSleepMicroseconds(microseconds);
}

void SLTitleInfo::ParseKey(const tl_wchar* text) {
  for (tl_uint8& b : key) b = 0;
  keyPresent = false;
  tl_size length = 0;
  while (text && text[length]) ++length;
  if (length != 32) return;
  for (int i = 0; i < 16; ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      // A bad digit clears the bytes already stored, so no half-parsed key remains.
      for (tl_uint8& b : key) b = 0;
      return;
    }
    // The high digit comes first: "1F" gives 1 * 16 + 15 = 31.
    key[i] = static_cast<tl_uint8>(high * 16 + low);
  }
  for (tl_uint8 b : key) keyPresent = keyPresent || b != 0;
}

void SLTitleInfo::Load() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  if (!properties) {
    // Without properties the record still exists, with no key, so protection is off.
    titleId = u"";
    ParseKey(u"");
    return;
  }
  const TLSystemProperties::String id = properties->GetString(u"Windows.Title.ID", u"");
  titleId.assign(id.c_str());
  TLSystemProperties::String keyText = properties->GetString(u"SaveLoad2.Title.EncryptionKey", u"");
  ParseKey(keyText.c_str());
  // The key's text goes no further than this frame.
  for (tl_size i = 0; i < keyText.size(); ++i) keyText[i] = u'0';
}

const SLTitleInfo* SLGetTitleInfo() { return g_title; }

bool SLLoadTitleInfo() {
  if (g_title) return false;
  SLTitleInfo* title = new (SLGetHeap()) SLTitleInfo();
  if (!title) return false;
  title->Load();
  g_title = title;
  return true;
}

void SLFreeTitleInfo() {
  TLDelete(g_title);
  g_title = nullptr;
}

bool SLSetTitleInfoForTesting(const tl_wchar* titleId, const tl_wchar* keyText) {
  // The old record goes first: pointers from SLGetTitleInfo end here, and a failed allocation
  // leaves no record.
  SLFreeTitleInfo();
  SLTitleInfo* title = new (SLGetHeap()) SLTitleInfo();
  if (!title) return false;
  title->titleId.assign(titleId ? titleId : u"");
  title->ParseKey(keyText ? keyText : u"");
  g_title = title;
  return true;
}

bool SLIsProtectionOn() { return g_title && g_title->keyPresent; }

}  // namespace SaveLoad2
