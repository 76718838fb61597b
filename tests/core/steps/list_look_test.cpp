#include "core/steps/list_look.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure/failure.h"
#include "core/steps/list_steps.h"
#include "tests/support/reference.h"
#include "tests/support/temp_folder.h"

namespace listtrim {
namespace {

TEST(ListLookTest, TellsListsFromWhatOnlyLoadsAsOneColumnOrNotAtAll) {
  using namespace std::string_literals;
  // Four letters and kLookBytes more push the first semicolon beyond the bytes that are looked at.
  const std::string longHeader = "Name" + std::string(kLookBytes, 'x');
  struct Case {
    const char* name;
    std::string head;
    ListLook look;
  };
  // A semicolon counts in the first five lines and wins over commas; a NUL byte makes the file
  // binary even after a good header. Byte \x1a ends the input only at the start of a line, so
  // "a,b\x1a;c" is still a list. The s suffix keeps NUL bytes in the literals.
  const Case cases[] = {
      {"semicolon list", "Name;Vorname\r\nM\xfcller;Anna\r\n", ListLook::kList},
      {"one line", "Name;Vorname", ListLook::kList},
      {"';' only in the fifth line", "a\nb\nc\nd\ne;f\n", ListLook::kList},
      {"';' only in the sixth line", "a,1\nb\nc\nd\ne\nf;g\n", ListLook::kCommas},
      {"';' past the bytes looked at", longHeader + ";b\n", ListLook::kNoSeparator},
      {"comma list", "Name,Vorname\r\nM\xfcller,Anna\r\n", ListLook::kCommas},
      {"tab list", "Name\tVorname\nM\xfcller\tAnna, Berta\n", ListLook::kTabs},
      {"one column", "Name\nAnna\n", ListLook::kNoSeparator},
      {"no bytes", "", ListLook::kEmpty},
      {"end-of-input byte first", "\x1a;a;b\n", ListLook::kEmpty},
      {"end-of-input byte at a later line", "a,b\n\x1a;c\n", ListLook::kCommas},
      {"end-of-input byte inside a line", "a,b\x1a;c\n", ListLook::kList},
      {"empty first line", "\nName;Vorname\n", ListLook::kList},
      {"NUL byte", "Name;Vorname\n\0\0\0\x01"s, ListLook::kBinary},
      {"PNG", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, ListLook::kBinary},
      {"UTF-16", "\xff\xfeN\0a\0;\0"s, ListLook::kBinary},
      {"control bytes, many",
       "\x7f"
       "ELF\x02\x01\x01;\x03\x04\x05\x06\x07\x08\x0e\x0f",
       ListLook::kBinary},
      {"control bytes, few", "Name;Vorname\x0b\nAnna;Berta\x1b[0m und noch etwas Text\n",
       ListLook::kList},
      {"form feed, tabs and CRs", "a;b\f\r\n\t;\t\r\n", ListLook::kList},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOfList(c.head), c.look) << c.name;
  }
}

TEST(ListLookTest, EveryLookButAListHasAText) {
  for (const ListLook look : {ListLook::kEmpty, ListLook::kBinary, ListLook::kCommas,
                              ListLook::kTabs, ListLook::kNoSeparator}) {
    EXPECT_FALSE(LookText(look).empty()) << static_cast<int>(look);
  }
  // The empty text is how a caller can tell that there is nothing to report.
  EXPECT_TRUE(LookText(ListLook::kList).empty());
  EXPECT_EQ(LookText(ListLook::kEmpty), "Datei ist leer, Liste unverändert");
}

// The load hands its first bytes on, whatever becomes of it.
TEST(ListLookTest, LoadKeepsTheFirstBytesItRead) {
  const testing_support::TempFolder folder;
  const std::string big(kLookBytes + 5000, 'x');
  struct Case {
    const char* name;
    std::string bytes;  // none: no file
    std::string head;
  };
  const Case cases[] = {
      {"list", "a;b\r\nc;d\r\n", "a;b\r\nc;d\r\n"},
      {"empty file", "", ""},
      {"longer than looked at", "k;" + big, ("k;" + big).substr(0, kLookBytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder / "liste.csv";
    testing_support::WriteFile(name, c.bytes);
    CellGrid grid = reference::WindowGrid();
    std::string head = "vorher";
    try {
      LoadList(grid, name, nullptr, &head);
    } catch (const Exception&) {
      // A one-line list fails after its read; the head is what counts here.
    }
    EXPECT_EQ(head, c.head);
  }
  CellGrid grid = reference::WindowGrid();
  std::string head = "vorher";
  EXPECT_THROW(LoadList(grid, folder / "fehlt.csv", nullptr, &head), Exception);
  EXPECT_EQ(head, "");
}

}  // namespace
}  // namespace listtrim
