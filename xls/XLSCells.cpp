/*
 * Implements cells and the container that holds them. A cell keeps its value and position itself,
 * but its side data (formula, hyperlink, hyperlink type, rich format) lives in the container's
 * FStringData map, keyed by the cell's address; FHasStringData records whether an entry exists,
 * and the cell's destructor erases it. Item hands out either the stored cell or a single transient
 * one. StoredItem stores a new cell. Cells built outside reading merge the formats of their row
 * and column in the constructor. The value, formula, hyperlink and rich format setters store the
 * cell once they change it.
 */
#include "xls/XLSCells.h"

#include "xls/BiffStrings.h"
#include "xls/XLSCellText.h"
#include "xls/XLSError.h"
#include "xls/XLSFormatStr.h"
#include "xls/XLSStringData.h"
#include "xls/XLSWorkbook.h"

namespace {

// A position in the format table, not an ifmt: kBuiltIns puts ifmt 14 at position 13 because ifmt
// 4 is listed further down.
constexpr int kDateFormatPosition = 13;  // format 14, "mm/dd/yy"
constexpr TXLColorIndex kHyperlinkColor = 5;

// Empty (monostate) and TCellNull are refused. Texts count characters and byte strings count bytes
// against the same limit, so 65535 passes and 65536 fails.
bool IsAssignable(const TCellValue& value) {
  if (std::holds_alternative<std::monostate>(value) || std::holds_alternative<TCellNull>(value))
    return false;
  constexpr std::size_t limit = TCells::kMaxTextLength;
  if (const auto* text = std::get_if<std::u16string>(&value)) return text->size() <= limit;
  if (const auto* bytes = std::get_if<std::string>(&value)) return bytes->size() <= limit;
  return true;
}

// Low byte first, two bytes per unit; u"A" becomes the bytes 0x41 0x00, which Hyperlink reads back
// pair by pair.
std::string ToUtf16LEBytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace

TCell::TCell(TCells* AOwner, int ARow, int ACol, TCommonWorkbookCellData* ACommonCellData)
    : TCustomXLSItem(AOwner, ACommonCellData),
      FRow(static_cast<std::uint16_t>(ARow)),
      FCol(static_cast<std::uint16_t>(ACol)) {
  // While a file is read the cell keeps the default format; otherwise it merges its row's and
  // column's formats.
  if (ACommonCellData->ProcessingState != psReading) ApplyRowColumnFormat();
}

TCell::~TCell() {
  // The flag spares most cells a hash lookup when they are destroyed.
  if (FHasStringData) Cells().FStringData.erase(this);
}

const std::string& TCell::StringData() const {
  static const std::string kNone;
  // find()->second relies on FHasStringData being set only after operator[] has created the entry.
  return FHasStringData ? Cells().FStringData.find(this)->second : kNone;
}

// Sets the flag even if the caller then writes nothing, so StringData may return an empty entry.
std::string& TCell::MutableStringData() {
  FHasStringData = true;
  return Cells().FStringData[this];
}

// Cells are only created with a TCells owner, so the downcast holds.
TCells& TCell::Cells() const { return static_cast<TCells&>(*FOwner); }

void TCell::ApplyRowColumnFormat() {
  TSheet* sheet = FOwner->Owner();
  if (!sheet) return;
  const int d = Common().XFTable->DefaultIndex();
  TRow* row = sheet->Rows().Find(FRow);
  TColumn* column = sheet->Columns().Find(FCol);
  const int r = row ? row->XFTableIndex() : d;
  const int c = column ? column->XFTableIndex() : d;
  // Worked case: row XF 20 and column at the default give the cell XF 20; both at the default give
  // the default.
  if (r == d) {
    FXFTableIndex = c;
    return;
  }
  if (c == d) {
    FXFTableIndex = r;
    return;
  }
  // Both formatted: the row's attribute wins unless it is the default, attribute by attribute.
  // Building the format must not store the new cell.
  struct TPreventStore {
    explicit TPreventStore(TCustomXLSItems& items) : Items(items) { Items.SetPreventStoreItems(true); }
    ~TPreventStore() { Items.SetPreventStoreItems(false); }
    TCustomXLSItems& Items;
  } prevent(*FOwner);
  for (TCellBorderIndex side : {xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom}) {
    const TXLColorIndex color = row->BorderColorIndex(side);
    SetBorderColorIndex(side, color != xlColorIndexAutoBackground ? color : column->BorderColorIndex(side));
  }
  for (TCellBorderIndex side : {xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom}) {
    const TXLBorderStyle style = row->BorderStyle(side);
    SetBorderStyle(side, style != bsNone ? style : column->BorderStyle(side));
  }
  // The row's value is used unless it equals the unset marker. So a row that explicitly sets
  // FontHeight 10 still yields the column's height.
  auto pick = [](auto from_row, auto unset, auto from_column) {
    return from_row != unset ? from_row : from_column;
  };
  SetFillPatternBGColorIndex(pick(row->FillPatternBGColorIndex(), xlColorIndexAutoBackground,
                                  column->FillPatternBGColorIndex()));
  SetFillPatternFGColorIndex(pick(row->FillPatternFGColorIndex(), xlColorIndexAutoText,
                                  column->FillPatternFGColorIndex()));
  SetFillPattern(pick(row->FillPattern(), xlPatternNone, column->FillPattern()));
  SetFormatStringIndex(pick(row->FormatStringIndex(), 0, column->FormatStringIndex()));
  SetHAlign(pick(row->HAlign(), xlHAlignGeneral, column->HAlign()));
  SetVAlign(pick(row->VAlign(), xlVAlignTop, column->VAlign()));
  SetRotation(pick(row->Rotation(), std::uint8_t{0}, column->Rotation()));
  SetIndent(pick(row->Indent(), std::uint8_t{0}, column->Indent()));
  SetFontUnderlineStyle(pick(row->FontUnderlineStyle(), xlFontUnderlineNone, column->FontUnderlineStyle()));
  SetFontSSStyle(pick(row->FontSSStyle(), xlFontSSNone, column->FontSSStyle()));
  // Flags are ORed: a row cannot switch off bold or wrap that its column turns on.
  SetWrap(row->Wrap() || column->Wrap());
  SetFontBold(row->FontBold() || column->FontBold());
  SetFontItalic(row->FontItalic() || column->FontItalic());
  SetFontUnderline(row->FontUnderline() || column->FontUnderline());
  SetFontStrikeOut(row->FontStrikeOut() || column->FontStrikeOut());
  SetFontName(pick(row->FontName(), std::u16string(u"Arial"), column->FontName()));
  SetFontColorIndex(pick(row->FontColorIndex(), xlColorIndexAutoText, column->FontColorIndex()));
  SetFontHeight(pick(row->FontHeight(), std::uint16_t{10}, column->FontHeight()));
}

std::u16string TCell::ValueAsString() const {
  std::u16string text;
  AppendValueAsString(text);
  return text;
}

// The ifmt-independent format position selects the entry. psDataFromFile switches to the file's
// own format texts.
void TCell::AppendValueAsString(std::u16string& AOut) const {
  const TNumberFormat& entry = Common().FormatStringsTable->Format(FormatStringIndex());
  AppendCellValueText(AOut, ToDisplayValue(FValue), entry,
                      Common().ProcessingState == psDataFromFile, WorkbookCodePage());
}

void TCell::SetValue(const TCellValue& AValue) { SetValue(TCellValue(AValue)); }

void TCell::SetValue(TCellValue&& AValue) {
  // Validation comes first, so a throw leaves the value and format untouched.
  if (!IsAssignable(AValue)) throw EXLSError(EXLS_BADCELLVALUE);
  // The date rule looks at the old value, so it has to run before FValue is overwritten.
  if (std::holds_alternative<TCellDate>(AValue) && !std::holds_alternative<TCellDate>(FValue) &&
      FormatStringIndex() == 0)
    SetFormatStringIndex(kDateFormatPosition);
  // An empty old value is always replaced; an equal non-empty value is left alone.
  if (IsEmptyValue(FValue) || FValue != AValue) FValue = std::move(AValue);
  if (!Stored()) StoreSelf();
}

std::string TCell::Formula() const { return GetStringDataField(StringData(), 'F'); }

void TCell::SetFormula(const std::string& AValue) {
  // Setting "" on a cell without a formula returns here, so no side data is created and nothing is
  // stored.
  if (AValue == Formula()) return;
  SetStringDataField(MutableStringData(), 'F', AValue);
  StoreSelf();
}

std::u16string TCell::Hyperlink() const {
  const std::string bytes = GetStringDataField(StringData(), 'H');
  std::u16string text;
  // An odd trailing byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                  (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  return text;
}

void TCell::SetHyperlink(const std::u16string& AValue) {
  // Setting the same link again leaves the font and value as the user may have changed them.
  if (AValue == Hyperlink()) return;
  SetStringDataField(MutableStringData(), 'H', ToUtf16LEBytes(AValue));
  SetFontColorIndex(kHyperlinkColor);
  SetFontUnderline(true);
  if (IsEmptyValue(FValue)) FValue = AValue;
  StoreSelf();
}

TCellHyperlinkType TCell::HyperlinkType() const {
  const std::string field = GetStringDataField(StringData(), 'L');
  // The type is the first byte of field 'L'; a missing field means hltAuto.
  return field.empty() ? hltAuto : static_cast<TCellHyperlinkType>(static_cast<std::uint8_t>(field[0]));
}

void TCell::SetHyperlinkType(TCellHyperlinkType AValue) {
  // There is no equality check, so every call creates side data, even for hltAuto.
  SetStringDataField(MutableStringData(), 'L', std::string(1, static_cast<char>(AValue)));
}

std::string TCell::RichFormat() const { return GetStringDataField(StringData(), 'R'); }

void TCell::SetRichFormat(const std::string& AValue) {
  if (AValue == RichFormat()) return;
  SetStringDataField(MutableStringData(), 'R', AValue);
  StoreSelf();
}

void TCell::Clear() { FOwner->RemoveItem(this); }

// ---- TCells ----

TCells::~TCells() {
  // Cells leave their side data here, so they go while it is still there.
  FTmpItem.reset();
  FList.clear();
}

void TCells::RaiseBadPosition() { throw EXLSError(EXLS_BADROWCOL); }

// The previous transient cell is destroyed before a new one is made, so an earlier pointer
// returned by Item is invalid after a miss.
TCell* TCells::Item(int ARow, int ACol) {
  if (!InSheet(ARow, ACol)) RaiseBadPosition();
  if (TCell* stored = FindCell(ARow, ACol)) return stored;
  FTmpItem.reset();
  return static_cast<TCell*>(MakeTransient(NewItem<TCell>(this, ARow, ACol, FCommonWorkbookCellData)));
}

TCell* TCells::StoredItem(int ARow, int ACol) {
  if (!InSheet(ARow, ACol)) RaiseBadPosition();
  // Returns a transient cell while ApplyRowColumnFormat builds a format, so merging cannot store
  // the cell.
  if (PreventStoreItems()) return Item(ARow, ACol);
  return static_cast<TCell*>(FindOrStoreNew(NewItem<TCell>(this, ARow, ACol, FCommonWorkbookCellData)));
}

TCell* TCells::FindCell(int ARow, int ACol) const {
  // Unlike Item, an out-of-range position gives nullptr instead of raising.
  if (!InSheet(ARow, ACol)) return nullptr;
  return static_cast<TCell*>(FindByKey(KeyOf(ARow, ACol)));
}

// Example: row 2, column 3 gives 2 << 8 | 3 = 515.
std::uint32_t TCells::GetItemKey(const TCustomXLSItem& AItem) const {
  const auto& cell = static_cast<const TCell&>(AItem);
  return KeyOf(cell.Row(), cell.Col());
}
