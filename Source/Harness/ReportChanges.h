// What the report's parts keep as it changes over the run.
//
// ReportChanges: rows of N values, each kept with the frame that first saw it when it
// differs from the row seen before (at the start: none, or a given row), up to a limit;
// written as an array of [frame, value, ...] arrays (whole numbers as integers, others as
// numbers).
// ReportMenuStateTracks: each watched menu state's changes on their own (each state
// starts at 0), up to a limit a state; written as an object with an array of [frame,
// value] arrays a state, named by its number, or one state's array alone.
// ReportMenuStateChanges: every change of the watched menu states, written as an array
// of [frame, state, value] arrays (each state starts at 0).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "Source/Harness/ProgramReport.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

template <class Value, std::size_t N>
class ReportChanges {
 public:
  using Row = std::array<Value, N>;
  // `limit` rows at most; the first row seen is kept.
  explicit ReportChanges(std::size_t limit = 256) : limit_(limit), seen_(false) { last_.fill(Value()); }
  // `limit` rows at most; `before` stands for the row seen before the first (a first row
  // equal to it is not kept).
  ReportChanges(std::size_t limit, const Row& before) : limit_(limit), seen_(true), last_(before) {}
  // The row seen in `frame`; false when it was not kept (no change, or the limit reached).
  bool Note(long frame, const Row& row) {
    const bool changed = !seen_ || row != last_;
    seen_ = true;
    last_ = row;
    if (!changed || rows_.size() >= limit_) return false;
    rows_.push_back({frame, row});
    return true;
  }
  bool Empty() const { return rows_.empty(); }
  // The rows kept, in order: the count, and each one's frame and row.
  std::size_t Count() const { return rows_.size(); }
  long FrameAt(std::size_t i) const { return rows_[i].frame; }
  const Row& RowAt(std::size_t i) const { return rows_[i].row; }
  void Write(ReportWriter& out, const char* name) const {
    out.BeginArray(name);
    for (const Kept& kept : rows_) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, kept.frame);
      for (const Value& v : kept.row) {
        if constexpr (std::is_floating_point_v<Value>) {
          out.Number(nullptr, static_cast<double>(v));
        } else {
          out.Integer(nullptr, static_cast<long long>(v));
        }
      }
      out.EndArray();
    }
    out.EndArray();
  }

 private:
  struct Kept {
    long frame;
    Row row;
  };
  std::vector<Kept> rows_;
  std::size_t limit_;
  bool seen_;
  Row last_;
};

class ReportMenuStateTracks {
 public:
  using Track = ReportChanges<tl_int32, 1>;
  // The states watched (the array must outlive the object); `limit` changes a state at most.
  ReportMenuStateTracks(const tl_int32* states, std::size_t count, std::size_t limit = 256)
      : states_(states), tracks_(count, Track(limit, {0})) {}
  // The watched states' values in `frame` (0 without the menu manager).
  void Observe(long frame, const MenuMan* menu) {
    for (std::size_t k = 0; k < tracks_.size(); ++k) tracks_[k].Note(frame, {menu ? menu->GetState(states_[k]) : 0});
  }
  // The k-th watched state's changes.
  const Track& Changes(std::size_t k) const { return tracks_[k]; }
  void Write(ReportWriter& out, const char* name) const {
    out.BeginObject(name);
    for (std::size_t k = 0; k < tracks_.size(); ++k) tracks_[k].Write(out, std::to_string(states_[k]).c_str());
    out.EndObject();
  }

 private:
  const tl_int32* states_;
  std::vector<Track> tracks_;
};

class ReportMenuStateChanges {
 public:
  // The states watched (the array must outlive the object); `limit` changes at most.
  ReportMenuStateChanges(const tl_int32* states, std::size_t count, std::size_t limit = 256)
      : states_(states), last_(count, 0), limit_(limit) {}
  // The watched states' values in `frame` (0 without the menu manager).
  void Observe(long frame, const MenuMan* menu) {
    for (std::size_t k = 0; k < last_.size(); ++k) {
      const tl_int32 value = menu ? menu->GetState(states_[k]) : 0;
      if (value != last_[k] && changes_.size() < limit_) changes_.push_back({frame, states_[k], value});
      last_[k] = value;
    }
  }
  void Write(ReportWriter& out, const char* name) const {
    out.BeginArray(name);
    for (const Change& c : changes_) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, c.frame);
      out.Integer(nullptr, c.state);
      out.Integer(nullptr, c.value);
      out.EndArray();
    }
    out.EndArray();
  }

 private:
  struct Change {
    long frame;
    tl_int32 state, value;
  };
  const tl_int32* states_;
  std::vector<tl_int32> last_;
  std::vector<Change> changes_;
  std::size_t limit_;
};

}  // namespace NS_ZARN
