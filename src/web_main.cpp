// Quorbit in a web page: the program on the browser's device, the page's
// script (web/page/page.js) on the other side of it.
//
// The program polls and sleeps as on a PC; its sleeps give the browser its
// thread back through Asyncify, which unwinds the program's stack into the
// page and winds it up again when the sleep ends.
#include <emscripten.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "shared/context.h"
#include "program/program.h"
#include "pc/pc.h"
#include "pc/pc_error.h"
#include "web/face.h"
#include "web/page.h"
#include "web/screen_text.h"
#include "web/web_device.h"

namespace {

// The page's side of each call, in page.js.
EM_JS(int, PageNextEvent, (int* fields, char* code, char* key, int size), {
  return Module.quorbitPage.nextEvent(fields, code, key, size);
});
EM_ASYNC_JS(void, PageSleep, (double ms), { await Module.quorbitPage.sleep(ms); });
EM_JS(void, PagePaint, (const void* pixels, int width, int height, int x, int y, int w, int h), {
  Module.quorbitPage.paint(pixels, width, height, x, y, w, h);
});
EM_JS(void, PageBeep, (), { Module.quorbitPage.beep(); });
EM_JS(void, PageEnded, (), { Module.quorbitPage.ended(); });

class BrowserPage : public quorbit::web::Page {
 public:
  bool nextEvent(quorbit::web::PageEvent& event) override {
    // kind, x, y, button, wheel steps, AltGraph
    int fields[6] = {};
    char code[64] = {}, key[64] = {};
    if (!PageNextEvent(fields, code, key, static_cast<int>(sizeof code))) return false;
    event.kind = static_cast<quorbit::web::PageEvent::Kind>(fields[0]);
    event.x = fields[1];
    event.y = fields[2];
    event.button = fields[3];
    event.wheelSteps = fields[4];
    event.altGraph = fields[5] != 0;
    event.code = code;
    event.key = key;
    return true;
  }
  void sleep(std::int64_t ms) override { PageSleep(static_cast<double>(ms)); }
  void paint(const std::uint32_t* pixels, int width, int height, const quorbit::web::PixelRect& changed) override {
    PagePaint(pixels, width, height, changed.x, changed.y, changed.width, changed.height);
  }
  std::int64_t monotonicMs() override { return static_cast<std::int64_t>(emscripten_get_now()); }
  quorbit::pc::LocalTime localTime() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm {};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59),
            static_cast<int>(ts.tv_nsec / 1000000)};
  }
  void beep() override { PageBeep(); }
};

// The machine, for the page's tests to read its video memory.
const quorbit::pc::Pc* shownMachine = nullptr;

}  // namespace

extern "C" {

// Page 0 of video memory: 80 cells a row, character low byte, attribute
// high byte.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* quorbit_video_page() {
  return shownMachine ? shownMachine->video.page(0) : nullptr;
}
EMSCRIPTEN_KEEPALIVE int quorbit_video_lines() { return shownMachine ? shownMachine->video.lines() : 0; }

// The characters of page 0 as UTF-8, a line a row, each character as code
// page 437 shows it (NUL as a blank).
EMSCRIPTEN_KEEPALIVE const char* quorbit_video_text() {
  static std::string text;
  text.clear();
  for (int row = 0; shownMachine && row < shownMachine->video.lines(); ++row)
    text += quorbit::web::RowUtf8(shownMachine->video, row) + "\n";
  return text.c_str();
}

}  // extern "C"

int main() {
  BrowserPage page;
  quorbit::web::WebDevice device(page, quorbit::web::kVgaFace16, quorbit::web::kVgaFace8);
  quorbit::pc::Pc machine(device);
  shownMachine = &machine;
  quorbit::Context ctx(machine);
  try {
    quorbit::RunProgram(ctx);
  } catch (const quorbit::pc::ProgramEnd&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorbit: %s\n", e.what());
  }
  device.end(machine.video);
  shownMachine = nullptr;
  PageEnded();
  return 0;
}
