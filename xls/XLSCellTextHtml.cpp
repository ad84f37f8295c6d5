#include "xls/XLSCellTextHtml.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/utf.h"

namespace {

// Writes the character at `AText` (a pair of surrogates is one) and returns what follows it.
// ASCII and the two-byte characters (Latin, Cyrillic) are written here, "<" and ">" replaced;
// a character of three bytes or a surrogate goes through the general UTF-8 encoder.
[[gnu::always_inline]] inline const char16_t* PutCharacter(char*& AOut, const char16_t* AText, const char16_t* AEnd) {
  const char16_t c = *AText;
  if (c < 0x80) {
    *AOut++ = (c | 2) == u'>' ? '_' : static_cast<char>(c);  // "<" is ">" but for bit 1
    return AText + 1;
  }
  if (c < 0x800) {
    AOut[0] = static_cast<char>(0xC0 | (c >> 6));
    AOut[1] = static_cast<char>(0x80 | (c & 0x3F));
    AOut += 2;
    return AText + 1;
  }
  const bool pair = c >= 0xD800 && c <= 0xDBFF && AText + 1 < AEnd && AText[1] >= 0xDC00 &&
                    AText[1] <= 0xDFFF;
  const std::size_t units = pair ? 2 : 1;
  AOut = WriteUtf16AsUtf8(AOut, std::u16string_view(AText, units));
  return AText + units;
}

#if defined(__SSE2__)
// Writes the leading run of the eight units at `AText` and returns what follows it: a run of
// ASCII characters other than the angle brackets is packed into bytes, a run of two-byte
// characters is encoded in every lane at once, anything else goes as one character. The run
// ends before `AEnd` when the eight units reach beyond it with an angle bracket. Stores reach
// up to 16 bytes past the run but stay within 3 bytes a unit of the eight.
[[gnu::always_inline]] inline const char16_t* PutRun(char*& AOut, const char16_t* AText,
                                                      const char16_t* AEnd) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText));
  const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(0x7F)), _mm_setzero_si128());
  const __m128i angle = _mm_cmpeq_epi16(_mm_or_si128(units, _mm_set1_epi16(2)), _mm_set1_epi16(u'>'));
  // Two mask bits a lane; a run is the count of leading lanes whose bits are set.
  const unsigned plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(angle, ascii)));
  if (plain & 1) {
    const int run = std::countr_one(plain) / 2;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(AOut), _mm_packus_epi16(units, units));
    AOut += run;
    return AText + run;
  }
  const __m128i narrow = _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(0x7FF)), _mm_setzero_si128());
  const unsigned two = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(ascii, narrow)));
  if (two & 1) {
    const int run = std::countr_one(two) / 2;
    // Lead byte 0xC0 | bits 6-10 first, then 0x80 | bits 0-5.
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(units, 6), _mm_set1_epi16(0xC0));
    const __m128i trail = _mm_slli_epi16(_mm_and_si128(units, _mm_set1_epi16(0x3F)), 8);
    const __m128i bytes = _mm_or_si128(_mm_or_si128(lead, trail), _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AOut), bytes);
    AOut += 2 * run;
    return AText + run;
  }
  return PutCharacter(AOut, AText, AEnd);
}
#endif

}  // namespace

char* WriteCellTextHtml(char* AOut, std::u16string_view AText) {
  const char16_t* text = AText.data();
  const char16_t* end = text + AText.size();
  while (text < end && *text <= u' ') ++text;
  while (end > text && end[-1] <= u' ') --end;
  if (text == end) return std::copy_n("&nbsp;", 6, AOut);
  char* out = AOut;
#if defined(__SSE2__)
  while (end - text >= 8) text = PutRun(out, text, end);
#endif
  while (text < end) text = PutCharacter(out, text, end);
  return out;
}

void AppendCellTextHtml(std::string& AOut, std::u16string_view AText) {
  const std::size_t start = AOut.size();
  AOut.resize(start + CellTextHtmlRoom(AText));
  AOut.resize(static_cast<std::size_t>(WriteCellTextHtml(AOut.data() + start, AText) - AOut.data()));
}

std::string CellTextToHtml(std::u16string_view AText) {
  std::string text;
  AppendCellTextHtml(text, AText);
  return text;
}
