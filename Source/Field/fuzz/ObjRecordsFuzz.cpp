// The object records' readers over any bytes. The first byte chooses the reader, the rest
// is its input: 0 the object-state save block, 1 a breakable-object file, 2 break packets
// and 3 animation-sync packets (each then split into packets at 0xFF 0xFE markers and
// received through the session's queues). The readers act on a world of three blocks
// (9, 3 and no objects); nothing may crash, read outside its bytes, or attach a pose
// record that reaches past the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Source/Field/BreakObjFile.h"
#include "Source/Field/ObjAnimNetSync.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace {

// The first input byte picks a reader, and the rest reaches it as save data, a break file or
// queued packets. The links object serves those packets and checks that each pose record handed to
// ApplyPose lies inside the input's copy. Whatever state the reader leaves then goes through six
// frames, a full save and the release of both filled blocks. Layouts and links are static, so the
// bounds are set and the queues emptied for each input.
class FuzzLinks : public ObjLinks {
 public:
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  bool IsPreBreakRecordedObjects() override { return true; }
  void* RequestBinder(const tl_wchar*, bool) override { return &thing; }
  tl_int32 GetLoadState(void*) override { return 4; }
  ObjInstanceSet BuildInstances(ObjIns&, void*, tl_int32) override {
    ObjInstanceSet s;
    s.model = &thing;
    s.physics = &thing;
    s.anim = &thing;
    return s;
  }
  tl_int32 GetBodyCount(void*) override { return 2; }
  tl_int32 PlayAnim(void*, tl_int32 id) override { return id >= 0 ? 1 : -1; }
  bool GetSlotAnim(void*, tl_int32, tl_int32* id, tl_float32* time) override {
    *id = 1;
    *time = 0.5f;
    return true;
  }
  tl_float32 GetAnimDuration(void*, tl_int32) override { return 2.0f; }
  void ApplyPose(void*, const tl_uint8* record, tl_int32 size, const Mtx34&, tl_uint32) override {
    // The record must lie inside what the reader was given.
    if (record < begin || record + size > end || size != PoseRecordSize(record)) std::abort();
  }
  tl_int32 GetSessionMemberCount() override { return 1; }
  // An empty or oversized packet is removed and answered with 0, the same answer as for an empty
  // queue. A receiver that stops at 0 therefore leaves the packets behind it for a later call.
  tl_uint32 ReceivePacket(tl_int32, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    std::deque<std::string>& q = kind == kObjBreakPacketKind ? breaks : syncs;
    if (q.empty()) return 0;
    const std::string p = q.front();
    q.pop_front();
    if (p.empty() || p.size() > capacity) return 0;
    std::memcpy(buffer, p.data(), p.size());
    return static_cast<tl_uint32>(p.size());
  }
  int thing = 0;
  const tl_uint8* begin = nullptr;
  const tl_uint8* end = nullptr;
  std::deque<std::string> breaks, syncs;
};

MsbResCap* MakeLayout(tl_int32 parts, const char16_t* name) {
  reswrite::MsbDesc d;
  d.models.push_back(reswrite::MsbObjectModel(1));
  for (tl_int32 j = 0; j < parts; ++j) {
    reswrite::MsbObjectData data;
    data.initialAnimId = 1;
    // Odd parts get animSync 1: parts 1, 3, 5 and 7 of nine, and part 1 of three.
    data.animSync = static_cast<std::uint8_t>(j & 1);
    const float pos[3] = {0, 0, 0}, rot[3] = {0, 0, 0};
    d.parts.push_back(reswrite::MsbObjectPart("o_" + std::to_string(j), 0, -1, pos, rot, 1, data));
  }
  const std::string bytes = reswrite::WriteMsb(d);
  return MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(name), bytes.data(),
                                        static_cast<tl_uint32>(bytes.size()));
}

// Splits at 0xFF 0xFE.
std::deque<std::string> Split(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty packet, so out.back() is valid from the first byte and input without a
  // marker stays one packet. Two markers in a row leave an empty packet between them.
  std::deque<std::string> out(1);
  for (std::size_t i = 0; i < size; ++i) {
    // The bytes 01 FF FE 02 give the packets 01 and 02. A lone 0xFF as the last byte is ordinary
    // data, and testing i + 1 first keeps the look-ahead inside the input.
    if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
      out.emplace_back();
      ++i;
      continue;
    }
    out.back().push_back(static_cast<char>(data[i]));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = MsbMan::Create();
  (void)made;
  // Loaded on the first input and never released, because each later input uses the same two
  // layouts.
  static MsbResCap* nine = MakeLayout(9, u"m10_00_00_00");
  static MsbResCap* three = MakeLayout(3, u"m10_01_00_00");
  if (!nine || !three || size < 1) return 0;
  static FuzzLinks links;
  SetObjLinks(&links);
  const std::uint8_t kind = data[0];
  const std::uint8_t* body = data + 1;
  const std::size_t length = size - 1;
  // The reader's own copy, so that reading past it is seen.
  std::vector<std::uint8_t> copy(body, body + length);
  links.begin = copy.data();
  links.end = copy.data() + copy.size();
  {
    WorldInfoOwner world;
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u, 0x0A020000u};
    if (!world.BuildFromMapIdSet(ids, 3)) std::abort();
    WorldObjManImp man(&world);
    WorldObjManImp::SetInstance(&man);
    MsbResCap* layouts[2] = {nine, three};
    // Block 2 gets no layout, which leaves a valid block index without objects for the readers to
    // meet.
    for (tl_int32 b = 0; b < 2; ++b) {
      world.GetBlockInfo(b)->SetActiveFiles(layouts[b], nullptr, nullptr, nullptr, nullptr);
      world.GetBlockInfo(b)->SetLocked(true);
      man.CreateBlockObjects(b, nullptr);
      man.GetBlock(b)->BackReadMask() = DrawGroupMask::kDefault;
    }
    // The remainder gives every byte a reader: 5 selects the break file just as 1 does.
    switch (kind % 4) {
      case 0:
        // The size parameter is signed, so a larger input is limited to 0x7FFFFFFF instead of
        // turning negative.
        man.ApplySaveData(copy.data(), static_cast<tl_int32>(copy.size() > 0x7FFFFFFF ? 0x7FFFFFFF : copy.size()));
        break;
      case 1: {
        std::vector<tl_int32> offsets;
        // 9 is the number of objects in block 0, the block the file is applied to below.
        if (ReadBreakObjFile(copy.data(), static_cast<tl_uint32>(copy.size()), 9, &offsets)) {
          for (tl_int32 at : offsets) {
            // A record may end exactly at the end of the file: 40 bytes at offset 60 fit in 100,
            // at offset 61 they do not. Negative offsets are passed over.
            if (at >= 0 && static_cast<std::size_t>(at) + PoseRecordSize(copy.data() + at) > copy.size()) std::abort();
          }
        }
        // Applied even when the reader above refused the file, so the block's own handling of a
        // bad file is exercised too.
        man.GetBlock(0)->ApplyBreakObjFile(copy.data(), static_cast<tl_uint32>(copy.size()));
        break;
      }
      case 2:
        // Only queued here; the packets are received during the frames below.
        links.breaks = Split(body, length);
        break;
      default:
        links.syncs = Split(body, length);
        break;
    }
    for (int f = 0; f < 6; ++f) {
      man.ApplyDrawGroups();
      man.Update(1.0f / 30.0f, false);
      man.PostUpdate(1.0f / 30.0f);
    }
    // What was read is written back whole.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(man.GetSaveDataSize()));
    // The buffer has exactly the announced size, so a writer that goes further overruns it and one
    // that stops short fails the comparison.
    if (man.WriteSaveData(out.data()) != static_cast<tl_int32>(out.size())) std::abort();
    for (tl_int32 b = 0; b < 2; ++b) man.ReleaseBlockObjects(b);
    WorldObjManImp::SetInstance(nullptr);
  }
  // The links outlive this input. Packets left over would reach the next one, and a crash could no
  // longer be repeated from its input alone.
  links.breaks.clear();
  links.syncs.clear();
  SetObjLinks(nullptr);
  return 0;
}
