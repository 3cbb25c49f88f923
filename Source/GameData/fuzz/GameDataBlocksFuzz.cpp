// Every game-data block read from fuzzed bytes (the slot blocks with every slot version
// from 50 to 58), then written: no crash, every index, count, name and value inside its
// range, the write's length fixed; the PC options also from fuzzed settings values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/FaceData.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/TrophyEquipData.h"

namespace {

// Hands out the fuzzed bytes as a stream that can end in the middle of any piece. A read near the
// end returns the bytes that are left, and the next one returns -1, so the blocks meet both short
// and failed reads.
class BytesIn : public TLIO::TLPseudoAsyncInputStream {
 public:
  BytesIn(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    if (count <= 0) return 0;
    // at_ never passes size_, so the unsigned subtraction cannot wrap.
    const size_t n = std::min(static_cast<size_t>(count), size_ - at_);
    if (n == 0) return -1;
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<tl_int32>(n);
  }
  bool IsReadable() override { return true; }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(size_ - at_); }
  tl_int64 Skip(tl_int64) override { return 0; }
  void Close() override {}
  bool IsOpen() override { return true; }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Accepts whatever it is given and keeps only the byte total, so a false result from a block's
// Write cannot come from the stream.
class CountingOut : public TLIO::TLPseudoAsyncOutputStream {
 public:
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Write(const void*, tl_int32 count) override {
    total += static_cast<size_t>(count);
    return count;
  }
  tl_uint32 GetWritableSize() override { return 0x7FFFFFFF; }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }
  size_t total = 0;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The result of Read is ignored on purpose: most inputs are shorter than a block, and a block must
// still be writable after a read that stopped halfway. The written length must equal savedSize
// whatever was read.
template <class Block>
void RoundTrip(Block& block, const std::uint8_t* data, size_t size, tl_int32 version, size_t savedSize) {
  BytesIn in(data, size);
  block.Read(in, version);
  CountingOut out;
  Check(block.Write(out));
  Check(out.total == savedSize);
}

// Checks the indices first, while they are still as Read left them, because the later calls change
// the selection and the inventory. An index of -1 means none and is accepted throughout.
void CheckEquipment(NS_ZARN::EquipGameData& e) {
  const NS_ZARN::EquipInventoryData& inv = e.GetInventory();
  Check(inv.GetTailIndex() >= -1 && inv.GetTailIndex() < inv.GetCapacity());
  for (tl_int32 s = 0; s < NS_ZARN::EquipGameData::kSlots; ++s) {
    Check(e.m_inventoryId[s] >= -1 && e.m_inventoryId[s] < inv.GetCapacity());
  }
  for (tl_int32 p = 0; p < NS_ZARN::EquipItemData::kSlots; ++p) {
    const tl_int32 i = e.GetQuickItems().GetQuickIndex(p);
    Check(i >= -1 && i < inv.GetCapacity());
  }
  if (NS_ZARN::EquipMagicData* m = e.GetMagicData()) Check(m->GetSelectedSlot() >= -1 && m->GetSelectedSlot() < 12);
  // The rules run over what was read.
  e.GetEquipWeight();
  // The results from here on are not compared with anything. The calls are made so that a bad
  // index or id left by Read shows up as a crash.
  e.SumInventoryItemValues();
  for (tl_int32 s = 0; s < NS_ZARN::EquipGameData::kSlots; ++s) {
    e.GetSlotItemDurability(s);
    e.GetSlotDurabilityState(s);
  }
  e.GetSelectedItemId();
  e.SyncQuickSlotSelection();
  e.RefillGoodsByOne();
  e.RemoveItemsForNextCycle();
}

// The settings file's 51 keys taken from the fuzzed bytes, defaults and current values.
class BytesSettings : public NS_ZARN::PcOptionSettings {
 public:
  BytesSettings(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Reload() override {}
  tl_int32 GetValue(tl_int32 key, bool wantDefault) const override {
    // The current values fill bytes 0 to 203 (51 keys of 4 bytes) and the defaults the next 204.
    // Key 2 is therefore read from bytes 8 to 11, or from 212 to 215 when the default is wanted.
    const size_t at = (static_cast<size_t>(key) * 4 + (wantDefault ? 204 : 0));
    tl_uint32 v = 0;
    // Bytes past the end of the input count as 0xFF, so a key wholly beyond it reads as -1. The
    // word is built low byte first.
    for (size_t k = 0; k < 4; ++k) v |= static_cast<tl_uint32>(at + k < size_ ? data_[at + k] : 0xFF) << (8 * k);
    return static_cast<tl_int32>(v);
  }
  void SetValue(tl_int32, tl_int32) override {}
  bool Save() override { return false; }

 private:
  const std::uint8_t* data_;
  size_t size_;
};

void CheckPcOptions(const NS_ZARN::PcOptionData& o) {
  for (tl_int32 i = 0; i < NS_ZARN::PcOptionData::kOptions; ++i) {
    // Clamping a value that is already in range must not change it, so any difference means an
    // option was left outside its range.
    Check(o.GetOption(i) == NS_ZARN::PcOptionData::ClampOption(i, o.GetOption(i)));
  }
  // A binding packs into the low 22 bits of its word, so no higher bit may be set.
  for (const NS_ZARN::KeyBinding& b : o.bindings) Check((NS_ZARN::KeyBindingToWord(b) & ~0x3FFFFFu) == 0);
}

// The array holds at most 16 characters and the closing zero. A name that fills all 17 units would
// let a reader run past its end.
bool Terminated(const tl_uint16 (&name)[17]) {
  for (tl_uint16 c : name) {
    if (c == 0) return true;
  }
  return false;
}

}  // namespace

// Builds fresh blocks for each version, so nothing read under one version reaches the next. The
// blocks in the loop run under versions 50 to 58, those after it under 58 alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace NS_ZARN;
  // The saved size of a local player's equipment is the 20 slot indices followed by the parts it
  // contains.
  const tl_int32 local = static_cast<tl_int32>(sizeof(tl_int32) * 20 + ChrAsm::kSerializedSize + EquipInventoryData::kSavedSize +
                                               EquipMagicData::kSavedSize + EquipItemData::kSavedSize + GestureEquipData::kSavedSize);
  for (tl_int32 version = 50; version <= 58; ++version) {
    {
      PlayerGameData player(true);
      RoundTrip(player.equipGameData, data, size, version, static_cast<size_t>(local));
      CheckEquipment(player.equipGameData);
    }
    {
      PlayerGameData remote(false);
      // A remote player's equipment has no gesture slots, so its saved form is shorter by exactly
      // that part.
      RoundTrip(remote.equipGameData, data, size, version, static_cast<size_t>(local) - GestureEquipData::kSavedSize);
      CheckEquipment(remote.equipGameData);
    }
    {
      RepositoryData box;
      RoundTrip(box, data, size, version, RepositoryData::kSavedSize);
      Check(box.GetTailIndex() >= -1 && box.GetTailIndex() < RepositoryData::kEntries);
      // Both calls search the entries up to the tail index that was just read, which is why the
      // tail is checked first.
      box.HasRoom();
      box.RemoveKeyItems();
    }
    {
      GestureGameData gestures;
      RoundTrip(gestures, data, size, version, GestureGameData::kSavedSize);
      gestures.Acquire(22);
      GestureEquipData slots;
      RoundTrip(slots, data, size, version, GestureEquipData::kSavedSize);
    }
    {
      FaceData face;
      RoundTrip(face, data, size, version, FaceData::kSavedSize);
      for (tl_int32 id : {35, 36, 37, 93, 94, 95}) face.GetColorChannel(id);
    }
    {
      PlayerGameData player(true);
      BytesIn in(data, size);
      player.Read(in, version);
      Check(Terminated(player.param.Name));
      Check(player.GetSoul() >= 0 && player.GetSoul() <= PlayerGameData::kMaxSoul);
      CountingOut out;
      Check(player.Write(out));
      // The amount comes from the input size, and the total must stay within 0 to kMaxSoul after
      // the addition too.
      player.AddSoul(static_cast<tl_int32>(size));
      Check(player.GetSoul() >= 0 && player.GetSoul() <= PlayerGameData::kMaxSoul);
      PlayerGameData remote(false);
      BytesIn again(data, size);
      remote.Read(again, version);
      Check(Terminated(remote.param.Name));
    }
  }
  {
    QwcData qwc;
    RoundTrip(qwc, data, size, 58, QwcData::kSavedSize);
    // Any comparison with NaN is false, so these range checks also abort on a NaN that was read
    // from the input.
    for (const QwcTendency& t : qwc.areaTendency) Check(t.x >= -200.0f && t.x <= 200.0f && t.y == 0.0f);
    Check(qwc.character.x >= -200.0f && qwc.character.x <= 200.0f);
  }
  {
    TrophyEquipData trophies;
    RoundTrip(trophies, data, size, 58, TrophyEquipData::kSavedSize);
    // The flag must be set even when the input ended before the last piece.
    Check(trophies.refreshed == 1);
    Check(trophies.m_gradeSNum >= 0 && trophies.m_gradeSNum <= TrophyEquipData::kGradeRecords);
    // Recording goes through the records just read, whose states and groups can hold any value,
    // and may have to find a free one among them.
    trophies.RecordGradeS(static_cast<tl_int32>(size));
    trophies.AddGradeS(100000);
  }
  {
    ProfileSummary summary;
    RoundTrip(summary, data, size, 58, ProfileSummary::kSavedSize);
    for (const ProfileSummaryEntry& e : summary.entries) Check(Terminated(e.name));
    Check(summary.CountSetFlags() >= 0 && summary.CountSetFlags() <= 10);
  }
  {
    OptionData options;
    // The copy is limited to the smaller of the two sizes; the remaining options keep their
    // initial values.
    std::memcpy(options.bytes, data, std::min(size, sizeof options.bytes));
    options.ClampAll();
    for (tl_int32 i = 0; i < OptionData::kCount; ++i) Check(options.bytes[i] <= OptionData::MaxOf(i));
    BytesSettings settings(data, size);
    PcOptionData pc(&settings);
    // The options are checked twice: as the constructor leaves them with the fuzzed settings
    // behind it, and again after the saved form is read over them.
    CheckPcOptions(pc);
    BytesIn in(data, size);
    pc.Read(in, 58);
    CheckPcOptions(pc);
    tl_uint64 bits = 0;
    pc.CheckConflicts(bits);
    // The conflict mask has one bit per binding, so no bit at kBindings or above may be set.
    Check((bits >> PcOptionData::kBindings) == 0);
  }
  return 0;
}
