// UTF-8 checks and code page 932 conversion. Opening an iconv descriptor costs far more than
// converting a cell, so each thread keeps one per direction for its lifetime.
#include "csv/TextCodec.h"

#include <QStringDecoder>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace telmaro::codec {
namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One iconv call from a fresh shift state; returns its result, with errno on failure.
  size_t run(char** in, size_t* inLeft, char** out, size_t* outLeft) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd_, in, inLeft, out, outLeft);
  }

 private:
  iconv_t cd_;
};

Converter& fromCp932() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& toCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// The length of the UTF-8 sequence that begins with byte b (well-formed input).
size_t sequenceLength(unsigned char b) { return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2; }

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    if (n - i <= static_cast<size_t>(extra)) return false;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

QString utf8Text(QByteArrayView bytes) {
  thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

std::optional<std::string> decodeCp932(std::string_view bytes, size_t& badOffset) {
  Converter& cd = fromCp932();
  if (!cd.ok()) {
    badOffset = 0;
    return std::nullopt;
  }
  // A CP932 byte becomes at most three UTF-8 bytes (half-width kana), a pair at most three.
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  if (cd.run(&in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
    badOffset = bytes.size() - inLeft;
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::string decodeCp932Lenient(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  Converter& cd = fromCp932();
  // Each byte gives at most three UTF-8 bytes, a replaced one exactly three.
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (cd.ok()) {
      if (cd.run(&in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
      if (errno != EILSEQ && errno != EINVAL) break;  // E2BIG cannot happen with the room made above
    }
    std::copy(kReplacement.begin(), kReplacement.end(), dst);
    dst += kReplacement.size();
    outLeft -= kReplacement.size();
    ++in;
    --inLeft;
  }
  out.resize(out.size() - outLeft);
  return out;
}

int appendCp932(std::string& out, std::string_view utf8) {
  Converter& cd = toCp932();
  int replaced = 0;
  // A UTF-8 character of n bytes becomes at most two CP932 bytes.
  const size_t start = out.size();
  out.resize(start + utf8.size() + 4);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = out.data() + start;
  size_t outLeft = out.size() - start;
  while (inLeft > 0) {
    if (!cd.ok() || cd.run(&in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
      // A character the code page lacks (or no converter at all): the substitute in its place.
      if (cd.ok() && errno != EILSEQ) break;  // E2BIG cannot happen with the room made above
      const size_t skip = std::min(inLeft, sequenceLength(static_cast<unsigned char>(*in)));
      in += skip;
      inLeft -= skip;
      if (outLeft < kCp932Substitute.size()) break;
      for (char c : kCp932Substitute) *dst++ = c;
      outLeft -= kCp932Substitute.size();
      ++replaced;
    }
  }
  out.resize(out.size() - outLeft);
  return replaced;
}

}  // namespace telmaro::codec
