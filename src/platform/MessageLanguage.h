// The language of a command-line program's own texts (--help), as the environment's locale
// names it, read the way the C library reads it for messages. Header-only.
#pragma once

#include <cstdlib>
#include <functional>
#include <string_view>

namespace telmaro {

enum class MessageLanguage { English, Japanese };

// Japanese when the locale for messages (the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty) is a Japanese one in UTF-8, such as ja_JP.UTF-8, or is another UTF-8 locale
// whose LANGUAGE list begins with Japanese (LANGUAGE=ja:en); English otherwise, also under C or
// POSIX (where LANGUAGE is not read) and under a Japanese locale in another encoding (ja_JP,
// ja_JP.eucJP), whose terminal would not show UTF-8 text. env looks a variable up and gives
// nullptr when it is unset.
inline MessageLanguage messageLanguage(const std::function<const char*(const char*)>& env = std::getenv) {
  const auto value = [&](const char* name) -> std::string_view {
    const char* v = env(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    if (!locale.empty()) break;
  }
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return MessageLanguage::English;
  // The codeset: after the '.', up to a '@' modifier.
  const std::size_t dot = locale.find('.');
  std::string_view codeset = dot == std::string_view::npos ? std::string_view() : locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  const auto lowerIs = [](std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
      if (c != lower[i]) return false;
    }
    return true;
  };
  if (!lowerIs(codeset, "utf-8") && !lowerIs(codeset, "utf8")) return MessageLanguage::English;
  const std::string_view languages = value("LANGUAGE");
  const std::string_view language = languages.empty() ? locale : languages.substr(0, languages.find(':'));
  const bool japanese = language == "ja" || language.starts_with("ja_") || language.starts_with("ja.") ||
                        language.starts_with("ja@");
  return japanese ? MessageLanguage::Japanese : MessageLanguage::English;
}

}  // namespace telmaro
