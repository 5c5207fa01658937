// The story, evidence and sharing pages on their own: what each shows for the values it is
// given, where its parts sit, which signal each click raises, and that a long list creates only
// the cards in sight.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"
#include "support/text_fit.h"

namespace kw::test {
namespace {

// The harness root is the loaded page, cast so find_item and coordinate mapping work on it.
QQuickItem* page_item(QmlHarness& h) { return qobject_cast<QQuickItem*>(h.root()); }

// Defaults to 685 high and 960 wide, the same sizes the tests give their windows, so the page
// fills the window exactly.
QVariantMap page_size(int height = 685) {
  return QVariantMap{{"available_height", height}, {"content_width", 960}};
}

// verified defaults to false, which the record page shows as an "Unverified" badge.
QVariantMap artifact(const QString& title, const QString& type, bool verified = false) {
  return QVariantMap{{"title", title}, {"type", type}, {"verified", verified}};
}

// Builds n unverified Evidence rows titled "Memory 0" to "Memory n-1", enough to check that the
// list creates only the cards in sight.
QVariantList artifacts(int n) {
  QVariantList rows;
  for (int i = 0; i < n; ++i) rows.push_back(artifact(QStringLiteral("Memory %1").arg(i), "Evidence"));
  return rows;
}

// The kind "Memory · " is followed by the targets on a card's second line. With the default
// targets the line reads "Memory · No one".
QVariantMap sharing_row(const QString& id, const QString& title, const QString& level,
                        const QString& colour, const QString& action,
                        const QString& targets = QStringLiteral("No one")) {
  return QVariantMap{{"action", action},          {"id", id},       {"kind", "Memory · "},
                     {"level", level},            {"targets", targets}, {"title", title},
                     {"level_color", QColor(colour)}};
}

// The bottom edge of an item in the page's coordinates.
qreal bottom_in(QQuickItem* page, QQuickItem* item) {
  return item->mapToItem(page, QPointF(0, item->height())).y();
}
// The gap between two items is top_in(next) minus bottom_in(previous).
qreal top_in(QQuickItem* page, QQuickItem* item) { return item->mapToItem(page, QPointF(0, 0)).y(); }

// ---- Story page -----------------------------------------------------------------------------

TEST(RecordPage, ShowsTheEmptyNotesAndTheOwnerCardAsTheControllerFillsIt) {
  // Only the owner's name and initials are given, so every list starts empty.
  QVariantMap init = page_size();
  init.insert("owner_display_name", "Ada Lovelace");
  init.insert("owner_initials", "AL");
  QmlHarness h("RecordScreen", init, QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);

  EXPECT_EQ(text_of(find_item(page, "owner_display_name_text")), "Ada Lovelace");
  EXPECT_EQ(text_of(find_item(page, "owner_initials_text")), "AL");
  // The owner card is 88 high.
  EXPECT_EQ(find_item(page, "owner_card")->height(), 88);
  // With no readiness set, the readiness line is not created at all.
  EXPECT_EQ(find_item(page, "owner_readiness_line"), nullptr);
  // English defaults until the window's texts arrive.
  EXPECT_EQ(text_of(find_item(page, "signals_title_line")), "Signals (MVR)");
  EXPECT_TRUE(shown(find_item(page, "signals_empty_note")));
  EXPECT_EQ(text_of(find_item(page, "signals_empty_note")), "No signals recorded yet.");
  EXPECT_TRUE(shown(find_item(page, "artifacts_empty_note")));
  EXPECT_EQ(text_of(find_item(page, "artifacts_empty_note")),
            "No artifacts yet. Memories stored in the vault appear here.");
  EXPECT_TRUE(shown(find_item(page, "intents_empty_note")));
  EXPECT_EQ(text_of(find_item(page, "intents_empty_note")), "No direction set yet.");
  EXPECT_EQ(text_of(find_item(page, "record_button_label")), "Reflect");

  // Initials centred in the circle.
  QQuickItem* initials = find_item(page, "owner_initials_text");
  // x + width / 2 is the text's horizontal centre in its parent. Both centres must land within
  // half a pixel of 26.
  EXPECT_NEAR(initials->x() + initials->width() / 2, 26, 0.5);
  EXPECT_NEAR(initials->y() + initials->height() / 2, 26, 0.5);

  // The readiness line only while the readiness is set, prefix and one space before it.
  h.set("record_readiness", "72%");
  ASSERT_NE(find_item(page, "owner_readiness_line"), nullptr);
  EXPECT_EQ(text_of(find_item(page, "owner_readiness_line")), "Readiness: 72%");
  // The line has this colour while the readiness is set.
  EXPECT_EQ(color_of(find_item(page, "owner_readiness_line")), "#4ADE80");
  // With an empty prefix the separating space stays, giving " 72%". This shows the line is prefix,
  // one space, then readiness.
  h.set("record_readiness_prefix", "");
  EXPECT_EQ(text_of(find_item(page, "owner_readiness_line")), " 72%");
  // Clearing the readiness removes the line again.
  h.set("record_readiness", "");
  EXPECT_EQ(find_item(page, "owner_readiness_line"), nullptr);
  h.save_png("record_page_alone_empty");

  // An empty section title takes its line away; the list starts under the top padding.
  h.set("record_signals_title", "");
  EXPECT_FALSE(shown(find_item(page, "signals_title_line")));
  // With no title line the signals list moves up to y = 20.
  EXPECT_EQ(find_item(page, "signals_list")->y(), 20);
  h.set("record_artifacts_title", "");
  EXPECT_FALSE(shown(find_item(page, "artifacts_title_line")));
  // The artifacts empty note does the same when its title goes.
  EXPECT_EQ(find_item(page, "artifacts_empty_note")->y(), 20);
}

TEST(RecordPage, LongTextsStayInsideTheirCards) {
  QString words;
  // 60 repeats of "remembered " give 660 characters, which is far wider than any card.
  for (int i = 0; i < 60; ++i) words += QStringLiteral("remembered ");
  QVariantMap init = page_size(900);
  init.insert("owner_display_name", words);
  init.insert("owner_initials", "RR");
  init.insert("record_summary", words);
  init.insert("record_readiness", words);
  // Each list gets one row whose label is the long text.
  init.insert("record_signals", QVariantList{QVariantMap{{"label", words}, {"value", 40}}});
  init.insert("record_intents", QVariantList{QVariantMap{{"label", words}, {"active", true}}});
  init.insert("record_artifacts", QVariantList{artifact(words, "Connection")});
  QmlHarness h("RecordScreen", init, QSize(960, 900));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  // Lays the page out before sizes and truncation are read.
  h.grab();

  // The name gives way before the Reflect button leaves its place at the right end.
  QQuickItem* owner = find_item(page, "owner_card");
  QQuickItem* reflect = find_item(page, "reflect_button");
  // The Reflect button's right edge stays 16 in from the owner card's right edge, however long the
  // name is.
  EXPECT_EQ(reflect->x() + reflect->width(), owner->width() - 16);
  // The name is cut and the summary holds at most two lines, so the card keeps its fixed 88.
  EXPECT_TRUE(find_item(page, "owner_display_name_text")->property("truncated").toBool());
  EXPECT_LE(find_item(page, "owner_summary_text")->property("lineCount").toInt(), 2);
  EXPECT_EQ(owner->height(), 88);
  // text_fit_faults lists the texts on the page that do not fit; an empty list means every one
  // fits.
  const QStringList faults = text_fit_faults(page);
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  h.save_png("record_page_alone_long_texts");
}

TEST(RecordPage, ArtifactCardsFollowTheRowsAndRaiseTheirIndex) {
  QmlHarness h("RecordScreen", page_size(), QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  // All three spies are set before any click, so each count starts at zero.
  QSignalSpy open(h.root(), SIGNAL(open_artifact(int)));
  QSignalSpy reflect(h.root(), SIGNAL(reflect()));
  QSignalSpy update(h.root(), SIGNAL(update_intent()));

  // A 300-character title is too wide for any card and must be cut.
  const QString long_title(300, QChar('W'));
  h.set("record_artifacts", QVariantList{artifact("Finished the marathon", "Achievement"),
                                         artifact(long_title, "Evidence", true),
                                         artifact("What the move taught me", "Reflection")});
  EXPECT_FALSE(shown(find_item(page, "artifacts_empty_note")));
  ASSERT_EQ(find_items(page, "artifact_title").size(), 3u);

  // Badge text and colour by the verified flag; translated labels keep the colours.
  struct Badge {
    const char* card;
    const char* text;
    const char* colour;
  };
  // Card 0 is unverified and card 1 is verified.
  for (const Badge& b : {Badge{"artifact_card_0", "Unverified", "#C9A84C"},
                         Badge{"artifact_card_1", "Verified", "#4ADE80"}}) {
    QQuickItem* badge = find_item(find_item(page, b.card), "artifact_badge");
    EXPECT_EQ(text_of(badge), b.text) << b.card;
    EXPECT_EQ(color_of(badge), b.colour) << b.card;
  }
  // New labels replace the badge texts, while the colour still follows the verified flag.
  h.set("record_verified_label", "Verifiziert");
  h.set("record_unverified_label", "Nicht verifiziert");
  EXPECT_EQ(text_of(find_item(find_item(page, "artifact_card_1"), "artifact_badge")), "Verifiziert");
  EXPECT_EQ(text_of(find_item(find_item(page, "artifact_card_0"), "artifact_badge")), "Nicht verifiziert");
  EXPECT_EQ(color_of(find_item(find_item(page, "artifact_card_0"), "artifact_badge")), "#C9A84C");

  // A long title is cut before the badge, which keeps its whole text.
  QQuickItem* card1 = find_item(page, "artifact_card_1");
  QQuickItem* title1 = find_item(card1, "artifact_title");
  QQuickItem* badge1 = find_item(card1, "artifact_badge");
  // The long title is cut, while the badge keeps all of its text. The title's right edge stays
  // left of the badge's left edge.
  EXPECT_TRUE(title1->property("truncated").toBool());
  EXPECT_FALSE(badge1->property("truncated").toBool());
  EXPECT_LT(title1->mapToItem(card1, QPointF(title1->width(), 0)).x(),
            badge1->mapToItem(card1, QPointF(0, 0)).x());
  EXPECT_EQ(text_of(find_item(card1, "artifact_type")), "Evidence");

  // Cards 52 high, 8 apart.
  QQuickItem* card0 = find_item(page, "artifact_card_0");
  QQuickItem* card2 = find_item(page, "artifact_card_2");
  // Cards are 52 high with an 8 gap between them.
  EXPECT_EQ(card0->height(), 52);
  EXPECT_EQ(top_in(page, card1) - bottom_in(page, card0), 8);
  h.save_png("record_page_alone_with_artifacts");

  // Any point of a card raises its own index, its frame's edge included.
  h.click(card2);
  // Clicks one pixel inside card 0's top-left corner, to reach the frame's edge rather than the
  // centre.
  h.click_at(card0->mapToScene(QPointF(1, 1)));
  // Indexes arrive in click order: 2, then 0.
  ASSERT_EQ(open.count(), 2);
  EXPECT_EQ(open.at(0).at(0).toInt(), 2);
  EXPECT_EQ(open.at(1).at(0).toInt(), 0);

  // Reflect and Update each raise only their own signal. open_artifact stays at 2.
  h.click(find_item(page, "reflect_button"));
  h.click(find_item(page, "update_button"));
  EXPECT_EQ(reflect.count(), 1);
  EXPECT_EQ(update.count(), 1);
  EXPECT_EQ(open.count(), 2);

  // Back to no rows: the empty note again and no card.
  h.set("record_artifacts", QVariantList{});
  EXPECT_TRUE(shown(find_item(page, "artifacts_empty_note")));
  EXPECT_TRUE(find_items(page, "artifact_title").empty());
}

TEST(RecordPage, SignalAndIntentCardsDrawTheirRows) {
  QmlHarness h("RecordScreen", page_size(900), QSize(960, 900));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);

  // Bar width is the value's share of the track, centred in it; the value is not clamped.
  struct Case {
    int value;
    const char* text;
  };
  // 150 is over 100, to show the bar is not clamped to its track.
  const Case cases[] = {{0, "0%"}, {50, "50%"}, {100, "100%"}, {150, "150%"}};
  QVariantList signal_rows;
  for (const Case& c : cases) signal_rows.push_back(QVariantMap{{"label", "Focus"}, {"value", c.value}});
  h.set("record_signals", signal_rows);
  h.grab();  // lays the cards out
  EXPECT_FALSE(shown(find_item(page, "signals_empty_note")));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].value);
    QQuickItem* card = find_item(page, QStringLiteral("signal_card_%1").arg(i));
    ASSERT_NE(card, nullptr);
    // For example, with the track at 960 - 64 = 896 and a value of 50, the bar is 448 wide at x =
    // (896 - 448) / 2 = 224. A value of 150 gives a 1344-wide bar at x = -224.
    EXPECT_EQ(card->height(), 44);
    EXPECT_EQ(text_of(find_item(card, "signal_value")), cases[i].text);
    QQuickItem* track = find_item(card, "signal_track");
    QQuickItem* bar = find_item(card, "signal_bar");
    EXPECT_EQ(track->width(), 960 - 64);
    EXPECT_NEAR(bar->width(), track->width() * cases[i].value / 100.0, 0.01);
    EXPECT_NEAR(bar->x(), (track->width() - bar->width()) / 2, 0.01);
  }
  // Signal cards are 10 apart.
  EXPECT_EQ(top_in(page, find_item(page, "signal_card_1")) -
                bottom_in(page, find_item(page, "signal_card_0")), 10);

  // One active intent and one inactive intent, to compare their two looks.
  h.set("record_intents", QVariantList{QVariantMap{{"label", "Lead a team"}, {"active", true}},
                                       QVariantMap{{"label", "Write more"}, {"active", false}}});
  h.grab();
  EXPECT_FALSE(shown(find_item(page, "intents_empty_note")));
  struct Look {
    const char* card;
    const char* fill;
    const char* border;
    const char* text;
    int weight;
  };
  // The active card is drawn bold (weight 700) in its own colours; the inactive card uses weight
  // 400.
  for (const Look& l : {Look{"intent_card_0", "#1A2A1A", "#2A4A2A", "#4ADE80", 700},
                        Look{"intent_card_1", "#0D1320", "#1E2430", "#506070", 400}}) {
    QQuickItem* card = find_item(page, l.card);
    ASSERT_NE(card, nullptr) << l.card;
    EXPECT_EQ(card->height(), 34);
    EXPECT_EQ(color_of(card), l.fill) << l.card;
    // The border colour is read through the card's border group property.
    EXPECT_EQ(color_of(card->property("border").value<QObject*>()), l.border) << l.card;
    QQuickItem* label = find_item(card, "intent_label");
    EXPECT_EQ(color_of(label), l.text) << l.card;
    EXPECT_EQ(label->property("font").value<QFont>().weight(), l.weight) << l.card;
  }
  // The intent cards follow the direction header row, 8 below the Update button.
  EXPECT_EQ(top_in(page, find_item(page, "intent_card_0")) -
                bottom_in(page, find_item(page, "update_button")), 8);
  h.save_png("record_page_alone_signals_intents");
}

TEST(RecordPage, SectionCardsShareExtraHeightAndLongListsScroll) {
  QmlHarness h("RecordScreen", page_size(1200), QSize(960, 1200));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);

  // Taller than the content: the owner card stays 88, the column fills the scroll area, and
  // the three section cards grow alike.
  QQuickItem* scroll = find_item(page, "record_scroll");
  QQuickItem* signals_card = find_item(page, "signals_card");
  QQuickItem* direction_card = find_item(page, "direction_card");
  EXPECT_EQ(find_item(page, "owner_card")->height(), 88);
  // The direction card ends 18 above the scroll area's bottom.
  EXPECT_NEAR(bottom_in(page, direction_card) + 18, bottom_in(page, scroll), 0.5);
  // signals_natural and direction_natural are the heights the page exposes for its cards' content.
  // Growth is the height minus that value, and it must match across the cards.
  const qreal signals_growth = signals_card->height() - page->property("signals_natural").toReal();
  const qreal direction_growth = direction_card->height() - page->property("direction_natural").toReal();
  EXPECT_GT(signals_growth, 100);
  EXPECT_NEAR(signals_growth, direction_growth, 0.01);

  // Many memories: only the cards in sight exist, and the end of the list is reachable.
  h.set("available_height", 685);
  h.window()->resize(960, 685);
  h.set("record_artifacts", artifacts(2000));
  h.process_events();
  // Fewer than 20 of the 2000 title items exist.
  const auto created = find_items(page, "artifact_title").size();
  EXPECT_GT(created, 0u);
  EXPECT_LT(created, 20u);
  // Once the content overflows, there is no extra height to share, so the signals card is back at
  // its natural height.
  EXPECT_NEAR(signals_card->height(), page->property("signals_natural").toReal(), 0.01);

  // Calls positionViewAtEnd by name on the scroll item, then grabs so the view relayouts at its
  // new position.
  QMetaObject::invokeMethod(scroll, "positionViewAtEnd");
  h.grab();
  // Runs pending deferred deletions so the delegates scrolled away are really gone before the
  // searches.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The last card exists and the first no longer does. The count stays under 20, so only the cards
  // in sight exist.
  EXPECT_NE(find_item(page, "artifact_card_1999"), nullptr);
  EXPECT_EQ(find_item(page, "artifact_card_0"), nullptr);
  EXPECT_LT(find_items(page, "artifact_title").size(), 20u);
  EXPECT_TRUE(shown(find_item(page, "direction_card")));
  h.save_png("record_page_alone_scrolled_to_end");
}

// ---- Evidence page -------------------------------------------------------------------------

TEST(EvidencePage, ShowsTheHeaderAndTheFixedCardFillingThePanel) {
  // Only the header texts are set; the card shows its defaults.
  QVariantMap init = page_size();
  init.insert("page_title", "Evidence");
  init.insert("page_body", "Proof attached to your memories.");
  QmlHarness h("EvidenceScreen", init, QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);

  EXPECT_EQ(text_of(find_item(page, "page_header_title")), "Evidence");
  EXPECT_EQ(text_of(find_item(page, "page_header_body")), "Proof attached to your memories.");
  QQuickItem* card = find_item(page, "evidence_empty_card");
  EXPECT_EQ(card->property("icon").toString(), "📎");
  EXPECT_EQ(card->property("title").toString(), "No evidence yet");
  EXPECT_EQ(card->property("body").toString(), "Evidence you attach to memories will appear here.");
  QQuickItem* panel = find_item(page, "evidence_panel");
  // 18 + 73 + 16 = 107, where 73 is the header height checked further down.
  EXPECT_EQ(panel->y(), 18 + 73 + 16);
  // The panel's bottom is at 685 - 18 = 667.
  EXPECT_EQ(bottom_in(page, panel), 685 - 18);
  // The card is 920 wide and 40 shorter than its panel.
  EXPECT_EQ(card->width(), 920);
  EXPECT_EQ(card->height(), panel->height() - 40);
  h.save_png("evidence_page_alone");

  // A taller page gives a taller panel and card; the header keeps its height. An empty body
  // hides the header's body line.
  h.set("available_height", 900);
  EXPECT_EQ(bottom_in(page, panel), 900 - 18);
  EXPECT_EQ(card->height(), panel->height() - 40);
  EXPECT_EQ(find_item(page, "evidence_header")->height(), 73);
  // An empty body hides its line.
  h.set("page_body", "");
  EXPECT_FALSE(shown(find_item(page, "page_header_body")));
}

// ---- Sharing page --------------------------------------------------------------------------

TEST(SharingPage, NoRulesShowsZerosAndTheEmptyStateFillingThePanel) {
  QVariantMap init = page_size();
  init.insert("sharing_empty", "No sharing rules yet.");
  init.insert("sharing_summary", "Each rule says who may see a memory.");
  QmlHarness h("SharingScreen", init, QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);

  // Each counter card, with the colour its count is drawn in.
  const std::pair<const char*, const char*> counters[] = {{"sharing_counter_private", "#7A8A9F"},
                                                          {"sharing_counter_shared", "#8794C7"},
                                                          {"sharing_counter_revoked", "#D44040"}};
  for (const auto& [name, colour] : counters) {
    QQuickItem* card = find_item(page, name);
    ASSERT_NE(card, nullptr) << name;
    EXPECT_EQ(card->height(), 64);
    // (920 - 16) / 3 ≈ 301.33 wide for each of the three cards.
    EXPECT_NEAR(card->width(), (920 - 16) / 3.0, 0.01);
    EXPECT_EQ(text_of(find_item(card, "sharing_counter_count")), "0") << name;
    EXPECT_EQ(color_of(find_item(card, "sharing_counter_count")), colour) << name;
  }
  EXPECT_EQ(text_of(find_item(find_item(page, "sharing_counter_shared"), "sharing_counter_label")), "Shared");

  // With no rules, the empty state shows and the rules list is not created.
  QQuickItem* empty = find_item(page, "sharing_empty_state");
  ASSERT_TRUE(shown(empty));
  EXPECT_EQ(empty->property("icon").toString(), "🔒");
  EXPECT_EQ(empty->property("title").toString(), "All Private");
  EXPECT_EQ(empty->property("body").toString(), "No sharing rules yet.");
  EXPECT_EQ(find_item(page, "sharing_rules_list"), nullptr);
  // The empty state fills the rules panel under its title line.
  QQuickItem* panel = find_item(page, "sharing_rules_panel");
  QQuickItem* title = find_item(page, "sharing_rules_title_line");
  // The empty state starts 8 under the title line and ends 20 above the panel's bottom.
  EXPECT_EQ(bottom_in(page, panel), 685 - 18);
  EXPECT_EQ(top_in(page, empty), top_in(page, title) + title->height() + 8);
  EXPECT_EQ(bottom_in(page, empty), bottom_in(page, panel) - 20);
  h.save_png("sharing_page_alone_empty");

  // A count is plain digits; empty titles take their lines away.
  h.set("sharing_revoked_count", 1234);
  EXPECT_EQ(text_of(find_item(find_item(page, "sharing_counter_revoked"), "sharing_counter_count")), "1234");
  // Without the overview title, the counter row sits 20 below its panel's top. Without the rules
  // title, the empty state sits 20 below the rules panel's top.
  h.set("sharing_overview_title", "");
  h.set("sharing_rules_title", "");
  EXPECT_FALSE(shown(find_item(page, "sharing_overview_title_line")));
  EXPECT_EQ(top_in(page, find_item(page, "sharing_counter_row")) -
                top_in(page, find_item(page, "sharing_overview_panel")), 20);
  EXPECT_EQ(top_in(page, empty), top_in(page, panel) + 20);

  // A longer summary makes the overview taller and the rules panel shorter by the same.
  const qreal overview_h = find_item(page, "sharing_overview_panel")->height();
  const qreal rules_h = panel->height();
  QString long_summary;
  for (int i = 0; i < 40; ++i) long_summary += QStringLiteral("Each rule says who may see a memory. ");
  h.set("sharing_summary", long_summary);
  const qreal growth = find_item(page, "sharing_overview_panel")->height() - overview_h;
  EXPECT_GT(growth, 10);
  EXPECT_NEAR(rules_h - panel->height(), growth, 0.01);
}

TEST(SharingPage, RuleCardsShowTheirRowAndRaiseTheirIndex) {
  QmlHarness h("SharingScreen", page_size(), QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  // The spy is set before the rows, so its count starts at zero.
  QSignalSpy toggle(h.root(), SIGNAL(toggle_share(int)));

  const QString long_title(300, QChar('W'));
  h.set("sharing_rules",
        QVariantList{sharing_row("m1", "Finished the marathon", "Private", "#7A8A9F", "Share"),
                     sharing_row("m2", long_title, "Shared", "#4ADE80", "Revoke", "Ana, Ben"),
                     sharing_row("m3", "Spring check-in", "Revoked", "#D44040", "Restore")});
  // Once there are rows, the list replaces the empty state.
  EXPECT_EQ(find_item(page, "sharing_empty_state"), nullptr);
  ASSERT_NE(find_item(page, "sharing_rules_list"), nullptr);

  struct Card {
    const char* name;
    const char* level;
    const char* colour;
    const char* action;
    const char* second_line;
  };
  // The second line is the kind followed by the row's targets.
  const Card cards[] = {{"sharing_rule_card_0", "Private", "#7A8A9F", "Share", "Memory · No one"},
                        {"sharing_rule_card_1", "Shared", "#4ADE80", "Revoke", "Memory · Ana, Ben"},
                        {"sharing_rule_card_2", "Revoked", "#D44040", "Restore", "Memory · No one"}};
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    QQuickItem* card = find_item(page, c.name);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->height(), 56);
    EXPECT_EQ(text_of(find_item(card, "sharing_rule_level")), c.level);
    EXPECT_EQ(color_of(find_item(card, "sharing_rule_level")), c.colour);
    EXPECT_EQ(color_of(find_item(card, "sharing_rule_badge")->property("border").value<QObject*>()), c.colour);
    EXPECT_EQ(color_of(find_item(card, "sharing_rule_action")->property("border").value<QObject*>()), "#2A3A4F");
    EXPECT_EQ(color_of(find_item(card, "sharing_rule_action_label")), "#E8EDF3");
    EXPECT_EQ(text_of(find_item(card, "sharing_rule_action_label")), c.action);
    EXPECT_EQ(text_of(find_item(card, "sharing_rule_targets")), c.second_line);
  }
  // Geometry of a card of width C: column 14 / C - 192, badge C - 166, button C - 86.
  QQuickItem* card1 = find_item(page, "sharing_rule_card_1");
  // With c = 920, the text column is 728 wide, the badge starts at x = 754 and the action button
  // at x = 834.
  const qreal c = card1->width();
  EXPECT_EQ(c, 920);
  EXPECT_EQ(find_item(card1, "sharing_rule_text_column")->width(), c - 192);
  EXPECT_EQ(find_item(card1, "sharing_rule_badge")->x(), c - 166);
  EXPECT_EQ(find_item(card1, "sharing_rule_action")->x(), c - 86);
  EXPECT_TRUE(find_item(card1, "sharing_rule_title")->property("truncated").toBool());
  // Cards start 64 apart, top to top.
  EXPECT_EQ(top_in(page, find_item(page, "sharing_rule_card_2")) - top_in(page, card1), 64);
  h.save_png("sharing_page_alone_with_rules");

  // Clicks on card 0's title and badge raise nothing. Only card 2's action button raises
  // toggle_share, with index 2.
  h.click(find_item(find_item(page, "sharing_rule_card_2"), "sharing_rule_action"));
  h.click(find_item(find_item(page, "sharing_rule_card_0"), "sharing_rule_title"));
  h.click(find_item(find_item(page, "sharing_rule_card_0"), "sharing_rule_badge"));
  ASSERT_EQ(toggle.count(), 1);
  EXPECT_EQ(toggle.at(0).at(0).toInt(), 2);

  // New rows: the cards take the rows of their positions.
  h.set("sharing_rules", QVariantList{sharing_row("m3", "Spring check-in", "Private", "#7A8A9F", "Share"),
                                      sharing_row("m1", "Finished the marathon", "Shared", "#4ADE80", "Revoke")});
  EXPECT_EQ(text_of(find_item(find_item(page, "sharing_rule_card_0"), "sharing_rule_title")), "Spring check-in");
  EXPECT_EQ(find_item(page, "sharing_rule_card_2"), nullptr);
  // The action on card 1 raises index 1, the new row position.
  h.click(find_item(find_item(page, "sharing_rule_card_1"), "sharing_rule_action"));
  ASSERT_EQ(toggle.count(), 2);
  EXPECT_EQ(toggle.at(1).at(0).toInt(), 1);
}

TEST(SharingPage, ManyRulesScrollInsideThePanelWithOnlyTheCardsInSight) {
  QmlHarness h("SharingScreen", page_size(), QSize(960, 685));
  ASSERT_TRUE(h.loaded()) << h.errors().toStdString();
  QQuickItem* page = page_item(h);
  QVariantList rows;
  // 3000 rows, all private, titled by their index.
  for (int i = 0; i < 3000; ++i) {
    rows.push_back(sharing_row(QStringLiteral("m%1").arg(i), QStringLiteral("Memory %1").arg(i),
                               "Private", "#7A8A9F", "Share"));
  }
  h.set("sharing_rules", rows);
  h.process_events();
  // The overview's position is recorded to check later that scrolling stays inside the list and
  // never moves the page.
  const qreal overview_y = find_item(page, "sharing_overview_panel")->y();
  // Fewer than 20 of the 3000 cards are created.
  EXPECT_LT(find_items(page, "sharing_rule_title").size(), 20u);

  QQuickItem* list = find_item(page, "sharing_rules_list");
  // Scrolls to the end, lays out, and runs the deferred deletions so the cards scrolled away are
  // gone.
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  h.grab();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(find_item(page, "sharing_rule_card_0"), nullptr);
  QQuickItem* last = find_item(page, "sharing_rule_card_2999");
  ASSERT_NE(last, nullptr);
  // The last card ends within the list's bottom edge, give or take half a pixel.
  EXPECT_LE(bottom_in(page, last), bottom_in(page, list) + 0.5);
  EXPECT_LT(find_items(page, "sharing_rule_title").size(), 20u);
  // The overview panel has not moved, so only the list scrolled.
  EXPECT_EQ(find_item(page, "sharing_overview_panel")->y(), overview_y);
  // The cards leave room for the scroll bar.
  EXPECT_LT(last->width(), list->width());
  // The spy starts here, so only the click below is counted.
  QSignalSpy toggle(h.root(), SIGNAL(toggle_share(int)));
  h.click(find_item(last, "sharing_rule_action"));
  ASSERT_EQ(toggle.count(), 1);
  // The index raised is the row's position in the 3000-row list.
  EXPECT_EQ(toggle.at(0).at(0).toInt(), 2999);
  h.save_png("sharing_page_alone_scrolled");
}

}  // namespace
}  // namespace kw::test
