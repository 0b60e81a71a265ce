#pragma once
// The stand-alone help viewer: a help document on a screen of its own, read
// with the help viewer of the program, with the menu of the document's
// trailer around it: the link history, up to six bookmarks kept in the
// trailer, the viewer's key help and about page, printing, the DOS shell.
//
// The bottom row names the keys: Esc (or F10, or a right click) opens the
// menu, F1 shows the viewer's keys, Alt+X ends the viewer; a click on one of
// them does the same.
#include <cstdint>
#include <string>

#include "shared/context.h"
#include "document/document.h"
#include "helpview/printing.h"
#include "quorbit_version.h"

namespace quorbit::helpview {

inline constexpr const char* kInvalidDocumentMessage = "Invalid document - File may have been modified.";
inline constexpr const char* kViewerVersion = QUORBIT_VERSION;

struct StandAloneSetup {
  std::string documentPath;  // the file shown; bookmarks are written back into it
  std::string title;         // its name in the bottom row
  std::string topic;         // the command line's topic: a name, "#" and a number, or "" for the first
  // The name given leads through a symbolic link someone else may have
  // planted: the bookmarks are not written into the file.
  bool plantedLink = false;
  // The user's data directory for Quorbit ("" unknown), where the bookmarks
  // of a document are kept whose own file is installed or may not be
  // written.
  std::string dataDirectory;
  PrintSetup print;
  GlyphOf glyph;  // for the printed screen
};

struct StandAloneEnd {
  int exitCode = 0;
  std::string message;  // for the standard error once the terminal is given back; "" none
};

// Opens a document as the stand-alone viewer does: read-only (a running
// program's own file cannot be opened for writing), its header checked by
// its magic alone. 0, kInvalidDocument or a DOS failure.
int OpenForViewing(HelpDocument& doc, const std::string& path);

// Shows the open document until Exit Document or Alt+X, then writes the
// bookmarks back when they changed.
StandAloneEnd RunStandAlone(Context& ctx, HelpDocument& doc, const StandAloneSetup& setup);

}  // namespace quorbit::helpview
