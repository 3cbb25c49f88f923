// The sound messages: every request of a game thread to the sound thread is one
// self-contained message in the sound manager's ring buffer (VCRingBuffer.h).
//
// A message is an 8-byte header ("VCMS" as a 32-bit constant, the 16-bit total size,
// the category, the command) and a payload; all fields little-endian, at most
// kVCMessageMaxSize bytes for the reader to execute it. 32-bit values sit at offsets
// divisible by 4; addresses travel as 8-byte fields at offsets divisible by 8 and stay
// owned as each command says. Payload bytes a command does not use are left unset.
//
// Every layout is written once, here: the offsets and sizes of each command
// (namespace VCMsg), builders that fill a record, and typed readers of its fields.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLVC {

// "VCMS", first character in the most significant byte.
constexpr tl_uint32 kVCMessageCode = (tl_uint32('V') << 24) | (tl_uint32('C') << 16) | (tl_uint32('M') << 8) | 'S';
constexpr tl_uint32 kVCMessageHeaderSize = 8;
// The largest message the reader executes; longer ones are skipped whole.
constexpr tl_uint32 kVCMessageMaxSize = 1024;

enum VCMessageCategory : tl_uint8 {
  kVCCategoryManager = 1,
  kVCCategoryCue = 2,
  kVCCategoryEmitter = 3,
  kVCCategoryListener = 4,
  kVCCategoryBankPack = 5,
};

// Read-only access to a message's bytes (header first).
class VCMessageView {
 public:
  explicit VCMessageView(const void* bytes) : bytes_(static_cast<const tl_uint8*>(bytes)) {}

  tl_uint32 GetCode() const { return U32(0); }
  tl_uint16 GetSize() const { return U16(4); }
  tl_uint8 GetCategory() const { return bytes_[6]; }
  tl_uint8 GetCommand() const { return bytes_[7]; }

  tl_uint8 U8(tl_uint32 at) const { return bytes_[at]; }
  tl_uint16 U16(tl_uint32 at) const { return Load<tl_uint16>(at); }
  tl_uint32 U32(tl_uint32 at) const { return Load<tl_uint32>(at); }
  tl_int32 I32(tl_uint32 at) const { return Load<tl_int32>(at); }
  tl_float32 F32(tl_uint32 at) const { return Load<tl_float32>(at); }
  // An address field (8 bytes).
  void* Ptr(tl_uint32 at) const { return reinterpret_cast<void*>(Load<tl_uint64>(at)); }
  const tl_uint8* Bytes(tl_uint32 at) const { return bytes_ + at; }
  const tl_uint8* Data() const { return bytes_; }

 private:
  template <class T>
  T Load(tl_uint32 at) const {
    T v;
    std::memcpy(&v, bytes_ + at, sizeof v);
    return v;
  }
  const tl_uint8* bytes_;
};

// A message being built or read, in a record of N bytes (8-aligned).
template <tl_uint32 N>
class alignas(8) VCMessageRecord {
 public:
  static_assert(N >= kVCMessageHeaderSize && N <= 0xFFFF, "a message record holds a header and fits 16 bits");
  static constexpr tl_uint32 kCapacity = N;

  // Writes the header of a message of size bytes (size <= N).
  void Begin(tl_uint8 category, tl_uint8 command, tl_uint16 size) {
    PutU32(0, kVCMessageCode);
    PutU16(4, size);
    bytes_[6] = category;
    bytes_[7] = command;
  }

  void PutU8(tl_uint32 at, tl_uint8 v) { bytes_[at] = v; }
  void PutU16(tl_uint32 at, tl_uint16 v) { std::memcpy(bytes_ + at, &v, sizeof v); }
  void PutU32(tl_uint32 at, tl_uint32 v) { std::memcpy(bytes_ + at, &v, sizeof v); }
  void PutI32(tl_uint32 at, tl_int32 v) { std::memcpy(bytes_ + at, &v, sizeof v); }
  void PutF32(tl_uint32 at, tl_float32 v) { std::memcpy(bytes_ + at, &v, sizeof v); }
  void PutPtr(tl_uint32 at, const void* p) {
    const tl_uint64 v = reinterpret_cast<tl_uint64>(p);
    std::memcpy(bytes_ + at, &v, sizeof v);
  }
  void PutBytes(tl_uint32 at, const void* p, tl_uint32 n) { std::memcpy(bytes_ + at, p, n); }

  VCMessageView View() const { return VCMessageView(bytes_); }
  tl_uint8* Data() { return bytes_; }
  const tl_uint8* Data() const { return bytes_; }
  tl_uint16 GetSize() const { return View().GetSize(); }

 private:
  tl_uint8 bytes_[N];
};

// The record the reader executes messages from.
typedef VCMessageRecord<kVCMessageMaxSize> VCMessage;

// Offsets and sizes of the catalogue. "At" names a payload field's offset from the
// start of the message; "Size" a message's total size.
namespace VCMsg {

// ---- manager (category 1) ----
enum ManagerCommand : tl_uint8 {
  kCompleteCueCreation = 0,
  kParameterValue = 1,
  kRemoveUserParameterById = 2,
  kRemoveUserParameter = 3,
  kRemoveAllUserParameters = 4,
  kCategoryVolume = 5,
  kCategoryStop = 6,
  kCategoryPause = 7,
  kCategoryUnpause = 8,
  kMasterVolume = 9,
  kMixerImage = 10,
  kRpcImage = 11,
  kShiftOrigin = 13,
  kReverbPresetByName = 14,
  kReverbPresetByIndex = 15,
  kReverbOff = 16,
  kMixerUpdate = 17,
  kGlobalParameterByName = 19,
  kMultichannelImage = 20,
  kMultichannelUnload = 21,
};
// Command 0: cue handle, 32-bit value, name length n, n name bytes and a zero.
constexpr tl_uint32 kCreateCueHandleAt = 8, kCreateCueValueAt = 12, kCreateCueNameLengthAt = 16,
                    kCreateCueNameAt = 20, kCreateCueFixedSize = 21;
// Commands 1 and 5: 16-bit id or category index, 16-bit zero, float.
constexpr tl_uint32 kIdAt = 8, kIdValueAt = 12, kIdValueSize = 16;
constexpr tl_uint32 kRemoveAllUserParametersSize = 16;
// Command 9: float volume.
constexpr tl_uint32 kMasterVolumeAt = 8, kMasterVolumeSize = 12;
// Commands 10, 11 and 20: the image's address at 8 and its size in bytes at 16 (the
// receiver checks the image against it); command 14: the preset name's address at 8.
constexpr tl_uint32 kImageAt = 8, kImageSizeAt = 16, kImageSize = 24;
constexpr tl_uint32 kPresetNameAt = 8, kPresetNameSize = 16;
constexpr tl_uint32 kMixerUpdateSize = 12;
// Command 13: offset vector (4 floats).
constexpr tl_uint32 kShiftOriginAt = 16, kShiftOriginSize = 32;
// Command 19: float value at 8, address of the parameter name at 16.
constexpr tl_uint32 kGlobalValueAt = 8, kGlobalNameAt = 16, kGlobalParameterSize = 24;

// ---- cue (category 2) ----
enum CueCommand : tl_uint8 {
  kCuePlay = 0,
  kCueStop = 1,
  kCuePause = 2,
  kCueUnpause = 3,
  kCueSetVolume = 4,
  kCueSetPitch = 5,
  kCueRelease = 6,
  kCueUserValue = 7,
  kCueSetParameter = 8,
  kCueCommand9 = 9,
  kCueCommand10 = 10,
  kCueStartDelay = 11,
  kCueDistanceDelay = 12,
  kCueSyncCallback = 13,
  kCueStopIfLooping = 14,
  kCueStopIfLoopingRetry = 15,
  kCueSpeakerRow = 16,
  kCueSpeakerMatrix = 17,
  kCueFirstBroadcast = 18,
  kCueStopAll = 19,
  kCueSetVolumeAll = 22,
  kCueSetParameterAll = 23,
  kCueSetParameterByName = 24,
  kCueApplyParameters = 25,
  kCueBindParameters = 26,
  kCueReserved1 = 27,
  kCueReserved2On = 28,
  kCueReserved2Off = 29,
  kCueSuspendGroup = 33,
  kCueResumeGroup = 34,
  kCueStopIfMixed = 35,
  kCueVisit = 36,
};
// Commands 0 to 17: the cue handle at 8, arguments from 12.
constexpr tl_uint32 kHandleAt = 8, kHandleSize = 12;
constexpr tl_uint32 kArgAt = 12, kHandleFloatSize = 16;
// Commands 8 and 23: 16-bit parameter index at 12, float at 16.
constexpr tl_uint32 kParameterIndexAt = 12, kParameterValueAt = 16, kParameterSize = 20;
// Command 24: float at 8, address of the parameter name at 16.
constexpr tl_uint32 kParameterByNameValueAt = 8, kParameterNameAt = 16, kParameterByNameSize = 24;
// Commands 27 to 29: a 32-bit value at 8.
constexpr tl_uint32 kReservedValueAt = 8;
// Command 13: 32-bit user value at 12, callback address at 16.
constexpr tl_uint32 kSyncUserValueAt = 12, kSyncCallbackAt = 16, kSyncCallbackSize = 24;
// Command 15: the cue's address at 16.
constexpr tl_uint32 kRetryCueAt = 16, kRetrySize = 24;
// Commands 18 to 36: arguments at 8 and 12; the group commands carry the group at 12.
constexpr tl_uint32 kBroadcastSize = 12, kGroupAt = 12, kGroupSize = 16;
// Command 36: callback address at 8, user value at 16.
constexpr tl_uint32 kVisitCallbackAt = 8, kVisitUserValueAt = 16, kVisitSize = 24;

// ---- emitter (category 3) ----
enum EmitterCommand : tl_uint8 {
  kEmitterPosition = 6,
  kEmitterVelocity = 7,
  kEmitterRelease = 10,
  kEmitterAttach = 11,
};
// Command 6: handle at 8, x, y, z at 12.
constexpr tl_uint32 kEmitterPositionAt = 12, kEmitterPositionSize = 24;
// Commands 10 and 11: the emitter's address at 8; command 11's attachment address at 16.
constexpr tl_uint32 kEmitterAddressAt = 8, kEmitterReleaseSize = 16, kEmitterAttachmentAt = 16,
                    kEmitterAttachSize = 24;

// ---- listener (category 4) ----
enum ListenerCommand : tl_uint8 {
  kListenerOrientation = 0,
  kListenerMatrix = 1,
  kListenerVelocity = 2,
  kListenerCount = 3,
  kListenerWeights = 4,
  kListenerWeightMode = 5,
};
constexpr tl_uint32 kListenerAt = 8;
constexpr tl_uint32 kListenerMatrixAt = 16, kListenerMatrixSize = 80;
constexpr tl_uint32 kListenerVelocityAt = 12, kListenerVelocitySize = 24;
constexpr tl_uint32 kListenerCountSize = 48;
constexpr tl_uint32 kWeightModeAt = 8, kWeightListenerAt = 10, kWeightModeSize = 12;

// ---- bank pack (category 5) ----
enum BankPackCommand : tl_uint8 {
  kBankFinish = 0,
  kBankUnloadHandle = 1,
  kBankUnloadId = 2,
  kBankUnloadName = 3,
  kBankDestroy = 4,
  kBankUnloadAll = 5,
  kBankLoadProject = 6,
  kBankRequestLoad = 7,
  kBankRequestUnload = 8,
};
constexpr tl_uint32 kBankAt = 8, kBankSize = 12;
// Command 6: image address at 8, image size at 16, the ITL table's size at 20, the project
// name (16 bytes, the last forced to 0) at 24, the ITL table's address at 40.
constexpr tl_uint32 kProjectImageAt = 8, kProjectSizeAt = 16, kProjectItlSizeAt = 20, kProjectNameAt = 24,
                    kProjectNameBytes = 16, kProjectItlAt = 40, kProjectSize = 48;
// Commands 7 and 8: name (16 bytes) at 8, retries left at 24.
constexpr tl_uint32 kRequestNameAt = 8, kRequestNameBytes = 16, kRequestRetriesAt = 24, kRequestSize = 28;

}  // namespace VCMsg

// ---- builders ----
typedef VCMessageRecord<kVCMessageHeaderSize + 8> VCSmallMessage;  // up to 16 bytes

// A message with one 32-bit value at 8 (12 bytes): the base's PostSimpleMessage, the
// single-cue commands without arguments, the bank-pack commands.
inline VCSmallMessage VCBuildValueMessage(tl_uint8 category, tl_uint8 command, tl_uint32 value) {
  VCSmallMessage m;
  m.Begin(category, command, 12);
  m.PutU32(8, value);
  return m;
}
// A message of size bytes (up to 16) with nothing but its header.
inline VCSmallMessage VCBuildEmptyMessage(tl_uint8 category, tl_uint8 command, tl_uint16 size) {
  VCSmallMessage m;
  m.Begin(category, command, size);
  return m;
}
// A 32-bit value at 8 and a float at 12 (16 bytes).
inline VCSmallMessage VCBuildValueFloatMessage(tl_uint8 category, tl_uint8 command, tl_uint32 value, tl_float32 f) {
  VCSmallMessage m;
  m.Begin(category, command, 16);
  m.PutU32(8, value);
  m.PutF32(12, f);
  return m;
}
// Manager commands 1 and 5: 16-bit id, 16-bit zero, float (16 bytes).
inline VCSmallMessage VCBuildIdValueMessage(tl_uint8 command, tl_uint16 id, tl_float32 value) {
  VCSmallMessage m;
  m.Begin(kVCCategoryManager, command, VCMsg::kIdValueSize);
  m.PutU16(VCMsg::kIdAt, id);
  m.PutU16(VCMsg::kIdAt + 2, 0);
  m.PutF32(VCMsg::kIdValueAt, value);
  return m;
}
// An address at 8 (16 bytes): manager command 14, emitter command 10.
inline VCSmallMessage VCBuildAddressMessage(tl_uint8 category, tl_uint8 command, const void* address) {
  VCSmallMessage m;
  m.Begin(category, command, 16);
  m.PutPtr(8, address);
  return m;
}
// Manager commands 10, 11 and 20: an image and its size; the image's ownership passes
// with the message.
inline VCMessageRecord<VCMsg::kImageSize> VCBuildImageMessage(tl_uint8 command, const void* image, tl_uint32 size) {
  VCMessageRecord<VCMsg::kImageSize> m;
  m.Begin(kVCCategoryManager, command, VCMsg::kImageSize);
  m.PutPtr(VCMsg::kImageAt, image);
  m.PutU32(VCMsg::kImageSizeAt, size);
  return m;
}
// Manager command 19: float value, address of the name.
inline VCMessageRecord<VCMsg::kGlobalParameterSize> VCBuildGlobalParameterMessage(const char* name, tl_float32 value) {
  VCMessageRecord<VCMsg::kGlobalParameterSize> m;
  m.Begin(kVCCategoryManager, VCMsg::kGlobalParameterByName, VCMsg::kGlobalParameterSize);
  m.PutF32(VCMsg::kGlobalValueAt, value);
  m.PutPtr(VCMsg::kGlobalNameAt, name);
  return m;
}
// Emitter command 6: handle and position.
inline VCMessageRecord<VCMsg::kEmitterPositionSize> VCBuildEmitterPositionMessage(tl_uint32 handle, tl_float32 x,
                                                                                  tl_float32 y, tl_float32 z) {
  VCMessageRecord<VCMsg::kEmitterPositionSize> m;
  m.Begin(kVCCategoryEmitter, VCMsg::kEmitterPosition, VCMsg::kEmitterPositionSize);
  m.PutU32(VCMsg::kHandleAt, handle);
  m.PutF32(VCMsg::kEmitterPositionAt, x);
  m.PutF32(VCMsg::kEmitterPositionAt + 4, y);
  m.PutF32(VCMsg::kEmitterPositionAt + 8, z);
  return m;
}
// Listener command 1: listener index and a 4x4 matrix (16 floats).
inline VCMessageRecord<VCMsg::kListenerMatrixSize> VCBuildListenerMatrixMessage(tl_uint32 listener,
                                                                                const tl_float32* matrix) {
  VCMessageRecord<VCMsg::kListenerMatrixSize> m;
  m.Begin(kVCCategoryListener, VCMsg::kListenerMatrix, VCMsg::kListenerMatrixSize);
  m.PutU32(VCMsg::kListenerAt, listener);
  m.PutBytes(VCMsg::kListenerMatrixAt, matrix, 64);
  return m;
}
// Listener command 2: listener index and a velocity (3 floats).
inline VCMessageRecord<VCMsg::kListenerVelocitySize> VCBuildListenerVelocityMessage(tl_uint32 listener,
                                                                                    const tl_float32* velocity) {
  VCMessageRecord<VCMsg::kListenerVelocitySize> m;
  m.Begin(kVCCategoryListener, VCMsg::kListenerVelocity, VCMsg::kListenerVelocitySize);
  m.PutU32(VCMsg::kListenerAt, listener);
  m.PutBytes(VCMsg::kListenerVelocityAt, velocity, 12);
  return m;
}
// Listener command 3: the listener count at 8 (48 bytes).
inline VCMessageRecord<VCMsg::kListenerCountSize> VCBuildListenerCountMessage(tl_uint32 count) {
  VCMessageRecord<VCMsg::kListenerCountSize> m;
  m.Begin(kVCCategoryListener, VCMsg::kListenerCount, VCMsg::kListenerCountSize);
  m.PutU32(VCMsg::kListenerAt, count);
  return m;
}
// Listener command 5: 16-bit weight mode, 16-bit listener index.
inline VCSmallMessage VCBuildListenerWeightModeMessage(tl_uint16 mode, tl_uint16 listener) {
  VCSmallMessage m;
  m.Begin(kVCCategoryListener, VCMsg::kListenerWeightMode, VCMsg::kWeightModeSize);
  m.PutU16(VCMsg::kWeightModeAt, mode);
  m.PutU16(VCMsg::kWeightListenerAt, listener);
  return m;
}

}  // namespace TLVC
