// A fresh set of parameter and bank managers for every test, files written by paramgen,
// and a recording stand-in for the draw-parameter manager and the solo manager.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamRouting.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/Param/Paramtdf.h"
#include "tools/paramgen/ParamWriter.h"

namespace paramtest {

using paramgen::Bytes;

// Copies four bytes in the host's byte order, so the offset need not be a multiple of 4. The range
// is unchecked: at + 4 must not pass the end of b, which is never grown here.
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
inline std::uint32_t GetU32(const void* p, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(p) + at, 4);
  return v;
}

// A table of rows {id, 4-byte row holding the id plus 1000}.
inline Bytes Table(const std::string& type, const std::vector<std::uint32_t>& ids, std::size_t rowSize = 4) {
  paramgen::ParamTable t;
  t.typeName = type;
  for (std::uint32_t id : ids) {
    paramgen::RowBuilder row;
    row.U32(id + 1000);
    // A rowSize below 4 still gives a 4-byte row. Id 7 with rowSize 12 becomes 1007 plus 8 bytes
    // from Pad, under the name "row7".
    if (rowSize > 4) row.Pad(rowSize - 4);
    t.rows.push_back({id, "row" + std::to_string(id), row.Get()});
  }
  return paramgen::WriteParamTable(t);
}

// Notes calls in the order they arrive. The first half of a pair is the kind for attached, the
// slot for the two detach lists and a plain 0 for the solo calls. The table pointers are not
// owned, so after a table is deleted they may be compared but not followed.
struct RecordingLinks : NS_ZARN::ParamDrawBankLink, NS_ZARN::ParamSoloLink {
  std::vector<std::pair<int, NS_ZARN::ParamResCap*>> attached, detached, lightDetached, registered, unregistered;
  // Set to false to make RegisterTable refuse; the refused call is still recorded.
  bool acceptSolo = true;
  void AttachParamBank(tl_int32 kind, NS_ZARN::ParamResCap* t) override { attached.push_back({kind, t}); }
  void DetachParamBank(tl_int32 slot, NS_ZARN::ParamResCap* t) override { detached.push_back({slot, t}); }
  void DetachLightBank(tl_int32 slot, NS_ZARN::ParamResCap* t) override { lightDetached.push_back({slot, t}); }
  bool RegisterTable(NS_ZARN::ParamResCap* t) override {
    registered.push_back({0, t});
    return acceptSolo;
  }
  bool UnregisterTable(NS_ZARN::ParamResCap* t) override {
    unregistered.push_back({0, t});
    return true;
  }
};

class ParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
    ASSERT_TRUE(NS_ZARN::EnemyBankMan::Create());
    ASSERT_TRUE(NS_ZARN::AIBankMan::Create());
    ASSERT_TRUE(NS_ZARN::ThrowBankMan::Create());
    ASSERT_TRUE(NS_ZARN::GameBankMan::Create());
  }
  void TearDown() override {
    // Whatever a test left loaded goes first, tables before their definitions; the
    // links a test set are its own locals.
    NS_ZARN::ParamSetDrawBankLink(nullptr);
    NS_ZARN::ParamSetSoloLink(nullptr);
    Clear(NS_ZARN::ParamMan::GetInstance()->GetTable());
    Clear(NS_ZARN::ParamdefMan::GetInstance()->GetTable());
    Clear(NS_ZARN::ParamtdfMan::GetInstance()->GetTable());
    // The bank managers go in reverse order of creation, and the parameter managers last, since
    // the clearing above still needs their instances.
    NS_ZARN::GameBankMan::Destroy();
    NS_ZARN::ThrowBankMan::Destroy();
    NS_ZARN::AIBankMan::Destroy();
    NS_ZARN::EnemyBankMan::Destroy();
    NS_ZARN::DestroyParamManagers();
  }
  // Deletes capsules directly instead of releasing them, so one loaded twice under the same name
  // still goes in a single pass. ForEach has to tolerate removal of the entry it is visiting.
  static void Clear(const NS_ZARN::ResNameHashTable& table) {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(table);
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      // Must come before the delete, or the table would keep a pointer to freed memory.
      t.Remove(c);
      TLDelete(c);
    });
  }
  NS_ZARN::ParamResCap* Load(const tl_wchar* name, const Bytes& bytes) {
    return NS_ZARN::ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  // Tests often pass a temporary and read the capsule afterwards, so the capsule must not depend
  // on these bytes outliving the call.
  NS_ZARN::ParamdefResCap* LoadDef(const tl_wchar* name, const Bytes& bytes) {
    return NS_ZARN::ParamdefMan::GetInstance()->LoadParamdef(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  NS_ZARN::ParamtdfResCap* LoadTdf(const tl_wchar* name, const Bytes& bytes) {
    return NS_ZARN::ParamtdfMan::GetInstance()->LoadParamtdf(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
};

}  // namespace paramtest
