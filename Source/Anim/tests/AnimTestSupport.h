// Fixtures of the animation tests: time-act files and binders from the project's writers,
// and a capture of the animation layer's assertions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Source/Anim/AnimAssert.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace animtest {

// The assertions raised while it lives: (source, line).
class AssertCapture {
 public:
  // Swaps the hook in and keeps the old one for the destructor. The record is emptied here, so a
  // second capture started while one lives also wipes what the first has seen.
  AssertCapture() : previous_(NS_ZARN::SetAnimAssertHook(&Hook)) { Seen().clear(); }
  ~AssertCapture() { NS_ZARN::SetAnimAssertHook(previous_); }
  const std::vector<std::pair<std::string, int>>& Raised() const { return Seen(); }
  // Both parts must match exactly, the source as the full string that the assertion passes.
  bool Has(const char* source, int line) const {
    for (const auto& a : Seen())
      if (a.first == source && a.second == line) return true;
    return false;
  }

 private:
  // The hook is a plain function without an object, so the record is a static shared by all
  // captures; the reference from Raised() shows later captures' assertions as well.
  static std::vector<std::pair<std::string, int>>& Seen() {
    static std::vector<std::pair<std::string, int>> seen;
    return seen;
  }
  static void Hook(const char* source, tl_int32 line, const char*) { Seen().emplace_back(source, line); }
  NS_ZARN::AnimAssertHook previous_;
};

inline gwtools::TaeEventDesc Event(float start, float end, int type, std::vector<std::uint32_t> params = {}) {
  gwtools::TaeEventDesc e;
  e.start = start;
  e.end = end;
  e.type = type;
  e.params = std::move(params);
  return e;
}

inline gwtools::TaeAnimDesc Anim(int id, std::vector<gwtools::TaeEventDesc> events = {}) {
  gwtools::TaeAnimDesc a;
  a.id = id;
  a.events = std::move(events);
  return a;
}

// The default name serves tests whose entries are told apart by id alone; shared package entries
// need a real one.
inline gwtools::Bnd3Entry BinderEntry(std::uint32_t id, std::string data, const char16_t* name = u"x") {
  gwtools::Bnd3Entry e;
  e.id = id;
  e.name = name;
  e.data = std::move(data);
  return e;
}

inline std::string Binder(const std::vector<gwtools::Bnd3Entry>& entries) {
  std::string file, data;
  gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, nullptr);
  return file;
}

}  // namespace animtest
