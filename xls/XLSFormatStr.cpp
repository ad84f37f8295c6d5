/*
 * Keeps a workbook's number formats as a table of entries holding ifmt, text and parsed code. The
 * table is seeded from kBuiltIns in its listed order, so a table position and an ifmt agree only
 * up to position 3. AddFormat gives a new format the next free ifmt from 164 up, while
 * AddFormatAndIfmt replaces or appends a format with a given ifmt. FMaxIfmt tracks the largest
 * ifmt in the table. Format raises EListError for a bad position, and ClassAt returns None
 * instead.
 */
#include "xls/XLSFormatStr.h"

#include "xls/ListErrors.h"

#include <algorithm>
#include <iterator>

#include "platform/exception.h"
#include "platform/format.h"

namespace {

struct BuiltIn {
  std::uint16_t ifmt;
  const char16_t* text;
};

// The built-in entries in table order.
constexpr BuiltIn kBuiltIns[] = {
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {5, u"($#,##0_);($#,##0)"},
    {6, u"($#,##0_);[Red]($#,##0)"},
    {7, u"($#,##0.00_);($#,##0.00)"},
    {8, u"($#,##0.00_);[Red]($#,##0.00)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/?\?"},
    {14, u"mm/dd/yy"},
    {15, u"dd-mmm-yy"},
    {16, u"dd-mmm"},
    {17, u"mmm-yy"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"mm/dd/yy h:mm"},
    {42, u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
    {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {44, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {4, u"#,##0.00"},
    {37, u"(#,##0_);(#,##0)"},
    {38, u"(#,##0_);[Red](#,##0)"},
    {39, u"(#,##0.00_);(#,##0.00)"},
    {40, u"(#,##0.00_);[Red](#,##0.00)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

// With FMaxIfmt at 49, the first AddFormat gives 164 and the next 165.
constexpr std::uint16_t kFirstUserIfmt = 164;

}  // namespace

// Linear search by ifmt; an ifmt missing from the table, such as 23, gives an empty view.
std::u16string_view BuiltInFormatString(int ifmt) {
  const auto it = std::find_if(std::begin(kBuiltIns), std::end(kBuiltIns),
                               [ifmt](const BuiltIn& b) { return b.ifmt == ifmt; });
  return it == std::end(kBuiltIns) ? std::u16string_view() : it->text;
}

// 49 is the largest ifmt in kBuiltIns.
TFormatStrings::TFormatStrings() : FMaxIfmt(49) {
  FFormats.reserve(std::size(kBuiltIns));
  for (const BuiltIn& b : kBuiltIns) FFormats.push_back({b.ifmt, b.text, ParseFormatCode(b.text)});
}

int TFormatStrings::AddFormat(std::u16string_view AFmt) {
  const int ifmt = std::max<int>(FMaxIfmt + 1, kFirstUserIfmt);
  // Throws before FMaxIfmt or the table changes once 65535 has been used.
  if (ifmt > 0xFFFF) throw Exception("Too many number formats");
  FMaxIfmt = static_cast<std::uint16_t>(ifmt);
  FFormats.push_back({FMaxIfmt, std::u16string(AFmt), ParseFormatCode(AFmt)});
  return FormatsCount() - 1;
}

int TFormatStrings::AddFormatAndIfmt(std::u16string_view AFmt, std::uint16_t AIfmt) {
  const int index = IndexOfIfmt(AIfmt);
  // A known ifmt keeps its position; only its text and parsed code change.
  if (index >= 0) {
    FFormats[index].FormatString = AFmt;
    FFormats[index].Code = ParseFormatCode(AFmt);
    return index;
  }
  FFormats.push_back({AIfmt, std::u16string(AFmt), ParseFormatCode(AFmt)});
  // FMaxIfmt only rises, so a later AddFormat never reuses an ifmt given here.
  FMaxIfmt = std::max(FMaxIfmt, AIfmt);
  return FormatsCount() - 1;
}

int TFormatStrings::IndexOfIfmt(std::uint16_t AIfmt) const {
  for (size_t i = 0; i < FFormats.size(); ++i)
    if (FFormats[i].ifmt == AIfmt) return static_cast<int>(i);
  return -1;
}

// Returns a copy and raises as Format does.
TNumberFormat TFormatStrings::GetFormat(int AIndex) const { return Format(AIndex); }

TFormatClass TFormatStrings::ClassAt(int AIndex) const {
  if (AIndex < 0 || AIndex >= FormatsCount()) return TFormatClass::None;
  const TNumberFormat& format = FFormats[static_cast<std::size_t>(AIndex)];
  const TFormatClass kind = ClassifyIfmt(format.ifmt);
  // The ifmt's own class wins; an empty text then yields that kind, None included.
  if (kind != TFormatClass::None || format.FormatString.empty()) return kind;
  // Falls back to classifying the text when parsing produced no code.
  return format.Code ? format.Code->Class() : ClassifyFormat(format.FormatString);
}

const TNumberFormat& TFormatStrings::Format(int AIndex) const {
  if (AIndex < 0 || AIndex >= FormatsCount())
    throw EListError(AIndex);
  return FFormats[AIndex];
}
