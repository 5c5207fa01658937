// Tag lines of the live window in each of its four languages, at the narrowest window and a very
// wide one: a memory row, an inbox card and the inbox panel for 40 and 60 tags, and the detail
// overlay's chips. What a line draws (after the window cuts it at its edge) are the first tags in
// order, each whole or, last before "…", cut at its end: never two tags fused by a cut inside
// the line. A count of tags left out, where one is drawn, is the number of tags not drawn.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QFontMetricsF>
#include <QQuickItem>
#include <QRegularExpression>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime_controller.h"
#include "common/files.h"
#include "i18n/i18n.h"
#include "pages/page_support.h"
#include "pages/vault_window.h"
#include "ui/app_shell/controller.h"
#include "ui/app_shell/refresh.h"
#include "vault/inbox.h"
#include "vault/memory_store.h"

namespace kw::test {
namespace {

std::vector<std::string> numbered_tags(int n) {
  std::vector<std::string> tags;
  for (int i = 1; i <= n; ++i) tags.push_back((i < 10 ? "tag0" : "tag") + std::to_string(i));
  return tags;
}

// The text a label draws: its text cut at its width as its elide mode cuts it.
QString drawn_text(QQuickItem* label) {
  const QString text = text_of(label);
  const auto mode = static_cast<Qt::TextElideMode>(label->property("elide").toInt());
  if (mode == Qt::ElideNone) return text;
  return QFontMetricsF(label->property("font").value<QFont>()).elidedText(text, mode, label->width());
}

// The translated "(+N more)" as a pattern whose one group is N.
QRegularExpression more_pattern() {
  const QString more = QString::fromStdString(i18n::tr("ui.tags.more"));
  const qsizetype at = more.indexOf(QStringLiteral("{count}"));
  return QRegularExpression(QRegularExpression::escape(more.left(at)) + QStringLiteral("(\\d+)") +
                            QRegularExpression::escape(more.mid(at + 7)));
}

// Checks one drawn tag line against the tags it stands for.
void expect_true_tag_line(QString drawn, const std::vector<std::string>& tags, const QString& where) {
  SCOPED_TRACE(where.toStdString() + ": \"" + drawn.toStdString() + "\"");
  std::optional<std::size_t> count;
  const QRegularExpressionMatch match = more_pattern().match(drawn);
  if (match.hasMatch()) {
    count = match.captured(1).toULongLong();
    drawn.remove(match.capturedStart(), match.capturedLength());
    drawn = drawn.trimmed();
  }
  const QString ellipsis = QStringLiteral("\u2026");
  const bool cut = drawn.endsWith(ellipsis);
  if (cut) drawn.chop(1);
  ASSERT_FALSE(drawn.contains(ellipsis)) << "cut inside the line";
  QStringList pieces = drawn.split(QStringLiteral(", "));
  if (pieces.last().isEmpty()) pieces.removeLast();  // the line's own ", …"
  ASSERT_FALSE(pieces.isEmpty());
  ASSERT_LE(static_cast<std::size_t>(pieces.size()), tags.size());
  std::size_t whole = 0;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QString tag = QString::fromStdString(tags[static_cast<std::size_t>(i)]);
    if (pieces[i] == tag) {
      ++whole;
      continue;
    }
    // Only the last piece before "…" may be a tag cut at its end.
    ASSERT_TRUE(cut && i == pieces.size() - 1 && tag.startsWith(pieces[i]))
        << "\"" << pieces[i].toStdString() << "\" is not the tag \"" << tag.toStdString() << "\"";
  }
  if (whole < tags.size()) {
    EXPECT_TRUE(cut) << "tags are left out and nothing says so";
  }
  if (count) {
    EXPECT_EQ(*count, tags.size() - whole) << "the count is not of the tags left out";
  }
}

class TagLinesInEachLanguage : public VaultWindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ::setenv("KW_LANG", GetParam(), 1);
    VaultWindowTest::SetUp();
    ui::register_shell_callbacks(shell_, context_, app::RuntimeController::create());
    ASSERT_TRUE(vault::ensure_inbox_dir().ok());
  }
  void TearDown() override {
    VaultWindowTest::TearDown();
    ::unsetenv("KW_LANG");
  }

  static void store_items(int n) {
    const std::string id = "tags_" + std::to_string(n);
    vault::Memory m = sample_memory(id, vault::MemoryKind::Achievement, "Memory with " + std::to_string(n),
                                    "2026-03-0" + std::to_string(n / 20) + "T10:00:00+00:00");
    m.tags = numbered_tags(n);
    ASSERT_TRUE(vault::save_memory(m).ok());
    const json item = {{"id", "item_" + std::to_string(n)}, {"source_app", "Tidemark"},
                       {"title", "Item with " + std::to_string(n)}, {"kind", "achievement"},
                       {"content", "Looks good"}, {"tags", numbered_tags(n)},
                       {"published_at", "2026-03-0" + std::to_string(n / 20) + "T10:00:00+00:00"}};
    ASSERT_TRUE(write_file_atomic(vault::inbox_dir() / ("item_" + std::to_string(n) + ".json"), item.dump()).ok());
  }

  // The number of tags of the memory or item whose title label is `title`.
  static int tags_of(QQuickItem* title) {
    return text_of(title).section(' ', -1).toInt();
  }

  void check_window(const QString& size) {
    const QString lang = QString::fromUtf8(GetParam());
    // Memory rows.
    w_.click("nav_pill_memories");
    w_.settle();
    for (int r = 0; r < 2; ++r) {
      QQuickItem* row = w_.find(QStringLiteral("memory_row_%1").arg(r));
      ASSERT_NE(row, nullptr) << r;
      const int n = tags_of(find_item(row, "row_title"));
      ASSERT_TRUE(n == 40 || n == 60) << n;
      expect_true_tag_line(drawn_text(find_item(row, "memory_row_extra_line")), numbered_tags(n),
                           QStringLiteral("memory row, %1 tags").arg(n));
    }
    w_.h.save_png(QStringLiteral("tag_lines_rows_%1_%2").arg(size, lang));

    // Inbox cards, and the panel of each.
    w_.click("nav_pill_inbox");
    for (int c = 0; c < 2; ++c) {
      w_.settle();
      QQuickItem* card = w_.find(QStringLiteral("inbound_card_%1").arg(c));
      ASSERT_NE(card, nullptr) << c;
      const int n = tags_of(find_item(card, "inbound_card_title"));
      ASSERT_TRUE(n == 40 || n == 60) << n;
      QString line = drawn_text(find_item(card, "inbound_card_tags"));
      ASSERT_TRUE(line.startsWith(QStringLiteral("· "))) << line.toStdString();
      expect_true_tag_line(line.mid(2), numbered_tags(n), QStringLiteral("inbox card, %1 tags").arg(n));
      w_.h.click(card);
      w_.settle();
      expect_true_tag_line(drawn_text(w_.find("inbox_detail_tags")), numbered_tags(n),
                           QStringLiteral("inbox panel, %1 tags").arg(n));
      w_.h.save_png(QStringLiteral("tag_lines_panel_%1_%2_%3").arg(size).arg(n).arg(lang));
      w_.click("inbox_detail_close");
    }
    w_.h.save_png(QStringLiteral("tag_lines_cards_%1_%2").arg(size, lang));

    // The detail overlay's chips: one per tag drawn, and a last one saying how many are not.
    w_.click("nav_pill_memories");
    for (int r = 0; r < 2; ++r) {
      w_.settle();
      QQuickItem* row = w_.find(QStringLiteral("memory_row_%1").arg(r));
      ASSERT_NE(row, nullptr) << r;
      const int n = tags_of(find_item(row, "row_title"));
      w_.h.click(find_item(row, "row_touch"));
      w_.settle();
      ASSERT_TRUE(w_.h.get("detail_open").toBool());
      const std::vector<QQuickItem*> chips = find_items(w_.h.window()->contentItem(), "tag_chip_text");
      ASSERT_GE(chips.size(), 2u);
      QQuickItem* more = chips.back();
      EXPECT_FALSE(more->property("truncated").toBool()) << text_of(more).toStdString();
      const QRegularExpressionMatch match = more_pattern().match(text_of(more));
      ASSERT_TRUE(match.hasMatch()) << text_of(more).toStdString();
      EXPECT_EQ(match.captured(1).toInt(), n - static_cast<int>(chips.size() - 1));
      for (std::size_t i = 0; i + 1 < chips.size(); ++i) {
        EXPECT_EQ(text_of(chips[i]).toStdString(), numbered_tags(n)[i]);
      }
      w_.h.save_png(QStringLiteral("tag_lines_detail_%1_%2_%3").arg(size).arg(n).arg(lang));
      // The count chip holds the count of the most tags a memory can have (each at least the
      // three bytes of "",) as well.
      QStringList most = w_.h.get("detail_tags").toStringList();
      most.last() = QString::fromStdString(i18n::format_tr(
          "ui.tags.more", {{"count", std::to_string(vault::kMaxMemoryJsonBytes / 3)}}));
      w_.h.set("detail_tags", most);
      w_.settle();
      QQuickItem* most_chip = find_items(w_.h.window()->contentItem(), "tag_chip_text").back();
      EXPECT_EQ(text_of(most_chip), most.last());
      EXPECT_FALSE(most_chip->property("truncated").toBool())
          << most.last().toStdString() << " " << most_chip->implicitWidth() << " > " << most_chip->width();
      w_.click("detail_close_button");
    }
  }
};

TEST_P(TagLinesInEachLanguage, CountsAreOfTheTagsNotDrawn) {
  store_items(40);
  store_items(60);
  open("memories");
  check_window("narrow");
  w_.h.window()->resize(3000, 820);
  check_window("wide");
}

INSTANTIATE_TEST_SUITE_P(Languages, TagLinesInEachLanguage, ::testing::Values("en", "es", "fr", "de"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kw::test
