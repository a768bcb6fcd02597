/*
 * Routes the framework's reports into a global list, guarded by a mutex, while a recorder exists.
 * Take empties the list, and the constructor calls it first to drop what an earlier test left.
 */
#include "tests/support/report_recorder.h"

#include <mutex>

#include "se_sdk/se_contract.h"

namespace {
std::mutex g_lock;
std::vector<std::string> g_reports;
}  // namespace

ReportRecorder::ReportRecorder() {
  Take();
  SeSetReportHook(&ReportRecorder::Record);
}

ReportRecorder::~ReportRecorder() { SeSetReportHook(nullptr); }

std::vector<std::string> ReportRecorder::Take() {
  std::lock_guard<std::mutex> lock(g_lock);
  std::vector<std::string> taken;
  taken.swap(g_reports);
  return taken;
}

void ReportRecorder::Record(const char* expression) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_reports.emplace_back(expression);
}
