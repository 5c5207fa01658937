// The about page on its own: the header, the tab bar and the four tab bodies, the package list
// and the package details panel, driven through the page's properties and signal with clicks
// and keys as the owner would do them.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>

#include "pages/page_support.h"
#include "support/qml_harness.h"

namespace kw::test {
namespace {

// Builds one package record in the shape the page reads for a row and for the details panel.
// starts_group marks the first row of a group, which the connections tab draws with a group header
// above the line. The defaults give a scopes value and a one-sentence description, so a caller
// sets only what its case checks.
QVariantMap package(const QString& name, const QString& type, const QString& group,
                    bool starts_group, const QString& scopes = "read",
                    const QString& description = "What it is.") {
  // name, type and scopes fill a row's cells; group is the header text; description is shown only
  // in the details panel, never in a row.
  return QVariantMap{{"description", description}, {"group", group},   {"name", name},
                     {"scopes", scopes},           {"type", type},     {"starts_group", starts_group}};
}

// Two groups of two, as the controller orders them.
QVariantList four_packages() {
  // Rows 0 and 2 start their groups and so get headers. Every record differs in name, type and
  // scopes, so a row or panel that shows the wrong record fails the text checks.
  return QVariantList{package("keepwell.alpha", "Artifact", "Artifacts", true, "read, share",
                              "The first artifact."),
                      package("keepwell.beta", "Artifact", "Artifacts", false, "read"),
                      package("Gamma", "App", "Apps", true, "inbox:write",
                              "An app that drops items into the inbox."),
                      package("Delta", "App", "Apps", false, "inbox:write, outbound:read")};
}

// 960 matches the harness window width. The default height of 685 leaves 685 - 157 = 528 for the
// tab-body area below the header and tab bar. The tests pass 300 or 320 when a tab must scroll.
QVariantMap page_props(int height = 685) {
  return QVariantMap{{"content_width", 960}, {"available_height", height}, {"title", "About Keepwell"}};
}

// Maps the item's own rectangle into ref's coordinates, so geometry is compared however deeply the
// item is nested. A null item gives an empty rectangle, which makes the comparison fail instead of
// crashing.
QRectF rect_in(QQuickItem* ref, QQuickItem* item) {
  return item ? item->mapRectToItem(ref, QRectF(0, 0, item->width(), item->height())) : QRectF();
}

// Listed in left-to-right button order: the button at index n starts at x = 6 + 124 * n inside the
// tab bar.
const char* const kTabs[] = {"support", "principles", "manifest", "connections"};

class AboutPage : public ::testing::Test {
 protected:
  // The window takes the page width of 960 and the height the page is given. settle runs before
  // the first measurement so that positioned items already have their places.
  void load(const QVariantMap& props = page_props()) {
    h_ = std::make_unique<QmlHarness>("AboutScreen", props,
                                      QSize(960, props.value("available_height").toInt()));
    ASSERT_TRUE(h_->loaded());
    settle();
  }
  // Positioners place their children when a frame is prepared.
  void settle() { h_->grab(); }
  // The root is the page item itself, and every lookup by objectName searches beneath it.
  QQuickItem* page() const { return qobject_cast<QQuickItem*>(h_->root()); }
  QQuickItem* find(const QString& name) const { return find_item(page(), name); }
  // Bodies are named about_<tab>_tab. Only the active tab's body exists, so a null result is how
  // the tests see that a tab is hidden.
  QQuickItem* body(const char* tab) const { return find(QStringLiteral("about_%1_tab").arg(tab)); }
  // The flickable of a tab's scroll view.
  QQuickItem* flick(const char* tab) const {
    QQuickItem* view = body(tab);
    return view ? view->property("contentItem").value<QQuickItem*>() : nullptr;
  }
  // Settles first so the item has its final position when the harness clicks at it. A missing item
  // is reported by its name.
  void click(const QString& name) {
    settle();
    QQuickItem* item = find(name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    h_->click(item);
  }
  // The headings of a card, by the card's objectName.
  QStringList headings_in(const QString& card) const {
    // Collects the texts in find order. Callers take .value(0), which gives an empty string when
    // the card has no heading, so a missing heading fails the text check.
    QStringList out;
    for (QQuickItem* h : find_items(find(card), "about_heading")) out << text_of(h);
    return out;
  }

  // Each load replaces this, which also destroys the previous page.
  std::unique_ptr<QmlHarness> h_;
};

// The vertical stack is header 18..91, tab bar 105..143 and body area 157..685, each part 14 below
// the one before. The four 120-wide buttons step by 124 from x = 6, so the last one spans
// 378..498.
TEST_F(AboutPage, FrameHeaderAndTabBarGeometry) {
  load();
  QQuickItem* p = page();
  EXPECT_EQ(rect_in(p, find("about_header")), QRectF(0, 18, 960, 73));
  EXPECT_EQ(rect_in(p, find("about_tab_bar")), QRectF(0, 105, 960, 38));
  EXPECT_EQ(rect_in(p, find("about_body_area")), QRectF(0, 157, 960, 528));
  for (int n = 0; n < 4; ++n) {
    QQuickItem* tab = find(QStringLiteral("tab_") + kTabs[n]);
    EXPECT_EQ(rect_in(find("about_tab_bar"), tab), QRectF(6 + 124 * n, 5, 120, 28)) << kTabs[n];
  }
  // The support body fills the tab-body area.
  EXPECT_EQ(rect_in(p, body("support")), QRectF(0, 157, 960, 528));

  // The header: the page title, no action button, a body line only while there is a body.
  EXPECT_EQ(text_of(find("page_header_title")), "About Keepwell");
  // The header has neither an action button nor a body line while page_body is unset.
  EXPECT_EQ(find("page_header_action"), nullptr);
  EXPECT_EQ(find("page_header_body"), nullptr);
  h_->set("page_body", "Why Keepwell exists.");
  // Setting page_body creates the body line; it does not need to exist beforehand.
  EXPECT_EQ(text_of(find("page_header_body")), "Why Keepwell exists.");

  // A shorter content area shortens only the tab-body area.
  h_->set("available_height", 400);
  settle();
  // 400 - 157 = 243: the header and tab bar keep their places, and only the body area loses
  // height.
  EXPECT_EQ(rect_in(p, find("about_body_area")), QRectF(0, 157, 960, 243));
  EXPECT_EQ(rect_in(p, body("support")).height(), 243);
}

// A label falls back to its built-in text only for an empty string. Whitespace and non-ASCII texts
// are shown exactly as given.
TEST_F(AboutPage, TabLabelsFallBackOnlyWhenExactlyEmpty) {
  load();
  struct Case {
    const char* tab;
    const char* prop;
    const char* literal;
  };
  // The properties are named tab_<id>. The first tab's built-in label differs from its id.
  const Case cases[] = {{"support", "tab_support", "About"},
                        {"principles", "tab_principles", "Principles"},
                        {"manifest", "tab_manifest", "Manifest"},
                        {"connections", "tab_connections", "Connections"}};
  // Kept so the check at the end can show that changing the labels did not rebuild the body.
  QQuickItem* shown_body = body("support");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    QQuickItem* label = find_item(find(QStringLiteral("tab_") + c.tab), "tab_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text_of(label), c.literal);
    // Two spaces are not empty, so the label shows them instead of the fallback.
    h_->set(c.prop, "  ");
    EXPECT_EQ(text_of(label), "  ");
    h_->set(c.prop, "Übersetzt");
    EXPECT_EQ(text_of(label), "Übersetzt");
    h_->set(c.prop, "");
    EXPECT_EQ(text_of(label), c.literal);
  }
  // New texts change in place: the body is not rebuilt and the tab stays.
  EXPECT_EQ(body("support"), shown_body);
  EXPECT_EQ(h_->get("active_tab").toString(), "support");
}

// Goes through the tabs by clicks with packages loaded, to check that the package list does not
// disturb the tab state.
TEST_F(AboutPage, EachTabHighlightsItsButtonAndShowsOnlyItsBody) {
  load();
  h_->set("packages", four_packages());
  auto expect_selected = [&](const QString& selected) {
    for (const char* tab : kTabs) {
      SCOPED_TRACE(tab);
      QQuickItem* button = find(QStringLiteral("tab_") + tab);
      const bool on = selected == tab;
      // The alpha is checked on the next line, so an unselected fill must be fully transparent,
      // not just black.
      EXPECT_EQ(color_of(find_item(button, "tab_fill")), on ? "#C9A84C" : "#000000");
      EXPECT_EQ(find_item(button, "tab_fill")->property("color").value<QColor>().alpha(), on ? 255 : 0);
      EXPECT_EQ(color_of(find_item(button, "tab_label")), on ? "#0A0F18" : "#7A8A9F");
      // The body exists exactly when its tab is selected; the bodies of the other tabs are absent.
      EXPECT_EQ(body(tab) != nullptr, on);
    }
  };
  expect_selected("support");
  // The order jumps between tabs that are not neighbours, goes back to the first tab and visits
  // one tab twice. This catches state left behind by the previous tab.
  for (const char* tab : {"principles", "connections", "manifest", "support", "connections"}) {
    SCOPED_TRACE(tab);
    click(QStringLiteral("tab_") + tab);
    EXPECT_EQ(h_->get("active_tab").toString(), tab);
    expect_selected(tab);
    // A second click on the selected tab changes nothing, the body included.
    QQuickItem* shown_body = body(tab);
    click(QStringLiteral("tab_") + tab);
    EXPECT_EQ(body(tab), shown_body);
  }
  // Tab clicks leave the package selection alone.
  EXPECT_EQ(h_->get("selected_package").toInt(), -1);

  // A tab id that names no tab: no highlight, an empty tab-body area.
  h_->set("active_tab", "Support");
  // Ids are matched exactly, so an id that differs only in case lights no button and leaves every
  // body absent.
  expect_selected("");
}

// With a height of 300, each long tab scrolls. A tab is scrolled down, hidden, then shown again,
// and must come back at the top.
TEST_F(AboutPage, ATabShownAgainStartsAtTheTop) {
  load(page_props(300));
  for (const char* tab : {"principles", "manifest", "support"}) {
    SCOPED_TRACE(tab);
    h_->set("active_tab", tab);
    settle();
    QQuickItem* f = flick(tab);
    ASSERT_NE(f, nullptr);
    // The content must be taller than the view so that contentY 80 is reachable. Otherwise the
    // reset check below would pass trivially.
    ASSERT_GT(f->property("contentHeight").toDouble(), f->height());
    f->setProperty("contentY", 80);
    h_->set("active_tab", "connections");
    h_->set("active_tab", tab);
    settle();
    // The flickable is looked up again because a body that is shown again may be a new item.
    EXPECT_EQ(flick(tab)->property("contentY").toDouble(), 0);
  }
}

TEST_F(AboutPage, SupportTabTextsFallBackAndTheButtonOpensFeedback) {
  load();
  struct Case {
    const char* prop;
    QString card;     // the card holding the text
    QString text;     // objectName of the text; empty: the card's heading
    const char* literal;
  };
  // Titles are read from their card's heading; the bodies and the contact line are read from named
  // texts.
  const Case cases[] = {
      {"mission_title", "mission_card", "", "Your Memory Vault"},
      {"support_title", "support_card", "", "We Want to Hear From You"},
      {"mission_body", "mission_card", "mission_text",
       "Keepwell is a personal memory vault — preserving what matters to you: breakthroughs, "
       "failures, risks, confidence-building moments, and identity. The real story underneath "
       "the polished resume. Open by default, secured at checkpoints you control. No one asks "
       "who you are to let you use it."},
      {"support_contact", "support_card", "contact_line", "support@keepwell.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prop);
    auto shown_text = [&]() {
      // An empty text name selects the first heading of the card.
      return c.text.isEmpty() ? headings_in(c.card).value(0) : text_of(find(c.text));
    };
    EXPECT_EQ(shown_text(), QString::fromUtf8(c.literal));
    // A single space counts as a value and is shown; only the empty string brings back the
    // fallback.
    h_->set(c.prop, " ");
    EXPECT_EQ(shown_text(), " ");
    h_->set(c.prop, "Translated");
    EXPECT_EQ(shown_text(), "Translated");
    h_->set(c.prop, "");
    EXPECT_EQ(shown_text(), QString::fromUtf8(c.literal));
  }
  // The maker card's heading and its two texts are fixed and have no property.
  EXPECT_EQ(headings_in("maker_card"), QStringList{"Built by Meridianum"});
  EXPECT_EQ(find_items(page(), "maker_text").size(), 2u);
  EXPECT_EQ(text_of(find("web_line")), "keepwell.example");
  EXPECT_EQ(color_of(find("contact_line")), "#C9A84C");
  // wrapMode 0 is Text.NoWrap, so the contact line never breaks. The widening test below relies on
  // this.
  EXPECT_EQ(find("contact_line")->property("wrapMode").toInt(), 0);

  // The button: a click raises open_feedback once; keys never do, the button takes no focus.
  QSignalSpy feedback(h_->root(), SIGNAL(open_feedback()));
  QQuickItem* button = find("feedback_button");
  // The button has a fixed size of 180x32, whatever its label.
  EXPECT_EQ(button->size(), QSizeF(180, 32));
  EXPECT_EQ(text_of(find("feedback_button_label")), "Share Your Feedback");
  // The keys are sent before any click. A key that triggered the button would show up as a nonzero
  // count here.
  for (int key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) h_->key(key);
  EXPECT_EQ(feedback.count(), 0);
  click("feedback_button");
  // One click raises the signal exactly once.
  EXPECT_EQ(feedback.count(), 1);
  EXPECT_FALSE(button->hasActiveFocus());
  // The page itself changes nothing: the slot answers the signal.
  EXPECT_EQ(h_->get("active_tab").toString(), "support");
}

// At a height of 1000 the body area is 843 high, more than the cards need. Only the support card
// stretches, and it spreads the extra height evenly over three gaps.
TEST_F(AboutPage, SupportCardTakesTheSurplusInThreeEqualGaps) {
  load(page_props(1000));
  QQuickItem* view = body("support");
  QQuickItem* card = find("support_card");
  QQuickItem* paragraph = find("support_text");
  QQuickItem* contact = find("contact_line");
  QQuickItem* web = find("web_line");
  QQuickItem* button = find("feedback_button");
  const QRectF card_r = rect_in(view, card);
  // The support card reaches down to 12 + 20 above the bottom of the visible area, the button
  // 20 above the card's bottom edge; the other cards keep their own heights.
  EXPECT_NEAR(card_r.bottom(), view->height() - 32, 0.5);
  EXPECT_NEAR(rect_in(card, button).bottom(), card_r.height() - 20, 0.5);
  // Each gap subtracts the fixed spacing between its two items: 8, 8, and 8 + 4 + 8 before the
  // button. Only the share of the surplus is left to compare.
  const double gap1 = rect_in(card, contact).top() - rect_in(card, paragraph).bottom() - 8;
  const double gap2 = rect_in(card, web).top() - rect_in(card, contact).bottom() - 8;
  const double gap3 = rect_in(card, button).top() - rect_in(card, web).bottom() - 8 - 4 - 8;
  // More than 10 shows that the surplus really reached the gaps, not only the card's bottom
  // margin.
  EXPECT_GT(gap1, 10);
  EXPECT_NEAR(gap1, gap2, 0.5);
  EXPECT_NEAR(gap2, gap3, 0.5);
  const QRectF mission = rect_in(view, find("mission_card"));
  const QRectF maker = rect_in(view, find("maker_card"));
  EXPECT_EQ(mission.top(), 0);
  // The cards are stacked 12 apart from the top of the view: mission, maker, support.
  EXPECT_EQ(maker.top(), mission.bottom() + 12);
  EXPECT_EQ(card_r.top(), maker.bottom() + 12);
  // 920 is the 960-wide column less 20 on each side.
  EXPECT_NEAR(rect_in(view, find("mission_text")).width(), 920, 0.5);
  h_->save_png("about_support_tall");

  // In a low page the column scrolls, and no gaps open.
  h_->set("available_height", 320);
  // At 320 the body area is 163 high, too short for the cards, so there is no surplus.
  settle();
  QQuickItem* f = flick("support");
  const double content_h = f->property("contentHeight").toDouble();
  EXPECT_GT(content_h, f->height());
  // Without a surplus, each gap shrinks back to the fixed spacing of 8.
  EXPECT_NEAR(rect_in(card, contact).top(), rect_in(card, paragraph).bottom() + 8, 0.5);
  // The card is mapped into the flickable's content item, so its bottom is measured in content
  // coordinates, independent of the current scroll.
  EXPECT_NEAR(card->mapRectToItem(f->property("contentItem").value<QQuickItem*>(),
                                  QRectF(0, 0, card->width(), card->height())).bottom(),
              content_h - 32, 0.5);
}

TEST_F(AboutPage, AOneLineTextWiderThanTheColumnWidensItAndScrollsSideways) {
  load();
  // The 200 w characters make the single line wider than the 960 column for any usual font; the
  // assertion below confirms this.
  const QString wide = QString("contact-") + QString(200, QChar('w')) + "@keepwell.example";
  h_->set("support_contact", wide);
  settle();
  QQuickItem* contact = find("contact_line");
  QQuickItem* f = flick("support");
  // need is the line's natural width plus 20 on each side. The content, the card and every text
  // follow it instead of staying at 960.
  const double need = contact->implicitWidth() + 40;
  ASSERT_GT(need, 960);
  EXPECT_NEAR(f->property("contentWidth").toDouble(), need, 1);
  EXPECT_NEAR(find("support_card")->width(), need, 1);
  EXPECT_NEAR(contact->width(), need - 40, 1);
  // The wrapped texts re-wrap to the wider column.
  EXPECT_NEAR(find("mission_text")->width(), need - 40, 1);
  // The widened line still fits on a single line.
  EXPECT_EQ(contact->property("lineCount").toInt(), 1);
}

// The four principle cards are fixed texts, checked by heading and by exact length, in a 300-high
// page so that the tab scrolls.
TEST_F(AboutPage, PrinciplesTabHoldsFourFixedCards) {
  load(page_props(300));
  h_->set("active_tab", "principles");
  settle();
  const QStringList headings = {"Person-Centered by Design", "The Whole Person, Not Just Credentials",
                                "Abundance Over Scarcity", "Open by Default"};
  const int lengths[] = {293, 306, 774, 205};
  auto check = [&]() {
    std::vector<QQuickItem*> cards = find_items(page(), "principle_card");
    ASSERT_EQ(cards.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      std::vector<QQuickItem*> hs = find_items(cards[i], "about_heading");
      ASSERT_EQ(hs.size(), 1u);
      EXPECT_EQ(text_of(hs[0]), headings[i]);
      QQuickItem* text = find_item(cards[i], "principle_text");
      // The lengths pin the exact texts without repeating them here.
      EXPECT_EQ(text_of(text).size(), lengths[i]);
      EXPECT_EQ(text->width(), 920);
      // Every text is 920 wide and wraps to more than one line.
      EXPECT_GT(text->property("lineCount").toInt(), 1);
    }
    // The third card holds three paragraphs, separated by two blank lines.
    EXPECT_EQ(text_of(find_item(cards[2], "principle_text")).count("\n\n"), 2);
  };
  check();
  // No page text reaches the tab.
  for (const char* prop : {"mission_title", "manifest_title", "tab_principles", "support_title"})
    h_->set(prop, "Übersetzt");
  // Every assertion runs again, so a fixed text that picked up one of the properties just set
  // would fail here.
  check();

  // Scrolled to the end, the last card ends 32 above the bottom of the visible area.
  QQuickItem* f = flick("principles");
  const double content_h = f->property("contentHeight").toDouble();
  ASSERT_GT(content_h, f->height());
  // The largest contentY scrolls the view to the very end of the content.
  f->setProperty("contentY", content_h - f->height());
  settle();
  QQuickItem* last = find_items(page(), "principle_card").back();
  // 32 is the 12 spacing plus 20 margin seen on the support tab.
  EXPECT_NEAR(rect_in(f, last).bottom(), f->height() - 32, 0.5);
}

TEST_F(AboutPage, ManifestTabShowsTheManifestAndTheVocabularyReference) {
  load();
  h_->set("active_tab", "manifest");
  settle();
  // The heading falls back like the other titles, and a single space is again kept as a value.
  auto heading = [&]() { return headings_in("manifest_card").value(0); };
  auto body_text = [&]() { return text_of(find("manifest_text")); };
  EXPECT_EQ(heading(), "The Keepwell Manifest");
  h_->set("manifest_title", " ");
  EXPECT_EQ(heading(), " ");
  h_->set("manifest_title", "Das Keepwell-Manifest");
  EXPECT_EQ(heading(), "Das Keepwell-Manifest");
  // The fallback text: five paragraphs with a blank line between each pair.
  EXPECT_EQ(body_text().count("\n\n"), 4);
  EXPECT_TRUE(body_text().startsWith("Lodestar is rooted in abundance"));
  // A set body replaces the whole fallback; it is compared exactly.
  h_->set("manifest_body", "Ein Manifest.");
  EXPECT_EQ(body_text(), "Ein Manifest.");

  EXPECT_EQ(headings_in("vocabulary_card"), QStringList{"Vocabulary Reference"});
  EXPECT_TRUE(text_of(find("vocabulary_intro")).startsWith("Lodestar uses four open standards"));
  // Each name is followed by two spaces and then its long form in parentheses.
  const QStringList names = {"Lodestar Vocabulary  (vocab/terms)",
                             "CEDS  (Common Education Data Standards)",
                             "CTDL  (Credential Transparency Description Language)",
                             "CTDL-ASN  (Achievement Standards Network)"};
  const QStringList paths = {"/vocab/terms/", "/", "/ctdl/terms/", "/ctdlasn/terms/"};
  // The first block has three lines and the others four. Each block opens with its namespace line
  // and ends with a line that starts with its scope label.
  const int lines[] = {3, 4, 4, 4};
  std::vector<QQuickItem*> name_lines = find_items(page(), "vocabulary_name");
  std::vector<QQuickItem*> blocks = find_items(page(), "vocabulary_block");
  ASSERT_EQ(name_lines.size(), 4u);
  ASSERT_EQ(blocks.size(), 4u);
  // Capture 1 is everything after the host, beginning with a slash and containing no whitespace.
  // Only the paths are compared; the host only has to be lowercase letters, digits, dots or
  // hyphens.
  const QRegularExpression address(R"(^Namespace: https://[a-z0-9.-]+(/\S*)$)");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text_of(name_lines[i]), names[i]);
    EXPECT_EQ(color_of(name_lines[i]), "#C9A84C");
    const QStringList block = text_of(blocks[i]).split('\n');
    EXPECT_EQ(block.size(), lines[i]);
    const auto m = address.match(block.value(0));
    ASSERT_TRUE(m.hasMatch()) << block.value(0).toStdString();
    EXPECT_EQ(m.captured(1), paths[i]);
    EXPECT_TRUE(block.last().startsWith("Scope: "));
  }
  // The platform's own vocabulary names fourteen terms, each one upper camel case word.
  const QString terms = text_of(blocks[0]).split('\n').value(1);
  ASSERT_TRUE(terms.startsWith("Terms defined: "));
  const QStringList term_list = terms.mid(15).split(", ");
  EXPECT_EQ(term_list.size(), 14);
  for (const QString& t : term_list)
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]+([A-Z][a-z]+)*$").match(t).hasMatch()) << t.toStdString();
  // Three rules between the four entries, none after the last.
  int rules = 0;
  // Only rules that are shown count, so a rule after the last entry that exists but is hidden
  // still passes.
  for (QQuickItem* r : find_items(page(), "vocabulary_rule")) rules += shown(r) ? 1 : 0;
  EXPECT_EQ(rules, 3);

  // A view narrower than the name lines: they stay on one line and the view scrolls sideways.
  h_->set("content_width", 300);
  settle();
  QQuickItem* f = flick("manifest");
  // At a content width of 300 the view is narrower than its content, so the view scrolls sideways
  // instead of wrapping the names.
  EXPECT_GT(f->property("contentWidth").toDouble(), f->width());
  for (QQuickItem* n : name_lines) EXPECT_EQ(n->property("lineCount").toInt(), 1);
}

TEST_F(AboutPage, ConnectionsTabTextsHeadsAndRows) {
  load();
  h_->set("active_tab", "connections");
  settle();
  struct Case {
    const char* prop;
    const char* item;  // empty: the endpoint card's heading
    const char* literal;
  };
  const Case cases[] = {
      {"endpoint_label", "", "RDF Exchange Endpoint"},
      {"endpoint_body", "endpoint_text",
       "Keepwell publishes artifacts through a file-based pub/sub RDF exchange. Each artifact is "
       "serialized as JSON-LD and placed in a named exchange package. Connected applications "
       "subscribe to package scopes and receive typed RDF payloads."},
      {"exchange_title", "packages_title", "Connected Packages"},
      {"col_package", "head_package", "Package"},
      {"col_category", "head_category", "Type"},
      {"col_scopes", "head_scopes", "Scopes"},
  };
  // The facts block is read once. It has no property among the cases below.
  const QString facts = text_of(find("exchange_facts"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prop);
    auto shown_text = [&]() {
      // *c.item is the test for an empty C string; an empty one reads the endpoint card's heading.
      return *c.item ? text_of(find(c.item)) : headings_in("endpoint_card").value(0);
    };
    EXPECT_EQ(shown_text(), c.literal);
    h_->set(c.prop, " ");
    EXPECT_EQ(shown_text(), " ");
    h_->set(c.prop, "Übersetzt");
    EXPECT_EQ(shown_text(), "Übersetzt");
    h_->set(c.prop, "");
    EXPECT_EQ(shown_text(), c.literal);
  }
  // The body literal has exactly 233 characters.
  EXPECT_EQ(QString(cases[1].literal).size(), 233);
  EXPECT_EQ(facts.split('\n').size(), 4);
  EXPECT_TRUE(facts.startsWith("Exchange path: data/rdf_exchange/"));

  // No rows: the card ends 14 below the separator.
  QQuickItem* card = find("packages_card");
  // With no rows, the card's bottom padding of 14 follows straight after the header separator.
  EXPECT_EQ(rect_in(card, find("packages_separator")).bottom() + 14, card->height());
  EXPECT_EQ(find("package_row_0"), nullptr);

  // The heads stand over the rows' cells.
  QQuickItem* heads = find("packages_heads");
  // The heads are inset by 14 on both sides, giving 960 - 28 = 932. The columns are package
  // 0..150, type 158..226 and scopes 234..906, each 8 apart. That leaves 906 + 8 = 914..932 for
  // the 18-wide mark in the rows.
  EXPECT_EQ(rect_in(card, heads).x(), 14);
  EXPECT_EQ(heads->width(), 932);
  EXPECT_EQ(rect_in(heads, find("head_package")), QRectF(0, 0, 150, find("head_package")->height()));
  EXPECT_EQ(find("head_category")->x(), 158);
  EXPECT_EQ(find("head_category")->width(), 68);
  EXPECT_EQ(find("head_scopes")->x(), 234);
  EXPECT_EQ(find("head_scopes")->width(), 672);

  h_->set("packages", four_packages());
  settle();
  // Row 0 begins right where the header separator ends, and each following row begins where the
  // previous one ends.
  const double first_y = rect_in(card, find("packages_separator")).bottom();
  double y = first_y;
  const bool starts[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QQuickItem* row = find(QStringLiteral("package_row_%1").arg(i));
    ASSERT_NE(row, nullptr);
    const QVariantMap rec = four_packages()[i].toMap();
    // A row that starts a group is 63 high: a 28 header, then the 34 line at y 28, then 1 more for
    // the separator. Other rows are 34 + 1 = 35.
    EXPECT_EQ(rect_in(card, row), QRectF(14, y, 932, starts[i] ? 63 : 35));
    y += row->height();
    QQuickItem* header = find_item(row, "group_header");
    EXPECT_EQ(header != nullptr, starts[i]);
    if (header) {
      EXPECT_EQ(text_of(find_item(header, "group_text")), rec["group"].toString());
      EXPECT_EQ(color_of(header), "#1A2332");
    }
    QQuickItem* line = find_item(row, "package_line");
    EXPECT_EQ(rect_in(row, line), QRectF(0, starts[i] ? 28 : 0, 932, 34));
    EXPECT_EQ(rect_in(line, find_item(row, "package_name")), QRectF(0, 8, 150, 18));
    EXPECT_EQ(rect_in(line, find_item(row, "package_type")), QRectF(158, 8, 68, 18));
    EXPECT_EQ(rect_in(line, find_item(row, "package_scopes")), QRectF(234, 8, 672, 18));
    EXPECT_EQ(rect_in(line, find_item(row, "package_mark")), QRectF(914, 8, 18, 18));
    EXPECT_EQ(text_of(find_item(row, "package_name")), rec["name"].toString());
    EXPECT_EQ(text_of(find_item(row, "package_type")), rec["type"].toString());
    EXPECT_EQ(text_of(find_item(row, "package_scopes")), rec["scopes"].toString());
    // The separator closes the row at its bottom edge.
    EXPECT_EQ(rect_in(row, find_item(row, "package_separator")).bottom(), row->height());
  }
  // The card ends 14 below the last row, as it did below the separator when there were no rows.
  EXPECT_EQ(card->height(), y + 14);

  // A list replaced by a shorter one drops the rows that are gone.
  h_->set("packages", QVariantList{four_packages()[2]});
  // The rows are named by their index in the new list, so the single remaining record appears as
  // row 0.
  settle();
  EXPECT_NE(find("package_row_0"), nullptr);
  EXPECT_EQ(find("package_row_1"), nullptr);
  EXPECT_EQ(text_of(find_item(find("package_row_0"), "package_name")), "Gamma");
}

// The connections tab over a stand-in page, so that a click can reach the line of the row
// that is already selected (on the real page the details panel lies over it).
const char* const kRowBench = R"(
import QtQuick
import Keepwell

Item {
    id: bench
    width: 960
    height: 600
    property var packages: []
    property int selected_package: -1
    property string endpoint_label
    property string endpoint_body
    property string exchange_title
    property string col_package
    property string col_category
    property string col_scopes

    AboutConnectionsTab {
        objectName: "tab"
        width: 960; height: 600
        screen: bench
    }
}
)";

// The bench declares the properties the tab reads through screen. Clicks on a line write
// selected_package back onto the bench, where the test reads it. A click on the selected row
// clears the selection; a click on another row moves the selection straight there.
TEST(AboutPackageRows, AClickSelectsTheRowAndASecondClickClearsIt) {
  QmlHarness h(write_qml_fixture("AboutRowBench.qml", kRowBench), {}, QSize(960, 600));
  ASSERT_TRUE(h.loaded());
  QQuickItem* bench = qobject_cast<QQuickItem*>(h.root());
  h.set("packages", four_packages());
  h.grab();
  // The line is the clickable and highlighted part of a row, not the whole row with its header.
  auto line = [&](int i) { return find_item(find_item(bench, QStringLiteral("package_row_%1").arg(i)), "package_line"); };
  auto expect_highlight = [&](int selected) {
    for (int i = 0; i < 4; ++i) {
      const QColor c = line(i)->property("color").value<QColor>();
      // A row counts as highlighted only when it is opaque and has this exact colour. QColor::name
      // gives lowercase hex, hence toUpper.
      EXPECT_EQ(c.alpha() == 255 && c.name().toUpper() == "#1A2332", i == selected) << "row " << i;
    }
  };
  expect_highlight(-1);
  struct Step {
    int click_row;
    int expect;
  };
  // Select 2, clear it, select 2 again, switch straight to 0, then to 3, and clear 3.
  const Step steps[] = {{2, 2}, {2, -1}, {2, 2}, {0, 0}, {3, 3}, {3, -1}};
  for (const Step& s : steps) {
    h.click(line(s.click_row));
    EXPECT_EQ(h.get("selected_package").toInt(), s.expect) << "click on row " << s.click_row;
    expect_highlight(s.expect);
  }
  // The group header and the separator take no clicks.
  h.set("selected_package", 1);
  // find_item returns the first group header, which belongs to row 0.
  h.click(find_item(bench, "group_header"));
  h.click(find_item(find_item(bench, "package_row_1"), "package_separator"));
  EXPECT_EQ(h.get("selected_package").toInt(), 1);
  // A selection that names no row highlights none.
  h.set("selected_package", 5);
  // Index 5 is past the four rows, so no line is highlighted.
  expect_highlight(-1);
  // Empty fields leave blank cells; an empty group leaves the bar without text.
  h.set("packages", QVariantList{package("", "", "", true, "")});
  h.grab();
  QQuickItem* row = find_item(bench, "package_row_0");
  // A row with an empty group still starts a group. It keeps the full 63 height and a header bar
  // that shows no text.
  EXPECT_EQ(row->height(), 63);
  EXPECT_EQ(text_of(find_item(row, "group_text")), "");
  // The mark is fixed and does not depend on the record's fields.
  EXPECT_EQ(text_of(find_item(row, "package_mark")), ">");
}

// The panel exists only while 0 <= selected < row count: -1, 4 and 9 fall outside four rows, and 0
// falls outside an empty list.
TEST_F(AboutPage, DetailsPanelShowsWhileTheSelectionNamesARow) {
  load();
  struct Case {
    int rows;
    int selected;
    bool shown;
  };
  const Case cases[] = {{4, -1, false}, {4, 4, false}, {4, 9, false}, {4, 3, true},
                        {4, 0, true},   {0, 0, false}, {1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, selected " << c.selected);
    // mid(0, rows) keeps a prefix, so the indices still match four_packages() when the expected
    // record is read.
    h_->set("packages", four_packages().mid(0, c.rows));
    h_->set("selected_package", c.selected);
    QQuickItem* panel = find("package_details");
    EXPECT_EQ(panel != nullptr, c.shown);
    if (panel) {
      const QVariantMap rec = four_packages()[c.selected].toMap();
      EXPECT_EQ(text_of(find("details_name")), rec["name"].toString());
      EXPECT_EQ(text_of(find("details_type")), rec["type"].toString());
      EXPECT_EQ(text_of(find("details_scopes")), rec["scopes"].toString());
      EXPECT_EQ(text_of(find("details_description")), rec["description"].toString());
    }
  }
  // The panel does not depend on the tab.
  h_->set("packages", four_packages());
  h_->set("selected_package", 2);
  // The panel is checked for existence on every tab, including the tabs that have no package list.
  for (const char* tab : kTabs) {
    h_->set("active_tab", tab);
    EXPECT_NE(find("package_details"), nullptr) << tab;
  }
  // A list too short for the selection removes the panel and keeps the selection; a long
  // enough list brings it back with the row now at that index.
  h_->set("packages", four_packages().mid(0, 2));
  // With two rows, index 2 names no row. The panel goes, but the stored index is kept.
  EXPECT_EQ(find("package_details"), nullptr);
  EXPECT_EQ(h_->get("selected_package").toInt(), 2);
  QVariantList other = four_packages();
  other[2] = package("Epsilon", "Tool", "Tools", true, "x", "Replaced.");
  h_->set("packages", other);
  // The panel reads the record now at index 2, not a copy of the record it showed before.
  EXPECT_EQ(text_of(find("details_name")), "Epsilon");
  EXPECT_EQ(text_of(find("details_description")), "Replaced.");
}

TEST_F(AboutPage, DetailsPanelLayout) {
  load();
  h_->set("packages", four_packages());
  h_->set("selected_package", 2);
  settle();
  QQuickItem* overlay = find("package_details");
  QQuickItem* panel = find("details_panel");
  ASSERT_NE(panel, nullptr);
  // The overlay covers the whole 960x685 page, so the backdrop lies over the header and tab bar as
  // well.
  EXPECT_EQ(rect_in(page(), overlay), QRectF(0, 0, 960, 685));
  EXPECT_EQ(color_of(find("details_backdrop")), "#000000");
  // 0x88 is about half opacity.
  EXPECT_EQ(find("details_backdrop")->property("color").value<QColor>().alpha(), 0x88);
  const QRectF p = rect_in(page(), panel);
  EXPECT_EQ(p.width(), 480);
  // The panel is 480 wide and centred on the page in both directions.
  EXPECT_NEAR(p.center().x(), 480, 0.5);
  EXPECT_NEAR(p.center().y(), 685 / 2.0, 0.5);
  EXPECT_EQ(color_of(panel), "#1A2332");
  // A padding of 20 leaves 440 for content. The close circle takes the last 28 of it (432..460),
  // which leaves 412 for the name beside it.
  EXPECT_EQ(rect_in(panel, find("details_close")), QRectF(412 + 20, 20, 28, 28));
  EXPECT_EQ(color_of(find("details_name")), "#C9A84C");
  EXPECT_EQ(text_of(find("details_type_label")), "Type");
  EXPECT_EQ(text_of(find("details_scopes_label")), "Scopes");
  EXPECT_EQ(text_of(find("details_description_label")), "Description");
  EXPECT_EQ(text_of(find("details_close_mark")), "x");

  // The height: the rows' preferred heights, the padding and spacing, and 48 more, of which
  // the description value's box gets 16 (so the panel ends 16 + 20 below its text).
  QQuickItem* description = find("details_description");
  const double before = panel->height();
  // 16 for the description's box plus the 20 bottom padding gives 36 between the description text
  // and the panel's bottom edge.
  EXPECT_NEAR(panel->height() - rect_in(panel, description).top() - description->height(), 36, 0.5);
  // The scopes column takes the rest of the 440 px beside the type column.
  QQuickItem* type_value = find("details_type");
  QQuickItem* scopes_value = find("details_scopes");
  // 16 is the spacing after the type column; 460 is 480 less the 20 padding.
  EXPECT_NEAR(rect_in(panel, scopes_value).left(), 20 + type_value->width() + 16, 0.5);
  EXPECT_NEAR(rect_in(panel, scopes_value).right(), 460, 0.5);

  // A long description wraps at 440 and makes the panel taller, still centred.
  QVariantList rows = four_packages();
  QVariantMap long_one = rows[2].toMap();
  // 300 words and 40 scopes are far more than one 440-wide line can hold.
  long_one["description"] = QString("word ").repeated(300);
  long_one["scopes"] = QString("scope, ").repeated(40);
  rows[2] = long_one;
  h_->set("packages", rows);
  settle();
  EXPECT_EQ(description->width(), 440);
  EXPECT_GT(panel->height(), before + 200);
  EXPECT_GT(scopes_value->property("lineCount").toInt(), 1);
  // The panel grows by the same amount up and down, so its centre stays at half of 685.
  EXPECT_NEAR(rect_in(page(), panel).center().y(), 685 / 2.0, 0.5);
  EXPECT_NEAR(panel->height() - rect_in(panel, description).bottom(), 36, 0.5);

  // A name wider than 412 px is never cut and pushes the close circle after it.
  long_one["name"] = QString("n").repeated(120);
  rows[2] = long_one;
  h_->set("packages", rows);
  settle();
  QQuickItem* name = find("details_name");
  // The name is asserted wider than the 412 slot, so the case below is really exercised.
  ASSERT_GT(name->implicitWidth(), 412);
  EXPECT_EQ(name->width(), name->implicitWidth());
  // The close circle follows the name's full natural width, with no gap, instead of keeping its x
  // of 432.
  EXPECT_NEAR(rect_in(panel, find("details_close")).left(), 20 + name->implicitWidth(), 0.5);
}

// Each click opens the panel again with row 1, on the connections tab, and checks that only the
// panel reacted.
TEST_F(AboutPage, BackdropAndCloseCircleCloseThePanelOnly) {
  load();
  h_->set("packages", four_packages());
  h_->set("active_tab", "connections");
  struct Case {
    const char* what;
    QPointF where;  // page coordinates; null: the close circle
    bool closes;
  };
  // Points are given in page coordinates. The first point is the centre of the second tab button,
  // (130 + 60, 105 + 19), which lies under the backdrop.
  const Case cases[] = {
      {"a tab button", QPointF(6 + 124 * 1 + 60, 105 + 19), true},
      {"the page header", QPointF(300, 50), true},
      {"a package line under the backdrop", QPointF(40, 660), true},
      {"the panel's body", QPointF(480, 342), false},
      {"the close circle", QPointF(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h_->set("selected_package", 1);
    settle();
    ASSERT_NE(find("package_details"), nullptr);
    // QPointF() is null, but so is (0, 0). A case that aims at the page origin would therefore
    // click the close circle instead.
    if (c.where.isNull()) {
      h_->click(find("details_close"));
    } else {
      // Page points are mapped to scene coordinates before the harness clicks there.
      h_->click_at(page()->mapToScene(c.where));
    }
    EXPECT_EQ(h_->get("selected_package").toInt(), c.closes ? -1 : 1);
    EXPECT_EQ(find("package_details") == nullptr, c.closes);
    // Nothing beneath took the click.
    EXPECT_EQ(h_->get("active_tab").toString(), "connections");
  }
}

// The page with a kit button beneath it that holds the keyboard before the panel opens.
const char* const kFocusBench = R"(
import QtQuick
import Keepwell

Item {
    id: bench
    width: 960
    height: 685
    property int presses: 0
    property alias selected_package: about.selected_package
    property alias packages: about.packages

    ActionButton {
        objectName: "beneath"
        width: 160
        text: "Beneath"
        onClicked: bench.presses++
    }
    AboutScreen {
        id: about
        objectName: "about"
        content_width: 960
        available_height: 685
    }
}
)";

// The bench puts a button under the page, and the test gives it active focus before the panel
// opens. While the panel is open, no key may reach the button or close the panel. Closing the
// panel by its circle must hand focus back to the button.
TEST(AboutDetailsPanel, HoldsTheKeyboardWhileOpenAndGivesItBack) {
  QmlHarness h(write_qml_fixture("AboutFocusBench.qml", kFocusBench), {}, QSize(960, 685));
  ASSERT_TRUE(h.loaded());
  // Key events reach an item only in the active window, so the window is activated before focus is
  // given.
  h.window()->requestActivate();
  h.set("packages", four_packages());
  QQuickItem* beneath = h.find("beneath");
  beneath->forceActiveFocus();
  // One press by Space shows that keys reach the button before the panel opens; the later counts
  // build on this.
  h.key(Qt::Key_Space);
  ASSERT_EQ(h.get("presses").toInt(), 1);

  h.set("selected_package", 0);
  ASSERT_NE(h.find("package_details"), nullptr);
  // Opening the panel takes active focus away from the button beneath.
  EXPECT_FALSE(beneath->hasActiveFocus());
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Escape})
    h.key(key);
  EXPECT_EQ(h.get("presses").toInt(), 1);
  // Escape is among the keys sent, so even Escape leaves the panel open.
  EXPECT_EQ(h.get("selected_package").toInt(), 0) << "no key closes the panel";

  h.click(h.find("details_close"));
  EXPECT_EQ(h.find("package_details"), nullptr);
  // After the close, focus is back on the button without any call from the test. The Space press
  // below confirms this by raising the count to 2.
  EXPECT_TRUE(beneath->hasActiveFocus());
  h.key(Qt::Key_Space);
  EXPECT_EQ(h.get("presses").toInt(), 2);
}

}  // namespace
}  // namespace kw::test
