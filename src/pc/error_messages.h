#pragma once
// What each program says of an error number, in one table: the program's
// report when the failure ends it ("Overflow. Program ends"), and the
// stand-alone viewer's few words in a message after which it goes on ("the
// disk is full"). A number the table has no words for is said by its
// number, in each program's own form.
namespace quorbit::pc {

struct ErrorMessages {
  int number = 0;
  const char* fatal = nullptr;  // the program's report; null: by number
  const char* brief = nullptr;  // the viewer's words; null: by number
};

// The table's row for number; both texts null where it has none.
ErrorMessages MessagesOf(int number);

}  // namespace quorbit::pc
