// SPDX-License-Identifier: MIT
#include "scan/catalog/face_drawing.h"

#include <hb-ot.h>
#include <hb.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "scan/catalog/font_tables.h"
#include "scan/catalog/html_text.h"
#include "scan/catalog/svg_path.h"

namespace vz {
namespace {

/// A table of the face, as HarfBuzz gives it (empty when absent).
class TableBytes {
 public:
  // Takes one reference on the table's blob. The view made here points into that blob without
  // copying, so the blob has to stay until the destructor.
  TableBytes(hb_face_t* face, hb_tag_t tag) : blob_(hb_face_reference_table(face, tag)) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob_, &length);
    bytes_ = std::string_view(data != nullptr ? data : "", data != nullptr ? length : 0);
  }
  ~TableBytes() { hb_blob_destroy(blob_); }
  // Each object gives back one blob reference, so a copy would give the same one back twice.
  TableBytes(const TableBytes&) = delete;
  TableBytes& operator=(const TableBytes&) = delete;

  /// The big-endian 16-bit field at `offset`, when the table holds it.
  std::optional<int> Signed16(std::size_t offset) const {
    // Compares what is left after the offset instead of adding to it, so a huge offset cannot
    // wrap. In a table of 96 bytes, offset 95 leaves one byte and gives nullopt, while 94 is the
    // last offset that works.
    if (offset > bytes_.size() || bytes_.size() - offset < 2) return std::nullopt;
    const auto hi = static_cast<unsigned char>(bytes_[offset]);
    const auto lo = static_cast<unsigned char>(bytes_[offset + 1]);
    // The sign comes from the step through int16_t: bytes FF 38 make 65336, which becomes -200.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
  }
  std::optional<int> Unsigned16(std::size_t offset) const {
    // Shares the bounds check of Signed16, then undoes the sign: a stored 40000 arrives as -25536
    // and the cast back to uint16_t restores 40000.
    const std::optional<int> v = Signed16(offset);
    if (!v) return v;
    return static_cast<int>(static_cast<std::uint16_t>(*v));
  }

 private:
  hb_blob_t* blob_;
  std::string_view bytes_;
};

// Writes without regard to the locale. The 24 characters hold any 64-bit value with its sign, so
// the error branch is not expected to be taken.
void AppendNumber(std::string& out, long value) {
  char text[24];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec == std::errc()) out.append(text, end);
}

/// A design coordinate as its shortest decimal ("700", "87.5").
std::string CoordinateText(float value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// hb_tag_to_string fills exactly four characters and no terminator, hence the loop over the array.
// Padding spaces are dropped, and a byte outside printable ASCII becomes '?', so that a font's odd
// tag cannot put control characters in the text.
std::string TagText(hb_tag_t tag) {
  char text[4];
  hb_tag_to_string(tag, text);
  std::string out;
  for (const char c : text) {
    if (c != ' ') out.push_back(c >= 0x21 && c <= 0x7E ? c : '?');
  }
  return out;
}

/// A name of the face in French, else in English, else the first it has.
std::string NameText(hb_face_t* face, hb_ot_name_id_t id) {
  static const hb_language_t french = hb_language_from_string("fr", -1);
  for (const hb_language_t language : {french, HB_LANGUAGE_INVALID}) {
    // A first call without a buffer only measures the name; zero means that this language has
    // none, and the next one is tried.
    unsigned length = hb_ot_name_get_utf8(face, id, language, nullptr, nullptr);
    if (length == 0) continue;
    // A font chooses the length of its names, so the allocation is capped at 1024 bytes, with one
    // more for the terminator HarfBuzz writes.
    length = std::min(length, 1024u);
    std::string text(length + 1, '\0');
    unsigned size = length + 1;
    hb_ot_name_get_utf8(face, id, language, &size, text.data());
    // HarfBuzz has set `size` to the bytes it wrote, terminator excluded, so this drops the spare
    // end of the buffer.
    text.resize(size);
    return text;
  }
  return {};
}

/// A metric line across the drawing at height `y` (drawing units, y up).
void AppendLine(std::string& out, int y, long left, long right) {
  out += 'M';
  AppendNumber(out, left);
  out += ' ';
  // SVG's y axis points down while font heights point up, so the sign is turned here.
  AppendNumber(out, -static_cast<long>(y));
  out += 'H';
  AppendNumber(out, right);
}

// Puts all the heights given into one path, leaving out the absent ones, and writes no element
// when none is left. With 2048 units an em, a descender of -512 becomes -250 drawing units and its
// line is written at y 250.
void AppendMetricPath(std::string& out, const char* cls, int unitsPerEm,
                      std::initializer_list<std::optional<int>> ys, long left, long right) {
  std::string d;
  for (const std::optional<int>& y : ys) {
    if (y && unitsPerEm > 0) {
      AppendLine(d, static_cast<int>(std::lround(double(*y) * kDrawUnitsPerEm / unitsPerEm)), left,
                 right);
    }
  }
  if (d.empty()) return;
  out += "<path class=\"";
  out += cls;
  out += "\" d=\"";
  out += d;
  out += "\"/>";
}

/// The frame of a face's drawings: kFrameAbove and kFrameBelow, grown to
/// show every metric line with a margin, within kFrameMost.
std::pair<long, long> Frame(const FaceMetrics& m) {
  long above = kFrameAbove, below = kFrameBelow;
  // Without a unit size nothing can be scaled; the default frame stands, and AppendMetricPath
  // draws no line either.
  if (m.unitsPerEm <= 0) return {above, below};
  for (const std::optional<int>& y : {m.ascender, m.descender, m.typoAscender, m.typoDescender,
                                      m.winAscent, m.winDescent, m.xHeight, m.capHeight}) {
    if (!y) continue;
    const long at = std::lround(double(*y) * kDrawUnitsPerEm / m.unitsPerEm);
    // The same height is tried on both sides, and only the side it lies on can grow. With 2048
    // units an em, a win ascent of 2800 scales to 1367, and with the margin of 50 `above` goes
    // from 1300 to 1417; `below` compares with -1317 and stays.
    above = std::max(above, std::min<long>(at + 50, kFrameMost));
    below = std::max(below, std::min<long>(-at + 50, kFrameMost));
  }
  return {above, below};
}

/// The metrics drawn over a line from `left` to `right`: the baseline, the
/// hhea ascender and descender, the x-height and cap height, and the typo
/// and win boxes.
std::string MetricLines(const FaceMetrics& m, long left, long right) {
  std::string out;
  const int upem = m.unitsPerEm;
  // SVG paints in document order, so where two lines fall on the same height the later one covers
  // the earlier.
  AppendMetricPath(out, "mb", upem, {0}, left, right);
  AppendMetricPath(out, "mw", upem, {m.winAscent, m.winDescent}, left, right);
  AppendMetricPath(out, "mt", upem, {m.typoAscender, m.typoDescender}, left, right);
  AppendMetricPath(out, "mh", upem, {m.ascender, m.descender}, left, right);
  AppendMetricPath(out, "mx", upem, {m.xHeight}, left, right);
  AppendMetricPath(out, "mc", upem, {m.capHeight}, left, right);
  return out;
}

/// Shapes `text` with `font`, in `language` when given; the caller destroys
/// the buffer.
hb_buffer_t* Shaped(hb_font_t* font, hb_face_t* face, std::string_view text,
                    std::string_view language) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  // Fills in the script, the direction and a default language from the text. It has to run before
  // shaping, and the caller's language, set after it, replaces only the language and leaves the
  // guessed direction alone.
  hb_buffer_guess_segment_properties(buffer);
  if (!language.empty()) {
    hb_buffer_set_language(
        buffer, hb_language_from_string(language.data(), static_cast<int>(language.size())));
  }
  // A broken cluster shows as it is, without a dotted circle the text does not hold.
  hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE);
  // Must come before hb_shape: shaping may ask for the extents of any glyph, so a face served by
  // FontTables needs its outlines complete by then. For other faces the call does nothing.
  FontTables::BeforeShaping(face);
  hb_shape(font, buffer, nullptr, 0);
  return buffer;
}

/// Appends a glyph's outline, defined once in the drawing as "<idPrefix>g<glyph>".
void AppendGlyphDef(std::string& defs, std::string_view idPrefix, hb_codepoint_t glyph,
                    std::string_view pathData) {
  defs += "<path id=\"";
  // The prefix goes through the same escaping here and in AppendGlyphUse, so that the id and the
  // reference to it stay equal.
  AppendEscaped(defs, idPrefix);
  defs += 'g';
  AppendNumber(defs, glyph);
  defs += "\" d=\"";
  defs += pathData;
  defs += "\"/>";
}

/// Appends a use of a defined glyph at (x, y), y upward.
void AppendGlyphUse(std::string& uses, std::string_view idPrefix, hb_codepoint_t glyph, long x,
                    long y) {
  uses += "<use href=\"#";
  AppendEscaped(uses, idPrefix);
  uses += 'g';
  AppendNumber(uses, glyph);
  uses += '"';
  // A zero coordinate is SVG's default and is left out, which keeps long lines of glyphs smaller.
  if (x != 0) {
    uses += " x=\"";
    AppendNumber(uses, x);
    uses += '"';
  }
  if (y != 0) {
    uses += " y=\"";
    AppendNumber(uses, -y);
    uses += '"';
  }
  uses += "/>";
}

/// The drawing of a line `advance` units long: its frame from the face's
/// metrics, the glyphs defined in `defs` and placed by `uses`, the metric lines.
std::string SvgLine(const FaceMetrics& metrics, long advance, std::string_view text,
                    std::string_view defs, std::string_view uses) {
  constexpr long kMargin = 50;
  // An advance below zero counts as zero, so the width is at least the two margins, 100 units.
  const long left = -kMargin, right = std::max(advance, 0L) + kMargin;
  const auto [above, below] = Frame(metrics);
  const long width = right - left, height = above + below;
  std::string svg;
  svg += "<svg class=\"s\" viewBox=\"";
  AppendNumber(svg, left);
  svg += ' ';
  AppendNumber(svg, -above);
  svg += ' ';
  AppendNumber(svg, width);
  svg += ' ';
  AppendNumber(svg, height);
  // At 40 pixels an em until the page's style sets the size.
  svg += "\" width=\"";
  AppendNumber(svg, (width * 40 + kDrawUnitsPerEm / 2) / kDrawUnitsPerEm);
  svg += "\" height=\"";
  AppendNumber(svg, (height * 40 + kDrawUnitsPerEm / 2) / kDrawUnitsPerEm);
  svg += '"';
  if (height != kFrameAbove + kFrameBelow) {
    // The page's style sizes a drawing by its height in ems.
    svg += " style=\"--h:";
    // Writes the height in ems with exactly three decimals, in integer arithmetic: 2017 gives 2,
    // then the digits 0, 1 and 7, so "2.017". The padding matters, since a plain 17 after the
    // point would read as 0.17.
    AppendNumber(svg, height / kDrawUnitsPerEm);
    svg += '.';
    const long thousandths = height % kDrawUnitsPerEm;
    svg += static_cast<char>('0' + thousandths / 100);
    svg += static_cast<char>('0' + thousandths / 10 % 10);
    svg += static_cast<char>('0' + thousandths % 10);
    svg += '"';
  }
  svg += " role=\"img\" aria-label=\"";
  // The text comes from the caller and stands in an attribute, so it is escaped; `defs` and `uses`
  // are markup already and go in as they are.
  AppendEscaped(svg, text);
  svg += "\"><defs>";
  svg += defs;
  svg += "</defs><g class=\"t\">";
  svg += uses;
  svg += "</g><g class=\"m\">";
  svg += MetricLines(metrics, left, right);
  svg += "</g></svg>";
  return svg;
}

}  // namespace

FaceDrawing::FaceDrawing(std::string_view bytes, unsigned index) {
  // HarfBuzz counts a blob's length in an unsigned int, so a longer input is clamped to its first
  // UINT_MAX bytes rather than wrapped. The blob refers to the caller's bytes without copying
  // them.
  const auto length = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), UINT_MAX));
  blob_ = hb_blob_create(bytes.data(), length, HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face_ = hb_face_create(blob_, index);
  Open();
}

// The file's bytes stay with `tables`, so blob_ remains null here; hb_blob_destroy accepts that in
// the destructor.
FaceDrawing::FaceDrawing(FontTables& tables, unsigned index) : face_(tables.CreateFace(index)) {
  Open();
}

void FaceDrawing::Open() {
  // HarfBuzz reports bytes it cannot read as an empty face, not as an error, so a glyph count of
  // zero is the test. The fault makes Draw return at once, and the metrics keep their defaults.
  if (hb_face_get_glyph_count(face_) == 0) {
    fault_ = "aucun glyphe lisible";
    return;
  }
  ReadMetrics();
}

FaceDrawing::~FaceDrawing() {
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

// Reads the fields straight from the tables at their OpenType offsets, because each must stay
// absent when its table is missing or too short, where a font-wide query could give a substitute.
void FaceDrawing::ReadMetrics() {
  metrics_.unitsPerEm = static_cast<int>(hb_face_get_upem(face_));
  const TableBytes hhea(face_, HB_TAG('h', 'h', 'e', 'a'));
  metrics_.ascender = hhea.Signed16(4);
  metrics_.descender = hhea.Signed16(6);
  const TableBytes os2(face_, HB_TAG('O', 'S', '/', '2'));
  metrics_.typoAscender = os2.Signed16(68);
  metrics_.typoDescender = os2.Signed16(70);
  metrics_.winAscent = os2.Unsigned16(74);
  // The win descent is stored as a positive distance below the baseline; 400 becomes -400, so that
  // Frame and MetricLines treat it like the other descenders.
  if (const std::optional<int> d = os2.Unsigned16(76)) metrics_.winDescent = -*d;
  const std::optional<int> version = os2.Unsigned16(0);
  // Earlier versions of the table do not define these two fields, so whatever bytes stand at their
  // offsets are not taken for heights.
  if (version && *version >= 2) {
    metrics_.xHeight = os2.Signed16(86);
    metrics_.capHeight = os2.Signed16(88);
  }
}

std::vector<CodeRange> FaceDrawing::Characters() const {
  std::vector<CodeRange> ranges;
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(face_, set);
  // The invalid value tells hb_set_next_range to start from the beginning; each call then moves
  // the pair on to the next run.
  hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
  while (hb_set_next_range(set, &first, &last)) ranges.push_back({first, last});
  hb_set_destroy(set);
  return ranges;
}

std::size_t FaceDrawing::InstanceCount() const { return hb_ot_var_get_named_instance_count(face_); }

std::vector<NamedInstance> FaceDrawing::Instances(std::size_t most) const {
  std::vector<NamedInstance> out;
  const unsigned count = hb_ot_var_get_named_instance_count(face_);
  unsigned axisCount = hb_ot_var_get_axis_count(face_);
  std::vector<hb_ot_var_axis_info_t> axes(axisCount);
  // axisCount goes in as the room in `axes` and comes back as the number filled, hence the resize:
  // `coords` and the loop below go by the axes really obtained.
  hb_ot_var_get_axis_infos(face_, 0, &axisCount, axes.data());
  axes.resize(axisCount);
  std::vector<float> coords(axes.size());
  for (unsigned i = 0; i < count && out.size() < most; ++i) {
    NamedInstance instance;
    instance.index = i;
    instance.name = NameText(face_, hb_ot_var_named_instance_get_subfamily_name_id(face_, i));
    // `n` is reset for each instance because HarfBuzz overwrites it with the number of coordinates
    // it wrote.
    unsigned n = static_cast<unsigned>(coords.size());
    hb_ot_var_named_instance_get_design_coords(face_, i, &n, coords.data());
    for (unsigned a = 0; a < n && a < axes.size(); ++a) {
      if (!instance.coordinates.empty()) instance.coordinates += ' ';
      instance.coordinates += TagText(axes[a].tag) + ' ' + CoordinateText(coords[a]);
      if (axes[a].tag == HB_TAG('w', 'g', 'h', 't')) instance.weight = coords[a];
    }
    out.push_back(std::move(instance));
  }
  return out;
}

// Shapes the line, announces its glyphs to FontTables, then walks them once, defining each outline
// the first time and placing it every time. Once the font exists there is a single way through to
// the cleanup, so the buffer, the font and the drawing state are released whatever the line holds.
DrawnLine FaceDrawing::Draw(std::string_view text, std::string_view language,
                            const NamedInstance* instance, std::string_view idPrefix) const {
  DrawnLine line;
  if (!fault_.empty()) {
    line.reason = fault_;
    return line;
  }
  text = text.substr(0, kMaxTextBytes);
  hb_font_t* font = hb_font_create(face_);
  // With this scale HarfBuzz gives advances, offsets and outlines in thousandths of an em, the
  // unit of the frame and of the metric lines, so nothing is converted later.
  hb_font_set_scale(font, kDrawUnitsPerEm, kDrawUnitsPerEm);
  if (instance != nullptr) hb_font_set_var_named_instance(font, instance->index);
  hb_buffer_t* buffer = Shaped(font, face_, text, language);
  line.rightToLeft = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  // Both loops below stop at this bound, so `missing` too counts only clusters among the first
  // kMaxGlyphs glyphs.
  count = static_cast<unsigned>(std::min<std::size_t>(count, kMaxGlyphs));
  std::vector<std::uint32_t> glyphs;
  for (unsigned i = 0; i < count; ++i) {
    if (infos[i].codepoint != 0) glyphs.push_back(infos[i].codepoint);
  }
  // Has to follow shaping, which tells the glyph ids, and precede the first outline taken from the
  // font: a face served by FontTables may read only the outlines named here. Repeated ids do no
  // harm.
  FontTables::WillDraw(face_, glyphs);

  std::string defs, uses;
  std::map<hb_codepoint_t, bool> drawn;  // glyph id: whether it has an outline
  std::set<std::uint32_t> missingClusters;
  SvgPath path;
  long x = 0;
  bool inked = false;
  for (unsigned i = 0; i < count; ++i) {
    // Tested before each glyph, so the line can pass the limit by the glyph that crosses it. The
    // advance then covers only the glyphs walked so far, and the drawing ends there.
    if (defs.size() + uses.size() > kMostLineBytes) {
      line.cut = true;
      break;
    }
    const hb_codepoint_t glyph = infos[i].codepoint;
    // The offset moves this glyph alone, while the advance moves the pen for those that follow.
    // The pen moves before the glyph is examined, so a missing character or a space still leaves
    // its room in the line.
    const long gx = x + positions[i].x_offset, gy = positions[i].y_offset;
    x += positions[i].x_advance;
    if (glyph == 0) {
      // Several glyphs may stand for one cluster; the set counts that cluster once.
      missingClusters.insert(infos[i].cluster);
      continue;
    }
    // The entry starts as false and turns true only when an outline was written. A glyph that is
    // empty or too large is thus tried once, and its later occurrences are skipped without a
    // reference to an undefined id.
    auto [at, added] = drawn.emplace(glyph, false);
    if (added) {
      path.Clear();
      hb_font_get_glyph_shape(font, glyph, SvgPath::DrawFuncs(), &path);
      line.cut = line.cut || path.overflowed();
      if (!path.overflowed() && !path.data().empty()) {
        at->second = true;
        AppendGlyphDef(defs, idPrefix, glyph, path.data());
      }
    }
    if (!at->second) continue;  // a space, or a glyph without an outline
    inked = true;
    AppendGlyphUse(uses, idPrefix, glyph, gx, gy);
  }
  FontTables::DoneDrawing(face_);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  line.missing = missingClusters.size();
  if (!inked) {
    // An empty map means that no glyph but 0 came up. Otherwise the face had glyphs and none gave
    // an outline, which is also what a line of spaces comes to.
    line.reason = drawn.empty() ? "aucun caractère du texte n'a de glyphe"
                                : "aucun contour lisible (fonte bitmap ou contours vides)";
    return line;
  }
  line.svg = SvgLine(metrics_, x, text, defs, uses);
  return line;
}

}  // namespace vz
