#include "screenshot/screen_svg.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "program/program.h"
#include "support/harness.h"
#include "support/scripted_device.h"
#include "support/work_dir.h"
#include "term/cp437.h"
#include "term/renderer.h"

namespace quorbit::test {

namespace {

constexpr int kCellWidth = 10, kCellHeight = 20;
constexpr int kBaseline = 15;  // from the top of a cell

std::string Hex(int pcColor) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(term::VgaRgb(pcColor)));
  return text;
}

// One character as SVG text, the markup characters escaped.
void AppendGlyph(std::string& out, std::uint8_t c) {
  const char32_t u = term::Cp437ToUnicode(c);
  switch (u) {
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    case U'&': out += "&amp;"; return;
    default: term::AppendUtf8(out, u);
  }
}

}  // namespace

std::string ScreenSvg(const pc::Video& video) {
  const int rows = video.lines();
  const int width = 80 * kCellWidth, height = rows * kCellHeight;
  auto background = [&](std::uint16_t cell) {
    const int attr = pc::CellAttr(cell);
    return video.blinking() ? (attr >> 4) & 7 : attr >> 4;
  };
  auto foreground = [](std::uint16_t cell) { return pc::CellAttr(cell) & 15; };
  auto blank = [](std::uint16_t cell) {
    const int c = pc::CellChar(cell);
    return c == 0 || c == ' ' || c == 0xFF;
  };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "\" font-family=\"'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace\" "
                    "font-size=\"16\">\n";
  // Backgrounds: one rectangle per run of cells of one colour in a row.
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 80;) {
      const int color = background(video.cell(0, column, row));
      int end = column + 1;
      while (end < 80 && background(video.cell(0, end, row)) == color) ++end;
      svg += "<rect x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" + std::to_string(row * kCellHeight) +
             "\" width=\"" + std::to_string((end - column) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + Hex(color) + "\"/>\n";
      column = end;
    }
  }
  // Characters: a group per run of one foreground colour in a row, each
  // character a text of its own at its cell, so that every one stands in
  // its column whatever the font's width (renderers differ on per-glyph
  // positions and on stretching a text to a length).
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < 80;) {
      if (blank(video.cell(0, column, row))) {
        ++column;
        continue;
      }
      const int color = foreground(video.cell(0, column, row));
      svg += "<g fill=\"" + Hex(color) + "\" transform=\"translate(0 " +
             std::to_string(row * kCellHeight + kBaseline) + ")\">";
      for (; column < 80; ++column) {
        const std::uint16_t cell = video.cell(0, column, row);
        if (blank(cell)) continue;
        if (foreground(cell) != color) break;
        svg += "<text x=\"" + std::to_string(column * kCellWidth) + "\">";
        AppendGlyph(svg, pc::CellChar(cell));
        svg += "</text>";
      }
      svg += "</g>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

std::string ReadmeScreenshot() {
  WorkDir dir;
  dir.write("QUORBIT.CFG", ConfigBytes(25));
  Machine m;
  std::string svg;
  m.device.key(' ')      // the banner
      .altKey('c')       // Convert
      .key('\r')         // Calculate base
      .keys("255")
      .then([&] { svg = ScreenSvg(m.pc.video); });
  try {
    RunProgram(m.ctx);
  } catch (const ScriptExhausted&) {
    // the end of the script: the picture is taken
  }
  if (svg.empty()) throw std::runtime_error("the scripted run did not reach the calculator");
  return svg;
}

}  // namespace quorbit::test
