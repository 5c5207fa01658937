#pragma once
// The row records of the window's lists. Each is a plain value holding display-ready fields
// (already formatted, translated or shortened by whoever builds it); the window shows them
// field by field and never converts them. to_variant() gives the map the QML delegates read
// as modelData.<field>; lists are always handed to the window whole.

#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace kw::ui {

// One memory in a list (memory list, dashboard, compose form).
struct MemoryRow {
  QString icon;
  QString item_id;
  QString meta;
  QString summary;
  QString tag_text;
  QString title;
  QVariantMap to_variant() const;
  bool operator==(const MemoryRow&) const = default;
};

// One entry of the activity log table.
struct ActivityRow {
  QString action;
  QString detail;
  QString device;
  QString icon;
  QString source;
  QString time;
  QVariantMap to_variant() const;
  bool operator==(const ActivityRow&) const = default;
};

// One inbound inbox item.
struct InboxRow {
  QString item_id;
  QString kind;
  QString published_at;
  QString source_app;
  QString summary;
  QString tag_text;
  QString title;
  QVariantMap to_variant() const;
  bool operator==(const InboxRow&) const = default;
};

// One sent message.
struct OutboundRow {
  QString id;
  QString note;
  QString recipient;
  QString sent_at;
  QString source;
  QString status;
  QString title;
  QVariantMap to_variant() const;
  bool operator==(const OutboundRow&) const = default;
};

// One stored sharing rule with the label of the action that moves it to its next level.
struct SharingRow {
  QString action;
  QString id;
  QString kind;
  QString level;
  QString targets;
  QString title;
  QColor level_color;
  QVariantMap to_variant() const;
  bool operator==(const SharingRow&) const = default;
};

// One memory kind on the removal page, with the number of stored memories of that kind.
struct RemovalKindRow {
  QString icon;
  QString label;
  int count = 0;
  QVariantMap to_variant() const;
  bool operator==(const RemovalKindRow&) const = default;
};

// One connected package on the about page.
struct ExchangePackageRow {
  QString description;
  QString group;
  QString name;
  QString scopes;
  QString type;
  bool starts_group = false;
  QVariantMap to_variant() const;
  bool operator==(const ExchangePackageRow&) const = default;
};

// One label/value line of the detail overlay.
struct DetailFieldRow {
  QString label;
  QString value;
  QVariantMap to_variant() const;
  bool operator==(const DetailFieldRow&) const = default;
};

// One score (0 to 100) of a snapshot memory.
struct SnapshotRow {
  QString label;
  int value = 0;
  QVariantMap to_variant() const;
  bool operator==(const SnapshotRow&) const = default;
};

// One course of an achievement memory.
struct AchievementRow {
  QString assertion;
  QString code;
  QString score;
  QString title;
  QVariantMap to_variant() const;
  bool operator==(const AchievementRow&) const = default;
};

// One artifact of the story page.
struct ArtifactRow {
  QString title;
  QString type;
  bool verified = false;
  QVariantMap to_variant() const;
  bool operator==(const ArtifactRow&) const = default;
};

// One signal of the story page.
struct SignalRow {
  QString label;
  int value = 0;  // strength in percent, 0 to 100
  QVariantMap to_variant() const;
  bool operator==(const SignalRow&) const = default;
};

// One intent of the story page.
struct IntentRow {
  QString label;
  bool active = false;
  QVariantMap to_variant() const;
  bool operator==(const IntentRow&) const = default;
};

// A whole list, ready to be set on a list property of the window.
template <class Row>
QVariantList to_variant_list(const std::vector<Row>& rows) {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(rows.size()));
  for (const Row& row : rows) list.push_back(row.to_variant());
  return list;
}
QVariantList to_variant_list(const QStringList& texts);

}  // namespace kw::ui
