// The language of the programs' own texts from the locale variables, as the C library reads them.
#include "platform/MessageLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace telmaro {
namespace {

TEST(MessageLanguage, FollowsTheLocaleForMessages) {
  using L = MessageLanguage;
  struct Case {
    std::map<std::string, std::string> env;
    L language;
  };
  const std::vector<Case> cases = {
      {{}, L::English},
      {{{"LANG", "ja_JP.UTF-8"}}, L::Japanese},
      {{{"LANG", "ja_JP.utf8"}}, L::Japanese},
      {{{"LANG", "ja_JP.UTF-8@modifier"}}, L::Japanese},
      {{{"LANG", "en_US.UTF-8"}}, L::English},
      {{{"LANG", "C.UTF-8"}}, L::English},
      {{{"LANG", "ja_JP"}}, L::English},        // EUC-JP, which a UTF-8 text would garble
      {{{"LANG", "ja_JP.eucJP"}}, L::English},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}}, L::English},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, L::Japanese},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, L::English},   // as help2man runs a program
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, L::Japanese},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, L::Japanese},         // empty counts as unset
      {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "en:ja"}}, L::English},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, L::Japanese},
      {{{"LANG", "C"}, {"LANGUAGE", "ja"}}, L::English},                // under C, LANGUAGE is not read
      {{{"LANG", "POSIX"}}, L::English},
      {{{"LANG", "jam_JM.UTF-8"}}, L::English},
  };
  for (const Case& c : cases) {
    const L got = messageLanguage([&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    std::string named;
    for (const auto& [k, v] : c.env) named += k + "=" + v + " ";
    EXPECT_EQ(got, c.language) << named;
  }
}

}  // namespace
}  // namespace telmaro
