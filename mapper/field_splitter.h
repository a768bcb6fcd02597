// How the parser cuts a rule text into fields. Shared with the rule checker so
// that it numbers the fields exactly as the module reads them.
#pragma once

namespace mapper {

// Cuts a text at its commas in place. A run of commas is one separator and
// commas at either end are skipped, so every field it returns holds a character.
class FieldSplitter {
 public:
  explicit FieldSplitter(char* text) noexcept : m_rest(text) {}

  // The next field, terminated in place; null once the text is used up.
  const char* Next() noexcept {
    while (*m_rest == ',') ++m_rest;
    if (*m_rest == '\0') return nullptr;
    char* field = m_rest;
    while (*m_rest != '\0' && *m_rest != ',') ++m_rest;
    if (*m_rest == ',') *m_rest++ = '\0';
    return field;
  }

 private:
  char* m_rest;
};

}  // namespace mapper
