// What a paste of rows tells the user, in the locale's language: why nothing was pasted, or which
// cells of what was pasted could not be read.
#pragma once

#include <cstddef>
#include <string>

#include "core/clipboard/row_clipboard.hpp"

namespace zelkora {

// Why a paste inserts nothing: the text is too large or holds too many rows (a warning), or it
// holds no rows (a plain notice).
enum class PasteRefusal { None, TooLarge, TooManyRows, NoRows };

PasteRefusal pasteRefusalOf(const PastedRows& pasted);
std::string pasteRefusalMessage(const std::string& locale, PasteRefusal refusal);

// After the rows were inserted: the cells that could not be read by line and column, the head
// cells naming no column and the characters that were not UTF-8 (unreadable), in one message;
// empty when there is nothing to say.
std::string pasteProblemsMessage(const std::string& locale, const PastedRows& pasted, std::size_t unreadable);

}  // namespace zelkora
