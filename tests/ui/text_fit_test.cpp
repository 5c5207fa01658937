// The text-fit check used by the window tests: each kind of fault it must see, and the layouts it
// must let pass (eliding, wrapping within bounds, centred labels, clipped rows).

#include "support/text_fit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "support/qml_harness.h"

namespace kw::test {
namespace {

// One table row: a labelled QML snippet and the fault text it should produce; an empty fault means
// the check must report nothing at all.
struct FitCase {
  const char* name;
  const char* body;  // QML placed inside a 300x200 Item
  const char* fault;  // part of the expected fault line, or "" for none
};

// Writes the snippet into a fresh Case.qml in a temporary directory, loads it in a harness at the
// root's 300x200 size, and returns the text-fit faults found under the root item. Locals are
// destroyed in reverse order, so the harness is gone before the directory and its file are
// removed.
QStringList faults_for(const char* body) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Case.qml"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // The root's id and objectName are fixed here, so each body sits directly under an item named
  // root.
  file.write(QByteArray("import QtQuick\nItem { id: root; objectName: \"root\"; width: 300; height: 200\n") + body +
             "\n}\n");
  file.close();
  QmlHarness harness(QUrl::fromLocalFile(path).toString(), {}, QSize(300, 200));
  // A load failure comes back as a one-line fault, so every case then fails: an empty-fault case
  // sees a non-empty list, and any other case misses its expected text.
  if (!harness.loaded()) return {QStringLiteral("not loaded")};
  return text_fit_faults(qobject_cast<QQuickItem*>(harness.root()));
}

TEST(TextFit, SeesEachFaultAndPassesSoundLayouts) {
  const FitCase cases[] = {
      {"fits", R"(Text { width: 200; text: "Short" })", ""},
      {"too wide", R"(Text { objectName: "label"; width: 40; text: "A rather long label" })",
       "\"A rather long label\" (label) needs"},
      {"elided", R"(Text { width: 40; elide: Text.ElideRight; text: "A rather long label" })", ""},
      {"elided to nothing", R"(Text { width: 0; elide: Text.ElideRight; text: "Gone" })",
       "elided to nothing"},
      {"wraps within", R"(Text { width: 60; height: 100; wrapMode: Text.Wrap; text: "one two three" })",
       ""},
      {"wraps out", R"(Text { width: 40; height: 10; wrapMode: Text.Wrap; text: "one two three four" })",
       "wraps to"},
      {"leaves a button",
       R"(Rectangle { objectName: "button"; width: 50; height: 30
            Text { anchors.centerIn: parent; text: "A long caption here" } })",
       "leaves its element button"},
      {"centred in its box",
       R"(Rectangle { width: 200; height: 30
            Text { anchors.fill: parent; horizontalAlignment: Text.AlignHCenter;
                   verticalAlignment: Text.AlignVCenter; text: "Centred" } })",
       ""},
      {"overlap",
       R"(Text { x: 0; text: "Mi historia" } Text { x: 30; text: "Bandeja" })", "overlaps"},
      {"side by side", R"(Row { spacing: 8; Text { text: "One" } Text { text: "Two" } })", ""},
      {"hidden by opacity",
       R"(Text { text: "Under" } Text { opacity: 0; text: "Over" })", ""},
      {"clipped away",
       R"(Item { width: 300; height: 20; clip: true
            Text { text: "Row one" } Text { y: 40; text: "Row two" } }
          Text { y: 40; text: "Below" })",
       ""},
  };
  // SCOPED_TRACE adds the case name to any failure below, since all cases share one test.
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList faults = faults_for(c.body);
    // With an empty expected fault, every reported fault is a failure and is printed; otherwise
    // only a substring of the joined faults is matched, so other faults alongside it are
    // tolerated.
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    } else {
      EXPECT_TRUE(faults.join('\n').contains(QString::fromUtf8(c.fault)))
          << "got: " << faults.join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace kw::test
