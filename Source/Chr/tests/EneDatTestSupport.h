// A recording set of character files for the enemy-data and resource-record tests:
// capsules are made on request (loaded at once or by LoadAll), paths can be refused or
// load without their data, and every request, release and sound bank is kept.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Chr/EneDatMan.h"

namespace chrtest {

using NS_ZARN::EneDatFile;
using NS_ZARN::EneDatFiles;

// Keeps character files as small heap objects that the code under test sees only as opaque
// EneDatFile pointers. Request creates one and Release deletes it, so the live set holds exactly
// the files still outstanding, and an empty set proves that everything was given back. Loading is
// a flag, set at creation or by LoadAll.
struct FakeFile {
  std::string path;
  bool loaded = false;
  bool empty = false;
};

class FakeFiles : public EneDatFiles {
 public:
  // Installs itself as the global set of files, so only one can be in use at a time.
  FakeFiles() { NS_ZARN::EneDatSetFiles(this); }
  ~FakeFiles() override {
    NS_ZARN::EneDatSetFiles(nullptr);
    for (FakeFile* f : live) delete f;
  }
  EneDatFile* Request(Kind, const char* path) override {
    // Recorded before the refusal is checked, so requested also lists paths that got no file. The
    // loaded and empty flags are fixed at creation; a test must fill refused and empty beforehand.
    requested.push_back(path);
    if (refused.count(path)) return nullptr;
    FakeFile* f = new FakeFile{path, loadAtOnce, empty.count(path) != 0};
    live.insert(f);
    return reinterpret_cast<EneDatFile*>(f);
  }
  void Release(EneDatFile* file) override {
    FakeFile* f = reinterpret_cast<FakeFile*>(file);
    // The path is copied before the file is deleted.
    released.push_back(f->path);
    live.erase(f);
    delete f;
  }
  bool IsLoaded(const EneDatFile* file) override { return reinterpret_cast<const FakeFile*>(file)->loaded; }
  bool IsEmpty(const EneDatFile* file) override {
    const FakeFile* f = reinterpret_cast<const FakeFile*>(file);
    // A file that is not loaded yet does not count as empty.
    return f->loaded && f->empty;
  }
  void GetAdditionalAnibnd(const EneDatFile* anibnd, char* out, tl_uint32 capacity) override {
    auto it = additional.find(reinterpret_cast<const FakeFile*>(anibnd)->path);
    // A binder without an entry gives an empty string; a longer name is cut to the capacity and
    // still terminated.
    std::snprintf(out, capacity, "%s", it == additional.end() ? "" : it->second.c_str());
  }
  bool IsRegistered(const char* path) override {
    // Looks only at live files, so a path stops being registered once its last file is released.
    for (FakeFile* f : live)
      if (f->path == path) return true;
    return false;
  }
  void RegisterSoundBank(tl_int32 n) override { banks.push_back(n); }
  void ReleaseSoundBank(tl_int32 n) override { banksReleased.push_back(n); }
  void BuildLinks(const EneDatFile* anibnd, const EneDatFile* model, void** skl, void** rigid) override {
    // Remembers which binder supplied the model, so a test can tell an override from the base.
    linkModel = reinterpret_cast<const FakeFile*>(model)->path;
    (void)anibnd;
    *skl = new int(1);
    *rigid = nullptr;
  }
  void FreeLink(void* link) override {
    // Matches the int allocated in BuildLinks; a link of another type must not be passed here.
    delete static_cast<int*>(link);
    ++linksFreed;
  }
  void LoadAll() {
    for (FakeFile* f : live) f->loaded = true;
  }

  bool loadAtOnce = false;
  std::set<std::string> refused;
  std::set<std::string> empty;  // paths that load without their data
  std::map<std::string, std::string> additional;
  std::set<FakeFile*> live;
  std::vector<std::string> requested, released;
  std::vector<tl_int32> banks, banksReleased;
  std::string linkModel;
  int linksFreed = 0;
};

}  // namespace chrtest
