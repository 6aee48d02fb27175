/*
 * Draws a program's terminal output with libvterm and reads it back as UTF-8 rows with their
 * trailing blanks trimmed, together with the cursor and window title. Feed holds back an
 * operating-system command that has not ended, so libvterm always gets it whole; titles reach
 * title_ through the settermprop callback. ShowsPicture either stores the screen's text and meta
 * as picture files, writing the version as its placeholder, or reads the files back, puts the
 * version in and compares them row by row, where "¤" fits any run of characters. On a mismatch it
 * reports both pictures side by side.
 */
#include "support/screen.h"

#include <vterm.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/version.h"

namespace testing_support {
namespace {

// libvterm marks the second cell of a wide character with this.
constexpr std::uint32_t kContinuation = 0xFFFFFFFF;
constexpr std::string_view kAnyText = kPicturePlaceholder;

// Encodes one code point as 1 to 4 UTF-8 bytes; for 0x4E2D (below 0x10000) it gives three:
// 0xE0|0x4 = E4, 0x80|0x38 = B8, 0x80|0x2D = AD.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
  // Only the title is kept, by copying it into the string the screen was given as its user
  // pointer; every other property is ignored.
  if (prop == VTERM_PROP_TITLE) *static_cast<std::string*>(user) = value->string;
  return 1;
}

VTermScreenCallbacks Callbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = SetTermProp;
  return callbacks;
}
// One callback table built at startup, so the pointer handed to every Screen stays valid for as
// long as any Screen lives.
const VTermScreenCallbacks kCallbacks = Callbacks();

// Where an operating-system command (ESC ]) that has not ended yet begins in `bytes`, or
// npos.  A lone ESC at the end may begin one.
std::size_t UnendedCommand(std::string_view bytes) {
  // Only the last ESC ] counts: "a\x1b]0;ti" gives 1, as nothing after it ends it, while
  // "\x1b]0;t\x07ok" has a BEL after it and gives npos.
  const std::size_t begin = bytes.rfind("\x1b]");
  if (begin != std::string_view::npos) {
    const std::string_view rest = bytes.substr(begin + 2);
    if (rest.find('\x07') == std::string_view::npos &&
        rest.find("\x1b\\") == std::string_view::npos) {
      return begin;
    }
  }
  // A trailing ESC may begin "ESC ]" or the "ESC \" that ends a command, so it is held back until
  // the next piece shows which.
  if (!bytes.empty() && bytes.back() == '\x1b') return bytes.size() - 1;
  return std::string_view::npos;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as the line "<absent>", which then shows up in the mismatch report.
  if (!in) return "<absent>\n";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline adds no empty entry after a final line feed: "a\nb\n" gives two lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the row `shown` fits the picture's row `want`, in which each placeholder stands
// for any run of characters, none included.
bool RowFits(std::string_view want, std::string_view shown) {
  // The part before the first placeholder must match exactly, then the rest of the picture row,
  // later placeholders included, is tried by recursion at every later start: "x¤z" against "xyz"
  // tries "yz" and then "z", which fits.
  const std::size_t mask = want.find(kAnyText);
  if (mask == std::string_view::npos) return want == shown;
  const std::string_view head = want.substr(0, mask);
  if (!shown.starts_with(head)) return false;
  const std::string_view rest = want.substr(mask + kAnyText.size());
  // `from` runs up to shown.size() inclusive, so a placeholder may stand for nothing and "¤" fits
  // an empty row.
  for (std::size_t from = head.size(); from <= shown.size(); ++from) {
    if (RowFits(rest, shown.substr(from))) return true;
  }
  return false;
}

bool Fits(const std::vector<std::string>& want, const std::vector<std::string>& shown) {
  // A different count of lines, as with a missing file, fails at once.
  if (want.size() != shown.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (!RowFits(want[i], shown[i])) return false;
  }
  return true;
}

// Both pictures, row by row, numbered from 1; a row that differs is marked with "!".
std::string SideBySide(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  std::ostringstream out;
  // Each block marks a row by comparing the same index in both pictures, so a row beyond the
  // shorter one is always marked; numbers below 10 get one space of padding so the "|" columns
  // line up.
  for (const auto& [label, lines] : {std::pair{"expected", &want}, std::pair{"actual", &got}}) {
    out << label << ":\n";
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const bool same = i < want.size() && i < got.size() && RowFits(want[i], got[i]);
      out << (same ? ' ' : '!') << (i + 1 < 10 ? " " : "") << i + 1 << "|" << (*lines)[i] << "\n";
    }
  }
  return out.str();
}

}  // namespace

void Screen::Free::operator()(VTerm* vt) const {
  vterm_free(vt);
}

Screen::Screen(int rows, int cols) : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
  // In UTF-8 mode libvterm decodes multi-byte characters rather than taking each byte as a
  // character.
  vterm_set_utf8(vt_.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt_.get());
  vterm_screen_set_callbacks(screen, &kCallbacks, &title_);
  vterm_screen_reset(screen, 1);
}

Screen::~Screen() = default;

// libvterm (0.1) loses an operating-system command that arrives in two pieces: the start
// of one is held back until its end has come.
void Screen::Feed(std::string_view bytes) {
  // With "\x1b]0;ab" all six bytes are held and nothing is written; then "c\x07ok" ends the
  // command, nothing is held back, and all of it is written and cleared from held_.
  held_ += bytes;
  const std::size_t unended = UnendedCommand(held_);
  const std::size_t ready = unended == std::string::npos ? held_.size() : unended;
  vterm_input_write(vt_.get(), held_.data(), ready);
  held_.erase(0, ready);
}

std::vector<std::string> Screen::Rows() const {
  const VTermScreen* screen = vterm_obtain_screen(vt_.get());
  std::vector<std::string> rows;
  for (int r = 0; r < rows_; ++r) {
    std::string row;
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{.row = r, .col = c}, &cell);
      // The second cell of a wide character is skipped, so the character appears once.
      if (cell.chars[0] == kContinuation) continue;
      if (cell.chars[0] == 0) {
        row += ' ';
        continue;
      }
      // Characters that share the cell with the first, up to VTERM_MAX_CHARS_PER_CELL, are added
      // after it.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        AppendUtf8(row, cell.chars[i]);
      }
    }
    // On a row that is all blanks find_last_not_of gives npos, and npos + 1 wraps round to 0, so
    // the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

std::string Screen::Text() const {
  std::string text;
  for (const auto& row : Rows()) text += row + "\n";
  return text;
}

Screen::Position Screen::Cursor() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &at);
  // libvterm counts rows and columns from 0; pictures count from 1.
  return {.row = at.row + 1, .column = at.col + 1};
}

std::string Screen::Meta() const {
  const Position at = Cursor();
  return "cursor " + std::to_string(at.row) + " " + std::to_string(at.column) + "\ntitle " +
         title_ + "\n";
}

testing::AssertionResult ShowsPicture(const Screen& screen, const std::filesystem::path& folder,
                                      std::string_view name) {
  const std::filesystem::path text_file = folder / (std::string(name) + ".txt");
  const std::filesystem::path meta_file = folder / (std::string(name) + ".meta");
  const char* update = std::getenv("QUORVEL_UPDATE_SCREENS");
  // Only the exact value "1" stores; any other value compares as usual.
  if (update != nullptr && std::string_view(update) == "1") {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
      return testing::AssertionFailure()
             << "QUORVEL_UPDATE_SCREENS=1 under CI=true: CI compares the screens with the "
                "pictures and never stores them; "
             << text_file << " is left as it is";
    }
    std::filesystem::create_directories(folder);
    WriteText(text_file, WithVersionPlaceholder(screen.Text()));
    WriteText(meta_file, WithVersionPlaceholder(screen.Meta()));
    return testing::AssertionSuccess();
  }
  // The version is put in first: a row with "¤" beside the version still fits exactly.
  const auto want = SplitLines(WithVersion(ReadText(text_file) + ReadText(meta_file)));
  const auto shown = SplitLines(screen.Text() + screen.Meta());
  if (Fits(want, shown)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the screen differs from the picture " << text_file << "\n"
         << SideBySide(want, shown)
         << "(QUORVEL_UPDATE_SCREENS=1 stores the screen shown as the picture)";
}

}  // namespace testing_support
