#pragma once
// The HTML file of a sheet: one table of a rectangle of cells with a style block of one class
// per distinct cell format, merged areas as spanning cells, sizes in pixels, hyperlinks as
// anchors and each cell's displayed text. The style block is 8-bit text of the system code page
// (font names stay 8-bit); every table cell line is UTF-8, written straight from the cell's
// UTF-16 text and hyperlink. No byte-order mark.

#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xls/XLSCellTextHtml.h"
#include "xls/XLSCells.h"
#include "xls/XLSRects.h"

class TCell;
class TMergedAreaIndex;
class TCustomXLSItem;
class TSheet;
class TStream;
class TVirtualDataTable;

// "#RRGGBB" of a colour with red in the low byte, upper-case hexadecimal.
std::string ColorToHtml(std::uint32_t AColor);
// The style lines of an item's format, each ending in CR LF. A font name is 8-bit text with
// every "<" and ">" replaced by "_".
std::string CellStyleText(const TCustomXLSItem& AItem);

class TXLSWriterHTML {
 public:
  explicit TXLSWriterHTML(TSheet* ASheet);
  ~TXLSWriterHTML();
  TXLSWriterHTML(const TXLSWriterHTML&) = delete;
  TXLSWriterHTML& operator=(const TXLSWriterHTML&) = delete;

  // Creates (or truncates) the file named by the 8-bit text `AFileName` and writes the document
  // of `ARect` to it; the file is closed also when writing fails, leaving what was written.
  // EFCreateError names a file that cannot be created.
  void Save(const std::string& AFileName, const TRangeRect& ARect);
  // Writes the document of `ARect` at the stream's position; the stream stays the caller's.
  void SaveToStream(TStream& AStream, const TRangeRect& ARect);

 private:
  void WriteDocument();
  // One style text per cell of the rectangle, rows first; classes numbered by first use.
  void BuildStyles();
  // The opening of the next class's cell tag.
  void AddClassTag();
  // The cell (ARow, AColumn) as TCells::Item gives it, for a walk through the rectangle rows
  // first: stored cells kept in that order are taken from the storage order without a lookup.
  TCell* CellAt(int ARow, int AColumn) {
    if (FNextStored < FCells->Count()) {
      TCell* next = FCells->ItemByIndex(FNextStored);
      if (next->Row() == ARow && next->Col() == AColumn) {
        ++FNextStored;
        return next;
      }
    }
    return SeekCell(ARow, AColumn);
  }
  // CellAt for a cell that is not the next one in storage order.
  TCell* SeekCell(int ARow, int AColumn);
  void WriteStyles();
  void WriteTable();
  // `ARowHeightPx`: RowHeightPx(ARow).
  void WriteCell(int ARow, int AColumn, int ARowHeightPx);
  // Writes the opening tag of a cell of class `AClass` whose format marks it merged; false for
  // a cell inside a merged area but not at its top-left corner, which is left out.
  bool PutMergedCellTag(int ARow, int AColumn, int AClass, int ARowHeightPx);
  int RowHeightPx(int ARow);
  // Bytes followed by at least kCopyBlock more and at least kShortCopy in all, so that they are
  // copied in whole blocks: a short text in one block of kShortCopy.
  static constexpr std::size_t kCopyBlock = 16;
  static constexpr std::size_t kShortCopy = 48;
  struct TPadded {
    // Room for a text of up to `ACount` bytes, written at the result; Size is then to be set.
    char* Reserve(std::size_t ACount) {
      Bytes.resize(std::max(ACount + kCopyBlock, kShortCopy));
      return Bytes.data();
    }
    std::string Bytes;     // the text, then padding
    std::size_t Size = 0;  // length of the text
  };
  // The opening tag of a cell of class `AClass` in the column `AColumn` of the rectangle
  // (counted from its first column) and a row of `ARowHeightPx`.
  const TPadded& CellTag(int AClass, std::size_t AColumn, int ARowHeightPx) {
    const std::size_t at = static_cast<std::size_t>(AClass) * FColumnTags.size() + AColumn;
    if (at < FCellTags.size() && FCellTags[at].HeightPx == ARowHeightPx) return FCellTags[at].Text;
    return MakeCellTag(AClass, AColumn, ARowHeightPx);
  }
  // CellTag for a tag not yet made for the height.
  const TPadded& MakeCellTag(int AClass, std::size_t AColumn, int ARowHeightPx);
  // What the writer reads of a cell's XF record, read once per record.
  struct TXFFacts {
    bool Known = false;   // read already
    bool Merged = false;  // the merge flag
    int Format = 0;       // the number-format position
    int Class = 0;        // the style class
    bool FormatLooked = false;  // the format position was looked up in the format table
  };
  TXFFacts& FactsOf(const TCell& ACell) {
    const auto xf = static_cast<std::size_t>(ACell.XFTableIndex());
    if (xf < FXFFacts.size() && FXFFacts[xf].Known) return FXFFacts[xf];
    return LearnFacts(ACell);
  }
  // Reads the facts of the cell's XF record and gives the record its style class.
  TXFFacts& LearnFacts(const TCell& ACell);
  // The cell's text as table content, at the end of the output.
  void PutCellText(const TCell& ACell, TXFFacts& AFacts);
  // `AText` as table content, at the end of the output.
  void PutTextHtml(std::u16string_view AText) {
    Commit(WriteCellTextHtml(Room(CellTextHtmlRoom(AText)), AText));
  }
  void FreeStyles();
  // Buffered output: Room gives space for `ACount` more bytes at the end of the buffer (handing
  // what it holds to the stream first when it is short of space), Commit takes what was written
  // there up to `AEnd`, Flush hands the buffer to the stream.
  char* Room(std::size_t ACount) {
    if (FOut.size() - FUsed < ACount) MakeRoom(ACount);
    return FOut.data() + FUsed;
  }
  void MakeRoom(std::size_t ACount);
  void Commit(char* AEnd) { FUsed = static_cast<std::size_t>(AEnd - FOut.data()); }
  void Put(std::string_view ABytes) {
    Commit(std::copy(ABytes.begin(), ABytes.end(), Room(ABytes.size())));
  }
  // A literal of a known length, copied without a call.
  template <std::size_t N>
  void Put(const char (&ABytes)[N]) {
    char* p = Room(N - 1);
    std::memcpy(p, ABytes, N - 1);
    Commit(p + N - 1);
  }
  void Put(const TPadded& ABytes) { PutPadded(ABytes.Bytes.data(), ABytes.Size); }
  // `ASize` bytes at `AText`, copied in whole blocks: `AText` is readable for kShortCopy bytes
  // when `ASize` is at most that, else for `ASize` rounded up to kCopyBlock.
  void PutPadded(const char* AText, std::size_t ASize) {
    char* p = Room(std::max(ASize + kCopyBlock, kShortCopy));
    if (ASize <= kShortCopy) {
      std::memcpy(p, AText, kShortCopy);
    } else {
      for (std::size_t i = 0; i < ASize; i += kCopyBlock) std::memcpy(p + i, AText + i, kCopyBlock);
    }
    Commit(p + ASize);
  }
  void PutNumber(long long AValue);
  void Flush();

  TSheet* FSheet;                                // the sheet written
  TStream* FStream = nullptr;                    // destination while a document is written
  TCells* FCells = nullptr;                      // the sheet's cells while a document is written
  TRangeRect FRect;                              // the rectangle written, inclusive bounds
  std::unique_ptr<TVirtualDataTable> FCSSList;   // distinct style texts; position = class
  std::vector<int> FColumnWidthsPx;              // visible width + 1 of each column of FRect
  std::vector<std::string> FClassTags;           // "<td class=\"xlN\"" of each class
  std::vector<std::string> FColumnTags;          // " width=W height=" of each column of FRect
  struct TCellTag {
    int HeightPx = -1;  // the row height the tag was made for
    TPadded Text;       // class tag, column tag, height and ">"
  };
  std::vector<TCellTag> FCellTags;               // by class and column
  int FNextStored = 0;                           // CellAt's position in the storage order
  std::string FOut;                              // output buffer; its first FUsed bytes are data
  std::size_t FUsed = 0;                         // bytes of FOut not yet handed to FStream
  std::vector<TXFFacts> FXFFacts;                // by XF position, for the records met
  std::unique_ptr<TMergedAreaIndex> FMergedAreas;  // built at the first cell marked merged

  // The table text of a number or date by its format position and value: a document shows
  // the same few values again and again (quantities, dates). A slot is one cache line, text
  // included, so that a lookup costs one memory access.
  struct alignas(64) TCachedText {
    std::uint64_t Bits = 0;    // the value's bits
    std::int32_t Format = -1;  // format position; -1 while the slot is free
    bool Date = false;         // a value of the date kind
    std::uint8_t Size = 0;     // length of the text
    char Text[kShortCopy] = {};  // table content, then padding
  };
  std::u16string FValueText;  // a number's text before it is made table content
  static constexpr int kTextCacheBits = 13;
  static constexpr std::size_t kTextCacheSize = std::size_t{1} << kTextCacheBits;
  std::vector<TCachedText> FTextCache;  // direct-mapped by a hash of the key; empty when unused
};
