/*
 * Reads a worksheet part of an XLSX package into a TSheet as a streaming XML handler:
 * StartElement, EndElement and Text are fed in document order and track, through flags, whether
 * the parser is inside sheetData, a cell value or an inline string. Each cell's reference, style
 * and type are gathered in StartCell, its text is collected while the value is open, and EndCell
 * converts and stores it, then applies the cell format, turning numbers in date formats into
 * dates. Row, column, merge, hyperlink and default-width data outside cells are read as their
 * elements arrive. Finish must run after the last element, because it fills in the default width
 * only for columns that no col element created.
 */
#include "xls/XLSXSheet.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/utf.h"
#include "xls/XLSError.h"
#include "xls/XLSFormatClass.h"
#include "xls/XLSFormatStr.h"
#include "xls/XLSMetrics.h"
#include "xls/XLSReader.h"
#include "xls/XLSWorkbook.h"
#include "xls/XLSXStyles.h"

namespace {

// Sheet limits: rows and columns beyond these are rejected, and so is cell text longer than
// kMaxCellText characters.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr std::size_t kMaxCellText = 65535;

// "A", "IV", "XFD" of a zero-based column.
std::string ColumnName(int AColumn) {
  std::string name;
  // Builds the name from the last letter backwards in base 26 with no zero digit: zero-based 27
  // gives c = 28, (27 % 26) = 1 puts 'B', then c = 1 puts 'A', so "AB".
  for (int c = AColumn + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

// Zero-based row and column to a reference, so (0, 0) gives "A1".
std::string CellRefText(int ARow, int AColumn) { return ColumnName(AColumn) + std::to_string(ARow + 1); }

bool ParseDouble(std::string_view AText, double& AValue) {
  while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t' || AText.front() == '\n')) AText.remove_prefix(1);
  while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t' || AText.back() == '\n')) AText.remove_suffix(1);
  // Trimming first lets " 12\n" parse. An empty or partly numeric text, or one with a leading '+',
  // fails. Infinities and NaN are refused by the isfinite test.
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue);
  return error == std::errc() && end == AText.data() + AText.size() && std::isfinite(AValue);
}

// A date-time written as ISO 8601 ("2024-03-01T12:30:00") as a serial of the 1900 system.
bool ParseIsoDate(std::string_view AText, double& ASerial) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  const std::string text(AText);
  // A date alone yields 3 fields, and the time fields stay zero. Fewer than 3 fields, or a month
  // or day out of range, refuses the text.
  const int parsed = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &year, &month, &day, &hour, &minute, &second);
  if (parsed < 3 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // Days from 1899-12-30 by the civil calendar.
  auto days_from_civil = [](int y, int m, int d) {
    // Counts years from March, so a leap day falls at the end of its year. The returned count is
    // relative to 1970-01-01, and only differences between two calls are used.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  const double days = days_from_civil(year, month, day) - days_from_civil(1899, 12, 30);
  // Back to a serial: serials up to 60 count the file format's 1900-02-29.
  const double date = days + (hour * 3600 + minute * 60 + second) / 86400.0;
  // 1900-01-01 is 2 days after 1899-12-30 and gives serial 1. 1900-02-28 gives 60 and becomes 59,
  // while 1900-03-01 gives 61 and stays 61.
  ASerial = date < 61 ? date - 1 : date;
  return true;
}

}  // namespace

// Accepts only 1 to 3 uppercase letters followed by 1 to 8 digits and nothing else, with no '$'
// signs. "AB12" gives column 26 + 2 - 1 = 27 and row 11. Three-letter columns past the sheet
// limits are not refused here.
bool ParseCellRef(std::string_view AText, int& ARow, int& AColumn) {
  std::size_t i = 0;
  int column = 0;
  for (; i < AText.size() && i < 4; ++i) {
    const char c = AText[i];
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
  }
  // The loop reads up to four letters, so a fourth letter is caught here and refused.
  if (i == 0 || i > 3) return false;
  long row = 0;
  const std::size_t digits = i;
  for (; i < AText.size() && i < digits + 8; ++i) {
    const char c = AText[i];
    if (c < '0' || c > '9') return false;
    row = row * 10 + (c - '0');
  }
  // Fails on no digits, on a row of 0, or on text left over, including a ninth digit.
  if (i == digits || i != AText.size() || row < 1) return false;
  ARow = static_cast<int>(row - 1);
  AColumn = column - 1;
  return true;
}

bool ParseAreaRef(std::string_view AText, int& ARowFrom, int& AColumnFrom, int& ARowTo, int& AColumnTo) {
  const std::size_t colon = AText.find(':');
  // With no colon, substr takes the whole text, so a single cell parses as a one-cell area.
  if (!ParseCellRef(AText.substr(0, colon), ARowFrom, AColumnFrom)) return false;
  if (colon == std::string_view::npos) {
    ARowTo = ARowFrom;
    AColumnTo = AColumnFrom;
    return true;
  }
  if (!ParseCellRef(AText.substr(colon + 1), ARowTo, AColumnTo)) return false;
  // Each bound is put in order on its own, so "C5:A1" gives rows 0 to 4 and columns 0 to 2.
  if (ARowTo < ARowFrom) std::swap(ARowFrom, ARowTo);
  if (AColumnTo < AColumnFrom) std::swap(AColumnFrom, AColumnTo);
  return true;
}

void CheckCellLimits(int ARow, int AColumn, const std::string& AWhat) {
  // Only the upper bounds are checked, because callers pass references that are already zero-based
  // and parsed.
  if (ARow < kMaxRows && AColumn < kMaxColumns) return;
  throw EXLSError(EXLS_BADROWCOL, u"",
                  Utf8ToUtf16("The " + AWhat + " lies beyond the 65,536 rows and 256 columns (A to IV) "
                              "a sheet can hold here."));
}

// Turns a stored serial into a day count from 1899-12-30. In the 1900 system, serial 59 gives 60
// (1900-02-28), while serials 60 and 61 both give 61 (1900-03-01).
double SerialToDate(double ASerial, bool ADate1904) {
  if (ADate1904) return ASerial + 1462;  // 1904-01-01 is day 1462 after 1899-12-30
  // Serial 60 is the file format's 1900-02-29: serials up to it move up by one day.
  const double date = ASerial + 1;
  return date > 61 ? date - 1 : date;
}

TXLSXSheetReader::TXLSXSheetReader(TSheet& ASheet, const std::vector<std::u16string>& ASharedStrings,
                                   const TReaderOptions& AOptions, bool ADate1904)
    : FSheet(ASheet), FSharedStrings(ASharedStrings), FOptions(AOptions), FDate1904(ADate1904) {}

// Element names are matched only inside sheetData for cell content. While an inline string is
// open, any other element goes to FInlineText so its runs are joined.
void TXLSXSheetReader::StartElement(std::string_view AName, const TXmlAttributes& AAttributes) {
  if (FInSheetData) {
    if (AName == "c") {
      StartCell(AAttributes);
    } else if (AName == "v") {
      FInValue = true;
      FValueText.clear();
    } else if (AName == "f") {
      FHasFormula = true;
    } else if (AName == "is") {
      FInInline = true;
    } else if (FInInline) {
      FInlineText.Start(AName);
    } else if (AName == "row") {
      StartRow(AAttributes);
    }
    return;
  }
  if (AName == "sheetData") {
    FInSheetData = true;
  } else if (AName == "col") {
    ReadColumn(AAttributes);
  } else if (AName == "mergeCell") {
    ReadMerge(AAttributes);
  } else if (AName == "hyperlink") {
    const char* ref = AAttributes.Find("ref");
    const char* id = AAttributes.Find("id");
    const char* location = AAttributes.Find("location");
    // A hyperlink without ref is dropped. A missing id or location is stored as empty text.
    if (ref) FHyperlinks.push_back({ref, id ? id : "", location ? location : ""});
  } else if (AName == "sheetFormatPr") {
    const char* width = AAttributes.Find("defaultColWidth");
    // Finish ignores widths below 0 or above 255.
    if (width) FDefaultWidth = std::strtod(width, nullptr);
  }
}

void TXLSXSheetReader::EndElement(std::string_view AName) {
  if (!FInSheetData) return;
  if (AName == "c") {
    EndCell();
  } else if (AName == "v") {
    FInValue = false;
    // Marks that the value element was seen, so an empty value still reaches CellValue, where it
    // fails to parse.
    FHasValue = true;
  } else if (AName == "is") {
    FInInline = false;
    FHasValue = true;
  } else if (FInInline) {
    FInlineText.End(AName);
  } else if (AName == "sheetData") {
    FInSheetData = false;
  }
}

void TXLSXSheetReader::Text(std::string_view AText) {
  // Text may arrive in several pieces, so it is appended.
  if (FInValue) FValueText += AText;
  else if (FInInline) FInlineText.Add(AText);
}

void TXLSXSheetReader::StartRow(const TXmlAttributes& AAttributes) {
  const char* number = AAttributes.Find("r");
  // The r attribute is 1-based. Without it, the row follows the previous one.
  FRow = number ? XmlIndex(number, 1 << 21, 0) - 1 : FRow + 1;
  if (number && FRow < 0) RaiseDamagedPackage("row number " + std::string(number) + " is invalid");
  FNextColumn = 0;
  // Rows past the limit still set FRow, so their cells are caught by the limit check in EndCell.
  if (FRow >= kMaxRows || !FOptions.ReadRowFormats) return;  // formats alone of far rows are no data
  TRow* row = FSheet.Rows().Item(FRow);
  if (const char* height = AAttributes.Find("ht")) {
    const double points = std::strtod(height, nullptr);
    if (points > 0 && points <= 409.5) {
      // Rounds the height to a twentieth of a point: 15.04 gives 300.8, rounded to 301, so 15.05.
      row->SetHeight(std::lround(points * 20) / 20.0);
      if (!XmlBool(AAttributes.Find("customHeight"), false)) row->AutoFit();
    }
  }
  if (XmlBool(AAttributes.Find("hidden"), false)) row->SetHidden(true);
  // Groups the row once per outline level, so level 3 nests it three deep.
  for (int level = XmlIndex(AAttributes.Find("outlineLevel"), 8, 0); level > 0; --level) FSheet.GroupRows(FRow, FRow);
  const int xf = XmlIndex(AAttributes.Find("s"), FSheet.Workbook()->XFTable().Count(), -1);
  // The style applies to the row only when customFormat is set. Indexes outside the XF table are
  // ignored.
  if (xf >= 0 && XmlBool(AAttributes.Find("customFormat"), false)) FSheet.Rows().Item(FRow)->SetXFTableIndex(xf);
}

void TXLSXSheetReader::StartCell(const TXmlAttributes& AAttributes) {
  // FRow below zero means no row element has been seen yet.
  if (FRow < 0) FRow = 0;  // a cell outside any row belongs to the first
  if (const char* ref = AAttributes.Find("r")) {
    if (!ParseCellRef(ref, FCellRow, FCellColumn)) RaiseDamagedPackage("cell reference " + std::string(ref) + " is invalid");
  } else {
    FCellRow = FRow;
    FCellColumn = FNextColumn;
  }
  // Lets the next cell without r follow this one in the same row.
  FNextColumn = FCellColumn + 1;
  FCellXF = XmlIndex(AAttributes.Find("s"), 1 << 30, 0);
  const char* type = AAttributes.Find("t");
  const std::string_view kind = type ? type : "n";
  // Any other or missing t value is read as a number.
  FCellType = kind == "s" ? ctShared : kind == "b" ? ctBoolean : kind == "e" ? ctError
              : kind == "str" ? ctText : kind == "inlineStr" ? ctInline : kind == "d" ? ctDate : ctNumber;
  // Resets all per-cell state, and Take empties text left in FInlineText, so nothing leaks from
  // the previous cell.
  FHasValue = FHasFormula = FInValue = FInInline = false;
  FValueText.clear();
  FInlineText.Take();
}

// Converts FValueText, or the inline text, according to the cell type. False means the cell gets
// no value: either the text did not parse or the type is an error.
bool TXLSXSheetReader::CellValue(TCellValue& AValue) {
  double number = 0;
  switch (FCellType) {
    case ctNumber:
      if (!ParseDouble(FValueText, number)) return false;
      AValue = number;
      return true;
    case ctDate:
      if (!ParseIsoDate(FValueText, number)) return false;
      AValue = number;
      return true;
    case ctBoolean:
      if (!ParseDouble(FValueText, number)) return false;
      // Any nonzero number is true.
      AValue = number != 0;
      return true;
    case ctShared: {
      // An index outside the shared string table, or text that is not a number, is treated as a
      // damaged package rather than an empty cell. A fractional index is truncated.
      if (!ParseDouble(FValueText, number) || number < 0 || number >= static_cast<double>(FSharedStrings.size()))
        RaiseDamagedPackage("cell " + CellName() + " names a shared string the table lacks");
      AValue = FSharedStrings[static_cast<std::size_t>(number)];
      return true;
    }
    case ctText: AValue = Utf8ToUtf16(FValueText); return true;
    case ctInline: AValue = FInlineText.Take(); return true;
    case ctError: return false;
  }
  return false;
}

void TXLSXSheetReader::EndCell() {
  // CheckCellLimits throws in this case, so nothing below runs for such a cell.
  if (FCellRow >= kMaxRows || FCellColumn >= kMaxColumns) CheckCellLimits(FCellRow, FCellColumn, "cell " + CellName());
  TCells& cells = FSheet.Cells();
  TCellValue value;
  // The value is stored before the format is applied, because ApplyCellFormat turns a number into
  // a date only when the number is already present.
  if (FHasValue && CellValue(value)) {
    TCell* cell = cells.Item(FCellRow, FCellColumn);
    // Text goes through SetText so the length limits are enforced.
    if (auto* text = std::get_if<std::u16string>(&value)) SetText(cell, std::move(*text));
    else cell->SetValue(value);
    ApplyCellFormat(cell, FCellXF);
  } else if (FCellType == ctError && FHasFormula) {
    ApplyCellFormat(cells.Item(FCellRow, FCellColumn), FCellXF);  // an error result gives no value
  } else if (FCellType != ctError && FOptions.ReadEmptyCells &&
             FCellXF < FSheet.Workbook()->XFTable().Count() && !PlainXF(FCellXF)) {
    ApplyCellFormat(cells.Item(FCellRow, FCellColumn), FCellXF);
  }
}

void TXLSXSheetReader::SetText(TCell* ACell, std::u16string AText) {
  if (AText.size() > kMaxCellText) {
    throw EXLSError(EXLS_BADCELLVALUE, u"",
                    Utf8ToUtf16("Cell " + CellName() + " holds " + std::to_string(AText.size()) +
                                " characters; a cell holds at most 65,535."));
  }
  // A running total over all cells read by this reader, checked against kMaxTextCharacters.
  FTextCharacters += static_cast<std::int64_t>(AText.size());
  if (FTextCharacters > kMaxTextCharacters) {
    throw EXLSError(EXLS_BADCELLVALUE, u"",
                    Utf8ToUtf16("The texts of the first sheet exceed " +
                                std::to_string(kMaxTextCharacters) + " characters."));
  }
  ACell->SetValue(std::move(AText));
}

bool TXLSXSheetReader::IsDateFormat(int AXFIndex) {
  TVirtualXFTable& xfs = FSheet.Workbook()->XFTable();
  // Cache per XF index: -1 means not yet known, 0 not a date, 1 a date. It is cleared whenever the
  // XF table has changed size. Callers must pass an index inside the table.
  if (FDateFormats.size() != static_cast<std::size_t>(xfs.Count()))
    FDateFormats.assign(static_cast<std::size_t>(xfs.Count()), -1);
  std::int8_t& known = FDateFormats[static_cast<std::size_t>(AXFIndex)];
  if (known >= 0) return known == 1;
  const int position = xfs.LoadXFToBuffer(AXFIndex).FormatIndex;
  known = FSheet.Workbook()->FormatStrings()->ClassAt(position) == TFormatClass::Date ? 1 : 0;
  return known == 1;
}

void TXLSXSheetReader::ApplyCellFormat(TCell* ACell, int AXFIndex) {
  // Style indexes outside the XF table are ignored, and the cell keeps its default format.
  if (AXFIndex < 0 || AXFIndex >= FSheet.Workbook()->XFTable().Count()) return;
  ACell->SetXFTableIndex(AXFIndex);
  if (!IsDateFormat(AXFIndex)) return;
  if (const double* number = std::get_if<double>(&ACell->Value()))
    ACell->SetValue(TCellDate{SerialToDate(*number, FDate1904)});
}

// True for general number format, no wrap, fill, merge or indent, locked, and no borders. Fonts
// and alignment are not compared.
bool TXLSXSheetReader::PlainXF(int AXFIndex) {
  const TXFData& xf = FSheet.Workbook()->XFTable().LoadXFToBuffer(AXFIndex);
  return xf.FormatIndex == 0 && !xf.Wrap && xf.FillPattern == xlPatternNone && !xf.Merge &&
         xf.Indent == 0 && xf.Locked && xf.LeftBorderStyle == bsNone &&
         xf.RightBorderStyle == bsNone && xf.TopBorderStyle == bsNone && xf.BottomBorderStyle == bsNone;
}

void TXLSXSheetReader::ReadColumn(const TXmlAttributes& AAttributes) {
  if (!FOptions.ReadColumnFormats) return;
  constexpr int kColumnsOfFormat = 16384;
  // min and max are 1-based and may run to column 16384. max is clipped to 256, so min=250 and
  // max=300 give columns 249 to 255.
  const int first = XmlIndex(AAttributes.Find("min"), kColumnsOfFormat + 1, 0) - 1;
  const int last = std::min(XmlIndex(AAttributes.Find("max"), kColumnsOfFormat + 1, 0), kMaxColumns) - 1;
  // Formats of the columns beyond IV hold no data: they are left out.
  if (first < 0 || first >= kMaxColumns || last < first) return;
  const char* width = AAttributes.Find("width");
  const double characters = width ? std::strtod(width, nullptr) : -1;
  const bool hidden = XmlBool(AAttributes.Find("hidden"), false);
  const int xf = XmlIndex(AAttributes.Find("style"), FSheet.Workbook()->XFTable().Count(), -1);
  for (int index = first; index <= last; ++index) {
    TColumn* column = FSheet.Columns().Item(index);
    if (characters >= 0 && characters <= 255)
      column->SetWidth(FileColumnWidthToColumnWidth(std::nearbyint(characters * 256)));
    if (hidden) column->SetHidden(true);
    // Style 0 is the default and is not set on the column.
    if (xf > 0) column->SetXFTableIndex(xf);
  }
  // Groups the whole span once per outline level.
  for (int level = XmlIndex(AAttributes.Find("outlineLevel"), 8, 0); level > 0; --level)
    FSheet.GroupColumns(first, last);
}

void TXLSXSheetReader::ReadMerge(const TXmlAttributes& AAttributes) {
  const char* ref = AAttributes.Find("ref");
  int row_from, column_from, row_to, column_to;
  if (!ref || !ParseAreaRef(ref, row_from, column_from, row_to, column_to))
    RaiseDamagedPackage("merged area " + std::string(ref ? ref : "") + " is invalid");
  // After ParseAreaRef the bottom-right corner holds the largest row and column, so checking it
  // bounds the whole area.
  CheckCellLimits(row_to, column_to, "merged area " + std::string(ref));
  CountAreaCells(row_from, column_from, row_to, column_to, EXLS_BADROWCOL);
  TRange* range = FSheet.Ranges().Add();
  range->AddRect(row_from, row_to, column_from, column_to);
  range->MergeCells();
}

void TXLSXSheetReader::CountAreaCells(int ARowFrom, int AColumnFrom, int ARowTo, int AColumnTo,
                                      TXLSErrorCode ACode) {
  // The running total covers every merged area of the sheet, so A1:C2 adds 2 × 3 = 6. It is
  // computed in 64 bits.
  FAreaCells += std::int64_t{ARowTo - ARowFrom + 1} * (AColumnTo - AColumnFrom + 1);
  if (FAreaCells > TXLSReader::kMaxAreaCells) throw EXLSError(ACode);
}

void TXLSXSheetReader::Finish() {
  if (FDefaultWidth < 0 || FDefaultWidth > 255 || !FOptions.ReadColumnFormats) return;
  const double width = FileColumnWidthToColumnWidth(std::nearbyint(FDefaultWidth * 256));
  // A default equal to the display default needs no column entries.
  if (width == PixelsToColumnWidth(DisplayMetrics().DefaultColumnWidthPx)) return;
  TColumns& columns = FSheet.Columns();
  for (int index = 0; index < kMaxColumns; ++index)
    if (!columns.ItemExists(index)) columns.Item(index)->SetWidth(width);
}

// Reference of the current cell, such as "A1", used in error messages.
std::string TXLSXSheetReader::CellName() const { return CellRefText(FCellRow, FCellColumn); }
