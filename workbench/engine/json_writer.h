// A small writer of JSON text, for the answers the workbench's engine gives
// the page. Strings are escaped so that any rule text, whatever it holds,
// arrives in the page as the same text and never as markup or code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace workbench {

class JsonWriter {
 public:
  JsonWriter& BeginObject() { return Open('{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray() { return Open('['); }
  JsonWriter& EndArray() { return Close(']'); }

  // The name of the next member of the open object.
  JsonWriter& Key(const std::string& name) {
    Separate();
    AppendString(name);
    m_text += ':';
    m_afterKey = true;
    return *this;
  }

  JsonWriter& String(const std::string& value) {
    Separate();
    AppendString(value);
    return *this;
  }
  JsonWriter& Number(int64_t value) {
    Separate();
    m_text += std::to_string(value);
    return *this;
  }
  JsonWriter& Number(double value);
  JsonWriter& Bool(bool value) {
    Separate();
    m_text += value ? "true" : "false";
    return *this;
  }
  JsonWriter& Null() {
    Separate();
    m_text += "null";
    return *this;
  }

  template <typename T>
  JsonWriter& Member(const std::string& name, const T& value) {
    Key(name);
    return Value(value);
  }

  const std::string& Text() const { return m_text; }

 private:
  JsonWriter& Value(const std::string& value) { return String(value); }
  JsonWriter& Value(const char* value) { return String(value); }
  JsonWriter& Value(bool value) { return Bool(value); }
  JsonWriter& Value(int value) { return Number(int64_t{value}); }
  JsonWriter& Value(int64_t value) { return Number(value); }
  JsonWriter& Value(uint32_t value) { return Number(int64_t{value}); }
  JsonWriter& Value(double value) { return Number(value); }

  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  void Separate();
  void AppendString(const std::string& value);

  std::string m_text;
  std::vector<bool> m_hasItem;  // per open bracket: whether an item was written
  bool m_afterKey = false;
};

}  // namespace workbench
