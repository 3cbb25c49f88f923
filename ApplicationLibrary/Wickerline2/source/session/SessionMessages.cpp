#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace {

// An output stream over a fixed buffer: a write that does not fit takes what fits.
class FixedOutput : public TLIO::TLPseudoAsyncOutputStream {
 public:
  FixedOutput(tl_uint8* data, tl_uint32 capacity) : data_(data), capacity_(capacity) {}
  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    if (count <= 0) return 0;
    const tl_uint32 n = static_cast<tl_uint32>(count) < capacity_ - size_ ? static_cast<tl_uint32>(count) : capacity_ - size_;
    std::memcpy(data_ + size_, buffer, n);
    size_ += n;
    return static_cast<tl_int32>(n);
  }
  tl_uint32 GetWritableSize() override { return capacity_ - size_; }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }
  tl_uint32 GetSize() const { return size_; }

 private:
  tl_uint8* data_;
  tl_uint32 capacity_;
  tl_uint32 size_ = 0;
  tl_int32 status_ = 0;
};

bool MsgWrite(TLIO::TLOutputStream* stream, const void* data, tl_uint32 size) {
  return stream && stream->Write(data, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

bool MsgWrite8(TLIO::TLOutputStream* stream, tl_uint32 value) {
  const tl_uint8 b = static_cast<tl_uint8>(value);
  return MsgWrite(stream, &b, 1);
}

bool MsgWrite16(TLIO::TLOutputStream* stream, tl_uint32 value) {
  const tl_uint8 b[2] = {static_cast<tl_uint8>(value >> 8), static_cast<tl_uint8>(value)};
  return MsgWrite(stream, b, 2);
}

bool MsgWrite32(TLIO::TLOutputStream* stream, tl_uint32 value) {
  const tl_uint8 b[4] = {static_cast<tl_uint8>(value >> 24), static_cast<tl_uint8>(value >> 16),
                         static_cast<tl_uint8>(value >> 8), static_cast<tl_uint8>(value)};
  return MsgWrite(stream, b, 4);
}

bool MsgWrite64(TLIO::TLOutputStream* stream, tl_uint64 value) {
  return MsgWrite32(stream, static_cast<tl_uint32>(value >> 32)) && MsgWrite32(stream, static_cast<tl_uint32>(value));
}

tl_uint32 MsgReadable(TLIO::TLInputStream* stream) { return stream ? stream->GetRemaining() : 0; }

bool MsgRead(TLIO::TLInputStream* stream, void* out, tl_uint32 size) {
  if (MsgReadable(stream) < size) return false;
  return size == 0 || stream->Read(out, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

bool MsgRead8(TLIO::TLInputStream* stream, tl_uint8* out) { return MsgRead(stream, out, 1); }

bool MsgRead16(TLIO::TLInputStream* stream, tl_uint16* out) {
  tl_uint8 b[2];
  if (!MsgRead(stream, b, 2)) return false;
  *out = static_cast<tl_uint16>((b[0] << 8) | b[1]);
  return true;
}

bool MsgRead32(TLIO::TLInputStream* stream, tl_uint32* out) {
  tl_uint8 b[4];
  if (!MsgRead(stream, b, 4)) return false;
  *out = (tl_uint32(b[0]) << 24) | (tl_uint32(b[1]) << 16) | (tl_uint32(b[2]) << 8) | b[3];
  return true;
}

bool MsgRead64(TLIO::TLInputStream* stream, tl_uint64* out) {
  tl_uint32 high, low;
  if (!MsgRead32(stream, &high) || !MsgRead32(stream, &low)) return false;
  *out = (tl_uint64(high) << 32) | low;
  return true;
}

// Stages a body in scratch of the destination's remaining size and copies it in one write.
template <class Body>
bool StageBody(TLIO::TLOutputStream* stream, Body&& body) {
  if (!stream) return false;
  const tl_uint32 room = stream->GetWritableSize();
  if (room == 0) return false;
  auto* scratch = static_cast<tl_uint8*>(TLAllocate(room, 16, TLWLD::GetMiddlewareHeap()));
  if (!scratch) return false;
  FixedOutput staged(scratch, room);
  const bool ok = body(&staged) && MsgWrite(stream, scratch, staged.GetSize());
  TLDeallocateToHeap(scratch, TLWLD::GetMiddlewareHeap());
  return ok;
}

// Composes a message into 1216 bytes and sends it whole.
template <class Body>
bool ComposeAndSend(TLIO::TLOutputStream* stream, tl_uint8 kind, Body&& body) {
  if (!stream) return false;
  tl_uint8 buffer[TLWLD::kSessionMessageCapacity];
  FixedOutput message(buffer, sizeof buffer);
  if (!TLWLD::WriteSessionHeader(&message) || !TLWLD::WriteMessageKind(&message, kind) || !body(&message)) return false;
  if (stream->GetWritableSize() < message.GetSize()) return false;
  return MsgWrite(stream, buffer, message.GetSize());
}

bool WriteOneValue(TLIO::TLOutputStream* s, const TLWL::WLValue& v) {
  if (!MsgWrite32(s, static_cast<tl_uint32>(v.GetKey())) || !MsgWrite8(s, static_cast<tl_uint32>(v.GetKind())) ||
      !MsgWrite8(s, static_cast<tl_uint32>(v.GetExtra()))) {
    return false;
  }
  switch (v.GetKind()) {
    case TLWL::WLValue::kInt32: return MsgWrite32(s, static_cast<tl_uint32>(v.ToInt32()));
    case TLWL::WLValue::kInt64: return MsgWrite64(s, static_cast<tl_uint64>(v.ToInt64()));
    case TLWL::WLValue::kDouble: {
      const tl_float64 d = v.ToDouble();
      tl_uint64 bits;
      std::memcpy(&bits, &d, 8);
      return MsgWrite64(s, bits);
    }
    case TLWL::WLValue::kText: {
      const TLString* text = v.GetText();
      if (text) {
        for (tl_wchar c : *text) {
          if (!MsgWrite16(s, static_cast<tl_uint32>(c))) return false;
        }
      }
      return MsgWrite16(s, 0);
    }
    default: return true;  // the three head fields only; readers refuse it
  }
}

bool ReadOneValue(TLIO::TLInputStream* s, TLWL::WLValue* out) {
  if (MsgReadable(s) < 6) return false;
  tl_uint32 key;
  tl_uint8 kind, comparison;
  if (!MsgRead32(s, &key) || !MsgRead8(s, &kind) || !MsgRead8(s, &comparison)) return false;
  const tl_int32 k = static_cast<tl_int32>(key);
  switch (kind) {
    case TLWL::WLValue::kInt32: {
      tl_uint32 v;
      if (!MsgRead32(s, &v)) return false;
      *out = TLWL::WLValue(k, static_cast<tl_int32>(v), 0);
      break;
    }
    case TLWL::WLValue::kInt64: {
      tl_uint64 v;
      if (!MsgRead64(s, &v)) return false;
      *out = TLWL::WLValue(k, static_cast<tl_int64>(v), 0);
      break;
    }
    case TLWL::WLValue::kDouble: {
      tl_uint64 v;
      if (!MsgRead64(s, &v)) return false;
      tl_float64 d;
      std::memcpy(&d, &v, 8);
      *out = TLWL::WLValue(k, d);
      break;
    }
    case TLWL::WLValue::kText: {
      TLString text = TLWL::WLEmptyText();
      for (tl_uint32 n = 0;; ++n) {
        tl_uint16 c;
        if (!MsgRead16(s, &c)) return false;
        if (c == 0) break;
        if (n == TLWLD::kMessageTextLimit) return false;
        text.push_back(static_cast<tl_wchar>(c));
      }
      *out = TLWL::WLValue(k, text);
      if (!out->GetText()) return false;
      break;
    }
    default: return false;
  }
  out->SetExtra(comparison);
  return true;
}

}  // namespace

bool TLWLD::WriteMessageHeader(TLIO::TLOutputStream* stream, tl_uint16 value) {
  return MsgWrite(stream, "WKLN", 4) && MsgWrite16(stream, value);
}

bool TLWLD::WriteSessionHeader(TLIO::TLOutputStream* stream) {
  return WriteMessageHeader(stream, GetConfiguration()->GetDataPort());
}

bool TLWLD::ReadMessageHeader(TLIO::TLInputStream* stream, tl_uint16* value) {
  if (MsgReadable(stream) < 6) return false;
  static const char kMagic[4] = {'W', 'K', 'L', 'N'};
  for (char expected : kMagic) {
    tl_uint8 c;
    if (!MsgRead8(stream, &c) || c != static_cast<tl_uint8>(expected)) return false;
  }
  return MsgRead16(stream, value);
}

bool TLWLD::CheckMessageHeader(TLIO::TLInputStream* stream, tl_uint16 expected) {
  tl_uint16 version = 0;
  return ReadMessageHeader(stream, &version) && version == expected;
}

bool TLWLD::CheckSessionHeader(TLIO::TLInputStream* stream) {
  return CheckMessageHeader(stream, GetConfiguration()->GetDataPort());
}

bool TLWLD::WriteMessageKind(TLIO::TLOutputStream* stream, tl_uint8 kind) { return MsgWrite8(stream, kind); }

tl_uint8 TLWLD::ReadMessageKind(TLIO::TLInputStream* stream) {
  tl_uint8 kind = 0;
  return MsgRead8(stream, &kind) ? kind : 0;
}

bool TLWLD::WritePlayerList(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                            tl_int32 context) {
  // One count byte: a longer list would wrap it.
  if (handles.size() > kMessageListLimit) return false;
  return StageBody(stream, [&](TLIO::TLOutputStream* s) {
    if (!MsgWrite8(s, static_cast<tl_uint32>(handles.size()))) return false;
    for (const TLWL::WLRefHandle& handle : handles) {
      if (!handle.WriteTo(s, context)) return false;
    }
    return true;
  });
}

bool TLWLD::ReadPlayerList(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLRefHandle>& out) {
  out.clear();
  tl_uint8 count;
  if (!MsgRead8(stream, &count)) return false;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLWL::WLRefHandle handle = ReadPlayerDataBlock(stream);
    if (!handle.IsValid() || !TLWL::WLVectorAppend(out, handle)) return false;
  }
  return true;
}

bool TLWLD::WriteValueList(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& values) {
  if (values.size() > kMessageListLimit) return false;
  return StageBody(stream, [&](TLIO::TLOutputStream* s) {
    if (!MsgWrite8(s, static_cast<tl_uint32>(values.size()))) return false;
    for (const TLWL::WLValue& v : values) {
      if (!WriteOneValue(s, v)) return false;
    }
    return true;
  });
}

bool TLWLD::ReadValueList(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLValue>& out) {
  out.clear();
  tl_uint8 count;
  if (!MsgRead8(stream, &count)) return false;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLWL::WLValue value;
    if (!ReadOneValue(stream, &value) || !TLWL::WLVectorAppend(out, value)) {
      out.clear();
      return false;
    }
  }
  return true;
}

bool TLWLD::WriteNumberBody(TLIO::TLOutputStream* stream, tl_uint32 number) {
  return StageBody(stream, [&](TLIO::TLOutputStream* s) { return MsgWrite32(s, number); });
}

bool TLWLD::ReadNumberBody(TLIO::TLInputStream* stream, tl_uint32* number) {
  *number = 0;
  return MsgRead32(stream, number);
}

bool TLWLD::WriteSessionStateHead(TLIO::TLOutputStream* stream, tl_uint32 number, tl_uint8 first, tl_uint8 second) {
  return MsgWrite32(stream, number) && MsgWrite8(stream, first) && MsgWrite8(stream, second);
}

bool TLWLD::ReadSessionStateHead(TLIO::TLInputStream* stream, tl_uint32* number, tl_uint8* first, tl_uint8* second) {
  return MsgRead32(stream, number) && MsgRead8(stream, first) && MsgRead8(stream, second);
}

bool TLWLD::SendEmptyMessage(TLIO::TLOutputStream* stream, tl_uint8 kind) {
  return ComposeAndSend(stream, kind, [](TLIO::TLOutputStream*) { return true; });
}

bool TLWLD::SendPlayerListMessage(TLIO::TLOutputStream* stream, tl_uint8 kind,
                                  const TLWL::WLVector<TLWL::WLRefHandle>& handles, tl_int32 context) {
  if (kind != 1 && kind != 25 && kind != 41 && kind != 45) return false;
  const tl_int32 used = kind == 1 ? 0 : context;
  return ComposeAndSend(stream, kind, [&](TLIO::TLOutputStream* s) { return WritePlayerList(s, handles, used); });
}

bool TLWLD::SendSinglePlayerMessage(TLIO::TLOutputStream* stream, tl_uint8 kind, const TLWL::WLRefHandle& handle,
                                    tl_int32 context) {
  if (kind < 41 || kind > 44) return false;
  TLWL::WLVector<TLWL::WLRefHandle> one;
  if (!TLWL::WLVectorAppend(one, handle)) return false;
  const tl_int32 used = kind == 44 ? 0 : context;
  return ComposeAndSend(stream, kind, [&](TLIO::TLOutputStream* s) { return WritePlayerList(s, one, used); });
}

bool TLWLD::WritePlayerListMessage(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                                   tl_int32 context) {
  return WriteSessionHeader(stream) && WriteMessageKind(stream, 7) && WritePlayerList(stream, handles, context);
}

bool TLWLD::SendNumberMessage(TLIO::TLOutputStream* stream, tl_uint8 kind, tl_uint32 number) {
  if (kind != 8 && kind != 9) return false;
  return ComposeAndSend(stream, kind, [&](TLIO::TLOutputStream* s) { return WriteNumberBody(s, number); });
}

bool TLWLD::SendValueListMessage(TLIO::TLOutputStream* stream, const TLWL::WLVector<TLWL::WLValue>& values) {
  return ComposeAndSend(stream, 24, [&](TLIO::TLOutputStream* s) { return WriteValueList(s, values); });
}

bool TLWLD::MatchValueFilter(const TLWL::WLVector<TLWL::WLValue>& candidates,
                             const TLWL::WLVector<TLWL::WLValue>& filters) {
  if (candidates.empty() || filters.empty()) return false;
  for (const TLWL::WLValue& filter : filters) {
    const tl_int32 op = filter.GetExtra();
    if (op == 0) continue;
    const TLWL::WLValue* candidate = nullptr;
    for (const TLWL::WLValue& c : candidates) {
      if (c.GetKey() == filter.GetKey()) {
        candidate = &c;
        break;
      }
    }
    if (!candidate) continue;
    bool pass = true;
    switch (op) {
      case 1: pass = candidate->Equals(filter); break;
      case 2: pass = !candidate->Equals(filter); break;
      case 3: pass = candidate->Less(filter); break;
      case 4: pass = candidate->LessOrEqual(filter); break;
      case 5: pass = !candidate->LessOrEqual(filter); break;
      case 6: pass = !candidate->Less(filter); break;
      default: break;
    }
    if (!pass) return false;
  }
  return true;
}

bool TLWLD::ReadSessionMessage(TLIO::TLInputStream* stream, SessionMessage& out) {
  out = SessionMessage();
  if (!CheckSessionHeader(stream)) return false;
  out.kind = ReadMessageKind(stream);
  auto oneBlock = [&] {
    TLWL::WLRefHandle handle = ReadPlayerDataBlock(stream);
    return handle.IsValid() && TLWL::WLVectorAppend(out.players, handle);
  };
  switch (out.kind) {
    case 3: case 4: case 5: case 11: case 21: case 22: case 23: case 26: case 27: case 28: case 29: case 30: case 31:
      return true;
    case 1: case 7: case 25: case 41: case 43: case 45:
      return ReadPlayerList(stream, out.players);
    case 6:
      return MsgRead64(stream, &out.nonce);
    case 8: case 9: case 46:
      return ReadNumberBody(stream, &out.number);
    case 10: {
      tl_uint8 count;
      if (!MsgRead8(stream, &count)) return false;
      for (tl_uint32 i = 0; i < count; ++i) {
        if (!oneBlock()) return false;
      }
      return true;
    }
    case 24:
      return ReadValueList(stream, out.values);
    case 32: {
      tl_uint8 count;
      if (!ReadSessionStateHead(stream, &out.number, &out.head[0], &out.head[1]) || !ReadValueList(stream, out.values) ||
          !MsgRead8(stream, &count)) {
        return false;
      }
      for (tl_uint32 i = 0; i < count; ++i) {
        tl_uint8 slot;
        if (!oneBlock() || !MsgRead8(stream, &slot) || !TLWL::WLVectorAppend(out.privateSlots, slot)) return false;
      }
      return true;
    }
    case 33:
      return MsgRead8(stream, &out.flag) && oneBlock();
    case 34:
      return MsgRead8(stream, &out.flag);
    case 35: case 47:
      return oneBlock();
    case 42:
      // The light session's form: one block (the local-network form, a list of one, is
      // read by the local-network session).
      return oneBlock();
    case 44:
      return MsgRead(stream, out.sessionInformation, 60) && ReadPlayerList(stream, out.players);
    default:
      return false;
  }
}
