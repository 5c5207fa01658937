/*
 * Turns each row record into the QVariantMap that the window's list delegates read, keyed by the
 * record's own field names, and turns a list of plain texts into a QVariantList. Every map holds
 * exactly its struct's fields as they are, with nothing formatted or converted beyond wrapping
 * each value in a QVariant.
 */
#include "ui/app_shell/rows.h"

namespace kw::ui {

// The keys must match the names the QML delegates read as modelData.<field>, so renaming a key on
// only one side breaks that field.
QVariantMap MemoryRow::to_variant() const {
  return {{"icon", icon},       {"item_id", item_id},   {"meta", meta},
          {"summary", summary}, {"tag_text", tag_text}, {"title", title}};
}

QVariantMap ActivityRow::to_variant() const {
  return {{"action", action}, {"detail", detail}, {"device", device},
          {"icon", icon},     {"source", source}, {"time", time}};
}

QVariantMap InboxRow::to_variant() const {
  return {{"item_id", item_id},       {"kind", kind},       {"published_at", published_at},
          {"source_app", source_app}, {"summary", summary}, {"tag_text", tag_text},
          {"title", title}};
}

QVariantMap OutboundRow::to_variant() const {
  return {{"id", id},         {"note", note},     {"recipient", recipient}, {"sent_at", sent_at},
          {"source", source}, {"status", status}, {"title", title}};
}

QVariantMap SharingRow::to_variant() const {
  // level_color goes in as a QColor inside the QVariant, so the delegate gets a colour value
  // rather than a text.
  return {{"action", action},   {"id", id},       {"kind", kind},
          {"level", level},     {"targets", targets}, {"title", title},
          {"level_color", level_color}};
}

QVariantMap RemovalKindRow::to_variant() const {
  // count stays an int in the map, so the delegate receives a number rather than a text.
  return {{"icon", icon}, {"label", label}, {"count", count}};
}

QVariantMap ExchangePackageRow::to_variant() const {
  return {{"description", description}, {"group", group}, {"name", name},
          {"scopes", scopes},           {"type", type},   {"starts_group", starts_group}};
}

QVariantMap DetailFieldRow::to_variant() const { return {{"label", label}, {"value", value}}; }

QVariantMap SnapshotRow::to_variant() const { return {{"label", label}, {"value", value}}; }

QVariantMap AchievementRow::to_variant() const {
  return {{"assertion", assertion}, {"code", code}, {"score", score}, {"title", title}};
}

QVariantMap ArtifactRow::to_variant() const {
  return {{"title", title}, {"type", type}, {"verified", verified}};
}

QVariantMap SignalRow::to_variant() const { return {{"label", label}, {"value", value}}; }

QVariantMap IntentRow::to_variant() const { return {{"label", label}, {"active", active}}; }

// Each text is wrapped as a plain string variant, not a map, so a delegate of such a list reads
// modelData itself rather than a field of it. Reserving first avoids regrowing the list.
QVariantList to_variant_list(const QStringList& texts) {
  QVariantList list;
  list.reserve(texts.size());
  for (const QString& text : texts) list.push_back(text);
  return list;
}

}  // namespace kw::ui
