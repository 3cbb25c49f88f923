// The engine: its state and memory, libraries, print, loading and running chunks,
// error codes and texts, the file loader, precompiled chunks, globals.
#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Lua/tests/LuaFixture.h"

using luatest::Errors;
using luatest::LuaTest;
using luatest::Printed;

namespace {

// Keeps listener callbacks in arrival order as tagged strings, so a test can check what came last
// and what came just before it. Chunk bytes go to data instead, which grows over all chunks loaded
// while the listener is attached. Nothing here clears either member, so tests look at the end of
// them.
struct RecordingListener : TLSC::TLScriptListener {
  std::vector<std::string> events;
  std::string data;
  void OnError(const char* message) override { events.push_back(std::string("error:") + message); }
  void OnPrint(const char* text) override { events.push_back(std::string("print:") + text); }
  void OnChunkData(const char* name, const void* bytes, tl_uint32 length) override {
    // A null pointer announces a new chunk, while any other pointer carries a piece of it. The
    // piece is appended with its given length because chunk bytes may contain zeros and need no
    // terminator.
    if (!bytes) {
      events.push_back(std::string("begin:") + name);
    } else {
      data.append(static_cast<const char*>(bytes), length);
    }
  }
  void OnChunkEnd(const char* name) override { events.push_back(std::string("end:") + name); }
};

}  // namespace

TEST_F(LuaTest, StateLivesOnTheEngineHeap) {
  const tl_uint32 before = heap_->allocator.CountBlocksInUse();
  EXPECT_GT(before, baseline_);
  const tl_int32 kilobytes = lua_->GetMemoryUsage();
  EXPECT_GT(kilobytes, 0);
  // Many small objects (pool blocks) and one large array (straight from the heap).
  Run("t = {} for i = 1, 2000 do t[i] = {i} end big = {} for i = 1, 20000 do big[i] = i end");
  // The array alone stores 20000 values, well over 50 kilobytes, so the margin holds even if the
  // collector frees some start-up garbage during the loops.
  EXPECT_GT(lua_->GetMemoryUsage(), kilobytes + 50);
  EXPECT_GT(heap_->allocator.CountBlocksInUse(), before);
  // Both globals have to be cleared before the collection, since a table that a global still
  // reaches survives it. The later limit leaves 20 kilobytes of slack for internal tables that may
  // stay grown.
  Run("t = nil big = nil");
  lua_->CollectGarbage();
  EXPECT_LT(lua_->GetMemoryUsage(), kilobytes + 20);
  // Every block goes back to the heap with the engine (checked in TearDown).
}

TEST_F(LuaTest, EngineIsARegisteredRuntimeClass) {
  TLRF::TLRuntimeClass* luaClass = TLRF::TLRuntimeClass::FindByName("TLLua");
  ASSERT_NE(nullptr, luaClass);
  // Descriptors are compared as pointers, so a match means the same registered class object and
  // not merely an equal name.
  EXPECT_EQ(lua_->GetRuntimeClass(), luaClass);
  EXPECT_EQ(TLRF::TLRuntimeClass::FindByName("TLScriptEngine"), luaClass->GetBaseClass());
  TLRF::TLRuntimeClass* thread = TLRF::TLRuntimeClass::FindByName("TLLuaThread");
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(thread, TLRF::TLRuntimeClass::FindByName("TLLuaMainThread")->GetBaseClass());
  EXPECT_EQ(thread, TLRF::TLRuntimeClass::FindByName("TLLuaCoroutine")->GetBaseClass());
  EXPECT_STREQ("Lua", lua_->GetName());
  EXPECT_STREQ("Lua 5.0.2", lua_->GetVersion());
}

TEST_F(LuaTest, LibraryMaskOpensItsLibraries) {
  struct Case {
    tl_uint32 mask;
    const char* present;  // globals that must be tables
    const char* absent;   // globals that must be nil
  };
  // Each absent list shows that a bit opens nothing beyond its own tables. The third mask combines
  // to 0x0C and gives string and math, while the single bit 0x10 brings both io and os. 0x3F has
  // all six bits set and gives all seven tables.
  const Case cases[] = {
      {0x01, "coroutine", "string table math io os debug"},
      {0x02, "table", "coroutine string math io os debug"},
      {0x04 | 0x08, "string math", "coroutine table io os debug"},
      {0x10, "io os", "coroutine string table math debug"},
      {0x3F, "coroutine string table math io os debug", ""},
  };
  for (const Case& c : cases) {
    // A new engine for each mask keeps the globals of one case out of the next. The globals holder
    // is declared after the engine, so C++ destroys it first, while the engine it came from still
    // exists.
    TLLU::TLLua engine(Heap(), c.mask);
    engine.SetErrorOutput(&luatest::CaptureError);
    // Read through proxies: without the base library a script could not look.
    TLSC::TLScriptObjectHolder globals(Heap(), engine.GetGlobalTableProxy());
    auto typeOf = [&](const std::string& name) {
      TLSC::TLScriptObjectHolder element(Heap(), globals->GetElement(name.c_str()));
      return element->GetValueType();
    };
    // Splits at spaces and treats the terminator as one more separator, so the last word is stored
    // before the loop breaks. "io os" yields "io" at the space and "os" at the terminator. The
    // check for an empty word keeps doubled spaces from producing a nameless entry.
    auto words = [](const char* list) {
      std::vector<std::string> out;
      std::string w;
      for (const char* p = list;; ++p) {
        if (*p == ' ' || *p == '\0') {
          if (!w.empty()) out.push_back(w);
          w.clear();
          if (!*p) break;
        } else {
          w += *p;
        }
      }
      return out;
    };
    for (const std::string& name : words(c.present)) EXPECT_EQ(TLSC::kTLScriptTable, typeOf(name)) << c.mask << " " << name;
    for (const std::string& name : words(c.absent)) EXPECT_EQ(TLSC::kTLScriptNil, typeOf(name)) << c.mask << " " << name;
    EXPECT_EQ(c.mask, engine.GetOpenedLibraries());
  }
  // Base brings the engine's own coroutine table, not the interpreter's.
  TLLU::TLLua base(Heap(), 0x01);
  // Standard Lua has no coroutine function spelled isRunning, so finding it tells the two tables
  // apart. The script also relies on assert and type, which have to come with the same mask bit.
  EXPECT_EQ(0, base.Execute("assert(type(coroutine.isRunning) == 'function')", -1));
  EXPECT_EQ(0, base.Execute("assert(type(_TLcm_.__gc) == 'function')", -1));
}

TEST_F(LuaTest, PrintJoinsTheTextsWithoutSeparatorOrLineEnd) {
  RecordingListener listener;
  lua_->SetListener(&listener);
  // Standard print would put tabs between the values and a line end after them. Here the texts are
  // simply joined, with nil written out: "1", "a" and "nil" become "1anil".
  Run("print(1, 'a', nil)");
  EXPECT_EQ("1anil", Printed());
  EXPECT_EQ("print:1anil", listener.events.back());
  Printed().clear();
  // The captured text accumulates over calls. The bare print() adds nothing to it, not even a line
  // end, so only the second call shows.
  Run("print() print(2.5, true)");
  EXPECT_EQ("2.5true", Printed());
  // The listener is a local of the test while the engine lives until TearDown, so it is detached
  // before it goes out of scope.
  lua_->SetListener(nullptr);
}

TEST_F(LuaTest, PrintWithoutOutputPrintsNothing) {
  lua_->SetPrintOutput(nullptr);
  // The assignment after print shows that a missing output does not stop the script.
  Run("print(1, 'a', nil) x = 1");
  EXPECT_EQ("", Printed());
  EXPECT_EQ(1, Number("x"));
}

TEST_F(LuaTest, PrintInsistsOnTextsFromTostring) {
  // The replacement is a plain global, so the failure shows that print looks tostring up when it
  // is called. The override cannot reach other tests because SetUp builds a new engine for each.
  EXPECT_EQ(1, lua_->Execute("tostring = function() return {} end print(1)", -1));
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(std::string::npos, Errors().back().find("`tostring' must return a string to `print'"));
}

TEST_F(LuaTest, ArithmeticHooksAreGlobals) {
  // The four type names are joined into one text, so a hook that is missing would put "nil" in its
  // place and break the comparison.
  Run("kinds = type(_tl2_add) .. type(_tl2_sub) .. type(_tl2_mul) .. type(_tl2_div)");
  EXPECT_EQ("functionfunctionfunctionfunction", Text("kinds"));
}

TEST_F(LuaTest, ErrorStrings) {
  const struct {
    tl_int32 code;
    const char* text;
  } cases[] = {{0, "No errors"},          {1, "Runtime error"},  {-1, "Runtime error"}, {2, "Syntax error"},
               {3, "Shortage of memory"}, {4, "Internal error"}, {5, "Unknown error"},  {6, "bad allocation"},
               {7, "Lua error"},          {-7, "Lua error"},     {8, "Unknown error"},  {99, "Unknown error"}};
  // The negative codes tried here give the text of their positive twins, as -7 and 7 do. Codes 8
  // and 99 lie past the named ones and share their text with 5.
  for (const auto& c : cases) EXPECT_STREQ(c.text, lua_->GetErrorString(c.code)) << c.code;
}

TEST_F(LuaTest, StatusCodesOfLoadingAndRunning) {
  RecordingListener listener;
  lua_->SetListener(&listener);
  EXPECT_EQ(2, lua_->Execute("x = = 1", -1));
  ASSERT_EQ(1u, Errors().size());
  EXPECT_NE(std::string::npos, Errors()[0].find("(no name)"));
  // A chunk that does not compile still gets its end event, and the error is reported after that.
  // The end event is therefore second to last and the error last.
  EXPECT_EQ("end:(no name)", listener.events[listener.events.size() - 2]);
  EXPECT_EQ("error:" + Errors()[0], listener.events.back());
  EXPECT_FALSE(lua_->IsRunning());

  EXPECT_EQ(1, lua_->Execute("error('boom')", -1));
  EXPECT_NE(std::string::npos, Errors().back().find("boom"));
  EXPECT_FALSE(lua_->IsRunning());

  EXPECT_EQ(0, lua_->Execute("return 1, 2, 3", -1));
  EXPECT_FALSE(lua_->IsRunning()) << "a chunk's results are not left on the stack";
  lua_->SetListener(nullptr);
}

TEST_F(LuaTest, ExecuteStringMeasuresOrTakesTheLength) {
  EXPECT_EQ(0, lua_->ExecuteString("measured", "a = 7", -1));
  EXPECT_EQ(7, Number("a"));
  const char text[] = "b = 5 garbage that is never read";
  // Five characters cover exactly "b = 5". Had the loader read further, the words behind it would
  // have made the chunk a syntax error.
  EXPECT_EQ(0, lua_->ExecuteString("cut", text, 5));
  EXPECT_EQ(5, Number("b"));
  const std::string buffer = "c = 'buffer'";
  // The end pointer is one past the last character, as with a standard iterator range.
  EXPECT_EQ(0, lua_->ExecuteBuffer("buffer", buffer.data(), buffer.data() + buffer.size()));
  EXPECT_EQ("buffer", Text("c"));
  EXPECT_EQ(2, lua_->ExecuteString("named", "(", -1));
  EXPECT_NE(std::string::npos, Errors().back().find("named"));
}

TEST_F(LuaTest, MalformedScriptsGetClearErrors) {
  // The parentheses nest 400 deep, more than the parser accepts. The expected result is an
  // ordinary syntax error, not an exhausted native stack.
  const std::string deep = "x = " + std::string(400, '(') + "1" + std::string(400, ')');
  // The length is spelled out because the text holds a zero byte: 4 signature bytes, 2 more and
  // the 7 letters make 13. Without it the string would end at the zero, after 5 bytes.
  const std::string binary = std::string("\x1bLua\x51\x00garbage", 13);
  const std::string cases[] = {
      "x = 'unterminated", "for i = 1 do end", "\xff\xfe\x00\x01", deep, binary, "return return",
  };
  for (const std::string& text : cases) {
    const size_t before = Errors().size();
    const tl_int32 code = lua_->ExecuteString("bad", text.data(), static_cast<tl_int32>(text.size()));
    EXPECT_EQ(2, code) << text.substr(0, 20);
    // A failed load has to report exactly one error, neither swallowing it nor repeating it.
    EXPECT_EQ(before + 1, Errors().size());
  }
  // Run-time faults a script can provoke.
  const char* const runtime[] = {
      "local function f() return f() + 1 end f()",  // stack overflow
      "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x",
      "x = nil + 1",
  };
  // In the first script the addition waits for the inner result, so the call is no tail call and
  // each level keeps its frame until the limit is reached. The second recurses through its own
  // __index function instead.
  for (const char* text : runtime) EXPECT_EQ(1, lua_->Execute(text, -1)) << text;
  // Errors that carry no text still reach the listener and the error output as text.
  RecordingListener listener;
  lua_->SetListener(&listener);
  for (const char* text : {"error({})", "error()"}) {
    EXPECT_EQ(1, lua_->Execute(text, -1)) << text;
    EXPECT_EQ("(error object is not a string)", Errors().back()) << text;
  }
  EXPECT_EQ("error:(error object is not a string)", listener.events.back());
  lua_->SetListener(nullptr);
  // More than the engine heap holds: the memory error, and the state goes on.
  EXPECT_EQ(3, lua_->Execute("huge = string.rep('x', 2^24)", -1));
  // The text would take 2^24 bytes, 16 MiB against a test heap of 8 MiB. Collecting here clears
  // whatever the failed attempt left behind before the next chunk needs memory.
  lua_->CollectGarbage();
  Run("still = 'usable'");
  EXPECT_EQ("usable", Text("still"));
}

TEST_F(LuaTest, CompiledChunkRunsWithExecuteCompiled) {
  // The vector takes its memory from the engine heap, whose blocks TearDown counts. As a local it
  // is destroyed before that count.
  TLUT::TLVector<char> chunk(Heap());
  ASSERT_EQ(0, lua_->Compile(chunk, "compiled = 40 + 2"));
  ASSERT_GT(chunk.size(), 4u);
  // Precompiled Lua chunks begin with the escape character, which tells them apart from source
  // text.
  EXPECT_EQ('\x1b', chunk[0]);
  TLSC::TLScriptObjectHolder before;
  lua_->GetGlobal(before, "compiled");
  EXPECT_EQ(TLSC::kTLScriptNil, before->GetValueType()) << "compiling does not run the chunk";
  EXPECT_EQ(0, lua_->ExecuteCompiled(chunk.data(), chunk.data() + chunk.size()));
  EXPECT_EQ(42, Number("compiled"));
  // The failed compile leaves nothing to run, so the chunk is compiled again before the truncation
  // check uses its size.
  EXPECT_EQ(2, lua_->Compile(chunk, "compiled = "));
  // A truncated precompiled chunk is refused, not run.
  ASSERT_EQ(0, lua_->Compile(chunk, "compiled = 1"));
  EXPECT_EQ(2, lua_->ExecuteCompiled(chunk.data(), chunk.data() + chunk.size() / 2));
}

// Script files in a scratch folder reached through the alias "scripts".
class LuaFileTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    ASSERT_TRUE(TLSetFileAlias(u"scripts", gwtest::ZPath(scratch_.Path()).c_str()));
  }
  // Undoes SetUp in reverse order, so the file side closes down while the engine and its heap
  // still exist.
  void TearDown() override {
    TLDestroyFileDeviceManager();
    LuaTest::TearDown();
  }
  // Writes the file; its virtual path.
  std::string Write(const char* name, const std::string& text) {
    gwtest::WriteFile(scratch_.Path(name), text);
    return std::string("scripts:/") + name;
  }
  // As a member it is created before SetUp asks for its path and removed after TearDown has let go
  // of the files.
  gwtest::ScratchFolder scratch_{"gw_lua"};
};

TEST_F(LuaFileTest, MissingFileGivesTheFileError) {
  const std::string missing = "scripts:/missing.lua";
  const std::string script = "f, message = loadfile('" + missing + "')";
  Run(script.c_str());
  const std::string prefix = "cannot read " + missing + ": ";
  const std::string message = Text("message");
  // The prefix is compared on its own first, so a failure here points to the path and one in the
  // next check to the system's text.
  EXPECT_EQ(prefix, message.substr(0, prefix.size()));
  EXPECT_EQ(prefix + "No such file or directory", message);
  // loadfile returned its message as a second value and the script went on, whereas dofile raises
  // it, so this chunk ends with a runtime error.
  EXPECT_EQ(1, lua_->Execute(("dofile('" + missing + "')").c_str(), -1));
  EXPECT_NE(std::string::npos, Errors().back().find("cannot read " + missing));
}

TEST_F(LuaFileTest, FilesLoadInBlocksAndRun) {
  // Longer than one 512-byte block.
  std::string text = "-- " + std::string(1500, '-') + "\nloaded = (loaded or 0) + 1\nreturn 'done', 2\n";
  const std::string path = Write("chunk.lua", text);
  RecordingListener listener;
  lua_->SetListener(&listener);
  Run(("a, b = dofile('" + path + "')").c_str());
  EXPECT_EQ("done", Text("a"));
  EXPECT_EQ(2, Number("b"));
  EXPECT_EQ(1, Number("loaded"));
  // The data also holds the short script that called dofile, which was loaded first, so only the
  // tail is compared. The file has 1548 bytes, three blocks of 512 and a last one of 12, so a lost
  // or repeated block would show.
  EXPECT_EQ(text, listener.data.substr(listener.data.size() - text.size()));
  Run(("f = loadfile('" + path + "') f() f()").c_str());
  // dofile ran the file once and the two calls of f ran it twice more. A result of 4 would mean
  // that loadfile had run the file too.
  EXPECT_EQ(3, Number("loaded"));
  lua_->SetListener(nullptr);

  const std::string broken = Write("broken.lua", "x = = 2");
  Run(("f, message = loadfile('" + broken + "')").c_str());
  EXPECT_NE(std::string::npos, Text("message").find("broken.lua:1:"));
}

TEST_F(LuaTest, GlobalsThroughHolders) {
  TLSC::TLScriptObjectHolder number = Own(lua_->CreateNumberProxy(2.5));
  lua_->SetGlobal("n", number);
  TLSC::TLScriptObjectHolder text = Own(lua_->CreateStringProxy("hello"));
  lua_->SetGlobal("s", text);
  Run("t = {1, 2} joined = s .. n");
  EXPECT_EQ("hello2.5", Text("joined"));

  TLSC::TLScriptObjectHolder table;
  lua_->GetGlobal(table, "t");
  ASSERT_EQ(TLSC::kTLScriptTable, table->GetValueType());
  // Storing the holder under a second name shares the table and copies nothing. Once t is cleared
  // the table is still reachable through same, so same[2] keeps its value.
  lua_->SetGlobal("same", table);
  TLSC::TLScriptObjectHolder nil = Own(lua_->CreateNilProxy());
  lua_->SetGlobal("t", nil);
  Run("assert(t == nil) assert(same[2] == 2)");

  Run("flag = true off = false");
  TLSC::TLScriptObjectHolder flag;
  lua_->GetGlobal(flag, "flag");
  // Proxies have no type for booleans: true arrives as the number 1 and false as 0. Native code
  // cannot tell them from real numbers.
  EXPECT_EQ(TLSC::kTLScriptNumber, flag->GetValueType());
  EXPECT_EQ(1, flag->GetInteger());
  lua_->GetGlobal(flag, "off");
  EXPECT_EQ(0, flag->GetInteger());

  // A null stored this way is a userdata value and not nil, so the global exists. No proxy type
  // matches it, and reading it back panics.
  lua_->SetGlobalNull("nothing");
  Run("assert(type(nothing) == 'userdata')");
  TLSC::TLScriptObjectHolder light;
  EXPECT_EQ("TLLua LuaObjectProxy received unknown type from lua.",
            gwtest::PanicText([&] { lua_->GetGlobal(light, "nothing"); }));
  EXPECT_FALSE(lua_->IsRunning()) << "the stack is restored after the panic";
}

TEST_F(LuaTest, ClassicTableSizesAndLoadlib) {
  // The size set for a is kept apart from its three elements, so getn answers 10. b already has a
  // numeric n, so setn writes 3 there although four elements exist. c has neither, and its two
  // elements are counted.
  Run("a = {1, 2, 3} table.setn(a, 10) na = table.getn(a)\n"
      "b = {n = 2, 1, 2, 3, 4} table.setn(b, 3) nb = table.getn(b) bn = b.n\n"
      "c = {1, 2} nc = table.getn(c)\n"
      "lib, message, where = loadlib('libc.so.6', 'puts')");
  EXPECT_EQ(10, Number("na"));
  EXPECT_EQ(3, Number("nb"));
  EXPECT_EQ(3, Number("bn")) << "a numeric n field takes the size";
  EXPECT_EQ(2, Number("nc"));
  EXPECT_EQ("dynamic libraries not enabled; check your Lua installation", Text("message"));
  EXPECT_EQ("absent", Text("where"));
  // The first argument has to be a table, and a number raises a runtime error.
  EXPECT_EQ(1, lua_->Execute("table.setn(5, 1)", -1));
}
