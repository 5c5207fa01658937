// The memories page on its own: the add form, the two rows of chips, the status line and the
// memory list, driven through the page's properties and signals.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"
#include "support/text_fit.h"

namespace kw::test {
namespace {

QVariantMap memories_texts() {
  return QVariantMap{
      {"available_height", 685},
      {"content_width", 960},
      {"page_body", "Everything you keep, in one place."},
      {"add_title", "Add a Memory"},
      {"title_label", "Title"},
      {"title_placeholder", "What happened?"},
      {"kind_label", "Kind"},
      {"option_achievement_label", "Achievement"},
      {"option_evidence_label", "Evidence"},
      {"option_reflection_label", "Reflection"},
      {"option_aspiration_label", "Aspiration"},
      {"option_snapshot_label", "Snapshot"},
      {"option_connection_label", "Connection"},
      {"description_label", "Description"},
      {"description_placeholder", "Tell the story"},
      {"tags_label", "Tags"},
      {"tags_placeholder", "comma, separated"},
      {"source_label", "Source"},
      {"source_placeholder", "manual"},
      {"store_label", "Store Memory"},
      {"kind_all", "All"},
      {"kind_achievement", "Achievement"},
      {"kind_evidence", "Evidence"},
      {"kind_reflection", "Reflection"},
      {"kind_aspiration", "Aspiration"},
      {"kind_snapshot", "Snapshot"},
      {"kind_connection", "Connection"},
      {"filter", "all"},
      {"form_kind", "achievement"},
      {"source_text", "manual"},
      {"list_title", "All Memories (0)"},
      {"empty_text", "No memories yet. Store your first one above."},
  };
}

QQuickItem* page_item(QmlHarness& h) { return qobject_cast<QQuickItem*>(h.root()); }

const char* const kKinds[] = {"achievement", "evidence", "reflection",
                              "aspiration", "snapshot", "connection"};

TEST(MemoriesPage, FormFieldsAreThePagesOwnAndEnterDoesNotStore) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy store(h.root(), SIGNAL(store_memory()));

  const std::pair<const char*, const char*> inputs[] = {{"title_input", "title_text"},
                                                        {"description_input", "description_text"},
                                                        {"tags_input", "tags_text"},
                                                        {"source_input", "source_text"}};
  for (const auto& [input, prop] : inputs) {
    QQuickItem* field = find_item(page, input);
    ASSERT_NE(field, nullptr) << input;
    h.click(field);
    field->setProperty("text", "");
    h.type_text("typed");
    EXPECT_EQ(h.get(prop).toString(), "typed") << input;
    h.key(Qt::Key_Return);
    h.key(Qt::Key_Enter);
  }
  EXPECT_EQ(store.count(), 0);

  // Writing the property shows in the input.
  h.set("title_text", "from outside");
  EXPECT_EQ(text_of(find_item(page, "title_input")), "from outside");
  EXPECT_EQ(find_item(page, "title_input")->property("placeholderText").toString(), "What happened?");

  h.click(find_item(page, "store_button"));
  EXPECT_EQ(store.count(), 1);
  // The page changes nothing itself on a store click.
  EXPECT_EQ(h.get("title_text").toString(), "from outside");
}

TEST(MemoriesPage, KindChipsWriteTheFormKindAndFilterChipsOnlyAsk) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy filter(h.root(), SIGNAL(set_filter(QString)));
  QSignalSpy store(h.root(), SIGNAL(store_memory()));

  for (const char* kind : kKinds) {
    QQuickItem* chip = find_item(page, QStringLiteral("kind_chip_") + kind);
    ASSERT_NE(chip, nullptr) << kind;
    h.click(chip);
    EXPECT_EQ(h.get("form_kind").toString(), kind);
    for (const char* other : kKinds) {
      EXPECT_EQ(find_item(page, QStringLiteral("kind_chip_") + other)->property("active").toBool(),
                std::string(other) == kind);
    }
    EXPECT_EQ(color_of(chip), "#1A2332");
    EXPECT_EQ(color_of(chip->property("border").value<QObject*>()), "#C9A84C");
  }
  // An unknown kind leaves every option idle.
  h.set("form_kind", "");
  for (const char* kind : kKinds) {
    EXPECT_FALSE(find_item(page, QStringLiteral("kind_chip_") + kind)->property("active").toBool());
  }

  const char* const filters[] = {"all", "achievement", "evidence", "reflection",
                                 "aspiration", "snapshot", "connection"};
  for (const char* f : filters) {
    filter.clear();
    h.click(find_item(page, QStringLiteral("filter_chip_") + f));
    ASSERT_EQ(filter.count(), 1) << f;
    EXPECT_EQ(filter.at(0).at(0).toString(), f);
    // The highlight moves only when the filter property changes.
    EXPECT_EQ(h.get("filter").toString(), "all");
  }
  EXPECT_TRUE(find_item(page, "filter_chip_all")->property("active").toBool());
  h.set("filter", "reflection");
  EXPECT_TRUE(find_item(page, "filter_chip_reflection")->property("active").toBool());
  EXPECT_FALSE(find_item(page, "filter_chip_all")->property("active").toBool());
  EXPECT_EQ(color_of(find_item(page, "filter_chip_reflection")), "#1A2332");
  // Clicking the active chip asks again.
  filter.clear();
  h.click(find_item(page, "filter_chip_reflection"));
  EXPECT_EQ(filter.count(), 1);
  h.set("filter", "Reflection");
  for (const char* f : filters) {
    EXPECT_FALSE(find_item(page, QStringLiteral("filter_chip_") + f)->property("active").toBool());
  }
  EXPECT_EQ(store.count(), 0);
}

TEST(MemoriesPage, StatusLineShowsOnlyWithTextInItsColour) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QQuickItem* status = find_item(page, "status_line");
  QQuickItem* button = find_item(page, "store_button");
  ASSERT_NE(status, nullptr);
  const qreal button_x = button->x();

  h.set("store_error", true);
  EXPECT_FALSE(shown(status));
  h.set("status_text", "Could not store the memory.");
  EXPECT_TRUE(shown(status));
  EXPECT_EQ(color_of(status), "#D44040");
  EXPECT_EQ(status->x() + status->width(), button->x() - 12);
  h.save_png("memories_page_store_failed");
  h.set("store_error", false);
  EXPECT_EQ(color_of(status), "#C9A84C");
  // The button stays at the right edge whether or not the status line shows.
  EXPECT_EQ(button->x(), button_x);
  EXPECT_EQ(button->x() + button->width(), find_item(page, "store_row")->width());
  EXPECT_EQ(button->width(), 130);

  // Without the add title the form starts right below the card's top padding.
  h.set("add_title", "");
  EXPECT_FALSE(shown(find_item(page, "add_title_text")));
  EXPECT_EQ(find_item(page, "add_form")->y(), 20);
}

TEST(MemoriesPage, ListShowsRowsOrTheEmptyLine) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QSignalSpy open(h.root(), SIGNAL(open_memory(QString)));

  EXPECT_TRUE(shown(find_item(page, "empty_list_line")));
  EXPECT_EQ(text_of(find_item(page, "list_title_line")), "All Memories (0)");
  EXPECT_EQ(find_item(page, "memory_list_panel"), nullptr);
  h.save_png("memories_page_empty");

  QVariantList rows;
  rows << memory_row("mem_1_2", "First memory", "Achievement • manual • 2026-03-04",
                     "The description", "work, proud")
       << memory_row("mem_3_4", QString(300, QChar('T')), QString(300, QChar('m')),
                     QString(300, QChar('s')), "", "📎")
       << memory_row("mem_5_6", "Third", "Reflection • manual • 2026-03-02", "", "a", "💭")
       << memory_row("odd id/with stuff", "Fourth", "", "", QString(200, QChar('x')), "🔗");
  h.set("memory_rows", rows);
  h.set("list_title", "All Memories (4)");
  h.grab();  // polished as for drawing: the list view makes its rows
  EXPECT_FALSE(shown(find_item(page, "empty_list_line")));
  QQuickItem* panel = find_item(page, "memory_list_panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(find_items(page, "row_title").size(), 4u);

  // Alternating backgrounds from the first row, each row 62 high with its separator at 61.
  const char* const backgrounds[] = {"#0A0F18", "#111827", "#0A0F18", "#111827"};
  for (int i = 0; i < 4; ++i) {
    QQuickItem* row = find_item(page, QStringLiteral("memory_row_%1").arg(i));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->height(), 62);
    EXPECT_EQ(color_of(find_item(row, "row_background")), backgrounds[i]) << i;
    EXPECT_EQ(find_item(row, "row_separator")->y(), 61);
    EXPECT_EQ(color_of(find_item(row, "row_separator")), "#1E2430");
  }
  // Tag lines: none for an empty tag text (text column to 12 px from the edge), 60 at least,
  // 140 at most.
  QQuickItem* row1 = find_item(page, "memory_row_1");
  EXPECT_FALSE(shown(find_item(row1, "memory_row_extra_line")));
  EXPECT_EQ(find_item(row1, "row_text_column")->width(), row1->width() - 62);
  EXPECT_TRUE(find_item(row1, "row_title")->property("truncated").toBool());
  EXPECT_TRUE(find_item(row1, "row_meta")->property("truncated").toBool());
  EXPECT_TRUE(find_item(row1, "row_summary")->property("truncated").toBool());
  QQuickItem* row2 = find_item(page, "memory_row_2");
  EXPECT_EQ(find_item(row2, "memory_row_extra_line")->width(), 60);
  QQuickItem* row3 = find_item(page, "memory_row_3");
  QQuickItem* long_tags = find_item(row3, "memory_row_extra_line");
  EXPECT_EQ(long_tags->width(), 140);
  EXPECT_EQ(long_tags->x(), row3->width() - 12 - 140);
  EXPECT_TRUE(long_tags->property("truncated").toBool());
  EXPECT_EQ(find_item(row3, "row_text_column")->width(), row3->width() - 72 - 140);
  // Long texts end in an ellipsis inside their rows; nothing overlaps.
  EXPECT_EQ(text_fit_faults(panel), QStringList{});
  h.save_png("memories_page_with_rows");

  // A click on any part of a row opens that row's memory, with the id as the row holds it.
  QQuickItem* row0 = find_item(page, "memory_row_0");
  h.click(find_item(row1, "row_icon"));
  h.click(find_item(row0, "memory_row_extra_line"));
  h.click(find_item(row0, "row_summary"));
  h.click_at(row0->mapToScene(QPointF(row0->width() / 2, 3)));
  ASSERT_EQ(open.count(), 4);
  EXPECT_EQ(open.at(0).at(0).toString(), "mem_3_4");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(open.at(i).at(0).toString(), "mem_1_2");
  // An odd id is passed on exactly.
  h.set("memory_rows", QVariantList{memory_row("odd id/with stuff", "Odd")});
  h.grab();
  open.clear();
  h.click(find_item(page, "memory_row_0"));
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open.at(0).at(0).toString(), "odd id/with stuff");

  // A new, shorter list restarts the alternation; an empty list brings the empty line back.
  h.set("memory_rows", QVariantList{memory_row("z", "Only")});
  h.grab();
  EXPECT_EQ(find_items(page, "row_title").size(), 1u);
  EXPECT_EQ(color_of(find_item(find_item(page, "memory_row_0"), "row_background")), "#0A0F18");
  h.set("memory_rows", QVariantList{});
  EXPECT_TRUE(shown(find_item(page, "empty_list_line")));
  EXPECT_EQ(find_item(page, "memory_list_panel"), nullptr);
  h.set("list_title", "");
  EXPECT_FALSE(shown(find_item(page, "list_title_line")));
}

// Ten thousand rows: only those in sight exist, scrolling brings the others by position with
// their own texts and backgrounds, and a replaced list keeps the place scrolled to.
TEST(MemoriesPage, ALongListBuildsOnlyTheRowsInSight) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  auto rows_of = [](int n, const QString& prefix) {
    QVariantList rows;
    for (int i = 0; i < n; ++i) {
      rows << memory_row(QStringLiteral("m%1").arg(i), QStringLiteral("%1 %2").arg(prefix).arg(i),
                         "meta", "summary", i % 2 ? "tag" : "");
    }
    return rows;
  };
  h.set("memory_rows", rows_of(10000, "Memory"));
  h.grab();  // polished as for drawing: the rows in sight are made
  QQuickItem* list = find_item(page, "memory_list_view");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->property("contentHeight").toReal(), 10000 * 64 + 8);
  const std::size_t built = find_items(page, "row_title").size();
  EXPECT_GT(built, 0u);
  EXPECT_LT(built, 50u);

  struct Case {
    int index;
    const char* background;
  };
  const Case cases[] = {{5000, "#0A0F18"}, {9999, "#111827"}, {0, "#0A0F18"}, {7777, "#111827"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, c.index),
                              Q_ARG(int, 0 /* ListView.Beginning */));
    h.grab();  // polished as for drawing: the rows in sight are made
    QQuickItem* row = find_item(page, QStringLiteral("memory_row_%1").arg(c.index));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text_of(find_item(row, "row_title")), QStringLiteral("Memory %1").arg(c.index));
    EXPECT_EQ(color_of(find_item(row, "row_background")), c.background);
    EXPECT_EQ(shown(find_item(row, "memory_row_extra_line")), c.index % 2 == 1);
    EXPECT_LT(find_items(page, "row_title").size(), 50u);
  }

  // Scrolled to row 7777, the list replaced by one with other texts stays there.
  const qreal y = list->property("contentY").toReal();
  h.set("memory_rows", rows_of(10000, "Changed"));
  h.grab();  // polished as for drawing: the rows in sight are made
  EXPECT_EQ(list->property("contentY").toReal(), y);
  EXPECT_EQ(text_of(find_item(find_item(page, "memory_row_7777"), "row_title")), "Changed 7777");
  h.save_png("memories_page_long_list_scrolled");

  // A click on a row far down opens that row's memory.
  QSignalSpy open(h.root(), SIGNAL(open_memory(QString)));
  h.click(find_item(page, "memory_row_7778"));
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open.at(0).at(0).toString(), "m7778");

  // A list shorter than the place scrolled to shows its end, within its bounds.
  h.set("memory_rows", rows_of(3, "Short"));
  h.grab();
  ASSERT_GT(list->property("contentHeight").toReal(), list->height());
  EXPECT_EQ(list->property("contentY").toReal(),
            list->property("contentHeight").toReal() - list->height());
  EXPECT_EQ(find_items(page, "row_title").size(), 3u);
}

TEST(MemoriesPage, HeaderIsFixedAndTheListScrollsInsideItsCard) {
  QmlHarness h("MemoriesScreen", memories_texts(), QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  QQuickItem* page = page_item(h);
  QQuickItem* header = find_item(page, "memories_header");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->property("title").toString(), "📦  Memories");
  EXPECT_EQ(header->property("body").toString(), "Everything you keep, in one place.");
  EXPECT_EQ(header->property("action_label").toString(), "");
  EXPECT_EQ(header->y(), 18);
  EXPECT_EQ(page->width(), 960);

  QVariantList rows;
  for (int i = 0; i < 30; ++i) rows << memory_row(QString("m%1").arg(i), QString("Memory %1").arg(i));
  h.set("memory_rows", rows);
  QQuickItem* panel = find_item(page, "memory_list_panel");
  ASSERT_NE(panel, nullptr);
  QQuickItem* list = find_item(page, "memory_list_view");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->property("contentHeight").toReal(), 30 * 64 + 8);
  EXPECT_LT(panel->height(), list->property("contentHeight").toReal());
  // The list card ends 16 px above the bottom of the scroll area's content.
  QQuickItem* list_card = find_item(page, "list_card");
  QQuickItem* scroll_content = find_item(page, "memories_content");
  EXPECT_EQ(list_card->y() + list_card->height(), scroll_content->height() - 16);
  h.save_png("memories_page_many_rows");

  // A very short page still gives the scroll area 50 px.
  h.set("available_height", 100);
  EXPECT_EQ(find_item(page, "memories_scroll")->height(), 50);
}

}  // namespace
}  // namespace kw::test
