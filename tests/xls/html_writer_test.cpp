/*
 * Tests for a sheet's HTML writer. Each test fills a sheet in memory, writes it to a memory stream
 * or a file, and checks the output: the exact bytes, the td lines of each table row, or the style
 * text of numbered classes. The helpers above the fixtures split that output at CRLF. The
 * HtmlWriter fixture fixes the code page, the palette and the screen resolution before every test,
 * because the expected widths, colours and 8-bit names depend on them. HtmlFiles adds a fresh
 * temporary folder for tests that write files.
 */
#include "xls/XLSWriterHTML.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "format_settings_fixture.h"
#include "platform/codepage.h"
#include "platform/stream.h"
#include "tests/common/html_example.h"
#include "xls/XLSFormatStr.h"
#include "xls/XLSMetrics.h"
#include "xls/XLSWorkbook.h"
#include "xls_test_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Splits only at CRLF, so a bare LF stays inside its line. The text after the last CRLF is always
// added: "a\r\nb\r\n" gives {"a", "b", ""}, and an empty string gives {""}.
std::vector<std::string> Lines(const std::string& html) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = html.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(html.substr(at, end - at));
  lines.push_back(html.substr(at));
  return lines;
}

// The lines from "<tr>" to "</table>", without the row markers: one entry per row, each the
// row's td lines.
std::vector<std::vector<std::string>> Rows(const std::string& html) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Lines(html)) {
    // Each "<tr>" opens a new entry. A line starting with "<td " (a prefix test, since rfind
    // starts at position 0) goes to the latest entry.
    if (line == "<tr>") rows.emplace_back();
    else if (line.rfind("<td ", 0) == 0) rows.back().push_back(line);
  }
  return rows;
}

// The style text of class `n`, from " {" to "}".
std::string ClassText(const std::string& html, int n) {
  // For n = 2 the head is ".xl2\r\n {". A missing class returns a marker text, so a failed
  // assertion names the class instead of taking a substring at npos.
  const std::string head = ".xl" + std::to_string(n) + "\r\n {";
  const std::size_t at = html.find(head);
  if (at == std::string::npos) return "<no class " + std::to_string(n) + ">";
  const std::size_t from = at + head.size();
  // Stops before the first "}\r\n" after the brace. The body keeps its CRLFs, so Lines() can split
  // it into style lines.
  return html.substr(from, html.find("}\r\n", from) - from);
}

// Counts classes numbered from 0 upward and stops at the first missing number. The trailing CRLF
// keeps ".xl3\r\n" from matching ".xl30".
int ClassCount(const std::string& html) {
  int n = 0;
  while (html.find(".xl" + std::to_string(n) + "\r\n") != std::string::npos) ++n;
  return n;
}

class HtmlWriter : public RussianSettingsTest {
 protected:
  // The base setup runs first. Code page 1251 decides how 8-bit font and file names are read and
  // written. Resetting the palette makes index 17 come out as #9999FF. At 96 pixels per inch the
  // default cells come out 65 by 18 pixels.
  void SetUp() override {
    RussianSettingsTest::SetUp();
    SetACP(1251);
    ResetPalette();
    SetScreenPixelsPerInch(96);
  }

  // Item creates the cell on demand. A cell fetched but left unchanged is not counted as stored
  // (see the empty-sheet test).
  TCell& At(int row, int column) { return *sheet_.Cells().Item(row, column); }
  std::string Html() {
    TMemoryStream stream;
    sheet_.SaveToStreamAsHTML(stream);
    return std::string(stream.Bytes());
  }
  // The casts narrow rows to 16 bits and columns to 8 bits, so callers must pass rows up to 65535
  // and columns up to 255.
  std::string RectHtml(int row_from, int row_to, int column_from, int column_to) {
    TRangeRect rect;
    rect.RowFrom = static_cast<std::uint16_t>(row_from);
    rect.RowTo = static_cast<std::uint16_t>(row_to);
    rect.ColumnFrom = static_cast<std::uint8_t>(column_from);
    rect.ColumnTo = static_cast<std::uint8_t>(column_to);
    TMemoryStream stream;
    sheet_.SaveRectToStreamAsHTML(stream, rect);
    return std::string(stream.Bytes());
  }
  // Adds one range holding one rectangle, then merges it.
  void Merge(int row_from, int row_to, int column_from, int column_to) {
    TRange* range = sheet_.Ranges().Add();
    range->AddRect(row_from, row_to, column_from, column_to);
    range->MergeCells();
  }
  // A1 holds the bold text "Price" and B1 the number 5; kExampleHtml is the byte-exact output for
  // this sheet.
  void MakeExample() {
    At(0, 0).SetValue(std::u16string(u"Price"));
    At(0, 0).SetFontBold(true);
    At(0, 1).SetValue(5.0);
  }

  // sheet_ is declared after book_, so it is bound only once the one-sheet workbook exists.
  TWorkbook book_{1};
  TSheet& sheet_ = *book_.Sheets().Item(0);
};

// A folder of its own for file tests, removed afterwards.
class HtmlFiles : public HtmlWriter {
 protected:
  // The folder name joins the process id and the test name, so parallel runs and tests never share
  // it. Removing it first clears what an aborted run left behind.
  void SetUp() override {
    HtmlWriter::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo_html_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Removes the folder before the base teardown runs.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    HtmlWriter::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(HtmlWriter, ExampleSheetGivesTheExampleBytes) {
  MakeExample();
  EXPECT_EQ(Html(), kExampleHtml);
}

// The stream already holds "head" and is positioned at its end. The writer must append after it
// and not close it, which the later Write proves.
TEST_F(HtmlWriter, DocumentStartsAtTheStreamPositionAndLeavesTheStreamOpen) {
  MakeExample();
  TMemoryStream stream(std::string_view("head"));
  stream.Seek(0, soEnd);
  sheet_.SaveToStreamAsHTML(stream);
  EXPECT_EQ(stream.Bytes(), "head" + std::string(kExampleHtml));
  stream.Write("!", 1);
  EXPECT_EQ(stream.Bytes().back(), '!');
}

// An empty sheet writes zero bytes, while an explicit A1 rectangle still yields one default cell
// and one class.
TEST_F(HtmlWriter, SheetWithoutStoredCellsWritesNothingButAGivenRectangleIsWritten) {
  At(4, 4);  // a transient cell is no stored cell
  TMemoryStream stream;
  sheet_.SaveToStreamAsHTML(stream);
  EXPECT_EQ(stream.Size(), 0);

  const std::string html = RectHtml(0, 0, 0, 0);
  EXPECT_THAT(Rows(html), ElementsAre(ElementsAre("<td class=\"xl0\" width=65 height=18>&nbsp;</td>")));
  EXPECT_EQ(ClassCount(html), 1);
}

// The used rectangle is C3:D4, so two 65-pixel columns give a table width of 130.
TEST_F(HtmlWriter, UsedRectangleStartsAtTheFirstStoredCell) {
  At(2, 2).SetValue(std::u16string(u"C3"));
  At(3, 3).SetValue(std::u16string(u"D4"));
  const std::string html = Html();
  EXPECT_THAT(html, HasSubstr("border=0 width=130 style="));
  EXPECT_THAT(Rows(html), ElementsAre(ElementsAre("<td class=\"xl0\" width=65 height=18>C3</td>",
                                                  "<td class=\"xl0\" width=65 height=18>&nbsp;</td>"),
                                      ElementsAre("<td class=\"xl0\" width=65 height=18>&nbsp;</td>",
                                                  "<td class=\"xl0\" width=65 height=18>D4</td>")));
  EXPECT_EQ(ClassCount(html), 1);
}

// Classes are numbered by first use, walking each row left to right. A1 italic gets xl0, B1
// default xl1, A2 bold xl2, and B2 italic reuses xl0.
TEST_F(HtmlWriter, EqualFormatsShareAClassNumberedByFirstUseRowsFirst) {
  At(0, 0).SetFontItalic(true);  // A1 italic, B1 default, A2 bold, B2 italic
  At(0, 1).SetValue(1.0);
  At(1, 0).SetFontBold(true);
  At(1, 1).SetFontItalic(true);
  const std::string html = Html();
  ASSERT_EQ(ClassCount(html), 3);
  EXPECT_THAT(ClassText(html, 0), HasSubstr("font-style: italic;"));
  EXPECT_THAT(ClassText(html, 1), Not(HasSubstr("font-style")));
  EXPECT_THAT(ClassText(html, 1), Not(HasSubstr("font-weight")));
  EXPECT_THAT(ClassText(html, 2), HasSubstr("font-weight: bold;"));
  const auto rows = Rows(html);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(rows[0][0], HasSubstr("class=\"xl0\""));
  EXPECT_THAT(rows[0][1], HasSubstr("class=\"xl1\""));
  EXPECT_THAT(rows[1][0], HasSubstr("class=\"xl2\""));
  EXPECT_THAT(rows[1][1], HasSubstr("class=\"xl0\""));
}

TEST_F(HtmlWriter, OrderInWhichCellsWereStoredDoesNotMatter) {
  auto fill = [](TSheet& sheet, bool backwards) {
    for (int i = 0; i < 12; ++i) {
      // Since 5 and 12 share no factor, (i*5)%12 visits every n from 0 to 11 once (0, 5, 10, 3,
      // …). Cell n lands at row 1+n/4, column 2+n%4, which fills C2:F4.
      const int n = backwards ? 11 - i : (i * 5) % 12;  // reversed, or scattered
      TCell& cell = *sheet.Cells().Item(1 + n / 4, 2 + n % 4);
      cell.SetValue(static_cast<double>(n));
      if (n % 3 == 0) cell.SetFontBold(true);
    }
    // J1 stretches the used rectangle to row 0 and far to the right of the block.
    sheet.Cells().Item(0, 9)->SetValue(std::u16string(u"beyond the columns of the other rows"));
  };
  TWorkbook other(1);
  fill(sheet_, false);
  fill(*other.Sheets().Item(0), true);
  TMemoryStream stream;
  other.Sheets().Item(0)->SaveToStreamAsHTML(stream);
  const std::string html = Html();
  EXPECT_EQ(html, stream.Bytes());
  // Sheet row 3 holds n = 9 at D4. Since 9%3 == 0 it is bold, and it shares xl1 with C2 (n = 0),
  // the first bold cell met.
  EXPECT_THAT(Rows(html)[3], ::testing::Contains("<td class=\"xl1\" width=65 height=18>9</td>"));
}

// The merged B2:C3 becomes a single td led by B2 (value 11), 130 by 36 pixels. Row 1 keeps 3 tds
// and row 2 only 2. C2's strike-out class xl1 is still defined even though no td uses it.
TEST_F(HtmlWriter, MergedAreaIsOneSpanningCellAndCoveredStylesStayDefined) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) At(r, c).SetValue(static_cast<double>(r * 10 + c));
  At(1, 2).SetFontStrikeOut(true);  // C2: covered, its class is used by no td
  Merge(1, 2, 1, 2);                // B2:C3
  const std::string html = Html();
  const auto rows = Rows(html);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].size(), 4u);
  EXPECT_THAT(rows[1], ElementsAre("<td class=\"xl0\" width=65 height=18>10</td>",
                                   "<td class=\"xl0\" colspan=2 rowspan=2  width=130 height=36>11</td>",
                                   "<td class=\"xl0\" width=65 height=18>13</td>"));
  EXPECT_THAT(rows[2], ElementsAre("<td class=\"xl0\" width=65 height=18>20</td>",
                                   "<td class=\"xl0\" width=65 height=18>23</td>"));
  EXPECT_EQ(rows[3].size(), 4u);
  ASSERT_EQ(ClassCount(html), 2);
  EXPECT_THAT(ClassText(html, 1), HasSubstr("text-decoration: line-through;"));
  EXPECT_THAT(html, Not(HasSubstr("class=\"xl1\"")));
}

TEST_F(HtmlWriter, MergedAreaReachingBeyondTheRectangleSpansItsVisiblePart) {
  At(0, 0).SetValue(std::u16string(u"top"));
  Merge(0, 2, 0, 2);  // A1:C3
  // Rows 2 and 3, columns B to D: the area's visible part is B2:C3, led by B2.
  EXPECT_THAT(Rows(RectHtml(1, 2, 1, 3)),
              ElementsAre(ElementsAre("<td class=\"xl0\" colspan=2 rowspan=2  width=130 height=36>&nbsp;</td>",
                                      "<td class=\"xl0\" width=65 height=18>&nbsp;</td>"),
                          ElementsAre("<td class=\"xl0\" width=65 height=18>&nbsp;</td>")));
}

// The merged flag alone does not make a span; only an area containing the cell does.
TEST_F(HtmlWriter, CellMarkedMergedOutsideEveryAreaIsAnOrdinaryCell) {
  Merge(5, 6, 5, 6);
  At(0, 0).SetMerged(true);
  At(0, 0).SetValue(std::u16string(u"alone"));
  EXPECT_THAT(Rows(RectHtml(0, 0, 0, 0)),
              ElementsAre(ElementsAre("<td class=\"xl0\" width=65 height=18>alone</td>")));
}

// A hidden column and a hidden row are written 1 pixel wide or high. Column B, set to 100 pixels,
// is written 101, and the table width is 1 + 101 = 102.
TEST_F(HtmlWriter, HiddenColumnsAndRowsAreOnePixel) {
  At(0, 0).SetValue(1.0);
  At(1, 1).SetValue(2.0);
  sheet_.Columns().Item(0)->SetHidden(true);
  sheet_.Rows().Item(1)->SetHidden(true);
  sheet_.Columns().Item(1)->SetWidthPx(100);
  const std::string html = Html();
  EXPECT_THAT(html, HasSubstr("border=0 width=102 style="));
  EXPECT_THAT(Rows(html), ElementsAre(ElementsAre("<td class=\"xl0\" width=1 height=18>1</td>",
                                                  "<td class=\"xl0\" width=101 height=18>&nbsp;</td>"),
                                      ElementsAre("<td class=\"xl0\" width=1 height=1>&nbsp;</td>",
                                                  "<td class=\"xl0\" width=101 height=1>2</td>")));
}

// Each case has a trace name, a format applied to A1, the whole lines its class must contain, and
// substrings that no line of the class may contain.
struct StyleCase {
  const char* what;
  std::function<void(TCell&)> format;
  std::vector<std::string> present;  // lines of the cell's class
  std::vector<std::string> absent;
};

TEST_F(HtmlWriter, StyleLinesFollowTheFormat) {
  const std::vector<StyleCase> cases = {
      {"blanks in a font name", [](TCell& c) { c.SetFontName(u"Times New Roman"); },
       {"font-family: Times New Roman;"}, {}},
      {"markup in a font name", [](TCell& c) { c.SetFontName(u"a<b>\"c"); },
       {"font-family: a_b_\"c;"}, {}},
      {"Cyrillic font name as 8-bit bytes", [](TCell& c) { c.SetFontName(u"Тахома"); },
       {"font-family: \xD2\xE0\xF5\xEE\xEC\xE0;"}, {}},
      {"size and colour", [](TCell& c) { c.SetFontHeight(14); c.SetFontColorIndex(17); },
       {"font-size: 14pt;", "color: #9999FF;"}, {}},
      {"font flags", [](TCell& c) { c.SetFontItalic(true); c.SetFontUnderline(true); c.SetFontStrikeOut(true); },
       {"font-style: italic;", "text-decoration: underline;", "text-decoration: line-through;"},
       {"font-weight: bold;"}},
      {"alignment", [](TCell& c) { c.SetHAlign(xlHAlignJustify); c.SetVAlign(xlVAlignCenter); },
       {"text-align: justify;", "vertical-align:center;"}, {}},
      {"fill and top alignment", [](TCell& c) {
         c.SetHAlign(xlHAlignCenterAcrossSelection); c.SetVAlign(xlVAlignTop);
         c.SetFillPattern(xlPatternSolid); c.SetFillPatternBGColorIndex(6); },
       {"background-color: #FFFF00;", "vertical-align:top;"}, {"text-align"}},
      {"automatic background", [](TCell& c) { c.SetHAlign(xlHAlignRight); c.SetFillPatternBGColorIndex(58); },
       {"text-align: right;"}, {"background-color"}},
      {"background 57", [](TCell& c) { c.SetFillPatternBGColorIndex(57); c.SetHAlign(xlHAlignLeft); },
       {"text-align: left;"}, {"background-color"}},
      {"thin top border", [](TCell& c) { c.SetBorderStyle(xlBorderTop, bsThin); c.SetBorderColorIndex(xlBorderTop, 8); },
       {"border-top-style: solid;", "border-top-color: #00FFFF;", "border-top-width: 1;"},
       {"border-left", "border-bottom", "border-right"}},
  };
  // A fresh workbook per case keeps classes from piling up. A1 is the only cell, so class 0 is its
  // class.
  for (const StyleCase& test : cases) {
    SCOPED_TRACE(test.what);
    TWorkbook book(1);
    TSheet& sheet = *book.Sheets().Item(0);
    TCell& cell = *sheet.Cells().Item(0, 0);
    cell.SetValue(1.0);
    test.format(cell);
    TMemoryStream stream;
    sheet.SaveToStreamAsHTML(stream);
    const std::vector<std::string> lines = Lines(ClassText(std::string(stream.Bytes()), 0));
    for (const std::string& line : test.present) EXPECT_THAT(lines, ::testing::Contains(line));
    for (const std::string& part : test.absent)
      EXPECT_THAT(lines, ::testing::Each(Not(HasSubstr(part))));
  }
}

// Each style is set on all four sides in the order right, bottom, left, top, but the output always
// lists top, left, bottom, right. Only the left side gets colour index 2; the other sides come out
// #000000. Style 14 lies past the named styles and is written "none".
TEST_F(HtmlWriter, BorderSidesInOrderWithTheirNamesAndWidths) {
  struct Look {
    TXLBorderStyle style;
    const char* name;
    const char* width;
  };
  const Look looks[] = {
      {bsThin, "solid", "1"},         {bsMedium, "solid", "1"},       {bsDashed, "dashed", "1"},
      {bsDotted, "dotted", "1"},      {bsThick, "solid", "2"},        {bsDouble, "double", "2"},
      {bsHair, "solid", "1"},         {bsMediumDashed, "dashed", "2"}, {bsDashDot, "dashed", "1"},
      {bsMediumDashDot, "dashed", "2"}, {bsDashDotDot, "dotted", "1"}, {bsMediumDashDotDot, "dotted", "2"},
      {bsSlantedDashDot, "dashed", "1"}, {static_cast<TXLBorderStyle>(14), "none", "1"},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.style);
    TWorkbook book(1);
    TCell& cell = *book.Sheets().Item(0)->Cells().Item(0, 0);
    for (TCellBorderIndex side : {xlBorderRight, xlBorderBottom, xlBorderLeft, xlBorderTop})
      cell.SetBorderStyle(side, look.style);
    cell.SetBorderColorIndex(xlBorderLeft, 2);  // white
    const std::string s = CellStyleText(cell);
    // The expected tail starts at the first "border-", so the border lines must end the style
    // text.
    const std::string tail = s.substr(s.find("border-"));
    std::string expected;
    for (const char* side : {"top", "left", "bottom", "right"}) {
      const std::string color = std::string(side) == "left" ? "#FFFFFF" : "#000000";
      expected += std::string("border-") + side + "-style: " + look.name + ";\r\n" + "border-" + side +
                  "-color: " + color + ";\r\n" + "border-" + side + "-width: " + look.width + ";\r\n";
    }
    EXPECT_EQ(tail, expected);
  }
}

// Characters up to U+0020 are trimmed at both ends, and a cell left empty becomes &nbsp;. Angle
// brackets become underscores, while & and quotes pass unchanged. Content is written as UTF-8, so
// U+00A0 becomes C2 A0.
TEST_F(HtmlWriter, CellTextsAsTableContent) {
  struct TextCase {
    std::u16string value;
    std::string td;  // the content between the td tags
  };
  const TextCase cases[] = {
      {u"  a<b>c  ", "a_b_c"},
      {u"   ", "&nbsp;"},
      {u"\t\r\nx\x01", "x"},
      {u"Tom & \"Jerry\"\r\nline two", "Tom & \"Jerry\"\r\nline two"},
      {u"\u00A0no-break\u00A0", "\xC2\xA0no-break\xC2\xA0"},
      {u"Цена за шт.", "Цена за шт."},
      // Every character arrives, also those Windows-1251 lacks.
      {u"漢字 €", "漢字 €"},
      {u"Дюбель М10×40", "Дюбель М10×40"},
      {u"10×20 Ø20 Café Äcker", "10×20 Ø20 Café Äcker"},
      {u"\u3000 x\u3000", "\u3000 x\u3000"},  // only characters up to U+0020 are cut
      // A pair of surrogates is one character of four bytes; an unpaired one shows as U+FFFD
      // and takes nothing after it along, not even an angle bracket.
      {u"\U0001F600<", "\xF0\x9F\x98\x80_"},
      {std::u16string(u"a\xD83D<b", 4), "a\xEF\xBF\xBD_b"},
      {std::u16string(u"\xDE00\xD83D", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const TextCase& test : cases) {
    TWorkbook book(1);
    TSheet& sheet = *book.Sheets().Item(0);
    sheet.Cells().Item(0, 0)->SetValue(test.value);
    TMemoryStream stream;
    sheet.SaveToStreamAsHTML(stream);
    EXPECT_THAT(std::string(stream.Bytes()),
                HasSubstr("<td class=\"xl0\" width=65 height=18>" + test.td + "</td>\r\n"));
  }
}

// Rows 0 and 2 use the added long format and rows 1 and 3 format 0, so the same value 5 must give
// two texts that are kept apart.
TEST_F(HtmlWriter, NumberTextsAreKeptApartByFormatAndWrittenWholeHoweverLong) {
  // One value under two formats, each met twice; the long text is longer than any tag.
  const int long_format = book_.FormatStrings()->AddFormat(u"0\" штук на складе, последняя поставка вчера\"");
  for (int row = 0; row < 4; ++row) {
    At(row, 0).SetValue(5.0);
    At(row, 0).SetFormatStringIndex(row % 2 == 0 ? long_format : 0);
  }
  const std::string long_text = "5 штук на складе, последняя поставка вчера";
  const auto rows = Rows(Html());
  ASSERT_EQ(rows.size(), 4u);
  for (int row = 0; row < 4; ++row) {
    const std::string& td = rows[static_cast<std::size_t>(row)][0];
    // Everything after the td's first '>' must be the complete text followed by "</td>", with
    // nothing cut short.
    EXPECT_EQ(td.substr(td.find('>') + 1), (row % 2 == 0 ? long_text : "5") + "</td>") << row;
  }
}

// Only A1 has a value; the other cells show their link as text. The link style sets class xl0 to
// blue and underlined. Inside href, quotes become &quot; while & and < stay. In the shown text, <
// and > become underscores.
TEST_F(HtmlWriter, HyperlinkIsAnAnchorThatCannotLeaveItsAttribute) {
  At(0, 0).SetValue(std::u16string(u"x"));
  At(0, 0).SetHyperlink(u"H");
  At(0, 1).SetHyperlink(u"http://e.ru/?q=\"a\"&b=<c>");
  At(0, 2).SetHyperlink(u"http://пример.рф/");
  At(0, 3).SetHyperlink(u"http://example.com/×");
  const std::string html = Html();
  EXPECT_THAT(ClassText(html, 0), HasSubstr("color: #0000FF;\r\n"));
  EXPECT_THAT(ClassText(html, 0), HasSubstr("text-decoration: underline;\r\n"));
  EXPECT_THAT(Rows(html), ElementsAre(ElementsAre(
                              "<td class=\"xl0\" width=65 height=18><a href=\"H\">x</a></td>",
                              "<td class=\"xl0\" width=65 height=18><a href=\"http://e.ru/?q=&quot;a&quot;&b=<c>\">"
                              "http://e.ru/?q=\"a\"&b=_c_</a></td>",
                              "<td class=\"xl0\" width=65 height=18><a href=\"http://пример.рф/\">"
                              "http://пример.рф/</a></td>",
                              "<td class=\"xl0\" width=65 height=18><a href=\"http://example.com/×\">"
                              "http://example.com/×</a></td>")));
}

TEST_F(HtmlWriter, WriteErrorLeavesTheWriterReadyForTheNextDocument) {
  // Only Read and Seek are overridden, so the write fails with EStreamError, as the EXPECT_THROW
  // below requires.
  class TReadOnlyStream : public TStream {
   public:
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t, TSeekOrigin) override { return 0; }
  };
  MakeExample();
  TRangeRect rect;
  ASSERT_TRUE(sheet_.GetUsedRect(rect));
  TXLSWriterHTML writer(&sheet_);
  TReadOnlyStream read_only;
  // The same writer object then produces the full example, so the failed write leaves nothing
  // behind in it.
  EXPECT_THROW(writer.SaveToStream(read_only, rect), EStreamError);
  TMemoryStream stream;
  writer.SaveToStream(stream, rect);
  EXPECT_EQ(stream.Bytes(), kExampleHtml);
}

TEST_F(HtmlFiles, FileIsWrittenUnderItsEightBitNameAndOnlyWhenThereAreCells) {
  const std::filesystem::path old_file = dir_ / "output.html";
  std::ofstream(old_file, std::ios::binary) << "earlier run";
  // The 8-bit name is read through code page 1251 set in SetUp; the checks below look for the file
  // under its Unicode name.
  const std::string name_1251 = (dir_ / "").string() + "\xEF\xF0\xE0\xE9\xF1.html";  // прайс.html

  // With no stored cell, neither call writes: the old file keeps its content and the new name is
  // not created.
  sheet_.SaveAsHTML(old_file.string());  // no stored cell
  sheet_.SaveAsHTML(name_1251);
  EXPECT_EQ(ReadWholeFile(old_file.string()), "earlier run");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "прайс.html"));

  MakeExample();
  sheet_.SaveAsHTML(old_file.string());
  sheet_.SaveAsHTML(name_1251);
  EXPECT_EQ(ReadWholeFile(old_file.string()), kExampleHtml);
  EXPECT_EQ(ReadWholeFile((dir_ / "прайс.html").string()), kExampleHtml);

  // A rect left at its defaults, which the check expects to cover only A1: the row ends right
  // after the Price cell.
  TRangeRect a1;
  sheet_.SaveRectAsHTML(old_file.string(), a1);
  EXPECT_THAT(ReadWholeFile(old_file.string()), HasSubstr("<td class=\"xl0\" width=65 height=18>Price</td>\r\n</tr>"));
}

TEST_F(HtmlFiles, FileThatCannotBeCreatedRaisesTheCreationErrorNamingIt) {
  MakeExample();
  // The "missing" subfolder does not exist, so creating the file fails, and the error text must
  // quote the full path.
  const std::string path = (dir_ / "missing" / "out.html").string();
  try {
    sheet_.SaveAsHTML(path);
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Cannot create file \"" + path + "\""));
  }
}

}  // namespace
