#include "pc/errors.h"

#include <utility>

namespace quorbit::pc {

ErrorHandler ErrorPath::install(ErrorHandler handler) {
  std::swap(handler_, handler);
  return handler;
}

ErrorAction ErrorPath::raise(const PcError& error) {
  if (!handler_) throw error;
  // A copy, so a handler that installs another one while it runs (the help
  // viewer does) does not destroy itself.
  ErrorHandler handler = handler_;
  const ErrorAction action = handler(error);
  if (action == ErrorAction::End) throw ProgramEnd{0};
  return action;
}

}  // namespace quorbit::pc
