/*
 * Works out the default locale identifier from a process-wide override or, while that is 0, from
 * the environment's locale name looked up in a fixed table. The environment is read again at each
 * call, so nothing has to be initialised first. The language call only narrows the locale call's
 * answer, so both follow the same override.
 */
#include "Platform/Win32/Win32Locale.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<LCID> g_override{0};

struct LocaleEntry {
  const char* name;  // language_TERRITORY, or a language alone
  LCID id;
};

// Searched from the top with an exact, case-sensitive comparison. A name must fit in 15 characters
// to be found, since the lookup cuts its input there.
const LocaleEntry kLocales[] = {
    {"ar_SA", 0x0401}, {"bg_BG", 0x0402}, {"ca_ES", 0x0403}, {"zh_TW", 0x0404}, {"cs_CZ", 0x0405},
    {"da_DK", 0x0406}, {"de_DE", 0x0407}, {"el_GR", 0x0408}, {"en_US", 0x0409}, {"es_ES", 0x0C0A},
    {"fi_FI", 0x040B}, {"fr_FR", 0x040C}, {"he_IL", 0x040D}, {"hu_HU", 0x040E}, {"is_IS", 0x040F},
    {"it_IT", 0x0410}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"nl_NL", 0x0413}, {"nb_NO", 0x0414},
    {"pl_PL", 0x0415}, {"pt_BR", 0x0416}, {"ro_RO", 0x0418}, {"ru_RU", 0x0419}, {"hr_HR", 0x041A},
    {"sk_SK", 0x041B}, {"sq_AL", 0x041C}, {"sv_SE", 0x041D}, {"th_TH", 0x041E}, {"tr_TR", 0x041F},
    {"ur_PK", 0x0420}, {"id_ID", 0x0421}, {"uk_UA", 0x0422}, {"be_BY", 0x0423}, {"sl_SI", 0x0424},
    {"et_EE", 0x0425}, {"lv_LV", 0x0426}, {"lt_LT", 0x0427}, {"fa_IR", 0x0429}, {"vi_VN", 0x042A},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"es_MX", 0x080A}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"it_CH", 0x0810},
    {"nl_BE", 0x0813}, {"pt_PT", 0x0816}, {"sv_FI", 0x081D}, {"nn_NO", 0x0814},
    // A language alone: its main locale.
    {"ar", 0x0401}, {"bg", 0x0402}, {"ca", 0x0403}, {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407},
    {"el", 0x0408}, {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D},
    {"hu", 0x040E}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413}, {"nb", 0x0414},
    {"no", 0x0414}, {"pl", 0x0415}, {"pt", 0x0816}, {"ru", 0x0419}, {"sv", 0x041D}, {"th", 0x041E},
    {"tr", 0x041F}, {"uk", 0x0422}, {"zh", 0x0804},
};

LCID FromEnvironment() {
  const char* name = std::getenv("LC_ALL");
  // An LC_ALL that is set but empty counts as unset. LANG may be missing too; the null then passes
  // on and gives 0x0409.
  if (!name || !*name) name = std::getenv("LANG");
  return Win32LocaleNameToLCID(name);
}

}  // namespace

LCID Win32LocaleNameToLCID(const char* name) {
  if (!name) return 0x0409;
  // Keep "language_TERRITORY", dropping ".codeset" and "@modifier".
  char base[16];
  std::size_t n = 0;
  // The bound keeps one place for the terminator. "ja_JP.UTF-8" stops at the dot with n = 5 and
  // leaves "ja_JP".
  while (name[n] && name[n] != '.' && name[n] != '@' && n + 1 < sizeof(base)) {
    base[n] = name[n];
    ++n;
  }
  base[n] = 0;
  for (const LocaleEntry& e : kLocales) {
    if (std::strcmp(e.name, base) == 0) return e.id;
  }
  // An unlisted territory falls back to its language: "de_LU" is cut to "de" and gives 0x0407. A
  // name without an underscore, such as "C", has had its one look and gets the default.
  const char* underscore = std::strchr(base, '_');
  if (underscore) {
    base[underscore - base] = 0;
    for (const LocaleEntry& e : kLocales) {
      if (std::strcmp(e.name, base) == 0) return e.id;
    }
  }
  return 0x0409;
}

void Win32SetDefaultLocaleOverride(LCID locale) { g_override.store(locale); }

LCID GetSystemDefaultLCID() {
  const LCID forced = g_override.load();
  return forced ? forced : FromEnvironment();
}

LANGID GetSystemDefaultLangID() { return static_cast<LANGID>(GetSystemDefaultLCID() & 0xFFFF); }
