#pragma once

// Small printing and reading helpers shared by the screens.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
class Console;
}

namespace keltra {

/// Prints `text` at the cursor in the colours given, then puts back the colours that were in force
/// (the red digitized screen and the cyan prompts need their own pairs back, not the normal one).
void PrintIn(platform::Console& console, std::string_view text, std::uint8_t fg, std::uint8_t bg);

/// Black on white at the cursor, then back to the colours that were in force.
void PrintInverse(platform::Console& console, std::string_view text);

/// One piece of a menu line: its text, highlighted or in the colours in force.
struct MenuPiece {
  std::string_view text;
  bool highlighted = false;
};

/// Prints the pieces one after the other from (row, column); the normal pair is in force after a
/// highlighted piece.
void PrintMenuLine(platform::Console& console, int row, int column,
                   std::initializer_list<MenuPiece> pieces);

/// The warning of the entry and editing screens: beep, the text centred on row 24 of the cleared
/// lower rows, a key, and the lower rows cleared again.
void LowerRowsWarning(platform::Console& console, std::string_view text);

/// True when the line, blanks before and after aside, is one number as a whole: an optional sign,
/// digits with an optional point, an optional exponent (E or D, its sign, digits). A blank, a tab
/// (typed as a blank) or a comma between digits makes it no number: a pasted row such as
/// "10<Tab>20" or "2,5" must not be stored as some other value.
bool IsOneNumber(std::string_view line);

/// The value a typed line stands for; a line that is not one number as a whole, or a value too
/// large for single precision, counts as no number (0), so it is refused like any other text.
float TypedValue(std::string_view line);

/// The line without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view line);

/// True when the line, blanks aside, is the single digit 0: the word that ends an entry list.
bool IsEndMark(std::string_view line);

/// True when the first character of the line is a digit 1 to 9, the rule for entry numbers and for
/// inserted and appended values.
bool StartsWithNonZeroDigit(std::string_view line);

}  // namespace keltra
