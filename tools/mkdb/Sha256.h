// SHA-256 of bytes in memory, for recording which source files a database was built from.
#pragma once

#include <string>
#include <string_view>

namespace telmaro::mkdb {

// The SHA-256 digest of bytes as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace telmaro::mkdb
