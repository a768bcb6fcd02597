// A text placed at the very end of its own allocation, so that under
// AddressSanitizer reading one byte past its terminator is caught at once.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

class GuardedText {
 public:
  // The bytes up to the first zero byte, if any: that is where a C text ends.
  GuardedText(const char* bytes, size_t size) : m_size(strnlen(bytes, size)) {
    m_text = static_cast<char*>(std::malloc(m_size + 1));
    std::memcpy(m_text, bytes, m_size);
    m_text[m_size] = '\0';
    m_copy.assign(m_text, m_size);
  }
  ~GuardedText() { std::free(m_text); }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  const char* Get() const { return m_text; }
  // False once anything wrote to the text, which belongs to the host.
  bool Unchanged() const {
    return m_copy.size() == m_size && std::memcmp(m_copy.data(), m_text, m_size + 1) == 0;
  }

 private:
  size_t m_size;
  char* m_text;
  std::string m_copy;
};
