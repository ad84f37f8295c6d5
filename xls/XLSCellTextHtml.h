#pragma once
// A cell's text as HTML table content: UTF-8 with every character, the characters up to U+0020
// cut from both ends, "<" and ">" replaced by "_", "&nbsp;" when nothing is left.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

std::string CellTextToHtml(std::u16string_view AText);
// CellTextToHtml appended to `AOut`.
void AppendCellTextHtml(std::string& AOut, std::u16string_view AText);
// CellTextToHtml written at `AOut`, which has room for CellTextHtmlRoom(AText) bytes; returns
// the end of what was written.
char* WriteCellTextHtml(char* AOut, std::u16string_view AText);
// The most bytes WriteCellTextHtml can write for `AText`: 3 a character, at least "&nbsp;".
inline std::size_t CellTextHtmlRoom(std::u16string_view AText) {
  return std::max<std::size_t>(3 * AText.size(), 6);
}
