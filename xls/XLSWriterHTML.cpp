/*
 * Writes a rectangle of a sheet's cells as an HTML document through a byte buffer that is handed
 * to the stream in pieces. SaveToStream binds the stream and the buffer for one call.
 * WriteDocument then builds one style class per distinct style text over the whole rectangle,
 * writes the classes as a style block, writes the table row by row and frees what it built. Both
 * walks through the rectangle go rows first and read stored cells in storage order through CellAt,
 * so FNextStored is reset before each walk. Cell tags, XF facts and number texts are cached, so
 * repeated formats and values are put together once.
 */
#include "xls/XLSWriterHTML.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/codepage.h"
#include "platform/stream.h"
#include "platform/utf.h"
#include "xls/VDataTable.h"
#include "xls/XLSFormatStr.h"
#include "xls/XLSMergedAreas.h"
#include "xls/XLSMetrics.h"
#include "xls/XLSWorkbook.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 16;  // output bytes gathered before a stream write

// Bytes that would open or close a tag become "_".
void ReplaceAngleBrackets(std::string& AText) {
  std::replace(AText.begin(), AText.end(), '>', '_');
  std::replace(AText.begin(), AText.end(), '<', '_');
}

// An alignment with no listed CSS word gives an empty style.
std::string_view HAlignStyle(TCellHAlignment AAlign) {
  switch (AAlign) {
    case xlHAlignLeft: return "text-align: left;";
    case xlHAlignCenter: return "text-align: center;";
    case xlHAlignRight: return "text-align: right;";
    case xlHAlignJustify: return "text-align: justify;";
    default: return "";
  }
}

std::string_view VAlignStyle(TCellVAlignment AAlign) {
  switch (AAlign) {
    case xlVAlignTop: return "vertical-align:top;";
    case xlVAlignCenter: return "vertical-align:center;";
    case xlVAlignBottom: return "vertical-align:bottom;";
    case xlVAlignJustify: return "vertical-align:justify;";
    default: return "";
  }
}

struct TBorderLook {
  std::string_view Name;  // CSS line style
  char Width;             // width in pixels, one digit
};

TBorderLook BorderLook(TXLBorderStyle AStyle) {
  static constexpr TBorderLook kLooks[] = {
      {"none", '1'},   {"solid", '1'},  {"solid", '1'},  {"dashed", '1'}, {"dotted", '1'},
      {"solid", '2'},  {"double", '2'}, {"solid", '1'},  {"dashed", '2'}, {"dashed", '1'},
      {"dashed", '2'}, {"dotted", '1'}, {"dotted", '2'}, {"dashed", '1'},
  };
  // A style past the table's 14 entries falls back to the look of bsNone.
  return AStyle < std::size(kLooks) ? kLooks[AStyle] : kLooks[bsNone];
}

void AppendDecimal(std::string& AText, long long AValue) {
  // 24 bytes hold any long long in decimal, which is at most 19 digits and a sign.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, AValue).ptr;
  AText.append(digits, end);
}

std::string Decimal(long long AValue) {
  std::string text;
  AppendDecimal(text, AValue);
  return text;
}

}  // namespace

std::string ColorToHtml(std::uint32_t AColor) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "#";
  // The low byte comes first, so red leads the text: 0x0000FF gives "#FF0000" and 0xFF0000 gives
  // "#0000FF".
  for (int shift : {0, 8, 16}) {
    const unsigned byte = (AColor >> shift) & 0xFF;
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

std::string CellStyleText(const TCustomXLSItem& AItem) {
  std::string font_name = WideToMultiByte(AItem.FontName());
  ReplaceAngleBrackets(font_name);
  std::string s = "font-family: " + font_name + ";\r\n";
  s += "font-size: " + Decimal(AItem.FontHeight()) + "pt;\r\n";
  s += "color: " + ColorToHtml(AItem.FontColorRGB()) + ";\r\n";
  if (AItem.FontBold()) s += "font-weight: bold;\r\n";
  if (AItem.FontItalic()) s += "font-style: italic;\r\n";
  if (AItem.FontUnderline()) s += "text-decoration: underline;\r\n";
  if (AItem.FontStrikeOut()) s += "text-decoration: line-through;\r\n";
  s.append(HAlignStyle(AItem.HAlign())).append("\r\n");
  s.append(VAlignStyle(AItem.VAlign())).append("\r\n");
  // The background colour is written only when the fill's background index is neither of the two
  // automatic indexes.
  const TXLColorIndex background = AItem.FillPatternBGColorIndex();
  if (background != xlColorIndexAutoText && background != xlColorIndexAutoBackground)
    s += "background-color: " + ColorToHtml(AItem.FillPatternBGColorRGB()) + ";\r\n";
  static constexpr struct {
    TCellBorderIndex Side;
    std::string_view Word;
  } kSides[] = {{xlBorderTop, "top"}, {xlBorderLeft, "left"}, {xlBorderBottom, "bottom"},
                {xlBorderRight, "right"}};
  for (const auto& side : kSides) {
    const TXLBorderStyle style = AItem.BorderStyle(side.Side);
    // A side with no border adds no lines. Every other side gets a style, a colour and a width
    // line; a look with width '2' gives, for the top side, "border-top-width: 2;".
    if (style == bsNone) continue;
    const TBorderLook look = BorderLook(style);
    const std::string prefix = "border-" + std::string(side.Word);
    s.append(prefix).append("-style: ").append(look.Name).append(";\r\n");
    s += prefix + "-color: " + ColorToHtml(AItem.BorderColorRGB(side.Side)) + ";\r\n";
    s.append(prefix).append("-width: ").append(1, look.Width).append(";\r\n");
  }
  return s;
}

TXLSWriterHTML::TXLSWriterHTML(TSheet* ASheet) : FSheet(ASheet) {}

TXLSWriterHTML::~TXLSWriterHTML() = default;

void TXLSWriterHTML::Save(const std::string& AFileName, const TRangeRect& ARect) {
  TFileStream file(Utf16ToUtf8(MultiByteToWide(AFileName)), fmCreate);
  SaveToStream(file, ARect);
}

// The helper binds the stream and a fresh buffer of kBufferSize bytes to the writer for this call
// only. Its destructor unbinds them even when writing throws, and any bytes still buffered at that
// point are dropped, not written.
void TXLSWriterHTML::SaveToStream(TStream& AStream, const TRangeRect& ARect) {
  struct TStreamUse {
    explicit TStreamUse(TXLSWriterHTML& AWriter, TStream& AStream) : Writer(AWriter) {
      Writer.FStream = &AStream;
      Writer.FOut.resize(kBufferSize);
      Writer.FUsed = 0;
    }
    ~TStreamUse() {
      Writer.FStream = nullptr;
      Writer.FOut = {};
      Writer.FUsed = 0;
    }
    TXLSWriterHTML& Writer;
  } use(*this, AStream);
  FRect = ARect;
  // FCells is taken anew on each call, so CellAt and SeekCell read the sheet's current cell
  // storage.
  FCells = &FSheet->Cells();
  WriteDocument();
}

void TXLSWriterHTML::WriteDocument() {
  Put("<html>\r\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
      "/></head>");
  // The styles must exist before the style block and the table are written. The helper frees them
  // when the document ends or fails.
  struct TStylesUse {
    explicit TStylesUse(TXLSWriterHTML& AWriter) : Writer(AWriter) { Writer.BuildStyles(); }
    ~TStylesUse() { Writer.FreeStyles(); }
    TXLSWriterHTML& Writer;
  } styles(*this);
  WriteStyles();
  WriteTable();
  Put("</html>");
  // Hands the last buffered bytes to the stream; without this the document's tail would stay in
  // FOut.
  Flush();
}

void TXLSWriterHTML::BuildStyles() {
  FCSSList = std::make_unique<TVirtualDataTable>();
  FXFFacts.clear();
  // The walk starts at the first stored cell, as CellAt expects for a rows-first walk.
  FNextStored = 0;
  // A style text depends only on the cell's XF record (with its font and the palette, which do
  // not change while a document is written), so each record's text is built once; classes are
  // numbered by first use, rows first.
  for (int r = FRect.RowFrom; r <= FRect.RowTo; ++r)
    for (int c = FRect.ColumnFrom; c <= FRect.ColumnTo; ++c) FactsOf(*CellAt(r, c));
  // One tag is made per style text, so each class's tag sits at the class's position.
  FClassTags.clear();
  while (FClassTags.size() < static_cast<std::size_t>(FCSSList->Count())) AddClassTag();
}

void TXLSWriterHTML::AddClassTag() {
  std::string tag = "<td class=\"xl";
  // The tag's number is its position in FClassTags, which matches the ".xlN" written in the style
  // block.
  AppendDecimal(tag, static_cast<long long>(FClassTags.size()));
  tag += '"';
  FClassTags.push_back(std::move(tag));
}

TXLSWriterHTML::TXFFacts& TXLSWriterHTML::LearnFacts(const TCell& ACell) {
  const auto xf = static_cast<std::size_t>(ACell.XFTableIndex());
  // The vector grows to the highest XF position met. Positions in between stay unknown until a
  // cell uses them.
  if (xf >= FXFFacts.size()) FXFFacts.resize(xf + 1);
  TXFFacts& facts = FXFFacts[xf];
  // The facts are read from the first cell met with this XF record and then serve every later cell
  // that has it. The class is the position that FCSSList's AddItem gives the style text.
  if (!facts.Known)
    facts = {true, ACell.Merged(), ACell.FormatStringIndex(), FCSSList->AddItem(CellStyleText(ACell)), false};
  return facts;
}

TCell* TXLSWriterHTML::SeekCell(int ARow, int AColumn) {
  TCells& cells = *FCells;
  const std::uint32_t key = TCells::KeyOf(ARow, AColumn);
  // FNextStored moves forward past every stored cell whose key is not above the wanted one, so a
  // later CellAt resumes after them. The walk treats storage order as ascending by TCells::KeyOf.
  while (FNextStored < cells.Count()) {
    TCell* next = cells.ItemByIndex(FNextStored);
    const std::uint32_t next_key = TCells::KeyOf(next->Row(), next->Col());
    if (next_key > key) break;
    ++FNextStored;
    if (next_key == key) return next;
  }
  // A cell not met in the walk, whether stored or not, is asked of TCells::Item.
  return cells.Item(ARow, AColumn);
}

// Releases every cache built for one document, so the writer keeps no sheet data between calls.
void TXLSWriterHTML::FreeStyles() {
  FCSSList.reset();
  FColumnWidthsPx = {};
  FClassTags = {};
  FColumnTags = {};
  FCellTags = {};
  FXFFacts = {};
  FMergedAreas.reset();
  FTextCache = {};
  FValueText = {};
}

void TXLSWriterHTML::WriteStyles() {
  Put("<style>\r\n");
  for (int i = 0; i < FCSSList->Count(); ++i) {
    Put(".xl");
    PutNumber(i);
    Put("\r\n {");
    Put(FCSSList->Item(i));
    Put("}\r\n");
  }
  Put("</style>\r\n");
}

void TXLSWriterHTML::WriteTable() {
  long long width = 0;
  FColumnWidthsPx.clear();
  FColumnTags.clear();
  FCellTags.clear();
  for (int c = FRect.ColumnFrom; c <= FRect.ColumnTo; ++c) {
    // Each column is one pixel wider than its visible width, the same extra pixel that RowHeightPx
    // adds to rows. The table width is the sum of these widths.
    FColumnWidthsPx.push_back(FSheet->Columns().Item(c)->VisibleWidthPx() + 1);
    width += FColumnWidthsPx.back();
    // The height is left open here; MakeCellTag appends each row's height.
    std::string tag = " width=";
    AppendDecimal(tag, FColumnWidthsPx.back());
    tag += " height=";
    FColumnTags.push_back(std::move(tag));
  }
  Put("<table cellpadding=0 cellspacing=0 border=0 width=");
  PutNumber(width);
  Put(" style=\"border-collapse:collapse;\">\r\n");
  // BuildStyles has already walked the storage order, so the walk starts over for the table.
  FNextStored = 0;
  for (int r = FRect.RowFrom; r <= FRect.RowTo; ++r) {
    Put("<tr>\r\n");
    const int height = RowHeightPx(r);
    for (int c = FRect.ColumnFrom; c <= FRect.ColumnTo; ++c) WriteCell(r, c, height);
    Put("</tr>\r\n");
  }
  Put("</table>\r\n");
}

int TXLSWriterHTML::RowHeightPx(int ARow) {
  // A row that is not stored has the default height: no transient row is made for it.
  if (const TRow* row = FSheet->Rows().Find(ARow)) return row->VisibleHeightPx() + 1;
  return DisplayMetrics().DefaultRowHeightPx + 1;
}

const TXLSWriterHTML::TPadded& TXLSWriterHTML::MakeCellTag(int AClass, std::size_t AColumn, int ARowHeightPx) {
  // Put together once per class and column while the rows keep one height.
  const std::size_t columns = FColumnTags.size();
  // Entries are laid out class by class, FColumnTags.size() per class: with 5 columns, class 2 and
  // column 3 give entry 13.
  const std::size_t at = static_cast<std::size_t>(AClass) * columns + AColumn;
  // The vector grows to cover this class's whole block, so CellTag's bound check holds for the
  // class's other columns as well.
  if (FCellTags.size() <= at) FCellTags.resize((static_cast<std::size_t>(AClass) + 1) * columns);
  // The entry holds the tag for the last height it was made for; a row of another height rebuilds
  // it in place.
  TCellTag& tag = FCellTags[at];
  std::string text = FClassTags[static_cast<std::size_t>(AClass)] + FColumnTags[AColumn];
  AppendDecimal(text, ARowHeightPx);
  text += '>';
  std::copy(text.begin(), text.end(), tag.Text.Reserve(text.size()));
  tag.Text.Size = text.size();
  tag.HeightPx = ARowHeightPx;
  return tag.Text;
}

bool TXLSWriterHTML::PutMergedCellTag(int ARow, int AColumn, int AClass, int ARowHeightPx) {
  // A merged area is written as one cell at its top-left corner; the part of an area that
  // reaches beyond the rectangle is left out. A cell marked merged that lies in no merged area
  // is written as an ordinary cell.
  if (!FMergedAreas) FMergedAreas = std::make_unique<TMergedAreaIndex>(*FSheet, FRect);
  TRangeRect merged;
  if (!FMergedAreas->Find(ARow, AColumn, merged)) {
    Put(CellTag(AClass, static_cast<std::size_t>(AColumn - FRect.ColumnFrom), ARowHeightPx));
    return true;
  }
  // The area is clipped to the rectangle first. An area over rows 3 to 5, in a rectangle that
  // starts at row 4, is therefore written at row 4 with rowspan 2.
  merged.RowFrom = std::max(merged.RowFrom, FRect.RowFrom);
  merged.RowTo = std::min(merged.RowTo, FRect.RowTo);
  merged.ColumnFrom = std::max(merged.ColumnFrom, FRect.ColumnFrom);
  merged.ColumnTo = std::min(merged.ColumnTo, FRect.ColumnTo);
  if (ARow != merged.RowFrom || AColumn != merged.ColumnFrom) return false;
  // The width adds up the clipped columns. The height starts from this row's height and adds each
  // later row of the clipped area.
  long long width = 0, height = ARowHeightPx;
  for (int c = AColumn; c <= merged.ColumnTo; ++c) width += FColumnWidthsPx[c - FRect.ColumnFrom];
  for (int r = ARow + 1; r <= merged.RowTo; ++r) height += RowHeightPx(r);
  Put(FClassTags[static_cast<std::size_t>(AClass)]);
  Put(" colspan=");
  PutNumber(merged.ColumnTo - AColumn + 1);
  Put(" rowspan=");
  PutNumber(merged.RowTo - ARow + 1);
  Put("  width=");
  PutNumber(width);
  Put(" height=");
  PutNumber(height);
  Put(">");
  return true;
}

void TXLSWriterHTML::WriteCell(int ARow, int AColumn, int ARowHeightPx) {
  TCell* cell = CellAt(ARow, AColumn);
  TXFFacts& facts = FactsOf(*cell);
  while (FClassTags.size() <= static_cast<std::size_t>(facts.Class)) AddClassTag();
  if (!facts.Merged) {
    Put(CellTag(facts.Class, static_cast<std::size_t>(AColumn - FRect.ColumnFrom), ARowHeightPx));
  } else if (!PutMergedCellTag(ARow, AColumn, facts.Class, ARowHeightPx)) {
    return;
  }
  // A hyperlink is looked up only for a cell holding non-empty string data. Other cells are
  // written without an anchor.
  if (!cell->MayHaveStringData() || cell->StringData().empty()) {
    PutCellText(*cell, facts);
  } else {
    const std::string link = Utf16ToUtf8(cell->Hyperlink());
    if (link.empty()) {
      PutCellText(*cell, facts);
    } else {
      Put("<a href=\"");
      // Each double quote becomes "&quot;", so a link a"b is written a&quot;b. When no quote is
      // left, find gives npos, min clips it to the size, and at moves past the end.
      for (std::size_t at = 0; at < link.size();) {  // a quote would end the attribute
        const std::size_t quote = std::min(link.find('"', at), link.size());
        Put(std::string_view(link).substr(at, quote - at));
        if (quote < link.size()) Put("&quot;");
        at = quote + 1;
      }
      Put("\">");
      PutCellText(*cell, facts);
      Put("</a>");
    }
  }
  Put("</td>\r\n");
}

void TXLSWriterHTML::PutCellText(const TCell& ACell, TXFFacts& AFacts) {
  const TCellValue& value = ACell.Value();
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    // A text shows as it is whatever its format; the format is still looked up (once per XF
    // record), as ValueAsString does, so that a cell naming no format fails alike.
    if (!AFacts.FormatLooked) {
      FSheet->Workbook()->FormatStrings()->Format(AFacts.Format);
      AFacts.FormatLooked = true;
    }
    PutTextHtml(*text);
    return;
  }
  // Values that are neither text, number nor date are written through ValueAsString and are not
  // cached.
  const TDisplayValue shown = ToDisplayValue(value);
  const double* number = std::get_if<double>(&shown);
  const auto* date = std::get_if<TDisplayDate>(&shown);
  if (!number && !date) {
    PutTextHtml(ACell.ValueAsString());
    return;
  }
  // A number's text depends only on its format and its value while a document is written.
  const double v = number ? *number : date->value;
  // The key is the value's exact bit pattern, so 0.0 and -0.0 keep separate slots.
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  const bool is_date = date != nullptr;
  // The bits are mixed with the format position and the date flag, then multiplied by a fixed
  // 64-bit constant. The top kTextCacheBits bits of the product pick one of the 8192 slots.
  const std::uint64_t mix = (bits ^ (static_cast<std::uint64_t>(AFacts.Format) << 1 | is_date)) * 0x9E3779B97F4A7C15ull;
  if (FTextCache.empty()) FTextCache.resize(kTextCacheSize);
  TCachedText& slot = FTextCache[mix >> (64 - kTextCacheBits)];
  // A slot holds one key at a time; a different key that maps to it replaces the text.
  if (slot.Bits != bits || slot.Format != AFacts.Format || slot.Date != is_date) {
    FValueText.clear();
    ACell.AppendValueAsString(FValueText);
    // A text that needs more room than a slot has is written without being kept.
    if (CellTextHtmlRoom(FValueText) > kShortCopy) {
      PutTextHtml(FValueText);
      return;
    }
    // The text fits the kShortCopy-byte Text array, so its length fits the 8-bit Size. PutPadded
    // later reads all kShortCopy bytes, and the array holds exactly that many.
    slot.Size = static_cast<std::uint8_t>(WriteCellTextHtml(slot.Text, FValueText) - slot.Text);
    slot.Bits = bits;
    slot.Format = AFacts.Format;
    slot.Date = is_date;
  }
  PutPadded(slot.Text, slot.Size);
}

void TXLSWriterHTML::MakeRoom(std::size_t ACount) {
  Flush();
  // The flush first empties the whole buffer. The buffer then grows only for a single request
  // larger than itself, such as a long cell text.
  if (FOut.size() < ACount) FOut.resize(ACount);
}

void TXLSWriterHTML::PutNumber(long long AValue) {
  // 24 bytes of room hold any long long.
  char* p = Room(24);
  Commit(std::to_chars(p, p + 24, AValue).ptr);
}

void TXLSWriterHTML::Flush() {
  // An empty buffer makes no stream call.
  if (FUsed == 0) return;
  FStream->WriteBuffer(FOut.data(), static_cast<std::int64_t>(FUsed));
  FUsed = 0;
}
