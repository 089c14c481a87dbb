#include "reformat/run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "io/discard_stream.h"
#include "io/file.h"
#include "io/runtime.h"
#include "io/stop.h"
#include "reformat/dialogue.h"
#include "reformat/load.h"
#include "reformat/outputs.h"
#include "reformat/reader_context.h"
#include "reformat/series_table.h"

namespace reformat {
namespace {

// The one place where a run ends: a stop or a failure report gives its
// status, and a failed allocation anywhere in the run, the tables' own
// included, gives the failure report first.
template <typename Work>
int run_to_its_end(io::Runtime& runtime, Work&& work) {
  try {
    try {
      work();
    } catch (const std::bad_alloc&) {
      runtime.report_failure(io::Outcome::failure(
          io::k_buffer_allocation_failed, "ALLOCATE", io::k_console_unit));
    }
  } catch (const io::RunEnd& end) {
    return end.status;
  }
  return 0;
}

// A CSV file named like the input file would replace it: the run ends
// before anything is opened.
void refuse_csv_on_input(io::Runtime& runtime, const Answers& answers) {
  const std::string input(io::file::name_without_blanks(answers.input_name));
  if (!answers.csv || input.empty() ||
      io::file::identity(input) != io::file::identity(answers.csv_name)) {
    return;
  }
  write_line(runtime, io::k_console_unit,
             "(/1x,'The CSV file would replace the input file')");
  write_line(runtime, io::k_console_unit, "(1x,'Program terminating')");
  runtime.stop_run(" ", 1);
}

// A bar file is never replaced: an input whose bar file is there is refused
// before anything of it is written.
void refuse_bar_file_present(io::Runtime& runtime, const Answers& answers) {
  if (answers.plotting && io::file::name_exists(answers.bar_name)) {
    runtime.stop_run(answers.bar_name +
                         " exists: a run does not replace a bar file; "
                         "remove it to write it again",
                     1);
  }
}

// The output files of one input file.
struct FileNames {
  std::string input;
  std::vector<std::string> outputs;  // column, CSV, common period, bar
};

void name_outputs(const Flavor& flavor, const RunOptions& options,
                  const std::string& path, Answers& answers, FileNames& names) {
  const std::size_t folder = io::file::folder_length(path);
  const std::string prefix = path.substr(0, folder);
  const std::string_view last = std::string_view(path).substr(folder);
  const auto named = [&](std::string_view suffix) {
    std::string name = prefix + output_name(last, suffix);
    names.outputs.push_back(name);
    return name;
  };
  names.input = path;
  names.outputs.clear();
  answers.input_name = path;
  answers.column_name = named(flavor.first_suffix);
  answers.csv = options.csv;
  answers.by_line = options.by_line;
  answers.csv_name = options.csv ? named(".csv") : std::string();
  answers.common_only = options.period.has_value();
  answers.common_name = options.period ? named("_com") : std::string();
  answers.plotting = options.scale.has_value();
  answers.bar_name = options.scale ? named("_bar") : std::string();
}

// The options' answers to the dialogue's questions.
void set_answers(const RunOptions& options, Answers& answers) {
  answers.common_first = options.period ? options.period->first : 0;
  answers.common_last = options.period ? options.period->last : 0;
  answers.common_length =
      options.period ? answers.common_last - answers.common_first + 1 : 0;
  answers.scale = options.scale.value_or(0);
}

// A table that the file before has used, made ready as a new run's: what
// the run reads, it fills itself.
void start_file(SeriesTable& table) {
  table.offset = 0;
  table.has_values = false;
  table.buffer = SeriesBuffer{};
}

std::string summary(const SeriesTable& table) {
  if (table.series_count == 0) {
    return "no series";
  }
  std::string text = std::to_string(table.series_count) + " series, ";
  if (!table.has_values) {
    return text + "no values";
  }
  return text + std::to_string(table.values_first_year) + " to " +
         std::to_string(table.values_last_year);
}

// The files of a run over files: which inputs it has, and which outputs
// the files before have claimed.
class Claims {
 public:
  explicit Claims(std::span<const std::string> files) {
    for (const std::string& file : files) {
      inputs_.insert(io::file::identity(file));
    }
  }

  // Why this file's outputs may not be written, or empty.
  std::string conflict(const FileNames& names) const {
    for (const std::string& output : names.outputs) {
      const std::string key = io::file::identity(output);
      if (inputs_.count(key) != 0) {
        return "its output " + output +
               " is an input of this command; nothing is written";
      }
      if (const auto earlier = outputs_.find(key); earlier != outputs_.end()) {
        return "its output " + output + " is an output of " + earlier->second +
               " too; nothing is written";
      }
    }
    return {};
  }

  void claim(const FileNames& names) {
    for (const std::string& output : names.outputs) {
      outputs_.emplace(io::file::identity(output), names.input);
    }
  }

 private:
  std::set<std::string> inputs_;
  std::map<std::string, std::string> outputs_;
};

}  // namespace

std::vector<std::string> set_file_answers(const Flavor& flavor,
                                          const RunOptions& options,
                                          const std::string& path,
                                          Answers& answers) {
  FileNames names;
  name_outputs(flavor, options, path, answers, names);
  set_answers(options, answers);
  return names.outputs;
}

int run(const Flavor& flavor, std::istream& in, std::ostream& out,
        std::ostream& err, io::ConsoleEditor* editor,
        const RunOptions& options) {
  io::Runtime runtime(io::with_environment(flavor.io), in, out, err, editor);
  std::unique_ptr<SeriesTable> table;
  return run_to_its_end(runtime, [&] {
    table = std::make_unique<SeriesTable>();
    Answers answers;
    answers.csv = options.csv;
    answers.by_line = options.by_line;
    ReaderContext context(runtime, flavor.format);
    run_dialogue(runtime, flavor, answers);
    refuse_csv_on_input(runtime, answers);
    load_and_write(context, *table, answers);
    write_closing_report(runtime, answers);
    require(runtime, runtime.close_unit(k_column_unit));
    runtime.stop_run(" ", 0);
  });
}

int run_files(const Flavor& flavor, const RunOptions& options,
              std::span<const std::string> files, std::ostream& out,
              std::ostream& err, std::ostream* console) {
  const std::string_view line_end = io::line_end_text(flavor.io.line_end);
  Claims claims(files);
  io::StopCleanUp stop_clean_up;
  // One table for every file, made by the first file's run: each run fills
  // the cells it reads before it reads them.
  std::unique_ptr<SeriesTable> table;
  bool refused = false;
  bool failed = false;
  for (const std::string& path : files) {
    io::Settings settings = io::with_environment(flavor.io);
    settings.message_label = path;
    settings.wait_after_failure = false;
    settings.whole_files = true;
    std::istringstream no_answers;
    io::DiscardStream discarded;
    io::Runtime runtime(settings, no_answers,
                        console != nullptr ? *console : discarded, err);
    const int status = run_to_its_end(runtime, [&] {
      stop_clean_up.set_line(path +
                             ": stopped; none of its files is written\n");
      if (!table) {
        table = std::make_unique<SeriesTable>();
      }
      start_file(*table);
      Answers answers;
      const FileNames names{path,
                            set_file_answers(flavor, options, path, answers)};
      // A file that cannot be read gets no output at all.
      require(runtime, runtime.open_unit(k_input_unit, path, "OLD", "READ"));
      if (const std::string conflict = claims.conflict(names);
          !conflict.empty()) {
        runtime.stop_run(conflict, 1);
      }
      refuse_bar_file_present(runtime, answers);
      claims.claim(names);
      ReaderContext context(runtime, flavor.format);
      context.echo_text_lines = console != nullptr;
      load_and_write(context, *table, answers);
      require(runtime, runtime.close_all_units());
      require(runtime, runtime.put_files_in_place());
      stop_clean_up.set_line("");
      std::string line = path + ": " + summary(*table) + "; wrote ";
      for (std::size_t i = 0; i < names.outputs.size(); ++i) {
        line += (i == 0 ? "" : ", ") + names.outputs[i];
      }
      out << line << line_end << std::flush;
    });
    stop_clean_up.set_line("");
    refused = refused || status == 1;
    failed = failed || status == -1;
  }
  return failed ? -1 : refused ? 1 : 0;
}

}  // namespace reformat
