// The handlers of the worksheet records: cells with the format and date rule, rows, columns,
// merged areas, hyperlinks and the sheet settings.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "xls/ListErrors.h"
#include "xls/XLSFormatStr.h"
#include "xls/XLSHyperlink.h"
#include "xls/XLSMetrics.h"
#include "xls/XLSReader.h"
#include "xls/XLSRecordData.h"

namespace {

// The number an RK value stands for: a 30-bit integer or the upper half of a double, either
// possibly divided by 100.
double DecodeRK(std::uint32_t rk) {
  double value;
  // When bit 1 is set, bits 2–31 are a signed integer and the arithmetic shift keeps its sign. For
  // example, rk 0x0000000A gives 2, and 0x0000000B gives 2 / 100 = 0.02.
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    // When bit 1 is clear, the top 30 bits become the high half of an IEEE double whose low 32
    // bits, and the two flag bits, are zero.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return rk & 0x01 ? value / 100 : value;
}

// A date from a serial day number: serial 60 is the file format's 1900-02-29, so serials up
// to it move up by one day.
double SerialToDate(double serial) {
  // Serial 1 gives 2 and serial 59 gives 60. From serial 61 on the two steps cancel, so 61 gives
  // 61, and serial 60 also gives 61.
  const double date = serial + 1;
  return date > 61 ? date - 1 : date;
}

}  // namespace

// Finds the class of an XF's number format, such as Date, and caches it by XF index; an XF outside
// the table gives no kind.
std::optional<TFormatClass> TXLSReader::FindXFValueKind(int AXFIndex) {
  // The kinds cover the table as it is now; records are only ever added, so the kinds found
  // stay true.
  if (AXFIndex < 0 || AXFIndex >= XFTable().Count()) return std::nullopt;
  const auto at = static_cast<std::size_t>(AXFIndex);
  // The cache grows to the table's present size, with -1 for kinds not yet found. ReadFormat and
  // ReadXF clear it, so after any later format or XF record every kind is found again.
  if (at >= FXFValueKinds.size()) FXFValueKinds.resize(static_cast<std::size_t>(XFTable().Count()), -1);
  // ReadXF has already turned FormatIndex into a position in the number-format table, so ClassAt
  // takes it directly.
  const int position = XFTable().LoadXFToBuffer(AXFIndex).FormatIndex;
  const TFormatClass kind = FWorkbook->FormatStrings()->ClassAt(position);
  FXFValueKinds[at] = static_cast<std::int8_t>(kind);
  return kind;
}

void TXLSReader::ApplyCellFormat(TCell* ACell, int AXFIndex) {
  const std::optional<TFormatClass> kind = XFValueKind(AXFIndex);
  // An XF outside the table leaves the cell's XF and value as they are.
  if (!kind) return;
  ACell->SetXFTableIndex(AXFIndex);
  // Only a Date class changes the value: a number becomes a TCellDate through SerialToDate, while
  // text, booleans and empty values stay as they are.
  if (*kind != TFormatClass::Date) return;
  if (const double* number = std::get_if<double>(&ACell->Value()))
    ACell->SetValue(TCellDate{SerialToDate(*number)});
}

void TXLSReader::StoreNumber(int ARow, int AColumn, int AXFIndex, double AValue) {
  if (const std::optional<TFormatClass> kind = XFValueKind(AXFIndex)) {
    // A date format never sits at format position 0 (format 0, General), where SetValue's
    // date rule would change it, so a date is stored in one step too.
    TCells& cells = CurrentSheet()->Cells();
    const TCell* cell =
        *kind == TFormatClass::Date
            ? cells.AppendNew(ARow, AColumn, AXFIndex, TCellDate{SerialToDate(AValue)})
            : cells.AppendNew(ARow, AColumn, AXFIndex, AValue);
    // With no cell from AppendNew, or with the XF outside the table, StoreSlowly stores the value
    // and then converts it through ApplyCellFormat.
    if (cell) return;
  }
  StoreSlowly(ARow, AColumn, AXFIndex, AValue);
}

template <typename TSource>
void TXLSReader::StoreValue(int ARow, int AColumn, int AXFIndex, TSource&& AValue) {
  // Text and booleans are never turned into dates, so the fast path needs no date rule, only an XF
  // that lies in the table.
  if (XFValueKind(AXFIndex) &&
      CurrentSheet()->Cells().AppendNew(ARow, AColumn, AXFIndex, std::forward<TSource>(AValue)))
    return;
  using TStored = TCell::TStoredAs<TSource>;
  StoreSlowly(ARow, AColumn, AXFIndex,
              TCellValue(std::in_place_type<TStored>, std::forward<TSource>(AValue)));
}

void TXLSReader::StoreSlowly(int ARow, int AColumn, int AXFIndex, TCellValue&& AValue) {
  // The value is set before ApplyCellFormat, since the date rule converts only a value already in
  // the cell.
  TCell* cell = CurrentSheet()->Cells().StoredItem(ARow, AColumn);
  cell->SetValue(std::move(AValue));
  ApplyCellFormat(cell, AXFIndex);
}

void TXLSReader::ReadNumber() {
  TEasyStream& data = Data();
  // NUMBER holds row, column and XF index as words, then the value as an 8-byte double.
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  StoreNumber(row, column, xf, RecordDouble(data));
}

void TXLSReader::ReadRK() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  // RK holds the same three words, then a 4-byte RK number that DecodeRK turns into a double.
  StoreNumber(row, column, xf, DecodeRK(RecordDWord(data)));
}

void TXLSReader::ReadMulRK() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data);
  int column = RecordWord(data);
  // Each entry is 6 bytes (an XF word and an RK dword), and the record ends with a 2-byte
  // last-column word, so more than 6 bytes left means one more entry. With two entries, 14 bytes
  // follow the header: entries are read at 14 and 8 bytes left, and the loop stops at 2.
  while (data.ReadableSize() > 6) {
    const std::uint16_t xf = RecordWord(data);
    StoreNumber(row, column++, xf, DecodeRK(RecordDWord(data)));
  }
}

void TXLSReader::ReadLabel() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  const std::uint16_t count = RecordWord(data);
  // An empty label reads no flag byte and stores an empty string.
  StoreValue(row, column, xf, count == 0 ? std::u16string() : RecordFlaggedText(data, count));
}

void TXLSReader::ReadLabelSST() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  const std::uint32_t index = RecordDWord(data);
  // A shared-string index past the strings read from SST throws EListError carrying that index.
  if (index >= FSST.Count()) throw EListError(static_cast<long>(index));
  StoreValue(row, column, xf, FSST.At(index));
}

bool TXLSReader::PlainXF(int AXFIndex) {
  const TXFData& xf = XFTable().LoadXFToBuffer(AXFIndex);
  // These are all the conditions under which ReadBlank and ReadMulBlank skip a blank: format
  // position 0, no wrap, fill, merge, indent or border, and the locked flag set.
  return xf.FormatIndex == 0 && !xf.Wrap && xf.FillPattern == xlPatternNone && !xf.Merge &&
         xf.Indent == 0 && xf.Locked && xf.LeftBorderStyle == bsNone &&
         xf.RightBorderStyle == bsNone && xf.TopBorderStyle == bsNone && xf.BottomBorderStyle == bsNone;
}

void TXLSReader::ReadBlank() {
  // A blank is kept only with ReadEmptyCells, and then only when its XF is not plain; the kept
  // cell has no value and is formatted by ApplyCellFormat.
  if (!FOptions.ReadEmptyCells) return;
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  if (PlainXF(xf)) return;
  ApplyCellFormat(CurrentSheet()->Cells().Item(row, column), xf);
}

void TXLSReader::ReadMulBlank() {
  if (!FOptions.ReadEmptyCells) return;
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data);
  int column = RecordWord(data);
  TCells& cells = CurrentSheet()->Cells();
  // Each XF is 2 bytes and the record ends with a 2-byte last-column word, so the loop stops when
  // 2 bytes remain. An XF outside the table is passed over but still moves to the next column.
  for (; data.ReadableSize() > 2; ++column) {
    const std::uint16_t xf = RecordWord(data);
    if (xf < XFTable().Count() && !PlainXF(xf)) ApplyCellFormat(cells.Item(row, column), xf);
  }
}

void TXLSReader::ReadBoolErr() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  const std::uint16_t value = RecordWord(data);  // value byte and error flag
  if (value > 1) return;                         // error values make no cell
  // The word is read whole, and a boolean has a zero high byte, so only 0 and 1 reach this line
  // and become false and true.
  StoreValue(row, column, xf, value == 1);
}

void TXLSReader::ReadFormula() {
  TEasyStream& data = Data();
  const std::uint16_t row = RecordWord(data), column = RecordWord(data), xf = RecordWord(data);
  // The 8 result bytes hold a double unless bytes 6 and 7 are both 0xFF; then byte 0 gives the
  // kind and, for a boolean, byte 2 gives its value.
  std::uint8_t result[8] = {};
  data.ReadBytes(result, 8);
  // Item gives the cell even when the result leaves it without a value, so every formula cell gets
  // its XF.
  TCell* cell = CurrentSheet()->Cells().Item(row, column);
  if (result[6] == 0xFF && result[7] == 0xFF) {
    if (result[0] == 0) {  // a string: its text comes in the STRING record that follows
      // The position and XF wait in FRow, FColumn and FXFIndex until ReadString uses them.
      FRow = row;
      FColumn = column;
      FXFIndex = xf;
    } else if (result[0] == 1) {
      cell->SetValue(result[2] == 1);
    }  // an error or an empty result gives no value
  } else {
    double value;
    std::memcpy(&value, result, sizeof value);
    cell->SetValue(value);
  }
  // Runs after the value is set, so a number result under a date format becomes a date.
  ApplyCellFormat(cell, xf);
  if (!FOptions.ReadFormulas) return;
  // The kept formula is the 2 option bytes followed by the token bytes; the 4 bytes between them
  // are skipped, and the word just before the tokens gives their size.
  const std::string options = RecordBytes(data, 2);
  data.SkipBytes(4);
  const std::uint16_t size = RecordWord(data);
  FFormulas.push_back(options + RecordBytes(data, size));
  // FFormulaCells keeps the sheet and position of each entry, in the same order as FFormulas.
  FFormulaCells.push_back({FCurrentSheetIndex, row, column});
  // The cell's formula holds the entry's position in FFormulas as text, "0" for the first;
  // ApplyFormulaTexts clears it after reading.
  cell->SetFormula(std::to_string(FFormulas.size() - 1));
}

void TXLSReader::ReadString() {
  // Acts only after a FORMULA with a string result. The three fields are reset to -1 afterwards,
  // so a second STRING record stores nothing.
  if (FRow < 0 || FColumn < 0 || FXFIndex < 0) return;
  const std::uint16_t count = RecordWord(Data());
  const std::uint8_t flags = RecordByte(Data());
  std::u16string text;
  // The text may run on into CONTINUE records, and ReadContinuedChars reads each one's fresh
  // 8/16-bit flag byte.
  ReadContinuedChars(count, (flags & 1) != 0, text);
  StoreValue(FRow, FColumn, FXFIndex, std::move(text));
  FRow = FColumn = FXFIndex = -1;
}

void TXLSReader::ReadSharedFormula() {
  // Shared formulas are kept raw, with their sheet index, only when formulas are read.
  if (FOptions.ReadFormulas) FSharedFormulas.push_back({FCurrentSheetIndex, RecordRest(Data())});
}

void TXLSReader::ReadRow() {
  if (!FOptions.ReadRowFormats) return;
  TEasyStream& data = Data();
  const std::uint16_t index = RecordWord(data);
  data.SkipBytes(4);  // first and last column
  // Heights are in twentieths of a point: 300 gives 15.
  const std::uint16_t height = RecordWord(data);
  data.SkipBytes(4);
  const std::uint16_t options = RecordWord(data);
  // Only the low 12 bits of the last word are the XF index.
  const std::uint16_t xf = RecordWord(data) & 0x0FFF;
  TSheet* sheet = CurrentSheet();
  TRow* row = sheet->Rows().Item(index);
  row->SetHeight(height / 20.0);
  if (options & 0x20) row->SetHidden(true);
  // The low three option bits are the outline level, and the row is grouped once per level, so
  // level 2 calls GroupRows twice.
  if (options & 0x07) {
    // Grouping asks for the row again, which may free a transient one: ask once more.
    for (int level = options & 0x07; level > 0; --level) sheet->GroupRows(index, index);
    row = sheet->Rows().Item(index);
  }
  // The row is auto-fitted only when bit 0x40 is clear.
  if (!(options & 0x40)) row->AutoFit();
  // The row takes the XF only when bit 0x80 is set and the XF lies inside the table.
  if ((options & 0x80) && xf < XFTable().Count()) row->SetXFTableIndex(xf);
}

void TXLSReader::ReadColInfo() {
  if (!FOptions.ReadColumnFormats) return;
  TEasyStream& data = Data();
  const std::uint16_t first = RecordWord(data);
  // The last column is capped at 255; a first column above that leaves the loop empty.
  const std::uint16_t last = std::min<std::uint16_t>(RecordWord(data), 255);
  const std::uint16_t width = RecordWord(data), xf = RecordWord(data), options = RecordWord(data);
  TSheet* sheet = CurrentSheet();
  for (int index = first; index <= last; ++index) {
    TColumn* column = sheet->Columns().Item(index);
    column->SetWidth(FileColumnWidthToColumnWidth(width));
    if (options & 0x01) column->SetHidden(true);
    column->SetXFTableIndex(xf);  // checked after reading
  }
  // Bits 8–10 of the options are the outline level; each level groups the columns once more, with
  // both ends cut to 8 bits.
  for (int level = (options >> 8) & 0x07; level > 0; --level)
    sheet->GroupColumns(first & 0xFF, last & 0xFF);
}

void TXLSReader::ReadMergedCells() {
  TEasyStream& data = Data();
  data.SkipBytes(2);  // count
  TSheet* sheet = CurrentSheet();
  // Each merged area takes 8 bytes: first and last row, then first and last column, with columns
  // cut to their low 8 bits.
  while (data.ReadableSize() >= 8) {
    const std::uint16_t row_from = RecordWord(data), row_to = RecordWord(data);
    const std::uint16_t column_from = RecordWord(data), column_to = RecordWord(data);
    // Counted before the range is made, so an area that pushes the total past kMaxAreaCells throws
    // EXLS_BADROWCOL and adds nothing.
    CountAreaCells(row_from, row_to, column_from & 0xFF, column_to & 0xFF, EXLS_BADROWCOL);
    TRange* range = sheet->Ranges().Add();
    range->AddRect(row_from, row_to, column_from & 0xFF, column_to & 0xFF);
    range->MergeCells();
  }
}

void TXLSReader::CountAreaCells(int ARowFrom, int ARowTo, int AColumnFrom, int AColumnTo,
                                TXLSErrorCode ACode) {
  // A reversed area counts nothing. FAreaCells sums over every call, in 64 bits; rows 0–9 by
  // columns 0–1 add 20.
  if (ARowTo < ARowFrom || AColumnTo < AColumnFrom) return;
  FAreaCells += std::int64_t{ARowTo - ARowFrom + 1} * (AColumnTo - AColumnFrom + 1);
  if (FAreaCells > kMaxAreaCells) throw EXLSError(ACode);
}

void TXLSReader::ReadHyperlink() {
  const THyperlinkRecord link = ParseHyperlinkRecord(RecordRest(Data()));
  // A link without text changes no cell.
  if (link.Text.empty()) return;
  // Counted first, so an oversized area throws EXLS_INVALIDHLINK before any cell is made.
  CountAreaCells(link.RowFrom, link.RowTo, link.ColumnFrom, link.ColumnTo, EXLS_INVALIDHLINK);
  TCells& cells = CurrentSheet()->Cells();
  for (int row = link.RowFrom; row <= link.RowTo; ++row)
    for (int column = link.ColumnFrom; column <= link.ColumnTo; ++column) {
      TCell* cell = cells.Item(row, column);
      cell->SetHyperlink(link.Text);
      cell->SetHyperlinkType(link.Type);
    }
}

void TXLSReader::ReadDimensions() {
  // Room for the cells of the sheet's used area at once, so that the lists of a large sheet are
  // not copied again and again as they grow. The area is believed only as far as the rest of
  // the stream could hold cells, six bytes the smallest.
  TEasyStream& data = Data();
  const std::uint32_t first_row = RecordDWord(data), end_row = RecordDWord(data);
  const std::uint16_t first_column = RecordWord(data), end_column = RecordWord(data);
  // The end row and column are exclusive, and an empty or reversed area reserves nothing.
  if (end_row <= first_row || end_column <= first_column) return;
  const std::int64_t rows = std::int64_t{end_row} - first_row;
  // Rows are capped at 65536 and columns at 256. For example, rows 0 to 100 by columns 0 to 5 give
  // 500 cells; with 1200 bytes left the rest allows 200, so 200 are reserved.
  const std::int64_t area = std::min<std::int64_t>(rows, 65536) * std::min(end_column - first_column, 256);
  const std::int64_t rest = FWorkbookStream->Size() - FWorkbookStream->Position();
  const auto cells = static_cast<std::size_t>(std::clamp<std::int64_t>(rest / 6, 0, area));
  TCells& sheet_cells = CurrentSheet()->Cells();
  try {
    sheet_cells.Reserve(cells);
  } catch (const std::bad_alloc&) {
    // Only a hint: the lists grow as cells arrive.
  }
}

void TXLSReader::ReadSheetSetting() {
  TEasyStream& data = Data();
  TSheet* sheet = CurrentSheet();
  TPageSetup& setup = sheet->PageSetup();
  TSheetWindowOptions& window = sheet->WindowOptions;
  switch (FBIFFRecord->RecNum) {
    case 0x0867:  // FEATHEADR: the sheet's protection options
      // More than 20 bytes must remain, to cover the 19 bytes skipped and the word read after
      // them.
      if (data.ReadableSize() > 20) {
        data.SkipBytes(19);
        sheet->SetProtectMode(RecordWord(data));
      }
      break;
    case 0x023E: {  // WINDOW2
      const std::uint16_t options = RecordWord(data);
      window.DisplayGrids = (options & 0x0002) != 0;
      window.DisplayRowColHeaders = (options & 0x0004) != 0;
      window.DisplayZero = (options & 0x0010) != 0;
      window.DisplayRightToLeft = (options & 0x0040) != 0;
      window.PageBreakPreview = (options & 0x0800) != 0;
      break;
    }
    case 0x0041: {  // PANE
      // The first word is the column, cut to 8 bits, and the second is the row.
      window.FreezePoint.Column = static_cast<std::uint8_t>(RecordWord(data));
      window.FreezePoint.Row = RecordWord(data);
      break;
    }
    case 0x00A0: {  // SCL
      const std::uint16_t numerator = RecordWord(data), denominator = RecordWord(data);
      // Zoom is numerator * 100 / denominator in whole numbers, so 3/4 gives 75; a zero
      // denominator leaves the zoom unchanged.
      if (denominator != 0) window.ZoomPercent = static_cast<std::uint16_t>(numerator * 100 / denominator);
      break;
    }
    case 0x0081: {  // WSBOOL
      const std::uint8_t low = RecordByte(data), high = RecordByte(data);
      // Each flag is true when its bit is clear: bit 0x40 of the low byte for row groups, bit 0x80
      // for column groups, and bit 0x01 of the high byte for Zoom.
      setup.RowGroupAtTop = !(low & 0x40);
      setup.ColumnGroupAtLeft = !(low & 0x80);
      setup.Zoom = !(high & 0x01);
      break;
    }
    // Each of these flags is true only when the word is exactly 1.
    case 0x002A: setup.PrintRowColLabels = RecordWord(data) == 1; break;
    case 0x002B: setup.PrintGrid = RecordWord(data) == 1; break;
    case 0x0083: setup.CenterHorizontally = RecordWord(data) == 1; break;
    case 0x0084: setup.CenterVertically = RecordWord(data) == 1; break;
    // The four margins are read as 8-byte doubles.
    case 0x0026: setup.LeftMargin = RecordDouble(data); break;
    case 0x0027: setup.RightMargin = RecordDouble(data); break;
    case 0x0028: setup.TopMargin = RecordDouble(data); break;
    case 0x0029: setup.BottomMargin = RecordDouble(data); break;
    default: break;
  }
}

void TXLSReader::ReadHeaderFooter() {
  TEasyStream& data = Data();
  // An empty record leaves header and footer as they are.
  if (data.Size() == 0) return;
  const std::uint16_t count = RecordWord(data);
  const std::u16string text = RecordFlaggedText(data, count);
  TPageSetup& setup = CurrentSheet()->PageSetup();
  // Record 0x0014 fills the header sections, and any other number fills the footer ones.
  const bool header = FBIFFRecord->RecNum == 0x0014;
  std::u16string* section[] = {header ? &setup.HeaderTextLeft : &setup.FooterTextLeft,
                               header ? &setup.HeaderText : &setup.FooterText,
                               header ? &setup.HeaderTextRight : &setup.FooterTextRight};
  // Each of "&L", "&C" and "&R" starts its section, which ends where the next one starts.
  auto marker_at = [&text](std::size_t i) -> int {
    if (i + 1 >= text.size() || text[i] != u'&') return -1;
    switch (text[i + 1]) {
      case u'L': return 0;
      case u'C': return 1;
      case u'R': return 2;
      default: return -1;
    }
  };
  int current = -1;
  std::size_t start = 0;
  // With "&LA&CB", the marker at 0 opens the left section, the marker at 3 closes it as "A", and
  // the end, taken as marker 3, closes the centre as "B". Text before the first marker is dropped,
  // a section not named keeps its old text, and a repeated one keeps the last.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const int marker = i < text.size() ? marker_at(i) : 3;
    if (marker < 0) continue;
    if (current >= 0) *section[current] = text.substr(start, i - start);
    if (marker == 3) break;
    current = marker;
    // The section text starts after the two marker characters, and the increment below steps over
    // the second one.
    start = i + 2;
    ++i;
  }
}

void TXLSReader::ReadSetup() {
  TEasyStream& data = Data();
  TPageSetup& setup = CurrentSheet()->PageSetup();
  // Only the low byte of the paper word is the size.
  setup.PaperSize = static_cast<TXLPaperSize>(RecordWord(data) & 0xFF);
  setup.Scale = RecordWord(data);
  setup.StartPageNum = RecordWord(data);
  setup.FitPagesWidth = RecordWord(data);
  setup.FitPagesHeight = RecordWord(data);
  const std::uint16_t options = RecordWord(data);
  // Option bit 0x01 gives over-then-down order, bit 0x08 black and white, and bit 0x10 draft.
  setup.PrintPagesOrder = options & 0x01 ? xlOverDown : xlDownOver;
  setup.Orientation = options & 0x02 ? xlPortrait : xlLandscape;  // the flag says portrait
  setup.BlackAndWhite = (options & 0x08) != 0;
  setup.Draft = (options & 0x10) != 0;
  if (!(options & 0x80)) setup.StartPageNum = -1;  // automatic
  data.SkipBytes(4);  // resolutions
  setup.HeaderMargin = RecordDouble(data);
  setup.FooterMargin = RecordDouble(data);
}

void TXLSReader::ReadDataValidation() {
  TEasyStream& data = Data();
  TCellValidation validation;
  // The options dword is kept unparsed. Then come the prompt and error titles and texts, in that
  // order, each as a word count and a flagged string.
  validation.Options = RecordDWord(data);
  for (std::u16string* text : {&validation.PromptTitle, &validation.ErrorTitle,
                               &validation.PromptText, &validation.ErrorText}) {
    const std::uint16_t count = RecordWord(data);
    *text = RecordFlaggedText(data, count);
  }
  for (int i = 0; i < 2; ++i) {  // the two formulas: size, 2 unused bytes, tokens
    const std::uint16_t size = RecordWord(data);
    data.SkipBytes(2 + std::int64_t{size});
  }
  const std::uint16_t count = RecordWord(data);
  // The area list stops early when fewer than 8 bytes remain, whatever the count says; columns are
  // cut to 8 bits.
  for (int i = 0; i < count && data.ReadableSize() >= 8; ++i) {
    const std::uint16_t row_from = RecordWord(data), row_to = RecordWord(data);
    const std::uint16_t column_from = RecordWord(data), column_to = RecordWord(data);
    validation.Areas.AddRect(row_from, row_to, column_from & 0xFF, column_to & 0xFF);
  }
  CurrentSheet()->CellValidations().Add(std::move(validation));
}
