/*
 * Implements the session handle, the session description with its wire format, the lobby entry and
 * the event record. A handle refers to a full or a light session: most operations on a full one go
 * through the request queue, while a light one carries them out itself. Descriptions, lobby
 * entries and events own deep copies of their byte blocks, taken from the middleware heap. An
 * event refers to its session without a reference count, so it does not keep that session alive.
 * Changes to a description are prepared in a separate Parts object and swapped in under the lock,
 * which keeps a failed read from leaving a half-filled description.
 */
#include "ApplicationLibrary/Wickerline2/source/WLSession.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

// ---- light session count ----

// The engine's interlocked operations answer the value before the change.
tl_int32 TLWLD::SessionLight::AddRef() { return TLInterlockedIncrement(&count_) + 1; }

tl_int32 TLWLD::SessionLight::Release() {
  // With one reference left, the decrement answers 1 and count becomes 0, so the object deletes
  // itself. The result comes from the local copy because count_ may be gone by then.
  tl_int32 count = TLInterlockedDecrement(&count_) - 1;
  if (count == 0) DestroySelf();
  return count;
}

tl_int32 TLWLD::SessionLight::GetCount() { return TLInterlockedRead(&count_); }

void TLWLD::SessionLight::DestroySelf() { TLDelete(this); }

// ---- session holder ----

TLWL::WLSessionHandle TLWL::WLSessionHandle::ConstructFromSession(TLWLD::Session* session) {
  WLSessionHandle holder;
  holder.full_ = session;
  // Takes the reference that Close gives back later.
  if (session) session->AddRef();
  return holder;
}

TLWL::WLSessionHandle TLWL::WLSessionHandle::ConstructFromLightSession(TLWLD::SessionLight* session) {
  WLSessionHandle holder;
  holder.light_ = session;
  if (session) session->AddRef();
  return holder;
}

// Adds no reference, yet Close will release one, so the caller hands over a reference it already
// holds.
TLWL::WLSessionHandle TLWL::WLSessionHandle::ConstructRaw(TLWLD::Session* full, TLWLD::SessionLight* light) {
  WLSessionHandle holder;
  holder.full_ = full;
  holder.light_ = light;
  return holder;
}

TLWL::WLSessionHandle::WLSessionHandle(const WLSessionHandle& source) {
  // The source stays locked until the references are counted; otherwise it could be closed in
  // between and the objects destroyed.
  TLScopedLock lock(source.lock_);
  full_ = source.full_;
  light_ = source.light_;
  if (full_) full_->AddRef();
  if (light_) light_->AddRef();
}

TLWL::WLSessionHandle::~WLSessionHandle() { Close(); }

// Takes no reference, so the holder must call Forget before it is destroyed, or Close would
// release a count it never added. This handle's own lock is not taken: the function suits a handle
// that no other thread can see yet, as in the event constructors.
void TLWL::WLSessionHandle::CopyUncounted(const WLSessionHandle& source) {
  TLScopedLock lock(source.lock_);
  full_ = source.full_;
  light_ = source.light_;
}

void TLWL::WLSessionHandle::AssignUncounted(const WLSessionHandle& source) {
  TLWLD::Session* full;
  TLWLD::SessionLight* light;
  {
    // The two locks are taken one after the other, not together, so two threads assigning a pair
    // of handles to each other cannot deadlock.
    TLScopedLock lock(source.lock_);
    full = source.full_;
    light = source.light_;
  }
  TLScopedLock lock(lock_);
  full_ = full;
  light_ = light;
}

// Drops the pointers without releasing them, the counterpart of the uncounted copies.
void TLWL::WLSessionHandle::Forget() {
  TLScopedLock lock(lock_);
  full_ = nullptr;
  light_ = nullptr;
}

TLWL::WLSessionHandle& TLWL::WLSessionHandle::Assign(const WLSessionHandle& source) {
  TLWLD::Session* full;
  TLWLD::SessionLight* light;
  {
    TLScopedLock lock(source.lock_);
    full = source.full_;
    light = source.light_;
    // A temporary reference keeps the objects alive between the two locks and through Close.
    // Assigning a handle to itself relies on it: a full session with count 1 goes to 2, back to 1
    // in Close, to 2 again, and ends at 1.
    if (full) full->AddRef();
    if (light) light->AddRef();
  }
  {
    TLScopedLock lock(lock_);
    // Close takes this same lock again, so the handle's lock has to be re-entrant for its owner.
    Close();
    full_ = full;
    light_ = light;
    if (full_) full_->AddRef();
    if (light_) light_->AddRef();
  }
  // Gives back the temporary references; the handle keeps the ones it added under its own lock.
  if (full) full->Release();
  if (light) light->Release();
  return *this;
}

void TLWL::WLSessionHandle::Close() {
  TLScopedLock lock(lock_);
  if (full_) {
    // A full session only reports that its count reached zero, and the handle then destroys it. A
    // light session deletes itself inside Release, so its branch needs no clean-up.
    if (full_->Release() == 0) {
      TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
      // Gives the address of the complete object, which can differ from full_ when Session is a
      // base inside it. It must be taken before the destructor runs, as dynamic_cast needs a
      // living object.
      void* block = dynamic_cast<void*>(full_);
      full_->~Session();
      TLDeallocateToHeap(block, heap);
    }
    full_ = nullptr;
  } else if (light_) {
    light_->Release();
    light_ = nullptr;
  }
}

bool TLWL::WLSessionHandle::IsActive() const {
  TLScopedLock lock(lock_);
  // A light session counts as active for as long as it is held; a full one must have been started.
  if (full_) return full_->IsStarted();
  return light_ != nullptr;
}

namespace {
constexpr tl_uint32 kLeaveReason = 0xff000021u;
constexpr tl_uint32 kRemoveReason = 0xff000017u;
}  // namespace

void TLWL::WLSessionHandle::ConfigureChannels(const WLVector<WLChannelConfig>& channels) {
  TLScopedLock lock(lock_);
  if (full_) {
    full_->ConfigureChannels(channels);
  } else if (light_) {
    light_->ConfigureChannels(channels);
  }
}

bool TLWL::WLSessionHandle::Host(const WLVector<WLValue>& attributes) {
  TLScopedLock lock(lock_);
  // A full session must be created and not yet in use before a request is queued, so true reports
  // the queueing and not a finished operation. Join and MatchAndJoin follow the same rule.
  if (full_) return full_->IsCreated() && !full_->IsInUse() && TLWLD::QueueHost(full_, attributes);
  return light_ ? light_->Host(attributes) : false;
}

bool TLWL::WLSessionHandle::Join(const WLSessionInfo& info) {
  TLScopedLock lock(lock_);
  if (full_) return full_->IsCreated() && !full_->IsInUse() && TLWLD::QueueJoin(full_, info);
  return light_ ? light_->Join(info) : false;
}

bool TLWL::WLSessionHandle::MatchAndJoin(const WLVector<WLValue>& criteria, const WLVector<WLValue>& keys) {
  TLScopedLock lock(lock_);
  if (full_) return full_->IsCreated() && !full_->IsInUse() && TLWLD::QueueMatchAndJoin(full_, criteria, keys);
  return light_ ? light_->MatchAndJoin(criteria, keys) : false;
}

bool TLWL::WLSessionHandle::Leave() {
  TLScopedLock lock(lock_);
  if (full_) {
    if (!full_->IsCreated()) return false;
    // A session not yet in use may still be left while a request of kind 0 or 1 is waiting in the
    // queue. With neither waiting there is nothing to leave.
    if (!full_->IsInUse() && !TLWLD::IsRequestKindQueued(1) && !TLWLD::IsRequestKindQueued(0)) return false;
    return TLWLD::QueueLeave(full_);
  }
  return light_ ? light_->Leave(kLeaveReason) : false;
}

bool TLWL::WLSessionHandle::RemoveMember(const WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (full_) {
    // The queue takes a list of members, so the single member is wrapped in one.
    WLVector<WLRefHandle> members;
    members.push_back(member);
    return TLWLD::QueueRemoveMember(full_, members);
  }
  return light_ ? light_->RemoveMember(member, kRemoveReason) : false;
}

TLWL::WLRefHandle TLWL::WLSessionHandle::GetHostMember() {
  TLScopedLock lock(lock_);
  if (full_) return full_->GetHostMember();
  return light_ ? light_->GetHostMember() : WLRefHandle();
}

bool TLWL::WLSessionHandle::GetSessionInfo(WLSessionInfo& info, tl_int32 flag) {
  TLScopedLock lock(lock_);
  // Both session classes share the SessionQueries base, and the cast gives the two branches a
  // common type.
  TLWLD::SessionQueries* session = full_ ? static_cast<TLWLD::SessionQueries*>(full_) : light_;
  if (!session) return false;
  session->FillSessionInfo(info, flag);
  return info.HasPlatformData();
}

void TLWL::WLSessionHandle::GetMembers(WLVector<WLRefHandle>& members) {
  TLScopedLock lock(lock_);
  TLWLD::SessionQueries* session = full_ ? static_cast<TLWLD::SessionQueries*>(full_) : light_;
  if (session) {
    session->GetMembers(members);
  } else {
    // An empty handle clears the list, so the caller does not go on using members from an earlier
    // call.
    members.clear();
  }
}

// Member streams exist for light sessions; a handle on a full session returns null. A stream
// obtained here goes back through ReleaseInputStream while the handle still holds that session,
// because after Close the release does nothing.
TLIO::TLInputStream* TLWL::WLSessionHandle::GetInputStream(const WLRefHandle& member, tl_int32 channel) {
  TLScopedLock lock(lock_);
  return light_ ? light_->GetMemberInputStream(member, channel) : nullptr;
}

void TLWL::WLSessionHandle::ReleaseInputStream(TLIO::TLInputStream* stream) {
  TLScopedLock lock(lock_);
  if (light_ && stream) light_->ReleaseMemberInputStream(stream);
}

TLIO::TLOutputStream* TLWL::WLSessionHandle::GetOutputStream(const WLRefHandle& member, tl_int32 channel) {
  TLScopedLock lock(lock_);
  return light_ ? light_->GetMemberOutputStream(member, channel) : nullptr;
}

void TLWL::WLSessionHandle::ReleaseOutputStream(TLIO::TLOutputStream* stream) {
  TLScopedLock lock(lock_);
  if (light_ && stream) light_->ReleaseMemberOutputStream(stream);
}

TLIO::TLOutputStream* TLWL::WLSessionHandle::GetAllOutputStream(tl_int32 channel) {
  TLScopedLock lock(lock_);
  return light_ ? light_->GetAllMembersOutputStream(channel) : nullptr;
}

void TLWL::WLSessionHandle::ReleaseAllOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream) {
  TLScopedLock lock(lock_);
  if (light_ && stream) light_->ReleaseAllMembersOutputStream(channel, stream);
}

// The pointer is returned without an added reference, so it is valid only while this handle or
// another owner keeps the session. GetLightSession works the same way.
TLWLD::Session* TLWL::WLSessionHandle::GetSession() const {
  TLScopedLock lock(lock_);
  return full_;
}

TLWLD::SessionLight* TLWL::WLSessionHandle::GetLightSession() const {
  TLScopedLock lock(lock_);
  return light_;
}

// ---- session description ----

namespace {

void* DuplicateBytes(const void* bytes, tl_uint32 size) {
  if (!bytes) return nullptr;
  // A size of 0 still allocates one byte, so a non-null result means the block was present, even
  // if empty, and null means no source or a failed allocation. The caller owns the copy and
  // returns it with FreeBytes.
  void* copy = TLAllocate(size ? size : 1, 16, TLWLD::GetMiddlewareHeap());
  if (copy && size) std::memcpy(copy, bytes, size);
  return copy;
}

void FreeBytes(void* bytes) {
  if (bytes) TLDeallocateToHeap(bytes, TLWLD::GetMiddlewareHeap());
}

// Builds a big-endian message in a fixed buffer; every put fails once the buffer is full.
class MessageWriter {
 public:
  MessageWriter(tl_uint8* buffer, tl_size capacity) : buffer_(buffer), capacity_(capacity) {}
  bool Put(tl_uint64 value, tl_size bytes) {
    // size_ never exceeds capacity_, so the subtraction cannot wrap, whereas adding bytes to size_
    // might. A refused put writes nothing.
    if (capacity_ - size_ < bytes) return false;
    // The highest byte goes first: Put(0x1234, 2) stores 0x12 and then 0x34. Bits above the
    // requested width are dropped.
    for (tl_size i = 0; i < bytes; ++i) buffer_[size_ + i] = static_cast<tl_uint8>(value >> (8 * (bytes - 1 - i)));
    size_ += bytes;
    return true;
  }
  bool PutBytes(const void* bytes, tl_size count) {
    if (capacity_ - size_ < count) return false;
    if (count) std::memcpy(buffer_ + size_, bytes, count);
    size_ += count;
    return true;
  }
  // UTF-16 code units and a terminating zero unit.
  bool PutText(const TLString& text) {
    for (tl_wchar unit : text) {
      if (!Put(static_cast<tl_uint16>(unit), 2)) return false;
    }
    return Put(0, 2);
  }
  tl_size GetSize() const { return size_; }

 private:
  tl_uint8* buffer_;
  tl_size capacity_;
  tl_size size_ = 0;
};

// Reads big-endian fields from an input stream; a short read fails.
class MessageReader {
 public:
  explicit MessageReader(TLIO::TLInputStream* stream) : stream_(stream) {}
  // The read must deliver the full count in one call. A count of 0 succeeds without touching the
  // stream.
  bool GetBytes(void* out, tl_int32 count) { return count == 0 || stream_->Read(out, count) == count; }
  bool Get(tl_uint64* value, tl_int32 bytes) {
    // Limits a field to 8 bytes. The output is set only after a complete read.
    tl_uint8 buffer[8];
    if (!GetBytes(buffer, bytes)) return false;
    tl_uint64 v = 0;
    // The bytes 05 84 give 5, then 5 * 256 + 132 = 1412.
    for (tl_int32 i = 0; i < bytes; ++i) v = (v << 8) | buffer[i];
    *value = v;
    return true;
  }
  // Units up to the zero unit, which must come within maxUnits units (itself included).
  bool GetText(TLString& text, tl_int32 maxUnits) {
    // The limit includes the terminator, so 256 allows at most 255 units of text. Units are
    // appended, so the caller passes in an empty string.
    for (tl_int32 i = 0; i < maxUnits; ++i) {
      tl_uint64 unit;
      if (!Get(&unit, 2)) return false;
      if (unit == 0) return true;
      text.push_back(static_cast<tl_wchar>(unit));
    }
    return false;
  }

 private:
  TLIO::TLInputStream* stream_;
};

}  // namespace

// Holds a complete set of new contents until Take swaps it in. Its destructor frees whatever block
// it still has: the new one when a read is abandoned, the old one after a swap.
struct TLWL::WLSessionInfo::Parts {
  Parts() : name(TLWLD::GetMiddlewareHeap()) {}
  ~Parts() { FreeBytes(platformData); }
  WLVector<WLValue> values;
  TLString name;
  WLOnlineIdDataRef onlineId;
  void* platformData = nullptr;
  tl_uint32 platformDataSize = 0;
  tl_uint16 port = 0;
};

TLWL::WLSessionInfo::WLSessionInfo() : name_(WLEmptyText()) {}

TLWL::WLSessionInfo::WLSessionInfo(const WLVector<WLValue>& values, const TLString& name,
                                   const WLOnlineIdDataRef& onlineId, const void* platformData, tl_uint32 size)
    : WLSessionInfo(values, name, onlineId, platformData, size, TLWLD::GetConfiguration()->GetDataPort()) {}

TLWL::WLSessionInfo::WLSessionInfo(const WLVector<WLValue>& values, const TLString& name,
                                   const WLOnlineIdDataRef& onlineId, const void* platformData, tl_uint32 size,
                                   tl_uint16 port)
    : name_(WLEmptyText()), onlineId_(onlineId), port_(port) {
  values_.reserve(values.size() + 1);
  values_.assign(values.begin(), values.end());
  // The text is copied from raw data and length, so the encoding is carried over separately.
  name_.assign(name.data(), name.size());
  name_.SetEncoding(name.GetEncoding());
  if (platformData) {
    platformData_ = DuplicateBytes(platformData, size);
    // If the copy failed the size becomes 0 too, so pointer and size agree and HasPlatformData
    // answers false.
    platformDataSize_ = platformData_ ? size : 0;
  }
}

TLWL::WLSessionInfo::WLSessionInfo(const WLSessionInfo& source) : name_(WLEmptyText()) {
  // One lock over the whole copy gives a consistent snapshot of the source. The new object needs
  // no lock because no other thread knows it yet.
  TLScopedLock lock(source.lock_);
  values_.reserve(source.values_.size() + 1);
  values_.assign(source.values_.begin(), source.values_.end());
  name_.assign(source.name_.data(), source.name_.size());
  name_.SetEncoding(source.name_.GetEncoding());
  onlineId_ = source.onlineId_;
  if (source.platformData_) {
    platformData_ = DuplicateBytes(source.platformData_, source.platformDataSize_);
    platformDataSize_ = platformData_ ? source.platformDataSize_ : 0;
  }
  port_ = source.port_;
}

TLWL::WLSessionInfo::~WLSessionInfo() {
  TLScopedLock lock(lock_);
  values_.clear();
  FreeBytes(platformData_);
  platformData_ = nullptr;
  platformDataSize_ = 0;
  port_ = 0;
}

void TLWL::WLSessionInfo::Take(Parts& parts) {
  TLScopedLock lock(lock_);
  // The old values and name move into parts and are destroyed with it, after this lock has been
  // released.
  values_.swap(parts.values);
  name_.swap(parts.name);
  onlineId_ = parts.onlineId;
  void* old = platformData_;
  platformData_ = parts.platformData;
  platformDataSize_ = parts.platformDataSize;
  parts.platformData = old;  // freed with the parts
  port_ = parts.port;
}

TLWL::WLSessionInfo& TLWL::WLSessionInfo::Assign(const WLSessionInfo& source) {
  if (this == &source) return *this;
  Parts parts;
  {
    // The source is copied under its own lock and the result installed under this object's lock,
    // not both at once, so opposite assignments on two threads cannot deadlock.
    TLScopedLock lock(source.lock_);
    parts.values.assign(source.values_.begin(), source.values_.end());
    parts.name.assign(source.name_.data(), source.name_.size());
    parts.name.SetEncoding(source.name_.GetEncoding());
    parts.onlineId = source.onlineId_;
    if (source.platformData_) {
      parts.platformData = DuplicateBytes(source.platformData_, source.platformDataSize_);
      parts.platformDataSize = parts.platformData ? source.platformDataSize_ : 0;
    }
    parts.port = source.port_;
  }
  Take(parts);
  return *this;
}

void TLWL::WLSessionInfo::SetValues(const WLVector<WLValue>& values) {
  TLScopedLock lock(lock_);
  values_.assign(values.begin(), values.end());
}

TLWL::WLVector<TLWL::WLValue> TLWL::WLSessionInfo::GetValues() const {
  TLScopedLock lock(lock_);
  // Returns a copy made under the lock, so the caller can walk through it while another thread
  // replaces the values.
  return values_;
}

TLString TLWL::WLSessionInfo::GetName() const {
  TLScopedLock lock(lock_);
  return name_;
}

TLWL::WLOnlineIdDataRef TLWL::WLSessionInfo::GetOnlineId() const {
  TLScopedLock lock(lock_);
  return onlineId_;
}

tl_uint32 TLWL::WLSessionInfo::GetPlatformDataSize() const {
  TLScopedLock lock(lock_);
  return platformDataSize_;
}

tl_uint16 TLWL::WLSessionInfo::GetPort() const {
  TLScopedLock lock(lock_);
  return port_;
}

bool TLWL::WLSessionInfo::HasPlatformData() const {
  TLScopedLock lock(lock_);
  return platformData_ != nullptr && platformDataSize_ != 0;
}

bool TLWL::WLSessionInfo::CopyPlatformData(void* buffer, tl_uint32 size) const {
  if (!buffer) return false;
  TLScopedLock lock(lock_);
  // The size must match exactly, not merely be large enough: 4 stored bytes are refused for an
  // 8-byte buffer.
  if (size != platformDataSize_ || !platformData_) return false;
  std::memcpy(buffer, platformData_, size);
  return true;
}

bool TLWL::WLSessionInfo::Write(TLIO::TLOutputStream* stream) const {
  if (!stream || !stream->IsOpen()) return false;
  // The message is built completely here before the stream is touched, so a value that does not
  // fit sends nothing. One 32-bit value, the name "host" and 4 platform bytes take 7 + 10 + 10 + 8
  // + 2 + 4 = 41 bytes.
  tl_uint8 buffer[kMaxBytes];
  MessageWriter out(buffer, sizeof(buffer));
  {
    TLScopedLock lock(lock_);
    if (!platformData_ || platformDataSize_ == 0) return false;
    // The platform data length travels in a two-byte field, which sets the 0xFFFF limit.
    if (values_.size() > kMaxValues || platformDataSize_ > 0xFFFF) return false;
    // The header carries the configured data port, the same value that Read demands of an incoming
    // message.
    bool ok = out.PutBytes("WKLN", 4) && out.Put(TLWLD::GetConfiguration()->GetDataPort(), 2) &&
              out.Put(values_.size(), 1);
    for (const WLValue& value : values_) {
      if (!ok) break;
      // Each value starts with a 4-byte key, a 1-byte kind and a 1-byte extra. The reader finds
      // the payload length from the kind, so this order must match Read.
      ok = out.Put(static_cast<tl_uint32>(value.GetKey()), 4) && out.Put(static_cast<tl_uint32>(value.GetKind()), 1) &&
           out.Put(static_cast<tl_uint8>(value.GetExtra()), 1);
      if (!ok) break;
      switch (value.GetKind()) {
        case WLValue::kInt32: ok = out.Put(static_cast<tl_uint32>(value.ToInt32()), 4); break;
        case WLValue::kInt64: ok = out.Put(static_cast<tl_uint64>(value.ToInt64()), 8); break;
        case WLValue::kDouble: {
          tl_float64 d = value.ToDouble();
          tl_uint64 bits;
          // The bit pattern is moved into an integer so that the double goes out in the same
          // big-endian order as the other fields.
          std::memcpy(&bits, &d, 8);
          ok = out.Put(bits, 8);
          break;
        }
        case WLValue::kText: ok = out.PutText(value.ToText()); break;
        default: break;
      }
    }
    ok = ok && out.PutText(name_);
    // A description without an online id still writes eight zero bytes, which keeps the field at
    // its fixed width.
    tl_uint8 raw[8] = {};
    if (!onlineId_.IsNull() && !onlineId_.WriteRaw(raw, sizeof(raw))) ok = false;
    ok = ok && out.PutBytes(raw, sizeof(raw)) && out.Put(platformDataSize_, 2) &&
         out.PutBytes(platformData_, platformDataSize_);
    if (!ok) return false;
  }
  // The lock has been released by now, so a slow stream does not hold up other users of the
  // description. A partial write counts as failure.
  tl_int32 size = static_cast<tl_int32>(out.GetSize());
  return stream->Write(buffer, size) == size;
}

bool TLWL::WLSessionInfo::Read(TLIO::TLInputStream* stream) {
  if (!stream || !stream->IsOpen()) return false;
  MessageReader in(stream);
  char magic[4];
  tl_uint64 port, count;
  if (!in.GetBytes(magic, 4) || std::memcmp(magic, "WKLN", 4) != 0) return false;
  // A message made for another data port is refused before its values are read.
  if (!in.Get(&port, 2) || port != TLWLD::GetConfiguration()->GetDataPort()) return false;
  if (!in.Get(&count, 1)) return false;
  // From here on everything is collected in parts, and each early return frees it while this
  // description stays as it was.
  Parts parts;
  parts.port = static_cast<tl_uint16>(port);
  // The count comes from a single byte, so a message can make this reserve at most 256 entries.
  parts.values.reserve(count + 1);
  for (tl_uint64 i = 0; i < count; ++i) {
    tl_uint64 key, kind, extra, payload;
    if (!in.Get(&key, 4) || !in.Get(&kind, 1) || !in.Get(&extra, 1)) return false;
    tl_int32 k = static_cast<tl_int32>(static_cast<tl_uint32>(key));
    // Restores the sign of the one-byte extra: 0xFF becomes -1.
    tl_int32 x = static_cast<tl_int8>(extra);
    switch (kind) {
      case WLValue::kInt32:
        if (!in.Get(&payload, 4)) return false;
        parts.values.emplace_back(k, static_cast<tl_int32>(static_cast<tl_uint32>(payload)), x);
        break;
      case WLValue::kInt64:
        if (!in.Get(&payload, 8)) return false;
        parts.values.emplace_back(k, static_cast<tl_int64>(payload), x);
        break;
      case WLValue::kDouble: {
        if (!in.Get(&payload, 8)) return false;
        tl_float64 d;
        std::memcpy(&d, &payload, 8);
        parts.values.emplace_back(k, d);
        break;
      }
      case WLValue::kText: {
        TLString text = WLEmptyText();
        // Allows 511 units and the terminator; a longer text fails the whole read.
        if (!in.GetText(text, 512)) return false;
        parts.values.emplace_back(k, text);
        // The value has to hold its text after construction; a null here rejects the message.
        if (!parts.values.back().GetText()) return false;
        break;
      }
      // The payload length of an unknown kind is not known, so the rest of the message could not
      // be located.
      default: return false;
    }
  }
  if (!in.GetText(parts.name, 256)) return false;
  parts.name.SetEncoding(kTLTextEncodingUtf16);
  tl_uint8 raw[8];
  if (!in.GetBytes(raw, 8)) return false;
  tl_uint64 size;
  if (!in.Get(&size, 2)) return false;
  // A length of 0 is accepted and leaves the description without platform data.
  if (size) {
    // The block belongs to parts at once, so a short read below frees it. It must come from the
    // middleware heap because FreeBytes returns it there.
    parts.platformData = TLAllocate(size, 16, TLWLD::GetMiddlewareHeap());
    if (!parts.platformData) return false;
    if (!in.GetBytes(parts.platformData, static_cast<tl_int32>(size))) return false;
    parts.platformDataSize = static_cast<tl_uint32>(size);
  }
  // The owner's id is made last, once the whole message has been read.
  parts.onlineId = WLOnlineIdDataRef::Adopt(TLWLD::CreateOnlineIdData(raw, sizeof(raw)));
  Take(parts);
  return true;
}

// ---- lobby entries ----

TLWL::WLLobbyEntry::WLLobbyEntry(const WLVector<WLValue>& values, const void* data, tl_uint32 size)
    : values_(values), data_(DuplicateBytes(data, size)), size_(data_ ? size : 0) {}

// The size is worked out from data_, so data_ must be declared before size_ in the class. A failed
// copy gives size 0.
TLWL::WLLobbyEntry::WLLobbyEntry(const WLLobbyEntry& source)
    : values_(source.values_), data_(DuplicateBytes(source.data_, source.size_)), size_(data_ ? source.size_ : 0) {}

TLWL::WLLobbyEntry& TLWL::WLLobbyEntry::operator=(const WLLobbyEntry& source) {
  // Without this test, self-assignment would free the bytes before copying them.
  if (this == &source) return *this;
  values_ = source.values_;
  FreeBytes(data_);
  data_ = DuplicateBytes(source.data_, source.size_);
  size_ = data_ ? source.size_ : 0;
  return *this;
}

TLWL::WLLobbyEntry::~WLLobbyEntry() { FreeBytes(data_); }

// ---- events ----

TLWL::WLEvent::WLEvent(tl_int32 kind) : kind_(kind) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, bool result, tl_uint32 tag) : kind_(kind), result_(result), tag_(tag) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, bool result, tl_int32 value, tl_uint32 tag)
    : kind_(kind), result_(result), value_(value), tag_(tag) {}

// Only argument types separate this overload from the one taking value and tag. Two plain int
// literals after the bool would be ambiguous, so callers need a real uintptr_t or tl_uint32 there.
TLWL::WLEvent::WLEvent(tl_int32 kind, bool result, uintptr_t context, tl_int32 value)
    : kind_(kind), result_(result), value_(value), context_(context) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, bool result, uintptr_t context, tl_int32 value, tl_uint32 tag)
    : kind_(kind), result_(result), value_(value), context_(context), tag_(tag) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, uintptr_t context, const WLRefHandle& member)
    : kind_(kind), context_(context), member_(member) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, uintptr_t pointerWord) : kind_(kind), pointerWord_(pointerWord) {}

TLWL::WLEvent TLWL::WLEvent::WithDataPointer(tl_int32 kind, uintptr_t context, uintptr_t dataPointer) {
  // The data pointer is kept as a plain number: copies of the event share it and no event frees
  // it, unlike the block stored by SetData.
  WLEvent event(kind);
  event.context_ = context;
  event.dataPointer_ = dataPointer;
  return event;
}

TLWL::WLEvent::WLEvent(tl_int32 kind, const WLSessionHandle& session, tl_int32 value, tl_uint32 tag)
    : kind_(kind), value_(value), tag_(tag) {
  // The event takes no reference, so another owner must keep the session alive while the event is
  // in use.
  session_.CopyUncounted(session);
}

TLWL::WLEvent::WLEvent(tl_int32 kind, const WLVector<WLSessionInfo>& sessions, tl_uint32 tag)
    : kind_(kind), sessions_(sessions), tag_(tag) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, const WLVector<WLLobbyEntry>& lobbies, tl_uint32 tag)
    : kind_(kind), lobbies_(lobbies), tag_(tag) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, const WLVector<WLServerInfo>& servers, tl_uint32 tag)
    : kind_(kind), servers_(servers), tag_(tag) {}

TLWL::WLEvent::WLEvent(tl_int32 kind, const WLVector<WLServerEndpoint>& endpoints, tl_uint32 tag)
    : kind_(kind), endpoints_(endpoints), tag_(tag) {}

TLWL::WLEvent::WLEvent(const WLEvent& source)
    : kind_(source.kind_),
      result_(source.result_),
      value_(source.value_),
      context_(source.context_),
      member_(source.member_),
      sessions_(source.sessions_),
      lobbies_(source.lobbies_),
      servers_(source.servers_),
      endpoints_(source.endpoints_),
      pointerWord_(source.pointerWord_),
      word_(source.word_),
      dataPointer_(source.dataPointer_),
      tag_(source.tag_) {
  session_.CopyUncounted(source.session_);
  // Scores and data are duplicated, not shared, because each event frees its own in the
  // destructor.
  CopyScores(source.scores_);
  if (source.data_) SetData(source.data_, source.dataSize_);
  dataSize_ = source.dataSize_;
}

TLWL::WLEvent::~WLEvent() {
  FreeScores();
  FreeData();
  session_.Forget();  // uncounted: nothing to release
}

TLWL::WLEvent& TLWL::WLEvent::Assign(const WLEvent& source) {
  // Needed because the steps below free this event's scores and data before copying from the
  // source.
  if (this == &source) return *this;
  kind_ = source.kind_;
  result_ = source.result_;
  value_ = source.value_;
  context_ = source.context_;
  member_ = source.member_;
  sessions_ = source.sessions_;
  lobbies_ = source.lobbies_;
  servers_ = source.servers_;
  endpoints_ = source.endpoints_;
  FreeScores();
  // CopyScores overwrites the pointer without freeing it, so FreeScores has to come first. With no
  // scores in the source, the pointer stays null.
  CopyScores(source.scores_);
  session_.AssignUncounted(source.session_);
  pointerWord_ = source.pointerWord_;
  word_ = source.word_;
  FreeData();
  if (source.data_) SetData(source.data_, source.dataSize_);
  dataSize_ = source.dataSize_;
  dataPointer_ = source.dataPointer_;
  tag_ = source.tag_;
  return *this;
}

void TLWL::WLEvent::SetData(const void* bytes, tl_uint32 size) {
  // The old block goes first, so bytes must not point into this event's own data.
  FreeData();
  data_ = DuplicateBytes(bytes, size);
  dataSize_ = size;
}

void TLWL::WLEvent::FreeData() {
  FreeBytes(data_);
  data_ = nullptr;
  dataSize_ = 0;
}

TLWL::WLEvent::WLEvent(tl_int32 kind, const TLWLD::RankingScoreInputCollection& scores) : kind_(kind) {
  CopyScores(&scores);
}

void TLWL::WLEvent::CopyScores(const TLWLD::RankingScoreInputCollection* scores) {
  if (!scores) return;
  scores_ = new (alignof(TLWLD::RankingScoreInputCollection), TLWLD::GetMiddlewareHeap())
      TLWLD::RankingScoreInputCollection(*scores);
}

void TLWL::WLEvent::FreeScores() {
  if (scores_) TLDelete(scores_);
  // Cleared so that a second call, or a copy from a source without scores, leaves no stale
  // pointer.
  scores_ = nullptr;
}

void TLWL::WLEvent::FillRankingResult(WLRankingResult& result) const {
  // An event without scores leaves the result as the caller passed it.
  if (!scores_) return;
  result.SetBoardName(scores_->GetName());
  // The count set here is the collection's total, which is separate from the number of entries
  // appended below.
  result.SetCount(scores_->GetTotal());
  for (tl_size i = 0; i < scores_->GetCount(); ++i) {
    // The first refused entry ends the copy, so the result holds the leading entries in order,
    // without gaps.
    if (!result.Append(scores_->GetInput(i))) break;
  }
}
