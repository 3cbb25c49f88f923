// Navigation files from outside. The bytes are read as a navigation mesh entry (checked and
// pruned, then queried and searched) and as a part connection file (built, then its part
// lookups and a search over it) and as a gate connection file over a small valid mesh
// (built, then its costs, mesh checks and a search). Then they damage a whole sample block
// (its first mesh, part connections and gates, XORed byte by byte in turn, one of them cut
// short): the world navigation manager builds it beside a sound block that it joins, and
// unloads it again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Navi/tests/WorldNvmFixture.h"

using namespace NS_ZARN;

namespace {

void RunDamagedBlock(const std::uint8_t* data, std::size_t size) {
  static const gwtools::NavBlockDesc sound = gwtools::TwoPartBlock(-10.0f, false, true, 1000101);
  navtest::FakeSource source;
  navtest::FakeBlock& damaged = source.AddBlock(0, sound);
  source.AddTwoPartBlock(1, 10.0f, true, false);
  std::vector<tl_uint8>* files[3] = {&source.meshes[u"n0B0A10"].bytes, &damaged.mcp.bytes, &damaged.mcg.bytes};
  for (std::size_t j = 2; j < size; ++j) {
    std::vector<tl_uint8>& f = *files[j % 3];
    if (!f.empty()) f[(j / 3) % f.size()] ^= data[j];
  }
  if (size >= 2 && (data[0] & 0x80)) {
    std::vector<tl_uint8>& f = *files[data[0] % 3];
    f.resize(f.size() * data[1] / 255);
  }
  navtest::SearchEnv env;
  WorldNvmManImpl man(&source);
  navtest::AttachOwnFiles(*man.GetBlockNvm(1), source.blocks[1]);
  navtest::BuildBlock(man, 1);
  navtest::AttachOwnFiles(*man.GetBlockNvm(0), damaged);
  for (int i = 0; i < 8; ++i) man.Update();
  man.FindBlockIndexByPosition({5.0f, 0.0f, 0.0f, 1.0f});
  man.SetNodeFlagsByEntityId(damaged.layout.mapId, 1000101, 0x80000000u, 2);
  man.GetBlockNvm(0)->RequestUnload();
  for (int i = 0; i < 4; ++i) man.Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<tl_uint8> copy(data, data + size);
  RunDamagedBlock(data, size);
  {
    PartsConnection parts;
    if (parts.Build(copy.data(), static_cast<tl_uint32>(copy.size()))) {
      const Vec4 p = {1.0f, 0.5f, 1.0f, 1.0f};
      const tl_int32 at = parts.FindPartAt(p);
      parts.FindPartFrom(at, p);
      parts.ContainsPoint(p);
      PathFinding::PathFindingAlgorithm_AStar search;
      PathSearchRequest r;
      r.graph = &parts;
      r.start = at;
      r.goal = parts.GetNodeCount() - 1;
      if (at >= 0 && search.Begin(r)) {
        for (int i = 0; i < 10000 && search.Step() == 0; ++i) {
        }
      }
    }
  }
  {
    // One strip part of 4 cells: the gate file's edges run on its part 0.
    static const std::vector<tl_uint8> strip = [] {
      // version 1; 10 vertices, 8 triangles of a 4 x 1 grid of 1 m cells, no box tree
      std::vector<tl_uint8> b(36 + 10 * 12 + 8 * 28, 0);
      auto put = [&b](std::size_t at, tl_uint32 v) { std::memcpy(&b[at], &v, 4); };
      auto putf = [&b](std::size_t at, float v) { std::memcpy(&b[at], &v, 4); };
      put(0, 1), put(4, 10), put(8, 36), put(12, 8), put(16, 36 + 120);
      for (int z = 0; z < 2; ++z) {
        for (int x = 0; x < 5; ++x) putf(36 + (z * 5 + x) * 12, static_cast<float>(x)), putf(36 + (z * 5 + x) * 12 + 8, static_cast<float>(z));
      }
      for (int x = 0; x < 4; ++x) {
        const int t = 36 + 120 + x * 2 * 28;
        put(t, x), put(t + 4, 5 + x), put(t + 8, x + 1), put(t + 12, x == 0 ? 0xFFFFFFFFu : static_cast<tl_uint32>(2 * x - 1)), put(t + 16, static_cast<tl_uint32>(2 * x + 1)), put(t + 20, 0xFFFFFFFFu);
        put(t + 28, x + 1), put(t + 32, 5 + x), put(t + 36, 6 + x), put(t + 40, static_cast<tl_uint32>(2 * x)), put(t + 44, 0xFFFFFFFFu), put(t + 48, x == 3 ? 0xFFFFFFFFu : static_cast<tl_uint32>(2 * x + 2));
      }
      return b;
    }();
    struct Block : NaviBlockRecord {
      tl_int32 GetBlockIndex() const override { return 0; }
      tl_int32 GetMeshPartCount() const override { return 1; }
      NaviMeshParts* GetMeshPart(tl_int32 i) const override { return i == 0 ? part : nullptr; }
      PartsConnection* GetPartsConnection() const override { return nullptr; }
      NaviMeshParts* part = nullptr;
    } block;
    std::vector<tl_uint8> mesh = strip;
    NaviMeshParts stripPart(&block);
    stripPart.Setup(nullptr, mesh.data(), static_cast<tl_uint32>(mesh.size()), u"strip");
    block.part = &stripPart;
    GateConnection gates(&block);
    if (gates.Build(copy.data(), static_cast<tl_uint32>(copy.size()))) {
      PathSearchEnv::Create();
      PathSearchEnv::CreateScheduler();
      gates.RegisterGatesWithParts();
      PathSearchFilter f;
      f.characterHandle = 1;
      PathSearchRequest r;
      r.graph = &gates;
      r.start = 0;
      r.goal = gates.GetGateCount() - 1;
      r.filter = f;
      if (PathSearchResult* result = RequestPathSearch(r)) result->Release();
      for (tl_int32 e = 0; e < gates.GetEdgeCount(); ++e) gates.GetFirstEndpoint(gates.GetEdge(e), 1);
      PathSearchEnv::Destroy();
    }
  }
  NaviMeshParts part;
  if (!part.Setup(nullptr, copy.data(), static_cast<tl_uint32>(copy.size()), u"fuzz")) return 0;
  const tl_int32 count = static_cast<tl_int32>(part.GetMesh().GetNodeCount());
  MeshNodeQuery q;
  q.position = {1.0f, 0.5f, 1.0f, 1.0f};
  q.height = 2.0f;
  q.radius = 0.5f;
  tl_float32 best;
  const tl_int32 near = NaviFindNearestNode(q, &part, &best, nullptr);
  const tl_int32 start = near >= 0 ? near : 0;
  NaviCanWalkStraight(q.position, &part, -1, start, count - 1, nullptr);
  NaviFindInside(&part, nullptr, start, q.position, 3);
  NaviCollectFlaggedNodes(&part, start, 0xFFFFFFFFu, 3);
  NaviPickFlaggedCentroid(q.position, &part, 0xFFFFFFFFu);
  PathSearchEnv::Create();
  PathSearchEnv::CreateScheduler();
  PathSearchRequest r;
  r.graph = &part;
  r.start = start;
  r.goal = count - 1;
  if (PathSearchResult* result = RequestPathSearch(r)) result->Release();
  PathSearchEnv::Destroy();
  return 0;
}
