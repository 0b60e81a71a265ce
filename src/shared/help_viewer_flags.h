#pragma once
// What the help viewer keeps from one call to the next.
namespace quorbit {

struct HelpViewerFlags {
  bool mouseReady = false;    // the mouse driver has been reset once in this run
  bool pressPending = false;  // a left-button press was seen and its release not yet handled
};

}  // namespace quorbit
