// A small ANSI terminal interpreter, to check what the renderer sends.
#include "vt_screen.h"

#include <algorithm>

namespace grolk::testing {

namespace {

// The numbers of a CSI parameter string; an empty one stands for 0.
std::vector<int> Parameters(std::string_view text) {
  // The list starts with one 0 and each ';' adds another, so it is never empty: "5;12" gives {5,
  // 12}, ";7" gives {0, 7} and "" gives {0}.
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// Parameter `index`, or `fallback` when it is missing or 0.
int ParameterOr(const std::vector<int>& numbers, std::size_t index, int fallback) {
  // The size test comes first so that a missing index is never read. With {0, 7} and a fallback of
  // 1, index 0 gives 1, index 1 gives 7 and index 2 gives 1.
  return index < numbers.size() && numbers[index] != 0 ? numbers[index] : fallback;
}

}  // namespace

// Rows and columns count from 1, so the last row of the scroll region starts out equal to the
// number of rows.
VtScreen::VtScreen(int rows, int columns, char fill)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), fill)),
      scroll_bottom_(rows) {}

void VtScreen::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\x1b') {
      // ControlSequence gets all the bytes left and returns how many it used, at least one, so the
      // loop always moves on. Nothing is carried over to the next Feed, so a sequence has to
      // arrive whole within one call.
      i += ControlSequence(bytes.substr(i));
      continue;
    }
    if (c >= ' ' && c <= '~') {
      Print(c);
    } else if (c == '\r') {
      cursor_.column = 1;
      // Without this, a character printed after a full line and a CR would go to the next row
      // instead of overwriting the same one.
      wrap_pending_ = false;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == '\b') {
      // After a full row the cursor still stands in the last column, so on 80 columns a backspace
      // then leads to column 79.
      cursor_.column = std::max(cursor_.column - 1, 1);
      wrap_pending_ = false;
    } else {
      unsupported_.emplace_back(1, c);
    }
    ++i;
  }
}

char VtScreen::At(int row, int column) const {
  // Row and column count from 1 and are not checked, so the caller must stay within the screen.
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// Reads one ESC [ sequence from the start of `bytes`; returns its length.
std::size_t VtScreen::ControlSequence(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[1] != '[') {
    unsupported_.emplace_back(bytes.substr(0, 2));
    return std::min<std::size_t>(bytes.size(), 2);
  }
  std::size_t end = 2;
  // The first byte that is not a digit, ';' or '?' is taken as the final byte. For ESC[2;5H the
  // scan stops at index 5, the parameters are "2;5", and the length returned is 6.
  while (end < bytes.size() &&
         (bytes[end] == '?' || bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
    ++end;
  }
  // The input ended before a final byte came, so all that is left is kept as unsupported and used
  // up.
  if (end == bytes.size()) {
    unsupported_.emplace_back(bytes);
    return end;
  }
  Execute(bytes.substr(2, end - 2), bytes[end]);
  return end + 1;
}

void VtScreen::Execute(std::string_view parameters, char final_byte) {
  const bool is_private = !parameters.empty() && parameters.front() == '?';
  const std::vector<int> numbers = Parameters(is_private ? parameters.substr(1) : parameters);
  if (is_private && parameters == "?25" && (final_byte == 'h' || final_byte == 'l')) {
    cursor_visible_ = final_byte == 'h';
  } else if (!is_private && final_byte == 'H') {
    // Missing or zero parameters mean 1, so a bare ESC[H goes to the top left. Positions off the
    // screen are pulled to its edge: on 24 rows, row 99 becomes 24. This keeps the cursor a valid
    // index for Print.
    cursor_ = {std::clamp(ParameterOr(numbers, 0, 1), 1, rows_),
               std::clamp(ParameterOr(numbers, 1, 1), 1, columns_)};
    wrap_pending_ = false;
  } else if (!is_private && final_byte == 'J' && parameters == "2") {
    // Clearing leaves the cursor and a pending wrap as they are.
    for (auto& row : cells_) std::fill(row.begin(), row.end(), ' ');
  } else if (!is_private && final_byte == 'r') {
    // A bare ESC[r falls back to 1 and the last row, which makes the whole screen scroll again.
    const int top = ParameterOr(numbers, 0, 1);
    const int bottom = ParameterOr(numbers, 1, rows_);
    // Like real terminals, an invalid region is ignored.
    if (top < bottom && bottom <= rows_) {
      scroll_top_ = top;
      scroll_bottom_ = bottom;
      cursor_ = {1, 1};
      wrap_pending_ = false;
    }
  } else {
    unsupported_.push_back("\x1b[" + std::string(parameters) + final_byte);
  }
}

void VtScreen::Print(char c) {
  // A full row wraps only when one more character comes, so text that exactly fills a row is not
  // counted. The column is set here because LineFeed changes only the row.
  if (wrap_pending_) {
    ++wrap_count_;
    cursor_.column = 1;
    LineFeed();
  }
  cells_[static_cast<std::size_t>(cursor_.row - 1)][static_cast<std::size_t>(cursor_.column - 1)] = c;
  if (cursor_.column == columns_) {
    wrap_pending_ = true;
  } else {
    ++cursor_.column;
  }
}

void VtScreen::LineFeed() {
  wrap_pending_ = false;
  // Only the region's last row scrolls. With rows A B C D E and a region of 2 to 4, the rotation
  // gives A C D B E, and blanking row 4 then drops B.
  if (cursor_.row == scroll_bottom_) {
    const auto top = cells_.begin() + (scroll_top_ - 1);
    const auto bottom = cells_.begin() + scroll_bottom_;
    std::rotate(top, top + 1, bottom);
    std::fill((bottom - 1)->begin(), (bottom - 1)->end(), ' ');
  } else if (cursor_.row < rows_) {
    // Below the region the cursor moves down as far as the last row and stays there, without
    // scrolling.
    ++cursor_.row;
  }
}

std::string DifferenceFromModel(const VtScreen& terminal, const ScreenModel& model) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      // This is tested before the model is read, since the terminal may be larger than the model.
      const bool in_model = row <= ScreenModel::Rows && column <= ScreenModel::Columns;
      const char expected = in_model ? model.At(row, column) : ' ';
      if (terminal.At(row, column) != expected) {
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " shows '" +
               terminal.At(row, column) + "' instead of '" + expected + "'";
      }
    }
  }
  // On a terminal of 24 rows, a model cursor in row 25 is expected in row 24.
  const ScreenPosition expected_cursor{std::min(model.cursor().row, terminal.rows()),
                                       std::min(model.cursor().column, terminal.columns())};
  if (terminal.cursor() != expected_cursor) {
    return "cursor at " + std::to_string(terminal.cursor().row) + "," +
           std::to_string(terminal.cursor().column) + " instead of " + std::to_string(expected_cursor.row) +
           "," + std::to_string(expected_cursor.column);
  }
  if (terminal.cursor_visible() != model.cursor_visible()) return "cursor visibility differs";
  if (terminal.wrap_count() != 0) return "the terminal wrapped a line";
  if (!terminal.unsupported().empty()) return "unsupported bytes: " + terminal.unsupported().front();
  return "";
}

}  // namespace grolk::testing
