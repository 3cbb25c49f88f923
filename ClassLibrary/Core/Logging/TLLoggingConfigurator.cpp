/*
 * Reads an array of key and value pairs in several passes and builds a logging set-up from it by
 * reflection. Configure first creates the objects named by keys of three tokens, then calls
 * setters for keys of four or more, activates the appenders and last configures the categories. A
 * table from object name to reflected reference joins the passes: creation fills it, and the
 * setter pass looks up both its targets and its arguments there. The table's names point into the
 * key strings, so the property array and its strings must outlive the run. Created objects that
 * the repository does not take are listed apart and destroyed at the end, unless a condition has
 * found an owner by then.
 */
#include "ClassLibrary/Core/Logging/TLLoggingConfigurator.h"

#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLogCondition.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLoggingStrategy.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace TLLG {

namespace {

// A view into a longer text. It owns nothing and has no terminating zero at its end, so it must be
// copied before it goes to a function that expects a zero-terminated string.
struct Token {
  const tl_wchar* text;
  tl_size length;

  // Exact, case-sensitive match. The test for word[i] == 0 stops before reading past a shorter
  // word, and the last line refuses a mere prefix: the token "Log" against "Logger" runs out at i
  // = 3, where word[3] is 'g', so the answer is false.
  bool Is(const tl_wchar* word) const {
    tl_size i = 0;
    for (; i < length; ++i) {
      if (word[i] == 0 || word[i] != text[i]) return false;
    }
    return word[i] == 0;
  }
};

bool IsOneOf(tl_wchar c, const tl_wchar* separators) {
  for (; *separators; ++separators) {
    if (c == *separators) return true;
  }
  return false;
}

// Splits text at runs of separator characters; at most max tokens are kept, and
// *more tells whether further tokens followed.
tl_size Split(const tl_wchar* text, tl_size length, const tl_wchar* separators, Token* out, tl_size max,
              bool* more = nullptr) {
  tl_size n = 0;
  tl_size i = 0;
  if (more) *more = false;
  while (i < length) {
    while (i < length && IsOneOf(text[i], separators)) ++i;
    // Separators at the end of the text lead here, so they yield no empty token.
    if (i >= length) break;
    const tl_size start = i;
    while (i < length && !IsOneOf(text[i], separators)) ++i;
    if (n < max) {
      out[n++] = Token{text + start, i - start};
    } else {
      // Set once a further token has really been found; trailing separators after the last kept
      // token leave it false.
      if (more) *more = true;
      break;
    }
  }
  return n;
}

// The dot separates tokens here, so "Core_Logging.Appender.File.Layout" gives four of them.
const tl_wchar kKeySeparators[] = u". \t\r\n";
const tl_wchar kCategorySeparators[] = u", \t";
const tl_wchar kSetterSeparators[] = u", \t\r\n";
// With the parentheses as separators, "LogLevel(250)" falls into "LogLevel" and "250".
const tl_wchar kLevelSeparators[] = u"() \t";

// Wide text to narrow text in the engine's default encoding, for the number readers.
TLBasicStringA Narrow(const tl_wchar* text, tl_size length) {
  TLBasicStringA out;
  out.AppendWide(text, length, kTLTextEncodingNative);
  return out;
}

// Leading blanks, optional sign, digits up to the first other character; no digits
// give 0. Values beyond the 32-bit range are held at its ends.
tl_int32 ReadDecimalInteger(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  tl_int64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Holding the value here keeps the next multiplication by ten far from 64-bit overflow. The
    // bound is one above the positive maximum because its negative is the lowest 32-bit value:
    // "-9999999999" gives -2147483648, while "9999999999" is brought down to 2147483647 after the
    // sign is applied.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<tl_int32>(value);
}

// Optional sign, digits, decimal point, exponent; reading stops at the first
// character that does not fit. Answers the value read (0 when nothing fits); the
// part that fits is read by the run-time library, so the value is the nearest one.
tl_float64 ReadDecimalNumber(const char* p) {
  char number[512];
  tl_size n = 0;
  auto put = [&](char c) {
    // The last slot stays free for the terminating zero written before strtod.
    if (n + 1 < sizeof(number)) number[n++] = c;
  };
  if (*p == '+' || *p == '-') put(*p++);
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p) put(*p), digits = true;
  if (*p == '.') {
    put(*p++);
    for (; *p >= '0' && *p <= '9'; ++p) put(*p), digits = true;
  }
  // A lone sign or point has no digits and counts as nothing read.
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E') {
    // Looks ahead before taking the exponent, so that one without digits is left out: "2e+" reads
    // as 2, "2e+3" as 2000.
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (p != q) put(*p++);
      for (; *p >= '0' && *p <= '9'; ++p) put(*p);
    }
  }
  number[n] = 0;
  return std::strtod(number, nullptr);
}

}  // namespace

bool TLParseLogLevel(const tl_wchar* text, tl_size length, tl_int32& level) {
  static const struct {
    const tl_wchar* name;
    tl_int32 level;
  } kNames[] = {{u"NEVER", kTLLogLevelNever}, {u"DEBUG", kTLLogLevelDebug}, {u"INFO", kTLLogLevelInfo},
                {u"NOTICE", kTLLogLevelNotice}, {u"WARN", kTLLogLevelWarn}, {u"ERROR", kTLLogLevelError},
                {u"FATAL", kTLLogLevelFatal}};
  // Plain names are tried first and must match the whole text; only then is the text split for the
  // numeric form. On failure, level keeps the value it had.
  const Token whole{text, length};
  for (const auto& entry : kNames) {
    if (whole.Is(entry.name)) {
      level = entry.level;
      return true;
    }
  }
  Token parts[2];
  const tl_size n = Split(text, length, kLevelSeparators, parts, 2);
  if (n == 0 || !parts[0].Is(u"LogLevel")) return false;
  // A missing or unreadable number gives level 0: both "LogLevel" and "LogLevel(abc)" succeed with
  // 0.
  level = n < 2 ? 0 : ReadDecimalInteger(Narrow(parts[1].text, parts[1].length).c_str());
  return true;
}

bool TLLoggingConfigurator::IsConfigurableClass(const TLRF::TLRuntimeClass* rc) {
  // Null is refused like a forbidden class, so CreateObjects can pass on a lookup result without
  // testing it.
  if (!rc) return false;
  // Strategies and repositories are not among them: no setter attaches one, so one
  // made from a property would live on unowned (a strategy with its thread).
  return rc->IsDerivedFrom(TLAppender::GetRuntimeClassStatic()) || rc->IsDerivedFrom(TLLayout::GetRuntimeClassStatic()) ||
         rc->IsDerivedFrom(TLLogCondition::GetRuntimeClassStatic());
}

bool TLLoggingConfigurator::IsConfigurableMethod(const tl_wchar* name) {
  static const tl_wchar* const kPrefixes[] = {u"Set", u"Add", u"Remove", u"Clear"};
  if (!name) return false;
  for (const tl_wchar* prefix : kPrefixes) {
    // Only the start of the name is compared, and case counts: "SetLayout" passes, "setLayout"
    // does not.
    const tl_size n = TLWcslen(prefix);
    if (TLWcsncmp(name, prefix, n) == 0) return true;
  }
  return false;
}

// The working state of one run. Properties and repository are borrowed; the table and the list
// hold references and do not destroy objects by themselves.
struct TLLoggingConfigurator::Impl {
  // Object names compare by length first, then by text.
  struct NameLess {
    bool operator()(const Token& a, const Token& b) const {
      if (a.length != b.length) return a.length < b.length;
      return TLWcsncmp(a.text, b.text, a.length) < 0;
    }
  };
  typedef std::map<Token, TLRF::TLObjectRef, NameLess, TLKR::TLStdAllocator<std::pair<const Token, TLRF::TLObjectRef>>>
      ObjectTable;

  Impl(const TLLoggingProperty* p, tl_size n, TLCategoryRepository* r, TLKR::TLAllocator* a)
      : properties(p), count(n), repository(r), allocator(a ? a : TLGetDefaultHeap()),
        objects(TLKR::TLStdAllocator<std::pair<const Token, TLRF::TLObjectRef>>(allocator)) {}

  // The key's tokens (at most 5 are looked at); 0 when the key is not ours.
  tl_size KeyTokens(const TLString& key, Token* tokens) const {
    // Five tokens are enough because the passes only tell two, three and four or more apart. A
    // result of 5 therefore means five or more.
    const tl_size n = Split(key.c_str(), key.size(), kKeySeparators, tokens, 5);
    if (n == 0 || !tokens[0].Is(u"Core_Logging")) return 0;
    return n;
  }

  TLString Copy(const Token& token) const {
    TLString s(allocator);
    s.assign(token.text, token.length);
    return s;
  }

  // Handles keys of exactly three tokens, whose value is a class name:
  // "Core_Logging.Appender.File" makes an object named "File", while
  // "Core_Logging.Appender.File.Layout" waits for SetProperties. A failure is remembered and the
  // loop goes on, so one bad entry does not hold back the rest.
  bool CreateObjects() {
    bool ok = true;
    for (tl_size i = 0; i < count; ++i) {
      Token t[5];
      const tl_size n = KeyTokens(*properties[i].key, t);
      if (n != 3 || t[1].Is(u"Logger")) continue;
      // All kinds of object share one name table, and the first entry for a name wins; a later one
      // is skipped without counting as a failure.
      if (objects.find(t[2]) != objects.end()) continue;
      const TLString name = Copy(t[2]);
      // An appender the repository already has is used again and the class name in the value is
      // ignored. It still enters the table, so the setters of this run reach it.
      if (t[1].Is(u"Appender") && repository->HasAppender(name.c_str())) {
        TLAppender* existing = repository->GetAppender(name.c_str());
        objects.emplace(t[2], TLRF::TLObjectRef{existing->GetRuntimeClass(), existing});
        continue;
      }
      if (t[1].Is(u"Layout") && repository->HasLayout(name.c_str())) {
        TLLayout* existing = repository->GetLayout(name.c_str());
        objects.emplace(t[2], TLRF::TLObjectRef{existing->GetRuntimeClass(), existing});
        continue;
      }
      const TLString& value = *properties[i].value;
      TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName(value.c_str());
      if (!IsConfigurableClass(rc)) {
        ok = false;
        continue;
      }
      TLRF::TLRuntimeConstructionContext context(TLLogObjectHeap(), false);
      TLRF::TLObjectRef ref;
      rc->CreateInstance(ref, &context);
      if (ref.IsEmpty()) {
        ok = false;
        continue;
      }
      // The class of the new object, not the second token of the key, decides where it is
      // registered. The name is set before the repository receives the object.
      if (TLAppender* appender = TLRF::TLRuntimeClassDynamicCast<TLAppender>(ref.runtimeClass, ref.object)) {
        appender->SetName(name.c_str());
        if (!repository->AddAppender(appender)) {
          // The name is taken: the new object stays with us, so it goes again.
          rc->DestroyInstance(ref, nullptr);
          ok = false;
          continue;
        }
      } else if (TLLayout* layout = TLRF::TLRuntimeClassDynamicCast<TLLayout>(ref.runtimeClass, ref.object)) {
        layout->SetName(name.c_str());
        if (!repository->AddLayout(layout)) {
          rc->DestroyInstance(ref, nullptr);
          ok = false;
          continue;
        }
      } else {
        // Owned by nobody yet: destroyed at the end of the run unless a setter took it.
        unowned.push_back(ref);
      }
      // Reached only by objects that were created and accepted. A name that failed stays out of
      // the table, so setters aimed at it fail too.
      objects.emplace(t[2], ref);
    }
    return ok;
  }

  // Runs after all objects have been created, so a value may name an object whose own key comes
  // later in the array. Setters are called in array order, and tokens after the fourth are
  // ignored.
  bool SetProperties() {
    bool ok = true;
    for (tl_size i = 0; i < count; ++i) {
      Token t[5];
      const tl_size n = KeyTokens(*properties[i].key, t);
      if (n < 4 || t[1].Is(u"Logger")) continue;
      auto it = objects.find(t[2]);
      if (it == objects.end() || !InvokeSetter(it->second, t[3], *properties[i].value)) ok = false;
    }
    return ok;
  }

  bool InvokeSetter(const TLRF::TLObjectRef& object, const Token& property, const TLString& value) {
    TLString name = Copy(property);
    // The name is tried as written and then with "Set" in front: "Layout" looks for Layout, then
    // SetLayout, while "AddFilter" can be found directly.
    TLRF::TLClassMethodRecord* record = object.runtimeClass->FindMethodByWideName(name.c_str());
    if (!record) {
      name.insert(0, u"Set", 3);
      record = object.runtimeClass->FindMethodByWideName(name.c_str());
    }
    // The check uses the name of the method found, not the text of the key, so a method such as a
    // getter that matches the key directly is still refused.
    if (!record || !IsConfigurableMethod(record->GetWideName())) return false;
    // A conditional appender refuses a condition owned elsewhere and a pair of
    // appenders that forwards back to it; a condition it lets go of is destroyed.
    TLConditionalAppender* conditional = TLRF::TLRuntimeClassDynamicCast<TLConditionalAppender>(object.runtimeClass, object.object);
    // Taken before the call because the call may destroy the old filter. Afterwards the pointer is
    // only compared, not followed.
    TLLogCondition* const oldFilter = conditional ? conditional->GetFilter() : nullptr;
    const tl_uint32 oldRefusals = conditional ? conditional->GetRefusals() : 0;
    const bool called = Call(object, record, value);
    if (!conditional) return called;
    if (oldFilter && conditional->GetFilter() != oldFilter) Forget(oldFilter);
    // Success needs both a resolved call and an unchanged refusal count, so a setter that ran but
    // turned its argument down counts as a failure.
    return called && conditional->GetRefusals() == oldRefusals;
  }

  // The object is gone: its name no longer refers to it.
  void Forget(const void* object) {
    // Compares addresses only, since the object may already be destroyed. Each name that refers to
    // it is dropped, and erase supplies the next iterator so the loop can go on.
    for (auto it = objects.begin(); it != objects.end();) {
      it = it->second.object == object ? objects.erase(it) : ++it;
    }
    for (auto it = unowned.begin(); it != unowned.end();) {
      it = it->object == object ? unowned.erase(it) : ++it;
    }
  }

  // Destroys what was created and is owned by nothing at the end of the run.
  void DestroyUnowned() {
    for (const TLRF::TLObjectRef& ref : unowned) {
      TLLogCondition* condition = TLRF::TLRuntimeClassDynamicCast<TLLogCondition>(ref.runtimeClass, ref.object);
      // Asking for the owner needs a living object, which is why Forget must have removed
      // destroyed conditions from this list. An owned condition is left to its owner.
      if (condition && condition->GetOwner()) continue;
      TLRF::TLObjectRef doomed = ref;
      ref.runtimeClass->DestroyInstance(doomed, nullptr);
    }
    unowned.clear();
  }

  bool Call(const TLRF::TLObjectRef& object, TLRF::TLClassMethodRecord* record, const TLString& value) {
    TLRF::TLMethodInvokeContext context(object, record);
    Token tokens[TLRF::TLAbstractInvokeContext::kMaxArguments];
    // Tokens beyond the context's positions are left out of the call.
    const tl_size n = Split(value.c_str(), value.size(), kSetterSeparators, tokens,
                            TLRF::TLAbstractInvokeContext::kMaxArguments);
    // A value without tokens makes no call and counts as a failure.
    if (n == 0) return false;
    // Level arguments are passed to the context by address, so their storage has to last until
    // Resolve returns.
    TLLogLevel levels[TLRF::TLAbstractInvokeContext::kMaxArguments];
    for (tl_size i = 0; i < n; ++i) {
      if (!ConvertArgument(context, static_cast<tl_uint32>(i), tokens[i], levels[i])) {
        // A token that cannot be converted turns the whole value into text at its position and
        // ends the list. For "C:/My Logs/a.txt" the first token "C:/My" does not convert, so
        // position 0 gets the full path with its blank.
        context.SetWideString(static_cast<tl_uint32>(i), value.c_str());
        break;
      }
    }
    return record->Resolve(&context);
  }

  // The order of the tests decides what a token means: level names, truth words, "0" and "NULL"
  // come before object names, so an object called "true" cannot be passed by name. False tells
  // Call to fall back to text.
  bool ConvertArgument(TLRF::TLMethodInvokeContext& context, tl_uint32 position, const Token& token, TLLogLevel& level) {
    tl_int32 parsed = 0;
    if (TLParseLogLevel(token.text, token.length, parsed)) {
      level.value = parsed;
      context.SetObject(position, TLRF::TLGetRuntimeClassOf<TLLogLevel>(), &level);
      return true;
    }
    if (token.Is(u"true") || token.Is(u"yes")) {
      context.SetBool(position, true);
      return true;
    }
    if (token.Is(u"false") || token.Is(u"no")) {
      context.SetBool(position, false);
      return true;
    }
    // Tested apart because the number reader also answers 0 when it can read nothing, and a 0 from
    // it is taken as no number below.
    if (token.Is(u"0")) {
      context.SetNumber(position, 0.0);
      return true;
    }
    if (token.Is(u"NULL")) {
      context.SetNil(position);
      return true;
    }
    auto it = objects.find(token);
    if (it != objects.end()) {
      context.SetObject(position, it->second);
      return true;
    }
    const TLBasicStringA narrow = Narrow(token.text, token.length);
    tl_size dots = 0;
    for (char c : narrow) dots += c == '.' ? 1 : 0;
    if (dots > 1) return false;
    const tl_float64 number = ReadDecimalNumber(narrow.c_str());
    if (number == 0.0) return false;
    context.SetNumber(position, number);
    return true;
  }

  void ConfigureCategories() {
    for (tl_size i = 0; i < count; ++i) {
      Token t[5];
      const TLString& key = *properties[i].key;
      const tl_size n = KeyTokens(key, t);
      if (n < 2) continue;
      // "RootLogger" and "Logger.ROOT" both lead to the category with the empty name.
      if (t[1].Is(u"RootLogger")) {
        ConfigureCategory(u"", *properties[i].value);
      } else if (t[1].Is(u"Logger") && n >= 3) {
        if (t[2].Is(u"ROOT")) {
          ConfigureCategory(u"", *properties[i].value);
        } else {
          // The name runs from the third token to the end of the key, so its dots survive and the
          // limit of five tokens does not cut it: in "Core_Logging.Logger.Game.AI.Path" the offset
          // is 20 and the name is "Game.AI.Path".
          const tl_size offset = static_cast<tl_size>(t[2].text - key.c_str());
          TLString name(allocator);
          name.assign(key.c_str() + offset, key.size() - offset);
          ConfigureCategory(name.c_str(), *properties[i].value);
        }
      }
    }
  }

  void ConfigureCategory(const tl_wchar* name, const TLString& value) {
    TLCategory* category = repository->CreateCategory(name);
    if (!category) return;
    const tl_wchar* p = value.c_str();
    const tl_size length = value.size();
    tl_size i = 0;
    while (i < length) {
      Token token;
      // Takes one token per round, so a value may have any number of them. They apply from left to
      // right: "WARN, File, TERMINATE" sets the level, adds the appender "File" and sets the
      // terminating flag; a second level would replace the first.
      if (Split(p + i, length - i, kCategorySeparators, &token, 1) == 0) break;
      i = static_cast<tl_size>(token.text - p) + token.length;
      tl_int32 level = 0;
      if (TLParseLogLevel(token.text, token.length, level)) {
        category->SetLevel(level);
      } else if (token.Is(u"TERMINATE")) {
        category->SetTerminating(true);
      } else if (token.Is(u"THROUGH")) {
        category->SetTerminating(false);
      } else {
        const TLString appender = Copy(token);
        category->AddAppender(repository->GetAppender(appender.c_str()));
      }
    }
  }

  const TLLoggingProperty* properties;
  tl_size count;
  TLCategoryRepository* repository;
  // Must stay declared before objects and unowned, which are both built from it.
  TLKR::TLAllocator* allocator;
  ObjectTable objects;
  std::vector<TLRF::TLObjectRef, TLKR::TLStdAllocator<TLRF::TLObjectRef>> unowned{
      TLKR::TLStdAllocator<TLRF::TLObjectRef>(allocator)};
};

TLLoggingConfigurator::TLLoggingConfigurator(const TLLoggingProperty* properties, tl_size count,
                                             TLCategoryRepository* repository, TLKR::TLAllocator* allocator) {
  TLKR::TLAllocator* heap = allocator ? allocator : TLGetDefaultHeap();
  impl_ = new (TLAllocate(sizeof(Impl), alignof(Impl), heap)) Impl(properties, count, repository, heap);
}

TLLoggingConfigurator::~TLLoggingConfigurator() { TLDelete(impl_); }

bool TLLoggingConfigurator::Configure() {
  if (!impl_->repository) return false;
  // The two results are kept in separate variables so that the setters run even when a creation
  // failed.
  const bool created = impl_->CreateObjects();
  const bool set = impl_->SetProperties();
  // Comes after the setters, so appenders are activated with their properties already applied.
  impl_->repository->ActivateAppenders();
  impl_->ConfigureCategories();
  // The table goes first because it may still refer to objects that the next call destroys.
  impl_->objects.clear();
  impl_->DestroyUnowned();
  return created && set;
}

}  // namespace TLLG
