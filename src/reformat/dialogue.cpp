/*
 * Runs the console dialogue in a fixed order: the introduction, the input name, the common period,
 * plotting, and then the output names formed from the answers. Each question is a format text
 * written to the console unit, and its answer is read back from the same unit. Every outcome
 * passes through require. write_closing_report writes the final lines that name the column file.
 */
#include "reformat/dialogue.h"

#include <algorithm>

#include "format/statements.h"
#include "reformat/reader_context.h"

namespace reformat {
namespace {

// The trailing $ keeps the answer on the prompt's line.
constexpr std::string_view k_true_or_false = "(13x,' (t)rue or (f)alse = ',$)";

// The logical lands in an int32; ask_true_or_false treats any nonzero value as true.
void read_logical(io::Runtime& runtime, const Flavor& flavor,
                  std::int32_t& value) {
  const format::Item items[] = {format::logical_item(value)};
  require(runtime, format::read_list_directed(runtime, io::k_console_unit,
                                              items, flavor.format));
}

void read_integer(io::Runtime& runtime, const Flavor& flavor,
                  std::int32_t& value) {
  const format::Item items[] = {format::integer_item(value)};
  require(runtime, format::read_formatted(runtime, io::k_console_unit, "(i4)",
                                          items, flavor.format));
}

void ask_input_name(io::Runtime& runtime, const Flavor& flavor,
                    Answers& answers) {
  write_line(runtime, io::k_console_unit, "(/13x,' enter input file ==  ',$)");
  // Resetting to 20 blanks first means a short answer is followed by blanks, not by the rest of an
  // earlier name.
  answers.input_name.assign(20, ' ');
  const format::Item items[] = {format::character_item(answers.input_name)};
  // Marks the next console answer as a file name, so this must come before the read that takes it.
  runtime.expect_console_answer(io::ConsoleAnswer::file_name);
  require(runtime, format::read_formatted(runtime, io::k_console_unit, "5(a20)",
                                          items, flavor.format));
}

// question, then the true/false prompt; the answer is read as a logical.
bool ask_true_or_false(io::Runtime& runtime, const Flavor& flavor,
                       std::string_view question) {
  write_line(runtime, io::k_console_unit, question);
  write_line(runtime, io::k_console_unit, k_true_or_false);
  std::int32_t answer = 0;
  read_logical(runtime, flavor, answer);
  return answer != 0;
}

void ask_common_period(io::Runtime& runtime, const Flavor& flavor,
                       Answers& answers) {
  answers.common_only = ask_true_or_false(
      runtime, flavor, "(/13x,'reformat only a common period?')");
  if (!answers.common_only) {
    return;
  }
  write_line(runtime, io::k_console_unit, "(/13x,' enter first year =',$)");
  read_integer(runtime, flavor, answers.common_first);
  write_line(runtime, io::k_console_unit, "(13x,' enter last year =',$)");
  read_integer(runtime, flavor, answers.common_last);
  // Both end years count: first 1950 and last 1959 give 10.
  answers.common_length = answers.common_last - answers.common_first + 1;
  // Rows 1 to common_length of work_table hold the extract.
  if (answers.common_length > k_longest_common_period) {
    // k_longest_common_period equals the table's row count. A longer period writes the limit and
    // stops the run with status 1, so no answer after this one is asked.
    write_limit_message(runtime,
                        "(/1x,'The common period exceeds ',i4,' years')",
                        k_longest_common_period);
    runtime.stop_run(" ", 1);
  }
}

void ask_plotting(io::Runtime& runtime, const Flavor& flavor,
                  Answers& answers) {
  answers.plotting = ask_true_or_false(runtime, flavor,
                                       "(/13x,' prepare data for plotting?')");
  if (!answers.plotting) {
    return;
  }
  for (std::string_view line : flavor.scale_prompt) {
    write_line(runtime, io::k_console_unit, line);
  }
  // The scale is read only after every line of the flavour's scale prompt has been written.
  read_integer(runtime, flavor, answers.scale);
}

void form_names(const Flavor& flavor, Answers& answers) {
  const std::string_view name = answers.input_name;
  // The column file's name is always formed. The others are formed only when their answer asks for
  // them.
  answers.column_name = output_name(name, flavor.first_suffix);
  if (answers.plotting) {
    answers.bar_name = output_name(name, "_bar");
  }
  if (answers.common_only) {
    answers.common_name = output_name(name, "_com");
  }
  // csv is never asked here, so it must be set before run_dialogue for csv_name to be formed.
  if (answers.csv) {
    answers.csv_name = output_name(name, ".csv");
  }
}

}  // namespace

std::string output_name(std::string_view input_name, std::string_view suffix) {
  // Example: "data.rwl" with "_bar" gives "data_bar", and "data    " with ".csv" gives "data.csv".
  // An all-blank name returns blanks of the same length, without the suffix.
  const std::size_t last = input_name.find_last_not_of(' ');
  if (last == std::string_view::npos) {
    return std::string(input_name.size(), ' ');
  }
  // The first dot is used, so "a.b.rwl" keeps only "a".
  const std::size_t dot = input_name.find('.');
  const std::string_view base = dot == std::string_view::npos
                                    ? input_name.substr(0, last + 1)
                                    : input_name.substr(0, dot);
  std::string name(base);
  name += suffix;
  return name;
}

void run_dialogue(io::Runtime& runtime, const Flavor& flavor,
                  Answers& answers) {
  for (std::string_view line : flavor.introduction) {
    write_line(runtime, io::k_console_unit, line);
  }
  write_line(runtime, io::k_console_unit,
             "(13x,'spreadsheet software e.g., EXCEL.')");
  ask_input_name(runtime, flavor, answers);
  ask_common_period(runtime, flavor, answers);
  ask_plotting(runtime, flavor, answers);
  form_names(flavor, answers);
}

void write_closing_report(io::Runtime& runtime, const Answers& answers) {
  // Writes a blank list-directed record, which puts space between the answers and the report.
  const format::Value blank[] = {format::text_value(" ")};
  require(runtime,
          format::write_list_directed(runtime, io::k_console_unit, blank));
  constexpr std::string_view k_rule =
      "(13x,' ___________________________________')";
  write_line(runtime, io::k_console_unit, k_rule);
  write_line(runtime, io::k_console_unit,
             "(13x,' normal termination of program')");
  // Padded to 20 characters like the name field, or whole when longer.
  std::string shown = answers.column_name;
  // A name longer than 20 characters is shown whole, not cut.
  if (shown.size() < 20) {
    shown.resize(20, ' ');
  }
  const format::Value name[] = {format::text_value(shown)};
  require(runtime,
          format::write_formatted(runtime, io::k_console_unit,
                                  "(13x,' output written to file  ',a)", name));
  write_line(runtime, io::k_console_unit, k_rule);
}

}  // namespace reformat
