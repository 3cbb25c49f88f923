// What the tests of failing loads share: a device of files in memory whose reads can be
// held at a gate (from a byte position on) or fail at a position with a status, and a
// test cipher ("Gate") whose deciphering can be held as well, so that chunks pile up in
// the post-processor while a transfer ends. The cipher XORs every byte with 0x5A and
// fails on an enciphered zero byte.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Cipher/TLCipher.h"
#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace rsdtest {

// Bytes of every value: containers of them hardly compress.
inline std::string NoiseBytes(size_t size, tl_uint32 seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // The state wraps at 32 bits, so a size and seed give the same bytes on each run, and a test
    // can build its expected data again instead of keeping it.
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<char>(seed >> 24);
  }
  return out;
}

// Letters only: enciphered by the gate cipher, never a zero byte.
inline std::string TextBytes(size_t size, tl_uint32 seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Lower case matters: 'a' (0x61) enciphers to 0x3B and 'z' (0x7A) to 0x20, while a capital 'Z'
    // is 0x5A itself and would become the zero byte that the cipher refuses.
    out[i] = static_cast<char>((seed >> 24) % 26 + 'a');
  }
  return out;
}

inline std::string GateEncipher(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
  return bytes;
}

// Operators keep a pointer to their device and take its lock in Exists, Open and Read, so the
// device must outlive them. Holds and failures are looked up by bare file name at each read, so a
// test can arm them in the middle of a load.
class FaultDevice : public TLIO::TLFileDevice {
 public:
  explicit FaultDevice(tl_int32 medium) : medium_(medium) {}
  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner, TLKR::TLAllocator* heap,
                                       bool) override;
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return medium_; }

  void Add(const std::string& name, const std::string& data) {
    std::lock_guard<std::mutex> hold(lock);
    files[name] = data;
  }
  // Reads of the file that start at or after the position wait until it is let go.
  void Hold(const std::string& name, size_t from = 0) {
    std::lock_guard<std::mutex> hold(lock);
    // Only the start of a read counts: with 100000 held, a read from 99999 still passes, even if
    // it runs beyond.
    held[name] = from;
  }
  void Let(const std::string& name) {
    {
      std::lock_guard<std::mutex> hold(lock);
      held.erase(name);
    }
    // One condition variable serves the readers of all files, so all are woken and each checks its
    // own file again; waking a single one could pick a reader that is still held.
    gate.notify_all();
  }
  void LetAll() {
    {
      std::lock_guard<std::mutex> hold(lock);
      held.clear();
    }
    gate.notify_all();
  }
  // A read that reaches the position delivers the bytes before it and fails with the
  // status.
  void FailAt(const std::string& name, size_t at, tl_int32 status) {
    std::lock_guard<std::mutex> hold(lock);
    failures[name] = {at, status};
  }
  void ClearFailures() {
    std::lock_guard<std::mutex> hold(lock);
    failures.clear();
  }
  bool WaitsAtGate(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock);
    return waiting.count(name) != 0;
  }

  std::mutex lock;
  std::condition_variable gate;
  std::map<std::string, std::string> files;
  std::map<std::string, size_t> held;
  std::map<std::string, std::pair<size_t, tl_int32>> failures;
  // A multiset, because two operators on one file may wait at the same time and each must remove
  // just its own entry.
  std::multiset<std::string> waiting;

 private:
  tl_int32 medium_;
};

class FaultOperator : public TLIO::TLFileOperator {
 public:
  FaultOperator(const tl_wchar* path, FaultDevice* device, void* owner, TLKR::TLAllocator* heap, std::string name)
      : TLFileOperator(path, device, owner, heap), device_(device), name_(std::move(name)) {}
  bool Exists() override {
    std::lock_guard<std::mutex> hold(device_->lock);
    return device_->files.count(name_) != 0;
  }
  bool IsFile() override { return Exists(); }
  bool IsOpen() override { return open_; }
  bool Open(tl_uint32) override {
    std::lock_guard<std::mutex> hold(device_->lock);
    auto it = device_->files.find(name_);
    if (it == device_->files.end()) return SetLastError(TLIO::kTLIONotFound), false;
    // The operator reads from its own copy, so a later Add under the same name does not change a
    // file that is already open.
    data_ = it->second;
    position_ = 0;
    open_ = true;
    return SetLastError(0), true;
  }
  bool Close() override {
    open_ = false;
    return SetLastError(0), true;
  }
  tl_int64 GetSize() override { return static_cast<tl_int64>(data_.size()); }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(data_.size() - position_); }
  bool IsEof() override { return position_ == data_.size(); }
  bool Seek(bool, tl_int64 offset, tl_int32 origin) override {
    const tl_int64 base = origin == 2 ? static_cast<tl_int64>(data_.size()) : origin == 1 ? position_ : 0;
    // The end itself is a valid position, one past it is not: with 100 bytes, origin 2 and offset
    // -10 give 90, while offset 1 gives 101 and is refused with the position unchanged.
    if (base + offset < 0 || base + offset > static_cast<tl_int64>(data_.size())) return SetLastError(-1), false;
    position_ = static_cast<size_t>(base + offset);
    return SetLastError(0), true;
  }
  tl_int64 Tell() override { return static_cast<tl_int64>(position_); }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    size_t limit = data_.size();
    tl_int32 status = 0;
    {
      std::unique_lock<std::mutex> hold(device_->lock);
      // Entered and left under the lock that the wait gives up, so WaitsAtGate sees the name only
      // if the read really had to block; a read that passes at once inserts and erases unseen.
      auto at = device_->waiting.insert(name_);
      device_->gate.wait(hold, [&] {
        auto h = device_->held.find(name_);
        return h == device_->held.end() || position_ < h->second;
      });
      device_->waiting.erase(at);
      auto f = device_->failures.find(name_);
      // With a failure at 1000, a read of 4096 bytes from 0 gives 1000 bytes and the status; the
      // next one, from 1000, gives 0 bytes and the status. A read that ends exactly at 1000
      // succeeds.
      if (f != device_->failures.end() && position_ + static_cast<size_t>(count) > f->second.first) {
        // Kept from falling below the current position: a failure set behind it would otherwise
        // make limit - position_ wrap to a huge size.
        limit = std::max(position_, std::min(limit, f->second.first));
        status = f->second.second;
      }
    }
    const size_t n = std::min(static_cast<size_t>(count), limit - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    SetLastError(status);
    return static_cast<tl_int32>(n);
  }

 private:
  FaultDevice* device_;
  std::string name_;
  std::string data_;
  size_t position_ = 0;
  bool open_ = false;
};

inline TLIO::TLFileOperator* FaultDevice::CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner,
                                                         TLKR::TLAllocator* heap, bool) {
  std::string name = gwtest::Narrow(path.c_str());
  // Files are known by their last path part: "gd:/held.bin" finds "held.bin". Without a separator
  // find_last_of gives npos, which plus 1 wraps to 0 and keeps the whole name.
  name = name.substr(name.find_last_of("/\\") + 1);
  return new (8, heap ? heap : TLGetDefaultHeap()) FaultOperator(path.c_str(), this, owner, heap, name);
}

// ---- the gate cipher ----

struct CipherGate {
  std::mutex lock;
  std::condition_variable opened;
  bool closed = false;
  int waiting = 0;
  std::atomic<size_t> deciphered{0};  // bytes deciphered since the start
  void Close() {
    std::lock_guard<std::mutex> hold(lock);
    closed = true;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> hold(lock);
      closed = false;
    }
    opened.notify_all();
  }
  bool Waits() {
    std::lock_guard<std::mutex> hold(lock);
    return waiting != 0;
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock);
    // Counted under the lock, so Waits reports a stream only while the gate has stopped it or it
    // has yet to wake.
    ++waiting;
    opened.wait(hold, [&] { return !closed; });
    --waiting;
  }
};

// One gate for the whole process, since the loading path creates the decryption streams and a test
// holds no pointer to them. Its byte count is not reset, so tests compare differences.
inline CipherGate& GetCipherGate() {
  static CipherGate gate;
  return gate;
}

// The stream borrows its source: Close just forgets the pointer, and after it Open may bind
// another.
class GateDecryptionStream : public TLCR::TLDecryptionStream {
 public:
  void SetLastError(tl_int32 status) override { error_ = status; }
  tl_int32 GetLastError() override { return error_ ? error_ : source_ ? source_->GetLastError() : -1; }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    if (!source_) return -1;
    GetCipherGate().Pass();
    const tl_int32 n = source_->Read(buffer, count);
    tl_uint8* bytes = static_cast<tl_uint8*>(buffer);
    for (tl_int32 i = 0; i < n; ++i) {
      // Tested before the XOR, because the enciphered byte is what must not be zero. The error
      // stays until the next Open or SetLastError, so later reads return -1 as well.
      if (bytes[i] == 0) error_ = TLIO::kTLIOFailure;
      bytes[i] ^= 0x5A;
    }
    if (n > 0) GetCipherGate().deciphered += static_cast<size_t>(n);
    return error_ ? -1 : n;
  }
  bool IsReadable() override { return source_ && source_->IsReadable(); }
  tl_uint32 GetRemaining() override { return source_ ? source_->GetRemaining() : 0; }
  tl_int64 Skip(tl_int64 count) override { return source_ ? source_->Skip(count) : 0; }
  void Close() override { source_ = nullptr; }
  bool IsOpen() override { return source_ != nullptr; }
  bool Open(TLIO::TLInputStream* source) override {
    if (source_ || !source) return false;
    source_ = source;
    error_ = 0;
    return true;
  }

 private:
  TLIO::TLInputStream* source_ = nullptr;
  tl_int32 error_ = 0;
};

// Offers deciphering by stream alone. CreateParameters marks a block with kKind and
// CreateDecryptionStream accepts just that kind, so a parameter block of another cipher gets no
// stream.
class GateCipherSPI : public TLCR::TLCipherSPI {
 public:
  enum : tl_uint16 { kKind = 0x4754 };
  TLCR::TLEncryptionStream* CreateEncryptionStream(const TLCR::TLCipherParameter*, TLCR::TLCipherKey*,
                                                   TLKR::TLAllocator*) override {
    return nullptr;
  }
  TLCR::TLEncrypter* CreateEncrypter(const TLCR::TLCipherParameter*, TLCR::TLCipherKey*, TLKR::TLAllocator*) override {
    return nullptr;
  }
  TLCR::TLDecryptionStream* CreateDecryptionStream(const TLCR::TLCipherParameter* block, TLCR::TLCipherKey*,
                                                   TLKR::TLAllocator* heap) override {
    if (!block || block->GetKind() != kKind || !heap) return nullptr;
    return new (4, heap) GateDecryptionStream();
  }
  TLCR::TLSeekableDecryptionStream* CreateSeekableDecryptionStream(const TLCR::TLCipherParameter*, TLCR::TLCipherKey*,
                                                                   TLKR::TLAllocator*) override {
    return nullptr;
  }
  TLCR::TLDecrypter* CreateDecrypter(const TLCR::TLCipherParameter*, TLCR::TLCipherKey*, TLKR::TLAllocator*) override {
    return nullptr;
  }
  TLCR::TLCipherParameter* CreateParameters(const char* name, TLKR::TLAllocator* heap) override {
    if (!name || !heap || std::strcmp(name, "Gate") != 0) return nullptr;
    // Raw memory without a constructor call: Init gives the block its contents, and a failed
    // allocation is passed on as null.
    TLCR::TLCipherParameter* block =
        static_cast<TLCR::TLCipherParameter*>(TLAllocate(sizeof(TLCR::TLCipherParameter), 4, heap));
    if (block) block->Init(kKind, 0, 0, 0);
    return block;
  }
};

// Registers the gate cipher for a scope (and opens its gate at the end).
class ScopedGateCipher {
 public:
  ScopedGateCipher() { TLCR::RegisterCipher(&spi_); }
  ~ScopedGateCipher() {
    // Opened first: a stream still blocked in Pass has to get through, and the gate outlives this
    // object, so a closed one would stall the next test.
    GetCipherGate().Open();
    TLCR::UnregisterCipher(&spi_);
  }

 private:
  GateCipherSPI spi_;
};

}  // namespace rsdtest
