// Which content view a memory gets, by kind and the shape of its content, and the rows that view
// shows: captions, scores, percentages, field order and the keys that win.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/qml_harness.h"
#include "ui/app_shell/memory_detail_screen.h"
#include "ui/app_shell/shell_helpers.h"

namespace kw::ui {

// Readable rows in failure messages.
void PrintTo(const SnapshotRow& r, std::ostream* os) { *os << "{" << r.label.toStdString() << ", " << r.value << "}"; }
// gtest finds these printers by argument-dependent lookup, so they sit in kw::ui beside the row
// types. In the unnamed namespace that lookup would not reach them.
void PrintTo(const DetailFieldRow& r, std::ostream* os) {
  *os << "{" << r.label.toStdString() << ", " << r.value.toStdString() << "}";
}
// The members print by name in the order code, title, score, assertion, which differs from the
// order the tests use to build rows.
void PrintTo(const AchievementRow& r, std::ostream* os) {
  *os << "{code " << r.code.toStdString() << ", title " << r.title.toStdString() << ", score "
      << r.score.toStdString() << ", assertion " << r.assertion.toStdString() << "}";
}

namespace {

using memory_detail::DetailContent;
using vault::MemoryKind;

// One expectation: the kind and JSON text passed to detail_content_for, and the whole
// DetailContent it should return; name only labels the trace.
struct Case {
  const char* name;
  MemoryKind kind;
  const char* content;  // JSON text
  DetailContent expected;
};

// Starts from a default DetailContent with only the view set. Each expectation states just the
// members it expects filled, and every other member is checked to stay empty.
DetailContent view(const char* v) {
  DetailContent c;
  c.view = v;
  return c;
}
// Taking and returning by value lets the helpers nest, as in with_fields(with_scores(view(...),
// ...), ...).
DetailContent with_scores(DetailContent c, std::vector<SnapshotRow> rows) {
  c.scores = std::move(rows);
  return c;
}
DetailContent with_fields(DetailContent c, std::vector<DetailFieldRow> rows) {
  c.fields = std::move(rows);
  return c;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  // Snapshot: numbers become scores, texts fields, the two references are not shown.
  out.push_back({"snapshot_mixed", MemoryKind::Snapshot,
                 R"({"score":0.87,"energy":7,"visage_ref":"v-1","org_id":"o-1","mood":"calm","flag":true,
                    "none":null,"list":[1],"blank":"  "})",
                 with_fields(with_scores(view("snapshot"), {{"Energy", 7}, {"Score", 87}}),
                             {{"Blank", "  "}, {"Mood", "calm"}})});
  // From the expected rows: 1, 0.5, -3 and -0.2 are multiplied by 100, while 150, 1e300 and the
  // 20-digit number show 100. 0.29 gives 28 because 0.29 * 100 is just under 29 and the result
  // goes toward zero. -21474836.49 * 100 is -2147483649, one below INT_MIN, and shows INT_MIN, as
  // -1e300 does.
  out.push_back({"snapshot_scaling", MemoryKind::Snapshot,
                 R"({"a":1,"b":1.0,"c":150,"d":0.5,"e":0.29,"f":-3,"g":-0.2,"h":1e300,"i":-1e300,
                    "j":99999999999999999999,"k":0,"l":-21474836.49,"m":-21474836.47})",
                 with_scores(view("snapshot"),
                             {{"A", 100}, {"B", 100}, {"C", 100}, {"D", 50}, {"E", 28}, {"F", -300},
                              {"G", -20}, {"H", 100}, {"I", INT_MIN}, {"J", 100}, {"K", 0},
                              {"L", INT_MIN}, {"M", -2147483647}})});
  // A snapshot whose only key is a hidden reference still gets the snapshot view, with no rows.
  out.push_back({"snapshot_empty_object", MemoryKind::Snapshot, R"({"visage_ref":"v"})", view("snapshot")});
  // A number is neither an object nor a string, so it falls back to the JSON view with its own
  // text.
  DetailContent number_json = view("json");
  number_json.json_text = "5";
  out.push_back({"snapshot_number", MemoryKind::Snapshot, "5", number_json});
  // String content shows in the text view, with its surrounding spaces kept.
  DetailContent snapshot_text = view("text");
  snapshot_text.text = "  a day  ";
  out.push_back({"snapshot_text", MemoryKind::Snapshot, R"("  a day  ")", snapshot_text});

  // Achievement: references, assertions by code (the later wins), the key that is present wins.
  DetailContent achievement = view("achievement");
  // Rows follow the courses array in order, one per entry. The C1 assertion is the later of the
  // two, flattened; the one with an empty code and the one with no code attach to no course.
  achievement.visage_ref = "vis-9";
  achievement.org_id = "org-3";
  achievement.courses = {
      {"later wins", "C1", "88%", "Intro to things"},
      {"", "C2", "12%", "Fallback title"},
      {"", "C3", "88%", ""},
      {"", "C4", "", "Null score"},
      {"by dash", "—", "50%", "No code"},
      {"by dash", "—", "", ""},
      {"", "C5", "36%", "a b"},
      {"", "C6", "2%", ""},
      {"", "C7", "4%", ""},
      {"", "C8", "0%", ""},
      {"", "C9", "100000000000000000000%", ""},
      {"", "", "14%", ""},
  };
  // Scores up to 1 are fractions (0.875 gives 88%) and larger ones are percents (88, 2.5, and
  // 1e20, which is not capped); halves go to the even neighbour, so 0.125 gives 12% and 3.5 gives
  // 4%. A null match_score hides the score (C4) and a non-string title hides course_title (C3). A
  // missing code becomes "—" while an empty one stays empty, and the bare 42 still gets a dash
  // card with the dash assertion.
  out.push_back({"achievement_courses", MemoryKind::Achievement,
                 R"({"visage_ref":"vis-9","org_id":"org-3",
                    "assertions":[{"course_code":"C1","text":"first"},{"course_code":"C1","text":"\\nlater  wins"},
                                  {"course_code":"","text":"nobody"},{"course_code":"—","text":"by dash"},
                                  {"course_code":"C2"},"junk",{"text":"no code"}],
                    "courses":[{"course_code":"C1","title":"\\nIntro to\\nthings","match_score":0.875},
                               {"course_code":"C2","course_title":"Fallback title","match_score":0.125},
                               {"course_code":"C3","title":5,"course_title":"ignored","score":88},
                               {"course_code":"C4","title":"Null score","match_score":null,"score":70},
                               {"title":"No code","score":0.5},
                               42,
                               {"course_code":"C5","title":"a\\n b","match_score":0.355},
                               {"course_code":"C6","score":2.5},
                               {"course_code":"C7","score":3.5},
                               {"course_code":"C8","score":-0.004},
                               {"course_code":"C9","score":1e20},
                               {"course_code":"","score":0.145}]})",
                 achievement});
  // References that are not strings, courses that are not an array and assertions that are not an
  // array leave their members empty, but the view is still achievement.
  out.push_back({"achievement_without_texts", MemoryKind::Achievement,
                 R"({"visage_ref":7,"courses":"none","assertions":{}})", view("achievement")});
  // Lists show in the JSON view, printed with an indent of two and each object's keys sorted, so b
  // then a comes out as a then b.
  DetailContent achievement_list = view("json");
  achievement_list.json_text = "[\n  {\n    \"a\": \"x\",\n    \"b\": 1\n  },\n  null\n]";
  out.push_back({"achievement_list", MemoryKind::Achievement, R"([{"b":1,"a":"x"},null])", achievement_list});

  // Reflection: "text" wins over "narrative" whenever it is present; other texts are fields.
  DetailContent reflection = view("reflection");
  // "text" wins even though "narrative" is also present. The other string values become reflection
  // fields by key, the blank one included, while the number n is dropped.
  reflection.narrative = "Main";
  reflection.reflection_fields = {{"Blank", " "}, {"Mood", "ok"}};
  out.push_back({"reflection_both", MemoryKind::Reflection,
                 R"({"text":"Main","narrative":"other","mood":"ok","blank":" ","n":3})", reflection});
  // A "text" key that is not a string still wins: the narrative stays empty and "narrative" is not
  // used.
  DetailContent reflection_non_text = view("reflection");
  out.push_back({"reflection_text_not_text", MemoryKind::Reflection, R"({"text":5,"narrative":"other"})",
                 reflection_non_text});
  DetailContent reflection_narrative = view("reflection");
  reflection_narrative.narrative = "N";
  out.push_back({"reflection_narrative", MemoryKind::Reflection, R"({"narrative":"N"})", reflection_narrative});
  // Unlike other kinds, a reflection's string content becomes its narrative rather than the text
  // view.
  DetailContent reflection_plain = view("reflection");
  reflection_plain.narrative = "Just text";
  out.push_back({"reflection_plain_text", MemoryKind::Reflection, R"("Just text")", reflection_plain});
  // A bool is neither an object nor a string, so the JSON view shows it.
  DetailContent reflection_flag = view("json");
  reflection_flag.json_text = "true";
  out.push_back({"reflection_flag", MemoryKind::Reflection, "true", reflection_flag});

  // Kind field views: the listed keys first, in their order, then the rest by key.
  out.push_back({"evidence_fields", MemoryKind::Evidence,
                 R"({"url":"u","title":"T","extra":"e","date":2024,"blank":"  ","flag":true,"issuer":null,
                    "score":0.5,"big":1e300,"a_list":["x"]})",
                 with_fields(view("fields"), {{"Title", "T"},
                                              {"Date", "2024"},
                                              {"Url", "u"},
                                              {"Big", "1e+300"},
                                              {"Extra", "e"},
                                              {"Score", "0.5"}})});
  // Unlike in snapshots, kind fields drop blank texts, so a title of one space leaves only the url
  // row. The case above also shows numbers printed as 2024, 1e+300 and 0.5, while bools, nulls and
  // lists are dropped.
  out.push_back({"evidence_blank_title", MemoryKind::Evidence, R"({"title":" ","url":"u"})",
                 with_fields(view("fields"), {{"Url", "u"}})});
  // The expected order is goal, progress and description, then status and zeta.
  out.push_back({"aspiration_fields", MemoryKind::Aspiration,
                 R"({"status":"open","goal":"Run","description":"d","progress":0.25,"zeta":"z"})",
                 with_fields(view("fields"), {{"Goal", "Run"}, {"Progress", "0.25"}, {"Description", "d"},
                                              {"Status", "open"}, {"Zeta", "z"}})});
  // Captions turn underscores into spaces, so end_date becomes "End date".
  out.push_back({"connection_fields", MemoryKind::Connection,
                 R"({"url":"w","end_date":"2025","organization":"Org","pathway":"P"})",
                 with_fields(view("fields"), {{"Organization", "Org"}, {"Pathway", "P"}, {"End date", "2025"},
                                              {"Url", "w"}})});
  // An empty object still gives the fields view, with no rows.
  out.push_back({"connection_empty_object", MemoryKind::Connection, "{}", view("fields")});
  // As for other kinds, a string gives the text view, and a list or null gives the JSON view.
  DetailContent aspiration_text = view("text");
  aspiration_text.text = "go";
  out.push_back({"aspiration_text", MemoryKind::Aspiration, R"("go")", aspiration_text});
  DetailContent aspiration_list = view("json");
  aspiration_list.json_text = "[\n  1,\n  \"two\"\n]";
  out.push_back({"aspiration_list", MemoryKind::Aspiration, R"([1,"two"])", aspiration_list});
  DetailContent evidence_null = view("json");
  evidence_null.json_text = "null";
  out.push_back({"evidence_null", MemoryKind::Evidence, "null", evidence_null});
  return out;
}

// Members are compared one by one, so a failure names the member that differs, printed by the
// PrintTo functions above.
TEST(DetailContent, ViewAndRowsByKindAndContent) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const DetailContent got = memory_detail::detail_content_for(c.kind, json::parse(c.content));
    EXPECT_EQ(got.view, c.expected.view);
    EXPECT_EQ(got.scores, c.expected.scores);
    EXPECT_EQ(got.fields, c.expected.fields);
    EXPECT_EQ(got.courses, c.expected.courses);
    EXPECT_EQ(got.reflection_fields, c.expected.reflection_fields);
    EXPECT_EQ(got.narrative, c.expected.narrative);
    EXPECT_EQ(got.visage_ref, c.expected.visage_ref);
    EXPECT_EQ(got.org_id, c.expected.org_id);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.json_text, c.expected.json_text);
  }
}

// Every content text of the overlay is cut past kDetailContentChars on a character boundary and
// marked, whichever view shows it; a text at the bound is shown whole.
TEST(DetailContent, LongContentTextsAreCutOnACharacterBoundary) {
  // U+00E9 is one UTF-16 unit but two UTF-8 bytes, so at_bound is exactly kDetailContentChars
  // characters while its UTF-8 form is twice as many bytes. A cut by bytes, or one in the middle
  // of a character, would not give this text.
  const QString at_bound = QString(static_cast<qsizetype>(kDetailContentChars), QChar(0x00E9));
  const QString cut = at_bound + QString::fromUtf8("\u2026");
  // long_text runs 5000 characters past the bound, so every case below must cut it.
  std::string long_text;
  for (std::size_t i = 0; i < kDetailContentChars + 5000; ++i) long_text += "\u00e9";
  // A text of exactly the bound is the edge case: it must come back whole, with no mark.
  const std::string exact = at_bound.toStdString();
  auto first_field = [](const DetailContent& c) {
    return c.fields.empty() ? QString("<none>") : c.fields.front().value;
  };
  struct LongCase {
    const char* name;
    MemoryKind kind;
    // The content is a json built in the test: a plain string becomes string content and the
    // braced lists become objects.
    json content;
    std::function<QString(const DetailContent&)> shown;
    QString expected;
  };
  const std::vector<LongCase> cases = {
      {"text", MemoryKind::Achievement, long_text, [](const DetailContent& c) { return c.text; }, cut},
      {"text at the bound", MemoryKind::Achievement, exact,
       [](const DetailContent& c) { return c.text; }, at_bound},
      {"kind field", MemoryKind::Evidence, {{"description", long_text}}, first_field, cut},
      {"snapshot field", MemoryKind::Snapshot, {{"note", long_text}}, first_field, cut},
      {"narrative", MemoryKind::Reflection, {{"text", long_text}},
       [](const DetailContent& c) { return c.narrative; }, cut},
      {"reflection field", MemoryKind::Reflection, {{"mood", long_text}},
       [](const DetailContent& c) {
         return c.reflection_fields.empty() ? QString("<none>") : c.reflection_fields.front().value;
       },
       cut},
      {"course title", MemoryKind::Achievement,
       {{"courses", json::array({{{"course_code", "C1"}, {"title", long_text}}})}},
       [](const DetailContent& c) { return c.courses.empty() ? QString("<none>") : c.courses[0].title; },
       cut},
  };
  // Each case runs detail_content_for on its content and compares the one text that its view
  // shows.
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown(memory_detail::detail_content_for(c.kind, c.content)), c.expected);
  }
  // JSON is cut the same way after indenting.
  const DetailContent list =
      memory_detail::detail_content_for(MemoryKind::Achievement, json::array({long_text}));
  // é is one UTF-16 unit, so size counts characters here: the bound plus the one-unit ellipsis.
  EXPECT_EQ(list.json_text.size(), static_cast<qsizetype>(kDetailContentChars) + 1);
  EXPECT_TRUE(list.json_text.endsWith(QString::fromUtf8("\u2026")));
}

// From the table: underscores become spaces and only the first character is uppercased, with full
// case mapping. ß becomes "SS", and a surrogate-pair character outside the Basic Multilingual
// Plane is mapped too. A leading underscore leaves a space first, so x stays lower case; digits
// and the empty key pass through.
TEST(DetailContent, CaptionsAndFlattening) {
  const std::pair<const char*, const char*> captions[] = {
      {"match_score", "Match score"}, {"", ""},         {"_x_", " x "},         {"ßig", "SSig"},
      {"élan", "Élan"},               {"𐐨b", "𐐀b"}, {"Already", "Already"}, {"9_lives", "9 lives"}};
  // The key is streamed so that a failure names it.
  for (const auto& [key, caption] : captions) {
    EXPECT_EQ(memory_detail::caption_of_key(key), QString::fromUtf8(caption)) << key;
  }
  // "\\n" in these literals is a backslash followed by n, not a line break; such pairs are dropped
  // or turned into spacing, as the table shows. A real newline and a lone backslash are kept, and
  // "a    b" shows that runs of plain spaces are shortened too.
  const std::pair<const char*, const char*> flattened[] = {
      {"two\\nwords", "two words"}, {"\\nleading", "leading"}, {"a  \\n  b", "a   b"},
      {"a    b", "a  b"},           {"real\nbreak", "real\nbreak"}, {"\\", "\\"}, {"\\n\\n", ""}};
  for (const auto& [text, flat] : flattened) EXPECT_EQ(memory_detail::flatten_text(text), flat) << text;
}

}  // namespace
}  // namespace kw::ui
