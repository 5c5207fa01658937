// The gate screen with the vault panel, the header and footer bars: what they show, where
// (sampled from grabbed frames) and what they raise.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "common/text.h"
#include "i18n/i18n.h"
#include "vault/identity.h"
#include "support/test_env.h"
#include "support/text_fit.h"

#include "shell/shell_fixture.h"

namespace kw {
namespace {

using test::has_color;
using test::run_down;
using test::ShellWindow;

void show_gate(ShellWindow& w, bool create) {
  w.h.set("tagline", "Your memories, your keys");
  w.h.set("version", "Version 0.3.1");
  w.h.set("runtime_title", create ? "Create your vault" : "Unlock your vault");
  w.h.set("runtime_detail", create ? "Choose a passphrase. It is never stored."
                                   : "Enter your passphrase to open the vault.");
  w.h.set("passphrase_label", "Passphrase");
  w.h.set("confirm_passphrase_label", "Confirm passphrase");
  w.h.set("primary_action_label", create ? "Create Vault" : "Unlock");
  w.h.set("needs_vault", create);
  w.h.set("show_passphrase", true);
  w.h.set("show_primary_action", true);
}

TEST(GateScreen, PrimaryButtonSubmitsThePassphraseAndEnterSubmitsNothing) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  show_gate(w, true);
  w.click("passphrase_field");
  w.h.type_text("correct horse");
  w.h.key(Qt::Key_Return);
  w.h.key(Qt::Key_Enter);
  w.click("confirm_field");
  w.h.type_text("correct horse");
  w.h.key(Qt::Key_Return);
  EXPECT_TRUE(w.calls.empty()) << "Enter in an input raises nothing";
  EXPECT_EQ(w.h.get("passphrase_input").toString(), "correct horse");
  EXPECT_EQ(w.h.get("confirm_input").toString(), "correct horse");

  w.click("primary_button");
  ASSERT_EQ(w.names(), std::vector<std::string>{"submit_passphrase"});
  EXPECT_EQ(w.calls[0].args, QVariantList{"correct horse"}) << "the confirm text is not passed";

  // Handlers clear the inputs through the element texts.
  w.h.set("passphrase_input", "");
  w.h.set("confirm_input", "");
  EXPECT_EQ(w.find("passphrase_field")->property("text").toString(), "");
  EXPECT_EQ(w.find("confirm_field")->property("text").toString(), "");
}

TEST(GateScreen, PassphraseFieldsHideTheirText) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  show_gate(w, true);
  w.click("passphrase_field");
  w.h.type_text("s3cret-words");
  for (const char* name : {"passphrase_field", "confirm_field"}) {
    SCOPED_TRACE(name);
    QQuickItem* field = w.find(name);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("echoMode").toInt(), 2) << "password echo";
    const int hints = field->property("inputMethodHints").toInt();
    for (int flag : {int(Qt::ImhSensitiveData), int(Qt::ImhNoPredictiveText), int(Qt::ImhHiddenText)})
      EXPECT_TRUE(hints & flag) << "hint " << flag;
  }
  QQuickItem* field = w.find("passphrase_field");
  EXPECT_NE(field->property("displayText").toString(), "s3cret-words");

  // Nothing in the window's accessibility tree gives the passphrase away; the field shows up
  // as a password text input described by its label.
  std::vector<QAccessibleInterface*> nodes;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (!node || nodes.size() > 2000) return;
    nodes.push_back(node);
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(w.h.window()));
  int password_inputs = 0;
  for (QAccessibleInterface* node : nodes) {
    for (auto t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
      EXPECT_FALSE(node->text(t).contains("s3cret")) << "accessible text " << t;
    if (QAccessibleTextInterface* text = node->textInterface()) {
      EXPECT_FALSE(text->text(0, text->characterCount()).contains("s3cret"));
    }
    if (node->state().passwordEdit) {
      ++password_inputs;
      EXPECT_EQ(node->role(), QAccessible::EditableText);
    }
    if (node->text(QAccessible::Description) == "Passphrase") {
      EXPECT_TRUE(node->state().passwordEdit);
      EXPECT_EQ(node->text(QAccessible::Value), QString(12, QChar(0x2022)));
    }
  }
  EXPECT_EQ(password_inputs, 2);
}

TEST(GateScreen, FlagsShowAndHideTheRowsWhichKeepTheirPlaces) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  show_gate(w, true);
  QQuickItem* panel = w.find("vault_panel");
  ASSERT_NE(panel, nullptr);
  const QRectF create_rect = w.scene_rect(panel);
  EXPECT_EQ(create_rect.x(), 410);
  EXPECT_EQ(create_rect.width(), 420);
  EXPECT_EQ(create_rect.height(), 304);

  // Unlock mode: no confirm field, the card 44 lower, the column centred again.
  w.h.set("needs_vault", false);
  const QRectF unlock_rect = w.scene_rect(panel);
  EXPECT_EQ(unlock_rect.height(), 260);
  EXPECT_NEAR(unlock_rect.y() - create_rect.y(), 22, 1) << "the column is centred again";
  EXPECT_FALSE(w.find("confirm_field")->isVisible());
  EXPECT_FALSE(w.find("confirm_field")->isEnabled());
  EXPECT_LT(w.scene_rect(w.find("confirm_field")).y(), w.scene_rect(w.find("primary_button")).y())
      << "the hidden confirm field keeps its row";

  // The message line exists only while there is a message; the card keeps its height.
  EXPECT_FALSE(w.find("vault_message")->isVisible());
  w.h.set("runtime_message", "The passphrases do not match.");
  EXPECT_TRUE(w.find("vault_message")->isVisible());
  EXPECT_EQ(panel->height(), 260);

  // Without the primary action nothing can be submitted.
  QQuickItem* button = w.find("primary_button");
  const QPointF button_center = w.scene_rect(button).center();
  w.h.set("show_primary_action", false);
  EXPECT_FALSE(button->isVisible());
  w.h.click_at(button_center);
  EXPECT_TRUE(w.calls.empty());

  w.h.set("show_passphrase", false);
  EXPECT_FALSE(w.find("passphrase_field")->isVisible());
  EXPECT_FALSE(w.find("passphrase_field")->isEnabled());
}

TEST(GateScreen, VaultPanelHeightsSampledInBothModes) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  for (bool create : {true, false}) {
    SCOPED_TRACE(create ? "create" : "unlock");
    show_gate(w, create);
    const QRectF rect = w.scene_rect(w.find("vault_panel"));
    QImage frame = w.h.grab();
    // A column 22 in from the left edge, clear of the rounded corners and of the inputs: the
    // card colour runs from just below the top border to just above the bottom border.
    const int x = int(rect.x()) + 22;
    const int top = int(rect.y());
    EXPECT_PIXEL(frame, x, top, "#C9A84C");
    EXPECT_EQ(run_down(frame, x, top + 1, QColor("#141820")), create ? 302 : 258);
    EXPECT_PIXEL(frame, x, top + (create ? 303 : 259), "#C9A84C");
    EXPECT_PIXEL(frame, 5, 5, "#0C0E14");
    // The glow: gold-tinted just outside the card, plain background 30 further out.
    const QColor glow = frame.pixelColor(int(rect.x()) - 2, int(rect.center().y()));
    EXPECT_GT(glow.red(), 0x0C + 8);
    EXPECT_PIXEL(frame, int(rect.x()) - 32, int(rect.center().y()), "#0C0E14");
  }
}

// The translation table the program ships.
auto shipped_texts() {
  std::ifstream in(test::source_dir() / "data" / "keepwell_i18n.json", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), {});
  return i18n::decode_i18n_table(raw);
}

// The create panel in every language with its longest message, the refusal to create over
// another vault's files: the data folder's path as long as the message shows it, and the file
// named whole, in the form the add form gives a memory's file and at the longest a file name can
// be (255 bytes). The card grows to hold the message: each text keeps to its own row, the inputs
// and the button keep their height, and the gate's column stays inside the window, nothing in it
// overlapping.
TEST(GateScreen, TheRefusedCreationMessageFitsInEveryLanguage) {
  auto table = shipped_texts();
  ASSERT_TRUE(table.ok()) << table.error();
  // Wide letters: the path's end as the message shows it, "…" first.
  const std::string folder =
      bounded_tail("/home/" + std::string(80, 'W') + "/.keepwell", vault::kShownPathChars);
  const struct {
    const char* name;
    std::string file;
  } files[] = {
      {"memory", "memories/mem_1700000000001_123456.enc"},
      {"longest_name", "memories/" + std::string(255 - 4, 'W') + ".enc"},
  };
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  show_gate(w, true);
  const QRectF quiet = w.scene_rect(w.find("vault_panel"));
  ASSERT_EQ(quiet.height(), 304);
  for (const auto& f : files) {
    for (const char* lang : {"en", "es", "fr", "de"}) {
      SCOPED_TRACE(std::string(f.name) + " " + lang);
      const auto& t = table->at(lang);
      auto text = [&](const char* key) { return QString::fromStdString(t.at(key)); };
      w.h.set("runtime_title", text("runtime.needs_vault.title"));
      w.h.set("runtime_detail", text("runtime.needs_vault.detail"));
      w.h.set("passphrase_label", text("runtime.passphrase.choose"));
      w.h.set("confirm_passphrase_label", text("runtime.passphrase.confirm"));
      w.h.set("primary_action_label", text("runtime.action.create_vault"));
      std::string named;  // as many files as the message names
      for (std::size_t i = 0; i < vault::kOtherVaultFilesNamed; ++i) {
        named += (i == 0 ? "" : ", ") + f.file;
      }
      const std::string message = i18n::fill_placeholders(
          t.at("runtime.create.leftover_files"),
          {{"folder", folder}, {"files", named}, {"count", "100000"}});
      w.h.set("runtime_message", QString::fromStdString(message));
      w.settle();  // the texts laid out in their rows

      const QRectF card = w.scene_rect(w.find("vault_card"));
      QRectF above = QRectF(card.x(), card.y(), card.width(), 0);
      for (const char* name :
           {"vault_title", "vault_detail", "passphrase_field", "confirm_field", "primary_button",
            "vault_message"}) {
        SCOPED_TRACE(name);
        QQuickItem* item = w.find(name);
        ASSERT_NE(item, nullptr);
        const QRectF r = w.scene_rect(item);
        EXPECT_GE(r.top() + 0.5, above.bottom()) << "overlaps the row above";
        EXPECT_LE(r.bottom(), card.bottom() - 27.5) << "runs out of the card";
        const QVariant implicit = item->property("implicitHeight");
        if (std::string_view(name).starts_with("vault_")) {
          EXPECT_LE(implicit.toReal(), r.height() + 0.5) << "text taller than its row";
          EXPECT_LE(item->property("contentWidth").toReal(), r.width() + 0.5);
        } else {
          EXPECT_EQ(implicit.toReal(), 30);
          EXPECT_NEAR(r.height(), 30, 0.5) << "an input or the button gave up its height";
        }
        above = r;
      }
      // The column, top to bottom: each part below the one before and inside the window.
      QRectF previous(0, 0, 1240, 0);
      for (const char* name : {"gate_logo", "gate_name", "gate_tagline", "vault_panel",
                               "badge_row", "gate_version"}) {
        SCOPED_TRACE(name);
        const QRectF r = w.scene_rect(w.find(name));
        EXPECT_GE(r.top() + 0.5, previous.bottom()) << "overlaps what is above it";
        previous = r;
      }
      EXPECT_LE(previous.bottom(), w.h.window()->height()) << "the column leaves the window";
      const QStringList faults = test::text_fit_faults(w.find("gate_screen"));
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      w.h.save_png(QString("gate_create_refused_%1_%2").arg(f.name, lang));
    }
  }
  // Without the message the card is as high as before, and the column back in its place.
  w.h.set("runtime_message", "");
  EXPECT_EQ(w.scene_rect(w.find("vault_panel")), quiet);
}

// Longer explanations and a message take their room from the hidden confirm row before the
// inputs and the button, which keep their own height as long as the card can hold them.
TEST(GateScreen, ShownInputsKeepTheirHeightWhenTheTextsGrow) {
  const struct {
    bool create;
    const char* detail;
    const char* message;
  } cases[] = {
      {false, "Enter your passphrase to open the vault.", ""},
      {false, "Enter your passphrase to open the vault; it is never stored anywhere, not even here.",
       ""},
      {false, "Enter your passphrase to open the vault; it is never stored anywhere, not even here.",
       "That passphrase does not open this vault."},
      {true, "Choose a passphrase. It is never stored.", "The passphrases do not match."},
      {true, "Choose a passphrase to create your vault. It is never stored: without it, no one "
             "can open your memories, not even you.", "The passphrases do not match."},
  };
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.create ? "create: " : "unlock: ") + c.detail + " / " + c.message);
    show_gate(w, c.create);
    w.h.set("runtime_detail", c.detail);
    w.h.set("runtime_message", c.message);
    const QRectF panel = w.scene_rect(w.find("vault_panel"));
    QRectF previous(panel.x(), panel.y() + 28 - 14, panel.width(), 0);
    for (const char* name : {"vault_title", "vault_detail", "passphrase_field", "confirm_field",
                             "primary_button", "vault_message"}) {
      QQuickItem* cell = w.find(name);
      const QRectF r = w.scene_rect(cell);
      if (cell->isVisible()) {
        EXPECT_GE(r.height(), cell->implicitHeight() - 0.01) << name;
        EXPECT_GE(r.top(), previous.bottom() + 14 - 0.01) << name << " runs into the row above";
        previous = r;
      }
    }
    EXPECT_LE(previous.bottom(), panel.bottom() - 28 + 0.01) << "the last row stays inside the card";
  }
}

TEST(GateScreen, OnlyOneRegionTakesInput) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  EXPECT_TRUE(w.find("gate_screen")->isVisible()) << "locked at creation";
  EXPECT_FALSE(w.find("main_column")->isVisible());
  w.unlock();
  EXPECT_FALSE(w.find("gate_screen")->isVisible());
  EXPECT_TRUE(w.find("main_column")->isVisible());
  // The primary button of the hidden gate cannot be hit.
  w.h.set("show_primary_action", true);
  w.h.click_at(w.scene_rect(w.find("primary_button")).center());
  EXPECT_TRUE(w.calls.empty());
}

void set_nav_texts(ShellWindow& w) {
  w.h.set("tagline", "Your memories, your keys");
  w.h.set("nav_home", "Home");
  w.h.set("nav_memories", "Memories");
  w.h.set("nav_activity", "Activity");
  w.h.set("nav_record", "My Story");
  w.h.set("nav_inbox", "Inbox");
  w.h.set("nav_sharing", "Sharing");
  w.h.set("nav_about", "About");
  w.h.set("nav_feedback", "Feedback");
  w.h.set("nav_settings", "Settings");
  w.h.set("footer_quit", "Quit");
  w.h.set("footer_links", "Keepwell · local vault");
}

struct Pill {
  const char* page;
  int x, y, width, height;
};
const Pill kHeaderPills[] = {{"home", 634, 10, 98, 32},  {"memories", 742, 10, 98, 32},
                             {"activity", 850, 10, 90, 32}, {"record", 950, 10, 84, 32},
                             {"inbox", 1044, 10, 76, 32},  {"sharing", 1130, 10, 92, 32}};
const Pill kFooterPills[] = {{"about", 395, 756, 76, 30},
                             {"feedback", 477, 756, 90, 30},
                             {"settings", 573, 756, 84, 30}};

TEST(HeaderAndFooter, PillsSitAtTheirPlacesAndHighlightTheActivePage) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_nav_texts(w);
  // A very long tagline and long labels move nothing.
  w.h.set("tagline", QString("A tagline far longer than the header could ever show ").repeated(4));
  w.unlock("memories");
  QImage frame = w.h.grab();

  for (const Pill& p : kHeaderPills) {
    SCOPED_TRACE(p.page);
    QQuickItem* pill = w.find(QString("nav_pill_") + p.page);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(w.scene_rect(pill), QRectF(p.x, p.y, p.width, p.height));
    const bool active = QString(p.page) == "memories";
    EXPECT_PIXEL(frame, p.x + 1, p.y + 10, active ? "#1A2332" : "#10141C");
    const QRect inside(p.x, p.y, p.width, p.height);
    EXPECT_EQ(has_color(frame, inside, QColor("#C9A84C")), active) << "gold label only when active";
    if (!active) {
      EXPECT_TRUE(has_color(frame, inside, QColor("#7A8A9F")));
    }
  }
  // The label stays centred in its pill.
  QQuickItem* label = w.find("nav_pill_home")->findChild<QQuickItem*>("label");
  ASSERT_NE(label, nullptr);
  const QRectF lr = w.scene_rect(label);
  EXPECT_NEAR(lr.center().x(), 634 + 49, 1);
  EXPECT_NEAR(lr.center().y(), 10 + 16, 1);

  // However long a translated name, the pills keep their places and the label its centre.
  w.h.set("nav_memories", "Erinnerungen und Andenken");
  QQuickItem* long_label = w.find("nav_pill_memories")->findChild<QQuickItem*>("label");
  EXPECT_NEAR(w.scene_rect(long_label).center().x(), 742 + 49, 1);
  EXPECT_EQ(w.scene_rect(w.find("nav_pill_memories")), QRectF(742, 10, 98, 32));

  EXPECT_PIXEL(frame, 600, 1, "#C9A84C");     // accent strip
  EXPECT_PIXEL(frame, 600, 3, "#10141C");     // header
  EXPECT_PIXEL(frame, 600, 62, "#1E2430");    // divider
  EXPECT_PIXEL(frame, 60, 400, "#0C0E14");    // content area margin
  EXPECT_PIXEL(frame, 600, 800, "#090D14");   // footer status row
  EXPECT_PIXEL(frame, 1200, 760, "#10141C");  // footer beside the group
  EXPECT_TRUE(has_color(frame, QRect(22, 10, 28, 42), QColor("#C9A84C"), 40)) << "header logo";

  // The page column: the stand-in page's title starts at the column's left edge, x 140.
  EXPECT_TRUE(has_color(frame, QRect(140, 81, 140, 36), QColor("#F0C040"), 20));
  EXPECT_FALSE(has_color(frame, QRect(60, 81, 79, 36), QColor("#F0C040"), 20));
}

// Every header label, in every language, stands inside its pill with room on both sides: one
// that reaches the pill's edge reads as cut off.
TEST(HeaderAndFooter, HeaderLabelsLeaveRoomInTheirPillsInEveryLanguage) {
  auto table = shipped_texts();
  ASSERT_TRUE(table.ok()) << table.error();
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_nav_texts(w);
  w.unlock("home");
  constexpr double kRoom = 1.5;  // at least this much free on either side of the label
  for (const char* lang : {"en", "es", "fr", "de"}) {
    SCOPED_TRACE(lang);
    for (const Pill& p : kHeaderPills) {
      const std::string key = std::string("ui.nav.") + p.page;
      const std::string property = std::string("nav_") + p.page;
      w.h.set(property.c_str(), QString::fromStdString(table->at(lang).at(key)));
    }
    w.settle();
    for (const Pill& p : kHeaderPills) {
      SCOPED_TRACE(p.page);
      QQuickItem* label = w.find(QString("nav_pill_") + p.page)->findChild<QQuickItem*>("label");
      ASSERT_NE(label, nullptr);
      EXPECT_LE(label->property("implicitWidth").toReal(), p.width - 2 * kRoom)
          << label->property("text").toString().toStdString();
    }
  }
}

TEST(HeaderAndFooter, FooterGroupIsCentredWithItsHighlights) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_nav_texts(w);
  for (const char* active : {"about", "feedback", "settings"}) {
    SCOPED_TRACE(active);
    w.unlock(active);
    QImage frame = w.h.grab();
    for (const Pill& p : kFooterPills) {
      QQuickItem* pill = w.find(QString("nav_pill_") + p.page);
      ASSERT_NE(pill, nullptr);
      EXPECT_EQ(w.scene_rect(pill), QRectF(p.x, p.y, p.width, p.height));
      const bool on = QString(p.page) == active;
      EXPECT_PIXEL(frame, p.x, p.y + 15, on ? "#2A3A4F" : "#10141C");      // border
      EXPECT_PIXEL(frame, p.x + 8, p.y + 2, on ? "#1A2332" : "#10141C");  // background
      const QRect inside(p.x + 1, p.y + 1, p.width - 2, p.height - 2);
      const bool gold = on && QString(p.page) != "settings";
      EXPECT_EQ(has_color(frame, inside, QColor("#C9A84C")), gold);
      EXPECT_TRUE(has_color(frame, inside, QColor(gold ? "#C9A84C" : "#E8EDF3")));
    }
    EXPECT_PIXEL(frame, 394, 771, "#10141C");  // nothing left of the group
    EXPECT_PIXEL(frame, 660, 771, "#10141C");  // the 12 gap before Guide
    EXPECT_PIXEL(frame, 669, 771, "#2A3A4F");  // Guide border
    EXPECT_PIXEL(frame, 677, 758, "#161F2E");  // Guide background while no tour runs
    EXPECT_PIXEL(frame, 765, 771, "#2A3A4F");  // Quit border
    EXPECT_PIXEL(frame, 785, 758, "#10141C");  // Quit is transparent
    EXPECT_PIXEL(frame, 844, 771, "#2A3A4F");  // Quit ends at 845
    EXPECT_PIXEL(frame, 846, 771, "#10141C");
  }
  EXPECT_EQ(w.scene_rect(w.find("guide_button")), QRectF(669, 756, 90, 30));
  EXPECT_EQ(w.scene_rect(w.find("quit_button")), QRectF(765, 756, 80, 30));
  // The Guide button's highlight follows tour_active (the open bar then covers it).
  w.h.set("tour_active", true);
  EXPECT_EQ(w.find("guide_button")->property("fill").value<QColor>(), QColor("#1A3A1A"));
  EXPECT_EQ(w.find("guide_button")->property("border_color").value<QColor>(), QColor("#C9A84C"));
  EXPECT_EQ(w.find("guide_button")->property("label_color").value<QColor>(), QColor("#C9A84C"));
}

TEST(HeaderAndFooter, ClicksSetThePageFirstThenRaiseTheirCallback) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded());
  set_nav_texts(w);
  w.unlock("home");
  const char* pills[] = {"home", "memories", "activity", "record", "inbox",
                         "sharing", "about", "feedback", "settings"};
  for (const char* page : pills) {
    SCOPED_TRACE(page);
    w.calls.clear();
    w.click(QString("nav_pill_") + page);
    ASSERT_EQ(w.names(), std::vector<std::string>{"navigate"});
    EXPECT_EQ(w.calls[0].args, QVariantList{page});
    EXPECT_EQ(w.calls[0].active_page, page);
    EXPECT_NE(w.page(page), nullptr);
  }
  w.calls.clear();
  w.click("nav_pill_settings");  // the active pill still raises navigate
  EXPECT_EQ(w.names(), std::vector<std::string>{"navigate"});

  w.calls.clear();
  w.click("guide_button");
  w.click("guide_button");  // not guarded while a tour runs either
  w.click("quit_button");
  EXPECT_EQ(w.names(), (std::vector<std::string>{"start_tour", "start_tour", "exit_app"}));
  EXPECT_EQ(w.h.get("active_page").toString(), "settings");

  // Evidence and "Remove Me" have no pill: none is highlighted while they show.
  w.h.set("active_page", "evidence");
  QImage frame = w.h.grab();
  for (const Pill& p : kHeaderPills) EXPECT_PIXEL(frame, p.x + 1, p.y + 10, "#10141C");
  for (const Pill& p : kFooterPills) EXPECT_PIXEL(frame, p.x + 8, p.y + 2, "#10141C");
}

}  // namespace
}  // namespace kw
