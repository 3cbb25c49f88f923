// The frame's command stream. The game thread records every change it asks of the
// graphics side as a packet in one of the system's two command buffers; after the
// hand-over the graphics thread reads the packets back in order and gives each to
// its target entity.
//
// A buffer is used from both ends: payloads grow upwards from the block start (4-aligned),
// packet headers grow downwards from the last whole word. A header word holds the code
// (bits 0-15), the same-target flag (bit 16) and the payload length in words (bits
// 17-31); below it comes the target handle, left out when the flag is set. The stream
// ends with header word 0 and target word 0.
//
// Payload fields are placed at their own alignment, afresh before each field: bytes
// anywhere, 16-bit fields at 2, words at 4, addresses (8 bytes on this machine) at 8,
// vectors and matrices at 16. Writer and reader follow the one rule.
//
// A create packet (code 1) holds the seed alignment A (a word), then the seed, built in
// place at the next multiple of A. Seeds carry their class identity, so A is 8 or 16.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {

class HGEntityManager;
class HGSystem;
struct HGDrawPlanRect;

constexpr tl_uint32 kHGSameTargetFlag = 0x10000u;

// Base command codes.
enum : tl_uint32 {
  kHGCmdEnd = 0,
  kHGCmdCreate = 1,
  kHGCmdAddRef = 15,
  kHGCmdRelease = 16,
  kHGCmdClearDrawPlan = 20,
  kHGCmdSetDisabled = 21,
  kHGCmdSetDrawStageMaskValue = 44,
  kHGCmdSetDrawGroupMaskValue = 45,
  kHGCmdSceneAdd = 56,
  kHGCmdSceneRemove = 57,
  kHGCmdStopMovie = 0x8074,
};

// The position record shared by the writing and the reading side.
struct HGCommandStreamPosition {
  tl_uint8* cursor = nullptr;       // next free byte / next byte to read
  tl_uint8* packetStart = nullptr;  // where the current packet's payload begins
  tl_uint32 target = 0;             // handle of the current packet's entity
  tl_uint32 code = 0;               // writer: code with the same-target flag; reader: the 16-bit code
  tl_uint32* header = nullptr;      // next header word to write / to read
  tl_uint8* base = nullptr;
  tl_uint32 size = 0;

  // Payload and packet start at the block start rounded up to 4, the header cursor
  // at the last word wholly inside the block, target and code 0.
  void Reset(void* block, tl_uint32 bytes);
  tl_uint8* GetBase() const { return base; }
  tl_uint32 GetSize() const { return size; }
};

inline tl_uint8* HGAlignUp(tl_uint8* p, tl_size alignment) {
  const tl_size v = reinterpret_cast<tl_size>(p);
  return reinterpret_cast<tl_uint8*>((v + alignment - 1) & ~(alignment - 1));
}

class HGCommandWriter : public HGCommandStreamPosition {
 public:
  // Starts a packet; the same-target flag is set when the handle is the previous target.
  void BeginPacket(tl_uint32 code, tl_uint32 handle) {
    if (handle == target) {
      this->code = code | kHGSameTargetFlag;
    } else {
      this->code = code;
      target = handle;
    }
  }
  // Closes the packet: its header (and target word) go below the previous ones.
  void EndPacket() {
    cursor = HGAlignUp(cursor, 4);
    if (!Room(cursor)) Overflow();
    CloseHeader();
  }
  // Closes the stream (header word 0, target word 0).
  void WriteEndPacket();

  // Room for a field of that size at that alignment in the current packet. A packet
  // that would reach the header words stops the program with a clear message.
  void* Reserve(tl_size bytes, tl_size alignment) {
    tl_uint8* p = HGAlignUp(cursor, alignment);
    if (!Room(HGAlignUp(p + bytes, 4))) Overflow();
    cursor = p + bytes;
    return p;
  }
  // The fields store their value before they move the cursor: the compiler then knows the
  // cursor for the next field instead of reading it back (a store into the buffer may, as
  // far as it can tell, reach the writer itself).
  void PutU8(tl_uint8 value) { Put(value, 1); }
  void PutU16(tl_uint16 value) { Put(value, 2); }
  void PutU32(tl_uint32 value) { Put(value, 4); }
  void PutF32(tl_float32 value) { Put(value, 4); }
  void PutAddress(const void* address) { Put(address, 8); }
  // n bytes starting at a multiple of 4.
  void PutBytes(const void* data, tl_uint32 bytes);

  // A create packet for the handle with a seed slot of that size and alignment (8 or
  // 16); returns the slot, in which the caller builds the seed.
  void* AllocCreateSeed(tl_uint32 handle, tl_size bytes, tl_size alignment) {
    // BeginPacket and EndPacket in one: the record gets the code and the target as they
    // stand after the packet (or, when it does not fit, as BeginPacket leaves them).
    // The alignment word, then the slot: the packet's one check covers both.
    tl_uint8* word = HGAlignUp(cursor, 4);
    tl_uint8* slot = HGAlignUp(word + 4, alignment);
    tl_uint8* end = HGAlignUp(slot + bytes, 4);
    if (!Room(end)) {
      code = PacketCode(kHGCmdCreate, handle);
      target = handle;
      Overflow();
    }
    CloseNew(end, kHGCmdCreate, handle);
    *reinterpret_cast<tl_uint32*>(word) = static_cast<tl_uint32>(alignment);
    return slot;
  }
  // Whether a create packet with a seed slot of that size and alignment still fits.
  bool FitsCreateSeed(tl_size bytes, tl_size alignment) const {
    tl_uint8* slot = HGAlignUp(HGAlignUp(cursor, 4) + 4, alignment);
    return Room(HGAlignUp(slot + bytes, 4));
  }
  template <class Seed, class... Args>
  Seed* CreateSeed(tl_uint32 handle, Args&&... args) {
    constexpr tl_size a = alignof(Seed) > 8 ? 16 : 8;
    static_assert(alignof(Seed) <= 16, "a seed is aligned to at most 16 bytes");
    return ::new (AllocCreateSeed(handle, sizeof(Seed), a)) Seed(static_cast<Args&&>(args)...);
  }

  // The create writers by the seed size of the 32-bit layout; on this machine the
  // class identity takes 8 bytes instead of 4, so each slot is 4 bytes longer,
  // rounded up to the seed alignment. Seeds with further addresses use CreateSeed.
  static void* AllocCreateSeed4(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 4, 8); }
  static void* AllocCreateSeed8(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 8, 8); }
  static void* AllocCreateSeed12(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 12, 8); }
  static void* AllocCreateSeed16(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 16, 8); }
  static void* AllocCreateSeed20(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 20, 8); }
  static void* AllocCreateSeed24(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 24, 8); }
  static void* AllocCreateSeed28(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 28, 8); }
  static void* AllocCreateSeed44(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 44, 8); }
  static void* AllocCreateSeed48(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 48, 8); }
  static void* AllocCreateSeed52(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 52, 8); }
  static void* AllocCreateSeed68(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 68, 8); }
  static void* AllocCreateSeed648(HGCommandWriter* writer, tl_uint32 handle) { return writer->Slot(handle, 648, 8); }
  static void* AllocCreateSeedAligned32(HGCommandWriter* writer, tl_uint32 handle) {
    return writer->Slot(handle, 32, 16);
  }
  static void* AllocCreateSeedAligned48(HGCommandWriter* writer, tl_uint32 handle) {
    return writer->Slot(handle, 48, 16);
  }

  // Code 15: one more reference on the entity.
  static void AddRefEntity(HGCommandWriter* writer, tl_uint32 handle) { writer->EmptyPacket(kHGCmdAddRef, handle); }
  // Code 16: one reference of the entity is released.
  static void ReleaseEntity(HGCommandWriter* writer, tl_uint32 handle) { writer->EmptyPacket(kHGCmdRelease, handle); }
  // Code 20: the draw plan drops its recorded commands.
  static void ClearDrawPlan(HGCommandWriter* writer, tl_uint32 handle);
  // Draw-plan commands (kind 22) to the draw-plan entity `plan` (HGDrawPlanWriters.cpp).
  static void BeginDrawPlan(HGCommandWriter* writer, tl_uint32 plan);
  static void EndDrawPlan(HGCommandWriter* writer, tl_uint32 plan);
  static void AddDrawPlan(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 included);
  // Also the surface's viewport and scissor Adds: for the colour surface, else for the
  // depth-stencil surface, else none.
  static void BeginTargetSurface(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 color, tl_uint32 depthStencil);
  static void EndTargetSurface(HGCommandWriter* writer, tl_uint32 plan);
  // A culling flag that is not 0 also adds the camera as culling camera.
  static void BeginTargetCamera(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 camera, tl_uint8 culling);
  static void EndTargetCamera(HGCommandWriter* writer, tl_uint32 plan);
  static void BeginTargetScene(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 scene);
  static void EndTargetScene(HGCommandWriter* writer, tl_uint32 plan);
  static void AddCullingCamera(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 camera);
  static void AddDrawContextFactory(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 factory);
  static void AddDrawStageMask(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 mask);
  static void AddDrawGroupMask(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 mask);
  static void AddCollectorFactory(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 factory);
  static void AddSurfaceViewportRect(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface);
  static void AddSurfaceScissorBox(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface);
  // The rectangle's four words (left, top, right, bottom) as the plan's viewport or
  // scissor box.
  static void AddViewportRect(HGCommandWriter* writer, tl_uint32 plan, const HGDrawPlanRect& rect);
  static void AddScissorBox(HGCommandWriter* writer, tl_uint32 plan, const HGDrawPlanRect& rect);
  // Code 45 / 44: the mask of a draw-group-mask / draw-stage-mask command entity.
  static void SetDrawGroupMaskValue(HGCommandWriter* writer, tl_uint32 entity, tl_uint32 mask);
  static void SetDrawStageMaskValue(HGCommandWriter* writer, tl_uint32 entity, tl_uint32 mask);
  static void ClearRenderTarget(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 flags, const tl_uint32& color,
                                tl_float32 depth, tl_uint32 stencil);
  // Whole surface to the texture's origin, default parameters, asynchronous.
  static void FlushRenderTarget(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface, tl_uint32 texture);
  // Whole texture level 0 to the whole surface, linear filter.
  static void StretchRect(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 texture, tl_uint32 surface);
  static void FlushRenderTargetOwn(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface);
  // Code 21: the container's disabled byte.
  static void PushCmd21Byte(HGCommandWriter* writer, tl_uint32 handle, tl_uint8 disabled);
  // Code 56 / 57: the scene adds / removes a draw entity.
  static void PushCmd56(HGCommandWriter* writer, tl_uint32 scene, tl_uint32 entity);
  static void PushCmd57(HGCommandWriter* writer, tl_uint32 scene, tl_uint32 entity);
  // Game code 0x8074 (the movie texture stops), no payload.
  static void PushCmd8074(HGCommandWriter* writer, tl_uint32 handle);

 private:
  template <class T>
  void Put(T value, tl_size alignment) {
    tl_uint8* p = HGAlignUp(cursor, alignment);
    tl_uint8* end = p + sizeof(T);
    if (!Room(HGAlignUp(end, 4))) Overflow();
    __builtin_memcpy(p, &value, sizeof(T));
    cursor = end;
  }
  void* Slot(tl_uint32 handle, tl_uint32 size32, tl_size alignment) {
    const tl_size bytes = (size32 + 4 + alignment - 1) & ~(alignment - 1);
    return AllocCreateSeed(handle, bytes, alignment);
  }
  // Whether a packet whose payload ends at the (4-aligned) end still leaves room for its
  // header and target words and the end packet's two words.
  bool Room(const tl_uint8* end) const {
    // end + reserve <= header word + 4, as addresses (no pointer below the block).
    return reinterpret_cast<tl_size>(end) + kClosingRoom - 4 <= reinterpret_cast<tl_size>(header);
  }
  // The header (and target word) of the packet whose payload ends at the cursor, after
  // the room was checked. Members are read before the stores into the buffer, which the
  // compiler must assume may reach them.
  void CloseHeader() { WriteHeader(cursor, code, target); }
  // The packet code with the same-target flag when the handle is the previous target.
  tl_uint32 PacketCode(tl_uint32 packetCode, tl_uint32 handle) const {
    return handle == target ? packetCode | kHGSameTargetFlag : packetCode;
  }
  // Closes the packet whose payload ends at end (4-aligned, room checked) with that
  // code and target: the record as EndPacket leaves it, then the header words.
  void WriteHeader(tl_uint8* end, tl_uint32 packetCode, tl_uint32 handle) {
    tl_uint32* at = header;
    // The packet start and its end are both multiples of 4, so the byte length shifted by
    // 15 is the word count in bits 17-31 (cut to 15 bits as the count would be).
    const tl_uint32 lengthBits = static_cast<tl_uint32>(end - packetStart) << 15;
    const bool withTarget = !(packetCode & kHGSameTargetFlag);
    cursor = end;
    header = at - (withTarget ? 2 : 1);
    packetStart = end;
    target = handle;
    code = 0;
    at[0] = lengthBits | packetCode;
    if (withTarget) at[-1] = handle;
  }
  // Closes a packet begun and ended in one call (room checked): the two kinds of header
  // each with their own constants, instead of a code and a flag worked out and then
  // tested again.
  void CloseNew(tl_uint8* end, tl_uint32 packetCode, tl_uint32 handle) {
    if (handle == target) {
      WriteHeader(end, packetCode | kHGSameTargetFlag, handle);
    } else {
      WriteHeader(end, packetCode, handle);
    }
  }
  // BeginPacket and EndPacket in one (see AllocCreateSeed).
  void EmptyPacket(tl_uint32 emptyCode, tl_uint32 handle) {
    tl_uint8* end = HGAlignUp(cursor, 4);
    if (!Room(end)) {
      code = PacketCode(emptyCode, handle);
      target = handle;
      cursor = end;
      Overflow();
    }
    CloseNew(end, emptyCode, handle);
  }
  // Header room that must stay free below the payload: this packet's header and target
  // words and the end packet's two words.
  static constexpr tl_size kClosingRoom = 16;
  [[noreturn, gnu::cold]] void Overflow() const;
};

// Game code reaches the writer under this name too.
typedef HGCommandWriter HgCommandStream;

class HGCommandReader : public HGCommandStreamPosition {
 public:
  // Reads the next packet's header (and target word): code, payload cursor and the
  // next packet start. False at the end packet.
  bool NextPacket() {
    const tl_uint32 word = *header--;
    code = word & 0xFFFFu;
    cursor = packetStart;
    packetStart += static_cast<tl_size>(word >> 17) * 4;
    if (!(word & kHGSameTargetFlag)) target = *header--;
    return code != kHGCmdEnd;
  }

  void Align(tl_size alignment) { cursor = HGAlignUp(cursor, alignment); }
  tl_uint8 ReadU8() { return *cursor++; }
  tl_uint16 ReadU16() { return *static_cast<tl_uint16*>(Take(2, 2)); }
  tl_uint32 ReadU32() { return *static_cast<tl_uint32*>(Take(4, 4)); }
  tl_float32 ReadF32() { return *static_cast<tl_float32*>(Take(4, 4)); }
  void* ReadAddress() { return *static_cast<void**>(Take(8, 8)); }
  // The next n bytes at a multiple of 4.
  const void* ReadBytes(tl_uint32 bytes) { return Take(bytes, 4); }
  // Whether n bytes at that alignment from the read position stay inside the current
  // packet (which ends where the next one starts). Lengths taken from a packet are
  // checked here before they are used.
  bool Fits(tl_size bytes, tl_size alignment) const {
    const tl_uint8* p = HGAlignUp(cursor, alignment);
    return p <= packetStart && bytes <= static_cast<tl_size>(packetStart - p);
  }
  // Whether the reads so far stayed inside the current packet.
  bool WithinPacket() const { return cursor <= packetStart; }

 private:
  void* Take(tl_size bytes, tl_size alignment) {
    tl_uint8* p = HGAlignUp(cursor, alignment);
    cursor = p + bytes;
    return p;
  }
};

// What one run over a stream did.
struct HGStreamCounts {
  tl_uint32 creates = 0;
  tl_uint32 commands = 0;
};

// Reads the reader's stream to its end: creates build entities from their seeds and
// file them under their handles; every other packet goes to its target entity.
// Packets for a handle that has no live entity of that generation (its creation gave
// null, or the slot has moved on) are skipped with a trace.
HGStreamCounts HGExecuteCommandStream(HGSystem* system, HGEntityManager* manager, HGCommandReader* reader);

}  // namespace TLHG
