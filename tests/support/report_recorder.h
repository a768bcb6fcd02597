// Collects the framework's reports of broken host promises during one test.
#pragma once

#include <string>
#include <vector>

class ReportRecorder {
 public:
  ReportRecorder();
  ~ReportRecorder();
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  std::vector<std::string> Take();

 private:
  static void Record(const char* expression);
};
