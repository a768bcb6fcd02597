/*
 * Appends JSON to a single string and places the commas itself. A stack holds one flag for each
 * open bracket, telling whether an item was already written there, and Key sets a flag that lets
 * its value follow without a comma. Each Close must match an earlier Open, as it pops that stack.
 */
#include "workbench/engine/json_writer.h"

#include <cmath>
#include <cstdio>

namespace workbench {

JsonWriter& JsonWriter::Number(double value) {
  Separate();
  if (!std::isfinite(value)) {
    m_text += "null";  // JSON has no NaN or infinity; the page shows such a value as missing
    return *this;
  }
  char digits[32];
  // Nine significant digits bring any float back exactly, though not every double.
  std::snprintf(digits, sizeof digits, "%.9g", value);
  m_text += digits;
  return *this;
}

JsonWriter& JsonWriter::Open(char bracket) {
  Separate();
  m_text += bracket;
  m_hasItem.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  m_text += bracket;
  m_hasItem.pop_back();
  return *this;
}

// In an array, the first item only sets the flag and the second finds it set, so 1 and 2 become
// [1,2].
void JsonWriter::Separate() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (m_hasItem.empty()) return;
  if (m_hasItem.back()) m_text += ',';
  m_hasItem.back() = true;
}

void JsonWriter::AppendString(const std::string& value) {
  m_text += '"';
  for (const char c : value) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as negative and below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        m_text += "\\\"";
        break;
      case '\\':
        m_text += "\\\\";
        break;
      case '\n':
        m_text += "\\n";
        break;
      case '\r':
        m_text += "\\r";
        break;
      case '\t':
        m_text += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          m_text += escaped;
        } else {
          m_text += c;  // UTF-8 bytes pass as they are
        }
    }
  }
  m_text += '"';
}

}  // namespace workbench
