// The help entry. The document reader and the viewer come later; until then
// the entry opens the document as the viewer will, reports why it cannot be
// opened, and otherwise reports it as not showable. It draws nothing.
#include "help/help.h"

#include <utility>

#include "pc/dos.h"
#include "pc/error_numbers.h"
#include "pc/errors.h"

namespace quorbit {

namespace {

constexpr int kResultReadOnly = -99;
constexpr int kNotShowable = -1;
constexpr int kFindAttributes = 0x27;  // read-only, hidden, system, archive

// For the time it lives, a failing file operation comes back here instead of
// reaching the program's error trap: the failure is noted and the operation
// is skipped. The previous handler is put back on every way out.
class OwnErrorHandler {
 public:
  explicit OwnErrorHandler(pc::ErrorPath& errors) : errors_(errors) {
    previous_ = errors_.install([this](const pc::PcError& error) {
      if (failure_ == 0) failure_ = error.number;
      return pc::ErrorAction::Ignore;
    });
  }
  ~OwnErrorHandler() { errors_.install(std::move(previous_)); }
  OwnErrorHandler(const OwnErrorHandler&) = delete;
  OwnErrorHandler& operator=(const OwnErrorHandler&) = delete;

  int failure() const { return failure_; }

 private:
  pc::ErrorPath& errors_;
  pc::ErrorHandler previous_;
  int failure_ = 0;
};

}  // namespace

void ShowHelp(Context& ctx, const std::string& fileName, int topic, int& result) {
  (void)topic;  // checked against the document's topics once it can be read
  pc::Dos& dos = ctx.pc.dos;
  const pc::OpenMode mode = result == kResultReadOnly ? pc::OpenMode::Read : pc::OpenMode::ReadWrite;

  OwnErrorHandler handler(ctx.pc.errors);
  // Opening for reading and writing must not create a missing document.
  bool exists = dos.findFirst(fileName, kFindAttributes);
  if (handler.failure() != 0) {
    result = handler.failure();
    return;
  }
  if (!exists) {
    result = pc::kErrorFileNotFound;
    return;
  }
  const int handle = dos.open(fileName, mode);
  if (handler.failure() != 0) {
    result = handler.failure();
    return;
  }
  dos.close(handle);
  result = kNotShowable;
}

}  // namespace quorbit
