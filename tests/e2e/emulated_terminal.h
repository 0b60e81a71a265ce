#pragma once
// The real binary in a terminal emulator that the test plays: the program
// runs on the slave side of a pseudo-terminal, the test on the master side
// keeps a screen of what it draws, the private modes it sets, saves and
// restores, the cursor style and the size requests, answers its queries as
// the emulator would, and types keys as that emulator's keyboard sends
// them. Sequences it has no use for are skipped, as a real emulator
// ignores what it does not know.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/received_csi.h"

namespace quorbit::e2e {

struct Emulator {
  std::string term;                // TERM in the program's environment
  std::string attributes;          // the answer to CSI c
  bool metaSendsEscape = false;    // mode 1036 before the program starts
  int cursorStyle = 2;             // DECSCUSR before the program starts
  bool reportsCursorStyle = true;  // answers DECRQSS for it
  // Alt with a key: Esc first (1036 set, or always where the emulator only
  // does that), otherwise the key's byte with bit 7 set, sent as UTF-8.
  bool altAlwaysEscape = false;
};
inline void PrintTo(const Emulator& e, std::ostream* os) { *os << e.term; }

class EmulatedTerminal {
 public:
  explicit EmulatedTerminal(Emulator emulator, int columns = 80, int rows = 25)
      : emulator_(std::move(emulator)), columns_(columns), rows_(rows),
        cells_(static_cast<std::size_t>(columns * rows), U' '), other_(cells_) {
    modes_[1036] = emulator_.metaSendsEscape;
    cursorStyle_ = emulator_.cursorStyle;
  }
  ~EmulatedTerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // Runs binary in directory, with env (NAME=value) set besides TERM.
  bool start(const std::string& binary, const std::filesystem::path& directory,
             const std::vector<std::string>& env = {}) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(columns_);
    ws.ws_row = static_cast<unsigned short>(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      setenv("TERM", emulator_.term.c_str(), 1);
      unsetenv("COLORTERM");
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0;
  }
  pid_t pid() const { return pid_; }

  void send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
  }
  // Alt with a letter or digit, as this emulator's keyboard sends it now.
  void alt(char key) {
    if (emulator_.altAlwaysEscape || modes_[1036]) {
      send(std::string("\x1b") + key);
    } else {
      const auto meta = static_cast<unsigned char>(key | 0x80);
      send({static_cast<char>(0xC0 | meta >> 6), static_cast<char>(0x80 | (meta & 0x3F))});
    }
  }

  // Reads what the program writes until want holds (10 s at most).
  bool waitFor(const std::function<bool()>& want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!want()) {
      if (std::chrono::steady_clock::now() >= end || !readSome(50)) return want();
    }
    return true;
  }
  bool waitForText(const std::string& text) {
    return waitFor([&] { return screen().find(text) != std::string::npos; });
  }
  bool waitGone(const std::string& text) {
    return waitFor([&] { return screen().find(text) == std::string::npos; });
  }
  // The exit code once the program has ended (10 s at most), or -1.
  int exitCode() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        while (readSome(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      readSome(20);
    }
    return -1;
  }

  // The screen's text, rows joined by new lines (non-ASCII as '?').
  std::string screen() const {
    std::string s;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        const char32_t ch = cells_[static_cast<std::size_t>(r * columns_ + c)];
        s += ch < 0x80 ? static_cast<char>(ch) : '?';
      }
      s += '\n';
    }
    return s;
  }
  bool mode(int number) const {
    const auto it = modes_.find(number);
    return it != modes_.end() && it->second;
  }
  int cursorStyle() const { return cursorStyle_; }
  // How often the program set a cursor style.
  int cursorStyleSets() const { return cursorStyleSets_; }
  // Every size the program asked for, "rows;columns" each.
  const std::vector<std::string>& sizeRequests() const { return sizeRequests_; }
  const std::string& output() const { return out_; }

 private:
  // False when the program's side is closed.
  bool readSome(int timeoutMs) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return !(p.revents & (POLLHUP | POLLERR)) && timeoutMs > 0;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    out_.append(buffer, static_cast<std::size_t>(n));
    pending_.append(buffer, static_cast<std::size_t>(n));
    interpret();
    return true;
  }

  // Takes what is complete of pending_; an unfinished sequence waits.
  void interpret() {
    std::size_t i = 0;
    while (i < pending_.size()) {
      const std::size_t used = step(i);
      if (used == 0) break;
      i += used;
    }
    pending_.erase(0, i);
  }

  // The length of what starts at i and was taken, 0 when more must come.
  std::size_t step(std::size_t i) {
    const auto b = static_cast<unsigned char>(pending_[i]);
    if (b == 0x1b) return escape(i);
    if (b == '\r') {
      column_ = 0;
    } else if (b == '\n') {
      row_ = std::min(row_ + 1, rows_ - 1);
    } else if (b == '\b') {
      column_ = std::max(column_ - 1, 0);
    } else if (b >= 0x20) {
      const std::size_t extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
      if (i + extra >= pending_.size()) return 0;
      char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
      for (std::size_t k = 1; k <= extra; ++k) cp = cp << 6 | (pending_[i + k] & 0x3F);
      put(cp);
      return extra + 1;
    }
    return 1;  // other control bytes (BEL, CAN, SI) show nothing
  }

  // The alternate screen: entered cleared with the cursor saved; left for
  // the normal screen as it was, the cursor where it was.
  void alternate(bool on) {
    std::swap(cells_, other_);
    if (on) {
      savedRow_ = row_;
      savedColumn_ = column_;
      cells_.assign(other_.size(), U' ');
    } else {
      row_ = savedRow_;
      column_ = savedColumn_;
    }
  }

  void put(char32_t cp) {
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = cp;
    column_ = std::min(column_ + 1, columns_ - 1);  // no autowrap, as the program sets it
  }

  std::size_t escape(std::size_t i) {
    if (i + 1 >= pending_.size()) return 0;
    const char kind = pending_[i + 1];
    if (kind == ']' || kind == 'P') {
      // A string: up to BEL or ST.
      for (std::size_t j = i + 2; j < pending_.size(); ++j) {
        std::size_t end = 0;
        if (pending_[j] == '\x07') end = j + 1;
        if (pending_[j] == '\x1b' && j + 1 < pending_.size() && pending_[j + 1] == '\\') end = j + 2;
        if (end == 0) continue;
        if (pending_.compare(i, end - i, "\x1bP$q q\x1b\\") == 0 && emulator_.reportsCursorStyle)
          send("\x1bP1$r" + std::to_string(cursorStyle_) + " q\x1b\\");
        return end - i;
      }
      return 0;
    }
    if (kind == '(' || kind == ')') return i + 2 < pending_.size() ? 3 : 0;  // a character set
    if (kind != '[') return 2;  // ESC 7, ESC 8 and the like
    std::size_t j = i + 2;
    while (j < pending_.size() && (pending_[j] < 0x40 || pending_[j] > 0x7E)) ++j;
    if (j >= pending_.size()) return 0;
    csi(pending_.substr(i + 2, j - i - 2), pending_[j]);
    return j - i + 1;
  }

  void csi(const std::string& params, char finalByte) {
    const quorbit::test::ReceivedCsi csi(params, finalByte);
    const char final = csi.final;
    if (csi.prefix == '?') {
      for (int m : csi.numbers) {
        if (m < 0) continue;
        if (final == 'h' || final == 'l') {
          if (m == 1049 && modes_[m] != (final == 'h')) alternate(final == 'h');
          modes_[m] = final == 'h';
        } else if (final == 's') {
          saved_[m] = modes_[m];
        } else if (final == 'r' && saved_.count(m)) {
          modes_[m] = saved_[m];
        }
      }
      return;
    }
    if (csi.prefix != 0) return;  // kitty keyboard flags and the like: not this emulator's
    if (csi.space && final == 'q') {
      cursorStyle_ = csi.arg(0, 0);
      ++cursorStyleSets_;
    } else if (final == 'c') {
      send(emulator_.attributes);
    } else if (final == 'n' && csi.arg(0, 0) == 6) {
      send("\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(column_ + 1) + "R");
    } else if (final == 't' && csi.arg(0, 0) == 8) {
      sizeRequests_.push_back(std::to_string(csi.arg(1, 0)) + ";" + std::to_string(csi.arg(2, 0)));
    } else if (csi.moveCursor(row_, column_, rows_, columns_)) {
      // moved
    } else if (final == 'J') {
      const std::size_t from = csi.arg(0, 0) == 2 ? 0 : static_cast<std::size_t>(row_ * columns_ + column_);
      std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(from), cells_.end(), U' ');
    }
  }

  Emulator emulator_;
  int columns_, rows_;
  std::vector<char32_t> cells_, other_;
  int row_ = 0, column_ = 0;
  int savedRow_ = 0, savedColumn_ = 0;
  std::map<int, bool> modes_, saved_;
  int cursorStyle_ = 0;
  int cursorStyleSets_ = 0;
  std::vector<std::string> sizeRequests_;
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::string out_, pending_;
};

}  // namespace quorbit::e2e
