/*
 * Implements the containers' handling of items and the items' format attributes. A container
 * builds an item with NewItem and parks it as the transient item; StoreItem moves it into FList
 * and records its position in the key index, RemoveItem takes it out of both, and TItemDelete
 * returns each freed slot to the owner's pool. Each setter edits the item's XF or font record
 * through ChangeXF or ChangeFont, stores the item when the new value passes the setter's test, and
 * repeats the change on dependent cells.
 */
#include "xls/XLSItems.h"

#include <algorithm>

#include "platform/format.h"
#include "xls/ListErrors.h"

// ---- containers ----

void TItemDelete::operator()(TCustomXLSItem* AItem) const {
  // The owner is read first, because the item's fields may not be used once its destructor has
  // run.
  TCustomXLSItems* owner = AItem->FOwner;
  AItem->~TCustomXLSItem();
  owner->FPool.Release(AItem);
}

TCustomXLSItems::~TCustomXLSItems() {
  // The items go first: giving their slots back needs the pool.
  FTmpItem.reset();
  FList.clear();
}

void TCustomXLSItems::StoreItem(TCustomXLSItem* AItem) {
  if (FPreventStoreItems || AItem->FStored) return;
  TItemPtr owned;
  // Taking ownership empties FTmpItem, so the next missed lookup does not free this item.
  if (AItem == FTmpItem.get()) owned = std::move(FTmpItem);
  else return;  // only the transient item can become stored
  AItem->FStored = true;
  // The index gets the position push_back is about to give the item: the current list size.
  FItems.Set(GetItemKey(*AItem), static_cast<std::uint32_t>(FList.size()));
  FList.push_back(std::move(owned));
}

void TCustomXLSItems::RemoveItem(TCustomXLSItem* AItem) {
  if (!AItem->FStored) return;
  const auto found = std::find_if(FList.begin(), FList.end(),
                                  [AItem](const auto& item) { return item.get() == AItem; });
  // Erasing moves every later item down one place, and Remove lowers their positions in the index
  // to match. The erase also destroys the item and releases its slot, so AItem must not be used
  // afterwards.
  FItems.Remove(GetItemKey(*AItem), static_cast<std::uint32_t>(found - FList.begin()));
  if (found != FList.end()) FList.erase(found);
}

void TCustomXLSItems::RaiseIndexError(int AIndex) {
  throw ERangeError(Format(u"List index (%d) out of bounds", {AIndex}));
}

TCustomXLSItem* TCustomXLSItems::FindByKey(std::uint32_t AKey) const {
  const std::uint32_t position = FItems.Find(AKey);
  return position == TItemIndex::kNone ? nullptr : FList[position].get();
}

TCustomXLSItem* TCustomXLSItems::MakeTransient(TItemPtr AItem) {
  // Assigning destroys the previous transient item, so pointers to it become invalid.
  FTmpItem = std::move(AItem);
  return FTmpItem.get();
}

TCustomXLSItem* TCustomXLSItems::FindOrStoreNew(TItemPtr AItem) {
  // Room is made before Insert records the position, so the push_back below cannot fail once the
  // index points at it.
  RoomForOneMore();
  const std::uint32_t found = FItems.Insert(GetItemKey(*AItem), static_cast<std::uint32_t>(FList.size()));
  // On a hit AItem goes out of scope here and its slot returns to the pool.
  if (found != TItemIndex::kNone) return FList[found].get();
  AItem->FStored = true;
  FList.push_back(std::move(AItem));
  return FList.back().get();
}

// ---- items: reading ----

TCustomXLSItem::TCustomXLSItem(TCustomXLSItems* AOwner, TCommonWorkbookCellData* ACommonCellData)
    : FOwner(AOwner), FXFTableIndex(ACommonCellData->XFTable->DefaultIndex()) {}

TXFData TCustomXLSItem::XF() const { return Common().XFTable->Record(FXFTableIndex); }

const TFontData& TCustomXLSItem::Font() const {
  return Common().FontTable->LoadFontToBuffer(XF().FontIndex);
}

TXLColorIndex TCustomXLSItem::BorderColorIndex(TCellBorderIndex ASide) const {
  const TXFData xf = XF();
  switch (ASide) {
    case xlBorderLeft: return xf.LeftBorderColor;
    case xlBorderRight: return xf.RightBorderColor;
    case xlBorderTop: return xf.TopBorderColor;
    case xlBorderBottom: return xf.BottomBorderColor;
    default: return xlColorIndexAutoBackground;
  }
}

TXLBorderStyle TCustomXLSItem::BorderStyle(TCellBorderIndex ASide) const {
  const TXFData xf = XF();
  switch (ASide) {
    case xlBorderLeft: return xf.LeftBorderStyle;
    case xlBorderRight: return xf.RightBorderStyle;
    case xlBorderTop: return xf.TopBorderStyle;
    case xlBorderBottom: return xf.BottomBorderStyle;
    default: return bsNone;
  }
}

// ---- items: changing ----

void TCustomXLSItem::ForEachDependentCell(const std::function<void(TCustomXLSItem&)>&) {}

template <typename Get, typename Set, typename Value>
void TCustomXLSItem::ChangeXF(Get get, Set set, Value value, bool store, bool always) {
  TVirtualXFTable& table = *Common().XFTable;
  TXFData& buffer = table.LoadXFToBuffer(FXFTableIndex);
  // When the field already matches, returns before saving, so the item keeps its record position
  // and is not stored.
  if (!always && get(buffer) == value) return;
  set(buffer, value);
  FXFTableIndex = table.SaveChangedBuffer();
  // `store` is the caller's test for a value worth keeping: SetFillPattern with xlPatternNone
  // still changes the record but leaves a transient item unstored.
  if (store) StoreSelf();
}

template <typename Get, typename Set, typename Value>
void TCustomXLSItem::ChangeFont(Get get, Set set, const Value& value) {
  TVirtualFontTable& fonts = *Common().FontTable;
  TFontData& buffer = fonts.LoadFontToBuffer(XF().FontIndex);
  if (get(buffer) == value) return;
  set(buffer, value);
  // The new font position reaches the XF through SetFontTableIndex, which stores unless it is 0;
  // StoreSelf then stores the item in every case.
  SetFontTableIndex(fonts.SaveChangedBuffer());
  StoreSelf();
}

// Reader and writer of one field of a packed record.
#define XLS_FIELD(Record, Field)                          \
  [](const Record& r) { return r.Field; },                \
  [](Record& r, auto v) { r.Field = static_cast<decltype(r.Field)>(v); }
// Each expands to the getter and setter pair that ChangeXF and ChangeFont take first; the setter
// casts the value to the field's declared type.
#define XF_FIELD(Field) XLS_FIELD(TXFData, Field)
#define FONT_FIELD(Field) XLS_FIELD(TFontData, Field)

// The setter of a field that rows and columns pass on to their cells.
#define XLS_SETTER(Name, Type, Change)                                              \
  void TCustomXLSItem::Set##Name(Type AValue) {                                     \
    Change;                                                                         \
    ForEachDependentCell([&](TCustomXLSItem& cell) { cell.Set##Name(AValue); });     \
  }

void TCustomXLSItem::SetXFTableIndex(int AValue) {
  // Only a real change stores the item; setting the current index leaves a transient item
  // transient.
  if (AValue == FXFTableIndex) return;
  FXFTableIndex = AValue;
  StoreSelf();
}

// The last ChangeXF argument of each setter decides storing: here the item is stored unless the
// colour is the automatic background. Indent 20, for example, is saved as 15 and stored because 20
// is not 0. Each generated setter then calls itself on every dependent cell with the same value.
XLS_SETTER(FillPatternBGColorIndex, TXLColorIndex,
           ChangeXF(XF_FIELD(BgColor), AValue, AValue != xlColorIndexAutoBackground))
XLS_SETTER(FillPatternFGColorIndex, TXLColorIndex,
           ChangeXF(XF_FIELD(FgColor), AValue, AValue != xlColorIndexAutoText))
XLS_SETTER(FillPatternBGColorRGB, std::uint32_t,
           SetFillPatternBGColorIndex(NearestColorIndex(AValue)))
XLS_SETTER(FillPatternFGColorRGB, std::uint32_t,
           SetFillPatternFGColorIndex(NearestColorIndex(AValue)))
XLS_SETTER(FillPattern, TXLPattern, ChangeXF(XF_FIELD(FillPattern), AValue, AValue != xlPatternNone))
XLS_SETTER(HAlign, TCellHAlignment, ChangeXF(XF_FIELD(HAlign), AValue, AValue != 0))
// Stored unless top (0), although the default is bottom.
XLS_SETTER(VAlign, TCellVAlignment, ChangeXF(XF_FIELD(VAlign), AValue, AValue != 0))
XLS_SETTER(Wrap, bool, ChangeXF(XF_FIELD(Wrap), AValue, AValue))
XLS_SETTER(Rotation, std::uint8_t, ChangeXF(XF_FIELD(Rotation), AValue, AValue != 0))
XLS_SETTER(Indent, std::uint8_t,
           ChangeXF(XF_FIELD(Indent), std::min<std::uint8_t>(AValue, 15), AValue != 0))
XLS_SETTER(FormatStringIndex, int, ChangeXF(XF_FIELD(FormatIndex), AValue, true))
XLS_SETTER(FontBold, bool, ChangeFont(FONT_FIELD(Bold), AValue))
XLS_SETTER(FontItalic, bool, ChangeFont(FONT_FIELD(Italic), AValue))
XLS_SETTER(FontUnderline, bool, ChangeFont(FONT_FIELD(Underline), AValue))
XLS_SETTER(FontStrikeOut, bool, ChangeFont(FONT_FIELD(StrikeOut), AValue))
XLS_SETTER(FontUnderlineStyle, TXLFontUnderlineStyle, ChangeFont(FONT_FIELD(UnderlineStyle), AValue))
XLS_SETTER(FontSSStyle, TXLFontSSStyle, ChangeFont(FONT_FIELD(SSStyle), AValue))
XLS_SETTER(FontColorIndex, TXLColorIndex, ChangeFont(FONT_FIELD(ColorIndex), AValue))
XLS_SETTER(FontHeight, std::uint16_t, ChangeFont(FONT_FIELD(Height), AValue))
XLS_SETTER(FontName, const std::u16string&,
           ChangeFont([](const TFontData& f) { return FontNameOf(f); },
                      [](TFontData& f, const std::u16string& v) { SetFontNameOf(f, v); }, AValue))

void TCustomXLSItem::SetFontColorRGB(std::uint32_t AValue) {
  // When the nearest index already is the font's colour, ChangeFont returns early without storing;
  // this call stores the item anyway.
  SetFontColorIndex(NearestColorIndex(AValue));
  StoreSelf();
}

// Written without XLS_SETTER, so no dependent cell is changed.
void TCustomXLSItem::SetMerged(bool AValue) { ChangeXF(XF_FIELD(Merge), AValue, AValue); }

// Stored only when unlocking, because `store` is !AValue.
void TCustomXLSItem::SetLocked(bool AValue) { ChangeXF(XF_FIELD(Locked), AValue, !AValue); }

void TCustomXLSItem::SetFontTableIndex(int AValue) {
  ChangeXF(XF_FIELD(FontIndex), AValue, AValue != 0);
}

namespace {

// Applies `set` to side `side` of `xf`, or to all four sides for xlBorderAll.
template <typename SetSide>
void ForSides(TCellBorderIndex side, SetSide set_side) {
  if (side == xlBorderAll) {
    for (TCellBorderIndex s : {xlBorderLeft, xlBorderRight, xlBorderTop, xlBorderBottom}) set_side(s);
  } else if (side <= xlBorderBottom) {
    set_side(side);
  }
}

}  // namespace

void TCustomXLSItem::SetBorderColorIndex(TCellBorderIndex ASide, TXLColorIndex AValue) {
  auto set = [ASide](TXFData& xf, TXLColorIndex v) {
    // The nested conditional selects the field of side s as an lvalue and assigns to it.
    ForSides(ASide, [&](TCellBorderIndex s) {
      (s == xlBorderLeft ? xf.LeftBorderColor : s == xlBorderRight ? xf.RightBorderColor
       : s == xlBorderTop ? xf.TopBorderColor : xf.BottomBorderColor) = v;
    });
  };
  // The getter's constant is never compared, since `always` skips the test; a single getter could
  // not cover the four sides of xlBorderAll.
  ChangeXF([](const TXFData&) { return 0; }, set, AValue, true, true);
  ForEachDependentCell([&](TCustomXLSItem& cell) { cell.SetBorderColorIndex(ASide, AValue); });
}

void TCustomXLSItem::SetBorderColorRGB(TCellBorderIndex ASide, std::uint32_t AValue) {
  SetBorderColorIndex(ASide, NearestColorIndex(AValue));
}

void TCustomXLSItem::SetBorderStyle(TCellBorderIndex ASide, TXLBorderStyle AValue) {
  auto set = [ASide](TXFData& xf, TXLBorderStyle v) {
    ForSides(ASide, [&](TCellBorderIndex s) {
      (s == xlBorderLeft ? xf.LeftBorderStyle : s == xlBorderRight ? xf.RightBorderStyle
       : s == xlBorderTop ? xf.TopBorderStyle : xf.BottomBorderStyle) = v;
    });
  };
  ChangeXF([](const TXFData&) { return bsNone; }, set, AValue, true, true);
  ForEachDependentCell([&](TCustomXLSItem& cell) { cell.SetBorderStyle(ASide, AValue); });
}
