// SPDX-License-Identifier: MIT
// What a scan is asked to do, the host that it reports to, and how it ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scan/record/record_options.h"
#include "scan/walk/listing_options.h"

namespace vz {

/// The window services that a scan needs. The window program shows them in
/// its own boxes and status bar; the command-line companion uses the terminal.
/// Every text handed to a host is UTF-8.
class ScanHost {
 public:
  virtual ~ScanHost() = default;

  /// The question before an existing report is replaced: a modal box with
  /// the buttons Yes and No (Yes the default) and a question icon. `text`
  /// holds its two lines joined by a line feed and a carriage return.
  /// Returns true for Yes.
  virtual bool AskReplace(std::string_view caption, std::string_view text) = 0;

  /// Sets the status line.
  virtual void SetStatus(std::string_view text) = 0;

  /// Shows the message of a stop in the application's error box (stop icon,
  /// one OK button), for example "I/O error 103.".
  virtual void ShowStop(std::string_view message) = 0;

  /// Called now and then while rows are written, with the number of entries
  /// done and listed. The scan handles no window messages meanwhile; a host
  /// may only draw a progress indication here.
  virtual void Progress(std::size_t /*done*/, std::size_t /*total*/) {}
};

/// What a scan is asked to do.
struct ScanRequest {
  /// The source directory's text, as the first line shows it and as the
  /// entries' paths start: an absolute physical path, no trailing "/" except
  /// for the root "/".
  std::string directory;
  /// csv, jsonl and html: when not empty, what is scanned instead of
  /// `directory`, in this order: files and folders in any mix, each as the
  /// user gave it. A folder is listed as `directory` would be, with the
  /// paths of its entries relative to it; a file is read whatever its name
  /// and its path is the one given; a path that leads nowhere, or a folder
  /// that cannot be listed, gets its row with the error, and the scan goes on.
  std::vector<std::string> paths;
  /// The report's name, used as given; a relative name is resolved in the
  /// process's working directory.
  std::string reportName;
  /// When not -1, the report is written to this already open descriptor
  /// (standard output) instead of `reportName`, and no question is asked.
  /// The descriptor is not closed.
  int reportFd = -1;
  /// Which entries are listed (patterns, subfolders); by default those of
  /// the directory itself named "*.ttf" for the report, and every font file
  /// (FontFilePatterns) for the csv and jsonl rows. A row's file-name cell is
  /// the entry's relative path.
  ListingOptions listing;
  /// What is written: the metrics report, one csv or jsonl row per font
  /// face, or the catalogue page, an entry per face (`reportName` and
  /// `reportFd` then name that output).
  enum class Output { kReport, kCsv, kJsonl, kHtml };
  Output output = Output::kReport;
  /// csv, jsonl and html: the columns added to the fixed ones (tables, names,
  /// coverage) and the text the faces must map.
  RecordOptions record;
  /// html: the text every face's sample shows, or empty for each face's own.
  std::string sample;
};

/// How a scan ended.
struct ScanResult {
  enum class Outcome {
    kDeclined,  ///< the report exists and the question was answered No
    kFinished,  ///< every listed entry has its row; status "Fin de l'exploration."
    kStopped,   ///< an I/O check found an error; the message was shown
    /// the output is standard output and its reader went away; nothing was shown
    kBrokenPipe,
  };
  Outcome outcome = Outcome::kFinished;
  int code = 0;  ///< the pending I/O error that stopped the scan
  /// At a stop: the entry whose row was being written (its name as listed),
  /// or the directory when the listing failed; empty otherwise.
  std::string entry;
  /// At a stop: the system's words for the failure and the file they concern
  /// ("rapport « r.txt » : Permission denied"); empty for a code of the
  /// program's own, such as a read beyond the end of a font.
  std::string reason;
  /// csv, jsonl and html: finished, and at least one row holds an "Erreur".
  bool rowErrors = false;
  /// csv, jsonl and html: the rows written, how many of them hold an
  /// "Erreur", and the files that were opened and read.
  std::size_t rows = 0;
  std::size_t errorRows = 0;
  std::size_t filesRead = 0;
};

/// The texts of the scan, in UTF-8, as the host shows them.
inline constexpr std::string_view kReplaceCaption = "Fichier existant";
inline constexpr std::string_view kReplaceText =
    "Le fichier spécifié existe déja.\n\rEcraser le fichier existant ?";
inline constexpr std::string_view kStatusStart = "Début de l'exploration.";
inline constexpr std::string_view kStatusEnd = "Fin de l'exploration.";

}  // namespace vz
