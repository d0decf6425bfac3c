// SPDX-License-Identifier: MIT
#include "ui/controls/directory_list_box.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "ui/controls/form_support.h"
#include "ui/controls/message_box.h"

namespace vz {

namespace {

constexpr int kIndent = 8;

// Draws each entry shifted right by its level, and the focus mark, a dotted
// frame, around the current entry while the list has the keyboard focus.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    // Only the left edge moves, so the entry gets narrower instead of running past the right edge.
    // At level 3 it starts 3 * 8 = 24 pixels in.
    shifted.rect.setLeft(option.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
    if (option.state & QStyle::State_HasFocus) {
      const QPalette::ColorRole role =
          option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
      painter->save();
      painter->setPen(QPen(option.palette.color(role), 1, Qt::DotLine));
      painter->setBrush(Qt::NoBrush);
      // A one-pixel pen draws the right and bottom lines just outside the rectangle's size, so
      // both are pulled in by one to stay within the entry.
      painter->drawRect(shifted.rect.adjusted(0, 0, -1, -1));
      painter->restore();
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // The parent is the list that created the delegate. Its item height replaces the font's
    // natural height, so that the ItemHeight property decides the rows.
    const auto* list = qobject_cast<const DirectoryListBox*>(parent());
    return QSize(hint.width() + Indent(index),
                 list != nullptr ? list->itemHeight() : hint.height());
  }

 private:
  static int Indent(const QModelIndex& index) {
    return index.data(DirectoryListBox::kLevelRole).toInt() * kIndent;
  }
};

// Asks getcwd with a buffer that doubles on ERANGE (4096, 8192 and so on), so a deep path is not
// cut. Any other error, such as a deleted directory, gives an empty string, which the callers must
// handle.
std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// Subdirectories are sorted as a file chooser sorts them: the user's
// collation, letter case ignored, numbers in numeric order ("2" before "10").
// A C or POSIX session has no collation of its own; English's, the neutral
// one, stands in for it. Names the collation finds equal keep their byte order.
QCollator FileChooserCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

// The names of the subdirectories of `path`, dot folders included, sorted.
std::vector<std::string> Subdirectories(const std::string& path) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  // A directory that can be entered but not read simply shows no subdirectories.
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    const std::string full = path == "/" ? "/" + name : path + "/" + name;
    struct stat info;
    // stat follows symbolic links, so a link to a directory is listed, while a dangling link fails
    // here and is left out.
    if (stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) names.push_back(name);
  }
  const QCollator collator = FileChooserCollator();
  // Each name is decoded once for comparing, while its original bytes travel along, because a name
  // that is not valid text could not be turned back into the same path.
  std::vector<std::pair<QString, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names)
    keyed.emplace_back(QFile::decodeName(name.c_str()), std::move(name));
  std::sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
    const int order = collator.compare(a.first, b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  names.clear();
  for (auto& [text, name] : keyed) names.push_back(std::move(name));
  return names;
}

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
  PrepareForms();
  setItemDelegate(new IndentDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  connect(this, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { openEntry(row(item)); });
  std::string start = WorkingDirectory();
  if (start.empty() && chdir("/") == 0) {
    // The working directory is gone: the list starts at the root instead.
    start.assign(1, '/');
  }
  directory_ = std::move(start);
  Rebuild();
}

void DirectoryListBox::setItemHeight(int height) {
  itemHeight_ = height;
  // The delegate reads the height only when it is asked for a size, so the items must be laid out
  // again for the new value to show.
  doItemsLayout();
}

// Enters the directory before touching any member, so a failure leaves the list as it was. errno
// is passed on at once, before another call can overwrite it.
bool DirectoryListBox::setDirectory(const std::string& path) {
  if (chdir(path.c_str()) != 0) {
    ShowErrnoBox(this, errno);
    return false;
  }
  // Reading the path back resolves links and relative parts: ".." opened from "/usr/lib" is stored
  // as "/usr". The given path is kept only when getcwd fails.
  std::string opened = WorkingDirectory();
  if (opened.empty()) opened = path;
  const bool changed = opened != directory_;
  directory_ = std::move(opened);
  // Rebuilt even when the directory is the same, so opening the current entry again rereads its
  // subdirectories. The signal comes last, so that its receivers find the new directory and
  // entries in place.
  Rebuild();
  if (changed) emit DirectoryChanged(QFile::decodeName(directory_.c_str()));
  return true;
}

bool DirectoryListBox::openEntry(int row) {
  const QListWidgetItem* entry = item(row);
  // Row -1, which stands for no current entry, ends here too.
  if (entry == nullptr) return false;
  // The path is copied out of the entry first, because Rebuild clears the list and deletes that
  // entry during this call. `entry` must not be used afterwards.
  return setDirectory(entry->data(kPathRole).toByteArray().toStdString());
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    openEntry(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirectoryListBox::Rebuild() {
  const QIcon openFolder(QStringLiteral(":/images/folder_open.xpm"));
  const QIcon currentFolder(QStringLiteral(":/images/folder_current.xpm"));
  const QIcon closedFolder(QStringLiteral(":/images/folder_closed.xpm"));

  // Deletes the old entries; pointers to them held elsewhere become invalid.
  clear();
  auto add = [this](const QIcon& icon, const std::string& text, const std::string& path,
                    EntryKind kind, int level) {
    auto* entry = new QListWidgetItem(icon, QFile::decodeName(text.c_str()), this);
    entry->setData(kPathRole, QByteArray::fromStdString(path));
    entry->setData(kKindRole, kind);
    entry->setData(kLevelRole, level);
    return entry;
  };

  // The levels from the root down; the last one is the current directory.
  std::vector<std::pair<std::string, std::string>> levels{{"/", "/"}};
  // Cuts the path at each "/", pairing a name with the path up to it. "/usr/lib" has its first cut
  // at 4, giving "usr" with "/usr"; the next search finds none, so the end is 8, giving "lib" with
  // "/usr/lib". Empty parts are skipped.
  for (std::size_t start = 1; start < directory_.size();) {
    std::size_t end = directory_.find('/', start);
    if (end == std::string::npos) end = directory_.size();
    if (end > start)
      levels.emplace_back(directory_.substr(start, end - start), directory_.substr(0, end));
    start = end + 1;
  }
  QListWidgetItem* current = nullptr;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const bool last = i + 1 == levels.size();
    QListWidgetItem* entry = add(last ? currentFolder : openFolder, levels[i].first,
                                 levels[i].second, last ? kCurrent : kAbove, static_cast<int>(i));
    if (last) current = entry;
  }
  // The root already ends in "/", so adding another would give paths such as "//etc".
  const std::string prefix = directory_ == "/" ? "/" : directory_ + "/";
  for (const std::string& name : Subdirectories(directory_)) {
    // One level deeper than the current directory: for "/usr/lib" the levels above take 0 to 2,
    // and the subdirectories get 3.
    add(closedFolder, name, prefix + name, kBelow, static_cast<int>(levels.size()));
  }
  // `current` is set by now, since `levels` holds at least the root.
  setCurrentItem(current);
  scrollToItem(current);
}

}  // namespace vz
