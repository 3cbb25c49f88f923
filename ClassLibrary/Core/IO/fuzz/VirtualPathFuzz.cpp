// Fuzz harness: virtual paths from outside expanded through aliases of every target
// form (rooted without a drive, relative to a drive, a drive folder, the "system"
// folder, a mount folder, a chain and a patch alias). The first byte chooses whether
// patch aliases apply; every further byte is one UTF-16 unit of the path. Whatever the
// path holds, an expansion that succeeds stays inside the folder of the alias it
// started from and keeps that folder's mount name. A path over the length limit is
// also given to an engine file handle, which refuses it before any device sees it. The
// medium the manager answers for the path is one of the three kinds, and the same as for
// the path an expansion that succeeds leads to. A path longer than MAX_PATH is answered
// "undetermined" by the disk device with the system heap all but full: the query copies
// nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"

using namespace TLIO;

namespace {

struct Folder {
  const char* name;
  const char16_t* target;
  std::vector<std::u16string> inside;  // the folder as components, after ".." and "." are taken out
  const char16_t* mount;               // the mount name every expansion keeps; null: none
};

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"rooted", u"/games", {u"games"}, nullptr},
      {"backrooted", u"\\games", {u"games"}, nullptr},
      {"driverelative", u"Z:games", {u"Z:games"}, u"Z"},
      {"drive", u"Z:\\games\\", {u"Z:", u"games"}, u"Z"},
      {"system", u"Z:\\prog\\", {u"Z:", u"prog"}, u"Z"},
      {"archive", u"dvdbnd0:/chr", {u"dvdbnd0:", u"chr"}, u"dvdbnd0"},
      {"chain", u"rooted:/sub", {u"games", u"sub"}, nullptr},
      {"p", u"archive:/patch", {u"dvdbnd0:", u"chr", u"patch"}, u"dvdbnd0"},  // the patch alias
  };
  return folders;
}

void SetUp() {
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  TLFileDeviceManager* m = TLGetFileDeviceManager();
  for (const Folder& f : Folders()) {
    const std::u16string name(f.name, f.name + std::char_traits<char>::length(f.name));
    const bool set = name == u"p" ? m->SetPatchAlias(name.c_str(), f.target) : m->SetAlias(name.c_str(), f.target);
    if (!set) std::abort();
  }
}

// The components of a path with "." and empty ones left out and ".." taken back; false
// when a ".." climbs above the start.
bool Normalise(const std::u16string& path, std::vector<std::u16string>* out) {
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = i;
    while (end < path.size() && path[end] != u'/' && path[end] != u'\\') ++end;
    const std::u16string part = path.substr(i, end - i);
    if (part == u"..") {
      if (out->empty()) return false;
      out->pop_back();
    } else if (!part.empty() && part != u".") {
      out->push_back(part);
    }
    i = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (SetUp(), true);
  (void)ready;
  if (size == 0 || size > 2 * kTLMaxPathLength + 2) return 0;
  const bool usePatch = (data[0] & 1) != 0;
  std::u16string input;
  for (std::size_t i = 1; i < size; ++i) input.push_back(static_cast<char16_t>(data[i]));
  if (input.size() > kTLMaxPathLength) {
    TLFileHandle file(input.c_str(), input.size(), nullptr, 0, false);
    if (file.IsOpen() || file.GetLastError() != kTLIORefused) std::abort();
  }

  if (input.find(u'\0') == std::u16string::npos && input.size() > MAX_PATH) {
    // Everything but a few hundred bytes of the system heap taken for the query.
    static TLIO::win32::MicrosoftDiskFileDevice device;
    TLKR::TLAllocator* system = TLGetSystemHeap();
    std::vector<void*> filler;
    for (tl_uint32 block = 1u << 16; block >= 16; block /= 4) {
      while (system->GetLargestFreeBlock() > block + 64) {
        void* taken = system->Allocate(block);
        if (!taken) break;
        filler.push_back(taken);
      }
    }
    const tl_int32 kind = device.QueryStatus(input.c_str(), 0);
    for (void* taken : filler) system->Free(taken);
    if (kind != kTLMediumUndetermined) std::abort();
  }

  TLFileDeviceManager* manager = TLGetFileDeviceManager();
  const tl_int32 medium = manager->QueryStatus(input.c_str(), usePatch ? 1 : 0);
  if (medium != kTLMediumFixedDisk && medium != kTLMediumOpticalDisc && medium != kTLMediumUndetermined) std::abort();

  TLWString path = TLMakeWString(input.c_str(), TLGetDefaultHeap());
  const tl_int32 result = manager->ExpandAliases(path, usePatch);
  if (result <= 0) return 0;
  // A unit 0 ends the text the query reads; the expansion reads on past it.
  if (input.find(u'\0') == std::u16string::npos && manager->QueryStatus(path.c_str(), usePatch ? 1 : 0) != medium) {
    std::abort();
  }

  // The alias the path started from.
  const std::size_t colon = input.find(u':');
  if (colon == std::u16string::npos) std::abort();  // something applied to a path without a mount name
  const std::u16string start = input.substr(0, colon);
  const Folder* folder = nullptr;
  for (const Folder& f : Folders()) {
    if (start.size() == std::char_traits<char>::length(f.name) && std::equal(start.begin(), start.end(), f.name)) {
      folder = &f;
    }
  }
  if (!folder) std::abort();

  const std::u16string expanded(path.c_str(), path.size());
  std::vector<std::u16string> parts;
  if (!Normalise(expanded, &parts)) std::abort();
  if (parts.size() < folder->inside.size()) std::abort();
  for (std::size_t i = 0; i < folder->inside.size(); ++i) {
    if (parts[i] != folder->inside[i]) std::abort();
  }
  const std::size_t mountEnd = expanded.find(u':');
  if (!folder->mount) {
    if (mountEnd != std::u16string::npos) std::abort();
  } else if (expanded.substr(0, mountEnd) != folder->mount) {
    std::abort();
  }
  return 0;
}
