// The text of an input failure.
#include "mkdb/PostalRecord.h"

namespace telmaro::mkdb {

std::string InputError::text() const {
  if (line > 0) return file + " line " + std::to_string(line) + ": " + message;
  return file + ": " + message;
}

}  // namespace telmaro::mkdb
