// The table text of a cell is encoded a run of characters at a time; whatever the mix of
// characters and wherever the runs break, it must be the text the rule gives: characters up to
// U+0020 cut from both ends, "<" and ">" as "_", every character in UTF-8 (an unpaired surrogate
// as U+FFFD), "&nbsp;" when nothing is left.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "xls/XLSCellTextHtml.h"

namespace {

std::string ByTheRule(std::u16string text) {
  const auto cut = [](char16_t c) { return c <= u' '; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), cut));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), cut).base(), text.end());
  if (text.empty()) return "&nbsp;";
  std::replace(text.begin(), text.end(), u'<', u'_');
  std::replace(text.begin(), text.end(), u'>', u'_');
  return Utf16ToUtf8(text);
}

// Writes into a buffer of exactly the room promised, so that a store beyond it is caught by
// the sanitizer build.
std::string Written(const std::u16string& text) {
  std::vector<char> room(CellTextHtmlRoom(text));
  return std::string(room.data(), WriteCellTextHtml(room.data(), text));
}

TEST(CellTextHtml, EveryMixOfCharactersGivesTheTextByTheRule) {
  // Each kind of character the encoder tells apart, with the edges of its range.
  const std::vector<std::u16string> pieces = {
      u"a", u"Z", u"0", u" ", u"\t", u"\x01", u"<", u">", u"=", u"?", u"&", u"\"", u"\x7F",
      u"\x80", u"\xA0", u"\xE9", u"\x7FF", u"Ж", u"я", u"ё", u"\x800", u"№", u"€", u"漢",
      u"\xFFFF", u"\U0001F600", std::u16string(1, u'\xD83D'), std::u16string(1, u'\xDE00')};
  std::mt19937 random(20261211);
  for (int round = 0; round < 20000; ++round) {
    // Runs of one kind, so that runs of every length meet the eight-unit blocks at every offset.
    std::u16string text;
    const int runs = static_cast<int>(random() % 8);
    for (int r = 0; r < runs; ++r) {
      const std::u16string& piece = pieces[random() % pieces.size()];
      for (int n = static_cast<int>(random() % 12); n >= 0; --n) text += piece;
    }
    ASSERT_EQ(Written(text), ByTheRule(text)) << "round " << round << ", " << text.size() << " units";
  }
}

TEST(CellTextHtml, LongTextsOfOneKind) {
  for (const std::u16string piece : {u"x", u"Ж", u"<", u"漢", u"\U0001F600"}) {
    for (std::size_t count : {7u, 8u, 9u, 15u, 16u, 17u, 1000u}) {
      std::u16string text;
      for (std::size_t i = 0; i < count; ++i) text += piece;
      EXPECT_EQ(Written(text), ByTheRule(text)) << count;
    }
  }
}

}  // namespace
