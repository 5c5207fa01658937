// The row builders give the window bounded texts: a memory (or a sibling's item) with a title,
// source and summary of hundreds of thousands of characters and 100,000 tags makes rows whose
// texts are cut on a character boundary and say so, while an ordinary memory's rows keep every
// text as stored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "ui/app_shell/inbox_screen.h"
#include "ui/app_shell/memory_rows.h"
#include "ui/app_shell/sharing_rows.h"
#include "ui/app_shell/shell_helpers.h"
#include "vault/memory_store.h"
#include "vault/sharing.h"

namespace kw::ui {
namespace {

std::string repeat(const std::string& unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

vault::Memory ordinary() {
  vault::Memory m;
  m.id = "mem_ordinary";
  m.kind = vault::MemoryKind::Achievement;
  m.title = "Finished the course";
  m.source = "Tidemark";
  m.content = json{{"description", "With distinction"}};
  m.created_at = "2026-03-01T10:00:00+00:00";
  m.updated_at = "2026-03-02T10:00:00+00:00";
  m.tags = {"work", "growth"};
  return m;
}

// Every text made of characters of two and four bytes, so that a cut by bytes would split one.
vault::Memory huge() {
  vault::Memory m = ordinary();
  m.id = "mem_huge";
  m.title = repeat("é😀", 200000);
  m.source = repeat("😀é", 100000);
  m.content = json{{"description", repeat("€😀", 200000)}};
  m.tags.clear();
  for (int i = 0; i < 100000; ++i) m.tags.push_back("t\u00E9g" + std::to_string(i));
  return m;
}

// The fields of a row the test looks at.
struct Shown {
  QString title, source_text, summary, tag_text;
};

struct Builder {
  const char* name;
  std::function<Shown(const vault::Memory&)> build;
  bool has_summary;
  bool has_source;
};

QString q(const std::string& s) { return QString::fromStdString(s); }

std::vector<Builder> builders() {
  return {
      {"memory list row",
       [](const vault::Memory& m) {
         const MemoryRow row = memory_row(m);
         return Shown{row.title, row.meta, row.summary, row.tag_text};
       },
       true, true},
      {"dashboard recent row",
       [](const vault::Memory& m) {
         const MemoryRow row = recent_memory_rows(std::vector<vault::Memory>{m}).at(0);
         return Shown{row.title, {}, {}, row.tag_text};
       },
       false, false},
      {"compose item",
       [](const vault::Memory& m) {
         const MemoryRow row = compose_row(m);
         return Shown{row.title, {}, row.summary, row.tag_text};
       },
       true, false},
      {"sharing rule",
       [](const vault::Memory& m) {
         vault::ShareRule rule;
         rule.memory_id = m.id;
         const SharingRow row =
             sharing_rows({rule}, vault::share_all(std::vector<vault::Memory>{m})).at(0);
         return Shown{row.title, {}, {}, {}};
       },
       false, false},
  };
}

// A cut text: bounded, ends in "…", and holds no half of a character (which would have turned
// into a replacement character or a lone surrogate).
void expect_cut(const QString& text, qsizetype max_chars, const char* field) {
  SCOPED_TRACE(field);
  EXPECT_LE(text.toUcs4().size(), max_chars);
  EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
      ASSERT_TRUE(i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) << i;
      ++i;
    } else {
      ASSERT_FALSE(c.isLowSurrogate()) << i;
    }
  }
}

TEST(BoundedRows, HugeTextsAreCutOnACharacterBoundaryAndSaySo) {
  const vault::Memory m = huge();
  const qsizetype bound = static_cast<qsizetype>(kRowTextChars) + 1;
  // The tag line ends in ", …" for the tags left out; the window cuts it again at its edge.
  const QString more = QStringLiteral(", \u2026");
  for (const Builder& b : builders()) {
    SCOPED_TRACE(b.name);
    const Shown row = b.build(m);
    expect_cut(row.title, bound, "title");
    EXPECT_TRUE(row.title.startsWith(QStringLiteral("é😀é😀")));
    EXPECT_TRUE(row.title.endsWith(QStringLiteral("\u2026")));
    if (b.has_source) {
      // The meta line holds the kind, the cut source and the date.
      expect_cut(row.source_text, bound + 40, "meta");
      EXPECT_TRUE(row.source_text.contains(QStringLiteral("\u2026 \u2022 2026-03-02")))
          << row.source_text.right(40).toStdString();
    }
    if (b.has_summary) {
      expect_cut(row.summary, bound, "summary");
      EXPECT_TRUE(row.summary.endsWith(QStringLiteral("\u2026")));
    }
    if (!row.tag_text.isNull()) {
      expect_cut(row.tag_text, bound + more.size() + 1, "tags");
      EXPECT_TRUE(row.tag_text.startsWith(QStringLiteral("t\u00E9g0, t\u00E9g1, ")));
      EXPECT_TRUE(row.tag_text.endsWith(more)) << row.tag_text.toStdString();
    }
  }
}

TEST(BoundedRows, OrdinaryTextsAreShownWhole) {
  vault::Memory m = ordinary();
  // As long as a row can be without being cut, in characters of four bytes.
  m.title = repeat("😀", kRowTextChars);
  for (const Builder& b : builders()) {
    SCOPED_TRACE(b.name);
    const Shown row = b.build(m);
    EXPECT_EQ(row.title, q(m.title));
    if (b.has_source) {
      EXPECT_TRUE(row.source_text.contains(QStringLiteral(" \u2022 Tidemark \u2022 ")));
    }
    if (!row.tag_text.isNull()) {
      EXPECT_EQ(row.tag_text, QStringLiteral("work, growth"));
    }
  }
  EXPECT_EQ(memory_row(m).summary, QStringLiteral("With distinction"));
}

}  // namespace
}  // namespace kw::ui
