#pragma once
// Which document the stand-alone viewer shows: its own file when that
// carries one, else the document named on its command line.
#include <string>
#include <vector>

#include "document/document.h"
#include "helpview/standalone.h"
#include "pc/pc.h"

namespace quorbit::helpview {

struct Opening {
  bool ok = false;
  int exitCode = 0;
  std::string error;  // for the standard error when not ok
};

// own is the running program's file. When it carries a document (a trailer
// at its end), the words name the topic; when it is a program alone, the
// first word names a document and the rest the topic. A program with
// something behind it but no valid document, a failed open of its own file
// and every bad magic are "Invalid document - File may have been
// modified.". Fills in the document's path, title and topic of setup.
Opening OpenDocumentToShow(pc::Pc& pc, HelpDocument& doc, const std::string& own,
                           const std::vector<std::string>& words, StandAloneSetup& setup);

}  // namespace quorbit::helpview
