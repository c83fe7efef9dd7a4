/*
 * Writes the gradebook CSV of a check run. Each check is named by its title together with how many
 * checks of that title came before it in its file. The header's columns are these pairs across all
 * files, in the order they first appear. Each file's row then places its verdicts by looking up
 * its own pairs among them. Because both the header and the rows come from columnsOf, a title
 * repeated in a file keeps one column for each of its repeats.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runner/check_exports.h"
#include "runner/report_text.h"

namespace rezaro {

namespace {

// A column: a title, and which of a file's checks of that title it holds.
using Column = std::pair<std::string, std::size_t>;

// Each check of `file` with its column.
std::vector<Column> columnsOf(const CheckedFile& file) {
  std::vector<Column> columns;
  for (const JudgedCheck& judged : file.checks) {
    // Counting the earlier checks of the same title numbers its repeats. Titles x, y, x give
    // (x,0), (y,0), (x,1).
    std::size_t seen = 0;
    for (const Column& column : columns) {
      seen += column.first == judged.check.title ? 1U : 0U;
    }
    columns.emplace_back(judged.check.title, seen);
  }
  return columns;
}

std::vector<Column> allColumns(const CheckRun& run) {
  std::vector<Column> all;
  for (const CheckedFile& file : run.files) {
    for (Column& column : columnsOf(file)) {
      // Equal pairs from different files share one column. A file holding x three times adds (x,2)
      // as a new column.
      if (std::find(all.begin(), all.end(), column) == all.end()) {
        all.push_back(std::move(column));
      }
    }
  }
  return all;
}

std::string fileRow(const CheckedFile& file, const std::vector<Column>& all) {
  const std::vector<Column> own = columnsOf(file);
  // Columns this file has no check for stay as empty fields.
  std::vector<std::string> verdicts(all.size());
  std::size_t passed = 0;
  for (std::size_t at = 0; at < own.size(); ++at) {
    const JudgedCheck& judged = file.checks[at];
    const bool pass = file.passed(judged);
    passed += pass ? 1U : 0U;
    // The lookup always succeeds, since allColumns collected every pair that columnsOf yields for
    // each file.
    const auto column =
        static_cast<std::size_t>(std::find(all.begin(), all.end(), own[at]) - all.begin());
    // When a file could not be judged, its problem's name fills every one of its cells in place of
    // pass or fail.
    verdicts[column] = file.problem != FileProblem::None ? std::string(problemName(file.problem))
                                                         : (pass ? "pass" : "fail");
  }
  std::string row = csvField(file.name);
  for (const std::string& verdict : verdicts) {
    row.append(",").append(verdict);
  }
  // The total is the file's own count of checks, not the number of columns.
  return joined(row, ",", std::to_string(passed), ",", std::to_string(own.size()), "\r\n");
}

}  // namespace

std::string checkReportCsv(const CheckRun& run) {
  const std::vector<Column> columns = allColumns(run);
  std::string csv = "file";
  for (const Column& column : columns) {
    csv.append(",").append(csvField(column.first));
  }
  csv += ",passed,total\r\n";
  for (const CheckedFile& file : run.files) {
    csv += fileRow(file, columns);
  }
  return csv;
}

}  // namespace rezaro
