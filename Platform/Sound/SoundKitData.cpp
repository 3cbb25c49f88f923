/*
 * Turns a project image and a sample bank image into plain records, checking each value as it is
 * read. Both parsers move one forward-only cursor through the bytes, so the order of the reads is
 * the file format itself and can't be rearranged. Links between records become table indexes,
 * checked against the tables read before them. Sample data is not read here: a bank's records only
 * say where it lies in the image.
 */
#include "Platform/Sound/SoundKitData.h"

#include <cmath>
#include <cstring>

namespace soundkit {
namespace {

// A cursor over bytes it doesn't own, so the image must outlive it. A read that fails clears ok_
// for good, and later reads then fail too.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  bool Bytes(void* out, size_t n) {
    // at_ never passes size_, so the subtraction can't wrap; at_ + n > size_ could for a huge n.
    if (!ok_ || n > size_ - at_) return ok_ = false;
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  bool U8(uint8_t* v) { return Bytes(v, 1); }
  bool U16(uint16_t* v) {
    unsigned char b[2];
    if (!Bytes(b, 2)) return false;
    *v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  // The cast restores the sign: bytes FF FF read as 65535 and become -1, the "no parent" value.
  bool I16(int* v) {
    uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool U32(uint32_t* v) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    *v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  // A finite float.
  bool F32(float* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    std::memcpy(v, &u, 4);
    // NaN must stop here, since it would pass range tests such as volume < 0, where every
    // comparison with it is false.
    if (!std::isfinite(*v)) return ok_ = false;
    return true;
  }
  bool Text(KString* out) {
    uint16_t n;
    if (!U16(&n)) return false;
    if (n > size_ - at_) return ok_ = false;
    const char* p = reinterpret_cast<const char*>(data_ + at_);
    if (std::memchr(p, 0, n)) return ok_ = false;
    out->assign(p, n);
    at_ += n;
    return true;
  }
  bool AtEnd() const { return ok_ && at_ == size_; }
  bool Ok() const { return ok_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Fills only the field that matches the type; the other two keep their defaults. An unknown type
// has no known length, so reading can't go on past it.
bool ReadProperties(Reader& in, KVec<UserProperty>* out) {
  uint16_t count;
  if (!in.U16(&count)) return false;
  out->resize(count);
  for (UserProperty& p : *out) {
    uint8_t type;
    if (!in.Text(&p.name) || !in.U8(&type)) return false;
    p.type = type;
    if (type == FMOD_EVENTPROPERTY_TYPE_INT) {
      if (!in.I32(&p.i)) return false;
    } else if (type == FMOD_EVENTPROPERTY_TYPE_FLOAT) {
      if (!in.F32(&p.f)) return false;
    } else if (type == FMOD_EVENTPROPERTY_TYPE_STRING) {
      if (!in.Text(&p.s)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadProject(const unsigned char* data, size_t size, ProjectData* out) {
  Reader in(data, size);
  char magic[5];
  uint16_t version;
  // Five bytes are compared, so the literal's terminator checks the zero byte after "FEV1".
  if (!in.Bytes(magic, 5) || std::memcmp(magic, "FEV1", 5) != 0) return false;
  if (!in.U16(&version) || version != 1 || !in.Text(&out->name) || out->name.empty()) return false;

  uint16_t count;
  if (!in.U16(&count)) return false;
  out->banks.resize(count);
  for (BankRefData& b : out->banks) {
    uint8_t flags;
    if (!in.Text(&b.name) || !in.U8(&flags) || b.name.empty()) return false;
    b.streamed = (flags & 1) != 0;
  }

  if (!in.U16(&count)) return false;
  out->categories.resize(count);
  for (size_t i = 0; i < out->categories.size(); ++i) {
    CategoryData& c = out->categories[i];
    if (!in.Text(&c.name) || !in.I16(&c.parent)) return false;
    // A parent must come earlier in the table, which rules out loops: entry 0 can only have -1,
    // entry 2 can have -1, 0 or 1. The slash is refused because it separates names in paths.
    if (c.name.empty() || c.name.find('/') != KString::npos || c.parent < -1 || c.parent >= static_cast<int>(i))
      return false;
  }

  if (!in.U16(&count)) return false;
  out->groups.resize(count);
  for (size_t i = 0; i < out->groups.size(); ++i) {
    GroupData& g = out->groups[i];
    if (!in.Text(&g.name) || !in.I16(&g.parent) || !ReadProperties(in, &g.properties)) return false;
    if (g.name.empty() || g.name.find('/') != KString::npos || g.parent < -1 || g.parent >= static_cast<int>(i))
      return false;
  }

  if (!in.U16(&count)) return false;
  out->events.resize(count);
  for (EventData& e : out->events) {
    uint16_t group, bank, sample;
    if (!in.Text(&e.name) || !in.U16(&group) || !in.I16(&e.category) || !in.F32(&e.volume) || !in.F32(&e.pitch) ||
        !in.I32(&e.property14) || !in.I32(&e.property35) || !in.U8(&e.flags) || !in.F32(&e.minDistance) ||
        !in.F32(&e.maxDistance) || !in.U16(&bank) || !in.U16(&sample))
      return false;
    if (e.name.empty() || e.name.find('/') != KString::npos) return false;
    if (group >= out->groups.size()) return false;
    if (e.category < -1 || e.category >= static_cast<int>(out->categories.size())) return false;
    if (bank != 0xFFFF && bank >= out->banks.size()) return false;
    // Pitch is a frequency ratio of at most 16, as the event's setters allow.
    if (e.volume < 0 || e.pitch <= 0 || e.pitch > 16 || e.minDistance < 0 || e.maxDistance < 0) return false;
    e.group = group;
    e.bank = bank == 0xFFFF ? -1 : bank;
    // Kept unchecked, as the bank's sample table is in another image; check it against that table
    // before use.
    e.sample = sample;
    uint16_t n;
    if (!in.U16(&n)) return false;
    e.parameters.resize(n);
    for (ParameterData& p : e.parameters) {
      if (!in.Text(&p.name) || !in.F32(&p.minimum) || !in.F32(&p.maximum) || p.maximum < p.minimum) return false;
    }
    if (!ReadProperties(in, &e.properties)) return false;
    if (!in.U16(&n)) return false;
    e.syncPoints.resize(n);
    for (SyncPointData& s : e.syncPoints) {
      if (!in.Text(&s.name) || !in.U32(&s.frame)) return false;
    }
  }
  return in.AtEnd();
}

bool ReadSampleBank(const unsigned char* data, size_t size, KVec<SampleData>* out) {
  Reader in(data, size);
  char magic[4];
  uint32_t count;
  if (!in.Bytes(magic, 4) || std::memcmp(magic, "SBK1", 4) != 0 || !in.U32(&count)) return false;
  // Every record takes at least 23 bytes: a count beyond the image is damage.
  if (count > size / 23) return false;
  out->resize(count);
  for (SampleData& s : *out) {
    uint8_t channels;
    if (!in.Text(&s.name) || !in.U8(&channels) || !in.U32(&s.rate) || !in.U32(&s.frames) || !in.U32(&s.loopStart) ||
        !in.U32(&s.loopEnd) || !in.U32(&s.offset))
      return false;
    if (channels != 1 && channels != 2) return false;
    if (s.rate < 8000 || s.rate > 192000) return false;
    s.channels = channels;
    if (s.loopEnd == 0) s.loopEnd = s.frames;
    // The loop is half-open, start < end <= frames. A sample without frames can't meet that, so it
    // is accepted with an empty loop.
    if (s.loopEnd > s.frames || s.loopStart >= s.loopEnd) {
      if (s.frames != 0) return false;
      s.loopStart = s.loopEnd = 0;
    }
    // 64 bits are needed: 0x40000000 stereo frames take 0x100000000 bytes, which would wrap to 0
    // in 32.
    uint64_t bytes = static_cast<uint64_t>(s.frames) * channels * 2;
    if (s.offset > size || bytes > size - s.offset || (s.offset & 1) != 0) return false;
  }
  // Unlike a project, a bank has its sample data after the table, so bytes left over are expected.
  return in.Ok();
}

}  // namespace soundkit
