// DOS on the host: files and handles, find first, directories, the errno
// mapping, and the fault seam through which a test makes a call fail.
#include "pc/dos.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/harness.h"

namespace quorbit::pc {
namespace {

using test::Machine;
using test::Outcome;

// A fresh directory with a machine whose error path records each error and
// answers from a list (End once the list is used up).
class DosTest : public ::testing::Test {
 protected:
  // Errors are stored before the answer is chosen, so a test also sees the error that ended its
  // run. A test lists its answers in the order the errors will come, since each error takes the
  // one at the front.
  DosTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorbit-dos-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable copy. The string's
    // iterators leave out its terminator, which is why a null is added by hand.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
    dir_ = name.data();
    m_.pc.errors.install([this](const PcError& e) {
      errors_.push_back(e);
      if (answers_.empty()) return ErrorAction::End;
      const ErrorAction a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    });
  }
  // Files are closed before their directory goes. The removal reports failure through the
  // error_code instead of throwing, because an exception leaving a destructor would end the whole
  // test run.
  ~DosTest() override {
    m_.pc.dos.closeAll();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The stream is a temporary, so it is flushed and closed before make returns, and a call under
  // test finds the whole text on disk. A file already there is replaced.
  void make(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string contents(const std::string& name) const { return test::FileText(path(name)); }
  std::vector<int> numbers() const {
    std::vector<int> out;
    for (const PcError& e : errors_) out.push_back(e.number);
    return out;
  }

  // Declared first because dos_ refers into it. It is also destroyed last, after the two lists its
  // error handler uses, so errors a test expects must come before the fixture's members go;
  // closeAll in the destructor body still finds them alive.
  Machine m_;
  Dos& dos_ = m_.pc.dos;
  std::string dir_;
  std::vector<PcError> errors_;
  std::vector<ErrorAction> answers_;
};

TEST_F(DosTest, FilesAndHandles) {
  const int out = dos_.open(path("QUORBIT.CFG"), OpenMode::Write);
  EXPECT_EQ(out, 5);  // DOS's first free handle
  EXPECT_EQ(dos_.write(out, "0123456789", 10), 10);
  // Handle 6 stays open while 5 is closed below. The next open therefore shows that the lowest
  // free number is given out, not the one after the highest.
  const int other = dos_.open(path("QUORBIT.CFG"), OpenMode::Read);
  EXPECT_EQ(other, 6);
  EXPECT_EQ(dos_.openFiles(), 2);
  dos_.close(out);

  EXPECT_EQ(dos_.size(other), 10);
  // Position 4 of 10 bytes leaves 6, so asking for 8 returns 6. The read after that returns 0: the
  // end of a file is a plain result, not an error.
  EXPECT_EQ(dos_.seek(other, 4), 4);
  char buffer[8] = {};
  EXPECT_EQ(dos_.read(other, buffer, 8), 6);  // as much as there is
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(dos_.read(other, buffer, 8), 0);

  // A record file: created when missing, rewritten in place.
  const int records = dos_.open(path("R.DAT"), OpenMode::ReadWrite);
  EXPECT_EQ(records, 5);  // the freed handle is used again
  dos_.write(records, "abcdef", 6);
  // After six bytes the position is 6. Moving it back to 2 puts X and Y over c and d, and e and f
  // stay because writing does not cut the file there.
  dos_.seek(records, 2);
  dos_.write(records, "XY", 2);
  dos_.close(records);
  EXPECT_EQ(contents("R.DAT"), "abXYef");

  // Write truncates.
  const int again = dos_.open(path("QUORBIT.CFG"), OpenMode::Write);
  // One byte replaces the earlier ten, so anything left behind it would show in the contents. The
  // handle named other is still open too, and closeAll has to close both.
  dos_.write(again, "z", 1);
  dos_.closeAll();
  EXPECT_EQ(dos_.openFiles(), 0);
  EXPECT_EQ(contents("QUORBIT.CFG"), "z");
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DosTest, FailingCallsRaiseTheirNumbers) {
  // Eight calls fail below, each taking one Ignore, and the numbers are compared in call order.
  // The host reports ENOENT for a missing file and for a missing directory alike, yet the first
  // must give 53 and the second 76. Handle 9 was never opened, so reading, writing and closing it
  // give 52 each.
  answers_.assign(8, ErrorAction::Ignore);
  std::filesystem::create_directory(path("SUB"));
  // Filled beforehand so that a failed read which touched the buffer would be noticed.
  char buffer[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(dos_.open(path("MISSING.TXT"), OpenMode::Read), 0);
  EXPECT_EQ(dos_.open(path("NODIR/FILE.TXT"), OpenMode::Write), 0);
  EXPECT_EQ(dos_.open(path("SUB"), OpenMode::Read), 0);
  EXPECT_EQ(dos_.read(9, buffer, 4), 0);
  EXPECT_EQ(dos_.write(9, buffer, 4), 0);
  dos_.close(9);
  dos_.changeDirectory(path("NOWHERE"));
  EXPECT_EQ(dos_.attributes(path("MISSING.TXT")), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{53, 76, 75, 52, 52, 52, 76, 53}));
  EXPECT_EQ(std::string(buffer, 4), "keep");
  EXPECT_EQ(dos_.openFiles(), 0);
}

TEST_F(DosTest, WorkingDirectory) {
  // The working directory belongs to the whole process, so it is put back at the end; tests that
  // run later would otherwise start inside a directory that has been removed.
  const std::string before = dos_.currentDirectory();
  EXPECT_EQ(before, std::filesystem::current_path().string());
  dos_.changeDirectory(dir_);
  // The temporary directory may be reached through a symbolic link, while the current directory
  // comes back resolved, so the resolved form is compared. realpath allocates its result when
  // given a null buffer, hence the free.
  char* real = ::realpath(dir_.c_str(), nullptr);
  EXPECT_EQ(dos_.currentDirectory(), real);
  std::free(real);
  dos_.changeDirectory(before);
  EXPECT_EQ(dos_.currentDirectory(), before);
  EXPECT_EQ(dos_.currentDrive(), "");
}

TEST_F(DosTest, ProgramPathIsTheRunningBinary) {
  const std::string path = dos_.programPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // Compares the files themselves rather than the spelling of their paths.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe")) << path;
}

// The mask is made of DOS attribute bits: 0x27 is 0x20 + 0x04 + 0x02 + 0x01 and takes in hidden
// files (0x02), 0x21 lacks that bit, and 0x10 asks for directories. A search that finds nothing
// returns false and raises no error, even when the directory is missing or is really a file; the
// empty error list at the end checks this.
TEST_F(DosTest, FindFirst) {
  make("QUORBIT.CFG", std::string(20, 'x'));
  make("README", "r");
  make(".hidden", "h");
  std::filesystem::create_directory(path("SUBDIR"));
  struct Case {
    std::string pattern;
    int mask;
    bool found;
    std::string name;
  } cases[] = {
      {"QUORBIT.CFG", 0x27, true, "QUORBIT.CFG"},
      {"quorbit.cfg", 0x27, false, ""},  // the host's names have case
      {"*.CFG", 0x27, true, "QUORBIT.CFG"},
      {"QUORB?T.C?G", 0x27, true, "QUORBIT.CFG"},
      {"QUORBIT.?", 0x27, false, ""},
      {"READ*", 0x27, true, "README"},
      {"README.*", 0x27, true, "README"},  // no extension matches ".*"
      {".hid*", 0x27, true, ".hidden"},
      {".hid*", 0x21, false, ""},  // hidden only when asked for
      {"SUB*", 0x27, false, ""},   // directories only when asked for
      {"SUB*", 0x10, true, "SUBDIR"},
      {"NONE*", 0x27, false, ""},
      {"NODIR/*.*", 0x27, false, ""},
      {"QUORBIT.CFG/X", 0x27, false, ""},
  };
  for (const Case& c : cases) {
    FindResult found;
    EXPECT_EQ(dos_.findFirst(path(c.pattern), c.mask, &found), c.found) << c.pattern;
    if (c.found) {
      EXPECT_EQ(found.name, c.name) << c.pattern;
    }
  }
  FindResult cfg;
  ASSERT_TRUE(dos_.findFirst(path("*.CFG"), 0x27, &cfg));
  // The size is the twenty characters written above, and a plain writable file carries just the
  // archive bit.
  EXPECT_EQ(cfg.size, 20);
  EXPECT_EQ(cfg.attributes, 0x20);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DosTest, Attributes) {
  make("FILE.TXT", "t");
  EXPECT_EQ(dos_.attributes(path("FILE.TXT")), 0x20);
  // 0x21 is the archive bit 0x20 with the read-only bit 0x01, so the two calls set read-only and
  // take it away again.
  dos_.setAttributes(path("FILE.TXT"), 0x21);
  EXPECT_EQ(dos_.attributes(path("FILE.TXT")), 0x21);
  dos_.setAttributes(path("FILE.TXT"), 0x20);
  EXPECT_EQ(dos_.attributes(path("FILE.TXT")), 0x20);
  std::filesystem::create_directory(path("DIR"));
  // Only the directory bit is tested; other bits may be set beside it.
  EXPECT_EQ(dos_.attributes(path("DIR")) & 0x10, 0x10);
}

TEST_F(DosTest, AFileIsReplacedByANewOneRenamedOverIt) {
  make("VIEWER", "old contents");
  ::chmod(path("VIEWER").c_str(), 0751);
  std::string created;
  // The third argument names the file whose permissions the new one takes over, here the unusual
  // 0751, which a default mode would hardly match. The new file lies in the same directory as its
  // target, because a rename cannot cross file systems.
  const int handle = dos_.createUnique(dir_, created, path("VIEWER"));
  ASSERT_GE(handle, 5);
  EXPECT_EQ(created.rfind(dir_ + "/.quorbit-", 0), 0u) << created;
  EXPECT_EQ(dos_.write(handle, "new", 3), 3);
  dos_.commit(handle);
  dos_.close(handle);
  struct stat st {};
  ASSERT_EQ(::stat(created.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  // Until the rename the target is untouched, so a failure while writing the new file would leave
  // the old contents in place.
  EXPECT_EQ(contents("VIEWER"), "old contents");

  // The rename replaces the target in one step, and the temporary name is gone afterwards.
  // Permissions set at creation travel with the file.
  dos_.rename(created, path("VIEWER"));
  EXPECT_EQ(contents("VIEWER"), "new");
  ASSERT_EQ(::stat(path("VIEWER").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_FALSE(std::filesystem::exists(created));

  // Two at once get two names.
  std::string first, second;
  // Both files exist before either is removed, so the second call cannot simply reuse the first
  // one's name.
  const int a = dos_.createUnique(dir_, first), b = dos_.createUnique(dir_, second);
  EXPECT_NE(first, second);
  dos_.close(a);
  dos_.close(b);
  dos_.remove(first);
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(DosTest, ReplacingFailsInAReadOnlyDirectoryAMissingOneAndOnAFullDisk) {
  answers_.assign(8, ErrorAction::Ignore);
  make("VIEWER", "old");
  std::string created = "stale";
  // Read-only for everybody, as a read-only file is.
  ::chmod(dir_.c_str(), 0555);
  // A failed call must empty the name. Were "stale" left in it, a caller could go on to rename or
  // remove a file that was not created. Error 75 is expected whoever runs the test, even root,
  // whom the host's permission check would let through.
  EXPECT_EQ(dos_.createUnique(dir_, created, path("VIEWER")), 0);
  EXPECT_EQ(created, "");
  dos_.rename(path("VIEWER"), path("OTHER"));
  dos_.remove(path("VIEWER"));
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(dos_.createUnique(path("NODIR"), created), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{75, 75, 75, 76}));
  EXPECT_EQ(contents("VIEWER"), "old");
  // VIEWER is the single entry, so the failed calls left no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

  // Four of the eight answers are used up by now; the write below takes a fifth.
  errors_.clear();
  const int handle = dos_.createUnique(dir_, created);
  dos_.injectFault({.errnoValue = ENOSPC});
  EXPECT_EQ(dos_.write(handle, "new", 3), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{61}));
  dos_.close(handle);
}

TEST_F(DosTest, AFaultMayWaitForAWriteAndLetSomePassFirst) {
  answers_.assign(4, ErrorAction::Ignore);
  make("F.TXT", "abc");
  const int handle = dos_.open(path("F.TXT"), OpenMode::ReadWrite);
  // The read leaves the position at 3 and does not count against passes. The write of x uses up
  // the one pass and lands at 3, the write of y fails without moving the position, and z follows
  // at 4, which gives abcxz.
  dos_.injectFault({.errnoValue = ENOSPC, .writesOnly = true, .passes = 1});
  char buffer[3] = {};
  EXPECT_EQ(dos_.read(handle, buffer, 3), 3);  // reads do not meet it
  EXPECT_EQ(dos_.write(handle, "x", 1), 1);    // the one it lets pass
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(dos_.write(handle, "y", 1), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{61}));
  EXPECT_EQ(dos_.write(handle, "z", 1), 1);  // and gone after it
  dos_.close(handle);
  EXPECT_EQ(contents("F.TXT"), "abcxz");
}

// A code of -1 marks an error that carries no device error code. Among the values tried both ways,
// EIO depends on the direction, 57 with code 11 for reading and 25 with code 10 for writing, while
// EROFS is 70 with code 0 either way.
TEST(DosErrors, ErrnoTable) {
  struct Case {
    int err;
    bool writing;
    int number, code;
  } cases[] = {
      {ENOENT, false, 53, -1},       {ENOTDIR, false, 76, -1},    {ENOSPC, true, 61, -1},
      {EDQUOT, true, 61, -1},        {EFBIG, true, 61, -1},       {EROFS, true, 70, 0},
      {EACCES, false, 75, -1},       {EPERM, true, 75, -1},       {EEXIST, false, 58, -1},
      {EMFILE, false, 67, -1},       {ENFILE, false, 67, -1},     {ENAMETOOLONG, false, 64, -1},
      {EBADF, false, 52, -1},        {EISDIR, false, 75, -1},     {ENOMEM, false, 7, -1},
      {EBUSY, true, 70, -1},         {ETXTBSY, true, 70, -1},     {EAGAIN, false, 70, -1},
      {ENXIO, false, 71, 2},         {ENODEV, false, 71, 2},      {ENOMEDIUM, false, 71, 2},
      {EIO, false, 57, 11},          {EIO, true, 25, 10},         {EINVAL, false, 5, -1},
      {ELOOP, false, 76, -1},        {ENOTEMPTY, true, 75, -1},   {ESPIPE, false, 54, -1},
      {ETIMEDOUT, true, 71, 2},      {EROFS, false, 70, 0},
      {ENOTSUP, false, 57, 12},  // anything else: a general failure
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorNumber(c.err, c.writing), c.number) << std::strerror(c.err);
    EXPECT_EQ(DosDeviceErrorCode(c.err, c.writing), c.code) << std::strerror(c.err);
  }
}

TEST(DosErrors, CriticalErrorCodes) {
  // code: disk, character device
  const int expected[16][2] = {{70, 70}, {68, 68}, {71, 24}, {57, 57}, {57, 57}, {57, 57},
                               {57, 57}, {72, 57}, {57, 57}, {27, 27}, {25, 25}, {57, 57},
                               {57, 57}, {57, 57}, {57, 57}, {57, 57}};
  // Disk and character device differ for two codes: 2 gives 71 or 24, and 7 gives 72 or 57. With
  // the third argument true the result is 70 whatever the code, tried with both kinds of device by
  // taking even and odd codes in turn.
  for (int code = 0; code < 16; ++code) {
    EXPECT_EQ(DeviceErrorNumber(code, false), expected[code][0]) << code;
    EXPECT_EQ(DeviceErrorNumber(code, true), expected[code][1]) << code;
    EXPECT_EQ(DeviceErrorNumber(code, code % 2 == 0, true), 70) << code;
  }
}

TEST_F(DosTest, DeviceNames) {
  make("FILE.TXT", "t");
  const std::string disk = DeviceNameOf(path("FILE.TXT"));
  ASSERT_FALSE(disk.empty());
  // Eleven characters at most and the colon.
  EXPECT_LE(disk.size(), 12u);
  EXPECT_EQ(disk.back(), ':');
  // A file not there yet lies on its directory's disk.
  EXPECT_EQ(DeviceNameOf(path("NEW/DEEPER.TXT")), disk);
  // A character device has no colon: its name is put in capitals and filled with blanks to eight
  // characters.
  EXPECT_EQ(DeviceNameOf("/dev/null"), "NULL    ");
  EXPECT_EQ(DeviceNameOf("/dev/full"), "FULL    ");
}

// Which mount names a disk: rows of /proc/self/mountinfo in which {dir}
// stands for the test's directory and {dev} for its device.
TEST_F(DosTest, DeviceNamesFromTheMountTable) {
  ASSERT_EQ(::mkdir(path("my disk").c_str(), 0755), 0);
  // The table is matched against resolved paths, so links in the temporary directory's path are
  // resolved before it is put into the rows.
  const std::string dir = std::filesystem::canonical(dir_).string();
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The mount table writes a device as major:minor, in the same form as this string.
  const std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  // The search goes on behind each inserted value, so text that has been put in is not searched
  // again and the loop ends even if a value held the key.
  auto fill = [&](std::string text) {
    for (const auto& [key, value] : {std::pair{std::string("{dir}"), dir}, std::pair{std::string("{dev}"), dev}})
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
  };
  // One row in the layout of mountinfo: ids, device, root, mount point, options and optional
  // fields, then a lone dash, after which come the type and the source. The dash matters because
  // the number of optional fields can vary.
  auto mount = [](const std::string& device, const std::string& point, const std::string& type,
                  const std::string& source) {
    return "21 1 " + device + " / " + point + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
  };
  // A source under /dev gives its last part as the name. Otherwise the last part of the mount
  // point serves, and for the root, which has none, the file system type. Among mounts of the
  // file's own device the deepest one wins. A mount point must match whole path parts, so {dir}/my
  // does not hold {dir}/my disk, and \040 in the table stands for a blank. With no usable row the
  // name is C:.
  struct Case {
    const char* name;
    std::string table;
    std::string file;  // below {dir}
    std::string want;
  } cases[] = {
      {"the root's source device", mount("{dev}", "/", "ext4", "/dev/sda1"), "FILE.TXT", "sda1:"},
      {"a mapped device by its last name", mount("{dev}", "/", "ext4", "/dev/mapper/vg-root"),
       "FILE.TXT", "vg-root:"},
      {"the root without a device by its type", mount("{dev}", "/", "overlay", "overlay"),
       "FILE.TXT", "overlay:"},
      {"the deeper mount of the same device",
       mount("{dev}", "/", "ext4", "/dev/sda1") + mount("{dev}", "{dir}", "tmpfs", "tmpfs"),
       "FILE.TXT", "quorbit-dos:"},  // the directory's name, cut to eleven
      {"its own device before a deeper other one",
       mount("{dev}", "/", "ext4", "/dev/sda1") + mount("999:999", "{dir}", "ext4", "/dev/sdb1"),
       "FILE.TXT", "sda1:"},
      {"a mount point with an escaped blank",
       mount("{dev}", "/", "ext4", "/dev/sda1") + mount("{dev}", "{dir}/my\\040disk", "tmpfs", "none"),
       "my disk/FILE.TXT", "my disk:"},
      {"a name that is only the start of another is no prefix",
       mount("{dev}", "/", "ext4", "/dev/sda1") + mount("{dev}", "{dir}/my", "ext4", "/dev/sdc1"),
       "my disk/FILE.TXT", "sda1:"},
      {"a long name cut to eleven characters", mount("{dev}", "/", "ext4", "/dev/nvme0n1p12345"),
       "FILE.TXT", "nvme0n1p123:"},
      {"no mount at all", "", "FILE.TXT", "C:"},
      {"a damaged table", "garbage\n\n - -\n", "FILE.TXT", "C:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeviceNameOf(dir + "/" + c.file, fill(c.table)), c.want) << fill(c.table);
  }
  // A character device is named by itself, whatever the mounts say.
  EXPECT_EQ(DeviceNameOf("/dev/null", mount("{dev}", "/", "ext4", "/dev/sda1")), "NULL    ");
}

// Nothing but a regular file is a file here: the open fails at once with
// error 75, never waiting for the other end of a FIFO, in every mode.
TEST_F(DosTest, DevicesFifosAndDirectoriesAreNoFiles) {
  ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0644), 0);
  std::filesystem::create_directory(path("DIR"));
  // The link itself lies in an ordinary directory; what it leads to decides, so opening it fails
  // like opening the device directly.
  std::filesystem::create_symlink("/dev/full", path("FULL"));
  for (const std::string name : {"FIFO", "DIR", "FULL", "/dev/null", "/dev/zero"}) {
    for (const OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite}) {
      SCOPED_TRACE(name + " mode " + std::to_string(static_cast<int>(mode)));
      errors_.clear();
      // The list is set afresh for each open, with one answer. A second error from the same call
      // would be answered End.
      answers_ = {ErrorAction::Ignore};
      EXPECT_EQ(dos_.open(name[0] == '/' ? name : path(name), mode), 0);
      EXPECT_EQ(numbers(), std::vector<int>{75});
      EXPECT_EQ(dos_.openFiles(), 0);
    }
  }
  // The writing modes have neither replaced the FIFO nor turned it into a regular file.
  EXPECT_EQ(std::filesystem::status(path("FIFO")).type(), std::filesystem::file_type::fifo);
}

// A link that someone else planted in a directory others may write to is
// not written through; the user's own links, and links in directories only
// their owner may change, are followed as ever.
TEST_F(DosTest, ALinkPlantedByAnotherUserIsNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting a link of another user needs root";
  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t self = ::geteuid(), other = nobody->pw_uid;
  struct Case {
    const char* name;
    mode_t shared;     // the mode of the directory the link lies in
    bool sharedOther;  // that directory belongs to the other user
    bool linkOther;    // the link belongs to the other user
    const char* opened;
    bool refused;
  };
  // A link is refused when others may write to its directory and it belongs neither to the user
  // nor to the directory's owner. The third case shows that links on the way to the file count as
  // well as the last part of the path. The last case passes because the link and the directory
  // have the same owner.
  const Case cases[] = {
      {"another's link, sticky world-writable directory", 01777, false, true, "QUORBIT.CFG", true},
      {"another's link, world-writable directory", 0777, false, true, "QUORBIT.CFG", true},
      {"another's link to a directory on the way", 01777, false, true, "HOME/notes.txt", true},
      {"another's link in a directory only its owner writes", 0755, false, true, "QUORBIT.CFG", false},
      {"the user's own link in a world-writable directory", 01777, false, false, "QUORBIT.CFG", false},
      {"the directory owner's link", 01777, true, true, "QUORBIT.CFG", false},
  };
  const std::string notes = "my notes, not a configuration\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new notes, since the accepted ones overwrite the first ten bytes.
    // Removing the shared directory removes the links in it, not what they lead to.
    std::filesystem::remove_all(path("home"));
    std::filesystem::remove_all(path("shared"));
    std::filesystem::create_directory(path("home"));
    make("home/notes.txt", notes);
    std::filesystem::create_directory(path("shared"));
    // Set separately because the process's umask can take write bits away from a directory as it
    // is created.
    ASSERT_EQ(::chmod(path("shared").c_str(), c.shared), 0);
    ASSERT_EQ(::chown(path("shared").c_str(), c.sharedOther ? other : self, static_cast<gid_t>(-1)), 0);
    std::filesystem::create_symlink(path("home/notes.txt"), path("shared/QUORBIT.CFG"));
    std::filesystem::create_directory_symlink(path("home"), path("shared/HOME"));
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // notes or their directory. A group of -1 leaves the group as it is.
    for (const char* link : {"shared/QUORBIT.CFG", "shared/HOME"})
      ASSERT_EQ(::lchown(path(link).c_str(), c.linkOther ? other : self, static_cast<gid_t>(-1)), 0);

    errors_.clear();
    answers_ = {ErrorAction::Ignore};
    const std::string opened = path(std::string("shared/") + c.opened);
    // The question is asked on its own first and must agree with what the open for writing then
    // does.
    EXPECT_EQ(dos_.plantedLink(opened), c.refused);
    const int handle = dos_.open(opened, OpenMode::ReadWrite);
    if (handle != 0) {
      dos_.write(handle, "12-23-2026", 10);
      dos_.close(handle);
    }
    if (c.refused) {
      EXPECT_EQ(numbers(), std::vector<int>{75});
      EXPECT_EQ(contents("home/notes.txt"), notes);
      // Reading through it does no harm.
      const int reading = dos_.open(opened, OpenMode::Read);
      EXPECT_NE(reading, 0);
      if (reading != 0) dos_.close(reading);
    } else {
      EXPECT_TRUE(errors_.empty());
      // Opening for reading and writing does not truncate, so just the first ten bytes are the new
      // date and the old text goes on behind them.
      EXPECT_EQ(contents("home/notes.txt").substr(0, 10), "12-23-2026");
    }
  }
}

TEST_F(DosTest, RetryRunsTheFailedReadAgain) {
  make("DATA.BIN", "payload");
  const int handle = dos_.open(path("DATA.BIN"), OpenMode::Read);
  // The fault is spent on the first attempt, so the second reads the real file. One answer is
  // enough, and the caller gets the full count as if nothing had happened.
  answers_ = {ErrorAction::Retry};
  dos_.injectFault({.errnoValue = EIO});
  char buffer[7] = {};
  EXPECT_EQ(dos_.read(handle, buffer, 7), 7);
  EXPECT_EQ(std::string(buffer, 7), "payload");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].number, 57);
  EXPECT_EQ(errors_[0].deviceErrorCode, 11);  // read fault
  // The fault names no device, so the name comes from the path the handle was opened with.
  EXPECT_EQ(errors_[0].deviceName, DeviceNameOf(path("DATA.BIN")));
}

TEST_F(DosTest, APersistentWriteFaultUntilIgnored) {
  make("OUT.TXT", "old");
  const int handle = dos_.open(path("OUT.TXT"), OpenMode::ReadWrite);
  // A persistent fault meets each attempt: the first write and two retries give error 25 three
  // times, and Ignore then makes the call return 0.
  answers_ = {ErrorAction::Retry, ErrorAction::Retry, ErrorAction::Ignore};
  dos_.injectFault({.errnoValue = EIO, .persistent = true});
  EXPECT_EQ(dos_.write(handle, "new", 3), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{25, 25, 25}));
  EXPECT_EQ(errors_[2].deviceErrorCode, 10);  // write fault
  // The skipped write wrote nothing; once the fault is gone writing works.
  dos_.clearFault();
  EXPECT_EQ(contents("OUT.TXT"), "old");
  // The position is still 0 after the three failed attempts, so the three new bytes cover the old
  // ones exactly.
  EXPECT_EQ(dos_.write(handle, "new", 3), 3);
  dos_.close(handle);
  EXPECT_EQ(contents("OUT.TXT"), "new");
}

TEST_F(DosTest, IgnoreLeavesTheReadBufferAsItWas) {
  make("DATA.BIN", "payload");
  const int handle = dos_.open(path("DATA.BIN"), OpenMode::Read);
  answers_ = {ErrorAction::Ignore};
  // A fault may give a device error code instead of an errno; code 8 on a disk becomes error 57.
  dos_.injectFault({.deviceErrorCode = 8});  // sector not found
  char buffer[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(dos_.read(handle, buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "keep");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].number, 57);
  EXPECT_EQ(errors_[0].deviceErrorCode, 8);
  // The fault was for one operation only, and the skipped read did not move on.
  EXPECT_EQ(dos_.read(handle, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "payl");
}

TEST_F(DosTest, EndEndsTheProgram) {
  make("DATA.BIN", "payload");
  const int handle = dos_.open(path("DATA.BIN"), OpenMode::Read);
  dos_.injectFault({.deviceErrorCode = 2, .deviceName = "A:"});
  char buffer[4];
  // The list of answers is empty, so the handler says End. Running the read inside m_.run turns
  // that into an outcome the test can check, and the test process goes on.
  EXPECT_EQ(m_.run([&] { dos_.read(handle, buffer, 4); }), Outcome::Ended);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].number, 71);  // drive not ready on a disk
  EXPECT_EQ(errors_[0].deviceName, "A:");
}

TEST_F(DosTest, AMachineThatGoesClosesTheFilesItStillHasOpen) {
  // Walking the directory opens a descriptor of its own, which is counted too. It is there in each
  // count, so the differences between counts stay right.
  auto descriptors = [] {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  make("KEPT.TXT", "k");
  const int before = descriptors();
  {
    Machine other;
    // Counted again once the machine exists, so that descriptors it may hold for itself are not
    // taken for the two files opened next.
    const int machine = descriptors();
    ASSERT_GE(other.pc.dos.open(path("KEPT.TXT"), OpenMode::Read), 5);
    ASSERT_GE(other.pc.dos.open(path("NEW.TXT"), OpenMode::Write), 5);
    ASSERT_EQ(descriptors(), machine + 2);
  }
  EXPECT_EQ(descriptors(), before);
}

// Each fault lasts for one operation, so each call gets the one set just before it. On a character
// device code 2 gives 24 and code 9 gives 27, while the ENXIO fault counts as a disk and gives 71.
// A find that merely misses raises nothing, but one that meets a fault does.
TEST_F(DosTest, InjectedFaultsAreMappedLikeRealOnes) {
  make("F.TXT", "f");
  answers_.assign(6, ErrorAction::Ignore);
  dos_.injectFault({.errnoValue = ENOSPC});
  dos_.open(path("F.TXT"), OpenMode::Write);
  dos_.injectFault({.errnoValue = EROFS});
  dos_.open(path("F.TXT"), OpenMode::Write);
  dos_.injectFault({.deviceErrorCode = 2, .deviceName = "LPT1    ", .characterDevice = true});
  dos_.open(path("F.TXT"), OpenMode::Write);
  dos_.injectFault({.deviceErrorCode = 9, .deviceName = "PRN     ", .characterDevice = true});
  dos_.findFirst(path("*.TXT"), 0x27);
  dos_.injectFault({.errnoValue = ENXIO});
  dos_.changeDirectory(dir_);
  EXPECT_EQ(numbers(), (std::vector<int>{61, 70, 24, 27, 71}));
  EXPECT_EQ(errors_[1].deviceErrorCode, 0);
  EXPECT_EQ(errors_[2].deviceName, "LPT1    ");
  // The last fault has no name of its own, so the directory given to the call supplies it.
  EXPECT_EQ(errors_[4].deviceName, DeviceNameOf(dir_));
  EXPECT_EQ(contents("F.TXT"), "f");  // the failed opens truncated nothing
}

TEST_F(DosTest, CommandInterpreter) {
  EXPECT_EQ(dos_.runCommandInterpreter("dir"), 0);
  m_.device.commandStatus(3);
  // The interpreter's exit status is handed back unchanged, and an empty command is passed on as
  // it is rather than skipped.
  EXPECT_EQ(dos_.runCommandInterpreter(""), 3);
  EXPECT_EQ(m_.device.commands(), (std::vector<std::string>{"dir", ""}));
  EXPECT_TRUE(errors_.empty());

  m_.device.commandStatus(-1);  // it cannot be started
  // A status of -1 is not returned but raised as error 5, which the empty list of answers turns
  // into End.
  EXPECT_EQ(m_.run([&] { dos_.runCommandInterpreter("dir"); }), Outcome::Ended);
  EXPECT_EQ(numbers(), std::vector<int>{5});
}

TEST_F(DosTest, FreeMemoryFitsBelow640K) {
  const long free = dos_.freeConventionalMemory();
  EXPECT_GT(free, 0);
  // The bound is 640 * 1024 = 655360 bytes, and the amount must stay below it however much memory
  // the host has.
  EXPECT_LT(free, 640L * 1024);
}

}  // namespace
}  // namespace quorbit::pc
