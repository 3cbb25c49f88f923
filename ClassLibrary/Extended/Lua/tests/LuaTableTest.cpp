// Tables read, written and iterated from native code.
#include <map>
#include <string>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Lua/tests/LuaFixture.h"

using luatest::LuaTest;

namespace {

// Whether the table once stored in the global is still alive after the script
// dropped it: native holders that forgot a reference keep it.
const char kWatch[] = "watch = setmetatable({}, {__mode = 'v'}) watch[1] = t";
// The watch table holds its values weakly, so the entry turns nil once nothing else refers to the
// table. The second collection frees what the first could only finalize. This has to run after
// kWatch and after the native holders are gone, or dropped is false.
const char kDropped[] = "t = nil collectgarbage() collectgarbage() dropped = watch[1] == nil";

}  // namespace

TEST_F(LuaTest, IterationVisitsEachEntryOnceAndLeavesNoReferences) {
  Run("t = {a = 1, b = 2, [3] = 'three'}");
  Run(kWatch);
  {
    TLSC::TLScriptObjectHolder table;
    lua_->GetGlobal(table, "t");
    std::map<std::string, std::string> seen;
    TLSC::TLScriptIteratorHolder end = Own(table->End());
    int steps = 0;
    // The step limit ends the loop if the iterator never meets the end, so a broken traversal
    // fails the count below instead of hanging the test.
    for (TLSC::TLScriptIteratorHolder it = Own(table->Begin()); !it->Equals(*end) && steps < 10; it->Next(), ++steps) {
      TLSC::TLScriptObjectHolder key = Own(it->GetKey());
      TLSC::TLScriptObjectHolder value = Own(it->GetValue());
      // The table mixes text keys with the number key 3. Choosing the read by type turns both into
      // text, so they fit in one map.
      const std::string k = key->GetValueType() == TLSC::kTLScriptString ? key->GetString()
                                                                           : std::to_string(key->GetInteger());
      seen[k] = value->GetString();
    }
    // The map would hide an entry visited twice, because the second visit writes the same key. The
    // step count catches that.
    EXPECT_EQ(3, steps);
    const std::map<std::string, std::string> expected = {{"a", "1"}, {"b", "2"}, {"3", "three"}};
    EXPECT_EQ(expected, seen);
    // An iterator left in the middle, a clone and an element proxy also let go.
    TLSC::TLScriptIteratorHolder middle = Own(table->Begin());
    TLSC::TLScriptIteratorHolder copy = Own(middle->Clone());
    // A clone stands at the same entry as its source, although the two are separate iterator
    // objects.
    EXPECT_TRUE(copy->Equals(*middle));
    TLSC::TLScriptObjectHolder element = Own(table->GetElement("a"));
  }
  // The block above has ended and taken its holders with it. Had one been declared outside, it
  // would rightly keep the table alive and dropped would be false.
  Run(kDropped);
  EXPECT_EQ(1, Number("dropped"));
}

TEST_F(LuaTest, EmptyTablesAndIteratorsAtTheEnd) {
  TLSC::TLScriptObjectHolder table = Own(lua_->CreateTableProxy());
  TLSC::TLScriptIteratorHolder begin = Own(table->Begin());
  TLSC::TLScriptIteratorHolder end = Own(table->End());
  // For an empty table the first position is already the end, so a loop written like the one above
  // would not enter its body.
  EXPECT_TRUE(begin->Equals(*end));
  // Reading key or value at the end gives a nil proxy and no null pointer, so a caller may ask it
  // for its type.
  TLSC::TLScriptObjectHolder key = Own(end->GetKey());
  EXPECT_EQ(TLSC::kTLScriptNil, key->GetValueType());
  TLSC::TLScriptObjectHolder value = Own(end->GetValue());
  EXPECT_EQ(TLSC::kTLScriptNil, value->GetValueType());
  end->Next();  // nothing happens at the end
  EXPECT_TRUE(begin->Equals(*end));
  lua_->SetGlobal("made", table);
  Run("assert(type(made) == 'table' and next(made) == nil)");
}

TEST_F(LuaTest, FindGivesTheEntryOrTheEnd) {
  // Assigning nil in a constructor creates no entry, so a search for gone comes back with the end
  // just as for a name never used.
  Run("t = {name = 'x', [2] = 'two', [2.5] = 'half', gone = nil}");
  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptIteratorHolder end = Own(table->End());
  TLSC::TLScriptIteratorHolder byText = Own(table->Find("name"));
  // The type of the argument selects the lookup: 2 searches by integer and 2.5 by floating-point
  // number. Both keys are present with different values, so a key cut down to 2 would be noticed.
  TLSC::TLScriptIteratorHolder byInteger = Own(table->Find(2));
  TLSC::TLScriptIteratorHolder byNumber = Own(table->Find(2.5));
  TLSC::TLScriptIteratorHolder missing = Own(table->Find("gone"));
  EXPECT_FALSE(byText->Equals(*end));
  EXPECT_TRUE(missing->Equals(*end));
  TLSC::TLScriptObjectHolder value = Own(byInteger->GetValue());
  EXPECT_STREQ("two", value->GetString());
  value = Own(byNumber->GetValue());
  EXPECT_STREQ("half", value->GetString());
  TLSC::TLScriptObjectHolder keyProxy = Own(lua_->CreateStringProxy("name"));
  TLSC::TLScriptIteratorHolder byProxy = Own(table->Find(keyProxy));
  EXPECT_TRUE(byProxy->Equals(*byText));
}

TEST_F(LuaTest, ElementProxiesReadAndWriteTheirElement) {
  Run("t = {digits = '42', n = 7.9, inner = {x = 1}}");
  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptObjectHolder digits = Own(table->GetElement("digits"));
  EXPECT_EQ(TLSC::kTLScriptString, digits->GetValueType());
  // The type stays string while the content converts on reading, so "42" gives 42. In the other
  // direction the number 7.9 is cut to 7 as an integer and reads as "7.9" as text.
  EXPECT_EQ(42, digits->GetInteger());
  TLSC::TLScriptObjectHolder n = Own(table->GetElement("n"));
  EXPECT_EQ(7, n->GetInteger());
  EXPECT_STREQ("7.9", n->GetString());

  TLSC::TLScriptObjectHolder missing = Own(table->GetElement("missing"));
  EXPECT_EQ(TLSC::kTLScriptNil, missing->GetValueType());
  // The proxy remembers the table and the key, not a value. It can therefore stand for an entry
  // that does not exist yet, and the first assignment creates it.
  missing->AssignNumber(4);
  EXPECT_EQ(TLSC::kTLScriptNumber, missing->GetValueType());
  Run("assert(t.missing == 4)");
  missing->AssignString("four");
  Run("assert(t.missing == 'four')");
  Run("t.missing = 5");
  EXPECT_EQ(5, missing->GetInteger()) << "read anew on every call";

  TLSC::TLScriptObjectHolder inner = Own(table->GetElement("inner"));
  EXPECT_EQ(TLSC::kTLScriptTable, inner->GetValueType());
  TLSC::TLScriptObjectHolder x = Own(inner->GetElement("x"));
  EXPECT_EQ(1, x->GetInteger());
  inner->RemoveElement("x");
  Run("assert(t.inner.x == nil)");
  // Cloning an element proxy copies the reference and not the table. The script's comparison is
  // true only for one and the same table.
  TLSC::TLScriptObjectHolder copy = Own(inner->Clone());
  lua_->SetGlobal("alias", copy);
  Run("assert(alias == t.inner)");

  EXPECT_EQ("Treat non-table object as table", gwtest::PanicText([&] { digits->GetElement("x"); }));
  EXPECT_EQ("Try to get type ID of non user data object", gwtest::PanicText([&] { digits->GetObject(); }));
  EXPECT_FALSE(lua_->IsRunning());
}

TEST_F(LuaTest, ValueProxiesAreNotTables) {
  TLSC::TLScriptObjectHolder number = Own(lua_->CreateNumberProxy(3));
  // Each of these calls picks a different key type, and each has to panic with the same text
  // before it touches anything as a table.
  EXPECT_EQ("Treat non-table object as table", gwtest::PanicText([&] { number->GetElement(1); }));
  EXPECT_EQ("Treat non-table object as table", gwtest::PanicText([&] { number->Find("k"); }));
  EXPECT_EQ("Treat non-table object as table", gwtest::PanicText([&] { number->RemoveElement(2.0); }));
  EXPECT_EQ("Try to get type ID of non user data object", gwtest::PanicText([&] { number->GetObject(); }));
  EXPECT_FALSE(lua_->IsRunning());
  TLSC::TLScriptObjectHolder nil = Own(lua_->CreateNilProxy());
  // nil is the exception among the value proxies: it answers with a null object where a number
  // panics.
  EXPECT_EQ(nullptr, nil->GetObject().object);
  TLSC::TLScriptObjectHolder text = Own(lua_->CreateStringProxy("12.5"));
  EXPECT_EQ(12, text->GetInteger());
  EXPECT_EQ(12.5, text->GetNumber());
  // On a free-standing proxy the assignment replaces the value it holds, including its type.
  // Afterwards it is a number with no text form, unlike the element proxy for 7.9 in the test
  // above, which did give one.
  text->AssignValue(number);
  EXPECT_EQ(3, text->GetInteger());
  EXPECT_EQ(nullptr, text->GetString());
}

TEST_F(LuaTest, RemovingTheCurrentKeyKeepsTheTraversalGoing) {
  Run("t = {} for i = 1, 6 do t['k' .. i] = i end");
  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptIteratorHolder end = Own(table->End());
  int visited = 0;
  for (TLSC::TLScriptIteratorHolder it = Own(table->Begin()); !it->Equals(*end) && visited < 20; it->Next()) {
    // The entry is removed before Next moves on from its key. Lua permits clearing existing fields
    // during a traversal, so the remaining entries are still reached and all 6 are visited.
    table->RemoveElement(*it);
    TLSC::TLScriptObjectHolder key = Own(it->GetKey());
    EXPECT_NE(nullptr, key->GetString()) << "the iterator stays at its key";
    ++visited;
  }
  EXPECT_EQ(6, visited);
  Run("assert(next(t) == nil)");
}

TEST_F(LuaTest, AssignmentsThroughAnIterator) {
  Run("t = {only = 1}");
  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptIteratorHolder it = Own(table->Begin());
  // Assignments through an iterator write to the table under the current key, so the script sees
  // each one at once.
  it->AssignString("text");
  Run("assert(t.only == 'text')");
  it->AssignInteger(9);
  Run("assert(t.only == 9)");
  TLSC::TLScriptObjectHolder other = Own(lua_->CreateStringProxy("proxy"));
  it->AssignValue(other);
  Run("assert(t.only == 'proxy')");
  // A key the table lost while iterating makes the traversal end, not the process.
  TLSC::TLScriptIteratorHolder walk = Own(table->Begin());
  // Clearing the key, collecting and adding 100 new entries makes the table rebuild its storage,
  // so the key held by walk can no longer be found. Lua's own traversal raises an error for such a
  // key.
  Run("t.only = nil collectgarbage() for i = 1, 100 do t[i] = i end");
  walk->Next();
  TLSC::TLScriptIteratorHolder end = Own(table->End());
  EXPECT_TRUE(walk->Equals(*end));
  EXPECT_FALSE(lua_->IsRunning());
}

TEST_F(LuaTest, FailingMetamethodsReachTheErrorOutputNotTheProcess) {
  Run("t = setmetatable({}, {__index = function(t, k) error('bad read of ' .. k) end,\n"
      "                      __newindex = function(t, k, v) error('bad write of ' .. k) end})\n"
      "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k) end,\n"
      "                  __newindex = function(t, k, v) error('new global ' .. k) end})");
  TLSC::TLScriptObjectHolder table;
  // t already exists as a global, so this read does not set off the failing __index of the globals
  // table.
  lua_->GetGlobal(table, "t");
  TLSC::TLScriptObjectHolder element = Own(table->GetElement("x"));
  EXPECT_EQ(TLSC::kTLScriptNil, element->GetValueType());
  EXPECT_NE(std::string::npos, luatest::Errors().back().find("bad read of x"));
  element->AssignNumber(1);
  EXPECT_NE(std::string::npos, luatest::Errors().back().find("bad write of x"));
  // A failed read yields zero, so the caller gets a usable number and the error output tells what
  // happened.
  EXPECT_EQ(0, element->GetNumber());

  TLSC::TLScriptObjectHolder missing;
  lua_->GetGlobal(missing, "nowhere");
  EXPECT_EQ(TLSC::kTLScriptNil, missing->GetValueType());
  EXPECT_NE(std::string::npos, luatest::Errors().back().find("undefined global nowhere"));
  // The holder contains nil, yet assigning to an absent global still goes through __newindex,
  // which raises its error.
  lua_->SetGlobal("fresh", missing);
  EXPECT_NE(std::string::npos, luatest::Errors().back().find("new global fresh"));
  TLSC::TLScriptCallResult result;
  // Looking up the function name already fails in __index. The error becomes the call's status 1
  // and does not escape to native code.
  lua_->Call(result, "nowhere", TLSC::TLScriptArgumentList());
  EXPECT_EQ(1, result.GetCode());
  EXPECT_FALSE(lua_->IsRunning());
}
