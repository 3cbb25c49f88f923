// A world of map blocks for the navigation manager's tests: the world information, the
// layouts' navigation-mesh parts, the block files and the loaded meshes are all held here
// and written with tools/navwrite. Files and layouts are this fixture's own records behind
// the manager's opaque handles.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Navi/PathSearch.h"
#include "Source/Navi/WorldNvmMan.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace navtest {

// The record behind a FileCap handle. refs goes up when the file is requested or referenced and
// down on release, so a test sees a leaked or doubled release as a count other than 0. A file with
// no bytes can be loaded and still give no data.
struct FakeFile {
  std::u16string path;
  int refs = 0;
  bool loaded = true;
  std::vector<tl_uint8> bytes;
};

// parts and present run side by side: GetNavPart reads present at the index of the part, so
// present must never be the shorter of the two.
struct FakeLayout {
  std::vector<NvmLayoutPart> parts;
  std::vector<bool> present;
  tl_uint32 mapId = 0;
  std::u16string name;
};

// A mesh record found by its name in FakeSource::meshes. The tests build with version 1; a mesh of
// version 2 makes its block fail.
struct FakeNvm {
  int refs = 0;
  tl_uint32 version = 1;
  std::vector<tl_uint8> bytes;
};

// The addresses of the layout and the files serve as handles, so a block must not move or be
// copied once it has been attached.
struct FakeBlock {
  tl_int32 area = 0;
  tl_int32 number = 0;
  bool hasLayout = true;
  FakeLayout layout;
  FakeFile mcg, mcp, nvmbnd;
};

// The handle is the record's own address under another pointer type. No FileCap object exists
// behind it, so it must go back through Of before it is read.
inline FileCap* Handle(FakeFile& f) { return reinterpret_cast<FileCap*>(&f); }
inline FakeFile& Of(const FileCap* f) { return *reinterpret_cast<FakeFile*>(const_cast<FileCap*>(f)); }
inline const MsbView* Handle(const FakeLayout& l) { return reinterpret_cast<const MsbView*>(&l); }
inline const FakeLayout& Of(const MsbView* l) { return *reinterpret_cast<const FakeLayout*>(l); }

inline Vec4 At(float x, float y, float z) { return {x, y, z, 1.0f}; }

inline std::vector<tl_uint8> Bytes(const std::string& s) { return std::vector<tl_uint8>(s.begin(), s.end()); }

class FakeSource : public NvmWorldSource {
 public:
  std::vector<tl_int32> areaNumbers = {10};
  std::deque<FakeBlock> blocks;  // references stay valid as blocks are added
  std::map<std::u16string, FakeNvm> meshes;
  // Holds the paths in the order of the requests, with those that matched no block among them.
  std::vector<std::u16string> requests;
  // Held by pointer, so that handles already given out stay valid when the vector grows.
  std::vector<std::unique_ptr<FakeFile>> requested;

  // A block of two parts (gwtools::TwoPartBlock) in area 0 as block number `number`.
  FakeBlock& AddTwoPartBlock(tl_int32 number, float x0, bool west, bool east, tl_int32 door = -1) {
    return AddBlock(number, gwtools::TwoPartBlock(x0, west, east, door));
  }
  // Takes a description of exactly two parts. A test that wants fewer removes the surplus layout
  // part afterwards, from parts and present alike.
  FakeBlock& AddBlock(tl_int32 number, const gwtools::NavBlockDesc& d) {
    blocks.emplace_back();
    FakeBlock& b = blocks.back();
    b.number = number;
    char16_t name[16] = u"m10_00_00_00";
    // The name has room for two digits, so numbers run from 0 to 99: block 12 becomes
    // m10_12_00_00.
    name[4] = static_cast<char16_t>(u'0' + number / 10);
    name[5] = static_cast<char16_t>(u'0' + number % 10);
    b.layout.name = name;
    // The area number goes in the top byte and the block number in the next one: block 1 gets
    // 0x0A010000. The 10 is fixed here and in the mesh names, and must agree with areaNumbers.
    b.layout.mapId = (10u << 24) | (static_cast<tl_uint32>(number) << 16);
    for (int i = 0; i < 2; ++i) {
      NvmLayoutPart p;
      p.name = "n000" + std::to_string(i);
      // Block 0's second model is n0B1, short enough for the manager to append the area number;
      // that is why its mesh is filed below under n0B1A10.
      std::string model = "n" + std::to_string(number) + "B" + std::to_string(i);
      p.modelPath = "N:\\map\\navimesh\\" + model + ".sib";
      p.placement.position = {d.offsets[i][0], d.offsets[i][1], d.offsets[i][2]};
      // The parts get the values 1 and 2, so a test can tell whose value reached a part node.
      p.layoutValue[0] = static_cast<tl_uint8>(1 + i);
      b.layout.parts.push_back(p);
      b.layout.present.push_back(true);
      meshes[std::u16string(model.begin(), model.end()) + u"A10"].bytes = Bytes(gwtools::WriteNvm(d.parts[i]));
    }
    b.mcg.bytes = Bytes(gwtools::WriteMcg(d.gates, d.edges));
    b.mcp.bytes = Bytes(gwtools::WriteMcp(d.mcp));
    return b;
  }

  tl_int32 GetAreaCount() const override { return static_cast<tl_int32>(areaNumbers.size()); }
  tl_int32 GetAreaNumber(tl_int32 a) const override { return areaNumbers[static_cast<std::size_t>(a)]; }
  // First index and count describe an area's blocks as one run, which holds only if the blocks of
  // an area were added one after the other.
  tl_int32 GetAreaFirstBlock(tl_int32 a) const override {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].area == a) return static_cast<tl_int32>(i);
    }
    return -1;
  }
  tl_int32 GetAreaBlockCount(tl_int32 a) const override {
    tl_int32 n = 0;
    for (const FakeBlock& b : blocks) n += b.area == a ? 1 : 0;
    return n;
  }
  tl_int32 GetBlockCount() const override { return static_cast<tl_int32>(blocks.size()); }
  tl_int32 GetBlockArea(tl_int32 b) const override { return blocks[static_cast<std::size_t>(b)].area; }
  tl_int32 GetBlockNumber(tl_int32 b) const override { return blocks[static_cast<std::size_t>(b)].number; }
  const MsbView* GetBlockLayout(tl_int32 b) const override {
    const FakeBlock& block = blocks[static_cast<std::size_t>(b)];
    return block.hasLayout ? Handle(block.layout) : nullptr;
  }
  tl_int32 FindBlockIndexByMapId(tl_uint32 mapId) const override {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      if (blocks[i].layout.mapId == mapId) return static_cast<tl_int32>(i);
    }
    return -1;
  }
  tl_int32 GetNavPartCount(const MsbView* l) const override { return static_cast<tl_int32>(Of(l).parts.size()); }
  // For a part marked not present it returns false and leaves out as it was.
  bool GetNavPart(const MsbView* l, tl_int32 i, NvmLayoutPart* out) const override {
    if (!Of(l).present[static_cast<std::size_t>(i)]) return false;
    *out = Of(l).parts[static_cast<std::size_t>(i)];
    return true;
  }
  tl_uint32 GetLayoutMapId(const MsbView* l) const override { return Of(l).mapId; }
  std::u16string GetLayoutMapName(const MsbView* l) const override { return Of(l).name; }
  FileCap* RequestFile(FileKind kind, const std::u16string& path) override {
    requests.push_back(path);
    // The request finds the block's file of that name, else a new one that never loads.
    for (FakeBlock& b : blocks) {
      FakeFile* f = kind == kMcg ? &b.mcg : kind == kMcp ? &b.mcp : &b.nvmbnd;
      if (path == u"map:/" + b.layout.name + u"/" + b.layout.name + (kind == kMcg ? u".mcg" : kind == kMcp ? u".mcp" : u".nvmbnd")) {
        // Repeated requests share one record and each adds a reference, so each needs its own
        // release.
        ++f->refs;
        return Handle(*f);
      }
    }
    requested.push_back(std::make_unique<FakeFile>());
    requested.back()->loaded = false;
    requested.back()->refs = 1;
    return Handle(*requested.back());
  }
  void AddFileRef(FileCap* f) override { ++Of(f).refs; }
  // Only the count changes. The record stays, so a test can still read refs after the last
  // release.
  void ReleaseFile(FileCap* f) override { --Of(f).refs; }
  bool IsFileLoaded(const FileCap* f) const override { return Of(f).loaded; }
  // A map-layout file is this fixture's layout record itself.
  const MsbView* GetLoadedLayout(const FileCap* msb) const override {
    return msb ? reinterpret_cast<const MsbView*>(msb) : nullptr;
  }
  bool GetFileData(const FileCap* f, FileKind, const tl_uint8** bytes, tl_uint32* size) const override {
    FakeFile& file = Of(f);
    // Empty bytes count as a failed read, and the outputs stay unset. AddBlock never fills nvmbnd,
    // so that file takes this way out.
    if (file.bytes.empty()) return false;
    *bytes = file.bytes.data();
    *size = static_cast<tl_uint32>(file.bytes.size());
    return true;
  }
  // Finds a mesh whatever the case of its letters, so n0b1a10 gets n0B1A10. A hit adds a
  // reference; a miss returns null and counts nothing.
  NvmResCap* AcquireNvm(const std::u16string& name) override {
    for (auto& [key, m] : meshes) {
      if (key.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < key.size(); ++i) {
        auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        same = same && low(key[i]) == low(name[i]);
      }
      if (!same) continue;
      ++m.refs;
      return reinterpret_cast<NvmResCap*>(&m);
    }
    return nullptr;
  }
  void ReleaseNvm(NvmResCap* r) override { --reinterpret_cast<FakeNvm*>(r)->refs; }
  tl_uint8* GetNvmData(NvmResCap* r, tl_uint32* size, tl_uint32* version) const override {
    FakeNvm* m = reinterpret_cast<FakeNvm*>(r);
    *size = static_cast<tl_uint32>(m->bytes.size());
    *version = m->version;
    // The pointer leads into the record itself: writes through it change the mesh, and resizing
    // bytes makes it invalid.
    return m->bytes.empty() ? nullptr : m->bytes.data();
  }
};

// The path search service for a test's life.
struct SearchEnv {
  // The service must exist before its scheduler. Declare a SearchEnv ahead of the manager, so that
  // the manager is destroyed first.
  SearchEnv() {
    PathSearchEnv::Create();
    PathSearchEnv::CreateScheduler();
  }
  ~SearchEnv() { PathSearchEnv::Destroy(); }
};

// Hands a block its own files as the preparation task does.
inline void AttachOwnFiles(WorldBlockNvm& block, FakeBlock& b) {
  // No reference is added here; the block takes its own while it attaches.
  block.Attach(Handle(b.mcg), Handle(b.mcp), Handle(b.nvmbnd), Handle(b.layout));
}

// Updates the manager until the block has built (at most `frames` frames).
inline bool BuildBlock(WorldNvmManImpl& man, tl_int32 block, int frames = 10) {
  // IsBuilt is asked before each update, so a block that has built gets no further one. Update
  // still advances the manager's other blocks too. The block index must be one the manager holds.
  for (int i = 0; i < frames && !man.GetBlockNvm(block)->IsBuilt(); ++i) man.Update();
  return man.GetBlockNvm(block)->IsBuilt();
}

}  // namespace navtest
}  // namespace NS_ZARN
