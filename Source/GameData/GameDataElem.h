// The interface of every block of the save-data model, and the stream helpers the blocks
// share. A block moves its contents as fixed little-endian pieces in a fixed order, one
// stream call per piece, with no header of its own; the first call that moves less than
// the whole piece ends the write or read with false and no further call is made.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/GameData/EquipAsm.h"

namespace NS_ZARN {

class DbgMenuPage;

class IGameDataElem {
 public:
  virtual ~IGameDataElem() {}
  // Appends the block to the stream; true when every piece went in full.
  virtual bool Write(TLIO::TLOutputStream& stream) = 0;
  // Reads the block written with slot version `version`; true when every piece came in full.
  virtual bool Read(TLIO::TLInputStream& stream, tl_int32 version) = 0;
  // The block's debug page under the given page; the interface's own do nothing.
  virtual void CreateDebugMenu(DbgMenuPage* parent) { (void)parent; }
  virtual void DestroyDebugMenu() {}

 protected:
  DbgMenuPage* m_debugNode = nullptr;
};

namespace gamedata {

inline bool PutPiece(TLIO::TLOutputStream& s, const void* bytes, tl_uint32 size) {
  return s.Write(bytes, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}
inline bool GetPiece(TLIO::TLInputStream& s, void* bytes, tl_uint32 size) {
  return s.Read(bytes, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

inline void PutI32(tl_uint8* out, tl_int32 v) {
  const tl_uint32 u = static_cast<tl_uint32>(v);
  for (int b = 0; b < 4; ++b) out[b] = static_cast<tl_uint8>(u >> (8 * b));
}
inline tl_int32 GetI32(const tl_uint8* in) {
  tl_uint32 u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<tl_uint32>(in[b]) << (8 * b);
  return static_cast<tl_int32>(u);
}
inline void PutF32(tl_uint8* out, tl_float32 f) {
  tl_uint32 u;
  std::memcpy(&u, &f, 4);
  PutI32(out, static_cast<tl_int32>(u));
}
inline tl_float32 GetF32(const tl_uint8* in) {
  const tl_uint32 u = static_cast<tl_uint32>(GetI32(in));
  tl_float32 f;
  std::memcpy(&f, &u, 4);
  return f;
}

inline bool PutWord(TLIO::TLOutputStream& s, tl_int32 v) {
  tl_uint8 b[4];
  PutI32(b, v);
  return PutPiece(s, b, 4);
}
inline bool GetWord(TLIO::TLInputStream& s, tl_int32& v) {
  tl_uint8 b[4];
  if (!GetPiece(s, b, 4)) return false;
  v = GetI32(b);
  return true;
}

// The assembly's own transfer (ChrAsm::Serialize) over an engine stream.
class OutputTransfer : public GameDataStream {
 public:
  explicit OutputTransfer(TLIO::TLOutputStream& s) : s_(s) {}
  tl_uint32 Transfer(void* buffer, tl_uint32 size) override {
    const tl_int32 n = s_.Write(buffer, static_cast<tl_int32>(size));
    return n > 0 ? static_cast<tl_uint32>(n) : 0;
  }
  bool IsReading() const override { return false; }

 private:
  TLIO::TLOutputStream& s_;
};
class InputTransfer : public GameDataStream {
 public:
  explicit InputTransfer(TLIO::TLInputStream& s) : s_(s) {}
  tl_uint32 Transfer(void* buffer, tl_uint32 size) override {
    const tl_int32 n = s_.Read(buffer, static_cast<tl_int32>(size));
    return n > 0 ? static_cast<tl_uint32>(n) : 0;
  }
  bool IsReading() const override { return true; }

 private:
  TLIO::TLInputStream& s_;
};

}  // namespace gamedata

// Item categories in the top four bits of an item key.
enum ItemCategory : tl_int32 {
  kItemWeapon = 0,
  kItemProtector = 0x10000000,
  kItemAccessory = 0x20000000,
  kItemGoods = 0x40000000,
  kItemNone = -1
};

}  // namespace NS_ZARN
