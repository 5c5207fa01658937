// Every text input of the window, on each screen that holds inputs (the gate in both modes, the
// add form, the feedback page, the compose form and the detail overlay's edit form), keeps a
// text far past 32,767 UTF-16 units whole: no input cuts what it is given.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSet>
#include <functional>
#include <vector>

#include "pages/page_support.h"
#include "shell/shell_fixture.h"

namespace kw::test {
namespace {

// Every text input under `root`, by the objectName of the input or of its nearest named
// ancestor.
void collect_inputs(QQuickItem* root, const QString& named, std::vector<std::pair<QString, QQuickItem*>>& out) {
  if (!root) return;
  const QString name = root->objectName().isEmpty() ? named : root->objectName();
  if (root->inherits("QQuickTextInput")) out.emplace_back(name, root);
  for (QQuickItem* child : root->childItems()) collect_inputs(child, name, out);
}

TEST(LongInputs, NoInputCutsWhatItIsGiven) {
  ShellWindow w;
  ASSERT_TRUE(w.h.loaded()) << w.h.errors().toStdString();
  // 40,000 characters outside the Basic Multilingual Plane: 80,000 UTF-16 units.
  const QString long_text = QStringLiteral("😀").repeated(40000);

  const std::pair<const char*, std::function<void()>> screens[] = {
      {"gate, new vault", [&] {
         w.h.set("show_passphrase", true);
         w.h.set("needs_vault", true);
       }},
      {"gate, unlock", [&] { w.h.set("needs_vault", false); }},
      {"memories", [&] { w.unlock("memories"); }},
      {"feedback", [&] { w.unlock("feedback"); }},
      {"compose", [&] {
         w.unlock("inbox");
         w.h.set("inbox_tab", "compose");
       }},
      {"detail overlay", [&] { w.h.set("detail_open", true); }},
  };
  QSet<QString> seen;
  for (const auto& [screen, show] : screens) {
    SCOPED_TRACE(screen);
    show();
    w.settle();
    std::vector<std::pair<QString, QQuickItem*>> inputs;
    collect_inputs(w.h.window()->contentItem(), QString(), inputs);
    for (const auto& [name, input] : inputs) {
      if (!input->isVisible()) continue;
      seen.insert(name);
      input->setProperty("text", long_text);
      EXPECT_EQ(input->property("text").toString().size(), long_text.size()) << name.toStdString();
      input->setProperty("text", QString());
    }
  }
  const QStringList expected = {"passphrase_field", "confirm_field",        "title_input",
                                "description_input", "tags_input",          "source_input",
                                "feedback_message_input", "compose_to_input", "compose_note_input",
                                "edit_title_box",    "edit_description_box", "edit_tags_box",
                                "edit_source_box"};
  for (const QString& name : expected) EXPECT_TRUE(seen.contains(name)) << name.toStdString();
}

}  // namespace
}  // namespace kw::test
