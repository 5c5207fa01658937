// The overlay's bodies in the window, driven through the root's detail properties: tag chips,
// the field list, score bars (negative and out-of-range values draw no fill), course cards and
// the reflection and JSON bodies.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include <QQuickItem>

#include "shell/shell_fixture.h"
#include "ui/app_shell/rows.h"

namespace kw::ui {
namespace {

using test::ShellWindow;

// Each test starts from a loaded window on the unlocked memories screen with the detail overlay
// open. It then drives the overlay only by setting the root's detail properties and by measuring
// or grabbing the laid-out items.
class DetailBodiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT here ends the test before any body is checked, and it prints the QML load errors.
    ASSERT_TRUE(w.h.loaded()) << w.h.errors().toStdString();
    w.unlock("memories");
    w.h.set("detail_title", "A memory");
    // The title is set before detail_open so the overlay opens with a header; each test picks the
    // body to show later through detail_view.
    w.h.set("detail_open", true);
  }

  // Every item of the window's tree with this objectName, in tree order.
  std::vector<QQuickItem*> all(const QString& name) {
    // Settling first lets bindings and layouts catch up with the properties the test just set;
    // without it, sizes and positions would come from the previous state.
    w.settle();
    std::vector<QQuickItem*> out;
    collect(w.h.window()->contentItem(), name, out);
    return out;
  }
  // Walks depth first in childItems order, so sibling delegates come out in model order, which is
  // what lets chips[i] be paired with tags[i]. Items that are not effectively visible are skipped,
  // and so is everything below a hidden parent.
  static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& out) {
    if (!item) return;
    if (item->objectName() == name && item->isVisible()) out.push_back(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
  }
  // Scene coordinates make items under different parents comparable, such as a chip against its
  // row.
  QRectF rect(QQuickItem* item) { return w.scene_rect(item); }

  ShellWindow w;
};

// The row is 640 wide and chips are 6 apart, so n chips are each (640 - 6(n-1)) / n wide whatever
// their text. Three tags give 628 / 3, about 209.33, and five give 616 / 5 = 123.2.
TEST_F(DetailBodiesTest, TagChipsShareTheRowEqually) {
  const struct {
    QStringList tags;
    double width;
  } cases[] = {{{"one"}, 640},
               {{"a", "a much longer tag than the others", "c"}, (640.0 - 12) / 3},
               {{"x", "", "x", "y", "z"}, (640.0 - 24) / 5}};
  for (const auto& c : cases) {
    // The joined tags name the failing case; the duplicate "x" and the empty tag each still get
    // their own chip.
    SCOPED_TRACE(c.tags.join('|').toStdString());
    w.h.set("detail_tags", c.tags);
    const auto chips = all("tag_chip");
    // An ASSERT, so the loop below never indexes past the chips that were found.
    ASSERT_EQ(chips.size(), static_cast<size_t>(c.tags.size()));
    const QRectF row = rect(w.find("tag_chip_row"));
    EXPECT_EQ(row.width(), 640);
    for (size_t i = 0; i < chips.size(); ++i) {
      EXPECT_DOUBLE_EQ(chips[i]->width(), c.width);
      EXPECT_EQ(chips[i]->height(), 22);
      // Chip i starts i widths and i gaps in: with five tags, chip 2 sits at 2 * (123.2 + 6) =
      // 258.4 from the row's left edge.
      EXPECT_DOUBLE_EQ(rect(chips[i]).x() - row.x(), i * (c.width + 6));
      EXPECT_EQ(chips[i]->property("text").toString(), c.tags[static_cast<qsizetype>(i)]);
    }
  }
  // An empty list must leave no visible chip behind from the last case.
  w.h.set("detail_tags", QStringList{});
  EXPECT_TRUE(all("tag_chip").empty());
}

// The list is 600 wide; a value starts 120 in, which is a label column at least 110 wide plus a
// gap of 10, and rows are 10 apart.
TEST_F(DetailBodiesTest, FieldListLinesValuesUpAndWraps) {
  w.h.set("detail_view", "fields");
  w.h.set("detail_fields", to_variant_list(std::vector<DetailFieldRow>{
                               {"Title", "short"},
                               {"", ""},
                               {"Notes", QString("a long value that wraps ").repeated(8)},
                           }));
  const auto rows = all("detail_field_row");
  ASSERT_EQ(rows.size(), 3u);
  const auto labels = all("detail_field_label");
  const auto values = all("detail_field_value");
  const QRectF list = rect(w.find("fields_body"));
  EXPECT_EQ(list.width(), 600);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rect(values[i]).x() - list.x(), 120) << "labels narrower than 110 take 110";
    EXPECT_EQ(rect(labels[i]).y(), rect(values[i]).y()) << "the label stays beside the first line";
  }
  // The row with an empty label still shows a label, reading ":" alone.
  EXPECT_EQ(labels[1]->property("text").toString(), ":");
  EXPECT_GT(rows[1]->height(), 10) << "an empty row still takes a line";
  EXPECT_GT(rows[2]->height(), 2 * rows[0]->height()) << "a long value wraps";
  EXPECT_EQ(rect(rows[1]).y() - rect(rows[0]).bottom(), 10);
  EXPECT_EQ(rect(rows[2]).y() - rect(rows[1]).bottom(), 10);
  // Three rows and two gaps of 10, so the list is the sum of the row heights plus 20, with no
  // padding above or below.
  EXPECT_EQ(list.height(), rows[0]->height() + rows[1]->height() + rows[2]->height() + 20);

  // A wide label pushes its value right; no rows give an empty list of height 0.
  w.h.set("detail_fields", to_variant_list(std::vector<DetailFieldRow>{{"A label much wider than the column", "v"}}));
  const auto wide = all("detail_field_label");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_GT(wide[0]->width(), 110);
  // A label wider than 110 is not clipped; its value moves to 10 past the label's right edge
  // instead.
  EXPECT_EQ(rect(all("detail_field_value")[0]).x(), rect(wide[0]).right() + 10);
  w.h.set("detail_fields", QVariantList{});
  // find does not settle, so the emptied model is settled here before the list's height is read.
  w.settle();
  // The list itself stays in the tree when empty; only its height drops to 0.
  ASSERT_NE(w.find("fields_body"), nullptr);
  EXPECT_EQ(w.find("fields_body")->height(), 0);
}

// The track is 600 wide and a fill is 6 per percent, so 37 gives 222 and 100 gives 600. Values
// below 0 or above 100, INT_MIN included, give a fill of width 0, while the text still shows the
// value as given.
TEST_F(DetailBodiesTest, ScoreBarsFillTheirPercentAndNothingOutOfRange) {
  w.h.set("detail_view", "snapshot");
  const std::vector<SnapshotRow> scores = {{"Focus", 37}, {"Zero", 0},   {"Full", 100},
                                           {"Negative", -300}, {"Over", 150}, {"Least", INT_MIN}};
  w.h.set("detail_scores", to_variant_list(scores));
  // The frame is grabbed once, after the scores are set, and every pixel check below reads from
  // it.
  const QImage frame = w.h.grab();
  const auto fills = all("score_fill");
  const auto tracks = all("score_track");
  const auto percents = all("score_percent");
  ASSERT_EQ(tracks.size(), scores.size());
  const double expected[] = {222, 0, 600, 0, 0, 0};
  const QStringList texts = {"37%", "0%", "100%", "-300%", "150%", "-2147483648%"};
  for (size_t i = 0; i < scores.size(); ++i) {
    SCOPED_TRACE(scores[i].label.toStdString());
    // The fill is taken as the track's first child rather than from all("score_fill"). all() skips
    // the invisible zero-width fills, so its list would fall out of step with the tracks.
    const QQuickItem* fill = tracks[i]->childItems().value(0);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->width(), expected[i]);
    EXPECT_GE(fill->width(), 0);
    EXPECT_EQ(tracks[i]->width(), 600);
    EXPECT_EQ(tracks[i]->height(), 6);
    EXPECT_EQ(percents[i]->property("text").toString(), texts[static_cast<qsizetype>(i)]);
    EXPECT_EQ(rect(percents[i]).right(), rect(tracks[i]).right()) << "the percentage ends at the row's edge";
    // Pixels: gold where the fill is, the track's colour past it.
    const QRectF t = rect(tracks[i]);
    // 3 is half of the 6-high track, so the pixel checks read the bar's middle row.
    const int mid = static_cast<int>(t.y() + 3);
    // Gold is checked only for fills wider than 10, so that x + 5 falls inside the fill; only
    // Focus and Full qualify.
    if (expected[i] > 10) {
      EXPECT_PIXEL(frame, static_cast<int>(t.x() + 5), mid, "#C9A84C");
    }
    // The track colour is read 5 past the fill's end, which stays inside the 600-wide track only
    // for fills narrower than 590. For Focus that is x + 227.
    if (expected[i] < 590) {
      EXPECT_PIXEL(frame, static_cast<int>(t.x() + expected[i] + 5), mid, "#1E2430");
    }
  }
  // Focus and Full are the only fills with a nonzero width, so they are the only visible ones.
  EXPECT_EQ(fills.size(), 2u) << "only the two bars with a width are drawn";
  const auto rows = all("score_row");
  ASSERT_EQ(rows.size(), scores.size());
  EXPECT_EQ(rect(rows[1]).y() - rect(rows[0]).bottom(), 10) << "rows are 10 apart";
  EXPECT_EQ(rect(tracks[0]).bottom(), rect(rows[0]).bottom()) << "the bar closes its row";

  // Fields only: the field list at the body's top. Both empty: a body of height 0.
  w.h.set("detail_scores", QVariantList{});
  w.h.set("detail_fields", to_variant_list(std::vector<DetailFieldRow>{{"Mood", "calm"}}));
  w.settle();
  EXPECT_EQ(rect(all("detail_field_row")[0]).y(), rect(w.find("snapshot_body")).y());
  w.h.set("detail_fields", QVariantList{});
  w.settle();
  EXPECT_EQ(w.find("snapshot_body")->height(), 0);
}

// A card is 600 wide with 10 of padding; the title starts at 98, after an 80-wide code column and
// a gap of 8, and the score ends 10 from the right edge. Rows are given as assertion, code, score,
// title, so the second card has a long assertion, a dash code and no score.
TEST_F(DetailBodiesTest, CourseCardsPlaceCodeTitleScoreAndAssertion) {
  w.h.set("detail_view", "achievement");
  w.h.set("detail_visage_ref", "vis-1");
  w.h.set("detail_org_id", "org-1");
  w.h.set("detail_courses", to_variant_list(std::vector<AchievementRow>{
                                {"", "C1", "88%", "Short"},
                                {"An assertion long enough to wrap onto a second line of the card, "
                                 "because it goes on and on about the course and what was shown in it.",
                                 "—", "", QString("A title far too long for its place ").repeated(4)},
                            }));
  const auto cards = all("achievement_row");
  ASSERT_EQ(cards.size(), 2u);
  const auto titles = all("achievement_title");
  const auto scores = all("achievement_score");
  const QRectF c0 = rect(cards[0]);
  const QRectF c1 = rect(cards[1]);
  EXPECT_EQ(c0.width(), 600);
  EXPECT_EQ(rect(titles[0]).x() - c0.x(), 98) << "10 padding, code column of 80, gap of 8";
  EXPECT_EQ(rect(titles[1]).x() - c1.x(), 98);
  // With no score, the title still stops 18 short of the right edge: 10 of padding plus the gap of
  // 8.
  EXPECT_EQ(c1.right() - rect(titles[1]).right(), 18) << "an empty score keeps its gap";
  EXPECT_EQ(rect(scores[0]).right(), c0.right() - 10);
  // The long title is elided rather than wrapped, so the card's top line keeps its height.
  EXPECT_EQ(titles[1]->property("truncated").toBool(), true);
  EXPECT_EQ(c1.y() - c0.bottom(), 10);

  const auto assertions = all("achievement_assertion_line");
  ASSERT_EQ(assertions.size(), 1u) << "an empty assertion leaves no line";
  EXPECT_GT(assertions[0]->height(), 20) << "it wraps";
  // A wrapped assertion ends 10 above the card's bottom; a card without one is just padding, title
  // and padding.
  EXPECT_EQ(rect(assertions[0]).bottom() + 10, c1.bottom());
  EXPECT_EQ(cards[0]->height(), 10 + titles[0]->height() + 10);

  // The reference and organization lines are 12 from the list.
  const QRectF visage = rect(w.find("visage_line"));
  const QRectF org = rect(w.find("organization_line"));
  // The texts put a fixed caption before the values set above.
  EXPECT_EQ(w.find("visage_line")->property("text").toString(), "Based on Visage: vis-1");
  EXPECT_EQ(w.find("organization_line")->property("text").toString(), "Organization: org-1");
  EXPECT_EQ(c0.y() - visage.bottom(), 12);
  EXPECT_EQ(org.y() - c1.bottom(), 12);

  // Only the organization: it is the first line of the body.
  w.h.set("detail_visage_ref", "");
  w.h.set("detail_courses", QVariantList{});
  EXPECT_EQ(rect(w.find("organization_line")).y(), rect(w.find("achievement_body")).y());
  w.h.set("detail_org_id", "");
  w.settle();
  EXPECT_EQ(w.find("achievement_body")->height(), 0);
}

// With no reflection fields, the body is exactly the narrative's height; one field row then sits
// 12 below it.
TEST_F(DetailBodiesTest, ReflectionAndJsonBodies) {
  w.h.set("detail_view", "reflection");
  w.h.set("detail_narrative", "What I learned.");
  w.settle();
  const QRectF narrative = rect(w.find("reflection_narrative"));
  EXPECT_EQ(w.find("reflection_body")->height(), narrative.height()) << "no trailing gap without fields";
  w.h.set("detail_reflection_fields", to_variant_list(std::vector<DetailFieldRow>{{"Mood", "proud"}}));
  EXPECT_EQ(rect(all("detail_field_row")[0]).y() - narrative.bottom(), 12);

  // The JSON box holds its whole text; switching the view leaves nothing of the old body.
  w.h.set("detail_view", "json");
  QString lines;
  // Forty indented lines make the text far taller than one line, so the box must grow with its
  // text rather than clip it.
  for (int i = 0; i < 40; ++i) lines += QStringLiteral("  \"key_%1\": %1,\n").arg(i);
  w.h.set("detail_json", "{\n" + lines + "}");
  w.settle();
  QQuickItem* box = w.find("json_body");
  ASSERT_NE(box, nullptr);
  // The box is 20 taller than its text.
  EXPECT_EQ(box->height(), w.find("json_text")->height() + 20);
  // Bodies of other views are not kept hidden in the tree; after the switch, the reflection body
  // cannot be found at all.
  EXPECT_EQ(w.find("reflection_body"), nullptr);
  // The text keeps the given line breaks and leading spaces.
  EXPECT_TRUE(w.find("json_text")->property("text").toString().contains("\n  \"key_3\": 3,"));
}

// A long unbroken word from a sender wraps inside its body instead of running past the card.
TEST_F(DetailBodiesTest, ALongUnbrokenWordWrapsInsideEveryBody) {
  // 600 copies of one letter have no break point, so only breaking inside the word can keep it
  // within its item.
  const QString word = QString("x").repeated(600);
  // Each case gives a view, the objectName of the text item to measure, and a setter that puts the
  // word into it. The setters capture the fixture and the word by reference and run only inside
  // this test.
  struct Case {
    const char* view;
    const char* text_item;
    std::function<void()> fill;
  };
  const std::vector<Case> cases = {
      {"text", "text_body", [&] { w.h.set("detail_text", word); }},
      {"reflection", "reflection_narrative", [&] { w.h.set("detail_narrative", word); }},
      {"json", "json_text", [&] { w.h.set("detail_json", word); }},
      {"fields", "detail_field_value",
       [&] { w.h.set("detail_fields", to_variant_list(std::vector<DetailFieldRow>{{"Notes", word}})); }},
      {"achievement", "organization_line", [&] { w.h.set("detail_org_id", word); }},
      {"achievement", "achievement_assertion_line",
       [&] {
         w.h.set("detail_courses",
                 to_variant_list(std::vector<AchievementRow>{{word, "C1", "88%", "Course"}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_item);
    // The view is switched before the text is set. Properties set by earlier cases remain, so each
    // case finds its item by a name of its own.
    w.h.set("detail_view", c.view);
    c.fill();
    const auto texts = all(c.text_item);
    ASSERT_EQ(texts.size(), 1u);
    QQuickItem* text = texts[0];
    // The half unit allows for rounding between the laid-out text and the item's width.
    EXPECT_LE(text->property("contentWidth").toDouble(), text->width() + 0.5);
    EXPECT_GT(text->property("lineCount").toInt(), 1) << "it wraps";
    // A positive width shows the item was laid out within its body rather than collapsed to
    // nothing.
    EXPECT_GT(text->width(), 0);
  }
}

}  // namespace
}  // namespace kw::ui
