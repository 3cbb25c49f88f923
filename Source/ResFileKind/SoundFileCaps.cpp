/*
 * Passes the bytes of loaded sound bank files to the installed SoundBankSide, and requests or
 * releases one bank's files as a set. Every OnLoaded goes through HandToSound, which holds the
 * lock for the length of the call. Only the event project listens to the answer: it is kept in
 * pending_, which NeedsMoreTime reports and OnRelease reads.
 */
#include "Source/ResFileKind/SoundFileCaps.h"

#include <string>

#include "Source/Res/File/FileMan.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

namespace {

// Looked up again at every call, so a change of side also affects capsules requested earlier.
SoundBankSide* g_side = nullptr;

// Ends at the first dot, not the last: a component start of 7 and a first dot at 11 give the four
// units between them.
std::u16string BaseName(const tl_wchar* path) {
  const ZarnPathSplit s = ZarnSplitPath(path);
  return std::u16string(path + s.componentStart, s.firstDot - s.componentStart);
}

// Hands the bytes to one operation of the sound side and unlocks the handle.
template <class Call>
void HandToSound(FileCap* capsule, Call call) {
  const void* bytes = capsule->LockLoadedData();
  const tl_uint32 size = capsule->GetLoadedSize();
  // The name is a temporary that dies when this statement ends, so a side that keeps it must copy
  // it.
  if (g_side) call(g_side, BaseName(capsule->GetName()).c_str(), bytes, size);
  capsule->GetHandle().Unlock();
}

}  // namespace

void SetSoundBankSide(SoundBankSide* side) { g_side = side; }
SoundBankSide* GetSoundBankSide() { return g_side; }

// These operations return nothing, so the capsule learns nothing of the outcome.
#define GW_SOUND_KIND(Kind, Operation)                                                              \
  TL_IMPLEMENT_RUNTIME_CLASS(Kind, #Kind);                                                          \
  TL_RUNTIME_BASE_CLASS(Kind, FileCap);                                                             \
  void Kind::OnLoaded() {                                                                           \
    HandToSound(this, [](SoundBankSide* side, const tl_wchar* bank, const void* bytes, tl_uint32 size) { \
      side->Operation(bank, bytes, size);                                                           \
    });                                                                                             \
  }

GW_SOUND_KIND(FsbFileCap, OnFsbLoaded)
GW_SOUND_KIND(ItlFileCap, OnItlLoaded)
GW_SOUND_KIND(VcibFileCap, OnVcibLoaded)
GW_SOUND_KIND(VcsbFileCap, OnVcsbLoaded)
GW_SOUND_KIND(VcwbFileCap, OnVcwbLoaded)

#undef GW_SOUND_KIND

TL_IMPLEMENT_RUNTIME_CLASS(FevFileCap, "FevFileCap");
TL_RUNTIME_BASE_CLASS(FevFileCap, FileCap);

void FevFileCap::OnLoaded() {
  // Starts true so that a capsule with no side installed, where the callback never runs, doesn't
  // stay pending.
  bool done = true;
  HandToSound(this, [&](SoundBankSide* side, const tl_wchar* bank, const void* bytes, tl_uint32 size) {
    done = side->OnFevLoaded(bank, bytes, size);
  });
  pending_ = !done;
}

void FevFileCap::OnRelease() {
  // Covers only a project the side last answered false for; one already dealt with, or never
  // parsed, is left alone.
  if (pending_ && g_side) g_side->WaitFevIdleAndUnload(BaseName(GetName()).c_str());
}

SoundBankFiles RequestSoundBankFiles(const tl_wchar* mount, const tl_wchar* bank, bool withoutSamples,
                                     FileCapWaitLink* link) {
  SoundBankFiles files;
  FileMan* man = FileMan::GetInstance();
  if (!man || !bank) return files;
  // A null or empty mount falls back: bank "main" gives "sound:/main", to which each extension is
  // added.
  const std::u16string stem = std::u16string(mount && *mount ? mount : u"sound") + u":/" + bank;
  if (!withoutSamples) files.samples = man->LoadFsbFile((stem + u".fsb").c_str(), link);
  files.companion = man->LoadItlFile((stem + u".itl").c_str(), link);
  files.events = man->LoadFevFile((stem + u".fev").c_str(), link);
  return files;
}

void ReleaseSoundBankFiles(SoundBankFiles& files) {
  FileMan* man = FileMan::GetInstance();
  // Walks the addresses of the fields so that the caller's own pointers are nulled; a second call
  // then releases nothing.
  for (FileCap** capsule : {&files.samples, &files.companion, &files.events}) {
    if (*capsule && man) man->ReleaseFileCap(*capsule);
    *capsule = nullptr;
  }
}

}  // namespace NS_ZARN
