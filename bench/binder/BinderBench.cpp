// Reading 4096 small entries (64 B to 2 KiB) of a mounted binder through the file-device
// manager (open, read whole, close), beside pread of the same bytes at their offsets in
// the archive file on one descriptor opened before the clock starts. BND4 and BND3.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/archive/ArchiveWriter.h"

namespace {

const int kEntries = 4096;

// Distinct bytes per entry, so that each entry's data is found once in the archive.
std::string Bytes(int index) {
  const size_t size = 64 + static_cast<size_t>(index * 2654435761u % (2048 - 64 + 1));
  std::string out(size, '\0');
  tl_uint32 state = static_cast<tl_uint32>(index) * 747796405u + 2891336453u;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return out;
}

std::u16string Name(int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "d%d\\e%d.bin", index % 16, index);
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

struct Archive {
  std::string posix;
  std::vector<std::u16string> paths;  // mounted paths
  std::vector<off_t> offsets;
  std::vector<size_t> sizes;
  int fd = -1;
};

// Writes the archive file, mounts it under the given name and finds each entry's bytes.
void Prepare(Archive& archive, const std::string& folder, bool bnd4, const char16_t* mount) {
  std::string file, data, error;
  if (bnd4) {
    std::vector<gwtools::Bnd4Entry> entries;
    for (int i = 0; i < kEntries; ++i) entries.push_back({Name(i), Bytes(i), static_cast<std::uint32_t>(i + 1), 0});
    gwtools::WriteBnd4(entries, gwtools::Bnd4Options(), file, data, &error);
  } else {
    std::vector<gwtools::Bnd3Entry> entries;
    for (int i = 0; i < kEntries; ++i) {
      gwtools::Bnd3Entry entry;
      entry.name = Name(i);
      entry.data = Bytes(i);
      entry.id = static_cast<std::uint32_t>(i + 1);
      entries.push_back(entry);
    }
    gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, &error);
  }
  archive.posix = folder + (bnd4 ? "/small4.bnd" : "/small3.bnd");
  if (FILE* out = std::fopen(archive.posix.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  const std::string z = "Z:" + archive.posix;
  const std::u16string image(z.begin(), z.end());
  TLIO::TLFileDeviceManager::GetInstance()->MountImage(mount, image.c_str(), true, nullptr);
  // The writer lays the entries' data out in order: each search starts behind the last find.
  size_t from = 0;
  for (int i = 0; i < kEntries; ++i) {
    const std::string bytes = Bytes(i);
    size_t at = file.find(bytes, from);
    if (at == std::string::npos) at = file.find(bytes);
    if (at != std::string::npos) from = at + bytes.size();
    std::u16string path = std::u16string(mount) + u":/" + Name(i);
    for (char16_t& c : path) {
      if (c == u'\\') c = u'/';
    }
    archive.paths.push_back(path);
    archive.offsets.push_back(static_cast<off_t>(at));
    archive.sizes.push_back(bytes.size());
  }
  archive.fd = open(archive.posix.c_str(), O_RDONLY);
}

struct Fixture {
  std::string folder;
  Archive bnd4;
  Archive bnd3;
  Fixture() {
    char name[] = "/tmp/gw-binder-bench-XXXXXX";
    folder = mkdtemp(name) ? name : "/tmp";
    Prepare(bnd4, folder, true, u"sb4");
    Prepare(bnd3, folder, false, u"sb3");
  }
  // The archives go with the run (an open file lives on until its last descriptor closes).
  ~Fixture() {
    for (Archive* archive : {&bnd4, &bnd3}) {
      if (archive->fd >= 0) close(archive->fd);
      if (!archive->posix.empty()) unlink(archive->posix.c_str());
    }
    if (folder != "/tmp") rmdir(folder.c_str());
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void ThroughFileSystem(benchmark::State& state, const Archive& archive) {
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::u16string& path : archive.paths) {
      TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, false);
      TLIO::TLFileInputStream in(&file, false);
      const tl_int32 got = in.Read(buffer.data(), static_cast<tl_int32>(buffer.size()));
      if (got > 0) total += static_cast<size_t>(got);
    }
    if (total == 0) state.SkipWithError("nothing read");
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void Pread(benchmark::State& state, const Archive& archive) {
  std::vector<char> buffer(4096);
  for (auto _ : state) {
    size_t total = 0;
    for (size_t i = 0; i < archive.sizes.size(); ++i) {
      const ssize_t got = pread(archive.fd, buffer.data(), archive.sizes[i], archive.offsets[i]);
      if (got > 0) total += static_cast<size_t>(got);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Bnd4SmallEntriesThroughFileSystem(benchmark::State& state) { ThroughFileSystem(state, Data().bnd4); }
void BM_Bnd4SmallEntriesPread(benchmark::State& state) { Pread(state, Data().bnd4); }
void BM_Bnd3SmallEntriesThroughFileSystem(benchmark::State& state) { ThroughFileSystem(state, Data().bnd3); }
void BM_Bnd3SmallEntriesPread(benchmark::State& state) { Pread(state, Data().bnd3); }

}  // namespace

BENCHMARK(BM_Bnd4SmallEntriesThroughFileSystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bnd4SmallEntriesPread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bnd3SmallEntriesThroughFileSystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bnd3SmallEntriesPread)->Unit(benchmark::kMillisecond);
