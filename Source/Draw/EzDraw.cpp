/*
 * Records debug drawing as a packed stream of commands in a memory block and later plays that
 * stream back into a sink. Setters change the current state and mark dirty bits; a draw call first
 * flushes the dirty fields as a state record, then appends its own command. Each command begins
 * with the address of the function that replays it, and that function consumes the arguments
 * behind it. The stream holds no command lengths, so writer and reader must agree on order, sizes
 * and alignments. The free functions at the end turn positions, radii and frames into the world
 * matrices that the shape commands carry.
 */
#include "Source/Draw/EzDraw.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Orientation.h"
#include "Math/Matrix.h"
#include "Math/Vector.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

void EzDrawState::Reset() {
  texture = 0;
  blendMode = 0;
  frameSetting = 0;
  for (int i = 0; i < 4; ++i) primaryColor[i] = secondaryColor[i] = 1.0f;
  worldMatrix = Mtx34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  textMode = 0;
  textColor = 0xFFFFFFFFu;
  textSize = 28.0f;
  textScale[0] = textScale[1] = 1.0f;
  // Assigned, not or-ed: pending field bits are dropped because the reader restores the same
  // defaults when it sees the reset bit. A texture set right after this gives a dirty mask of 0x3.
  dirty = kDirtyReset;
}

namespace {

// Comparing bits means 0.0 against -0.0 counts as a change, while a NaN with the same bits does
// not.
bool SetColorIfChanged(tl_float32 (&stored)[4], const tl_float32 (&color)[4]) {
  if (std::memcmp(stored, color, sizeof stored) == 0) return false;
  std::memcpy(stored, color, sizeof stored);
  return true;
}

}  // namespace

void EzDrawState::SetTexture(tl_uint32 value) {
  if (value == texture) return;
  texture = value;
  dirty |= kDirtyTexture;
}

void EzDrawState::SetWorldMatrix(const Mtx34& m) {
  if (std::memcmp(&m, &worldMatrix, sizeof m) == 0) return;
  worldMatrix = m;
  dirty |= kDirtyWorldMatrix;
}

namespace {

// The fields of a state record in their order: bit, size, alignment.
struct EzRecordField {
  tl_uint32 bit;
  tl_uint32 size;
  tl_uint32 alignment;
};
// WriteRecord and ReadRecord both walk this table, so its order is the layout of the record; text
// colour comes before text size although its bit is higher. With all ten fields present the
// colours sit at 16 and 32, the matrix at 48, the text fields from 96, and the record ends at 116.
constexpr EzRecordField kEzRecordFields[] = {
    {EzDrawState::kDirtyTexture, 4, 4},         {EzDrawState::kDirtyBlendMode, 4, 4},
    {EzDrawState::kDirtyFrameSetting, 4, 4},    {EzDrawState::kDirtyPrimaryColor, 16, 16},
    {EzDrawState::kDirtySecondaryColor, 16, 16}, {EzDrawState::kDirtyWorldMatrix, 48, 16},
    {EzDrawState::kDirtyTextMode, 4, 4},        {EzDrawState::kDirtyTextColor, 4, 4},
    {EzDrawState::kDirtyTextSize, 4, 4},        {EzDrawState::kDirtyTextScale, 8, 4},
};

void* EzStateFieldOf(EzDrawState& s, tl_uint32 bit) {
  switch (bit) {
    case EzDrawState::kDirtyTexture: return &s.texture;
    case EzDrawState::kDirtyBlendMode: return &s.blendMode;
    case EzDrawState::kDirtyFrameSetting: return &s.frameSetting;
    case EzDrawState::kDirtyPrimaryColor: return s.primaryColor;
    case EzDrawState::kDirtySecondaryColor: return s.secondaryColor;
    case EzDrawState::kDirtyWorldMatrix: return &s.worldMatrix;
    case EzDrawState::kDirtyTextMode: return &s.textMode;
    case EzDrawState::kDirtyTextColor: return &s.textColor;
    case EzDrawState::kDirtyTextSize: return &s.textSize;
    // Stands for the text scale, the one bit of the table without a case of its own; a new field
    // needs its case here as well as its table row.
    default: return s.textScale;
  }
}

// Rounds up to a multiple of the alignment, which must be a power of two: 20 at alignment 16 gives
// 35 & ~15 = 32.
tl_uint32 EzRecordAlign(tl_uint32 offset, tl_uint32 alignment) { return (offset + alignment - 1) & ~(alignment - 1); }

}  // namespace

// Runs once without a block to measure and once with it to write; both passes pick the same fields
// as long as dirty does not change in between. With texture and primary colour dirty, the mask
// takes bytes 0 to 4, the texture 4 to 8, the colour 16 to 32, and the size is 32.
tl_uint32 EzDrawState::WriteRecord(tl_uint32 mask, tl_uint8* block) {
  // A pending reset goes out with whichever group is flushed first. Dirty fields outside the mask
  // keep their bits and follow in a later record, which no longer carries the reset.
  const tl_uint32 selected = dirty & (mask | kDirtyReset);
  tl_uint32 end = 4;
  if (block) std::memcpy(block, &selected, 4);
  for (const EzRecordField& f : kEzRecordFields) {
    if ((selected & f.bit) == 0) continue;
    const tl_uint32 at = EzRecordAlign(end, f.alignment);
    if (block) std::memcpy(block + at, EzStateFieldOf(*this, f.bit), f.size);
    end = at + f.size;
  }
  if (block) dirty &= ~selected;
  return end;
}

tl_uint32 EzDrawState::ReadRecord(const tl_uint8* block) {
  tl_uint32 mask;
  std::memcpy(&mask, block, 4);
  // Must come before the fields are copied, or the defaults would overwrite the values the record
  // brings.
  if (mask & kDirtyReset) Reset();
  tl_uint32 end = 4;
  for (const EzRecordField& f : kEzRecordFields) {
    if ((mask & f.bit) == 0) continue;
    const tl_uint32 at = EzRecordAlign(end, f.alignment);
    std::memcpy(EzStateFieldOf(*this, f.bit), block + at, f.size);
    end = at + f.size;
  }
  // Clears the reset bit that Reset may have left; a replayed state has nothing to flush.
  dirty = 0;
  return end;
}

void EzDrawState::SetBlendMode(tl_uint32 value) {
  if (value == blendMode) return;
  blendMode = value;
  dirty |= kDirtyBlendMode;
}

void EzDrawState::SetFrameSetting(tl_uint32 value) {
  if (value == frameSetting) return;
  frameSetting = value;
  dirty |= kDirtyFrameSetting;
}

void EzDrawState::SetPrimaryColor(const tl_float32 (&color)[4]) {
  if (SetColorIfChanged(primaryColor, color)) dirty |= kDirtyPrimaryColor;
}

void EzDrawState::SetSecondaryColor(const tl_float32 (&color)[4]) {
  if (SetColorIfChanged(secondaryColor, color)) dirty |= kDirtySecondaryColor;
}

// ---- the command buffer

void EzDrawCommandBuffer::Restart(tl_uint32 capacity, void* memory) {
  // Null memory gets capacity 0, and Place and WriteAligned then drop what they are given without
  // a trace. The draw state is not touched here, so the caller resets it separately.
  SetBuffer(memory ? capacity : 0, memory, nullptr);
  stopped_ = false;
}

// Works out all addresses before writing anything, so a command that does not fit leaves the
// stream and cursor as they were. On success the cursor is already past the arguments, and the
// caller must fill every returned slot before a replay. With 8-byte pointers and the cursor at
// offset 8, a line puts its executor at 8, its points at 16 and 32, and the cursor at 48.
bool EzDrawCommandBuffer::Place(Executor executor, const tl_size* sizes, const tl_size* alignments, tl_int32 count,
                                tl_uint8** out) {
  tl_uint8* base = GetMemory();
  if (stopped_ || !base) return false;
  const tl_uint8* limit = base + GetCapacity();
  tl_uint8* at = TLHG::HGAlignUp(GetCursor(), alignof(Executor));
  tl_uint8* const executorAt = at;
  at += sizeof(Executor);
  for (tl_int32 i = 0; i < count; ++i) {
    at = TLHG::HGAlignUp(at, alignments[i]);
    out[i] = at;
    at += sizes[i];
  }
  // An exact fit is refused too. The stop also holds for smaller commands that would still fit,
  // since they could depend on a state record that was dropped.
  if (at >= limit) {
    stopped_ = true;
    TLTrace("EzDraw: a command does not fit in the %u-byte block; recording stops for this frame", GetCapacity());
    return false;
  }
  std::memcpy(executorAt, &executor, sizeof executor);
  SetCursor(at);
  return true;
}

// Stores the bare value with no executor ahead of it, unlike the commands laid out by Place.
tl_uint8* EzDrawCommandBuffer::WriteAligned(const void* value, tl_size bytes) {
  tl_uint8* base = GetMemory();
  if (stopped_ || !base) return nullptr;
  const tl_uint8* limit = base + GetCapacity();
  tl_uint8* at = TLHG::HGAlignUp(GetCursor(), 16);
  // The first test must come first: with at beyond limit the difference is negative and would turn
  // into a huge unsigned size.
  if (at >= limit || bytes >= static_cast<tl_size>(limit - at)) {
    // Aligning can carry the address past the end of the block; the cursor is not moved there.
    if (at <= limit) SetCursor(at);
    stopped_ = true;
    TLTrace("EzDraw: a %u-byte write does not fit in the %u-byte block; recording stops for this frame",
            static_cast<tl_uint32>(bytes), GetCapacity());
    return nullptr;
  }
  std::memcpy(at, value, bytes);
  SetCursor(at + bytes);
  return at;
}

Mtx34* EzDrawCommandBuffer::WriteMatrix34Copy(const Mtx34& m) {
  // The pointer leads into the current block, so the matrix lasts until that block is recorded
  // into again.
  return reinterpret_cast<Mtx34*>(WriteAligned(&m, sizeof m));
}

bool EzDrawCommandBuffer::WriteVectors6(const Vec4 (&vectors)[6]) {
  return WriteAligned(vectors, sizeof vectors) != nullptr;
}

bool EzDrawCommandBuffer::WriteMatrix44(const Mtx44& m) { return WriteAligned(&m, sizeof m) != nullptr; }

void EzDrawCommandBuffer::FlushState(tl_uint32 mask) {
  // A pending reset forces a record even when no field of the mask has changed.
  if (mask == 0 || (state.dirty & (mask | EzDrawState::kDirtyReset)) == 0) return;
  const tl_size size = state.WriteRecord(mask, nullptr);
  // Field offsets count from the start of the record, so the start needs the strictest alignment
  // of its fields; RunState aligns to the same 16.
  const tl_size alignment = 16;
  tl_uint8* block;
  // When there is no room the dirty bits stay set, as the writing pass has not run.
  if (!Place(&RunState, &size, &alignment, 1, &block)) return;
  state.WriteRecord(mask, block);
}

void EzDrawCommandBuffer::AddLine3DCommand(const Vec4& a, const Vec4& b) {
  const tl_size sizes[2] = {16, 16}, alignments[2] = {16, 16};
  tl_uint8* at[2];
  if (!Place(&RunLine3D, sizes, alignments, 2, at)) return;
  std::memcpy(at[0], &a, 16);
  std::memcpy(at[1], &b, 16);
}

// The kind is not stored as an argument: each kind has its own RunShape instance, so the executor
// address tells them apart. A kind outside the switch records nothing.
void EzDrawCommandBuffer::AddShapeCommand(EzDrawShapeKind kind, const Mtx34& world) {
  Executor run = nullptr;
  switch (kind) {
    case kEzDrawSphere: run = &RunShape<kEzDrawSphere>; break;
    case kEzDrawCylinder: run = &RunShape<kEzDrawCylinder>; break;
    case kEzDrawBox: run = &RunShape<kEzDrawBox>; break;
    case kEzDrawCapsule: run = &RunShape<kEzDrawCapsule>; break;
    case kEzDrawAxes: run = &RunShape<kEzDrawAxes>; break;
  }
  if (!run) return;
  const tl_size size = sizeof(Mtx34), alignment = 16;
  tl_uint8* at;
  if (!Place(run, &size, &alignment, 1, &at)) return;
  std::memcpy(at, &world, sizeof world);
}

// Mirrors the align-then-advance step of Place, so an executor must read its items in recorded
// order with the same sizes and alignments. The result points into the recording itself.
const tl_uint8* EzDrawCommandBuffer::Read(tl_size bytes, tl_size alignment) {
  tl_uint8* p = TLHG::HGAlignUp(readCursor_, alignment);
  readCursor_ = p + bytes;
  return p;
}

// Moves the cursor by hand instead of through Read, because the length of a record is known only
// once its mask has been read.
void EzDrawCommandBuffer::RunState(EzDrawCommandBuffer* buffer) {
  const tl_uint8* block = TLHG::HGAlignUp(buffer->readCursor_, 16);
  buffer->readCursor_ = const_cast<tl_uint8*>(block) + buffer->replayState_->ReadRecord(block);
}

void EzDrawCommandBuffer::RunLine3D(EzDrawCommandBuffer* buffer) {
  Vec4 a, b;
  std::memcpy(&a, buffer->Read(16, 16), 16);
  std::memcpy(&b, buffer->Read(16, 16), 16);
  // The points are read even without a sink, since the cursor has to reach the next command either
  // way.
  if (buffer->sink_) buffer->sink_->Line(a, b, *buffer->replayState_);
}

// Instantiated through the switch in AddShapeCommand; the template argument gives back the kind
// that the stream does not spell out.
template <EzDrawShapeKind kKind>
void EzDrawCommandBuffer::RunShape(EzDrawCommandBuffer* buffer) {
  Mtx34 m;
  std::memcpy(&m, buffer->Read(sizeof m, 16), sizeof m);
  if (buffer->sink_) buffer->sink_->Shape(kKind, m, *buffer->replayState_);
}

// Starts from a default state, so a block must contain every state change its commands rely on.
// The cursor, state and sink are members, so one buffer can run one replay at a time. A null sink
// walks the stream without reporting.
void EzDrawCommandBuffer::Replay(EzDrawReplaySink* sink) {
  const tl_uint8* end = GetCursor();
  if (!GetMemory() || !end) return;
  EzDrawState replay;
  replayState_ = &replay;
  sink_ = sink;
  readCursor_ = GetMemory();
  while (true) {
    tl_uint8* at = TLHG::HGAlignUp(readCursor_, alignof(Executor));
    // Aligning past the last command may step over the end, hence not an equality test. An empty
    // recording leaves here at once.
    if (at >= end) break;
    Executor run;
    std::memcpy(&run, at, sizeof run);
    // Must be set before the call, as the executor reads its arguments from here on.
    readCursor_ = at + sizeof run;
    run(this);
  }
  readCursor_ = nullptr;
  // The state is a local of this function, so the pointer must not outlive it.
  replayState_ = nullptr;
  sink_ = nullptr;
}

// ---- EzDraw

EzDraw::EzDraw(TLHG::HGSystem* system, tl_uint32 entity, tl_uint32 blockSize, TLKR::TLAllocator* heap)
    : system_(system), entity_(entity), blockSize_(blockSize), heap_(heap ? heap : ZarnDrawCommandBuffer::GetHeap()) {
  // Alignment 16 matches the strictest item of the stream. A null block is accepted: Restart gives
  // it capacity 0 and its frame records nothing.
  for (tl_uint8*& block : blocks_) block = static_cast<tl_uint8*>(TLAllocate(blockSize_, 16, heap_));
  buffer_.Restart(blockSize_, blocks_[0]);
  buffer_.state.Reset();
}

EzDraw::~EzDraw() {
  // The buffer lets go of its window before the blocks are freed, so it does not keep pointing
  // into released memory.
  buffer_.SetBuffer(0, nullptr, nullptr);
  for (tl_uint8*& block : blocks_) {
    if (block) TLDeallocateToHeap(block, heap_);
    block = nullptr;
  }
}

void EzDraw::FlipBuffers() {
  // The hand-over reads the block index and the cursor, so it has to come before both are moved
  // on. Without an entity the finished recording is simply left behind.
  if (entity_) {
    HGCommandWriter::EzDrawHandOver(system_->GetWriter(), entity_, blockSize_, blocks_[blockIndex_],
                                    buffer_.GetCursor());
  }
  blockIndex_ = (blockIndex_ + 1) % kBlocks;
  tl_uint8* block = blocks_[blockIndex_];
  buffer_.Restart(blockSize_, block);
  // Each block is replayed from defaults, so the writing side must start there too; otherwise a
  // setter could find its value unchanged and the new block would lack it. Callers therefore set
  // their state again after each flip.
  buffer_.state.Reset();
}

void EzDraw::DrawLine(const Vec4& a, const Vec4& b) {
  // The flush must come first, because a replayed command is drawn in the state built up by the
  // records before it.
  buffer_.FlushState(EzDrawState::kShapeFields);
  buffer_.AddLine3DCommand(a, b);
}

// The matrix travels as the command's own argument; the world matrix of the draw state is neither
// used nor changed by it.
#define GW_EZDRAW_SHAPE(Name, Kind)                \
  void EzDraw::Name(const Mtx34& world) {          \
    buffer_.FlushState(EzDrawState::kShapeFields); \
    buffer_.AddShapeCommand(Kind, world);          \
  }
GW_EZDRAW_SHAPE(DrawSphere, kEzDrawSphere)
GW_EZDRAW_SHAPE(DrawCylinder, kEzDrawCylinder)
GW_EZDRAW_SHAPE(DrawBox, kEzDrawBox)
GW_EZDRAW_SHAPE(DrawCapsule, kEzDrawCapsule)
GW_EZDRAW_SHAPE(DrawAxes, kEzDrawAxes)
#undef GW_EZDRAW_SHAPE

// ---- drawing helpers

namespace {

// Scale (sx, sy, sz), then the rotation, then the translation: column-vector form.
Mtx34 EzScaleRotateTranslate(tl_float32 sx, tl_float32 sy, tl_float32 sz, const Mtx34& rotation, const Vec4& t) {
  Mtx34 m;
  const tl_float32 s[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r) {
    // Scaling column c scales input axis c before the rotation acts. With the identity, scale 2
    // and translation (5, 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
    for (int c = 0; c < 3; ++c) m.m[r][c] = rotation.m[r][c] * s[c];
  }
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  return m;
}

// The unit shape along y turned onto b -> a, scaled by the radius and the length.
Mtx34 EzTwoPointFrame(const Vec4& a, const Vec4& b, tl_float32 radius) {
  const Vec4 d = {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
  const tl_float32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  Mtx34 rotation = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  // Equal points give no direction to turn to, so the identity stays and the y scale of 0 flattens
  // the shape.
  if (length > 0.0f) {
    const Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    Quat q;
    QuatRotationBetween(&up, &q, &d);
    Mtx34FromQuat(&rotation, &q);
  }
  // The unit shape starts at y = 0, so its base goes to b. For a = (0, 5, 0) and b = (0, 2, 0) the
  // length is 3, and y from 0 to 1 maps to 2 up to 5.
  return EzScaleRotateTranslate(radius, length, radius, rotation, b);
}

}  // namespace

void EzDrawSphere(const Vec4& position, EzDraw* ezDraw, tl_float32 radius) {
  if (!ezDraw) return;
  const Mtx34 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  ezDraw->DrawSphere(EzScaleRotateTranslate(radius, radius, radius, identity, position));
}

void EzDrawCapsule(const Vec4& a, const Vec4& b, EzDraw* ezDraw, tl_float32 radius) {
  if (ezDraw) ezDraw->DrawCapsule(EzTwoPointFrame(a, b, radius));
}

void EzDrawCylinder(const Vec4& a, const Vec4& b, EzDraw* ezDraw, tl_float32 radius) {
  if (ezDraw) ezDraw->DrawCylinder(EzTwoPointFrame(a, b, radius));
}

void EzDrawYawBox(const Vec4& centre, const tl_float32 (&extents)[3], tl_float32 yaw, EzDraw* ezDraw) {
  if (!ezDraw) return;
  Mtx34 rotation;
  Mtx34RotationY(&rotation, yaw);
  // The unit box has edge 1 about its centre, so an extent of 2 reaches 1 to either side.
  ezDraw->DrawBox(EzScaleRotateTranslate(extents[0], extents[1], extents[2], rotation, centre));
}

void EzDrawArrow(const Vec4& origin, const Vec4& direction, tl_float32 length, tl_float32 head, EzDraw* ezDraw) {
  if (!ezDraw) return;
  // The direction is used as given: (0, 0, 2) with length 3 puts the tip 6 away, and the head
  // grows with it in the same way.
  const Vec4 tip = {origin.x + direction.x * length, origin.y + direction.y * length,
                    origin.z + direction.z * length, 0.0f};
  ezDraw->DrawLine(origin, tip);
  if (head <= 0.0f) return;
  // Four barbs back from the tip, spread across the two axes perpendicular to it.
  Vec4 side = {direction.z, 0.0f, -direction.x, 0.0f};
  tl_float32 n = std::sqrt(side.x * side.x + side.z * side.z);
  // A vertical direction has no horizontal perpendicular from this formula, and dividing by n
  // would fail, so the x axis steps in.
  if (n == 0.0f) {
    side = {1.0f, 0.0f, 0.0f, 0.0f};
    n = 1.0f;
  }
  side = {side.x / n, 0.0f, side.z / n, 0.0f};
  // The cross product of direction and side. For direction (0, 0, 1) side is (1, 0, 0) and this is
  // (0, 1, 0); length 3 and head 0.5 from the origin then give barbs at (±0.5, 0, 2.5) and (0,
  // ±0.5, 2.5).
  const Vec4 up = {direction.y * side.z - direction.z * side.y, direction.z * side.x - direction.x * side.z,
                   direction.x * side.y - direction.y * side.x, 0.0f};
  const Vec4* axes[2] = {&side, &up};
  for (const Vec4* axis : axes) {
    for (tl_float32 sign : {1.0f, -1.0f}) {
      const Vec4 barb = {tip.x - direction.x * head + axis->x * head * sign,
                         tip.y - direction.y * head + axis->y * head * sign,
                         tip.z - direction.z * head + axis->z * head * sign, 0.0f};
      ezDraw->DrawLine(tip, barb);
    }
  }
}

// ---- shape recorders

namespace {

void RecordShape(EzDrawShapeKind kind, const Mtx44& world, EzDraw* ezDraw) {
  if (!ezDraw) return;
  Mtx34 m;
  Matrix34FromMatrix44(&m, &world);
  switch (kind) {
    case kEzDrawSphere: ezDraw->DrawSphere(m); break;
    case kEzDrawCylinder: ezDraw->DrawCylinder(m); break;
    case kEzDrawBox: ezDraw->DrawBox(m); break;
    case kEzDrawAxes: ezDraw->DrawAxes(m); break;
    // The capsule kind ends here and records nothing; the four record functions below do not pass
    // it.
    default: break;
  }
}

// Each basis row normalised (w left out) and times its scale; the translation stays.
Mtx44 ScaledBasis(const Mtx44& frame, tl_float32 sx, tl_float32 sy, tl_float32 sz) {
  Mtx44 out = frame;
  const tl_float32 scale[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r) {
    const tl_float32* row = frame.m[r];
    const tl_float32 s = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
    // A row (0, 3, 4) with scale 2 has s = 25 and k = 0.2, and becomes (0, 1.2, 1.6). A zero row
    // turns into NaN, as 0 times infinity does; a finite row whose squares overflow collapses to
    // zero.
    const tl_float32 k = s == 0.0f ? std::numeric_limits<tl_float32>::infinity()
                         : std::isinf(s) ? 0.0f
                                         : 1.0f / std::sqrt(s);
    for (int c = 0; c < 4; ++c) out.m[r][c] = (c < 3 ? row[c] : 0.0f) * k * scale[r];
  }
  return out;
}

}  // namespace

void EzDrawRecordSphere(const Mtx44& world, EzDraw* ezDraw) { RecordShape(kEzDrawSphere, world, ezDraw); }
void EzDrawRecordCylinder(const Mtx44& world, EzDraw* ezDraw) { RecordShape(kEzDrawCylinder, world, ezDraw); }
void EzDrawRecordAxes(const Mtx44& world, EzDraw* ezDraw) { RecordShape(kEzDrawAxes, world, ezDraw); }
void EzDrawRecordBox(const Mtx44& world, EzDraw* ezDraw) { RecordShape(kEzDrawBox, world, ezDraw); }

void EzDrawScaledSphere(const Mtx44& frame, tl_float32 radius, EzDraw* ezDraw) {
  EzDrawRecordSphere(ScaledBasis(frame, radius, radius, radius), ezDraw);
}
void EzDrawScaledCylinder(const Mtx44& frame, tl_float32 height, tl_float32 radius, EzDraw* ezDraw) {
  // Height goes to the y row because the unit cylinder runs along y; the frame's origin is thus
  // the centre of one end, not of the whole.
  EzDrawRecordCylinder(ScaledBasis(frame, radius, height, radius), ezDraw);
}
void EzDrawScaledAxes(const Mtx44& frame, tl_float32 length, EzDraw* ezDraw) {
  EzDrawRecordAxes(ScaledBasis(frame, length, length, length), ezDraw);
}

void EzDrawSphereAt(const Mtx34& frame, tl_float32 radius, EzDraw* ezDraw) {
  Mtx44 m;
  // The frame is widened to 4x4 to share the scaled path; RecordShape narrows it to 3x4 again.
  EzDrawScaledSphere(*Matrix44FromMatrix34(&m, &frame), radius, ezDraw);
}
void EzDrawCylinderAt(const Mtx34& frame, tl_float32 height, tl_float32 radius, EzDraw* ezDraw) {
  Mtx44 m;
  EzDrawScaledCylinder(*Matrix44FromMatrix34(&m, &frame), height, radius, ezDraw);
}
void EzDrawAxesAt(const Mtx34& frame, tl_float32 length, EzDraw* ezDraw) {
  Mtx44 m;
  EzDrawScaledAxes(*Matrix44FromMatrix34(&m, &frame), length, ezDraw);
}

void EzDrawBoxAt(const tl_float32 (&halfExtents)[3], const Mtx44& frame, EzDraw* ezDraw) {
  Mtx44 scale = {};
  for (int i = 0; i < 3; ++i) scale.m[i][i] = 2.0f * halfExtents[i];
  // Carries the frame's translation row over unchanged into the product.
  scale.m[3][3] = 1.0f;
  Mtx44 world;
  // The scale comes first in row-vector order, so half extents (1, 2, 3) stretch the unit box to
  // 2, 4 and 6 along the frame's own axes. Any scale already in the frame multiplies these sizes,
  // unlike in the scaled forms.
  scale.Mtx44MultiplyTo(&world, &frame);
  EzDrawRecordBox(world, ezDraw);
}

}  // namespace NS_ZARN
