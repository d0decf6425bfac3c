// SPDX-License-Identifier: MIT
#include "scan/catalog/catalog_page.h"

#include <charconv>
#include <cmath>

#include "scan/catalog/face_drawing.h"
#include "scan/catalog/font_tables.h"
#include "scan/catalog/html_text.h"
#include "scan/catalog/page_assets.h"
#include "scan/catalog/sample_text.h"

namespace vz {
namespace {

// Builds an HTML catalogue by appending to the caller's string: the head once, an entry for each
// face, then the tail, in that order. An entry carries its face's values as attributes for sorting
// and filtering, then a drawn sample or the reason there is none, then its record. Values taken
// from a face are escaped on their way into the page, while drawn SVG goes in as markup. The face
// counter is the state kept between entries; it gives each entry of a page its own id.
std::string NumberText(std::int64_t value) {
  char text[24];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

/// One field of an entry's record: its title and value, the value keyed
/// for the page's sorting.
void AppendField(std::string& out, std::string_view key, std::string_view title,
                 std::string_view value) {
  out += "<div><dt>";
  AppendEscaped(out, title);
  out += "</dt><dd data-k=\"";
  AppendEscaped(out, key);
  out += "\">";
  AppendEscaped(out, value);
  out += "</dd></div>";
}

// The name goes out unescaped, so it must be a plain literal; the value may hold any text. The
// leading space lets calls follow one another inside an open tag.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

/// The value of a further column, or empty.
std::string_view MoreValue(const CatalogFace& face, std::string_view title) {
  // The first column with the title wins. A column that is absent and one that is blank both give
  // empty, so callers test only for that.
  for (const auto& [t, v] : face.more) {
    if (t == title) return v;
  }
  return {};
}

/// "Latn:840 Zyyy:310" without its counts: "Latn Zyyy".
std::string ScriptCodes(std::string_view counts) {
  std::string out;
  while (!counts.empty()) {
    // For the last item find gives npos, and substr then takes all that remains. The same holds
    // below for an item without a colon, which is kept whole.
    const std::size_t space = counts.find(' ');
    std::string_view item = counts.substr(0, space);
    item = item.substr(0, item.find(':'));
    if (!item.empty()) {
      if (!out.empty()) out += ' ';
      out += item;
    }
    // Needed before the removal: npos + 1 wraps to 0, which would remove nothing and loop forever.
    if (space == std::string_view::npos) break;
    counts.remove_prefix(space + 1);
  }
  return out;
}

/// The metrics as numbers in the face's units, each in the colour of its line.
std::string MetricsText(const FaceMetrics& m) {
  std::string out;
  const auto pair = [&out](const char* cls, const char* label, const std::optional<int>& top,
                           const std::optional<int>& bottom) {
    // A pair goes unmentioned only when both halves are absent. With one half known, the other
    // shows as a question mark, as in "hhea 900 / ?".
    if (!top && !bottom) return;
    out += "<span class=\"";
    out += cls;
    out += "\">";
    out += label;
    out += ' ';
    out += top ? NumberText(*top) : "?";
    out += " / ";
    out += bottom ? NumberText(*bottom) : "?";
    out += "</span> ";
  };
  const auto one = [&out](const char* cls, const char* label, const std::optional<int>& v) {
    if (!v) return;
    out += "<span class=\"";
    out += cls;
    out += "\">";
    out += label;
    out += ' ';
    out += NumberText(*v);
    out += "</span> ";
  };
  // The class names are those of the legend in AppendHead; a change to one must be made in both
  // places.
  pair("mh", "hhea", m.ascender, m.descender);
  pair("mt", "typo", m.typoAscender, m.typoDescender);
  pair("mw", "win", m.winAscent, m.winDescent);
  one("mx", "x", m.xHeight);
  one("mc", "H", m.capHeight);
  out += "<span>em ";
  out += NumberText(m.unitsPerEm);
  out += "</span>";
  return out;
}

/// A drawn line, its start on the right for a text that runs from right to left.
void AppendLine(std::string& out, const DrawnLine& line) {
  out += line.rightToLeft ? "<div class=\"line rtl\">" : "<div class=\"line\">";
  out += line.svg;
  out += "</div>";
}

void AppendReason(std::string& out, std::string_view reason) {
  out += "<p class=\"reason\">Non dessinée : ";
  AppendEscaped(out, reason);
  out += "</p>";
}

/// The note under a drawing: the language of its letters, what is left out.
void AppendNote(std::string& out, std::string_view language, const DrawnLine& line) {
  std::vector<std::string> parts;
  // Escaped here because the parts are joined into the page as they are further down.
  if (!language.empty()) parts.push_back("lettres de « " + Escaped(language) + " »");
  if (line.missing != 0) {
    parts.push_back(NumberText(static_cast<std::int64_t>(line.missing)) +
                    (line.missing == 1 ? " caractère sans glyphe, laissé de côté"
                                       : " caractères sans glyphe, laissés de côté"));
  }
  if (line.cut) parts.push_back("glyphes aux contours trop grands laissés de côté");
  if (parts.empty()) return;
  out += "<p class=\"note\">";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += " · ";
    out += parts[i];
  }
  out += "</p>";
}

/// The text drawn: the one asked for, else the face's own sample string
/// when it maps some of it, else letters of a language the face covers.
std::optional<SampleLine> ChooseSample(const std::string& asked, const CatalogFace& face,
                                       const std::vector<CodeRange>& mapped) {
  // The requested text is taken without a look at what the face maps; characters it lacks are
  // counted by the drawing and told in the note.
  if (!asked.empty()) return SampleLine{asked, {}};
  if (!face.sampleText.empty() && MapsSomeOf(mapped, face.sampleText)) {
    return SampleLine{face.sampleText, {}};
  }
  return ExemplarSample(mapped);
}

/// The list of the face's named instances, each drawn with the same text.
void AppendInstances(std::string& out, const FaceDrawing& drawing, const SampleLine& sample,
                     const std::string& id) {
  // This counts the instances of the face, not just those drawn, so that the last item can tell
  // how many were left out.
  const std::size_t count = drawing.InstanceCount();
  if (count == 0) return;
  out += "<ul class=\"instances\" aria-label=\"Instances nommées\">";
  for (const NamedInstance& instance : drawing.Instances(CatalogPage::kMostInstances)) {
    // The suffix keeps ids distinct within the page: instance 2 of face "f3" draws under "f3i2",
    // while the face's main sample uses "f3" itself.
    const DrawnLine drawn =
        drawing.Draw(sample.text, sample.language, &instance,
                     id + "i" + NumberText(static_cast<std::int64_t>(instance.index)));
    out += "<li";
    // An instance without a weight gets no attribute, rather than a made-up number. A fractional
    // weight is rounded to the nearest whole one: 399.6 becomes 400.
    if (instance.weight) {
      AppendAttribute(out, "data-weight",
                      NumberText(static_cast<std::int64_t>(std::lround(*instance.weight))));
    }
    out += "><span class=\"ilabel\"><span class=\"iname\">";
    AppendEscaped(out, instance.name.empty() ? "(sans nom)" : instance.name);
    out += "</span> <span class=\"icoord\">";
    AppendEscaped(out, instance.coordinates);
    out += "</span></span>";
    if (drawn.svg.empty()) {
      AppendReason(out, drawn.reason);
    } else {
      AppendLine(out, drawn);
    }
    out += "</li>";
  }
  // With 70 instances, 64 are listed and this item reads "et 6 autres instances".
  if (count > CatalogPage::kMostInstances) {
    out += "<li class=\"more\">et ";
    out += NumberText(static_cast<std::int64_t>(count - CatalogPage::kMostInstances));
    out += " autres instances</li>";
  }
  out += "</ul>";
}

/// The face's fields, its metrics when it was drawn, and its error.
void AppendInfo(std::string& out, const CatalogFace& face, const FaceDrawing* drawing) {
  out += "<dl class=\"info\">";
  AppendField(out, "family", "Famille", face.family);
  AppendField(out, "style", "Style", face.style);
  // A missing weight or width still gets its field, with an empty value, so the records share the
  // same leading rows.
  AppendField(out, "weight", "Graisse", face.weight ? NumberText(*face.weight) : "");
  AppendField(out, "width", "Chasse", face.width ? NumberText(*face.width) : "");
  AppendField(out, "version", "Version", face.version);
  AppendField(out, "vendor", "Fabricant", face.vendor);
  AppendField(out, "path", "Fichier", face.path);
  AppendField(out, "index", "Index", face.index);
  // The column's title also serves as its key, which is why AppendField escapes keys as well as
  // values.
  for (const auto& [title, value] : face.more) AppendField(out, title, title, value);
  // The caller passes null when there was no drawing or it failed, and the metrics row is then
  // left out.
  if (drawing != nullptr) {
    out += "<div class=\"metrics\"><dt>Métriques</dt><dd>";
    out += MetricsText(drawing->metrics());
    out += "</dd></div>";
  }
  if (!face.error.empty()) {
    out += "<div class=\"error\"><dt>Erreur</dt><dd data-k=\"error\">";
    AppendEscaped(out, face.error);
    out += "</dd></div>";
  }
  out += "</dl>\n";
}

}  // namespace

void CatalogPage::AppendHead(std::string& out, std::string_view directory) const {
  out +=
      "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"vezuzada-scan\">\n<title>Catalogue des fontes — ";
  // A folder name may contain an ampersand or an angle bracket, so it is escaped here and again in
  // the heading.
  AppendEscaped(out, directory);
  out += "</title>\n<style>\n";
  out += kPageStyle;
  out +=
      "</style>\n</head>\n<body>\n"
      "<a class=\"skip\" href=\"#faces\">Aller à la liste des fontes</a>\n"
      "<header>\n<h1>Catalogue des fontes</h1>\n<p class=\"dir\">";
  AppendEscaped(out, directory);
  // The data-needs values match the data-langs, data-scripts and data-features attributes, which
  // AppendFace writes only for faces that have such values. The language, script and feature lists
  // start with just their "all" choice, and the sort list starts empty.
  out +=
      "</p>\n"
      "<form id=\"controls\" role=\"search\" aria-label=\"Trier et filtrer\">\n"
      "<label>Filtrer <input id=\"q\" type=\"search\" placeholder=\"famille, style, fichier… "
      "(touche /)\" autocomplete=\"off\"></label>\n"
      "<label data-needs=\"langs\">Langue <select id=\"lang\"><option value=\"\">toutes</option>"
      "</select></label>\n"
      "<label data-needs=\"scripts\">Écriture <select id=\"script\"><option value=\"\">toutes"
      "</option></select></label>\n"
      "<label data-needs=\"features\">Fonctionnalité <select id=\"feature\"><option value=\"\">"
      "toutes</option></select></label>\n"
      "<label>Trier par <select id=\"sort\"></select></label>\n"
      "<button id=\"order\" type=\"button\" aria-label=\"Ordre croissant\">↑</button>\n"
      "<label><input id=\"group\" type=\"checkbox\" checked> Par famille</label>\n"
      "<button id=\"collapse\" type=\"button\">Tout replier</button>\n"
      "<button id=\"expand\" type=\"button\">Tout déplier</button>\n"
      "<label>Taille <input id=\"size\" type=\"range\" min=\"16\" max=\"160\" value=\"40\">"
      "</label>\n"
      "<label><input id=\"metrics\" type=\"checkbox\" checked> Métriques</label>\n"
      "</form>\n"
      "<p class=\"legend\" aria-label=\"Légende des lignes\"><span class=\"mb\">ligne de "
      "base</span> "
      "<span class=\"mh\">ascendante et descendante (hhea)</span> "
      "<span class=\"mt\">boîte typo (OS/2)</span> <span class=\"mw\">boîte win (OS/2)</span> "
      "<span class=\"mx\">hauteur d'x</span> <span class=\"mc\">hauteur des capitales</span></p>\n"
      "<p id=\"shown\" aria-live=\"polite\"></p>\n"
      "</header>\n<main id=\"faces\" tabindex=\"-1\">\n";
}

// Writes one entry, whatever happens to the drawing: a failure becomes a reason in the sample area
// and the record still follows. The number in the id grows with each call, so one CatalogPage must
// serve a whole page for ids to stay unique.
void CatalogPage::AppendFace(std::string& out, const CatalogFace& face, const FaceBytes& source) {
  const std::string id = "f" + NumberText(static_cast<std::int64_t>(faces_++));
  // These views point into the face's own strings and hold only while the face is unchanged.
  const std::string_view languages = MoreValue(face, "cmap.languages");
  const std::string_view features = MoreValue(face, "layout.features");
  out += "<article class=\"face\"";
  AppendAttribute(out, "id", id);
  AppendAttribute(out, "data-path", face.path);
  AppendAttribute(out, "data-index", face.index);
  AppendAttribute(out, "data-family", face.family);
  if (!languages.empty()) AppendAttribute(out, "data-langs", languages);
  // The counts are dropped for filtering: "Latn:840 Zyyy:310" is written as "Latn Zyyy".
  if (const std::string_view scripts = MoreValue(face, "cmap.scripts"); !scripts.empty())
    AppendAttribute(out, "data-scripts", ScriptCodes(scripts));
  if (!features.empty()) AppendAttribute(out, "data-features", features);
  // The attribute is a mere flag; the error's text goes into the record.
  if (!face.error.empty()) out += " data-error=\"\"";
  out += ">\n<div class=\"sample\">";
  // Marks the place just after the opening tag of the sample area, so that its content can be
  // thrown away later without touching the tag.
  const std::size_t sampleAt = out.size();

  // Stays empty when the bytes could not be had. The code below uses it only when the reason is
  // empty, which means it was constructed and reported no fault.
  std::optional<FaceDrawing> drawing;
  std::string reason = source.unreadable;
  if (reason.empty()) {
    // Tables take precedence over the bytes, which are then not looked at.
    if (source.tables != nullptr) {
      drawing.emplace(*source.tables, source.index);
    } else {
      drawing.emplace(source.bytes, source.index);
    }
    reason = drawing->fault();
  }
  if (!reason.empty()) {
    AppendReason(out, reason);
  } else {
    // The text: the one asked for, else the face's own, else letters of a language it covers.
    const std::vector<CodeRange> mapped = drawing->Characters();
    const std::optional<SampleLine> sample = ChooseSample(sample_, face, mapped);
    if (!sample) {
      AppendReason(out, "la fonte n'associe de glyphe à aucune lettre");
    } else {
      const DrawnLine line = drawing->Draw(sample->text, sample->language, nullptr, id);
      if (line.svg.empty()) {
        AppendReason(out, line.reason);
      } else {
        AppendLine(out, line);
        AppendNote(out, sample->language, line);
      }
      // The instances are drawn with the same text, so a reason given for the main sample leaves
      // them out too. A line without SVG but also without a reason does not stop them.
      if (line.reason.empty()) AppendInstances(out, *drawing, *sample, id);
    }
  }
  // Checked after the drawing because tables are read as they are needed: a read may fail halfway,
  // when part of the sample is already in the output.
  if (source.tables != nullptr && !source.tables->fault().empty()) {
    // Some of the face's bytes could not be read: what was drawn is left out.
    drawing.reset();
    out.resize(sampleAt);
    AppendReason(out, source.tables->fault());
  }
  out += "</div>\n";
  // The fault is asked for again, since drawing came after the first check; metrics are shown only
  // if there is still none.
  AppendInfo(out, face, drawing && drawing->fault().empty() ? &*drawing : nullptr);
  out += "</article>\n";
}

// Closes the elements that AppendHead left open, so it must come after the last entry. The inline
// script stands after the entries, which are therefore already parsed when it runs.
void CatalogPage::AppendTail(std::string& out) const {
  out +=
      "</main>\n"
      // The findings of an audit of the families, by family, once the scan gives them.
      "<script type=\"application/json\" id=\"findings\">{}</script>\n"
      "<script>\n";
  out += kPageScript;
  out += "</script>\n</body>\n</html>\n";
}

}  // namespace vz
